#include "FrameGeometry.h"
#include "Frame.h"

#include <gtest/gtest.h>

namespace kelvo::ui
{
namespace
{

// UI scale: the smaller ratio to 1280 x 800, raised to 0.78 and capped at 1.45. Expected values
// worked out by hand from the window sizes.
TEST (UiScale, ClampsAndFollowsTheSmallerRatio)
{
    struct Case { float w0, h0, scale, logicalW, logicalH; };
    const Case cases[] = {
        { 1280, 800,  1.0f,      1280, 800 },
        { 1000, 625,  0.78125f,  1280, 800 },       // the editor's smallest size, above the floor
        { 1860, 1160, 1.45f,     1282.7586f, 800 }, // the largest: height ratio 1.45 exactly
        { 1180, 740,  0.921875f, 1280, 802.7119f }, // width ratio is the smaller
        { 2000, 1300, 1.45f,     1379.3103f, 896.5517f },
        { 800,  500,  0.78f,     1025.6410f, 641.0256f },
        { 1280, 400,  0.78f,     1641.0256f, 512.8205f }, // one ratio below the floor is enough
        { 0,    0,    0.78f,     0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w0) + " x " + juce::String (c.h0));
        const float s = uiScale (c.w0, c.h0);
        EXPECT_FLOAT_EQ (s, c.scale);
        EXPECT_NEAR (c.w0 / s, c.logicalW, 1e-3);
        EXPECT_NEAR (c.h0 / s, c.logicalH, 1e-3);
    }
}

// The regions the frame draws, in logical pixels at the three editor sizes (smallest,
// design, largest) and two odd ones: what the layout must keep whatever its numbers are.
TEST (Geometry, RegionsStackWithoutOverlapAtTheEditorSizes)
{
    struct Case { float w0, h0; };
    for (const auto c : { Case { 1000, 625 }, Case { 1280, 800 }, Case { 1860, 1160 }, Case { 1180, 740 },
                          Case { 2000, 1300 } })
    {
        SCOPED_TRACE (juce::String (c.w0) + " x " + juce::String (c.h0));
        const float s = uiScale (c.w0, c.h0);
        const float W = c.w0 / s, H = c.h0 / s;
        const float areaWidth = W - kPanelWidth; // the plot area, in its own coordinates
        const auto plot = standardPlotRect (areaWidth, H);

        // Top to bottom: the top bar, the content band (the header row, then the plot), the
        // status line; each strictly below the one before.
        EXPECT_GE (kContentTop, kTopBarHeight);
        EXPECT_GE (kHeaderTop, kContentTop);
        EXPECT_LE (kHeaderTop + kSegmentHeight, plot.getY()) << "the plot reaches into the header row";
        EXPECT_LE (plot.getBottom(), contentBottom (H)) << "the plot reaches out of the content band";
        EXPECT_LE (contentBottom (H), H - kStatusHeight) << "the content band reaches into the status line";

        // The status line's text stands inside its strip.
        EXPECT_GT (statusBaseline (H), H - kStatusHeight);
        EXPECT_LT (statusBaseline (H), H);

        // Left to right: the panel, then the plot inside the plot area with the header row's
        // margins free on both sides.
        EXPECT_GE (plot.getX(), kHeaderMargin);
        EXPECT_LE (plot.getRight(), areaWidth - kHeaderMargin);
        EXPECT_GT (plot.getWidth(), 800) << "the plot too narrow to read";
        EXPECT_GT (plot.getHeight(), 300) << "the plot too low to read";
    }
}

// The plot's margins are fixed: a larger plot area gives a plot larger by the same amount,
// from the same corner.
TEST (Geometry, StandardPlotGrowsWithTheArea)
{
    const auto small = standardPlotRect (1020, 800), large = standardPlotRect (1120, 850);
    EXPECT_EQ (large.getPosition(), small.getPosition());
    EXPECT_FLOAT_EQ (large.getWidth() - small.getWidth(), 100);
    EXPECT_FLOAT_EQ (large.getHeight() - small.getHeight(), 50);
    EXPECT_FLOAT_EQ (contentBottom (850) - contentBottom (800), 50);
}

// The content band is open at both ends: its edges themselves are outside.
TEST (Geometry, ContentBandIsOpen)
{
    struct Case { float y; bool inside; };
    const float top = kContentTop, bottom = contentBottom (800);
    const Case cases[] = { { top, false }, { top + 0.01f, true }, { (top + bottom) / 2, true }, { bottom - 0.01f, true },
                           { bottom, false }, { -1, false } };
    for (const auto& c : cases)
        EXPECT_EQ (inContentBand (800, c.y), c.inside) << c.y;
}

TEST (FramePointer, ScaledOrSwitchedOff)
{
    struct Case { juce::Point<int> mouse; float scale; bool noMouse; juce::Point<float> expected; };
    const Case cases[] = {
        { { 100, 50 }, 1.0f,  false, { 100, 50 } },
        { { 145, 29 }, 1.45f, false, { 100, 20 } },
        { { -5, 900 }, 0.78f, false, { -5 / 0.78f, 900 / 0.78f } }, // outside the window: passed on
        { { 100, 50 }, 1.45f, true,  { -1, -1 } },                  // KELVO_DEV_NOMOUSE
        { { 0, 0 },    1.0f,  true,  { -1, -1 } },
    };
    for (const auto& c : cases)
    {
        const auto p = framePointer (c.mouse, c.scale, c.noMouse);
        EXPECT_FLOAT_EQ (p.x, c.expected.x);
        EXPECT_FLOAT_EQ (p.y, c.expected.y);
    }
}

TEST (Hits, ScaledIntoComponentCoordinates)
{
    std::vector<Hit> hits { { { 10, 8, 100, 32 }, Act::LogoLink, 0 },
                            { { 260, 66, 40, 22 }, Act::Level, 5 } };
    scaleHits (hits, 1.45f);
    const auto expectArea = [] (juce::Rectangle<float> a, juce::Rectangle<float> e)
    {
        EXPECT_NEAR (a.getX(), e.getX(), 1e-4);
        EXPECT_NEAR (a.getY(), e.getY(), 1e-4);
        EXPECT_NEAR (a.getWidth(), e.getWidth(), 1e-4);
        EXPECT_NEAR (a.getHeight(), e.getHeight(), 1e-4);
    };
    expectArea (hits[0].area, { 14.5f, 11.6f, 145, 46.4f });
    expectArea (hits[1].area, { 377, 95.7f, 58, 31.9f });
    EXPECT_EQ (hits[1].act, Act::Level);
    EXPECT_EQ (hits[1].param, 5);
}

// The plot area draws in its own coordinates: its frame is narrower, its pointer moved left
// and its hits moved right, into the same list as the whole frame's.
TEST (Frames, PlotAreaFrame)
{
    std::vector<Hit> hits;
    Frame whole;
    whole.width = 1280;
    whole.height = 800;
    whole.mouseX = 300;
    whole.mouseY = 200;
    whole.hits = &hits;
    whole.diff = true;

    const Frame plot = plotAreaFrame (whole);
    EXPECT_FLOAT_EQ (plot.width, 1020);
    EXPECT_FLOAT_EQ (plot.height, 800);
    EXPECT_FLOAT_EQ (plot.mouseX, 40);
    EXPECT_FLOAT_EQ (plot.mouseY, 200);
    EXPECT_FLOAT_EQ (plot.hitX, 260);
    EXPECT_TRUE (plot.diff);

    whole.push (10, 8, 20, 30, Act::Tab, 1);
    plot.push (60, 66, 40, 22, Act::Level, 2);
    ASSERT_EQ (hits.size(), 2u);
    EXPECT_EQ (hits[0].area, juce::Rectangle<float> (10, 8, 20, 30));
    EXPECT_EQ (hits[1].area, juce::Rectangle<float> (320, 66, 40, 22));
}

} // namespace
} // namespace kelvo::ui
