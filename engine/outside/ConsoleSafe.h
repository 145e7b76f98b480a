#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <string>

/** Text from outside (a path, a plug-in's or a vendor's name, an option's value) as it may be
    written to a terminal.

    A terminal acts on the control characters it is sent: an escape sequence in a bundle's
    name could retitle the window, clear the screen, move the cursor over earlier lines or
    switch the terminal's modes, and a carriage return or line feed could forge a line of our
    own. Every line a program of ours prints with such text in it puts the text through
    consoleSafe(), which writes each control character as a visible escape and leaves every
    other character, non-Latin letters included, as it is. Documents and the serve protocol
    carry the text unchanged: their writers escape it by their own rules.

    The escapes: a C0 control character (U+0000 to U+001F) and DEL (U+007F) as "\x" and two
    lower-case hex digits (ESC is "\x1b"); a C1 control character (U+0080 to U+009F) as "\u"
    and four hex digits ("\u009b"); a byte that belongs to no well-formed UTF-8 sequence as
    "\x" and its two hex digits, so that no terminal reads it as a C1 control either. A
    backslash stays as it is.
*/
namespace kelvo
{

/** `size` bytes of UTF-8 text with their control characters escaped. */
std::string consoleSafe (const char* text, size_t size);

/** consoleSafe() of the text's UTF-8 bytes. */
std::string consoleSafe (const juce::String& text);

} // namespace kelvo
