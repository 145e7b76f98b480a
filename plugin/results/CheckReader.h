#pragma once

#include "ChainResult.h"

/** The check document's reader, made like the measure document's (MeasureReader.h): on the
    message thread, into a record no other thread can see yet, with the same reading of text
    that is not a JSON object and of missing keys, wrong types and nulls. */
namespace kelvo::ui
{

/** Reads a check document: replaces the check and performance rows, fills `plugin` and
    `measured_at` only where they are empty, and touches nothing else. Returns whether at
    least one check row was read (false for a document of another kind, the record already
    changed). */
bool parseChecks (const juce::String& json, ChainResult& into);

} // namespace kelvo::ui
