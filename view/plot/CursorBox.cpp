/*
 * Draws the readout box beside a cursor. cursorBox measures its texts, gets the box's own place
 * from cursorBoxArea, and lets placeText shift it within cursorBoxBounds when that place is taken.
 * It then paints the rounded box, the title and one label/value row per entry.
 */
#include "CursorBox.h"

#include "FrameDraw.h"
#include "Palette.h"

#include <algorithm>

namespace kelvo::ui
{
namespace
{

// The member pointer picks which text (label or value) to measure. The font is set first because
// the width depends on the face.
float widest (NVGcontext* vg, const char* face, const std::vector<CursorRow>& rows, juce::String CursorRow::* text)
{
    setFont (vg, face, kTextLabel);
    float w = 0;
    for (const auto& row : rows)
        w = std::max (w, textWidth (vg, row.*text));
    return w;
}

} // namespace

juce::Rectangle<float> cursorBoxArea (float areaWidth, float x, float y, float titleWidth, float labelWidth,
                                      float valueWidth, size_t rows)
{
    // 34 is 10 px of padding on each side plus at least 14 px between the left-aligned label and
    // the right-aligned value.
    const float bw = std::max (titleWidth, labelWidth + valueWidth) + 34;
    // The title's baseline is 17 below the top and the first row's is 36, then one row every 17.
    // Three rows give a box 77 high.
    const float bh = 17.0f * (float) rows + 26;
    // With areaWidth 800, a box 150 wide and x 700, the box moves to 626, so it ends 24 px before
    // the right edge.
    return { std::min (x, areaWidth - bw - 24), y, bw, bh };
}

juce::Rectangle<float> cursorBoxBounds (const Plot& plot, float areaWidth, const juce::Rectangle<float>& box)
{
    // The union keeps the box's own place inside the bounds even when it lies left of the plot.
    return juce::Rectangle<float> (plot.x, plot.y, areaWidth - 24 - plot.x, plot.h).getUnion (box);
}

void cursorBox (Frame& f, const Plot& plot, float x, float y, const juce::String& title,
                const std::vector<CursorRow>& rows, TakenList& taken)
{
    NVGcontext* vg = f.vg;
    const float values = widest (vg, kFaceMedium, rows, &CursorRow::value);
    const float labels = widest (vg, kFaceRegular, rows, &CursorRow::label);
    setFont (vg, kFaceRegular, kTextLabel);
    const float titleWidth = textWidth (vg, title);
    const auto own = cursorBoxArea (f.width, x, y, titleWidth, labels, values, rows.size());
    // The box is shifted by the offset placeText gives for the taken rectangles and bounds; its
    // height and width stay the same.
    const auto box = own + placeText (own, taken, cursorBoxBounds (plot, f.width, own));
    const float bx = box.getX(), bw = box.getWidth(), bh = box.getHeight();
    y = box.getY();

    nvgBeginPath (vg);
    nvgRoundedRect (vg, bx, y, bw, bh, 4);
    nvgFillColor (vg, nvgRGBA (249, 250, 250, 242));
    nvgFill (vg);
    nvgBeginPath (vg);
    // The half-pixel inset centres the 1 px outline on whole pixels inside the fill.
    nvgRoundedRect (vg, bx + 0.5f, y + 0.5f, bw - 1, bh - 1, 4);
    nvgStrokeColor (vg, nvgRGB (211, 215, 217));
    nvgStrokeWidth (vg, 1);
    nvgStroke (vg);

    drawText (vg, kFaceRegular, kTextLabel, bx + 10, y + 17, title, kLabel, NVG_ALIGN_LEFT);
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const float base = y + 36 + 17.0f * (float) i;
        drawText (vg, kFaceRegular, kTextLabel, bx + 10, base, rows[i].label, rows[i].colour, NVG_ALIGN_LEFT);
        drawText (vg, kFaceMedium, kTextLabel, bx + bw - 10, base, rows[i].value, rows[i].colour, NVG_ALIGN_RIGHT);
    }
}

} // namespace kelvo::ui
