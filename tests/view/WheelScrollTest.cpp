// The library list's wheel scrolling: a notch of a stepped wheel moves it a whole step
// whatever delta the platform reports per notch, a smooth wheel by its delta, and never
// beyond the limits of the last frame.
#include "WheelScroll.h"

#include <gtest/gtest.h>

namespace kelvo::test
{
namespace
{

juce::MouseWheelDetails wheel (float deltaY, bool smooth)
{
    juce::MouseWheelDetails w {};
    w.deltaX = 0;
    w.deltaY = deltaY;
    w.isReversed = false;
    w.isSmooth = smooth;
    w.isInertial = false;
    return w;
}

TEST (WheelScroll, MovesAStepPerNotchWithinTheLimits)
{
    const float notch = ui::kWheelNotchDelta; // one notch towards the user (down the list) is -notch
    struct Case { const char* name; float scroll, max, deltaY; bool smooth; float expected; };
    const Case cases[] = {
        { "one notch down",               0, 500, -notch,       false,  80 },
        { "three notches down",           0, 500, -3 * notch,   false, 240 },
        { "one notch up",               200, 500, notch,        false, 120 },
        { "up past the top",             30, 500, notch,        false,   0 },
        { "down past the end",          450, 500, -notch,       false, 500 },
        { "a list that does not scroll",  0,   0, -notch,       false,   0 },
        { "a negative limit",             0, -20, -notch,       false,   0 },
        { "smooth, a quarter down",      10, 500, -0.25f,       true,   50 },
        { "smooth, up past the top",     10, 500, 0.25f,        true,    0 },
        { "no movement",                 70, 500, 0,            false,  70 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (ui::scrollAfterWheel (c.scroll, c.max, wheel (c.deltaY, c.smooth)), c.expected, 1e-3f) << c.name;
}

#if JUCE_LINUX
// The framework on Linux reports 50/256 for one notch of a stepped wheel.
TEST (WheelScroll, ALinuxNotchIsAWholeStep)
{
    EXPECT_NEAR (ui::scrollAfterWheel (0, 1000, wheel (-50.0f / 256.0f, false)), ui::kWheelNotchStep, 1e-3f);
}
#endif

} // namespace
} // namespace kelvo::test
