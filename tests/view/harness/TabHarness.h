#pragma once

#include "Frame.h"
#include "FrameInput.h"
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

/** What a tab is drawn from: the State its frame copies, the A-B flag, and the pointer in the
    whole frame's logical coordinates ((-1, -1) for none), set by the test instead of read
    from the display so that a cursor stands where the test wants it. */
struct TabScene
{
    ui::State st;
    bool diff = false;
    juce::Point<float> pointer { -1, -1 };
};

/** A window that draws one tab function alone, as the view's frame loop would: each frame
    copies the scene under a lock, draws the plot area's frame (translated by 260, hits into
    the frame's list) and publishes the hit list. The panel, top bar and status line are left
    to the window background. */
class PlotAreaView : public juce::Component, public juce::OpenGLRenderer, private juce::Timer
{
public:
    using DrawTab = std::function<void (ui::Frame&)>;

    explicit PlotAreaView (DrawTab drawTab);
    ~PlotAreaView() override;

    /** Replaces the scene the next frames draw; any thread. */
    void setScene (const TabScene& scene);

    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;

    /** The last finished frame's hits (component coordinates), UI scale and component size. */
    using Published = FrameRecord;
    Published published() const;

    int framesDrawn() const { return frames.load(); }
    juce::OpenGLContext& glContext() { return context; }

private:
    void timerCallback() override;

    const DrawTab drawTab;
    mutable juce::CriticalSection lock; // guards input, scene and last
    ui::FrameInput input;
    TabScene scene;
    Published last;

    juce::OpenGLContext context;
    NVGcontext* vg = nullptr; // render thread only
    std::atomic<int> frames { 0 };
};

/** A frame of a PlotAreaView read back from the framebuffer. */
using TabFrame = RenderedFrame;

/** Shows a PlotAreaView of the given size at the display's top-left corner and drives it from the
    message thread (the calling thread), as RenderHarness does for the shell. */
class TabHarness
{
public:
    TabHarness (int width, int height, PlotAreaView::DrawTab drawTab);
    ~TabHarness();

    PlotAreaView& view() { return *tab; }

    /** Runs the message loop until `count` more frames are drawn; false on time-out. */
    bool waitForFrames (int count, int timeoutMs = 20000);

    /** Sets the scene, lets two frames pass and reads the next one back. */
    std::optional<TabFrame> render (const TabScene& scene, int timeoutMs = 20000);

private:
    PlotAreaView* tab; // owned by shown
    RenderHarness shown;
};

} // namespace kelvo::test
