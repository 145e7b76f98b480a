#include "DrawingHarness.h"

#include "FrameGeometry.h"
#include "FrameLoop.h"
#include "ViewCanvas.h"
#include "ViewContext.h"

#include <cmath>

namespace kelvo::test
{
namespace
{

template <typename Done>
bool pumpUntil (Done done, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return true;
}

/** The back buffer as an opaque image, top row first. Render thread, context current. */
juce::Image readBackBuffer (int width, int height)
{
    using namespace juce::gl;
    std::vector<juce::uint8> rgba ((size_t) width * (size_t) height * 4);
    glPixelStorei (GL_PACK_ALIGNMENT, 1);
    glReadPixels (0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());

    juce::Image image (juce::Image::RGB, width, height, false, juce::SoftwareImageType());
    juce::Image::BitmapData bits (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
    {
        const juce::uint8* row = rgba.data() + (size_t) (height - 1 - y) * (size_t) width * 4; // GL rows go up
        for (int x = 0; x < width; ++x)
            bits.setPixelColour (x, y, juce::Colour (row[x * 4], row[x * 4 + 1], row[x * 4 + 2]));
    }
    return image;
}

} // namespace

DrawingView::DrawingView (Draw drawing) : draw (std::move (drawing))
{
    ui::attachViewContext (context, *this, *this);
    startTimerHz (30);
}

DrawingView::~DrawingView()
{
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
        input = ui::takeFrameInput (*this);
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
        const juce::ScopedLock sl (lock);
        in = input;
        st = state;
        at = pointer;
    }
    const double r = context.getRenderingScale();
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
    ++frames;
}

ShellView::Published DrawingView::published() const
{
    const juce::ScopedLock sl (lock);
    return last;
}

DrawingHarness::DrawingHarness (int width, int height, DrawingView::Draw draw)
    : window (std::make_unique<DrawingView> (std::move (draw)))
{
    window->setSize (width, height);
    window->addToDesktop (0);
    window->setTopLeftPosition (0, 0);
    window->setVisible (true);
}

DrawingHarness::~DrawingHarness() { window.reset(); }

bool DrawingHarness::waitForFrames (int count, int timeoutMs)
{
    const int start = window->framesDrawn();
    return pumpUntil ([&] { return window->framesDrawn() >= start + count; }, timeoutMs);
}

std::optional<RenderedFrame> DrawingHarness::capture (int timeoutMs)
{
    struct Shared
    {
        std::atomic<bool> done { false };
        RenderedFrame out;
    };
    auto shared = std::make_shared<Shared>();
    DrawingView* view = window.get();

    window->glContext().executeOnGLThread ([shared, view] (juce::OpenGLContext& context)
    {
        const int before = view->framesDrawn();
        view->renderOpenGL();
        if (view->framesDrawn() != before)
        {
            juce::gl::glFinish();
            auto& out = shared->out;
            out.frame = view->published();
            out.renderScale = context.getRenderingScale();
            out.image = readBackBuffer ((int) std::lround (out.frame.input.width * out.renderScale),
                                        (int) std::lround (out.frame.input.height * out.renderScale));
            out.glVersion = juce::String::fromUTF8 ((const char*) juce::gl::glGetString (juce::gl::GL_VERSION));
        }
        shared->done = true;
    }, false);

    if (! pumpUntil ([&] { return shared->done.load(); }, timeoutMs) || ! shared->out.image.isValid())
        return std::nullopt;
    return std::move (shared->out);
}

std::vector<double> DrawingHarness::timeFrames (int count, int timeoutMs)
{
    struct Shared
    {
        std::atomic<bool> done { false };
        std::vector<double> ms;
    };
    auto shared = std::make_shared<Shared>();
    DrawingView* view = window.get();

    window->glContext().executeOnGLThread ([shared, view, count] (juce::OpenGLContext&)
    {
        for (int i = 0; i < count; ++i)
        {
            const auto t0 = juce::Time::getHighResolutionTicks();
            view->renderOpenGL();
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

} // namespace kelvo::test
