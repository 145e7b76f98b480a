#include "Sweep2DView.h"

#include "Cursor.h"
#include "CursorBox.h"
#include "EmptyPlot.h"
#include "FrameDraw.h"
#include "Grid.h"
#include "LevelControl.h"
#include "Num.h"
#include "Palette.h"
#include "Plot.h"
#include "Sweep2DPicture.h"
#include "TabHeaders.h"
#include "TabMarks.h"

#include <cmath>

namespace kelvo::ui
{
namespace
{

unsigned chainColour (int chain)
{
    return chain == kTargetB ? kSecondary : kAccent;
}

void drawHeader (Frame& f)
{
    HeaderRow row (f);
    row.segments (harmViewSegments (f.st.lang, kHarmSweep2D));
    if (! f.diff)
        row.selector();
    const float x = row.x;
    const int range = f.st.sweep2dRange;
    const float w = f.seg (x, kHeaderTop, { { "80", range == 0, Act::SweepRange, 0 }, { "120", range == 1, Act::SweepRange, 1 },
                                            { "160", range == 2, Act::SweepRange, 2 } });
    // The unit follows the range it names closely; the level controls keep a wider gap from it.
    constexpr float kUnitGap = 6;
    constexpr float kAfterUnit = 12;
    constexpr float kUnitBaseline = kHeaderTop + 15; // level with the segments' own labels
    const auto dB = tr (f.st.lang, "u.dB");
    drawText (f.vg, kFaceRegular, kTextLabel, x + w + kUnitGap, kUnitBaseline, dB, kLabel, NVG_ALIGN_LEFT);
    drawLevel (f, x + w + kUnitGap + textWidth (f.vg, dB) + kAfterUnit, kHeaderTop);
}

void drawHeatMap (Frame& f, const Plot& plot, int image)
{
    if (image == 0)
        return; // nanovg could not make it: the frame and axes still stand
    const auto paint = nvgImagePattern (f.vg, plot.x, plot.y, plot.w, plot.h, 0, image, 1);
    nvgBeginPath (f.vg);
    nvgRect (f.vg, plot.x, plot.y, plot.w, plot.h);
    nvgFillPaint (f.vg, paint);
    nvgFill (f.vg);
}

void drawFrequencyAxis (Frame& f, const Plot& plot, const Sweep2DData& d)
{
    for (const auto& tick : frequencyTicks (d, plot.y, plot.h))
    {
        strokeLine (f.vg, plot.x - 6, tick.y, plot.x, tick.y, kMuted);
        drawText (f.vg, kFaceRegular, kTextSmall, plot.x - 10, tick.y + 3, tick.text, kLabel, NVG_ALIGN_RIGHT);
    }
    drawText (f.vg, kFaceRegular, kTextSmall, plot.x, plot.y - 8, tr (f.st.lang, "2d.y") + ", " + tr (f.st.lang, "u.Hz"), kLabel,
              NVG_ALIGN_LEFT);
}

void drawTimeAxis (Frame& f, const Plot& plot, const Sweep2DData& d)
{
    for (int t : timeLabels (d.seconds))
        drawText (f.vg, kFaceRegular, kTextSmall, plot.x + (float) (t / d.seconds) * plot.w, plot.y + plot.h + 15, juce::String (t),
                  kLabel, NVG_ALIGN_CENTER);
    drawText (f.vg, kFaceRegular, kTextSmall, plot.x + plot.w, plot.y + plot.h + 29, tr (f.st.lang, "dyn.s"), kLabel,
              NVG_ALIGN_RIGHT);
}

/** The plot's outline and the Nyquist label inside its top right corner, whose place is taken
    for the readout. */
void drawBorder (Frame& f, const Plot& plot, TakenList& taken)
{
    plotOutline (f, plot);
    const auto nyquist = tr (f.st.lang, "2d.nyq");
    drawText (f.vg, kFaceRegular, kTextSmall, plot.x + plot.w - 6, plot.y + 14, nyquist, kLabel, NVG_ALIGN_RIGHT);
    taken.push_back (textPlace (plot.x + plot.w - 6, plot.y + 14, textWidth (f.vg, nyquist), kTextSmall, NVG_ALIGN_RIGHT));
}

/** The cursor, only while the pointer is over the plot: the column's time and swept frequency. */
void drawCursor (Frame& f, const Plot& plot, const Sweep2DData& d, TakenList& taken)
{
    if (! pointerOverPlot (plot, f.height, f.mouseX, f.mouseY))
        return;
    const auto lang = f.st.lang;
    const int col = sweepColumn (d, plot.x, plot.w, f.mouseX);
    drawCursorLine (f.vg, plot, (float) std::round (f.mouseX) + 0.5f);
    const auto title = tr (lang, "cur") + " " + num (sweepColumnTime (d, col), 2) + " " + tr (lang, "dyn.s");
    cursorBox (f, plot, f.mouseX + 16, plot.y + 8, title, { { tr (lang, "2d.y"), sweepFrequencyText (d, col, lang), kInk } },
               taken);
}

} // namespace

void drawSweep2D (Frame& f, Sweep2DImages& images)
{
    const int chain = shownChain (f.st, f.diff);
    const auto& result = f.st.results[(size_t) chain];
    // Images of results this frame no longer holds go first, whatever is drawn.
    images.keepOnly (f.vg, f.st);
    if (result == nullptr || ! usableSweep2D (result->sweep2d))
    {
        drawEmpty (f, tr (f.st.lang, "empty"));
        drawHeader (f);
        return;
    }

    const auto& d = result->sweep2d;
    const auto plot = standardPlot (f.width, f.height);
    // An output below the detection floor has nothing to show: an empty plot, and the readout
    // says why.
    if (d.belowFloor)
        plotFrame (f, plot.x, plot.y, plot.w, plot.h);
    else
        drawHeatMap (f, plot, images.imageFor (f.vg, result, f.st.sweep2dRange));
    drawFrequencyAxis (f, plot, d);
    drawTimeAxis (f, plot, d);
    TakenList taken; // the Nyquist label, then the readout
    drawBorder (f, plot, taken);
    drawCursor (f, plot, d, taken);
    drawHeader (f);

    const int rangeDb = sweep2DRangeDb (f.st.sweep2dRange);
    const auto readout = d.belowFloor ? ": " + noOutputText (f.diff && chain == kTargetA, f.st.lang)
                                      : ", " + tr (f.st.lang, "2d.range", { juce::String (rangeDb) });
    drawText (f.vg, kFaceRegular, kTextBody, f.width - kHeaderMargin, 82, shownChainName (chain, f.diff) + readout, chainColour (chain),
              NVG_ALIGN_RIGHT);
    f.fit (f.width - kHeaderMargin, 100, 0.45f * f.width, tr (f.st.lang, "2d.hint"), kTextLabel, 400, kLabel, NVG_ALIGN_RIGHT);
}

} // namespace kelvo::ui
