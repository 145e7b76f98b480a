/*
 * Brackets one nanovg frame: beginFrame empties the hit list and builds the Frame in logical
 * pixels, and finishFrame ends drawing and converts the hits; both must use the same s.
 */
#include "FrameLoop.h"

#include "FrameGeometry.h"

namespace kelvo::ui
{

Frame beginFrame (NVGcontext* vg, const FrameInput& input, float s, double renderScale, bool noMouse,
                  std::vector<Hit>& hits)
{
    hits.clear();

    Frame f;
    f.vg = vg;
    f.width = (float) input.width / s;
    f.height = (float) input.height / s;
    const auto pointer = framePointer (input.mouse, s, noMouse);
    f.mouseX = pointer.x;
    f.mouseY = pointer.y;
    f.hits = &hits;
    f.hitX = 0;
    f.diff = false;

    // The frame is opened at the component's size in points with renderScale as the pixel ratio;
    // nvgScale then makes a logical pixel s points. For example, 1000 points at s 0.78125 gives
    // f.width 1280.
    nvgBeginFrame (vg, (float) input.width, (float) input.height, (float) renderScale);
    nvgScale (vg, s, s);
    return f;
}

void finishFrame (NVGcontext* vg, std::vector<Hit>& hits, float s)
{
    nvgEndFrame (vg);
    scaleHits (hits, s);
}

} // namespace kelvo::ui
