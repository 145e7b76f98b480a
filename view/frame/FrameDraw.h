#pragma once

#include <juce_core/juce_core.h>
#include <nanovg.h>

/** The two strokes every part of the window draws with: a line of text and a straight line.
    The top bar, the panel, the plot kit and the tabs all draw them through these, so that a
    text or a line looks the same wherever it stands. */
namespace kelvo::ui
{

/** One line of text on baseline y in a face and size, 0xRRGGBB, aligned by `align`
    (NVG_ALIGN_LEFT, NVG_ALIGN_CENTER or NVG_ALIGN_RIGHT). Leaves the face and size current.
    Returns the x where the text's advance ends. */
float drawText (NVGcontext* vg, const char* face, float size, float x, float y, const juce::String& text,
                unsigned rgb, int align);

/** drawText in the canvas's current face and size. */
float drawTextInCurrentFace (NVGcontext* vg, float x, float y, const juce::String& text, unsigned rgb, int align);

/** A straight line from (x0, y0) to (x1, y1), `width` px wide, in the given colour. */
void strokeLine (NVGcontext* vg, float x0, float y0, float x1, float y1, NVGcolor c, float width = 1);

/** strokeLine in an opaque 0xRRGGBB. */
void strokeLine (NVGcontext* vg, float x0, float y0, float x1, float y1, unsigned rgb, float width = 1);

} // namespace kelvo::ui
