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

/** The path of KelvoCli, built beside the tests. */
const char* cliPath();

/** Runs KelvoCli (built beside the tests) with the given arguments. */
ProcessResult runCli (const std::vector<std::string>& args, const std::string& input = {});

} // namespace kelvo::test
