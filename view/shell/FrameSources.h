#pragma once

#include "Drag.h"
#include "FrameInput.h"
#include "LibraryStore.h"
#include "Panel.h"
#include "State.h"
#include "TopBar.h"

#include <juce_core/juce_core.h>

#include <optional>

/** What a frame of the view is drawn from, and what of it decides the frame's pixels.

    A frame gathers its sources at its start and draws from them alone: the Session's State,
    the size, pointer and clock the last timer tick took, the view's own members (library
    search, scroll, drag), the library scan, the update notice and the promo title. Each tick
    gathers the same and compares their key with the key of the last drawn frame: equal keys
    draw equal pixels, so an unchanged key needs no frame and what the window shows stays
    exactly what a new frame would draw. */
namespace kelvo::ui
{

struct FrameSources
{
    State state;                    // the Session's State, before the A-B substitution
    FrameInput input;               // size, pointer and clock of the last tick
    juce::String search;            // the library search text
    bool searchFocused = false;
    float libScroll = 0;            // the library list's scroll offset asked for
    Drag drag;
    LibrarySnapshot library;        // the last finished scan
    UpdateNotice notice;            // the top bar's update notice
    juce::String promoTitle;        // the status line's link; empty: none

    /** What the panel is drawn from: the view's members and the tick's clock (the caret). */
    PanelInput panelInput() const;
};

/** The part of a frame's sources that its pixels depend on. Time enters only as the texts
    and marks it changes (the status line's texts, among them the result's age as written,
    and the search caret), so a clock that moves on changes the key only when one of them
    changes. The pointer counts whole points, as the frame reads it. */
struct FrameKey
{
    State state;
    int width = 0, height = 0;
    juce::Point<int> mouse;
    juce::StringArray statusTexts;  // left to right, as the status line writes them
    juce::String search;
    bool searchFocused = false;
    bool caret = false;
    float libScroll = 0;
    Drag drag;
    uint64_t libraryGeneration = 0;
    bool updateAvailable = false;
    juce::String updateLatest;
    juce::String promoTitle;

    bool operator== (const FrameKey& o) const;
    bool operator!= (const FrameKey& o) const { return ! operator== (o); }
};

FrameKey frameKey (const FrameSources& sources);

/** What a frame must draw of a picture that shows one key, to show another. None of them:
    show the kept picture again. */
struct FrameParts
{
    bool whole = false;       // anything but the two below changed, or nothing was drawn yet
    bool statusLine = false;  // the status line's texts (the result's age, the promo link): its strip
    bool searchBox = false;   // the search box's caret blinked: the box

    bool operator== (const FrameParts& o) const
    {
        return whole == o.whole && statusLine == o.statusLine && searchBox == o.searchBox;
    }
};

/** The parts that changed from `drawn` to `now`: the status line and the search box alone
    when nothing but their time-driven marks changed and no dragged label (which follows the
    pointer anywhere) lies over the picture; otherwise the whole. */
FrameParts partsToDraw (const std::optional<FrameKey>& drawn, const FrameKey& now);

} // namespace kelvo::ui
