#include "ImdTab.h"

#include "Below.h"
#include "ChainLegend.h"
#include "Cursor.h"
#include "CursorBox.h"
#include "Curve.h"
#include "EmptyPlot.h"
#include "FrameDraw.h"
#include "Grid.h"
#include "ImdPicture.h"
#include "LevelControl.h"
#include "LinearPicture.h"
#include "Num.h"
#include "Palette.h"
#include "TabHeaders.h"
#include "Ticks.h"

#include <cmath>
#include <limits>

namespace kelvo::ui
{
namespace
{

constexpr float kReadoutBaseline = 82;
constexpr double kLowestLevel = -40, kHighestLevel = 6; // the curve view's x range, dBFS

constexpr std::array<unsigned, 2> kCurveColour { kAccent, kChainB };
constexpr std::array<unsigned, 2> kRowColour { kAccent, kInk };

juce::String chainName (size_t chain, bool diff)
{
    return chain == 0 ? chainALabel (diff) : juce::String ("B");
}

/** The chain the spectrum view shows, when its result has IMD data. */
const ChainResult* spectrumChain (const State& st, const ImdSources& src)
{
    if (st.viewChain != 0 && st.viewChain != 1)
        return nullptr;
    const auto chain = (size_t) st.viewChain;
    return src.has[chain] ? src.result[chain] : nullptr;
}

/** The chain's name left of the last detected point of its curve, or at the nearest free
    place in the plot when that would lie over the other chain's name or cross the plot's
    border; its rectangle is taken, so that the below-limit labels and the readout stay off it. */
void drawCurveName (Frame& f, const Plot& plot, const std::vector<double>& levels, const std::vector<double>& y,
                    const juce::String& name, unsigned rgb, TakenList& taken)
{
    for (size_t i = std::min (levels.size(), y.size()); i-- > 0;)
    {
        if (! std::isfinite (y[i]) || ! std::isfinite (levels[i]))
            continue;
        drawPlacedText (f.vg, kFaceMedium, kTextLabel, plotX (plot, levels[i]), plotY (plot, y[i]) - 8, name, rgb,
                        NVG_ALIGN_RIGHT, taken, plotRectangle (plot));
        return;
    }
}

void drawCurveView (Frame& f, const ImdSources& src)
{
    const auto lang = f.st.lang;
    const auto range = imdCurveRange (src);
    auto plot = standardPlot (f.width, f.height);
    plot.yMin = range.lo;
    plot.yMax = range.hi;
    plot.xMin = kLowestLevel;
    plot.xMax = kHighestLevel;
    drawGridLin (f, plot, 6, range.step, tr (lang, "imd.x"), tr (lang, "imd.y"),
                 [] (double x) { return num (x, 0, true); }, 0);

    std::vector<BelowRun> runs;
    TakenList taken;
    for (size_t chain : { 1u, 0u }) // B first, so that A lies on top
    {
        if (! src.shown[chain])
            continue;
        const auto& c = src.result[chain]->imd.levelCurve;
        const auto y = detectedValues (c);
        collectBelow (runs, plot, c.levels, y, c.limit_db, kCurveColour[chain], chainName (chain, f.diff));
        curve (f.vg, plot, c.levels, y, colour (kCurveColour[chain]), 2);
        drawCurveName (f, plot, c.levels, y, chainName (chain, f.diff), kCurveColour[chain], taken);
    }
    drawBelow (f, plot, runs, taken);

    const double v = imdCursorLevel (plot, f.height, f.mouseX, f.mouseY, f.st.level);
    const float cx = snap (plotX (plot, v));
    drawCursorLine (f.vg, plot, cx);

    std::vector<CursorRow> rows;
    for (size_t chain : { 0u, 1u })
    {
        if (! src.shown[chain])
            continue;
        const auto& c = src.result[chain]->imd.levelCurve;
        const auto i = nearestLevel (c, v);
        if (! i)
            continue; // an empty level curve has nothing to read
        if (c.detected[*i])
            drawCursorMarker (f.vg, cx, plotY (plot, c.db[*i]), kCurveColour[chain]);
        rows.push_back ({ chainName (chain, f.diff), imdPointText (c, *i, f.diff && chain == 0, lang),
                          kRowColour[chain] });
    }
    if (! rows.empty())
        cursorBox (f, plot, cx + 16, plot.y + 8, tr (lang, "cur") + " " + num (v, 0, true) + " dBFS", rows, taken);
}

/** A line from the spectrum's local floor around f (no lower than the plot's bottom) up to
    level d. */
void drawStem (Frame& f, const Plot& plot, const ImdData& d, double freq, double level, unsigned rgb)
{
    const float x = plotX (plot, freq);
    if (! std::isfinite (x))
        return; // a tone the result has no frequency for stands nowhere
    strokeLine (f.vg, x, plotY (plot, std::max (plot.yMin, localFloor (d, freq))), x, plotY (plot, level), rgb, 2);
}

void drawSpectrumView (Frame& f, const ImdData& d)
{
    const auto lang = f.st.lang;
    const auto range = imdSpectrumRange (d);
    const auto span = zoomSpan (d);
    auto plot = standardPlot (f.width, f.height);
    plot.yMin = range.lo;
    plot.yMax = range.hi;
    if (span)
    {
        plot.xMin = span->first;
        plot.xMax = span->second;
    }
    // Without a zoomed spectrum there is no frequency axis: the grid has no x ticks and the
    // plot stays empty. A tone spacing that is not positive (no f1) gives no ticks either.
    const double xStep = span ? 2 * d.f1 : std::numeric_limits<double>::quiet_NaN();
    drawGridLin (f, plot, xStep, range.step, tr (lang, "u.kHz"), tr (lang, "imd.yspec", { f2Text (d.f2, lang) }),
                 [decimals = labelDecimalsAtLeast (2, xStep / 1000, d.f2 / 1000)] (double x)
                 {
                     return juce::String (x / 1000, decimals);
                 }, d.f2);
    // Below the detection floor there is no carrier: nothing relative to it to draw.
    if (! span || d.belowFloor)
        return;

    curve (f.vg, plot, d.zoom.x, d.zoom.y, colour (kMuted), 1);
    drawStem (f, plot, d, d.f2, 0, kSecondary);
    for (const auto& s : d.sides)
        if (sidebandDrawn (plot, s))
            drawStem (f, plot, d, s.f, s.db, kAccent);

    if (const auto i = cursorSideband (d, plot, f.height, f.mouseX, f.mouseY))
    {
        const auto& s = d.sides[*i];
        const float cx = snap (plotX (plot, s.f));
        drawCursorLine (f.vg, plot, cx);
        drawCursorMarker (f.vg, cx, plotY (plot, s.db), kAccent);
        TakenList taken;
        cursorBox (f, plot, cx + 16, plot.y + 8,
                   tr (lang, "cur") + " " + evenInteger (s.f) + " " + tr (lang, "u.Hz"),
                   { { sidebandLabel (d, s.n, lang), num (s.db, 1) + " " + tr (lang, "u.dB"), kAccent } }, taken);
    }

    const auto sides = tr (lang, "imd.sides");
    drawText (f.vg, kFaceRegular, kTextLabel, f.width - kHeaderMargin, 100, sides, kAccent, NVG_ALIGN_RIGHT);
    const float sidesWidth = textWidth (f.vg, sides);
    drawText (f.vg, kFaceRegular, kTextLabel, f.width - kHeaderMargin - sidesWidth - 14, 100, tr (lang, "imd.tone"), kInk, NVG_ALIGN_RIGHT);
}

/** The view switch, the legend (curve view) or the chain switch (spectrum view), and the
    level and channel controls. */
void drawHeader (Frame& f)
{
    const auto lang = f.st.lang;
    const bool spectrum = f.st.imdView == kImdSpectrum;
    HeaderRow row (f);
    row.segments ({ { tr (lang, "imd.curve"), ! spectrum, Act::ImdView, kImdOverLevel },
                    { tr (lang, "imd.spec"), spectrum, Act::ImdView, kImdSpectrum } });
    if (spectrum)
        row.selector();
    else
        row.legend();
    row.level();
}

} // namespace

void drawImd (Frame& f)
{
    const auto src = imdSources (f.st, f.diff);
    const bool spectrum = f.st.imdView == kImdSpectrum;
    const ChainResult* viewed = spectrum ? spectrumChain (f.st, src) : nullptr;
    if ((! src.has[0] && ! src.has[1]) || (spectrum && viewed == nullptr))
    {
        drawEmpty (f, tr (f.st.lang, "empty"));
        drawHeader (f);
        return;
    }

    if (spectrum)
        drawSpectrumView (f, viewed->imd);
    else
        drawCurveView (f, src);
    drawHeader (f);
    readoutsFromRight (f, f.width - kHeaderMargin, kReadoutBaseline, imdReadouts (src, f.diff, f.st.lang),
                              imdReadCaption (src, f.st.lang), kLabel);
}

} // namespace kelvo::ui
