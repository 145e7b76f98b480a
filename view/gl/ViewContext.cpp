/*
 * Configures an OpenGL context so that only its renderer paints the component, and only on
 * request, with the caller's multisampling, then attaches it.
 */
#include "ViewContext.h"

namespace kelvo::ui
{

void attachViewContext (juce::OpenGLContext& context, juce::Component& view, juce::OpenGLRenderer& renderer,
                        int samples)
{
    view.setOpaque (true);
    context.setRenderer (&renderer);
    context.setOpenGLVersionRequired (juce::OpenGLContext::openGL3_2);

    juce::OpenGLPixelFormat format (8, 8, 16, 8);
    format.multisamplingLevel = samples;
    context.setPixelFormat (format);
    context.setMultisamplingEnabled (samples > 0);

    context.setContinuousRepainting (false);
    context.setComponentPaintingEnabled (false);
    context.attachTo (view);
}

} // namespace kelvo::ui
