#pragma once

#include "OnlineSettings.h"

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace kelvo::test
{

/** Writes `values` into the settings file `appName` of `folder`, as an earlier view would
    have left them. */
inline void writeSettings (const juce::File& folder, const juce::String& appName,
                           const std::map<juce::String, juce::String>& values)
{
    auto props = kelvo::ui::openSettings (folder, appName);
    for (const auto& [key, value] : values)
        props->setValue (key, value);
    props->saveIfNeeded();
}

/** One value of the settings file as it is on disk now; "<absent>" when the key is not there. */
inline juce::String storedValue (const juce::File& folder, const juce::String& appName, const juce::String& key)
{
    auto props = kelvo::ui::openSettings (folder, appName);
    return props->containsKey (key) ? props->getValue (key) : juce::String ("<absent>");
}

/** A time stamp `hours` before now, as the settings files hold it. */
inline juce::String hoursAgo (double hours)
{
    return juce::String (kelvo::ui::nowMs() - static_cast<juce::int64> (hours * 3600.0 * 1000.0));
}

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
