#include "TabHarness.h"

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

PlotAreaView::PlotAreaView (DrawTab draw)
    : drawTab (std::move (draw))
{
    ui::attachViewContext (context, *this, *this);
    startTimerHz (30);
}

PlotAreaView::~PlotAreaView()
{
    stopTimer();
    context.detach();
}

void PlotAreaView::setScene (const TabScene& s)
{
    const juce::ScopedLock sl (lock);
    scene = s;
}

void PlotAreaView::newOpenGLContextCreated()
{
    vg = ui::openCanvas();
}

void PlotAreaView::openGLContextClosing()
{
    ui::closeCanvas (vg);
}

void PlotAreaView::timerCallback()
{
    {
        const juce::ScopedLock sl (lock);
        input = ui::takeFrameInput (*this);
    }
    context.triggerRepaint();
}

void PlotAreaView::renderOpenGL()
{
    if (vg == nullptr)
        return;

    ui::FrameInput in;
    TabScene s;
    {
        const juce::ScopedLock sl (lock);
        in = input;
        s = scene;
    }
    const double r = context.getRenderingScale();
    ui::clearCanvas (in, r);
    if (in.empty())
        return;

    const float scale = ui::uiScale ((float) in.width, (float) in.height);
    std::vector<ui::Hit> list;
    ui::Frame whole = ui::beginFrame (vg, in, scale, r, true, list);
    whole.st = s.st;
    whole.diff = s.diff;
    whole.mouseX = s.pointer.x;
    whole.mouseY = s.pointer.y;

    ui::Frame plot = ui::plotAreaFrame (whole);
    nvgSave (vg);
    nvgTranslate (vg, ui::kPanelWidth, 0);
    if (drawTab)
        drawTab (plot);
    nvgRestore (vg);
    ui::finishFrame (vg, list, scale);

    {
        const juce::ScopedLock sl (lock);
        last.hits = std::move (list);
        last.uiScale = scale;
        last.input = in;
    }
    ++frames;
}

PlotAreaView::Published PlotAreaView::published() const
{
    const juce::ScopedLock sl (lock);
    return last;
}

TabHarness::TabHarness (int width, int height, PlotAreaView::DrawTab drawTab)
    : tab (std::make_unique<PlotAreaView> (std::move (drawTab)))
{
    tab->setSize (width, height);
    tab->addToDesktop (0);
    tab->setTopLeftPosition (0, 0);
    tab->setVisible (true);
}

TabHarness::~TabHarness()
{
    tab.reset();
}

bool TabHarness::waitForFrames (int count, int timeoutMs)
{
    const int start = tab->framesDrawn();
    return pumpUntil ([&] { return tab->framesDrawn() >= start + count; }, timeoutMs);
}

std::optional<TabFrame> TabHarness::render (const TabScene& scene, int timeoutMs)
{
    tab->setScene (scene);
    if (! waitForFrames (2, timeoutMs))
        return std::nullopt;

    struct Shared
    {
        std::atomic<bool> done { false };
        TabFrame out;
    };
    auto shared = std::make_shared<Shared>();
    PlotAreaView* view = tab.get();
    tab->glContext().executeOnGLThread ([shared, view] (juce::OpenGLContext& context)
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
        }
        shared->done = true;
    }, false);

    if (! pumpUntil ([&] { return shared->done.load(); }, timeoutMs) || ! shared->out.image.isValid())
        return std::nullopt;
    return std::move (shared->out);
}

} // namespace kelvo::test
