#pragma once

#include <nanovg.h>

/** The panel's small icons, line drawings placed by their centre and stroked 1.3 px wide with
    round caps in a 0xRRGGBB. Each leaves the canvas's stroke width, colour and round caps set,
    as a stroke of the kit does. */
namespace kelvo::ui
{

/** The slot's remove button: a cross 8 px wide and high. */
void strokeCross (NVGcontext* vg, float cx, float cy, unsigned rgb);

/** The slot's bypass button: a power symbol, a ring of radius 5 open at the top (its centre
    half a pixel below cy) with a stroke from 6 above cy down to cy. */
void strokePowerSymbol (NVGcontext* vg, float cx, float cy, unsigned rgb);

/** The slot's window button: a window 11 x 9 with a title bar 3 px high. */
void strokeWindowIcon (NVGcontext* vg, float cx, float cy, unsigned rgb);

/** The search box's magnifier: a lens of radius 4.5 around (cx, cy) and its handle towards
    the lower right. */
void strokeMagnifier (NVGcontext* vg, float cx, float cy, unsigned rgb);

} // namespace kelvo::ui
