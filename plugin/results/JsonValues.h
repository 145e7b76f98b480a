#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <vector>

/** Reading values out of a parsed document with the framework's conversions: a missing key
    or a value of the wrong type reads as 0, false or the empty string, never as an error.

    One rule is the readers' own: the tool writes a double that is not finite as null, so a
    null where a number belongs reads as NaN (a gap), never as 0. */
namespace kelvo::ui::detail
{

/** The elements of a JSON array as doubles (null as NaN); anything but an array gives an
    empty list. */
std::vector<double> vec (const juce::var& list);

/** The elements of a JSON array as bools; anything but an array gives an empty list. */
std::vector<bool> flags (const juce::var& list);

/** Whether `object` has the key (with any value, null included). */
bool has (const juce::var& object, const juce::Identifier& key);

/** The number under `key`: NaN when it is null, `missing` when the key is absent. */
double number (const juce::var& object, const juce::Identifier& key, double missing = 0.0);

/** The integer under `key` (the framework's conversion cuts a fraction toward zero). */
int32_t integer (const juce::var& object, const juce::Identifier& key);

/** The integer under `key` (as integer()), none when it is null. */
std::optional<int32_t> integerOrNone (const juce::var& object, const juce::Identifier& key);

/** The text under `key`, or `missing` when the key is absent. */
juce::String text (const juce::var& object, const juce::Identifier& key, const juce::String& missing = {});

/** The document's format number (DocumentKeys.h): its "format" as an integer, or the format
    of an unnumbered document when the key is absent; a value below that (no number, or a
    broken one) reads as an unnumbered document too. */
int documentFormat (const juce::var& document);

/** Every element of `values` that is not measured (NotMeasured.h: the tool's mark for a
    point it masked or could not measure) becomes NaN. */
void gapsWhereNotMeasured (std::vector<double>& values);

/** Every element of `values` at or below `threshold` becomes NaN: for a value that is a
    number, but one too low to say anything. */
void gapsAtOrBelow (std::vector<double>& values, double threshold);

} // namespace kelvo::ui::detail
