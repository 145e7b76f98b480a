// The one translation unit that compiles nanovg and its OpenGL 3 back end. The system's
// OpenGL headers come first, with the prototypes of the 3.x functions the back end calls
// (the GL dispatch library exports them); the framework's headers stay out of this file.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

// The font rasteriser and image loader stay private to this unit.
#define STBTT_STATIC
#define STB_IMAGE_STATIC
#include <nanovg.c>

#define NANOVG_GL3_IMPLEMENTATION
#include <nanovg_gl.h>

#include "NanovgGl.h"

namespace kelvo::ui
{

NVGcontext* createGlCanvas()
{
    return nvgCreateGL3 (NVG_ANTIALIAS | NVG_STENCIL_STROKES);
}

void deleteGlCanvas (NVGcontext* vg)
{
    if (vg != nullptr)
        nvgDeleteGL3 (vg);
}

} // namespace kelvo::ui
