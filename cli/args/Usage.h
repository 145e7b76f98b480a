#pragma once

#include <string>

/** The usage message of KelvoCli, written from the tables of commands and options
    (OptionTable.h): a line for each command that takes options, naming every option it takes
    in table order, and the commands without options joined on lines of their own. */
namespace kelvo::cli
{

/** The usage message, UTF-8, each line ended by a line feed. */
const std::string& usageText();

/** Writes usageText() to standard error and returns kExitFailed. */
int usage();

} // namespace kelvo::cli
