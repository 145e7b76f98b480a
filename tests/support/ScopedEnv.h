#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace kelvo::test
{

/** Sets an environment variable for the life of the object, then restores it. */
class ScopedEnv
{
public:
    ScopedEnv (const char* name, const char* value) : key (name)
    {
        if (const char* old = std::getenv (name))
            previous = old;
        if (value != nullptr)
            ::setenv (name, value, 1);
        else
            ::unsetenv (name);
    }
    ~ScopedEnv()
    {
        if (previous)
            ::setenv (key.c_str(), previous->c_str(), 1);
        else
            ::unsetenv (key.c_str());
    }
    ScopedEnv (const ScopedEnv&) = delete;
    ScopedEnv& operator= (const ScopedEnv&) = delete;

private:
    std::string key;
    std::optional<std::string> previous;
};

} // namespace kelvo::test
