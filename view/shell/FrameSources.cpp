/*
 * Reduces what a frame draws from to a comparable key, and from the last drawn key and a new one
 * decides how much of the kept picture to redraw. frameKey runs the same A-B substitution and
 * status items as the frame, so the key holds the texts as written rather than the raw clock.
 * partsToDraw sets the time-driven marks aside, compares the rest, and falls back to a whole frame
 * on any other difference.
 */
#include "FrameSources.h"

#include "FrameContent.h"
#include "StatusLine.h"

namespace kelvo::ui
{

PanelInput FrameSources::panelInput() const
{
    // Going through int64 makes the clock wrap modulo 2^32 rather than converting the double
    // straight to an unsigned type.
    return { search, searchFocused, libScroll, drag.origin, drag.started, (juce::uint32) (juce::int64) input.nowMs };
}

bool FrameKey::operator== (const FrameKey& o) const
{
    // Every field takes part; a field left out would let its change go undrawn.
    return width == o.width && height == o.height && mouse == o.mouse && statusTexts == o.statusTexts
        && search == o.search && searchFocused == o.searchFocused && caret == o.caret && libScroll == o.libScroll
        && drag == o.drag && libraryGeneration == o.libraryGeneration && updateAvailable == o.updateAvailable
        && updateLatest == o.updateLatest && promoTitle == o.promoTitle && state == o.state;
}

FrameKey frameKey (const FrameSources& sources)
{
    FrameKey key;
    key.state = sources.state;
    key.width = sources.input.width;
    key.height = sources.input.height;
    key.mouse = sources.input.mouse;

    // The status line reads the State as the frame shows it, with A-B in chain A's place.
    State shown = sources.state;
    substituteDifference (shown);
    for (const auto& item : statusItems (shown, sources.input.nowMs))
        key.statusTexts.add (item.text);

    const auto panel = sources.panelInput();
    key.search = sources.search;
    key.searchFocused = sources.searchFocused;
    // The caret's blink state enters the key, not the time that drives it.
    key.caret = searchCaretShown (panel);
    key.libScroll = sources.libScroll;
    key.drag = sources.drag;
    key.libraryGeneration = sources.library.generation;
    key.updateAvailable = sources.notice.available;
    key.updateLatest = sources.notice.latest;
    key.promoTitle = sources.promoTitle;
    return key;
}

FrameParts partsToDraw (const std::optional<FrameKey>& drawn, const FrameKey& now)
{
    FrameParts parts;
    if (! drawn.has_value())
    {
        parts.whole = true;
        return parts;
    }
    parts.statusLine = drawn->statusTexts != now.statusTexts || drawn->promoTitle != now.promoTitle;
    parts.searchBox = drawn->caret != now.caret;

    // The copy takes the three time-driven fields from now, so everything else compares on its
    // own.
    auto withNewMarks = *drawn;
    withNewMarks.statusTexts = now.statusTexts;
    withNewMarks.promoTitle = now.promoTitle;
    withNewMarks.caret = now.caret;
    // Only the age text changed, no drag: {false, true, false}. The same change during a drag: a
    // whole frame.
    if (withNewMarks != now || ((parts.statusLine || parts.searchBox) && now.drag.started))
        parts = { true, false, false };
    return parts;
}

} // namespace kelvo::ui
