#pragma once

#include "Frame.h"
#include "FrameInput.h"

#include <vector>

/** The bracket around the drawing of one frame on the render thread, shared by every
    component that draws whole frames with nanovg:

        const float s = uiScale (in.width, in.height);
        Frame f = beginFrame (vg, in, s, renderScale, devNoMouse(), list);
        ... draw into f, pushing hits into list ...
        finishFrame (vg, list, s);   // list is now in component coordinates

    The caller clears the framebuffer before and publishes the list after. */
namespace kelvo::ui
{

/** Starts a nanovg frame of the component's size at the device's pixel ratio, scaled by the
    UI scale s, and returns the frame: logical size w0/s x h0/s, the pointer in logical
    coordinates (or -1, -1 with noMouse), hitX 0, hits into `hits` (emptied first). */
Frame beginFrame (NVGcontext* vg, const FrameInput& input, float s, double renderScale, bool noMouse,
                  std::vector<Hit>& hits);

/** Ends the nanovg frame (which draws it) and scales the hit list by s into component
    coordinates. */
void finishFrame (NVGcontext* vg, std::vector<Hit>& hits, float s);

} // namespace kelvo::ui
