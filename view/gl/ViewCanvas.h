#pragma once

#include "FrameInput.h"

#include <nanovg.h>

/** The nanovg canvas of a view on its OpenGL context. All three run on the context's render
    thread, with the context current. */
namespace kelvo::ui
{

/** Creates the canvas (antialiased geometry, stencil strokes) and registers the four faces
    "sans", "sans500", "sans600" and "mono" from the embedded fonts. Null when nanovg cannot
    start on this context; the view then draws nothing. */
NVGcontext* openCanvas();

/** Deletes the canvas and sets it to null; null does nothing. Images the view made on it
    must be deleted first. */
void closeCanvas (NVGcontext*& vg);

/** Sets the viewport to the component's size in device pixels (points times the context's
    rendering scale, rounded) and clears colour and stencil to the window background. */
void clearCanvas (const FrameInput& input, double renderScale);

} // namespace kelvo::ui
