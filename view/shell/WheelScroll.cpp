/*
 * Turns one wheel event into a new list scroll offset, scaling stepped notches and smooth deltas
 * separately and clamping to the list's range.
 */
#include "WheelScroll.h"

#include <algorithm>

namespace kelvo::ui
{

float scrollAfterWheel (float scroll, float scrollMax, const juce::MouseWheelDetails& wheel)
{
    const float moved = wheel.isSmooth ? wheel.deltaY * kSmoothWheelStep
                                       : wheel.deltaY / kWheelNotchDelta * kWheelNotchStep;
    const float v = scroll - moved;
    return v < 0 ? 0.0f : std::max (0.0f, std::min (scrollMax, v));
}

} // namespace kelvo::ui
