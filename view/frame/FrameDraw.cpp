/*
 * Turns nanovg's stateful calls into the window's text and shape primitives. The text functions
 * set the font, then pass to drawTextInCurrentFace, which sets the fill and alignment and draws.
 * The 0xRRGGBB overloads convert through colour() at alpha 255 and forward to the NVGcolor
 * versions. Each shape starts a fresh path, and the font, fill, stroke and alignment it sets stay
 * on the context for whatever is drawn next.
 */
#include "FrameDraw.h"

#include "Palette.h"

#include <algorithm>

namespace kelvo::ui
{

void setFont (NVGcontext* vg, const char* face, float size)
{
    nvgFontFace (vg, face);
    nvgFontSize (vg, size);
}

float drawText (NVGcontext* vg, const char* face, float size, float x, float y, const juce::String& text,
                unsigned rgb, int align)
{
    setFont (vg, face, size);
    // Going through setFont is what leaves the face and size current after the call.
    return drawTextInCurrentFace (vg, x, y, text, rgb, align);
}

float drawTextInCurrentFace (NVGcontext* vg, float x, float y, const juce::String& text, unsigned rgb, int align)
{
    return drawTextInCurrentFace (vg, x, y, text, colour (rgb), align);
}

float drawTextInCurrentFace (NVGcontext* vg, float x, float y, const juce::String& text, NVGcolor c, int align)
{
    nvgFillColor (vg, c);
    // The baseline bit is always added, so callers pass only a horizontal flag; NVG_ALIGN_CENTER
    // becomes centre plus baseline.
    nvgTextAlign (vg, align | NVG_ALIGN_BASELINE);
    // A null end pointer makes nanovg read up to the string's terminator.
    return nvgText (vg, x, y, text.toRawUTF8(), nullptr);
}

float drawWrappedText (NVGcontext* vg, const char* face, float size, float lineHeight, float x, float top, float width,
                       const juce::String& text, unsigned rgb)
{
    // A box too narrow for anything still wraps into a sliver rather than handing the line
    // breaker a width of nothing.
    const float boxWidth = std::max (width, 1.0f);
    // The pointer belongs to `text`, which is a const reference held for the whole call, so it
    // serves both the drawing and the measuring below.
    const char* utf8 = text.toRawUTF8();
    setFont (vg, face, size);
    nvgTextLineHeight (vg, lineHeight);
    nvgTextAlign (vg, NVG_ALIGN_LEFT | NVG_ALIGN_TOP);
    nvgFillColor (vg, colour (rgb));
    nvgTextBox (vg, x, top, boxWidth, utf8, nullptr);
    float bounds[4] = { 0, 0, 0, 0 };
    // Measured with the same width, font, line height and alignment as the drawing, so bounds[3]
    // (the bottom y) matches what was drawn.
    nvgTextBoxBounds (vg, x, top, boxWidth, utf8, nullptr, bounds);
    // Reset so a later nvgTextBox elsewhere does not inherit this call's spacing.
    nvgTextLineHeight (vg, 1.0f);
    return bounds[3];
}

void strokeLine (NVGcontext* vg, float x0, float y0, float x1, float y1, NVGcolor c, float width)
{
    // Beginning a new path drops any earlier one, so only this segment is stroked.
    nvgBeginPath (vg);
    nvgMoveTo (vg, x0, y0);
    nvgLineTo (vg, x1, y1);
    nvgStrokeWidth (vg, width);
    nvgStrokeColor (vg, c);
    nvgStroke (vg);
}

void strokeLine (NVGcontext* vg, float x0, float y0, float x1, float y1, unsigned rgb, float width)
{
    strokeLine (vg, x0, y0, x1, y1, colour (rgb), width);
}

void fillRect (NVGcontext* vg, float x, float y, float w, float h, NVGcolor c)
{
    nvgBeginPath (vg);
    nvgRect (vg, x, y, w, h);
    nvgFillColor (vg, c);
    nvgFill (vg);
}

void fillRoundedRect (NVGcontext* vg, float x, float y, float w, float h, float r, NVGcolor c)
{
    nvgBeginPath (vg);
    nvgRoundedRect (vg, x, y, w, h, r);
    nvgFillColor (vg, c);
    nvgFill (vg);
}

void drawOutlinedBox (NVGcontext* vg, float x, float y, float w, float h, float r, NVGcolor fill, NVGcolor outline)
{
    nvgBeginPath (vg);
    // A 1 px stroke is centred on its path, so insetting by half a pixel keeps it inside the box:
    // for x 10 and w 20 the path runs 10.5 to 29.5 and the stroke covers 10 to 30.
    nvgRoundedRect (vg, x + 0.5f, y + 0.5f, w - 1, h - 1, r);
    nvgFillColor (vg, fill);
    nvgFill (vg);
    // The same path is filled first, then stroked, so the outline is drawn over the fill's edge.
    nvgStrokeWidth (vg, 1);
    nvgStrokeColor (vg, outline);
    nvgStroke (vg);
}

void fillCircle (NVGcontext* vg, float cx, float cy, float r, NVGcolor c)
{
    nvgBeginPath (vg);
    nvgCircle (vg, cx, cy, r);
    nvgFillColor (vg, c);
    nvgFill (vg);
}

} // namespace kelvo::ui
