#include "HammerView.h"

#include "Below.h"
#include "Cursor.h"
#include "CursorBox.h"
#include "Curve.h"
#include "EmptyPlot.h"
#include "FrameDraw.h"
#include "Grid.h"
#include "HammerPicture.h"
#include "LevelControl.h"
#include "Palette.h"
#include "TabHeaders.h"
#include "TabMarks.h"

#include <algorithm>
#include <cmath>

namespace kelvo::ui
{
namespace
{

unsigned chainColour (int chain)
{
    return chain == kTargetB ? kChainB : kAccent;
}

unsigned readoutColour (int chain)
{
    return chain == kTargetB ? kSecondary : kAccent;
}

juce::String orderName (size_t k, Lang lang)
{
    return tr (lang, "ham.g", { juce::String ((int) k + 1) });
}

void drawHeader (Frame& f)
{
    HeaderRow row (f);
    row.segments (harmViewSegments (f.st.lang, kHarmHammer));
    if (! f.diff)
        row.selector();
    row.level();
}

/** The stretches of G2 and higher that lie below their detection limit. */
std::vector<BelowRun> belowRuns (const Plot& plot, const ChainResult& r, unsigned chain, Lang lang)
{
    std::vector<BelowRun> runs;
    if (r.hammer_db.size() < 2 || r.hammer_limit_db.size() < 2)
        return runs;
    for (size_t k = 1; k < r.hammer_db.size() && k < r.hammer_limit_db.size(); ++k)
        collectBelow (runs, plot, r.hammerFreqs, r.hammer_db[k], r.hammer_limit_db[k], orderColour (k, chain),
                      orderName (k, lang));
    return runs;
}

/** The orders from the highest down, so that G1 lies on top, each named at its last point
    when it has at least three. A name that would lie over an earlier one, or cross the
    plot's border, moves to the nearest free place in the plot; the names' rectangles are
    taken for the below-limit labels and the readout. */
void drawOrders (Frame& f, const Plot& plot, const ChainResult& r, unsigned chain, TakenList& taken)
{
    for (size_t k = r.hammer_db.size(); k-- > 0;)
    {
        const auto& values = r.hammer_db[k];
        const unsigned rgb = orderColour (k, chain);
        curve (f.vg, plot, r.hammerFreqs, values, colour (rgb), orderWidth (k));

        const int last = orderNamePoint (r.hammerFreqs, values);
        if (last < 0)
            continue;
        const float px = plotX (plot, r.hammerFreqs[(size_t) last]), py = plotY (plot, values[(size_t) last]);
        if (! (std::isfinite (px) && std::isfinite (py)))
            continue;
        drawPlacedText (f.vg, kFaceMedium, kTextLabel, px - 4, py - 7, orderName (k, f.st.lang), rgb, NVG_ALIGN_RIGHT, taken,
                        plotRectangle (plot));
    }
}

void drawCursor (Frame& f, const Plot& plot, const ChainResult& r, unsigned chain, TakenList& taken)
{
    const auto lang = f.st.lang;
    const double freq = hammerCursorFrequency (plot, f.height, f.mouseX, f.mouseY);
    const float cx = snap (plotX (plot, freq));
    drawCursorLine (f.vg, plot, cx);

    std::vector<CursorRow> rows;
    for (const auto& reading : hammerReadings (r, nearestFrequencyIndex (r.hammerFreqs, freq), chain, lang))
    {
        if (std::isfinite (reading.db))
            drawCursorMarker (f.vg, cx, plotY (plot, reading.db), reading.colour);
        rows.push_back ({ reading.label, reading.value, reading.colour });
    }
    // In the right 30 % of the plot the box stands left of the cursor.
    const float boxX = cx < plot.x + 0.7f * plot.w ? cx + 16 : cx - 200;
    cursorBox (f, plot, boxX, plot.y + 8, tr (lang, "cur") + " " + wholeHertzText (freq, lang), rows, taken);
}

} // namespace

void drawHammer (Frame& f)
{
    const int chain = shownChain (f.st, f.diff);
    const auto* result = f.st.results[(size_t) chain].get();
    if (result == nullptr || result->hammer_db.empty())
    {
        drawEmpty (f, tr (f.st.lang, "empty"));
        drawHeader (f);
        return;
    }

    const auto& r = *result;
    const auto lang = f.st.lang;
    const unsigned rgb = chainColour (chain);
    const auto range = hammerRange (r);
    const auto plot = audioBandPlot (f.width, f.height, range.lo, range.hi);
    drawGrid (f, plot, range.step, tr (lang, "ham.y"), 0);

    // A response below the detection floor has no kernel to draw or read; the readout says why.
    if (! r.hammerBelowFloor)
    {
        const auto runs = belowRuns (plot, r, rgb, lang);
        TakenList taken;
        drawOrders (f, plot, r, rgb, taken);
        drawBelow (f, plot, runs, taken);
        drawCursor (f, plot, r, rgb, taken);
    }
    drawHeader (f);

    const auto name = shownChainName (chain, f.diff);
    const auto readout = r.hammerBelowFloor ? name + ": " + noOutputText (f.diff && chain == kTargetA, lang)
                                            : tr (lang, "ham.read", { name, juce::String ((int) r.hammer_db.size()) });
    drawText (f.vg, kFaceRegular, kTextBody, f.width - kHeaderMargin, 82, readout, readoutColour (chain), NVG_ALIGN_RIGHT);
    f.fit (f.width - kHeaderMargin, 100, 0.5f * f.width, tr (lang, "ham.note", { hammerRangeText (r.hammer_range_db) }), kTextLabel, 400,
           kLabel, NVG_ALIGN_RIGHT);
}

} // namespace kelvo::ui
