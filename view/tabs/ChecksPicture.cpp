/*
 * Supplies the checks tab with its per-chain values: which results hold checks, the column
 * header's summary, the row for a check id, how a verdict is styled, the column positions and the
 * block-time lines. roundHalfEven and a local whole-number formatter keep the headroom readout an
 * exact integer without an exponent.
 */
#include "ChecksPicture.h"

#include "DocumentKeys.h"
#include "FrameDraw.h"
#include "Num.h"
#include "Palette.h"

#include <cmath>

namespace kelvo::ui
{

bool hasChecks (const ChainResult* r)
{
    return r != nullptr && r->hasChecks;
}

juce::String checksSummary (const ChainResult& r, Lang lang)
{
    const auto n = verdictCounts (r.checks);
    return r.plugin + ": " + tr (lang, "c.sum", { juce::String (n.pass), juce::String (n.warn), juce::String (n.fail) });
}

const CheckRow* checkRowFor (const ChainResult& r, const char* id)
{
    const CheckRow* found = nullptr;
    for (const auto& row : r.checks)
        if (row.id == id)
            found = &row;
    return found;
}

VerdictLook verdictLook (const juce::String& verdict, Lang lang)
{
    VerdictLook look;
    look.text = tr (lang, "v." + verdict);
    const bool fail = verdict == doc::verdict::kFail, warn = verdict == doc::verdict::kWarn;
    look.face = fail || warn ? kFaceSemibold : kFaceRegular;
    // fail takes the accent colour, warn takes ink, and any other verdict, unknown ones included,
    // takes label grey.
    look.colour = fail ? kAccent : (warn ? kInk : kLabel);
    return look;
}

const juce::String& checkDetail (const CheckRow& row, Lang lang)
{
    return lang == kRussian ? row.detail_ru : row.detail_en;
}

ChecksColumns checksColumns (float width)
{
    ChecksColumns c;
    // For a 1000 px area: colW is 305, A runs from 320 to 625, and B runs from 653 to 958, which
    // is width - 42.
    c.colW = (width - 390) / 2;
    c.b = c.a + c.colW + 28;
    return c;
}

const PerfRow* referenceBlockRow (const ChainResult* a, const ChainResult* b, size_t k)
{
    if (a != nullptr && a->perfRows.size() > k)
        return &a->perfRows[k];
    if (b != nullptr && b->perfRows.size() > k)
        return &b->perfRows[k];
    return nullptr;
}

juce::String blockTimeTitle (const PerfRow& row, Lang lang)
{
    return tr (lang, "c.perf", { juce::String (row.block) });
}

double roundHalfEven (double v)
{
    const double r = std::round (v); // halves away from zero
    // An exact .5 fraction is a tie, and halving then rounding picks the even neighbour: 2.5 gives
    // round(1.25) = 1, so 2, and 3.5 gives round(1.75) = 2, so 4. std::round does not depend on
    // the rounding mode.
    if (std::abs (v - std::trunc (v)) == 0.5)
        return 2 * std::round (v / 2);
    return r;
}

namespace
{

/** A whole number as plain digits: num writes six significant digits, and a fast plug-in's
    headroom can run past a million, where an exponent would hide its digits. */
juce::String wholeNumberText (double v)
{
    // From 1e6 up to 1e15 the value is written as a 64-bit integer, with a separate minus sign for
    // a negative value; smaller, larger and non-finite values go to num.
    if (std::isfinite (v) && std::abs (v) >= 1e6 && std::abs (v) < 1e15)
        return (v < 0 ? juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92")) : juce::String())
             + juce::String ((juce::int64) std::abs (v));
    return num (v, 0);
}

} // namespace

juce::String blockTimeText (const PerfRow& row, Lang lang)
{
    return tr (lang, "c.perfV", { num (row.median_us, 1), num (row.p99_us, 1), num (row.max_us, 1),
                                  wholeNumberText (roundHalfEven (row.headroom)) });
}

} // namespace kelvo::ui
