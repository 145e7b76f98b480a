#pragma once

#include "Frame.h"

namespace kelvo::ui
{

/** The label that follows the pointer while a slot is dragged: `text` in a light box whose
    top-left corner is 12 right of and 10 above the frame's pointer, at most 220 wide for the
    text (a longer one is shrunk and clipped), drawn last so that it lies on top. */
void drawDragLabel (const Frame& f, const juce::String& text);

} // namespace kelvo::ui
