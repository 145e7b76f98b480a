#include "PerfTab.h"

#include "ChainLegend.h"
#include "Cursor.h"
#include "CursorBox.h"
#include "Curve.h"
#include "EmptyPlot.h"
#include "FrameDraw.h"
#include "Grid.h"
#include "Num.h"
#include "Palette.h"
#include "PerfPicture.h"
#include "TabHeaders.h"
#include "TabMarks.h"

#include <cmath>

namespace kelvo::ui
{
namespace
{

/** The block grid (doubling from 16) and the cost grid from 0 by `step`, their labels, the
    outline and the axis names. */
void drawPerfGrid (Frame& f, const Plot& plot, double step)
{
    NVGcontext* vg = f.vg;
    plotFrame (f, plot.x, plot.y, plot.w, plot.h);
    setFont (vg, kFaceRegular, kTextSmall);
    for (int b = (int) kPerfFirstBlock; b <= (int) kPerfLastBlock; b *= 2)
    {
        const float x = plotX (plot, b);
        if (b > kPerfFirstBlock && b < kPerfLastBlock)
            strokeLine (vg, snap (x), plot.y, snap (x), plot.y + plot.h, colour (kGridMajor));
        drawTextInCurrentFace (vg, x, plot.y + plot.h + 15, juce::String (b), kLabel, NVG_ALIGN_CENTER);
    }

    const int decimals = perfLabelDecimals (step);
    std::vector<YLabel> labels;
    // Counted as k * step rather than summed, so that the last value meets yMax exactly.
    for (int k = 0; k <= 1000; ++k)
    {
        const double v = k * step;
        if (! (v <= plot.yMax + 1e-12))
            break;
        const float y = plotY (plot, v);
        if (v > 1e-12 && v < plot.yMax - 1e-12)
            strokeLine (vg, plot.x, snap (y), plot.x + plot.w, snap (y), colour (kGridMajor));
        labels.emplace_back (y, num (v, decimals));
    }

    plotOutline (f, plot);

    yLabels (f, plot.x, plot.y, labels, tr (f.st.lang, "pf.y"));
    drawText (vg, kFaceRegular, kTextSmall, plot.x + plot.w, plot.y + plot.h + 29, tr (f.st.lang, "pf.x"), kLabel,
              NVG_ALIGN_RIGHT);
}

/** A chain's p99 (dashed) and median curves and their end labels, each label moved to the
    nearest free place in the plot when it would lie over another or cross the border. */
void drawChainCurves (Frame& f, const Plot& plot, const PerfCurve& c, const juce::String& name, unsigned rgb,
                      TakenList& taken)
{
    curve (f.vg, plot, c.blocks, c.p99_pct, colour (rgb), 2, 6, 4);
    curve (f.vg, plot, c.blocks, c.p50_pct, colour (rgb), 2);

    const size_t n = perfPoints (c);
    if (n == 0)
        return;
    const float x = plotX (plot, c.blocks[n - 1]) - 4;
    if (! std::isfinite (x))
        return;
    for (const auto& label : perfEndLabels (plot, c, name, f.st.lang))
        if (std::isfinite (label.y))
            drawPlacedText (f.vg, kFaceMedium, kTextLabel, x, label.y, label.text, rgb, NVG_ALIGN_RIGHT, taken,
                            plotRectangle (plot));
}

void drawCursor (Frame& f, const Plot& plot, const PerfSources& src, TakenList& taken)
{
    const int block = cursorBlock (plot, f.height, f.mouseX, f.mouseY);
    const float cx = snap (plotX (plot, block));
    drawCursorLine (f.vg, plot, cx);

    std::vector<CursorRow> rows;
    for (const auto& r : perfReadings (src, block, f.st.lang))
    {
        drawCursorMarker (f.vg, cx, plotY (plot, r.medianPct), r.curveColour);
        rows.push_back (r.row);
    }
    if (! rows.empty())
        cursorBox (f, plot, cx + 16, plot.y + 8, perfCursorTitle (block, f.st.lang), rows, taken);
}

} // namespace

void drawPerf (Frame& f)
{
    const auto src = perfSources (f.st);
    if (! src.showA && ! src.showB)
    {
        drawEmpty (f, tr (f.st.lang, "empty"));
        HeaderRow (f).legend();
        return;
    }

    const auto range = perfRange (src);
    const auto plot = perfPlot (f.width, f.height, range.hi);
    drawPerfGrid (f, plot, range.step);

    // B first, so that A lies on top.
    TakenList taken; // the end labels, then the readout
    if (src.showB)
        drawChainCurves (f, plot, src.b->perfCurve, "B", kChainB, taken);
    if (src.showA)
        drawChainCurves (f, plot, src.a->perfCurve, "A", kAccent, taken);

    drawCursor (f, plot, src, taken);
    // A-B is never active on this tab (no difference stands in chain A's place), so its
    // segment is never selected.
    HeaderRow (f).legend();
}

} // namespace kelvo::ui
