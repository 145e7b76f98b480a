#pragma once

#include <juce_graphics/juce_graphics.h>

/** The window's picture, kept between frames in a multisampled framebuffer of the view's
    own (4 samples per pixel, with a stencil), which frames draw into and then resolve onto
    the window's framebuffer, the one the context shows. Because it outlives the frame, a
    frame may redraw only a part of the picture (the status line when only its texts moved
    on, the search box when only its caret blinked) or none of it (the window asked to be
    shown again), and what it shows is still what drawing the whole would give.

    Render thread only, with the view's OpenGL context current; release() before the context
    closes. */
namespace kelvo::ui
{

class KeptPicture
{
public:
    static constexpr int kSamples = 4;

    KeptPicture() = default;
    KeptPicture (const KeptPicture&) = delete;
    KeptPicture& operator= (const KeptPicture&) = delete;

    /** Binds the picture for drawing, `width` x `height` device pixels, making its buffers
        anew (and so holding nothing) when the size changed. False when the framebuffer
        cannot be made on this context: the window's own framebuffer is bound instead, and
        frames draw the whole window straight into it. */
    bool bind (int width, int height);

    /** Whether the buffers hold a whole frame of the current size. */
    bool holdsFrame() const { return held; }

    /** A whole frame was drawn into it (or was not, after a failure). */
    void setHoldsFrame (bool holds) { held = holds; }

    /** Clears `area` of the bound picture (device pixels, from its top-left corner), colour
        to 0xRRGGBB and stencil to 0; the rest is kept. */
    void clearArea (juce::Rectangle<int> area, unsigned rgb);

    /** Resolves the picture onto the window's framebuffer (a sample average per pixel) and
        leaves that one bound. */
    void show();

    /** Deletes the buffers; the next bind makes them again. */
    void release();

    /** Samples per pixel of the made picture, as the driver made it (at least kSamples);
        0 before it is made and where it cannot be. */
    int samples() const { return madeSamples; }

private:
    unsigned framebuffer = 0, colour = 0, depthStencil = 0;
    int width = 0, height = 0;
    int madeSamples = 0;
    bool held = false;
    bool failed = false; // the framebuffer could not be made on this context; never tried again
};

} // namespace kelvo::ui
