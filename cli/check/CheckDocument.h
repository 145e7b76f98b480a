#pragma once

#include "CheckResult.h"
#include "CheckValues.h"
#include "JsonWriting.h"

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

/** The JSON check document: its format number, the checked chain, each check's verdict
    explained in Russian and English, and the block timings, with the keys of every object in
    the document's order, spelt as the document's one description gives them
    (DocumentKeys.h). */
namespace kelvo::cli
{

/** What the document says about the run besides its results. */
struct CheckHead
{
    std::string plugin;    // name() of the checked chain
    juce::String file;     // the positional argument as given
    double fs = 0.0;
    juce::String measuredAt;
    juce::Array<juce::var> passedThrough;  // slots that leave a channel unprocessed (passedThrough())
};

/** One entry of "checks": "id", "verdict" ("pass", "warn", "fail" or "unknown"), "value",
    "detail_ru", "detail_en". */
juce::var checkObject (const CheckResult& result);

/** One row of "perf": the block size, its times (null when not one block was timed: no
    figure is made up) and its budget. */
juce::var perfObject (const TimedBlock& timing);

/** The whole document: "format", "plugin", "file", "fs", "measured_at", "checks" in the
    order given, "perf", and "passed_through" only when a slot plays part of the pair. */
JsonObject checkDocument (const CheckHead& head, const std::vector<CheckResult>& results,
                          const std::vector<TimedBlock>& timings);

} // namespace kelvo::cli
