/*
 * Opens a nanovg canvas with the embedded fonts registered, closes it by nulling the caller's
 * pointer, and clears each frame before drawing.
 */
#include "ViewCanvas.h"

#include "Fonts.h"
#include "NanovgGl.h"
#include "Palette.h"

#include <juce_opengl/juce_opengl.h>

#include <cmath>

namespace kelvo::ui
{

NVGcontext* openCanvas()
{
    NVGcontext* vg = createGlCanvas();
    if (vg != nullptr)
        registerFonts (vg);
    return vg;
}

void closeCanvas (NVGcontext*& vg)
{
    deleteGlCanvas (vg);
    vg = nullptr;
}

void clearCanvas (const FrameInput& input, double renderScale)
{
    using namespace juce::gl;
    glViewport (0, 0, (GLsizei) std::lround (input.width * renderScale),
                (GLsizei) std::lround (input.height * renderScale));
    // kClear packs red, green and blue in bits 16-23, 8-15 and 0-7; each byte is scaled to 0-1.
    glClearColor (((kClear >> 16) & 0xFF) / 255.0f, ((kClear >> 8) & 0xFF) / 255.0f,
                  (kClear & 0xFF) / 255.0f, 1.0f);
    glClear (GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

} // namespace kelvo::ui
