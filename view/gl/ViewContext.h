#pragma once

#include <juce_opengl/juce_opengl.h>

namespace kelvo::ui
{

/** Sets a view up to be drawn only by OpenGL: marks the component opaque, gives the context
    its renderer, asks for OpenGL 3.2 (core profile), 8 bits per colour channel with 8 alpha,
    16 depth and 8 stencil bits, `samples`-fold multisampling of the window's framebuffer
    (none for 0: a view that keeps its picture in a multisampled framebuffer of its own, see
    KeptPicture), no continuous repainting (the view asks for each frame) and no component
    painting, and attaches the context to the component. Message thread. */
void attachViewContext (juce::OpenGLContext& context, juce::Component& view, juce::OpenGLRenderer& renderer,
                        int samples);

} // namespace kelvo::ui
