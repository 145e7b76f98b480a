#pragma once

#include <string>
#include <vector>

namespace kelvo::test
{

/** What a finished child process left behind. status is its exit status, or 128 + the
    signal number when a signal ended it, or kStillRunning when it outlived its limit. */
struct ProcessResult
{
    static constexpr int kStillRunning = -2;

    int status = -1;
    std::string out;
    std::string err;
    double seconds = 0.0;  // from the start to its end (or to the limit)
};

/** Runs argv[0] with the given arguments (no shell), feeds `input` to its standard input and
    then closes it, and collects standard output and standard error separately. With a limit
    above 0 seconds, a child still running then is killed (a hang guard, not a speed test). */
ProcessResult runProcess (const std::vector<std::string>& argv, const std::string& input = {},
                          double limitSeconds = 0.0);

/** The path of KelvoCli, built beside the tests. */
const char* cliPath();

/** Runs KelvoCli (built beside the tests) with the given arguments. */
ProcessResult runCli (const std::vector<std::string>& args, const std::string& input = {}, double limitSeconds = 0.0);

} // namespace kelvo::test
