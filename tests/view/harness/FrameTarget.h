#pragma once

#include "FrameInput.h"
#include "Hit.h"

#include <juce_opengl/juce_opengl.h>

#include <utility>
#include <vector>

namespace kelvo::test
{

/** What the last finished frame of a view left for the message thread. */
struct FrameRecord
{
    std::vector<ui::Hit> hits;           // component coordinates
    float uiScale = 1;
    juce::Point<float> pointer { -1, -1 }; // logical coordinates, as the frame saw it
    ui::FrameInput input;                // the size and pointer the frame was drawn for
};

/** Something the render harness shows in a window and reads frames of: a component drawn
    whole with OpenGL by a view inside it, one frame per tick of the view's timer. */
class FrameTarget
{
public:
    virtual ~FrameTarget() = default;

    /** The component that goes on the desktop (the view itself, or the editor holding it). */
    virtual juce::Component& window() = 0;

    /** The view's OpenGL context. */
    virtual juce::OpenGLContext& glContext() = 0;

    /** Draws one whole frame, even where the view keeps a picture that already shows it;
        render thread, context current. */
    virtual void renderFrame() = 0;

    /** Frames finished since construction; any thread. */
    virtual int framesDrawn() const = 0;

    /** Timer ticks that drew nothing because nothing shown had changed since the last
        frame; any thread. A target that draws on every tick never counts one. */
    virtual int idleTicks() const { return 0; }

    /** Samples per pixel of the picture the view draws into when that is not the window's
        own framebuffer (a view that keeps its picture); -1 when frames draw into the
        window's framebuffer. Any thread. */
    virtual int pictureSamples() const { return -1; }

    /** What the last finished frame published; any thread. */
    virtual FrameRecord published() const = 0;
};

/** A view that is its own window as a target: any component that draws itself with OpenGL
    and offers glContext(), renderOpenGL(), framesDrawn() and published() (a FrameRecord). */
template <typename View>
class OwnedViewTarget : public FrameTarget
{
public:
    template <typename... Args>
    explicit OwnedViewTarget (Args&&... args) : view (std::forward<Args> (args)...) {}

    juce::Component& window() override { return view; }
    juce::OpenGLContext& glContext() override { return view.glContext(); }
    void renderFrame() override { view.renderOpenGL(); }
    int framesDrawn() const override { return view.framesDrawn(); }
    FrameRecord published() const override { return view.published(); }

    View view;
};

} // namespace kelvo::test
