#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kelvo::test
{

/** What the display shows in `area` (screen coordinates), read back from the X server: the
    pixels a person sees, whatever frame put them there. Invalid when the display cannot be
    read. */
juce::Image screenPixels (juce::Rectangle<int> area);

/** Render thread, the context current: returns once the frames this context has shown so
    far are on the display (its drawing finished, and every request it made to the X server,
    the shown pictures among them, taken by the server). */
void finishOnDisplay();

} // namespace kelvo::test
