#include "KelvoView.h"
#include "MenuPreview.h"

#include "DevAids.h"
#include "DragLabel.h"
#include "FrameContent.h"
#include "FrameGeometry.h"
#include "FrameLoop.h"
#include "FrameSources.h"
#include "HitParams.h"
#include "LibraryStore.h"
#include "Panel.h"
#include "StatusLine.h"
#include "TopBar.h"
#include "ViewCanvas.h"
#include "ViewContext.h"

namespace kelvo::ui
{

KelvoView::KelvoView (Session& s)
    : session (s),
      state (&s),
      sessionLock (&s.lock)
{
    attachViewContext (context, *this, *this);

    // The installed plug-ins are scanned once per process, on a thread of their own: a frame
    // lists what the last finished scan found and never waits for a folder walk.
    libraryStore().scanOnce();

    // Each starts its thread only when its last successful fetch is old enough.
    promo.start();
    updates.start (kRunningVersion);

    search = devSearchText();

    // A developer's picture of a popup menu in the session's language, drawn by the menus'
    // look; a file that cannot be opened is left alone.
    if (const auto preview = devMenuPreviewFile(); preview.isNotEmpty())
    {
        Lang lang = kRussian;
        {
            const juce::ScopedLock sl (*sessionLock);
            lang = state->lang;
        }
        writeMenuPreview (lookAndFeel.get(), lang, juce::File::getCurrentWorkingDirectory().getChildFile (preview));
    }

    setWantsKeyboardFocus (true);
    startTimerHz (30);
}

KelvoView::~KelvoView()
{
    juce::PopupMenu::dismissAllActiveMenus();
    stopTimer();
    // Closes the context on its render thread (openGLContextClosing runs there) and waits for
    // it: no frame of this view runs after this line.
    context.detach();
}

//==============================================================================
void KelvoView::newOpenGLContextCreated()
{
    vg = openCanvas();
    canvasReady = vg != nullptr;
}

void KelvoView::openGLContextClosing()
{
    if (vg != nullptr)
        imageCache.close (vg);
    closeCanvas (vg);
    canvasReady = false;
}

void KelvoView::timerCallback()
{
    session.tick();
    {
        const juce::ScopedLock sl (*sessionLock);
        input = takeFrameInput (*this);
    }

    // A frame only when what it would show differs from what the last one showed; while a
    // job runs, every tick.
    const auto sources = gatherSources();
    const auto key = frameKey (sources);
    bool changed = true;
    {
        const juce::ScopedLock sl (*sessionLock);
        changed = ! drawnKey.has_value() || *drawnKey != key;
    }
    if (changed || sources.state.status.isNotEmpty())
        context.triggerRepaint();
    else
        ++idle;
}

FrameSources KelvoView::gatherSources() const
{
    FrameSources src;
    {
        const juce::ScopedLock sl (*sessionLock);
        src.state = *state;
        src.input = input;
        src.search = search;
        src.searchFocused = searchFocused;
        src.libScroll = libScroll;
        src.drag = drag;
    }
    // Each of these takes its own lock, never while the Session's is held.
    src.library = libraryStore().latest();
    const auto notice = updates.notice();
    src.notice = { notice.available, notice.latest };
    src.promoTitle = promo.item().title;
    return src;
}

void KelvoView::renderOpenGL()
{
    if (vg == nullptr)
        return;

    auto src = gatherSources();
    const auto key = frameKey (src);
    const FrameInput in = src.input;

    const double r = context.getRenderingScale();
    clearCanvas (in, r);
    if (in.empty())
        return; // no tick has measured the component yet

    const float s = ui::uiScale ((float) in.width, (float) in.height);
    std::vector<Hit> list;
    Frame f = beginFrame (vg, in, s, r, devNoMouse(), list);
    f.st = std::move (src.state);
    f.diff = substituteDifference (f.st);

    drawTop (f, src.notice);

    const PanelInput panelIn = src.panelInput();
    const auto panelOut = drawPanel (f, panelIn, libRows, src.library);
    {
        const juce::ScopedLock sl (*sessionLock);
        libSlots = panelOut.libSlots;
        if (libScroll == panelIn.libScroll) // a wheel turn during the frame is kept
            libScroll = panelOut.libScroll;
        libScrollMax = panelOut.libScrollMax;
        libRect = panelOut.libViewport * s;
    }

    drawPlotArea (f, imageCache);
    drawStatus (f, { in.nowMs, src.promoTitle });

    if (src.drag.started)
        drawDragLabel (f, dragLabelText (src.drag.slot, f.st.lang));

    const juce::Point<float> pointer { f.mouseX, f.mouseY };
    finishFrame (vg, list, s);

    {
        const juce::ScopedLock sl (*sessionLock);
        hits = std::move (list);
        uiScale = s;
        drawnInput = in;
        drawnPointer = pointer;
        drawnKey = key;
    }
    ++frames;
}

//==============================================================================
bool KelvoView::findHit (juce::Point<float> point, Hit& out) const
{
    const juce::ScopedLock sl (*sessionLock);
    if (const auto found = ui::findHit (hits, point))
    {
        out = *found;
        return true;
    }
    return false;
}

KelvoView::LastFrame KelvoView::lastFrame() const
{
    const juce::ScopedLock sl (*sessionLock);
    return { hits, uiScale, drawnInput, drawnPointer };
}

} // namespace kelvo::ui
