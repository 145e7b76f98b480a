#pragma once

#include "Act.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

namespace kelvo::ui
{

/** One clickable region of a frame. While the frame is drawn `area` is in the frame's
    logical coordinates; the finished list is scaled by the frame's UI scale into component
    coordinates. The last matching region of a list wins a press. */
struct Hit
{
    juce::Rectangle<float> area;
    Act act = Act::Tab;
    int32_t param = 0;
};

} // namespace kelvo::ui
