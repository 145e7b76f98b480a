#pragma once

#include "FrameInput.h"
#include "FrameTarget.h"
#include "Hit.h"

#include <juce_opengl/juce_opengl.h>
#include <nanovg.h>

#include <atomic>
#include <vector>

namespace kelvo::test
{

/** A component drawn by the view shell, one whole frame per timer tick, with the same frame
    loop the plug-in's view runs: the 30 Hz timer on the message thread takes the component's
    size and the pointer under the lock and asks for a frame; the render thread copies that
    input under the lock, clears, draws the shell frame with nanovg and publishes the frame's
    hit list and UI scale under the lock. It draws drawShellFrame until the real view exists. */
class ShellView : public juce::Component, public juce::OpenGLRenderer, private juce::Timer
{
public:
    ShellView();
    ~ShellView() override;

    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;

    /** What the last finished frame left for the message thread. */
    using Published = FrameRecord;

    Published published() const;

    /** Frames finished since construction; any thread. */
    int framesDrawn() const { return frames.load(); }

    /** Whether nanovg came up on the context; any thread. */
    bool hasCanvas() const { return canvasReady.load(); }

    juce::OpenGLContext& glContext() { return context; }

private:
    void timerCallback() override;

    mutable juce::CriticalSection lock; // guards input and last
    ui::FrameInput input;
    Published last;

    juce::OpenGLContext context;
    NVGcontext* vg = nullptr; // render thread only
    std::atomic<bool> canvasReady { false };
    std::atomic<int> frames { 0 };
};

} // namespace kelvo::test
