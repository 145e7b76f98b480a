#pragma once

#include <nanovg.h>

/** A nanovg context drawing with the OpenGL 3 back end, kept behind two plain functions so
    that no other file needs the system's OpenGL headers (which clash with the framework's
    own OpenGL declarations). */
namespace kelvo::ui
{

/** Makes a nanovg context on the OpenGL context current on this thread (3.2 core or later),
    with geometry antialiasing and stencil strokes. Null when the back end cannot start
    (shaders that do not compile, a missing extension). */
NVGcontext* createGlCanvas();

/** Deletes a context made by createGlCanvas, with its textures and buffers; the same OpenGL
    context must be current. Null does nothing. */
void deleteGlCanvas (NVGcontext* vg);

} // namespace kelvo::ui
