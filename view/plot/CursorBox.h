#pragma once

#include "Frame.h"
#include "FreePlace.h"
#include "Plot.h"

#include <vector>

namespace kelvo::ui
{

/** One line of a cursor readout: a label on the left and a value on the right, in one colour
    (0xRRGGBB). */
struct CursorRow
{
    juce::String label;
    juce::String value;
    unsigned colour = 0;
};

/** Where the readout box stands, from the widths of its texts: the title (T), the widest
    label (L, "sans" 11) and the widest value (V, "sans500" 11). It is max(T, L + V) + 34 wide
    and 17 per row + 26 high, at (x, y) but moved left so that it keeps 24 px from the right
    edge of an area `areaWidth` wide. It is never moved vertically. */
juce::Rectangle<float> cursorBoxArea (float areaWidth, float x, float y, float titleWidth, float labelWidth,
                                      float valueWidth, size_t rows);

/** The region a readout box may move in when its own place is taken: the plot's height, from
    the plot's left edge to 24 px before the right edge of an area `areaWidth` wide (as far as
    the box goes on its own), widened to take in the box's own place wherever that lies. */
juce::Rectangle<float> cursorBoxBounds (const Plot& plot, float areaWidth, const juce::Rectangle<float>& box);

/** The readout beside a cursor: a light rounded box with the title and one row per value,
    where cursorBoxArea puts it unless that place would lie over a text already placed in
    `taken` (a below-limit label, a curve's name): then at the nearest free place within
    cursorBoxBounds. Its place is appended to `taken`. Drawn after the curves so that it lies
    on top of the plot. */
void cursorBox (Frame& f, const Plot& plot, float x, float y, const juce::String& title,
                const std::vector<CursorRow>& rows, TakenList& taken);

} // namespace kelvo::ui
