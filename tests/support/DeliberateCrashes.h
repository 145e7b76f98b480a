#pragma once

#include "ScopedEnv.h"

#include <cstdlib>
#include <list>
#include <string>

namespace kelvo::test
{

/** While it lives, the processes a test starts die of a segfault or a bus error as they would
    in a user's build. In a sanitizer build the sanitizer would catch the fault of a
    deliberately broken fixture module, report it and exit with a status of its own, so a test
    could not tell a crash from an exit. Made before the test starts any thread of its own: the
    environment is changed for the children to read. Nothing outside a sanitizer build. */
class DeliberateCrashes
{
public:
    DeliberateCrashes()
    {
#if defined(__SANITIZE_ADDRESS__)
        leaveCrashesAlone ("ASAN_OPTIONS");
#endif
#if defined(__SANITIZE_THREAD__)
        leaveCrashesAlone ("TSAN_OPTIONS");
#endif
    }

private:
    [[maybe_unused]] void leaveCrashesAlone (const char* variable)
    {
        const char* options = std::getenv (variable);
        const std::string value = (options != nullptr && *options != '\0' ? std::string (options) + ":" : std::string())
                                + "handle_segv=0:handle_sigbus=0";
        env.emplace_back (variable, value.c_str());
    }

    std::list<ScopedEnv> env;
};

} // namespace kelvo::test
