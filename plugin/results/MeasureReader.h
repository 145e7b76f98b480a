#pragma once

#include "ChainResult.h"

/** The measure document's reader (CheckReader.h reads the check document alike) runs on the
    worker's thread, into a record no other thread can see yet: a fresh one, or a private copy
    of the target's current result. Text that is not a JSON object (or is too big or too
    deeply nested to parse safely) leaves the record as it was and returns false. Within a
    document, a missing key or a value of the wrong type reads as 0, false or the empty
    string; a null number reads as NaN. */
namespace kelvo::ui
{

/** Reads a measure document. The head (plugin, rate, block, level, channel, time, and the
    difference flag and latencies) is always read; each measurement group present replaces
    its fields, and a group absent leaves them as they were, so a copied record keeps what
    the new document does not hold. Which readings lay below the detection floor is what the
    document says; of a document without a format number it is inferred as it always was.
    Returns true when the text is a JSON object. */
bool parseMeasure (const juce::String& json, ChainResult& into);

} // namespace kelvo::ui
