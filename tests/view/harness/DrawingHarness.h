#pragma once

#include "Frame.h"
#include "RenderHarness.h"

#include <juce_opengl/juce_opengl.h>
#include <nanovg.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kelvo::test
{

/** A window that draws whatever drawing functions a test hands it, into frames built by the
    same frame bracket as the view's (UI scale, logical size, hits scaled into component
    points), with a State and a pointer the test sets: for pictures of single parts of the
    window (the top bar, the panel, the status line) without the whole view.

    The drawing function runs on the render thread; what it uses must outlive the window.
    The pointer is given in logical coordinates and stays where the test put it, whatever the
    display's real pointer does, so hover effects in pictures are the test's choice. */
class DrawingView : public juce::Component, public juce::OpenGLRenderer, private juce::Timer
{
public:
    using Draw = std::function<void (ui::Frame&)>;

    explicit DrawingView (Draw draw);
    ~DrawingView() override;

    /** The State the next frames are drawn from. Any thread. */
    void setState (const ui::State& st);

    /** The pointer the next frames see, logical coordinates; (-1, -1), the default, is none. */
    void setPointer (juce::Point<float> logical);

    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;

    ShellView::Published published() const;
    int framesDrawn() const { return frames.load(); }
    juce::OpenGLContext& glContext() { return context; }

private:
    void timerCallback() override;

    const Draw draw;
    mutable juce::CriticalSection lock; // guards everything up to `last`
    ui::FrameInput input;
    ui::State state;
    juce::Point<float> pointer { -1, -1 };
    ShellView::Published last;

    juce::OpenGLContext context;
    NVGcontext* vg = nullptr; // render thread only
    std::atomic<int> frames { 0 };
};

/** Shows a DrawingView of the given size at the display's top-left corner and reads its
    frames back; the calling thread must be the message thread. */
class DrawingHarness
{
public:
    DrawingHarness (int width, int height, DrawingView::Draw draw);
    ~DrawingHarness();

    /** Runs the message loop until the view has drawn `count` more frames; false on time-out. */
    bool waitForFrames (int count, int timeoutMs = 20000);

    /** Draws one more frame on the render thread and reads it back before it is shown. */
    std::optional<RenderedFrame> capture (int timeoutMs = 20000);

    /** Draws `count` frames back to back on the render thread, each shown and finished, and
        returns each one's time in milliseconds; empty on time-out. */
    std::vector<double> timeFrames (int count, int timeoutMs = 120000);

    DrawingView& view() { return *drawing; }

private:
    DrawingView* drawing; // owned by shown
    RenderHarness shown;
};

} // namespace kelvo::test
