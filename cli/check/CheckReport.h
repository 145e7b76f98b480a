#pragma once

#include "CheckResult.h"
#include "CheckValues.h"

#include <string>

/** The check command's Russian console report, one line per finding, each returned with its
    line feed (UTF-8) for the command to print in run order: the chain's name, one line per
    check, one per timed block size. */
namespace kelvo::cli
{

/** The checked chain's name on a line of its own, its control characters escaped
    (consoleSafe()). */
std::string chainLine (const std::string& chainName);

/** "  " and the verdict's mark ("  ok ", "warn ", "FAIL ", "  ?  "), the check's name padded
    to 40 bytes, its Russian detail. */
std::string checkLine (const CheckResult& result);

/** The median, p99 and largest time of one block size with its budget and headroom, or, when
    not one block was timed, that the material was shorter than the block. */
std::string perfLine (const TimedBlock& timing);

} // namespace kelvo::cli
