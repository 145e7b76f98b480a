#pragma once

#include "Plot.h"

#include <nanovg.h>

/** The cursor every result tab draws the same way: its line across the plot and the ring
    that marks each curve's reading on it. */
namespace kelvo::ui
{

/** The cursor: a 1 px vertical line at x (already snapped) over the plot's height, in the
    accent colour at half strength. Nothing when x is not finite. */
void drawCursorLine (NVGcontext* vg, const Plot& plot, float x);

/** The reading of a curve under the cursor: a 4 px ring at (x, y) filled with the plot's
    colour and stroked 2 px in the curve's. Nothing when x or y is not finite (no reading). */
void drawCursorMarker (NVGcontext* vg, float x, float y, unsigned rgb);

} // namespace kelvo::ui
