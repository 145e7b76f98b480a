#include "Cursor.h"

#include "FrameDraw.h"
#include "Palette.h"

#include <cmath>

namespace kelvo::ui
{

void drawCursorLine (NVGcontext* vg, const Plot& plot, float x)
{
    if (std::isfinite (x))
        strokeLine (vg, x, plot.y, x, plot.y + plot.h, colour (kAccent, 128));
}

void drawCursorMarker (NVGcontext* vg, float x, float y, unsigned rgb)
{
    if (! std::isfinite (x) || ! std::isfinite (y))
        return;
    nvgBeginPath (vg);
    nvgCircle (vg, x, y, 4);
    nvgFillColor (vg, colour (kPlotFill));
    nvgFill (vg);
    nvgStrokeColor (vg, colour (rgb));
    nvgStrokeWidth (vg, 2);
    nvgStroke (vg);
}

} // namespace kelvo::ui
