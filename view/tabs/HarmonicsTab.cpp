#include "HarmonicsTab.h"

#include "Below.h"
#include "Cursor.h"
#include "CursorBox.h"
#include "Curve.h"
#include "EmptyPlot.h"
#include "FrameDraw.h"
#include "Grid.h"
#include "HarmonicsPicture.h"
#include "LevelControl.h"
#include "LinearPicture.h"
#include "Palette.h"
#include "TabHeaders.h"
#include "TabMarks.h"

#include <cmath>

namespace kelvo::ui
{
namespace
{

constexpr float kLevelBaseline = 82;

// The curves' keys above the plot's top right, each a name with a sample of its line left of it.
constexpr float kAliasingDashOn = 6;  // the aliasing curve's dashes and gaps
constexpr float kAliasingDashOff = 4;
constexpr float kCurveWidth = 2;
constexpr float kKeyBaseline = 8;     // the names' baseline above the plot
constexpr float kSampleRise = 12;     // the samples' line above the plot
constexpr float kSampleLength = 18;
constexpr float kSampleToName = 6;    // from a sample's end to its name
constexpr float kKeyGap = 14;         // from a name's sample to the name on its left

/** A chain's two curves and the names they go by. */
struct ChainCurves
{
    const ChainResult* result;
    unsigned colour;
    juce::String thdName, aliasingName;
};

std::vector<ChainCurves> drawnChains (const HarmonicsSources& src, bool diff, Lang lang)
{
    // B first: A is drawn over it and its keys stand left of B's.
    // A chain wholly below the detection floor has nothing to draw or key; the level line says so.
    std::vector<ChainCurves> chains;
    if (src.drawB && ! thdCurveBelowFloor (*src.b))
        chains.push_back ({ src.b, kChainB, tr (lang, "h.thd", { "B" }), tr (lang, "h.al", { "B" }) });
    if (src.drawA && ! thdCurveBelowFloor (*src.a))
    {
        const auto name = chainALabel (diff); // the difference in A-B mode goes by its own name
        chains.push_back ({ src.a, kAccent, tr (lang, "h.thd", { name }), tr (lang, "h.al", { name }) });
    }
    return chains;
}

/** The zone label just right of the quarter-rate marker, at the plot's bottom; drawn also
    when the marker itself lies beyond 20 kHz. Its place is taken, for the labels and the
    readout that follow. */
void drawZoneLabel (Frame& f, const Plot& plot, double fs, TakenList& taken)
{
    const double quarter = fs / 4;
    if (! (quarter > 0 && std::isfinite (quarter)))
        return; // a result without a sample rate has no zone
    const float x = plot.x + (float) (std::log (quarter / 20) / std::log (1000.0)) * plot.w + 8;
    const float baseline = plot.y + plot.h - 8;
    const auto label = tr (f.st.lang, "h.zone");
    drawText (f.vg, kFaceRegular, kTextSmall, x, baseline, label, kLabel, NVG_ALIGN_LEFT);
    taken.push_back (textPlace (x, baseline, textWidth (f.vg, label), kTextSmall, NVG_ALIGN_LEFT));
}

void drawCurves (Frame& f, const Plot& plot, const std::vector<ChainCurves>& chains, std::vector<BelowRun>& runs)
{
    for (const auto& c : chains)
    {
        const auto& r = *c.result;
        collectBelow (runs, plot, r.thdFreqs, r.thd_db, r.thd_limit_db, c.colour, c.thdName);
        collectBelow (runs, plot, r.thdFreqs, r.aliasing_db, r.aliasing_limit_db, c.colour, c.aliasingName);
        curve (f.vg, plot, r.thdFreqs, r.aliasing_db, colour (c.colour), kCurveWidth, kAliasingDashOn, kAliasingDashOff);
        curve (f.vg, plot, r.thdFreqs, r.thd_db, colour (c.colour), kCurveWidth);
    }
}

/** The keys above the plot's top right, built from the right: per chain the aliasing key,
    then the THD key, each a name with its sample line left of it. */
void drawKeys (Frame& f, const Plot& plot, const std::vector<ChainCurves>& chains)
{
    float x = plot.x + plot.w;
    const float baseline = plot.y - kKeyBaseline;
    const float sampleY = plot.y - kSampleRise;
    const auto key = [&] (const juce::String& name, unsigned rgb, bool dashed)
    {
        setFont (f.vg, kFaceRegular, kTextLabel);
        x -= textWidth (f.vg, name);
        drawText (f.vg, kFaceRegular, kTextLabel, x, baseline, name, rgb, NVG_ALIGN_LEFT);
        x -= kSampleLength + kSampleToName;
        curveSample (f.vg, { x, sampleY }, { x + kSampleLength, sampleY }, colour (rgb), kCurveWidth,
                     dashed ? kAliasingDashOn : 0, kAliasingDashOff);
        x -= kKeyGap;
    };
    for (const auto& c : chains)
    {
        key (c.aliasingName, c.colour, true);
        key (c.thdName, c.colour, false);
    }
}

void drawCursor (Frame& f, const Plot& plot, const HarmonicsSources& src, TakenList& taken)
{
    const auto lang = f.st.lang;
    const auto& grid = src.reference->thdFreqs;
    const size_t k = nearestFrequencyIndex (grid, harmonicsCursorFrequency (plot, f.height, f.mouseX, f.mouseY));
    const double fk = grid[k];
    const float cx = snap (plotX (plot, fk));
    drawCursorLine (f.vg, plot, cx);

    std::vector<CursorRow> rows;
    for (const auto& r : harmonicsReadings (src, k, lang, f.diff))
    {
        if (std::isfinite (r.db))
            drawCursorMarker (f.vg, cx, plotY (plot, r.db), r.curveColour);
        rows.push_back ({ r.label, r.value, r.textColour });
    }
    if (rows.empty())
        return;

    // In the right 40 % of the plot the box changes sides, to start at 28 Hz.
    const float boxX = cx < plot.x + 0.6f * plot.w ? cx + 16 : plotX (plot, 28);
    cursorBox (f, plot, boxX, plot.y + 0.58f * plot.h, tr (lang, "cur") + " " + cursorFrequencyText (fk, lang), rows,
               taken);
}

void drawHeader (Frame& f)
{
    HeaderRow (f).segments (harmViewSegments (f.st.lang, kHarmThdAliasing)).legend().level();
}

/** The test level of each result, right-aligned at the header's right, after "level". */
void drawLevels (Frame& f, const HarmonicsSources& src)
{
    readoutsFromRight (f, f.width - kHeaderMargin, kLevelBaseline, harmonicsLevelTexts (src, f.diff, f.st.lang),
                       tr (f.st.lang, "lvl"), kLabel);
}

} // namespace

void drawHarmonics (Frame& f)
{
    const auto src = harmonicsSources (f.st, f.diff);
    if (src.reference == nullptr)
    {
        drawEmpty (f, tr (f.st.lang, "empty"));
        HeaderRow (f).segments (harmViewSegments (f.st.lang, kHarmThdAliasing));
        return;
    }

    const auto range = harmonicsRange (src);
    const auto plot = audioBandPlot (f.width, f.height, range.bottom, range.top);
    const double fs = src.reference->fs;
    drawGrid (f, plot, range.step, tr (f.st.lang, "h.y"), fs / 4);
    TakenList taken;
    drawZoneLabel (f, plot, fs, taken);

    const auto chains = drawnChains (src, f.diff, f.st.lang);
    std::vector<BelowRun> runs;
    drawCurves (f, plot, chains, runs);
    drawKeys (f, plot, chains);
    drawBelow (f, plot, runs, taken);

    drawCursor (f, plot, src, taken);
    drawHeader (f);
    drawLevels (f, src);
}

} // namespace kelvo::ui
