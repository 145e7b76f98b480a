/*
 * Implements a nanovg back end that draws nothing and instead records each fill, stroke and
 * triangle batch as a Drawn in the canvas's list, with its colour, scissor rectangle and bounds.
 * The constructor installs the callbacks with the canvas as nanovg's user pointer, and each
 * callback finds its canvas again through canvasOf. Each fill, stroke and triangle batch handed to
 * the back end becomes one record. begin clears the list, so of filters only the calls of the
 * current frame.
 */
#include "RecordingCanvas.h"

#include "Fonts.h"

#include <algorithm>
#include <cmath>

namespace kelvo::test
{
namespace
{

RecordingCanvas& canvasOf (void* user) { return *static_cast<RecordingCanvas*> (user); }

juce::Rectangle<float> clipOf (const NVGscissor* s, bool& clipped)
{
    // nanovg marks "no scissor" with a negative extent, and a threshold of -0.5 separates that
    // from any real half-size.
    clipped = s->extent[0] > -0.5f;
    if (! clipped)
        return {};
    // Axis-aligned: the centre is the translation, the half-size the extent times the scale.
    const float ex = s->extent[0] * std::hypot (s->xform[0], s->xform[1]);
    const float ey = s->extent[1] * std::hypot (s->xform[2], s->xform[3]);
    return { s->xform[4] - ex, s->xform[5] - ey, 2 * ex, 2 * ey };
}

juce::Rectangle<float> boundsOf (const NVGvertex* v, int n)
{
    if (n <= 0)
        return {};
    float x0 = v[0].x, x1 = v[0].x, y0 = v[0].y, y1 = v[0].y;
    for (int i = 1; i < n; ++i)
    {
        x0 = std::min (x0, v[i].x); x1 = std::max (x1, v[i].x);
        y0 = std::min (y0, v[i].y); y1 = std::max (y1, v[i].y);
    }
    return { x0, y0, x1 - x0, y1 - y0 };
}

Drawn record (Drawn::Kind kind, const NVGpaint* paint, const NVGscissor* scissor)
{
    Drawn d;
    d.kind = kind;
    d.colour = paint->innerColor;
    d.clip = clipOf (scissor, d.clipped);
    return d;
}

// Returning 1 tells nvgCreateInternal that the back end started; a 0 would make creation fail.
int create (void*, void*) { return 1; }

// Ids are one-based positions in textures, so 0 stays free to mean failure, and textureSize
// subtracts one to map an id back.
int createTexture (void* user, int, int w, int h, int, const unsigned char*)
{
    auto& c = canvasOf (user);
    c.textures.push_back ({ w, h });
    return (int) c.textures.size();
}

int deleteTexture (void*, int) { return 1; }
int updateTexture (void*, int, int, int, int, int, const unsigned char*) { return 1; }

int textureSize (void* user, int image, int* w, int* h)
{
    auto& c = canvasOf (user);
    // An unknown id reports failure and leaves w and h untouched.
    if (image < 1 || image > (int) c.textures.size())
        return 0;
    *w = c.textures[(size_t) image - 1].x;
    *h = c.textures[(size_t) image - 1].y;
    return 1;
}

void viewport (void*, float, float, float) {}
void cancel (void*) {}
void flush (void*) {}

void fill (void* user, NVGpaint* paint, NVGcompositeOperationState, NVGscissor* scissor, float,
           const float* bounds, const NVGpath*, int)
{
    auto d = record (Drawn::Kind::fill, paint, scissor);
    // nanovg passes bounds as x0, y0, x1, y1, so they are turned into x, y, width and height here.
    d.bounds = { bounds[0], bounds[1], bounds[2] - bounds[0], bounds[3] - bounds[1] };
    canvasOf (user).drawn.push_back (d);
}

void stroke (void* user, NVGpaint* paint, NVGcompositeOperationState, NVGscissor* scissor, float,
             float strokeWidth, const NVGpath* paths, int npaths)
{
    auto d = record (Drawn::Kind::stroke, paint, scissor);
    d.strokeWidth = strokeWidth;
    // The union of every stroked path's outline; with no paths the bounds stay empty.
    for (int i = 0; i < npaths; ++i)
    {
        const auto b = boundsOf (paths[i].stroke, paths[i].nstroke);
        d.bounds = i == 0 ? b : d.bounds.getUnion (b);
    }
    canvasOf (user).drawn.push_back (d);
}

void triangles (void* user, NVGpaint* paint, NVGcompositeOperationState, NVGscissor* scissor,
                const NVGvertex* verts, int nverts, float)
{
    // nanovg draws text as glyph quads through renderTriangles, so each triangle batch is recorded
    // as text.
    auto d = record (Drawn::Kind::text, paint, scissor);
    d.bounds = boundsOf (verts, nverts);
    canvasOf (user).drawn.push_back (d);
}

void destroy (void*) {}

} // namespace

RecordingCanvas::RecordingCanvas()
{
    NVGparams params {};
    params.userPtr = this;
    params.edgeAntiAlias = 1;
    params.renderCreate = create;
    params.renderCreateTexture = createTexture;
    params.renderDeleteTexture = deleteTexture;
    params.renderUpdateTexture = updateTexture;
    params.renderGetTextureSize = textureSize;
    params.renderViewport = viewport;
    params.renderCancel = cancel;
    params.renderFlush = flush;
    params.renderFill = fill;
    params.renderStroke = stroke;
    params.renderTriangles = triangles;
    params.renderDelete = destroy;
    // Fonts are registered only when the context was made.
    vg = nvgCreateInternal (&params, nullptr);
    if (vg != nullptr)
        ui::registerFonts (vg);
}

RecordingCanvas::~RecordingCanvas()
{
    if (vg != nullptr)
        nvgDeleteInternal (vg);
}

void RecordingCanvas::begin (float width, float height)
{
    drawn.clear();
    nvgBeginFrame (vg, width, height, 1.0f);
}

void RecordingCanvas::end()
{
    nvgEndFrame (vg);
}

std::vector<Drawn> RecordingCanvas::of (Drawn::Kind kind) const
{
    std::vector<Drawn> out;
    std::copy_if (drawn.begin(), drawn.end(), std::back_inserter (out),
                  [kind] (const Drawn& d) { return d.kind == kind; });
    return out;
}

unsigned rgbOf (const NVGcolor& c)
{
    // Each channel is clamped to 0..1 and rounded, so 0.5 becomes 128.
    const auto byte = [] (float v) { return (unsigned) std::lround (std::clamp (v, 0.0f, 1.0f) * 255.0f); };
    return (byte (c.r) << 16) | (byte (c.g) << 8) | byte (c.b);
}

} // namespace kelvo::test
