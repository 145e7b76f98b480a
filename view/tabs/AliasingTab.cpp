/*
 * Draws the aliasing tab from the picture that AliasingPicture works out. aliasingSource picks the
 * case. For data, drawSpectrum lays out the grid, the spectrum, the product bars, the method
 * floor, the fundamental and the cursor, then the header and the summary with its legend. A
 * TakenList records the floor label's place so that the cursor box can avoid it, which is why the
 * floor is drawn before the cursor. Every stem starts at the spectrum's local dip, clamped to the
 * plot's bottom.
 */
#include "AliasingTab.h"

#include "AliasingPicture.h"
#include "Cursor.h"
#include "CursorBox.h"
#include "Curve.h"
#include "EmptyPlot.h"
#include "FrameDraw.h"
#include "Grid.h"
#include "LevelControl.h"
#include "Num.h"
#include "Palette.h"
#include "TabHeaders.h"
#include "TabMarks.h"

#include <algorithm>
#include <cmath>

namespace kelvo::ui
{
namespace
{

void drawHeader (Frame& f)
{
    const auto kHz = " " + tr (f.st.lang, "u.kHz");
    const int tone = f.st.aliasTone;
    // The segment values 1, 2 and 3 are the aliasTone values that aliasingSource uses as indices
    // into the result's tone list, so these labels rely on that list's order.
    HeaderRow (f)
        .segments ({ { "1" + kHz, tone == 1, Act::Tone, 1 }, { "5" + kHz, tone == 2, Act::Tone, 2 },
                     { "10" + kHz, tone == 3, Act::Tone, 3 } })
        .selector()
        .level();
}

/** A vertical 2 px line at x from value `from` up (or down) to value `to`. */
void drawStem (NVGcontext* vg, const Plot& plot, float x, double from, double to, unsigned rgb)
{
    const float y0 = plotY (plot, from), y1 = plotY (plot, to);
    // When either end maps to a non-finite pixel, the stem is skipped, so a NaN level or frequency
    // draws nothing instead of a stray line.
    if (! (std::isfinite (x) && std::isfinite (y0) && std::isfinite (y1)))
        return;
    strokeLine (vg, x, y0, x, y1, rgb, 2);
}

void drawProducts (Frame& f, const Plot& plot, const ToneRow& tone, const std::vector<DrawnProduct>& drawn)
{
    for (const auto& d : drawn)
    {
        const auto& p = tone.products[d.index];
        // Clamped to plot.yMin, so a spectrum dip below the axis cannot start the bar outside the
        // plot.
        const double base = std::max (plot.yMin, barBase (tone.spec, p.f));
        drawStem (f.vg, plot, d.x, base, p.db, p.alias ? kAccent : kInk);
    }
}

/** The method's floor and its label, whose place is taken for the readout. */
void drawMethodFloor (Frame& f, const Plot& plot, double floorDb, TakenList& taken)
{
    // The comparison is negated so that a NaN floor, for which it is false, also returns; floors
    // at or below the plot's bottom are not drawn, and isfinite catches an infinite one.
    if (! (floorDb > plot.yMin) || ! std::isfinite (floorDb))
        return;
    curve (f.vg, plot, { 20, 20000 }, { floorDb, floorDb }, colour (kLabel, 180), 1, 3, 4);
    const float baseline = plotY (plot, floorDb) - 6;
    const auto label = tr (f.st.lang, "al.floor");
    drawText (f.vg, kFaceRegular, kTextSmall, 66, baseline, label, kLabel, NVG_ALIGN_LEFT);
    // Recording the label's box lets cursorBox, which is given the same list later, keep its
    // readout off the label.
    taken.push_back (textPlace (66, baseline, textWidth (f.vg, label), kTextSmall, NVG_ALIGN_LEFT));
}

void drawFundamental (Frame& f, const Plot& plot, const ToneRow& tone)
{
    const double base = std::max (plot.yMin, barBase (tone.spec, tone.freq));
    drawStem (f.vg, plot, plotX (plot, tone.freq), base, 0, kSecondary);
}

void drawCursor (Frame& f, const Plot& plot, const ToneRow& tone, const std::vector<DrawnProduct>& drawn,
                 TakenList& taken)
{
    const auto picked = cursorProduct (tone, drawn, plot, f.height, f.mouseX, f.mouseY);
    if (! picked)
        return;
    const auto lang = f.st.lang;
    const auto& p = tone.products[*picked];
    const unsigned rgb = p.alias ? kAccent : kInk;
    // The cursor's x is recomputed from the product's frequency and snapped, instead of being
    // taken from the drawn bar's x.
    const float cx = snap (plotX (plot, p.f));
    drawCursorLine (f.vg, plot, cx);
    drawCursorMarker (f.vg, cx, plotY (plot, p.db), rgb);
    cursorBox (f, plot, cx + 16, plot.y + 8, tr (lang, "cur") + " " + wholeHertzText (p.f, lang),
               { { productLabel (p, lang), num (p.db, 1) + " " + tr (lang, "u.dB"), rgb } }, taken);
}

void drawSummaryAndLegend (Frame& f, const ToneRow& tone)
{
    const auto lang = f.st.lang;
    // viewChain 1 names the line B; any other value names it A, or A-B in diff mode, matching the
    // choice that aliasingSource made.
    drawText (f.vg, kFaceRegular, kTextBody, f.width - kHeaderMargin, 82, aliasingSummary (tone, f.st.viewChain == 1, lang, f.diff), kSecondary,
              NVG_ALIGN_RIGHT);
    const auto fold = tr (lang, "al.fold");
    drawText (f.vg, kFaceRegular, kTextLabel, f.width - kHeaderMargin, 100, fold, kAccent, NVG_ALIGN_RIGHT);
    const float foldWidth = textWidth (f.vg, fold);
    // The harmonic legend word is right-aligned 14 px left of the fold word's measured width, so
    // the two words never overlap whatever the language.
    drawText (f.vg, kFaceRegular, kTextLabel, f.width - kHeaderMargin - foldWidth - 14, 100, tr (lang, "al.harm"), kInk, NVG_ALIGN_RIGHT);
}

void drawSpectrum (Frame& f, const ToneRow& tone)
{
    const auto range = aliasingRange (tone);
    const auto plot = audioBandPlot (f.width, f.height, range.bottom, range.top);
    drawGrid (f, plot, range.step, tr (f.st.lang, "al.y"), 0);
    // Below the detection floor there is no tone: no spectrum, bar or product relative to it.
    const bool heard = ! tone.belowFloor;
    std::vector<DrawnProduct> drawn;
    if (heard)
    {
        curve (f.vg, plot, tone.spec.x, tone.spec.y, colour (kMuted), 1);
        drawn = drawnProducts (tone, plot);
        drawProducts (f, plot, tone, drawn);
    }
    TakenList taken;
    // The floor is drawn even below the detection floor, and before the cursor, so that its
    // label's place is already taken when the cursor box is placed.
    drawMethodFloor (f, plot, tone.method_floor_db, taken);
    if (heard)
    {
        drawFundamental (f, plot, tone);
        drawCursor (f, plot, tone, drawn, taken);
    }
    // The header and the summary come last, so that they are painted over the grid and the curves.
    drawHeader (f);
    drawSummaryAndLegend (f, tone);
}

} // namespace

void drawAliasing (Frame& f)
{
    const auto src = aliasingSource (f.st, f.diff);
    switch (src.picture)
    {
        case AliasingCase::empty:
            drawEmpty (f, tr (f.st.lang, "empty"));
            drawHeader (f);
            return;
        case AliasingCase::noTone:
            drawEmpty (f, tr (f.st.lang, "al.notone", { "" }));
            drawHeader (f);
            return;
        case AliasingCase::data:
            drawSpectrum (f, *src.tone);
            return;
    }
}

} // namespace kelvo::ui
