/*
 * Draws one tab's plot area alone in a window and reads it back. PlotAreaView runs the same timer
 * and render-thread loop as the shell view, but its State, A-B flag and pointer come from a
 * TabScene set by the test instead of from the display. TabHarness owns the view through a
 * RenderHarness. render stores a scene, waits for frames that were drawn from it, and captures
 * one.
 */
#include "TabHarness.h"

#include "FrameGeometry.h"
#include "FrameLoop.h"
#include "ViewCanvas.h"
#include "ViewContext.h"

namespace kelvo::test
{
PlotAreaView::PlotAreaView (DrawTab draw)
    : drawTab (std::move (draw))
{
    ui::attachViewContext (context, *this, *this, 4);
    startTimerHz (30);
}

PlotAreaView::~PlotAreaView()
{
    stopTimer();
    context.detach();
}

// Takes effect at the next render that copies the scene; a frame already past its copy still draws
// the old scene.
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
        input = ui::takeFrameInput (*this, juce::Time::getMillisecondCounterHiRes());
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
    // The scene's pointer overrides whatever beginFrame took, so hover and cursors stand where the
    // test put them, and (-1, -1) means no pointer.
    whole.mouseX = s.pointer.x;
    whole.mouseY = s.pointer.y;

    ui::Frame plot = ui::plotAreaFrame (whole);
    nvgSave (vg);
    nvgTranslate (vg, ui::kPanelWidth, 0);
    // An empty DrawTab leaves a frame showing only the cleared background, with an empty hit list.
    if (drawTab)
        drawTab (plot);
    nvgRestore (vg);
    ui::finishFrame (vg, list, scale);

    {
        const juce::ScopedLock sl (lock);
        last.hits = std::move (list);
        last.uiScale = scale;
        last.pointer = s.pointer;
        last.input = in;
    }
    ++frames;
}

PlotAreaView::Published PlotAreaView::published() const
{
    const juce::ScopedLock sl (lock);
    return last;
}

namespace
{
std::unique_ptr<FrameTarget> plotAreaTarget (PlotAreaView::DrawTab drawTab, PlotAreaView*& view)
{
    // The raw view pointer is taken before ownership passes to the RenderHarness. It stays valid
    // for as long as that harness keeps the target.
    auto target = std::make_unique<OwnedViewTarget<PlotAreaView>> (std::move (drawTab));
    view = &target->view;
    return target;
}
} // namespace

// tab has no initializer of its own. It is set by plotAreaTarget while shown is being constructed.
TabHarness::TabHarness (int width, int height, PlotAreaView::DrawTab drawTab)
    : shown (plotAreaTarget (std::move (drawTab), tab), width, height)
{
}

TabHarness::~TabHarness() = default;

bool TabHarness::waitForFrames (int count, int timeoutMs)
{
    return shown.waitForFrames (count, timeoutMs);
}

std::optional<TabFrame> TabHarness::render (const TabScene& scene, int timeoutMs)
{
    tab->setScene (scene);
    // Two frames are needed because the frame in progress when the scene changed may have copied
    // the old scene. The second frame is sure to copy the new one, and the capture after it shows
    // that scene.
    if (! waitForFrames (2, timeoutMs))
        return std::nullopt;
    return shown.capture (timeoutMs);
}

} // namespace kelvo::test
