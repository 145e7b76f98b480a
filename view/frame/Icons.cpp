/*
 * Draws each icon as one path built around its centre, closed by strokeIcon, so every icon shares
 * one stroke width, round caps and colour. Each icon begins a new path, so nothing drawn earlier
 * is stroked with it. nvgMoveTo starts a separate stroke within the same path, as for the cross's
 * two bars or a lens and its handle.
 */
#include "Icons.h"

#include "Palette.h"

namespace kelvo::ui
{
namespace
{

constexpr float kIconStroke = 1.3f;

/** Strokes the path built so far as every icon is stroked. */
void strokeIcon (NVGcontext* vg, unsigned rgb)
{
    // Round caps give the open strokes rounded ends.
    nvgLineCap (vg, NVG_ROUND);
    nvgStrokeWidth (vg, kIconStroke);
    nvgStrokeColor (vg, colour (rgb));
    nvgStroke (vg);
}

} // namespace

void strokeCross (NVGcontext* vg, float cx, float cy, unsigned rgb)
{
    // With half at 4, each bar spans 8 px in both directions.
    constexpr float half = 4;
    nvgBeginPath (vg);
    nvgMoveTo (vg, cx - half, cy - half);
    nvgLineTo (vg, cx + half, cy + half);
    nvgMoveTo (vg, cx + half, cy - half);
    nvgLineTo (vg, cx - half, cy + half);
    strokeIcon (vg, rgb);
}

void strokePowerSymbol (NVGcontext* vg, float cx, float cy, unsigned rgb)
{
    // The ring's gap: from -0.32 pi round to 1.32 pi, clockwise, so it opens 0.36 pi wide at the top.
    constexpr float ringStart = -1.0053097f, ringEnd = 4.1469026f;
    nvgBeginPath (vg);
    nvgArc (vg, cx, cy + 0.5f, 5, ringStart, ringEnd, NVG_CW);
    // The ring's top is at cy - 4.5, so the stem, starting at cy - 6, rises 1.5 px above it
    // through the gap.
    nvgMoveTo (vg, cx, cy - 6);
    nvgLineTo (vg, cx, cy);
    strokeIcon (vg, rgb);
}

void strokeWindowIcon (NVGcontext* vg, float cx, float cy, unsigned rgb)
{
    constexpr float w = 11, h = 9, titleBar = 3;
    const float left = cx - w / 2, top = cy - h / 2;
    nvgBeginPath (vg);
    nvgRect (vg, left, top, w, h);
    // The title bar line sits 3 px below the top: for cy 20, top is 15.5 and the line is at 18.5.
    nvgMoveTo (vg, left, top + titleBar);
    nvgLineTo (vg, left + w, top + titleBar);
    strokeIcon (vg, rgb);
}

void strokeMagnifier (NVGcontext* vg, float cx, float cy, unsigned rgb)
{
    constexpr float lens = 4.5f, handleFrom = 3.4f, handleTo = 6.5f;
    nvgBeginPath (vg);
    nvgCircle (vg, cx, cy, lens);
    // An offset of 3.4 on both axes is about 4.8 from the centre, just outside the 4.5 lens, so
    // the handle starts clear of the ring.
    nvgMoveTo (vg, cx + handleFrom, cy + handleFrom);
    nvgLineTo (vg, cx + handleTo, cy + handleTo);
    strokeIcon (vg, rgb);
}

} // namespace kelvo::ui
