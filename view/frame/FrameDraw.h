#pragma once

#include <juce_core/juce_core.h>
#include <nanovg.h>

/** What every part of the window draws with: a line of text, text wrapped into a box, a
    straight line and the plain shapes (rectangles, rounded ones, circles). The top bar, the
    panel, the plot kit and the tabs all draw them through these, so that a text or a shape
    looks the same wherever it stands. The panel's small icons are in Icons.h. */
namespace kelvo::ui
{

// The faces, under the names Fonts.h registers them with.
inline constexpr const char* kFaceRegular = "sans";
inline constexpr const char* kFaceMedium = "sans500";
inline constexpr const char* kFaceSemibold = "sans600";
inline constexpr const char* kFaceMono = "mono";

// The window's text sizes in logical pixels, smallest first.
inline constexpr float kTextCode = 9.5f;   // the monospaced details of a check
inline constexpr float kTextSmall = 10;    // axis labels, notes and hints
inline constexpr float kTextLabel = 11;    // controls, captions, the status line
inline constexpr float kTextBody = 12;     // readouts and values
inline constexpr float kTextEmphasis = 13; // titles, list rows, buttons
inline constexpr float kTextHeading = 14;  // chain letters and headings

/** Makes `face` at `size` the canvas's current font, for measuring or for
    drawTextInCurrentFace. */
void setFont (NVGcontext* vg, const char* face, float size);

/** One line of text on baseline y in a face and size, 0xRRGGBB, aligned by `align`
    (NVG_ALIGN_LEFT, NVG_ALIGN_CENTER or NVG_ALIGN_RIGHT). Leaves the face and size current.
    Returns the x where the text's advance ends. */
float drawText (NVGcontext* vg, const char* face, float size, float x, float y, const juce::String& text,
                unsigned rgb, int align);

/** drawText in the canvas's current face and size. */
float drawTextInCurrentFace (NVGcontext* vg, float x, float y, const juce::String& text, unsigned rgb, int align);

/** drawTextInCurrentFace in any colour, translucent ones included. */
float drawTextInCurrentFace (NVGcontext* vg, float x, float y, const juce::String& text, NVGcolor c, int align);

/** Text wrapped into lines at most `width` wide (a width below 1 wraps into 1), from the
    box's top-left corner (x, top), in a face and size, each line `lineHeight` times the size
    below the one before, 0xRRGGBB. Returns the bottom of the last line. Leaves the face and
    size current, the line height at 1 and the alignment left and top. */
float drawWrappedText (NVGcontext* vg, const char* face, float size, float lineHeight, float x, float top, float width,
                       const juce::String& text, unsigned rgb);

/** A straight line from (x0, y0) to (x1, y1), `width` px wide, in the given colour. */
void strokeLine (NVGcontext* vg, float x0, float y0, float x1, float y1, NVGcolor c, float width = 1);

/** strokeLine in an opaque 0xRRGGBB. */
void strokeLine (NVGcontext* vg, float x0, float y0, float x1, float y1, unsigned rgb, float width = 1);

/** A filled rectangle (x, y, w, h). */
void fillRect (NVGcontext* vg, float x, float y, float w, float h, NVGcolor c);

/** A filled rectangle with corners of radius r. */
void fillRoundedRect (NVGcontext* vg, float x, float y, float w, float h, float r, NVGcolor c);

/** A box (x, y, w, h) with corners of radius r, filled and outlined 1 px wide as one shape
    placed on half pixels (x + 0.5, y + 0.5, w - 1, h - 1), so that the outline covers the
    box's edge pixels. */
void drawOutlinedBox (NVGcontext* vg, float x, float y, float w, float h, float r, NVGcolor fill, NVGcolor outline);

/** A filled circle of radius r around (cx, cy). */
void fillCircle (NVGcontext* vg, float cx, float cy, float r, NVGcolor c);

} // namespace kelvo::ui
