/*
 * Draws the scope tab. drawScope resolves the sources, the record index and one full scale, then
 * draws either the transfer view or the time view. The header follows, then the latency line at a
 * fixed baseline. The time view takes its axis and grey input from the reference chain and draws
 * each shown chain's output over it, B before A so A is on top. The transfer view plots output
 * against input inside a square with a dashed 1:1 line. Both views use the same full scale, so
 * switching views keeps the amplitude axis.
 */
#include "ScopeTab.h"

#include "ChainLegend.h"
#include "Curve.h"
#include "EmptyPlot.h"
#include "FrameDraw.h"
#include "Grid.h"
#include "LevelControl.h"
#include "Num.h"
#include "Palette.h"
#include "ScopePicture.h"
#include "TabHeaders.h"
#include "TabMarks.h"
#include "Ticks.h"

#include <cmath>

namespace kelvo::ui
{
namespace
{

// The latency line's baseline, between the header and the top of the plot.
constexpr float kLatencyBaseline = 106;

// Indexed by chain, so chain 0 keeps the accent colour even when it holds the A-B result.
constexpr std::array<unsigned, 2> kCurveColour { kAccent, kChainB };

void drawTimeView (Frame& f, const ScopeSources& src, ScopeIndex index, double fullScale)
{
    const auto lang = f.st.lang;
    // reference is never -1 here, because drawScope returns early unless some chain is shown.
    const auto& reference = *src.result[(size_t) src.reference];
    const auto& input = scopeRecord (reference, index).in;
    // Chain B's output is drawn against these times too, so both outputs share the reference
    // chain's sample rate on the x axis.
    const auto axis = scopeTimeAxis (input.size(), reference.fs);

    auto plot = standardPlot (f.width, f.height);
    plot.yMin = -fullScale;
    plot.yMax = fullScale;
    // Without an axis, xMax is set to 1 so the plot still has a nonzero span for its grid.
    plot.xMax = axis ? axis->spanMs : 1;
    // Without a time axis (no samples, or no sample rate) the grid has no x ticks and the
    // plot stays empty.
    const double step = axis ? axis->stepMs : std::nan ("");
    // The amplitude grid has lines every half full scale. Example: a full scale of 1 gives lines
    // at -1, -0.5, 0, 0.5 and 1.
    drawGridLin (f, plot, step, fullScale / 2, tr (lang, "sc.ms"), tr (lang, "sc.y"),
                 [step] (double ms) { return scopeTimeLabel (ms, step); }, 0);
    if (! axis)
        return;

    const auto times = sampleTimes (input.size(), reference.fs);
    curve (f.vg, plot, times, input, colour (kMuted), 1.5f);
    for (size_t chain : { 1u, 0u }) // B first, so that A lies on top
        if (src.shown[chain])
            curve (f.vg, plot, times, scopeRecord (*src.result[chain], index).out, colour (kCurveColour[chain]), 2);

    // Above the input's last sample, or at the nearest place inside the plot when that lies
    // across its border (a last sample at full scale).
    const float labelY = plotY (plot, input.back()) - 8;
    // A fresh list holds only this label, so drawPlacedText moves it only to keep it inside the
    // plot's border.
    TakenList taken;
    if (std::isfinite (labelY))
        drawPlacedText (f.vg, kFaceRegular, kTextLabel, plot.x + plot.w - 4, labelY, tr (lang, "sc.in"), kLabel, NVG_ALIGN_RIGHT,
                        taken, plotRectangle (plot));
}

void drawTransferView (Frame& f, const ScopeSources& src, ScopeIndex index, double fullScale)
{
    const auto lang = f.st.lang;
    const auto plot = transferPlot (f.width, f.height, fullScale);
    drawGridLin (f, plot, fullScale / 2, fullScale / 2, tr (lang, "sc.in"), tr (lang, "sc.out"),
                 [decimals = labelDecimalsAtLeast (2, fullScale / 2)] (double x) { return num (x, decimals, true); }, 0);
    // The dashed line runs from corner to corner: wherever output equals input.
    curve (f.vg, plot, { -fullScale, fullScale }, { -fullScale, fullScale }, colour (kMuted), 1, 4, 4);

    for (size_t chain : { 1u, 0u })
    {
        if (! src.shown[chain])
            continue;
        const auto& w = scopeRecord (*src.result[chain], index);
        // Both ranges end n elements in, which transferPoints keeps within each list.
        const auto n = (std::ptrdiff_t) transferPoints (w);
        curve (f.vg, plot, { w.in.begin(), w.in.begin() + n }, { w.out.begin(), w.out.begin() + n },
               colour (kCurveColour[chain]), 2);
    }
}

/** The view switch, the waveform switch (time view), the frequency switch, the legend and
    the level and channel controls, each 8 px after the one before. */
void drawHeader (Frame& f)
{
    const auto lang = f.st.lang;
    // Any view value other than kScopeTransfer is drawn as the time view.
    const bool transfer = f.st.scopeView == kScopeTransfer;
    HeaderRow row (f);
    row.segments ({ { tr (lang, "sc.time"), ! transfer, Act::ScopeView, kScopeTime },
                    { tr (lang, "sc.xfer"), transfer, Act::ScopeView, kScopeTransfer } });
    if (! transfer)
    {
        // The raw wave value is compared, so a clamped or out-of-range value selects no segment.
        const int w = f.st.wave;
        row.segments ({ { tr (lang, "sc.sine"), w == 0, Act::Wave, 0 }, { tr (lang, "sc.square"), w == 1, Act::Wave, 1 },
                        { tr (lang, "sc.saw"), w == 2, Act::Wave, 2 }, { tr (lang, "sc.tri"), w == 3, Act::Wave, 3 } });
    }
    row.segments ({ { "100 " + tr (lang, "u.Hz"), f.st.scopeFreq == 0, Act::ScopeFreq, 0 },
                    { "1 " + tr (lang, "u.kHz"), f.st.scopeFreq == 1, Act::ScopeFreq, 1 } })
        .legend()
        .level();
}

} // namespace

void drawScope (Frame& f)
{
    const auto src = scopeSources (f.st, f.diff);
    // The empty branch still draws the header, so the view, waveform and frequency controls stay
    // usable.
    if (! src.any())
    {
        drawEmpty (f, tr (f.st.lang, "empty"));
        drawHeader (f);
        return;
    }

    const auto index = scopeIndex (f.st);
    // Computed once and passed to whichever view is drawn.
    const double fullScale = scopeFullScale (src, index);
    if (f.st.scopeView == kScopeTransfer)
        drawTransferView (f, src, index, fullScale);
    else
        drawTimeView (f, src, index, fullScale);
    drawHeader (f);
    // The texts follow the results in A-B mode but ignore the show flags, so a hidden chain's
    // latency is still listed.
    readoutsFromRight (f, f.width - kHeaderMargin, kLatencyBaseline, scopeLatencyTexts (f.st, f.diff, f.st.lang),
                              scopeLatencyCaption (f.st.lang), kLabel);
}

} // namespace kelvo::ui
