#pragma once

#include "FrameTarget.h"
#include "ShellView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>
#include <vector>

namespace kelvo::test
{

/** One frame read back from the framebuffer, with what the frame published. */
struct RenderedFrame
{
    juce::Image image;             // device pixels, opaque RGB, top row first
    FrameRecord frame;
    double renderScale = 1;        // device pixels per point
    juce::String glVersion;        // GL_VERSION of the context
    bool coreProfile = false;      // the context is a core profile
    int samples = 0;               // samples per pixel of the picture drawn (GL_SAMPLES of the window's
                                   // framebuffer, or of the view's kept picture)
};

/** Shows a view as a window of the given size on the current display and drives it from
    the calling thread, which must be the message thread: frames come from the view's own
    timer while the harness runs the message loop. Needs an X display with GLX (under tests,
    Xvfb with Mesa's software renderer). */
class RenderHarness
{
public:
    /** The view shell (ShellView). */
    RenderHarness (int width, int height);

    /** Any target, for example the plug-in's editor (EditorTarget). */
    RenderHarness (std::unique_ptr<FrameTarget> target, int width, int height);

    ~RenderHarness();

    /** Runs the message loop until the view has drawn `count` frames, or, for a view that
        draws only what changed, until one of its ticks found nothing new to draw after at
        least one frame (the window then shows everything done before the call); false on
        time-out or when nanovg did not come up. */
    bool waitForFrames (int count, int timeoutMs = 20000);

    /** Runs the message loop for `ms` milliseconds. */
    void pump (int ms);

    /** Runs the message loop until the frames drawn so far are on the display, where
        screenPixels reads what a person sees; false on time-out. The render thread gets there
        on its next turn, which draws a frame of its own: one that changes nothing, when
        nothing the view shows has changed. */
    bool waitUntilShown (int timeoutMs = 20000);

    /** Draws one more frame on the render thread and reads it back before it is shown. */
    std::optional<RenderedFrame> capture (int timeoutMs = 20000);

    /** The same, but the message thread waits for the render thread without running the
        message loop meanwhile: no timer tick can come between what the caller did just
        before and the frame. */
    std::optional<RenderedFrame> captureBlocking();

    /** Draws `count` frames back to back on the render thread, each shown on the window and
        finished (glFinish), and returns each one's time in milliseconds; empty on time-out. */
    std::vector<double> timeFrames (int count, int timeoutMs = 120000);

    /** The view shell of the first constructor. */
    ShellView& view() { return *shell; }

    FrameTarget& target() { return *shown; }

    /** Deletes the window now (the harness can then only be destroyed). */
    void close();

private:
    std::optional<RenderedFrame> captureFrame (int timeoutMs, bool block);

    std::unique_ptr<FrameTarget> shown;
    ShellView* shell = nullptr; // the shown target when it is the shell
};

/** Writes the picture as PNG; false when the file cannot be written. */
bool writePng (const juce::Image& image, const juce::File& file);

/** The frame's hit list and geometry as a JSON document:
    {"width", "height": component points, "renderScale", "uiScale", "logicalWidth",
     "logicalHeight", "pointer": [x, y] logical, "gl": {"version", "core", "samples"},
     "hits": [{"act": number, "name": text, "param", "x", "y", "w", "h": component points}]} */
juce::String frameJson (const RenderedFrame& frame);

/** A hit list as a JSON array: [{"act": number, "name": text, "param", "x", "y", "w", "h"}]. */
juce::var hitsVar (const std::vector<ui::Hit>& hits);

/** hitsVar as a JSON document. */
juce::String hitsJson (const std::vector<ui::Hit>& hits);

/** The name of an act as written in the hit list ("Tab", "Measure", ...). */
juce::String actName (ui::Act act);

} // namespace kelvo::test
