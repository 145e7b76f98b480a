#pragma once

#include "CheckNames.h"
#include "CheckVerdicts.h"
#include "Frame.h"
#include "FrameDraw.h"

#include <array>
#include <vector>

/** What the checks tab shows, worked out from the frame's State without drawing: the rows of
    the table, the summary of each chain's verdicts, the verdicts' look, the detail in the
    window's language and the block-time rows. */
namespace kelvo::ui
{

/** The checks in the order of the table's rows: the engine's list of them, the order of the
    check document. A row of another id is never shown. */
inline constexpr std::array<const char*, checks::kAll.size()> kCheckIds = []
{
    std::array<const char*, checks::kAll.size()> ids {};
    for (size_t i = 0; i < ids.size(); ++i)
        ids[i] = checks::kAll[i].id;
    return ids;
}();

/** Whether a result holds at least one check row. */
bool hasChecks (const ChainResult* r);

/** The column header's text after the chain's name: the plug-in and the summary of its
    verdicts, counted as the top bar counts them (verdictCounts, CheckVerdicts.h),
    "KelvoFaulty: pass 6, note 0, fail 1". */
juce::String checksSummary (const ChainResult& r, Lang lang);

/** The row of a result for a check id; when several carry the id, the last one. Null when
    none does. */
const CheckRow* checkRowFor (const ChainResult& r, const char* id);

/** How a verdict is written: its text (v.pass, v.warn, v.fail, v.unknown, or the table's
    missing-key text for a verdict it does not know), bold for "warn" and "fail", in the
    accent colour for "fail", ink for "warn", label grey otherwise. */
struct VerdictLook
{
    juce::String text;
    const char* face = kFaceRegular;
    unsigned colour = 0;
};
VerdictLook verdictLook (const juce::String& verdict, Lang lang);

/** The detail of a row in the window's language: English for any language but Russian. */
const juce::String& checkDetail (const CheckRow& row, Lang lang);

/** The x of the table's columns in a plot area `width` wide: chain A's at 320, chain B's
    28 px after A's ends, each (width - 390) / 2 wide, so that B's ends at width - 42. */
struct ChecksColumns
{
    float colW = 0;
    float a = 320;
    float b = 0;
};
ChecksColumns checksColumns (float width);

/** At most this many block-time rows are shown. */
inline constexpr size_t kMaxBlockTimeRows = 2;

/** The row whose block names the k-th block-time line: chain A's k-th when it has one, else
    chain B's; null when neither has. */
const PerfRow* referenceBlockRow (const ChainResult* a, const ChainResult* b, size_t k);

/** "Block time 64". */
juce::String blockTimeTitle (const PerfRow& row, Lang lang);

/** "median 0.9 µs, p99 1.0, max 35.5; headroom ×1519": times with one decimal, the headroom
    as a whole number rounded half to even. */
juce::String blockTimeText (const PerfRow& row, Lang lang);

/** Rounded to the nearest integer, ties to the even one, whatever the floating-point
    rounding mode the host left set. */
double roundHalfEven (double v);

} // namespace kelvo::ui
