/*
 * Runs a test's drawing function inside the same frame bracket the view uses, on a GL render
 * thread, and hands the result to a RenderHarness. A message-thread timer at 30 Hz snapshots the
 * window's frame input under the lock and asks for a repaint. The render thread then copies that
 * input, the test's State and pointer, draws outside the lock, and publishes hits and geometry
 * back under it. The frame count rises only after publishing, so a reader that sees a new count
 * finds that frame's record.
 */
#include "DrawingHarness.h"

#include "FrameGeometry.h"
#include "FrameLoop.h"
#include "ViewCanvas.h"
#include "ViewContext.h"

namespace kelvo::test
{
DrawingView::DrawingView (Draw drawing) : draw (std::move (drawing))
{
    ui::attachViewContext (context, *this, *this, 4);
    startTimerHz (30);
}

DrawingView::~DrawingView()
{
    // Stopped first so no tick can trigger a repaint on a context that is being detached.
    stopTimer();
    context.detach();
}

void DrawingView::setState (const ui::State& st)
{
    const juce::ScopedLock sl (lock);
    state = st;
}

void DrawingView::setPointer (juce::Point<float> logical)
{
    const juce::ScopedLock sl (lock);
    pointer = logical;
}

void DrawingView::newOpenGLContextCreated() { vg = ui::openCanvas(); }

void DrawingView::openGLContextClosing() { ui::closeCanvas (vg); }

void DrawingView::timerCallback()
{
    {
        const juce::ScopedLock sl (lock);
        input = ui::takeFrameInput (*this, juce::Time::getMillisecondCounterHiRes());
    }
    context.triggerRepaint();
}

void DrawingView::renderOpenGL()
{
    if (vg == nullptr)
        return;

    ui::FrameInput in;
    ui::State st;
    juce::Point<float> at;
    {
        // Copy under the lock and draw outside it, so setState and setPointer from other threads
        // never wait for a whole frame.
        const juce::ScopedLock sl (lock);
        in = input;
        st = state;
        at = pointer;
    }
    const double r = context.getRenderingScale();
    // Cleared even for an empty input, so a window with no size yet still shows a defined
    // background.
    ui::clearCanvas (in, r);
    if (in.empty())
        return;

    const float s = ui::uiScale ((float) in.width, (float) in.height);
    std::vector<ui::Hit> list;
    ui::Frame f = ui::beginFrame (vg, in, s, r, true, list);
    f.st = std::move (st);
    f.mouseX = at.x;
    f.mouseY = at.y;
    draw (f);
    ui::finishFrame (vg, list, s);

    {
        const juce::ScopedLock sl (lock);
        last.hits = std::move (list);
        last.uiScale = s;
        last.pointer = at;
        last.input = in;
    }
    // Counted last, after `last` holds this frame's record.
    ++frames;
}

ShellView::Published DrawingView::published() const
{
    const juce::ScopedLock sl (lock);
    return last;
}

namespace
{
std::unique_ptr<FrameTarget> drawingTarget (DrawingView::Draw draw, DrawingView*& view)
{
    auto target = std::make_unique<OwnedViewTarget<DrawingView>> (std::move (draw));
    // Kept as a raw pointer because ownership moves into the harness; it stays valid while `shown`
    // holds the target.
    view = &target->view;
    return target;
}
} // namespace

DrawingHarness::DrawingHarness (int width, int height, DrawingView::Draw draw)
    : shown (drawingTarget (std::move (draw), drawing), width, height)
{
}

DrawingHarness::~DrawingHarness() = default;

bool DrawingHarness::waitForFrames (int count, int timeoutMs) { return shown.waitForFrames (count, timeoutMs); }

std::optional<RenderedFrame> DrawingHarness::capture (int timeoutMs) { return shown.capture (timeoutMs); }

std::vector<double> DrawingHarness::timeFrames (int count, int timeoutMs) { return shown.timeFrames (count, timeoutMs); }

} // namespace kelvo::test
