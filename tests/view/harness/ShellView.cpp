/*
 * Runs the shell's frame loop on a JUCE OpenGL context. A 30 Hz message-thread timer takes a
 * snapshot of the component's size and pointer and asks for a repaint. renderOpenGL, on the render
 * thread, copies that snapshot, draws the shell frame and publishes the frame's record. The lock
 * hands input and the published record between the two threads. The frame count and the canvas
 * flag are atomics that any thread can read.
 */
#include "ShellView.h"

#include "DevAids.h"
#include "FrameGeometry.h"
#include "FrameLoop.h"
#include "ShellFrame.h"
#include "ViewCanvas.h"
#include "ViewContext.h"

namespace kelvo::test
{

ShellView::ShellView()
{
    ui::attachViewContext (context, *this, *this, 4);
    setWantsKeyboardFocus (true);
    startTimerHz (30);
}

ShellView::~ShellView()
{
    stopTimer();
    context.detach(); // closes the context on its render thread, which runs openGLContextClosing
}

void ShellView::newOpenGLContextCreated()
{
    vg = ui::openCanvas();
    // When openCanvas fails, canvasReady stays false and renderOpenGL returns without drawing
    // anything.
    canvasReady = vg != nullptr;
}

void ShellView::openGLContextClosing()
{
    ui::closeCanvas (vg);
    canvasReady = false;
}

void ShellView::timerCallback()
{
    {
        const juce::ScopedLock sl (lock);
        input = ui::takeFrameInput (*this, juce::Time::getMillisecondCounterHiRes());
    }
    context.triggerRepaint();
}

void ShellView::renderOpenGL()
{
    if (vg == nullptr)
        return;

    ui::FrameInput in;
    {
        const juce::ScopedLock sl (lock);
        in = input;
    }
    const double r = context.getRenderingScale();
    // The canvas is cleared before the empty check, so even a frame with no size taken yet shows
    // the background.
    ui::clearCanvas (in, r);
    if (in.empty())
        return; // no tick has measured the component yet

    const float s = ui::uiScale ((float) in.width, (float) in.height);
    std::vector<ui::Hit> list;
    ui::Frame f = ui::beginFrame (vg, in, s, r, ui::devNoMouse(), list);
    drawShellFrame (f);
    const juce::Point<float> pointer { f.mouseX, f.mouseY };
    ui::finishFrame (vg, list, s);

    {
        const juce::ScopedLock sl (lock);
        last.hits = std::move (list);
        last.uiScale = s;
        last.pointer = pointer;
        last.input = in;
    }
    // Only frames that were drawn and published are counted; the early returns above leave the
    // count unchanged.
    ++frames;
}

ShellView::Published ShellView::published() const
{
    const juce::ScopedLock sl (lock);
    return last;
}

} // namespace kelvo::test
