#pragma once

#include "Drag.h"
#include "FrameInput.h"
#include "FrameSources.h"
#include "Hit.h"
#include "KeptPicture.h"
#include "KelvoLookAndFeel.h"
#include "LibraryRows.h"
#include "LinkOpener.h"
#include "MakerSite.h"
#include "Promo.h"
#include "UpdateChecker.h"
#include "Session.h"
#include "SlotMenus.h"
#include "TabDispatch.h"

#include <juce_opengl/juce_opengl.h>
#include <nanovg.h>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

namespace kelvo::ui
{

/** The one component inside the plug-in's editor: the whole window, drawn with nanovg on an
    OpenGL context attached to itself, one whole frame at a time on the context's render
    thread. It has no child components and paints nothing in software.

    Threads:
    - Message thread: construction and destruction, the 30 Hz timer and every input handler.
      The timer drives the Session's live measuring, takes the component's size, the pointer
      and the time on the Session's clock (under the Session's lock) and asks for a frame only
      when what the window would show differs from what its last frame showed (FrameKey), and
      on every tick while a job runs: an idle window draws nothing.
    - Render thread: the context's three callbacks. A frame copies the Session's State, the
      view's shared members and the size, pointer and clock the last tick took, under the
      lock, then draws from those copies alone without it, and publishes its hit list, UI
      scale and key under it again. It never asks the component itself, whose state belongs
      to the message thread. Frames draw into a picture kept between them (KeptPicture):
      the whole window, or only the status line's strip when nothing but its texts moved on,
      or only the search box when nothing but its caret blinked, or nothing when the context
      just asks to be shown again (an exposed window).

    The Session's lock also guards the view's shared members (the hit list, the library
    search text and scroll, the library rows and viewport of the last frame, the drag, the
    UI scale). A press is looked up in the hit list of the last finished frame (the last
    matching region wins); the first press before any frame finds nothing.

    The Session outlives the view. Several views may exist in one process; they share only
    the scanned plug-in library. */
class KelvoView : public juce::Component,
                  public juce::OpenGLRenderer,
                  private juce::Timer
{
public:
    explicit KelvoView (Session& session);
    ~KelvoView() override;

    //==============================================================================
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    bool keyPressed (const juce::KeyPress& key) override;

    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;

    //==============================================================================
    /** The region of the last finished frame's hit list under `point` (component
        coordinates), under the lock; false when there is none. */
    bool findHit (juce::Point<float> point, Hit& out) const;

    /** What the last finished frame left, copied under the lock: its hits in component
        coordinates, its UI scale, the size and pointer it was drawn for, and the pointer in
        its logical coordinates. */
    struct LastFrame
    {
        std::vector<Hit> hits;
        float uiScale = 1;
        FrameInput input;
        juce::Point<float> pointer { -1, -1 };
    };
    LastFrame lastFrame() const;

    /** Frames finished since construction; any thread. */
    int framesDrawn() const { return frames.load(); }

    /** Timer ticks since construction; any thread. */
    int ticks() const { return tickCount.load(); }

    /** Timer ticks that asked for no frame, since nothing the window shows had changed from
        the last finished frame; any thread. */
    int idleTicks() const { return idle.load(); }

    /** Frames that redrew only the status line, since nothing but its texts had changed;
        any thread. */
    int statusLineFrames() const { return statusOnly.load(); }

    /** Frames that redrew only the search box, since nothing but its caret had changed; any
        thread. */
    int searchBoxFrames() const { return searchBoxOnly.load(); }

    /** The next frame draws the whole window, even where the kept picture already shows it
        (a forced redraw; frame timing). Any thread. */
    void redrawWhole() { wholeAsked = true; }

    /** Samples per pixel of the picture the last frame drew into: the kept picture's, or
        0 when there is none and frames draw straight into the window. Any thread. */
    int pictureSamples() const { return samples.load(); }

    /** Whether nanovg is up on the context; any thread. */
    bool hasCanvas() const { return canvasReady.load(); }

    juce::OpenGLContext& glContext() { return context; }

    //==============================================================================
    /** Shows the chain menu of `chain` at the pointer; returns at once. */
    void chainMenu (int chain);

    /** Shows the slot menu of slot `slot` of `chain` at the pointer; nothing when that slot
        does not exist. Returns at once. */
    void slotMenu (int chain, int slot);

    /** Carries out what a menu item asks for: a Session edit, the hosted plug-in's window
        (nothing without a host) or the file chooser, titled in `lang`. */
    void carryOut (const MenuEdit& edit, Lang lang);

    /** Opens the plug-in file chooser for slot `slot` of `chain` (-1 appends); a previous
        chooser is closed. Returns at once. */
    void chooseFile (int chain, int slot, Lang lang);

    /** A file chosen for slot `slot` of `chain` (-1 appends): puts it there. An empty file
        (a cancelled chooser) does nothing. */
    void fileChosen (int chain, int slot, const juce::File& file);

private:
    void timerCallback() override;

    /** What a frame is drawn from, gathered now: the Session's State and the view's shared
        members under the lock, the library scan, update notice and promo title under their
        own. Any thread. */
    FrameSources gatherSources() const;

    /** A frame on the canvas that draws from `src`, its hits going to `frameHits`. */
    Frame sourcesFrame (const FrameSources& src, double renderScale, float s, std::vector<Hit>& frameHits);

    /** Draws the whole window into the bound framebuffer and returns its hit list in
        component coordinates; publishes the panel's members. Render thread. */
    std::vector<Hit> drawWhole (const FrameSources& src, double renderScale, float s);

    /** Redraws only the status line's strip of the kept picture and returns the last frame's
        hit list with the status line's hits replaced. Render thread. */
    std::vector<Hit> drawStatusLine (const FrameSources& src, double renderScale, float s);

    /** Redraws only the search box of the kept picture, where the last whole frame put it.
        Render thread. */
    void drawSearchBoxAgain (const FrameSources& src, double renderScale, float s);

    /** Carries out a press on `hit` (the Act table); the hit's param was found valid. */
    void press (const Hit& hit);

    /** The test level or channel of `hit` changed: with live measuring off and an active
        chain, the results are dropped and measured again at once. */
    void changeTestSetting (const Hit& hit);

    /** Asks the host, read under the session's lock, to show the slot's plug-in window; a
        Session without a host shows none. */
    void showSlotEditor (int chain, int slot);

    /** Asks the context for a frame now, without waiting for the next tick to notice the
        change. */
    void repaintNow() { context.triggerRepaint(); }

    //==============================================================================
    Session& session;
    State* state;                       // the Session's State, read and edited in place under the lock
    juce::CriticalSection* sessionLock; // guards the State and the members below

    std::vector<Hit> hits;              // of the last finished frame, component coordinates
    juce::String search;                // the library search text
    bool searchFocused = false;         // the search box has keyboard focus
    float libScroll = 0;                // library list scroll offset, logical pixels
    float libScrollMax = 0;             // the largest valid offset the last frame found
    float uiScale = 1;                  // of the last frame
    juce::Rectangle<float> libRect;     // the library list's viewport of the last frame, component coordinates
    /** How many library entry rows the last frame listed. Call with the session's lock held. */
    size_t libSlotCount() const { return libSlots != nullptr ? libSlots->size() : 0; }

    std::shared_ptr<const std::vector<Slot>> libSlots; // the library list's entry rows of the last frame, in list order
    LibraryRowCache libRows;            // the library list's rows per search, language and scan; render thread only
    Drag drag;
    // The background helpers stop themselves (cancel, then a bounded wait) when the view goes.
    Promo promo;                        // "QuorvexPromo": the rotating link of the status line
    UpdateChecker updates { kUpdatesAppName, versionDocumentUrl() }; // "QuorvexUpdate": the top bar's notice
    LinkOpener links;                   // opens the three links without a shell

    FrameInput input;                   // the size, pointer and clock the next frame is drawn for, taken by the timer
    FrameInput drawnInput;              // the size and pointer the last finished frame was drawn for
    juce::Point<float> drawnPointer { -1, -1 }; // the pointer as that frame saw it, logical
    std::optional<FrameKey> drawnKey;   // what the last finished frame showed; none before the first

    /** The frame the timer asked for last (message thread only). */
    struct Request
    {
        FrameKey key;                   // what it is to show
        int framesBefore = 0;           // frames finished when it was asked for
        int ticksWaited = 0;
    };
    std::optional<Request> requested;

    // The popup menus' look, one for every view of the process; open menus are dismissed
    // before it is let go.
    juce::SharedResourcePointer<KelvoLookAndFeel> lookAndFeel;
    juce::OpenGLContext context;
    NVGcontext* vg = nullptr;           // render thread only; null while no context exists
    KeptPicture picture;                // render thread only: what the window shows, kept between frames
    juce::Rectangle<float> searchBox;   // render thread only: the search box of the last whole frame, logical
    std::unique_ptr<juce::FileChooser> chooser; // the file chooser that is open, if any
    Sweep2DImages imageCache;           // render thread only

    std::atomic<bool> canvasReady { false };
    std::atomic<int> tickCount { 0 };
    std::atomic<int> frames { 0 };
    std::atomic<int> idle { 0 };
    std::atomic<int> statusOnly { 0 };
    std::atomic<int> searchBoxOnly { 0 };
    std::atomic<int> samples { 0 };
    std::atomic<bool> wholeAsked { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KelvoView)
};

} // namespace kelvo::ui
