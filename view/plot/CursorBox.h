#pragma once

#include "Frame.h"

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

/** The readout beside a cursor: a light rounded box with the title and one row per value.
    Drawn after the curves so that it lies on top of the plot. */
void cursorBox (Frame& f, float x, float y, const juce::String& title, const std::vector<CursorRow>& rows);

} // namespace kelvo::ui
