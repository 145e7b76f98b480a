#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

/** Where a text goes so that it is never drawn over another: the rule every floating text of
    a plot follows (curve names, below-limit labels, legends, the cursor readout). A text
    stands where its tab puts it whenever that place is free; only a text that would lie over
    an earlier one, or outside the region it belongs to, moves, and then to the nearest free
    place. Pure functions: no canvas. */
namespace kelvo::ui
{

/** Rectangles of the texts already placed in this frame, in plot-area pixels. The tab owns
    it, empty at the start of its drawing, and passes it to every placement of that frame. */
using TakenList = std::vector<juce::Rectangle<float>>;

/** Whether two rectangles overlap: each begins before the other ends on both axes and both
    have a positive width and height (rectangles that only touch do not). */
bool labelsCollide (const juce::Rectangle<float>& a, const juce::Rectangle<float>& b);

/** Whether `place` lies inside `bounds` and overlaps nothing taken. */
bool isFreePlace (const juce::Rectangle<float>& place, const TakenList& taken, const juce::Rectangle<float>& bounds);

/** The free place (isFreePlace) nearest to `wanted`: `wanted` itself when it is free, else a
    rectangle of its size moved as little as possible (straight-line distance; on equal
    distances the smaller sideways move, then the move up, wins). Nothing when no place of
    that size inside `bounds` is free.

    The nearest free place always has each edge on an edge of `bounds` or of a taken
    rectangle (or keeps the wanted coordinate), so only those positions are tried: with n
    taken rectangles, at most (2n + 3)^2 places, each checked against n rectangles. A text
    that is free where it stands costs one check. */
std::optional<juce::Rectangle<float>> nearestFreePlace (const juce::Rectangle<float>& wanted, const TakenList& taken,
                                                        const juce::Rectangle<float>& bounds);

/** The rectangle a line of text takes among the placed texts: its advance width plus 2 px on
    either side, from `size` above the baseline to 3 px below it (14 px high for 11 px text).
    x is the text's left end, centre or right end by `align` (NVG_ALIGN_LEFT, NVG_ALIGN_CENTER
    or NVG_ALIGN_RIGHT). */
juce::Rectangle<float> textPlace (float x, float baseline, float width, float size, int align);

/** Places a text whose own place is `wanted`: its nearest free place inside `bounds`, or
    `wanted` when there is no free place at all (the text is then drawn where its tab puts
    it). The place is appended to `taken`; the result is how far the text moves. */
juce::Point<float> placeText (const juce::Rectangle<float>& wanted, TakenList& taken,
                              const juce::Rectangle<float>& bounds);

} // namespace kelvo::ui
