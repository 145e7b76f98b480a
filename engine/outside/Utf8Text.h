#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

/** Bytes from outside (a project, a result file, a plug-in bundle's metadata) made into text
    safely.

    The framework's text walker trusts a multi-byte character's first byte for how many bytes
    follow: text that stops inside a character, or holds a first byte without its followers,
    makes the walker step over the string's end. Every text that comes from outside goes
    through utf8WithReplacements before the framework's parsers see it. */
namespace kelvo
{

/** The length of the well-formed UTF-8 sequence at the start of `bytes` (`available` of them),
    or 0 when there is none: a byte below 0x80 stands alone; a lead byte 0xC2..0xDF, 0xE0..0xEF
    or 0xF0..0xF4 takes one, two or three continuation bytes 0x80..0xBF, all of them within
    `available`; any other byte starts no sequence. */
size_t utf8SequenceLength (const juce::uint8* bytes, size_t available);

/** `length` bytes as UTF-8 text, each byte that does not belong to a well-formed UTF-8
    sequence (a sequence cut short included) replaced by U+FFFD. */
juce::String utf8WithReplacements (const char* bytes, size_t length);

} // namespace kelvo
