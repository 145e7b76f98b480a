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
#include "Palette.h"
#include "Panel.h"
#include "StatusLine.h"
#include "TopBar.h"
#include "ViewCanvas.h"
#include "ViewContext.h"

#include <cmath>

namespace kelvo::ui
{

KelvoView::KelvoView (Session& s)
    : session (s),
      state (&s),
      sessionLock (&s.lock)
{
    // The picture is multisampled in a framebuffer of the view's own (KeptPicture), which
    // is resolved onto the window's framebuffer: that one needs no samples of its own.
    attachViewContext (context, *this, *this, 0);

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
    picture.release();
    if (vg != nullptr)
        imageCache.close (vg);
    closeCanvas (vg);
    canvasReady = false;
}

void KelvoView::timerCallback()
{
    session.tick();
    ++tickCount;
    {
        const juce::ScopedLock sl (*sessionLock);
        // The result's age is read on the clock its time was written with.
        input = takeFrameInput (*this, session.clock());
    }

    // A frame only when what it would show differs from what the last one showed; while a
    // job runs, every tick.
    const auto sources = gatherSources();
    auto key = frameKey (sources);
    bool changed = true;
    {
        const juce::ScopedLock sl (*sessionLock);
        changed = ! drawnKey.has_value() || *drawnKey != key;
    }
    if (! changed && sources.state.status.isEmpty())
    {
        ++idle;
        return;
    }
    // A frame slower than a tick is still being drawn when the next tick comes: the same
    // change is not asked for twice, unless the frame never came (the context may drop a
    // request while it is not ready).
    const int drawn = frames.load();
    if (changed && requested.has_value() && requested->key == key && requested->framesBefore == drawn
        && ++requested->ticksWaited < 10)
        return;
    requested = Request { std::move (key), drawn, 0 };
    context.triggerRepaint();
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

    const auto src = gatherSources();
    const auto key = frameKey (src);
    const FrameInput& in = src.input;
    const double r = context.getRenderingScale();
    const bool askedWhole = wholeAsked.exchange (false);

    // Frames draw into the kept picture, which then goes onto the window; without one (a
    // context that cannot make it) each frame draws the whole window straight into it.
    const bool kept = ! in.empty() && picture.bind ((int) std::lround (in.width * r), (int) std::lround (in.height * r));
    if (in.empty())
    {
        clearCanvas (in, r);
        return; // no tick has measured the component yet
    }

    std::optional<FrameKey> shown;
    {
        const juce::ScopedLock sl (*sessionLock);
        shown = drawnKey;
    }
    auto parts = partsToDraw (shown, key);
    if (! kept || ! picture.holdsFrame() || askedWhole)
        parts = { true, false, false };

    const float s = ui::uiScale ((float) in.width, (float) in.height);
    std::optional<std::vector<Hit>> list;
    if (parts.whole)
    {
        list = drawWhole (src, r, s);
        picture.setHoldsFrame (kept);
    }
    else
    {
        if (parts.searchBox)
        {
            drawSearchBoxAgain (src, r, s);
            ++searchBoxOnly;
        }
        if (parts.statusLine)
        {
            list = drawStatusLine (src, r, s);
            ++statusOnly;
        }
    }
    if (kept)
        picture.show();
    samples = kept ? picture.samples() : 0;

    {
        const juce::ScopedLock sl (*sessionLock);
        if (list.has_value())
            hits = std::move (*list);
        uiScale = s;
        drawnInput = in;
        drawnPointer = framePointer (in.mouse, s, devNoMouse());
        drawnKey = key;
    }
    ++frames;
}

Frame KelvoView::sourcesFrame (const FrameSources& src, double r, float s, std::vector<Hit>& frameHits)
{
    Frame f = beginFrame (vg, src.input, s, r, devNoMouse(), frameHits);
    f.st = src.state;
    f.diff = substituteDifference (f.st);
    return f;
}

std::vector<Hit> KelvoView::drawWhole (const FrameSources& src, double r, float s)
{
    const FrameInput& in = src.input;
    clearCanvas (in, r);
    std::vector<Hit> list;
    Frame f = sourcesFrame (src, r, s, list);

    drawTop (f, src.notice);

    const PanelInput panelIn = src.panelInput();
    const auto panelOut = drawPanel (f, panelIn, libRows, src.library);
    searchBox = panelOut.searchBox;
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

    finishFrame (vg, list, s);
    return list;
}

std::vector<Hit> KelvoView::drawStatusLine (const FrameSources& src, double r, float s)
{
    // Nothing but the status line draws in the bottom strip of the window, so clearing that
    // strip and drawing the line again gives the pixels of a whole frame.
    const FrameInput& in = src.input;
    const int w = (int) std::lround (in.width * r), h = (int) std::lround (in.height * r);
    const int rows = (int) std::ceil (kStatusHeight * s * r);
    picture.clearArea ({ 0, h - rows, w, rows }, kClear);

    std::vector<Hit> statusHits;
    Frame f = sourcesFrame (src, r, s, statusHits);
    drawStatus (f, { in.nowMs, src.promoTitle });
    finishFrame (vg, statusHits, s);

    // The rest of the hit list is the last whole frame's: the status line pushes the last
    // hits of a frame, the promo link, so those are the ones replaced.
    std::vector<Hit> list;
    {
        const juce::ScopedLock sl (*sessionLock);
        list = hits;
    }
    while (! list.empty() && list.back().act == Act::PromoLink)
        list.pop_back();
    list.insert (list.end(), statusHits.begin(), statusHits.end());
    return list;
}

void KelvoView::drawSearchBoxAgain (const FrameSources& src, double r, float s)
{
    // The panel draws nothing within 2 px of its search box, which stands on the window's
    // background: clearing the box with that margin and drawing it again gives the pixels
    // of a whole frame. Its hit is the same as before.
    const auto area = (searchBox.expanded (2) * (float) (s * r)).getSmallestIntegerContainer();
    picture.clearArea (area, kClear);

    std::vector<Hit> unused;
    Frame f = sourcesFrame (src, r, s, unused);
    drawSearchBox (f, searchBox, src.panelInput());
    finishFrame (vg, unused, s);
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
