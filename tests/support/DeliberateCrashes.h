#pragma once

#include "ScopedEnv.h"

#include <cstdlib>
#include <optional>
#include <string>

namespace kelvo::test
{

/** While it lives, the processes a test starts die of a segfault as they would in a user's
    build. In a sanitizer build the address sanitizer would catch the fault of a deliberately
    broken fixture module, report it and exit with a status of its own, so a test could not
    tell a crash from an exit. Made before the test starts any thread of its own: the
    environment is changed for the children to read. Nothing outside a sanitizer build. */
class DeliberateCrashes
{
public:
    DeliberateCrashes()
    {
#if defined(__SANITIZE_ADDRESS__)
        const char* options = std::getenv ("ASAN_OPTIONS");
        const std::string value = (options != nullptr && *options != '\0' ? std::string (options) + ":" : std::string())
                                + "handle_segv=0";
        env.emplace ("ASAN_OPTIONS", value.c_str());
#endif
    }

private:
    std::optional<ScopedEnv> env;
};

} // namespace kelvo::test
