/*
 * Draws the dragged slot's label beside the pointer: a translucent rounded box with a one-pixel
 * outline, and the text fitted inside it.
 */
#include "DragLabel.h"

#include "FrameDraw.h"
#include "Palette.h"

#include <algorithm>

namespace kelvo::ui
{

void drawDragLabel (const Frame& f, const juce::String& text)
{
    NVGcontext* vg = f.vg;
    setFont (vg, kFaceMedium, kTextBody);
    const float t = textWidth (vg, text);

    const float x = f.mouseX + 12, y = f.mouseY - 10;
    // The box is the text's width, capped at 220, plus 10 on each side; a 300-wide text gets a
    // 240-wide box, and fit shrinks and clips it.
    const float w = std::min (t, 220.0f) + 20;
    nvgBeginPath (vg);
    nvgRoundedRect (vg, x, y, w, 22, 4);
    nvgFillColor (vg, nvgRGBA (249, 250, 250, 235));
    nvgFill (vg);
    nvgBeginPath (vg);
    nvgRoundedRect (vg, x + 0.5f, y + 0.5f, w - 1, 21, 4);
    nvgStrokeWidth (vg, 1);
    nvgStrokeColor (vg, colour (kLabel));
    nvgStroke (vg);

    f.fit (x + 10, y + 15, w - 20, text, kTextBody, 500, kInk, NVG_ALIGN_LEFT);
}

} // namespace kelvo::ui
