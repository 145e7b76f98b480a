#include "TextFit.h"

#include <gtest/gtest.h>
#include <nanovg.h>

namespace kelvo::ui
{
namespace
{

// Sizes a text is drawn at, with a stand-in measure whose width grows in proportion to the size
// (natural width at size 12 given per case).
TEST (TextFit, ShrinksInStepsDownTo078)
{
    struct Case { const char* what; float naturalWidth, maxWidth, expectedFactor; };
    const Case cases[] = {
        { "fits", 90, 100, 1.0f },
        { "exactly as wide", 100, 100, 1.0f },
        { "one percent too wide", 101, 100, 0.98f },
        { "needs 0.9", 100 / 0.9f, 100, 0.88f },   // 0.9 in single-precision steps is 0.9000001
        { "needs exactly 0.8", 125, 100, 0.78f },  // ten steps end at 0.80000019, one more to 0.78
        { "twice as wide", 200, 100, 0.78f },      // still too wide: drawn at 0.78 and clipped
        { "zero room", 50, 0, 0.78f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        int measured = 0;
        const float size = shrunkTextSize (12.0f, c.maxWidth, [&] (float s)
        {
            ++measured;
            return c.naturalWidth * s / 12.0f;
        });
        EXPECT_NEAR (size, 12.0f * c.expectedFactor, 1e-4);
        EXPECT_LE (measured, 12); // the nominal size and at most eleven shrunk ones
    }
}

TEST (TextFit, ClipFollowsTheAlignment)
{
    struct Case { int align; float x0; };
    for (const auto c : { Case { NVG_ALIGN_LEFT, 100 }, Case { NVG_ALIGN_CENTER, 50 }, Case { NVG_ALIGN_RIGHT, 0 } })
    {
        // Nominal size 10: from 12 above the baseline to 4 below it.
        EXPECT_EQ (fitClip (100, 50, 100, 10, c.align), juce::Rectangle<float> (c.x0, 38, 100, 16));
    }
}

// A text cut to a width with a stand-in measure of 10 per character (the ellipsis too).
TEST (TextFit, EllipsizedToTheWidth)
{
    const auto width = [] (const juce::String& s) { return 10.0f * (float) s.length(); };
    const juce::String ellipsis (juce::CharPointer_UTF8 ("\xe2\x80\xa6"));
    struct Case { const char* what; const char* text; float maxWidth; juce::String cut; };
    const Case cases[] = {
        { "fits", "1.1.0 available", 150, "1.1.0 available" },
        { "exactly as wide", "abcdef", 60, "abcdef" },
        { "one character too many", "abcdef", 59, "abcd" + ellipsis },
        { "a space before the cut is dropped", "1.1.0 available", 70, "1.1.0" + ellipsis },
        { "one character and the ellipsis", "abcdef", 20, "a" + ellipsis },
        { "no room for a character", "abcdef", 19, "" },
        { "no room at all", "abcdef", 0, "" },
        { "a start of spaces only", "   abc", 30, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ellipsized (c.text, c.maxWidth, width), c.cut) << c.what;
}

TEST (TextFit, FaceByWeight)
{
    struct Case { int weight; const char* face; };
    for (const auto c : { Case { 0, "sans" }, Case { 400, "sans" }, Case { 499, "sans" }, Case { 500, "sans500" },
                          Case { 599, "sans500" }, Case { 600, "sans600" }, Case { 900, "sans600" } })
        EXPECT_STREQ (faceForWeight (c.weight), c.face) << c.weight;
}

} // namespace
} // namespace kelvo::ui
