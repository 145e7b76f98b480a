#pragma once

#include "ChainResult.h"

#include <vector>

/** How a result's check verdicts add up: one rule for every place that counts them, the
    checks tab's summary of each chain and the top bar's number on the checks tab. */
namespace kelvo::ui
{

/** The verdicts of some check rows, counted: "unknown" (a check that could not run) counts
    for nothing, "pass" and "warn" for themselves, and any other word, a verdict this reader
    does not know (a newer tool's, or a broken document's), as a failure, so that a verdict the
    window cannot read never passes for a clean one. Every row counts, whatever its id. */
struct VerdictCounts
{
    int pass = 0, warn = 0, fail = 0;

    /** What asks for the user's attention: the notes and the failures. */
    int needingAttention() const { return warn + fail; }
};
VerdictCounts verdictCounts (const std::vector<CheckRow>& rows);

} // namespace kelvo::ui
