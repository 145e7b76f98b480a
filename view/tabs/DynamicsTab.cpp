/*
 * Draws the dynamics tab from the frame alone. drawDynamics gathers the chains to show with
 * dynamicsSources and draws the empty picture when none is shown; otherwise the State's dynView
 * picks the attack/release view or the static view, and the header is drawn last in every case.
 * Each view builds a plot from ranges worked out in DynamicsPicture, draws its grid, reference
 * lines and the curve of each shown chain, then places a cursor whose readings go into a cursor
 * box, and ends with one readout line per chain. A TakenList collects the rectangles of the curve
 * names and the step label, so that the cursor box placed after them can keep clear.
 */
#include "DynamicsTab.h"

#include "Cursor.h"
#include "CursorBox.h"
#include "Curve.h"
#include "DynamicsPicture.h"
#include "EmptyPlot.h"
#include "FrameDraw.h"
#include "Grid.h"
#include "LevelControl.h"
#include "LinearPicture.h"
#include "Num.h"
#include "Palette.h"
#include "TabHeaders.h"
#include "TabMarks.h"

#include <cmath>

namespace kelvo::ui
{
namespace
{

constexpr float kReadoutBaseline = 82;
constexpr float kReadoutSpacing = 18;
constexpr double kLowestInput = -60, kHighestInput = 6; // the static view's x range, dBFS

// Indexed by chain, 0 being A (or A-B) and 1 being B: the curve and marker colour, the text colour
// of the cursor box rows, and the readout colour.
constexpr std::array<unsigned, 2> kCurveColour { kAccent, kChainB };
constexpr std::array<unsigned, 2> kRowColour { kAccent, kInk };
constexpr std::array<unsigned, 2> kReadoutColour { kAccent, kSecondary };

// Chain 0's name comes from chainALabel, which depends on A-B mode; every other index is named B.
juce::String chainName (size_t chain, bool diff)
{
    return chain == 0 ? chainALabel (diff) : juce::String ("B");
}

// Keeps standardPlot's layout for the frame's size and sets only the two axis ranges.
Plot dynamicsPlot (const Frame& f, double yMin, double yMax, double xMin, double xMax)
{
    auto plot = standardPlot (f.width, f.height);
    plot.yMin = yMin;
    plot.yMax = yMax;
    plot.xMin = xMin;
    plot.xMax = xMax;
    return plot;
}

/** One line per shown chain, chain 0 first, right-aligned one under the other. */
void drawReadouts (Frame& f, const DynamicsSources& src, bool timing)
{
    // The baseline moves on only after a drawn line, so a hidden chain 0 puts B's line on the
    // first baseline.
    float baseline = kReadoutBaseline;
    for (size_t chain : { 0u, 1u })
    {
        if (! src.shown[chain])
            continue;
        const auto name = chainName (chain, f.diff);
        // Only chain 0 in A-B mode is the difference result, which changes the wording when there
        // is no output.
        const bool difference = f.diff && chain == 0;
        const auto line = timing ? timingReadout (name, src.dyn (chain), f.st.lang, difference)
                                 : staticReadout (name, src.dyn (chain), f.st.lang, difference);
        drawText (f.vg, kFaceRegular, kTextBody, f.width - kHeaderMargin, baseline, line, kReadoutColour[chain], NVG_ALIGN_RIGHT);
        baseline += kReadoutSpacing;
    }
}

void drawStaticView (Frame& f, const DynamicsSources& src)
{
    const auto lang = f.st.lang;
    const auto range = staticRange (src);
    const auto plot = dynamicsPlot (f, range.lo, range.hi, kLowestInput, kHighestInput);
    drawGridLin (f, plot, 6, range.step, tr (lang, "dyn.in"), tr (lang, "dyn.out"),
                 [] (double x) { return num (x, 0, true); }, 0);
    // The 1:1 line across the whole input range, where output equals input, drawn muted as the
    // reference for the chains' curves.
    curve (f.vg, plot, { kLowestInput, kHighestInput }, { kLowestInput, kHighestInput }, colour (kMuted), 1, 4, 4);

    // With the pointer off the plot the cursor rests at the State's test level.
    const double cin = staticCursorInput (plot, f.height, f.mouseX, f.mouseY, f.st.level);
    const float cx = snap (plotX (plot, cin));
    drawCursorLine (f.vg, plot, cx);

    std::vector<CursorRow> rows;
    TakenList taken; // the curves' names, then the readout
    for (size_t chain : { 1u, 0u }) // B first, so that A lies on top
    {
        if (! src.shown[chain])
            continue;
        const auto& d = src.dyn (chain);
        const auto c = staticCurve (d);
        const auto name = chainName (chain, f.diff);
        curve (f.vg, plot, c.x, c.y, colour (kCurveColour[chain]), 2);
        // The name stands left of and above the curve's last point; an empty curve, or a last
        // point with no finite screen position, gets no name.
        if (! c.x.empty())
        {
            const float lx = plotX (plot, c.x.back()) - 4, ly = plotY (plot, c.y.back()) - 8;
            if (std::isfinite (lx) && std::isfinite (ly))
                drawPlacedText (f.vg, kFaceMedium, kTextLabel, lx, ly, name, kCurveColour[chain], NVG_ALIGN_RIGHT, taken,
                                plotRectangle (plot));
        }
        const double out = valueAt (c, cin);
        drawCursorMarker (f.vg, cx, plotY (plot, out), kCurveColour[chain]);
        // Gain reduction as makeup plus input minus output: makeup 2, input -10 and output -14
        // give 2 - 10 + 14 = 6 dB.
        const double reduction = d.makeup_db + cin - out;
        // Next to a point without output there is no output to read, and no reduction.
        const auto value = belowFloorAt (c, cin) ? noOutputText (f.diff && chain == 0, lang)
                                                 : tr (lang, "dyn.cur.out", { num (out, 1), num (reduction, 1) + " " + tr (lang, "u.dB") });
        // Inserting at the front while the loop visits B and then A puts A's row first in the box,
        // in the same order as the readout lines.
        rows.insert (rows.begin(), { name, value, kRowColour[chain] });
    }
    // The box stands 16 right of the cursor line and is titled with the cursor's input level.
    cursorBox (f, plot, cx + 16, plot.y + 8, tr (lang, "dyn.cur.in", { num (cin, 1, true) }), rows, taken);
    drawReadouts (f, src, false);
}

void drawTimingView (Frame& f, const DynamicsSources& src)
{
    const auto lang = f.st.lang;
    const auto axes = timingAxes (src);
    const auto plot = dynamicsPlot (f, axes.y.lo, axes.y.hi, 0, axes.tMax);
    drawGridLin (f, plot, 0.5, axes.y.step, tr (lang, "dyn.s"), tr (lang, "dyn.gr"),
                 [] (double x) { return oneDecimal (x); }, 0);

    // The reference chain's step times and levels mark the plot for every shown chain; this view
    // is drawn only when some chain is shown.
    const auto& ref = src.dyn ((size_t) src.reference);
    for (double t : { ref.t_up, ref.t_down })
        curve (f.vg, plot, { t, t }, { plot.yMin, plot.yMax }, colour (kMuted), 1, 3, 4);
    TakenList taken; // the step's label, then the readout
    // The step label stands 6 right of the step-up line; a non-finite step time leaves out both
    // the label and its entry in taken.
    const float stepX = plotX (plot, ref.t_up) + 6;
    if (std::isfinite (stepX))
    {
        const auto step = tr (lang, "dyn.step", { num (ref.low, 0, true), num (ref.high, 0, true) });
        drawText (f.vg, kFaceRegular, kTextSmall, stepX, plot.y + 14, step, kLabel, NVG_ALIGN_LEFT);
        taken.push_back (textPlace (stepX, plot.y + 14, textWidth (f.vg, step), kTextSmall, NVG_ALIGN_LEFT));
    }

    // With the pointer elsewhere the cursor rests after the step up; a result without a
    // step time gives it no place to rest, and the tab then has no cursor.
    const double tc = timingCursorTime (plot, f.height, f.mouseX, f.mouseY, ref.t_up);
    const bool cursor = std::isfinite (tc);
    const float cx = snap (plotX (plot, tc));
    if (cursor)
        drawCursorLine (f.vg, plot, cx);

    std::vector<CursorRow> rows;
    for (size_t chain : { 1u, 0u })
    {
        if (! src.shown[chain])
            continue;
        const auto c = gainChangeCurve (src.dyn (chain));
        curve (f.vg, plot, c.x, c.y, colour (kCurveColour[chain]), 2);
        // The curves are drawn even without a cursor; only the markers and the rows need one.
        if (! cursor)
            continue;
        const double change = valueAt (c, tc);
        drawCursorMarker (f.vg, cx, plotY (plot, change), kCurveColour[chain]);
        const auto value = belowFloorAt (c, tc) ? noOutputText (f.diff && chain == 0, lang)
                                                : num (change, 2, true) + " " + tr (lang, "u.dB");
        rows.insert (rows.begin(), { chainName (chain, f.diff), value, kRowColour[chain] });
    }
    if (cursor)
        cursorBox (f, plot, cx + 16, plot.y + 30, tr (lang, "dyn.cur.t", { msAfterStep (tc, ref.t_up, ref.t_down) }),
                   rows, taken);
    drawReadouts (f, src, true);
}

/** The view switch, the legend and, in the attack/release view, the level and channel
    controls. */
void drawHeader (Frame& f)
{
    const auto lang = f.st.lang;
    const bool timing = f.st.dynView == kDynAttackRelease;
    HeaderRow row (f);
    row.segments ({ { tr (lang, "dyn.static"), ! timing, Act::DynView, kDynStatic },
                    { tr (lang, "dyn.time"), timing, Act::DynView, kDynAttackRelease } })
        .legend();
    // The level control appears only in the attack/release view.
    if (timing)
        row.level();
}

} // namespace

void drawDynamics (Frame& f)
{
    const auto src = dynamicsSources (f.st, f.diff);
    if (! src.any())
        drawEmpty (f, tr (f.st.lang, "empty"));
    else if (f.st.dynView == kDynAttackRelease)
        drawTimingView (f, src);
    else
        drawStaticView (f, src);
    // The header is drawn after every branch, so it lies over the plot and over the empty picture.
    drawHeader (f);
}

} // namespace kelvo::ui
