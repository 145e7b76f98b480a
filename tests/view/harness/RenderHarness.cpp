/*
 * Shows a FrameTarget's window on the desktop and drives it from the message thread, pumping the
 * message loop while the target's own timer draws frames. Reading frames back, timing them and
 * waiting for the display all work the same way: a job is posted to the GL thread, and the caller
 * polls a shared flag through pumpUntil. The job's state lives in a shared_ptr, so a time-out may
 * return while the job still runs. Captured frames pair the framebuffer image with the record the
 * target published. They can be written out as PNG and as JSON through the free functions at the
 * end.
 */
#include "RenderHarness.h"

#include "FrameGeometry.h"
#include "ScreenPixels.h"

#include <juce_opengl/juce_opengl.h>

#include <atomic>
#include <cmath>

namespace kelvo::test
{
namespace
{

/** Runs the message loop in short slices until `done` or the time-out. */
template <typename Done>
bool pumpUntil (Done done, int timeoutMs)
{
    // The deadline is checked only after `done`, so a condition already true succeeds even with a
    // zero time-out.
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        // Short slices keep `done` polled often while timers and repaints still get dispatched.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return true;
}

/** The current framebuffer (the back buffer, before it is shown) as an opaque image, top
    row first. Render thread, context current. */
juce::Image readFramebuffer (int width, int height)
{
    using namespace juce::gl;
    std::vector<juce::uint8> rgba ((size_t) width * (size_t) height * 4);
    // Rows are packed with no padding, so GL row i starts at i * width * 4 in `rgba`.
    glPixelStorei (GL_PACK_ALIGNMENT, 1);
    glReadPixels (0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());

    juce::Image image (juce::Image::RGB, width, height, false, juce::SoftwareImageType());
    juce::Image::BitmapData bits (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
    {
        // GL puts row 0 at the bottom: with height 100, image row 0 takes GL row 99. Alpha is
        // dropped because the image is RGB.
        const juce::uint8* row = rgba.data() + (size_t) (height - 1 - y) * (size_t) width * 4; // GL rows go up
        for (int x = 0; x < width; ++x)
            bits.setPixelColour (x, y, juce::Colour (row[x * 4], row[x * 4 + 1], row[x * 4 + 2]));
    }
    return image;
}

using ShellTarget = OwnedViewTarget<ShellView>;

} // namespace

RenderHarness::RenderHarness (int width, int height)
    : RenderHarness (std::make_unique<ShellTarget>(), width, height)
{
}

RenderHarness::RenderHarness (std::unique_ptr<FrameTarget> target, int width, int height)
    : shown (std::move (target))
{
    // Only a shell target gives view() something to return; for any other target `shell` stays
    // null.
    if (auto* shellTarget = dynamic_cast<ShellTarget*> (shown.get()))
        shell = &shellTarget->view;

    auto& window = shown->window();
    window.setSize (width, height);
    // No style flags: a bare window with no title bar, so the component fills the whole requested
    // size.
    window.addToDesktop (0);
    window.setTopLeftPosition (0, 0);
    window.setVisible (true);
}

RenderHarness::~RenderHarness()
{
    close();
}

void RenderHarness::close()
{
    // Cleared before the target goes, so `shell` never points into a deleted view.
    shell = nullptr;
    shown.reset();
}

bool RenderHarness::waitForFrames (int count, int timeoutMs)
{
    const int start = shown->framesDrawn();
    const int idleStart = shown->idleTicks();
    return pumpUntil ([&]
    {
        const int drawn = shown->framesDrawn();
        // With start 3 and count 2 this stops at 5 frames. It also stops when a tick found nothing
        // to draw after at least one frame.
        return drawn >= start + count || (drawn > 0 && shown->idleTicks() > idleStart);
    }, timeoutMs);
}

void RenderHarness::pump (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

bool RenderHarness::waitUntilShown (int timeoutMs)
{
    // Work handed to the render thread runs at the start of its next turn, after the last
    // frame's buffers were swapped onto the window.
    auto done = std::make_shared<std::atomic<bool>> (false);
    // Not blocking: the message thread keeps pumping, and `done` is shared so the job can finish
    // safely after a time-out.
    shown->glContext().executeOnGLThread ([done] (juce::OpenGLContext&)
    {
        finishOnDisplay();
        *done = true;
    }, false);
    return pumpUntil ([&done] { return done->load(); }, timeoutMs);
}

std::optional<RenderedFrame> RenderHarness::capture (int timeoutMs)
{
    return captureFrame (timeoutMs, false);
}

std::optional<RenderedFrame> RenderHarness::captureBlocking()
{
    return captureFrame (0, true);
}

std::optional<RenderedFrame> RenderHarness::captureFrame (int timeoutMs, bool block)
{
    struct Shared
    {
        std::atomic<bool> done { false };
        RenderedFrame out;
    };
    auto shared = std::make_shared<Shared>();
    // A raw pointer is captured because the target lives as long as `shown`, which the caller must
    // not reset while waiting.
    FrameTarget* view = shown.get();

    view->glContext().executeOnGLThread ([shared, view] (juce::OpenGLContext& context)
    {
        const int before = view->framesDrawn();
        view->renderFrame();
        // The count did not rise, so renderFrame drew nothing; `done` is set with no image, which
        // makes the call return nullopt.
        if (view->framesDrawn() == before)
        {
            shared->done = true; // nothing drawn: no canvas or no size yet
            return;
        }
        // Waits until drawing is complete so glReadPixels sees the finished frame.
        juce::gl::glFinish();
        auto& out = shared->out;
        out.frame = view->published();
        out.renderScale = context.getRenderingScale();
        // The input size is in points; at render scale 1.5 an 800x600 window reads back 1200x900
        // device pixels.
        out.image = readFramebuffer ((int) std::lround (out.frame.input.width * out.renderScale),
                                     (int) std::lround (out.frame.input.height * out.renderScale));
        using namespace juce::gl;
        out.glVersion = juce::String::fromUTF8 ((const char*) glGetString (GL_VERSION));
        GLint mask = 0, samples = 0;
        glGetIntegerv (GL_CONTEXT_PROFILE_MASK, &mask);
        glGetIntegerv (GL_SAMPLES, &samples);
        out.coreProfile = (mask & (GLint) GL_CONTEXT_CORE_PROFILE_BIT) != 0;
        // A view that keeps its own picture reports that picture's samples; otherwise GL_SAMPLES
        // of the bound framebuffer is used.
        out.samples = view->pictureSamples() >= 0 ? view->pictureSamples() : samples;
        shared->done = true;
    }, block);

    // When blocking, executeOnGLThread has already waited for the job, so there is nothing to
    // pump.
    if (! block && ! pumpUntil ([&] { return shared->done.load(); }, timeoutMs))
        return std::nullopt;
    // An invalid image means the job found nothing to draw.
    if (! shared->done || ! shared->out.image.isValid())
        return std::nullopt;
    return std::move (shared->out);
}

std::vector<double> RenderHarness::timeFrames (int count, int timeoutMs)
{
    struct Shared
    {
        std::atomic<bool> done { false };
        std::vector<double> ms;
    };
    auto shared = std::make_shared<Shared>();
    FrameTarget* view = shown.get();

    view->glContext().executeOnGLThread ([shared, view, count] (juce::OpenGLContext& context)
    {
        // All frames run in one job, back to back. Each timing covers drawing, the swap and
        // glFinish, so it ends when the GPU is done.
        for (int i = 0; i < count; ++i)
        {
            const auto t0 = juce::Time::getHighResolutionTicks();
            view->renderFrame();
            context.swapBuffers(); // onto the window, as every frame the context draws goes
            juce::gl::glFinish();
            const auto t1 = juce::Time::getHighResolutionTicks();
            shared->ms.push_back (juce::Time::highResolutionTicksToSeconds (t1 - t0) * 1000.0);
        }
        shared->done = true;
    }, false);

    if (! pumpUntil ([&] { return shared->done.load(); }, timeoutMs))
        return {};
    return shared->ms;
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    // Deleted first because a FileOutputStream on an existing file writes from its end, which
    // would append to an old picture.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    if (! stream.openedOk())
        return false;
    juce::PNGImageFormat png;
    // Flushing before checking the status catches write errors that only show up when buffered
    // bytes reach the file.
    return png.writeImageToStream (image, stream) && (stream.flush(), stream.getStatus().wasOk());
}

juce::String actName (ui::Act act)
{
    using ui::Act;
    switch (act)
    {
        case Act::Tab: return "Tab";
        case Act::Lang: return "Lang";
        case Act::Measure: return "Measure";
        case Act::LegendA: return "LegendA";
        case Act::LegendB: return "LegendB";
        case Act::Magnitude: return "Magnitude";
        case Act::Phase: return "Phase";
        case Act::Level: return "Level";
        case Act::Tone: return "Tone";
        case Act::Chain: return "Chain";
        case Act::ImdView: return "ImdView";
        case Act::DynView: return "DynView";
        case Act::Wave: return "Wave";
        case Act::ScopeFreq: return "ScopeFreq";
        case Act::ScopeView: return "ScopeView";
        case Act::IrView: return "IrView";
        case Act::Channel: return "Channel";
        case Act::LegendDiff: return "LegendDiff";
        case Act::HarmView: return "HarmView";
        case Act::SweepRange: return "SweepRange";
        case Act::Playing: return "Playing";
        case Act::Live: return "Live";
        case Act::ChainHeader: return "ChainHeader";
        case Act::SlotLabel: return "SlotLabel";
        case Act::ChainRow: return "ChainRow";
        case Act::Bypass: return "Bypass";
        case Act::Remove: return "Remove";
        case Act::Editor: return "Editor";
        case Act::LibraryRow: return "LibraryRow";
        case Act::Search: return "Search";
        case Act::PromoLink: return "PromoLink";
        case Act::LogoLink: return "LogoLink";
        case Act::UpdateLink: return "UpdateLink";
    }
    // Values the switch does not name come out as "Act" plus the number, for example "Act99".
    return "Act" + juce::String ((int) act);
}

juce::var hitsVar (const std::vector<ui::Hit>& hits)
{
    juce::Array<juce::var> list;
    for (const auto& h : hits)
    {
        // The var takes this object by reference count, so it is not deleted here.
        auto* hit = new juce::DynamicObject();
        hit->setProperty ("act", (int) h.act);
        hit->setProperty ("name", actName (h.act));
        hit->setProperty ("param", h.param);
        hit->setProperty ("x", h.area.getX());
        hit->setProperty ("y", h.area.getY());
        hit->setProperty ("w", h.area.getWidth());
        hit->setProperty ("h", h.area.getHeight());
        list.add (juce::var (hit));
    }
    return list;
}

juce::String hitsJson (const std::vector<ui::Hit>& hits)
{
    return juce::JSON::toString (hitsVar (hits));
}

juce::String frameJson (const RenderedFrame& rendered)
{
    const auto& f = rendered.frame;
    auto* root = new juce::DynamicObject();
    root->setProperty ("width", f.input.width);
    root->setProperty ("height", f.input.height);
    root->setProperty ("renderScale", rendered.renderScale);
    root->setProperty ("uiScale", f.uiScale);
    // These are points divided by uiScale: 1200 wide at scale 1.5 gives a logical width of 800.
    root->setProperty ("logicalWidth", f.input.width / f.uiScale);
    root->setProperty ("logicalHeight", f.input.height / f.uiScale);
    root->setProperty ("pointer", juce::Array<juce::var> { f.pointer.x, f.pointer.y });
    auto* gl = new juce::DynamicObject();
    gl->setProperty ("version", rendered.glVersion);
    gl->setProperty ("core", rendered.coreProfile);
    gl->setProperty ("samples", rendered.samples);
    root->setProperty ("gl", juce::var (gl));

    root->setProperty ("hits", hitsVar (f.hits));
    // Written over several lines, with up to 15 decimal places so fractional scales and
    // coordinates are kept.
    return juce::JSON::toString (juce::var (root), false, 15);
}

} // namespace kelvo::test
