/*
 * Draws plot backgrounds and grids with their labels. plotFrame fills the rectangle and writes a
 * watermark, then drawGrid (log frequency) or drawGridLin (ticks) strokes the vertical lines.
 * yGrid gives the horizontal lines and labels both grids share, plotOutline strokes the border,
 * and yLabels writes the values. The order matters: the fill comes first so the lines show on it,
 * and the outline comes after the grid lines so it covers their ends at the edges.
 */
#include "Grid.h"

#include "FrameDraw.h"
#include "Num.h"
#include "Palette.h"
#include "Ticks.h"

namespace kelvo::ui
{
namespace
{

/** The horizontal grid lines across the plot, shared by both grids. */
void horizontalGrid (Frame& f, const YGrid& grid, const Plot& plot)
{
    for (float y : grid.lines)
        strokeLine (f.vg, plot.x, y, plot.x + plot.w, y, kGridMajor);
}

} // namespace

YGrid yGrid (const Plot& plot, double yStep, int decimals)
{
    YGrid grid;
    for (double v : gridValues (plot.yMin, plot.yMax, yStep))
    {
        // Lines at yMin or yMax would fall on the outline, so only values strictly inside, with
        // 1e-9 of slack for rounding, get a line.
        if (v > plot.yMin + 1e-9 && v < plot.yMax - 1e-9)
            grid.lines.push_back (snap (plotY (plot, v)));
        // Labels keep the unsnapped y, so each one sits on its value rather than on the snapped
        // line.
        grid.labels.emplace_back (plotY (plot, v), num (v, decimals, true));
    }
    return grid;
}

void plotOutline (Frame& f, const Plot& plot)
{
    const auto r = snappedOutline (plot);
    nvgBeginPath (f.vg);
    nvgRect (f.vg, r.getX(), r.getY(), r.getWidth(), r.getHeight());
    nvgStrokeWidth (f.vg, 1.0f);
    nvgStrokeColor (f.vg, colour (kBorder));
    nvgStroke (f.vg);
}

void plotFrame (Frame& f, float x, float y, float w, float h)
{
    NVGcontext* vg = f.vg;
    nvgBeginPath (vg);
    nvgRect (vg, x, y, w, h);
    nvgFillColor (vg, colour (kPlotFill));
    nvgFill (vg);

    static const char* const kWatermark = "Quorvex";
    constexpr float kMeasuredAt = 100; // the size its width is measured at, then scaled to the plot
    setFont (vg, kFaceSemibold, kMeasuredAt);
    const float advance = textWidth (vg, kWatermark);
    // The width is measured at size 100 and scaled: an advance of 400 on a plot 824 wide gives
    // (800 / 400) * 100 = 200.
    const float size = advance > 0 ? (w - 24) / advance * kMeasuredAt : 0;
    // A zero advance gives size 0, and a NaN size fails the test too, so neither draws.
    if (! (size > 0))
        return; // a plot narrower than the margins has no room for it

    // Save and restore keep the scissor from clipping anything drawn after the watermark.
    nvgSave (vg);
    nvgIntersectScissor (vg, x, y, w, h);
    setFont (vg, kFaceSemibold, size);
    // The baseline lies 0.36 of the size below the plot's centre.
    drawTextInCurrentFace (vg, x + w / 2, y + h / 2 + 0.36f * size, kWatermark, colour (kInk, 18), NVG_ALIGN_CENTER);
    nvgRestore (vg);
}

void drawGrid (Frame& f, const Plot& plot, double yStep, const juce::String& yUnit, double marker)
{
    NVGcontext* vg = f.vg;
    plotFrame (f, plot.x, plot.y, plot.w, plot.h);

    for (double g : kGridF)
    {
        // 20 Hz and 20 kHz are the plot's edges, where the outline already lies, so only inner
        // frequencies get a line.
        if (! (g > 20 && g < 20000))
            continue;
        const float x = snap (plotX (plot, g));
        strokeLine (vg, x, plot.y, x, plot.y + plot.h, isMajorGridFrequency (g) ? kGridMajor : kGridMinor);
    }

    const auto grid = yGrid (plot, yStep, labelDecimalsAtLeast (0, yStep, plot.yMin));
    horizontalGrid (f, grid, plot);

    // A marker of zero or less, or one at or above 20 kHz, draws no line.
    if (marker > 0 && marker < 20000)
    {
        const float x = snap (plotX (plot, marker));
        strokeLine (vg, x, plot.y, x, plot.y + plot.h, kMuted);
    }

    plotOutline (f, plot);
    yLabels (f, plot.x, plot.y, grid.labels, yUnit);

    // "20" and "20k" mark the plot's edges whatever its frequency range.
    const float base = plot.y + plot.h + 15;
    drawTextInCurrentFace (vg, plot.x, base, "20", kLabel, NVG_ALIGN_CENTER);
    for (const auto& label : kLabF)
        drawTextInCurrentFace (vg, plotX (plot, label.f), base, label.text, kLabel, NVG_ALIGN_CENTER);
    drawTextInCurrentFace (vg, plot.x + plot.w, base, "20k", kLabel, NVG_ALIGN_CENTER);
    // The unit goes 14 px right of the plot's right edge, on the same baseline as the frequency
    // labels.
    drawTextInCurrentFace (vg, plot.x + plot.w + 14, base, tr (f.st.lang, "u.Hz"), kLabel, NVG_ALIGN_LEFT);
}

void drawGridLin (Frame& f, const Plot& plot, double xStep, double yStep, const juce::String& xUnit,
                  const juce::String& yUnit, const std::function<juce::String (double)>& xFormat, double xOrigin)
{
    NVGcontext* vg = f.vg;
    plotFrame (f, plot.x, plot.y, plot.w, plot.h);
    setFont (vg, kFaceRegular, kTextSmall);

    for (double xv : axisTicks (plot.xMin, plot.xMax, xStep, xOrigin))
    {
        const float p = plotX (plot, xv);
        // Ticks within 1 px of an edge get no line (the outline is there), but they are still
        // labelled.
        if (p > plot.x + 1 && p < plot.x + plot.w - 1)
            strokeLine (vg, snap (p), plot.y, snap (p), plot.y + plot.h, kGridMajor);
        // Without xFormat, the ticks get lines but no labels.
        if (xFormat)
            drawTextInCurrentFace (vg, p, plot.y + plot.h + 15, xFormat (xv), kLabel, NVG_ALIGN_CENTER);
    }

    const auto grid = yGrid (plot, yStep, labelDecimals (yStep, plot.yMin));
    horizontalGrid (f, grid, plot);
    plotOutline (f, plot);
    yLabels (f, plot.x, plot.y, grid.labels, yUnit);

    setFont (vg, kFaceRegular, kTextSmall);
    // 29 px below the plot puts the unit under the tick labels, which stand at 15 px.
    drawTextInCurrentFace (vg, plot.x + plot.w, plot.y + plot.h + 29, xUnit, kLabel, NVG_ALIGN_RIGHT);
}

void yLabels (Frame& f, float x, float y, const std::vector<YLabel>& labels, const juce::String& unit)
{
    NVGcontext* vg = f.vg;
    setFont (vg, kFaceRegular, kTextSmall);
    for (const auto& [ly, label] : labels)
        drawTextInCurrentFace (vg, x - 6, ly + 3.5f, label, kLabel, NVG_ALIGN_RIGHT);
    drawTextInCurrentFace (vg, x, y - 8, unit, kLabel, NVG_ALIGN_LEFT);
}

} // namespace kelvo::ui
