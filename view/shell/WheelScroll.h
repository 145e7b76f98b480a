#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The library list's scrolling by the mouse wheel. */
namespace kelvo::ui
{

/** Logical pixels the list moves per notch of a stepped wheel, and per unit of a smooth
    (trackpad) wheel's delta. */
inline constexpr float kWheelNotchStep = 80.0f;
inline constexpr float kSmoothWheelStep = 160.0f;

/** The delta the framework reports for one notch of a stepped wheel on this platform. On
    Linux it reports 50/256 per notch, so an unscaled step would move the list a fifth of a
    notch; elsewhere one notch is taken as 1. */
#if JUCE_LINUX || JUCE_BSD
inline constexpr float kWheelNotchDelta = 50.0f / 256.0f;
#else
inline constexpr float kWheelNotchDelta = 1.0f;
#endif

/** The scroll offset after `wheel` moved the list from `scroll`: down the list for a
    negative deltaY, by kWheelNotchStep per notch of a stepped wheel and by kSmoothWheelStep
    per unit of a smooth one, kept within 0..`scrollMax` (0 when the limit is negative). */
float scrollAfterWheel (float scroll, float scrollMax, const juce::MouseWheelDetails& wheel);

} // namespace kelvo::ui
