#pragma once

#include <string>
#include <vector>

namespace kelvo::test
{

/** What a finished child process left behind. status is its exit status, or 128 + the
    signal number when a signal ended it. */
struct ProcessResult
{
    int status = -1;
    std::string out;
    std::string err;
};

/** Runs argv[0] with the given arguments (no shell), feeds `input` to its standard input and
    then closes it, and collects standard output and standard error separately. */
ProcessResult runProcess (const std::vector<std::string>& argv, const std::string& input = {});

/** Whether a program built elsewhere (a third-party host) can load the modules of this build.
    Not in a sanitizer build: its modules need the sanitizers' runtimes, which such a program
    takes only preloaded, and the hosts installed here then hang at their own exit, in a
    library of theirs (`curl --version` does the same). Tests of the plug-in in a third-party
    host skip themselves there. */
#if defined (__SANITIZE_ADDRESS__)
inline constexpr bool kForeignHostsLoadOurModules = false;
#else
inline constexpr bool kForeignHostsLoadOurModules = true;
#endif

/** The path of KelvoCli, built beside the tests. */
const char* cliPath();

/** Runs KelvoCli (built beside the tests) with the given arguments. */
ProcessResult runCli (const std::vector<std::string>& args, const std::string& input = {});

} // namespace kelvo::test
