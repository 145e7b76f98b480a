#pragma once

#include "Frame.h"

#include <map>
#include <utility>

namespace kelvo::ui
{

/** The 2-D sweep images of the view's OpenGL context: the address of a result's 2-D sweep
    block -> (nanovg image id, display range index the image was made for). Filled by the
    2-D sweep view, emptied when the context closes. Render thread only. */
using ImageCache = std::map<const void*, std::pair<int, int>>;

/** Draws the plot area of the whole frame `f`: a second frame in plot-area coordinates
    (plotAreaFrame: its own State copy, x from 260, hits into the same list), the canvas
    moved by 260 to match, and the drawing of the tab that the frame's mode and harmonics
    sub-view select. A mode outside 0..8 leaves the area empty. */
void drawPlotArea (const Frame& f, ImageCache& images);

} // namespace kelvo::ui
