/*
 * Draws the impulse-response tab. drawIr resolves the two sources and shows the empty picture when
 * neither has IR data. Otherwise it sizes the plot from the longest analysed length and draws the
 * time grid. It then draws either both chains' decay curves or the octave bands of viewChain's
 * result. Every curve goes through decayCurve's floor filter. The octave legend is moved as one
 * block by placeText so that it stays inside the plot. The header is drawn after the plot content
 * on every path.
 */
#include "IrTab.h"

#include "ChainLegend.h"
#include "Curve.h"
#include "EmptyPlot.h"
#include "FrameDraw.h"
#include "FreePlace.h"
#include "Grid.h"
#include "IrPicture.h"
#include "LevelControl.h"
#include "Num.h"
#include "Palette.h"
#include "TabHeaders.h"

#include <algorithm>

namespace kelvo::ui
{
namespace
{

constexpr float kReadoutBaseline = 82;
constexpr float kCaptionBaseline = 106;
constexpr float kBandLineStep = 16;

/** The view switch, then the legend (decay view) or the chain switch (octave view), then the
    level and channel controls. */
void drawHeader (Frame& f)
{
    const auto lang = f.st.lang;
    const bool octaves = f.st.irView == kIrOctaves;
    HeaderRow row (f);
    // Each segment carries its view as the Act::IrView value, and it shows as active when it
    // matches the State's irView.
    row.segments ({ { tr (lang, "ir.decay"), ! octaves, Act::IrView, kIrDecay },
                    { tr (lang, "ir.oct"), octaves, Act::IrView, kIrOctaves } });
    if (octaves)
        row.selector();
    else
        row.legend();
    row.level();
}

void drawTimeGrid (Frame& f, const Plot& plot)
{
    // The step follows the axis end, and the same step is handed to irTimeLabel so that the
    // labels' decimals fit the grid.
    const double step = irTimeStep (plot.xMax);
    drawGridLin (f, plot, step, 20, tr (f.st.lang, "dyn.s"), tr (f.st.lang, "ir.y"),
                 [step] (double t) { return irTimeLabel (t, step); }, 0);
}

void decayCurve (Frame& f, const Plot& plot, const std::vector<double>& t, const std::vector<double>& db,
                 NVGcolor c, float width)
{
    curve (f.vg, plot, t, belowFloorAsGaps (db), c, width);
}

void drawDecayView (Frame& f, const Plot& plot, const IrSources& src)
{
    // B first, so that A lies on top.
    const struct { const ChainResult* r; bool shown; unsigned rgb; } chains[] = {
        { src.b, f.st.showB, kChainB },
        { src.a, f.st.showA, kAccent },
    };
    for (const auto& c : chains)
    {
        // A hidden chain loses only its curves; it still counts for the time axis and for the
        // readouts below.
        if (! hasIr (c.r) || ! c.shown)
            continue;
        // The envelope is drawn before the Schroeder curve, so the thick curve lies on top of the
        // translucent one.
        decayCurve (f, plot, c.r->ir.env_t, c.r->ir.env_db, colour (c.rgb, 60), 1);
        decayCurve (f, plot, c.r->ir.broad.t, c.r->ir.broad.edc_db, colour (c.rgb), 2);
    }

    // The readouts do not follow the show flags: a hidden chain's RT60 is still worth reading.
    float x = f.width - kHeaderMargin;
    for (const auto& r : decayReadouts (src, f.diff, f.st.lang))
    {
        drawText (f.vg, kFaceRegular, kTextBody, x, kReadoutBaseline, r.text, r.colour, NVG_ALIGN_RIGHT);
        // Each next readout ends 16 px left of the previous one's left edge.
        x -= textWidth (f.vg, r.text) + 16;
    }
    drawText (f.vg, kFaceRegular, kTextLabel, f.width - kHeaderMargin, kCaptionBaseline, tr (f.st.lang, "ir.edc") + ", " + tr (f.st.lang, "ir.env"),
          kLabel, NVG_ALIGN_RIGHT);
}

void drawOctaveView (Frame& f, const Plot& plot, const ChainResult& r)
{
    const auto lang = f.st.lang;
    const auto& bands = r.ir.bands;
    // Bands beyond kMaxIrBands are neither drawn nor listed.
    const size_t n = std::min (bands.size(), kMaxIrBands);
    for (size_t i = 0; i < n; ++i)
        decayCurve (f, plot, bands[i].t, bands[i].edc_db, colour (bandColour (i)), 1.5f);

    // f.diff is passed so that A's place reads as the A-B result, with the difference wording.
    const auto readout = octaveReadout (r.ir, f.st.viewChain, lang, f.diff);
    drawText (f.vg, kFaceRegular, kTextBody, f.width - kHeaderMargin, kReadoutBaseline, readout.text, readout.colour, NVG_ALIGN_RIGHT);

    // The legend's own place, from baseline 106 down at the right, lies across the plot's top
    // and right borders; it moves as one block to the nearest place inside the plot.
    setFont (f.vg, kFaceRegular, kTextLabel);
    float frequencies = 0;
    // The frequency column is right-aligned 100 px from the right edge, so the widest frequency
    // text sets the legend's left edge.
    for (size_t i = 0; i < n; ++i)
        frequencies = std::max (frequencies, textWidth (f.vg, bandFrequencyText (bands[i].band, lang)));
    // With no bands, the broadband readout is still drawn, but there is no legend to place.
    if (n == 0)
        return;
    const float right = f.width - kHeaderMargin, left = f.width - 100 - frequencies;
    const float lastBaseline = kCaptionBaseline + kBandLineStep * (float) (n - 1);
    // The block runs from 2 px left of the widest frequency to 2 px past the RT60 column, and from
    // 11 px above the first baseline to 3 px below the last. Example: 3 bands give a last baseline
    // of 138 and a height of 138 + 3 - 95 = 46.
    const juce::Rectangle<float> own { left - 2, kCaptionBaseline - 11, right - left + 4, lastBaseline + 3 - (kCaptionBaseline - 11) };
    // The list starts empty: nothing else in this view reserves space, so only the plot's bounds
    // decide the move.
    TakenList taken;
    // The one offset returned keeps the block inside the plot inset by 4 px, and it is added to
    // both columns of every line.
    const auto move = placeText (own, taken, plotRectangle (plot).reduced (4));
    for (size_t i = 0; i < n; ++i)
    {
        const float y = kCaptionBaseline + kBandLineStep * (float) i + move.y;
        drawText (f.vg, kFaceRegular, kTextLabel, f.width - kHeaderMargin + move.x, y, bandRtText (bands[i].rt60, lang), bandColour (i),
                  NVG_ALIGN_RIGHT);
        drawText (f.vg, kFaceRegular, kTextLabel, f.width - 100 + move.x, y, bandFrequencyText (bands[i].band, lang), bandColour (i),
              NVG_ALIGN_RIGHT);
    }
}

} // namespace

void drawIr (Frame& f)
{
    const auto src = irSources (f.st, f.diff);
    if (! hasIr (src.a) && ! hasIr (src.b))
    {
        drawEmpty (f, tr (f.st.lang, "empty"));
        drawHeader (f);
        return;
    }

    // The span is taken over both sources even in the octave view, so switching viewChain keeps
    // the time axis.
    const auto plot = irPlot (f.width, f.height, irTimeSpan (src));
    drawTimeGrid (f, plot);

    if (f.st.irView == kIrOctaves)
    {
        const auto* r = octaveResult (src, f.st.viewChain);
        // The chosen chain can lack IR data while the other has it. Then the empty picture is
        // drawn over the time grid already laid down.
        if (hasIr (r))
            drawOctaveView (f, plot, *r);
        else
            drawEmpty (f, tr (f.st.lang, "empty"));
    }
    else
    {
        drawDecayView (f, plot, src);
    }
    drawHeader (f);
}

} // namespace kelvo::ui
