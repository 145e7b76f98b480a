/*
 * Keeps an offscreen multisampled picture with the context current. bind makes colour and
 * depth-stencil renderbuffers whenever the size changes, clearArea wipes a scissored part, show
 * resolves the picture onto framebuffer 0, and release deletes the buffers. Once making them
 * fails, every later bind falls back to framebuffer 0.
 */
#include "KeptPicture.h"

#include <juce_opengl/juce_opengl.h>

namespace kelvo::ui
{

using namespace juce::gl;

bool KeptPicture::bind (int w, int h)
{
    // A zero size falls back without setting failed; after a failure there is no retry.
    if (failed || w <= 0 || h <= 0)
    {
        glBindFramebuffer (GL_FRAMEBUFFER, 0);
        return false;
    }
    if (framebuffer == 0 || w != width || h != height)
    {
        // release also clears held, so a new size reports no frame until the caller sets one.
        release();
        glGenFramebuffers (1, &framebuffer);
        glGenRenderbuffers (1, &colour);
        glGenRenderbuffers (1, &depthStencil);
        glBindRenderbuffer (GL_RENDERBUFFER, colour);
        glRenderbufferStorageMultisample (GL_RENDERBUFFER, kSamples, GL_RGBA8, w, h);
        GLint made = 0;
        // This reads back how many samples the driver actually allocated, which madeSamples keeps
        // only once the framebuffer is complete.
        glGetRenderbufferParameteriv (GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &made);
        glBindRenderbuffer (GL_RENDERBUFFER, depthStencil);
        glRenderbufferStorageMultisample (GL_RENDERBUFFER, kSamples, GL_DEPTH24_STENCIL8, w, h);
        glBindRenderbuffer (GL_RENDERBUFFER, 0);
        glBindFramebuffer (GL_FRAMEBUFFER, framebuffer);
        glFramebufferRenderbuffer (GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        glFramebufferRenderbuffer (GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil);
        // An incomplete framebuffer marks the context failed for good.
        if (glCheckFramebufferStatus (GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        {
            release();
            failed = true;
            glBindFramebuffer (GL_FRAMEBUFFER, 0);
            return false;
        }
        width = w;
        height = h;
        madeSamples = (int) made;
    }
    // The picture is rebound on every call, including when the buffers are reused.
    glBindFramebuffer (GL_FRAMEBUFFER, framebuffer);
    glViewport (0, 0, width, height);
    return true;
}

void KeptPicture::clearArea (juce::Rectangle<int> area, unsigned rgb)
{
    glEnable (GL_SCISSOR_TEST);
    // For height 800, an area with y 0 and h 26 gives scissor y 774, which is the top rows.
    glScissor (area.getX(), height - area.getBottom(), area.getWidth(), area.getHeight()); // rows count from the bottom
    glClearColor (((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, 1.0f);
    glClearStencil (0);
    // Only colour and stencil are cleared; depth is left as it is.
    glClear (GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glDisable (GL_SCISSOR_TEST);
}

void KeptPicture::show()
{
    glBindFramebuffer (GL_READ_FRAMEBUFFER, framebuffer);
    glBindFramebuffer (GL_DRAW_FRAMEBUFFER, 0);
    // The source and destination rectangles are the same size, as a multisample resolve blit
    // requires.
    glBlitFramebuffer (0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // This leaves framebuffer 0 bound for both reading and drawing.
    glBindFramebuffer (GL_FRAMEBUFFER, 0);
}

void KeptPicture::release()
{
    // The zero checks make release harmless when nothing was made; failed is not reset.
    if (framebuffer != 0)
        glDeleteFramebuffers (1, &framebuffer);
    if (colour != 0)
        glDeleteRenderbuffers (1, &colour);
    if (depthStencil != 0)
        glDeleteRenderbuffers (1, &depthStencil);
    framebuffer = colour = depthStencil = 0;
    width = height = 0;
    madeSamples = 0;
    held = false;
}

} // namespace kelvo::ui
