#include "LinearTab.h"

#include "Cursor.h"
#include "CursorBox.h"
#include "Curve.h"
#include "EmptyPlot.h"
#include "FrameDraw.h"
#include "Grid.h"
#include "LevelControl.h"
#include "LinearPicture.h"
#include "Palette.h"
#include "TabHeaders.h"
#include "TabMarks.h"

#include <algorithm>
#include <cmath>

namespace kelvo::ui
{
namespace
{

const juce::String kDegrees (juce::CharPointer_UTF8 ("\xc2\xb0"));

constexpr float kLatencyBaseline = 82;

juce::String yUnit (const Frame& f)
{
    return f.st.phase ? kDegrees : tr (f.st.lang, "u.dB");
}

const Series& drawnSeries (const ChainResult& r, bool phase)
{
    return phase ? r.phaseResponse : r.magnitude;
}

/** The magnitude/phase switch at the header margin, then (with the legend) the chains' legend, then the
    level and channel controls. */
void drawHeader (Frame& f, bool legend)
{
    const auto lang = f.st.lang;
    HeaderRow row (f);
    row.segments ({ { tr (lang, "v.mag"), ! f.st.phase, Act::Magnitude, 0 }, { tr (lang, "v.ph"), f.st.phase, Act::Phase, 0 } });
    if (legend)
        row.legend();
    row.level();
}

/** What empty chains do to sound: a flat line at 0 on the standard grid. */
void drawFlat (Frame& f)
{
    const bool phase = f.st.phase;
    const auto plot = audioBandPlot (f.width, f.height, phase ? -90 : -9, phase ? 90 : 12);
    drawGrid (f, plot, phase ? 45 : 3, yUnit (f), 0);
    curve (f.vg, plot, { 20, 20000 }, { 0, 0 }, colour (kLabel), 2);
    drawText (f.vg, kFaceRegular, kTextBody, plotX (plot, 50), plotY (plot, 0) - 10, tr (f.st.lang, "flat"), kLabel, NVG_ALIGN_LEFT);

    drawHeader (f, false);
    drawText (f.vg, kFaceRegular, kTextLabel, f.width - kHeaderMargin, kLatencyBaseline, tr (f.st.lang, "hint.add"), kLabel,
              NVG_ALIGN_RIGHT);
}

/** Chain A's magnitude filled down to (or up to) 0 dB, levels off the plot clamped to its
    edge. Where the response is a gap (its level below the detection floor, or not measured)
    there is nothing to fill: the area breaks there as the curve does. */
void drawArea (Frame& f, const Plot& plot, const Series& magnitude)
{
    // The curve's runs run on 4 px past the plot's edges under its clip; the fill has none.
    auto runs = curveRuns (plot, magnitude.x, magnitude.y);
    for (auto& edge : runs)
        for (auto& p : edge)
            p.y = std::clamp (p.y, plot.y, plot.y + plot.h);

    // Each edge through the points a pixel shows, as the curve on top of it is drawn.
    const float pixel = canvasPixel (f.vg);
    const float zero = plotY (plot, 0);
    nvgBeginPath (f.vg);
    for (auto& edge : runs)
    {
        edge = visiblePoints (edge, pixel, kInvisibleDeviation * pixel);
        nvgMoveTo (f.vg, edge.front().x, zero);
        for (const auto& p : edge)
            nvgLineTo (f.vg, p.x, p.y);
        nvgLineTo (f.vg, edge.back().x, zero);
        nvgClosePath (f.vg);
    }
    nvgFillColor (f.vg, colour (kAccent, 26));
    nvgFill (f.vg);
}

/** The chain's name at the right end of its curve, beside its last value; moved up or down
    the margin right of the plot when the other chain's name stands there already. */
void drawEndLabel (Frame& f, const Plot& plot, const Series& s, const juce::String& name, unsigned rgb, float dy,
                   TakenList& taken)
{
    if (s.y.empty())
        return;
    const float y = plotY (plot, s.y.back()) + dy; // not clamped: the label follows the curve off the plot
    if (! std::isfinite (y))
        return;
    const float x = plot.x + plot.w + 6;
    setFont (f.vg, kFaceMedium, kTextLabel);
    const auto own = textPlace (x, y, textWidth (f.vg, name), kTextLabel, NVG_ALIGN_LEFT);
    const juce::Rectangle<float> margin { plot.x + plot.w + 1, 0, f.width - (plot.x + plot.w + 1), f.height };
    const auto move = placeText (own, taken, margin.getUnion (own));
    drawText (f.vg, kFaceMedium, kTextLabel, x + move.x, y + move.y, name, rgb, NVG_ALIGN_LEFT);
}

/** The cursor line, a marker on each drawn chain and the readout box beside it. */
void drawCursor (Frame& f, const Plot& plot, const LinearSources& src, TakenList& taken)
{
    const auto lang = f.st.lang;
    const bool phase = f.st.phase;
    const double freq = cursorFrequency (plot, f.height, f.mouseX, f.mouseY);
    const float cx = snap (plotX (plot, freq));

    drawCursorLine (f.vg, plot, cx);

    std::vector<CursorRow> rows;
    for (const auto& r : linearReadings (src, f.diff, freq))
    {
        drawCursorMarker (f.vg, cx, plotY (plot, phase ? r.phaseDeg : r.magnitudeDb), r.curveColour);
        rows.push_back ({ r.label, r.noOutput ? noOutputText (f.diff, lang) : readoutValue (r.magnitudeDb, r.phaseDeg, lang),
                          r.textColour });
    }

    if (! rows.empty())
        cursorBox (f, plot, cx + 16, plot.y + 8, tr (lang, "cur") + " " + cursorFrequencyText (freq, lang), rows,
                   taken);
}

/** The latency line, right-aligned at the top right of the header. */
void drawLatency (Frame& f, const LinearSources& src)
{
    const auto texts = latencyTexts (src, f.diff, f.st.lang);
    if (f.diff)
    {
        for (const auto& t : texts)
            drawText (f.vg, kFaceRegular, kTextBody, f.width - kHeaderMargin, kLatencyBaseline, t.text, t.colour, NVG_ALIGN_RIGHT);
        return;
    }
    readoutsFromRight (f, f.width - kHeaderMargin, kLatencyBaseline, texts, tr (f.st.lang, "lat"), kLabel);
}

void drawData (Frame& f, const LinearSources& src)
{
    const bool phase = f.st.phase;
    const auto range = linearRange (src, phase);
    const auto plot = audioBandPlot (f.width, f.height, range.lo, range.hi);
    drawGrid (f, plot, range.step, yUnit (f), 0);

    const float zero = snap (plotY (plot, 0));
    strokeLine (f.vg, plot.x, zero, plot.x + plot.w, zero, kZeroLine);

    if (! phase && src.drawA)
        drawArea (f, plot, src.a->magnitude);

    // B first, so that A lies on top.
    if (src.drawB)
    {
        const auto& s = drawnSeries (*src.b, phase);
        curve (f.vg, plot, s.x, s.y, colour (kChainB), 2);
    }
    if (src.drawA)
    {
        const auto& s = drawnSeries (*src.a, phase);
        curve (f.vg, plot, s.x, s.y, colour (kAccent), 2);
    }
    TakenList taken; // the end labels, then the readout
    if (src.drawA)
        drawEndLabel (f, plot, drawnSeries (*src.a, phase), chainALabel (f.diff), kAccent, -4, taken);
    if (src.drawB)
        drawEndLabel (f, plot, drawnSeries (*src.b, phase), "B", kChainB, 12, taken);

    drawCursor (f, plot, src, taken);
    drawHeader (f, true);
    drawLatency (f, src);
}

} // namespace

void drawLinear (Frame& f)
{
    const auto src = linearSources (f.st, f.diff);
    switch (linearCase (f.st, src))
    {
        case LinearCase::empty: drawEmpty (f, tr (f.st.lang, "empty")); return;
        case LinearCase::flat: drawFlat (f); return;
        case LinearCase::data: drawData (f, src); return;
    }
}

} // namespace kelvo::ui
