#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

/** The arithmetic of drawing one line of text into a given width: which face a weight
    selects, how far the text shrinks, and where it is clipped. Kept apart from the drawing so
    that it can be checked without a canvas. */
namespace kelvo::ui
{

/** The face for a weight: "sans600" from 600, "sans500" from 500, else "sans". */
const char* faceForWeight (int weight);

/** The size a text is drawn at when it must fit `maxWidth`. `widthAt` measures the text at a
    given size. A text that fits keeps `size`; otherwise the factor f goes down from 1 in
    steps of 0.02 (single precision) while f > 0.8 and the text is still too wide, so the
    smallest size is 0.78 * size, and a text that is still too wide there is drawn at it and
    clipped. */
float shrunkTextSize (float size, float maxWidth, const std::function<float (float)>& widthAt);

/** The left end of a span `width` wide placed at x by a text alignment: x itself for
    NVG_ALIGN_LEFT, x - width / 2 for NVG_ALIGN_CENTER, x - width for NVG_ALIGN_RIGHT. */
float alignedLeft (float x, float width, int align);

/** The clip of a fitted text on baseline y: maxWidth wide, from 1.2 * size above the
    baseline to 0.4 * size below it (at the nominal size), placed by the alignment: x is the
    left edge (NVG_ALIGN_LEFT), the centre (NVG_ALIGN_CENTER) or the right edge
    (NVG_ALIGN_RIGHT). */
juce::Rectangle<float> fitClip (float x, float y, float maxWidth, float size, int align);

/** A text cut to `maxWidth` as `widthOf` measures it: the text itself when it fits, else its
    longest start that fits with an ellipsis (U+2026) after it, trailing spaces dropped before
    the ellipsis; empty when not even one character and the ellipsis fit. */
juce::String ellipsized (const juce::String& text, float maxWidth,
                         const std::function<float (const juce::String&)>& widthOf);

} // namespace kelvo::ui
