#pragma once

#include "Frame.h"
#include "Sweep2DImages.h"

namespace kelvo::ui
{

/** Draws the plot area of the whole frame `f`: a second frame in plot-area coordinates
    (plotAreaFrame: its own State copy, x from 260, hits into the same list), the canvas
    moved by 260 to match, and the drawing of the tab that the frame's mode and harmonics
    sub-view select. A mode outside the tab table leaves the area empty. `images` are the 2-D sweep
    images of the view's OpenGL context, one per result the frame's State holds, found by the
    result's identity: render thread only, closed when the context closes. */
void drawPlotArea (const Frame& f, Sweep2DImages& images);

} // namespace kelvo::ui
