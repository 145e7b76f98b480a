#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** Numbers a person or a peer writes as text (KelvoCli's options, the plug-in's developer
    arguments), read strictly: the whole text is the number, or there is none. A reader that
    took the leading number and ignored the rest would measure "loud" at 0 dB and "48000abc"
    at 48 kHz, and report success.

    Accepted, ASCII only and nothing around it (no space):
    - a number: an optional "+" or "-", decimal digits with an optional fraction ("12", "12.",
      ".5", "-6.5"), then an optional exponent, "e" or "E" with an optional sign and digits
      ("4.41e4", "1e+06", the form the framework gives a large rate in);
    - an integer: an optional "+" or "-" and decimal digits, nothing else ("512", "+3", "-1";
      never "1.5", "1e3" or "0x10");
    - a count or an index: decimal digits alone, no sign ("512", "0"; never "+64" or "-1").
    Never a hexadecimal number, "inf" or "nan", a comma as the decimal mark, or the minus sign
    U+2212 that the plug-in's texts show. Reading does not depend on the process's locale. */
namespace kelvo
{

/** The value of `text` when the whole of it is a number in the form above; none otherwise. A
    number beyond the range of a double reads as an infinity of its sign (it is a number, if
    one no range admits). */
std::optional<double> readNumberText (const juce::String& text);

/** The value of `text` when the whole of it is an integer in the form above; none otherwise.
    An integer beyond the range of int64 reads as the nearest end of that range. */
std::optional<juce::int64> readIntegerText (const juce::String& text);

/** The value of `text` when the whole of it is decimal digits, without a sign; none
    otherwise. Digits beyond the range of int64 read as its largest value. */
std::optional<juce::int64> readDigitsText (const juce::String& text);

} // namespace kelvo
