#pragma once

#include <string>

/** The console lines every command prints: made with a printf format, so that their widths
    and decimals are the same wherever a figure is shown, and written to standard output in
    run order. */
namespace kelvo::cli
{

/** `pattern` filled in as printf would, as a string (UTF-8 passes through unchanged); empty
    when the pattern cannot be formatted. */
std::string format (const char* pattern, ...) __attribute__ ((format (printf, 1, 2)));

/** Writes `line` to standard output as it is (it carries its own line feed). */
void print (const std::string& line);

} // namespace kelvo::cli
