#pragma once

#include "Frame.h"
#include "LibraryRows.h"
#include "LibraryStore.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace kelvo::ui
{

/** The view's members the panel reads, copied by the caller under the view's lock before
    the panel is drawn. */
struct PanelInput
{
    juce::String search;          // the library search text as typed
    bool searchFocused = false;   // the search box has keyboard focus
    float libScroll = 0;          // the list's scroll offset asked for, logical pixels
    int dragOrigin = 0;           // the drag in progress: 0 none, 1 a library row, 2 a chain slot
    bool dragStarted = false;     // the pointer has moved far enough for the drag to count
    juce::uint32 nowMs = 0;       // the millisecond counter now: the search caret blinks by it
};

/** Whether the search box shows its caret: while it has the focus, on for 530 ms and off for
    530 ms by `nowMs`. */
bool searchCaretShown (const PanelInput& in);

/** Draws the search box alone where `area` (a PanelOutput's searchBox) says: what a frame
    whose only change is the caret redraws, after clearing the box and its margin to the
    window's background. Render thread. */
void drawSearchBox (Frame& f, juce::Rectangle<float> area, const PanelInput& in);

/** What the panel leaves for the input handlers, published by the caller under the view's
    lock after the frame. */
struct PanelOutput
{
    std::shared_ptr<const std::vector<Slot>> libSlots; // the Slot of each library entry row, in list order;
                                                       // Act::LibraryRow's param indexes it
    float libScroll = 0;                  // the scroll offset drawn, within 0..libScrollMax
    float libScrollMax = 0;               // the largest scroll offset the list allows
    juce::Rectangle<float> libViewport;   // the list's viewport in the frame's logical coordinates;
                                          // times the frame's UI scale gives component coordinates
    juce::Rectangle<float> searchBox;     // the search box, logical coordinates; nothing else is
                                          // drawn within 2 px of it
};

/** Draws the left panel (x 0 to 260 between the top bar and the status line): in the
    plug-in a row choosing the chain that plays, then chains A and B with six rows each, then
    the plug-in library with its search box and its list, scrolled by `in.libScroll` clamped
    to the list. Pushes its hits in this order: the two playing segments, per chain its
    header and per row the row, remove, bypass, window and label buttons, then the search
    box and one hit per visible library entry.

    The list comes from `rows`, which makes it again only when the search text, the language
    or the library's scan changed, so a frame costs the same however many plug-ins are
    installed. `library` is the last finished scan (LibraryStore::latest); the panel never
    scans. Render thread; takes no lock. */
PanelOutput drawPanel (Frame& f, const PanelInput& in, LibraryRowCache& rows, const LibrarySnapshot& library);

} // namespace kelvo::ui
