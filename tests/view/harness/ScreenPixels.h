#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kelvo::test
{

/** What the display shows in `area` (screen coordinates), read back from the X server: the
    pixels a person sees, whatever frame put them there. Invalid when the display cannot be
    read. */
juce::Image screenPixels (juce::Rectangle<int> area);

} // namespace kelvo::test
