#include "ChecksTab.h"

#include "ChecksPicture.h"
#include "EmptyPlot.h"
#include "FrameDraw.h"
#include "FrameGeometry.h"
#include "Palette.h"

#include <algorithm>
#include <cmath>

namespace kelvo::ui
{
namespace
{

constexpr float kCardInset = 16;      // the card keeps this far from the plot area's sides
constexpr float kLeft = 42;           // left text edge; separators run from here to W - 42
constexpr float kNameWidth = 250;     // the check names are fitted into this
constexpr float kHeaderBaseline = 78;
constexpr float kFirstRowTop = 90;    // the header's separator lies on it
constexpr float kRowBaseline = 22;    // a row's texts, below its top
constexpr float kDetailTop = 28;      // a cell's detail box, below the row's top
constexpr float kDetailLineHeight = 1.25f; // the detail's lines, in its text size
constexpr float kMinRowHeight = 30;
constexpr float kBelowDetail = 9;
constexpr float kBlockTimeStep = 26;  // from the separator above to a block-time row's baseline
constexpr float kBlockTimeRule = 14;  // from a block-time row's baseline to its separator
constexpr float kNameGap = 4;         // between a chain's name and its summary
constexpr unsigned kRule = 0xDDE0E2;  // the table's separator lines

/** A separator across the table, on whole pixels at y. */
void rule (Frame& f, float y)
{
    const float sy = std::round (y) + 0.5f;
    strokeLine (f.vg, kLeft, sy, f.width - kLeft, sy, kRule);
}

struct Column
{
    const ChainResult* r;
    float x;
    const char* name;
    unsigned nameColour;
};

void drawHeader (Frame& f, const Column (&columns)[2], float colW)
{
    drawText (f.vg, kFaceRegular, kTextEmphasis, kLeft, kHeaderBaseline, tr (f.st.lang, "c.check"), kLabel, NVG_ALIGN_LEFT);
    for (const auto& c : columns)
    {
        if (! hasChecks (c.r))
            continue;
        drawText (f.vg, kFaceSemibold, kTextEmphasis, c.x, kHeaderBaseline, c.name, c.nameColour, NVG_ALIGN_LEFT);
        const float after = textWidth (f.vg, c.name) + kNameGap;
        f.fit (c.x + after, kHeaderBaseline, colW - after, checksSummary (*c.r, f.st.lang), kTextEmphasis, 400, kLabel, NVG_ALIGN_LEFT);
    }
    rule (f, kFirstRowTop);
}

/** One chain's cell of a check row: the verdict and, under it, the detail wrapped in the
    column. Returns the bottom of the detail. */
float drawCell (Frame& f, const CheckRow& row, float x, float top, float colW)
{
    const auto look = verdictLook (row.verdict, f.st.lang);
    drawText (f.vg, look.face, kTextEmphasis, x, top + kRowBaseline, look.text, look.colour, NVG_ALIGN_LEFT);
    return drawWrappedText (f.vg, kFaceMono, kTextCode, kDetailLineHeight, x, top + kDetailTop, colW,
                            checkDetail (row, f.st.lang), kLabel);
}

/** A row for every check of the list, from y; returns the y below the last one. */
float drawRows (Frame& f, const Column (&columns)[2], float colW)
{
    float y = kFirstRowTop;
    for (const char* id : kCheckIds)
    {
        f.fit (kLeft, y + kRowBaseline, kNameWidth, tr (f.st.lang, juce::String ("chk.") + id), kTextEmphasis, 400, kInk, NVG_ALIGN_LEFT);
        float next = y + kMinRowHeight;
        for (const auto& c : columns)
        {
            if (! hasChecks (c.r))
                continue;
            if (const auto* row = checkRowFor (*c.r, id))
                next = std::max (next, drawCell (f, *row, c.x, y, colW) + kBelowDetail);
        }
        rule (f, next);
        y = next;
    }
    return y;
}

void drawBlockTimes (Frame& f, const Column (&columns)[2], float colW, float y)
{
    for (size_t k = 0; k < kMaxBlockTimeRows; ++k)
    {
        y += kBlockTimeStep;
        const auto* reference = referenceBlockRow (columns[0].r, columns[1].r, k);
        if (reference == nullptr)
            return;
        drawText (f.vg, kFaceRegular, kTextEmphasis, kLeft, y, blockTimeTitle (*reference, f.st.lang), kInk, NVG_ALIGN_LEFT);
        for (const auto& c : columns)
            if (c.r != nullptr && c.r->perfRows.size() > k)
                f.fit (c.x, y, colW, blockTimeText (c.r->perfRows[k], f.st.lang), kTextEmphasis, 400, kInk, NVG_ALIGN_LEFT);
        y += kBlockTimeRule;
        rule (f, y);
    }
}

} // namespace

void drawChecks (Frame& f)
{
    const ChainResult* a = f.st.results[kTargetA].get();
    const ChainResult* b = f.st.results[kTargetB].get();
    if (! hasChecks (a) && ! hasChecks (b))
    {
        drawEmpty (f, tr (f.st.lang, "empty"));
        return;
    }

    const auto cols = checksColumns (f.width);
    const Column columns[2] = { { a, cols.a, "A", kAccent }, { b, cols.b, "B", kInk } };

    // The card fills the content band, inset from the plot area's sides.
    const float cardW = f.width - 2 * kCardInset, cardH = contentBottom (f.height) - kContentTop;
    fillRect (f.vg, kCardInset, kContentTop, cardW, cardH, colour (kPlotFill));
    nvgSave (f.vg);
    nvgIntersectScissor (f.vg, kCardInset, kContentTop, cardW, cardH);

    drawHeader (f, columns, cols.colW);
    const float y = drawRows (f, columns, cols.colW);
    drawBlockTimes (f, columns, cols.colW, y);

    nvgRestore (f.vg);
}

} // namespace kelvo::ui
