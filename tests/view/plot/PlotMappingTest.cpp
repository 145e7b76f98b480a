// Values to pixels on linear and logarithmic axes, and snapping for 1 px lines.
#include "Plot.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kelvo::ui
{
namespace
{

Plot frequencyPlot()
{
    return audioBandPlot (1020, 800, -12, 12); // the plot area of a 1280 x 800 window
}

TEST (PlotMapping, StandardRectangle)
{
    const auto p = standardPlot (1020, 800);
    EXPECT_EQ (p.x, 60);
    EXPECT_EQ (p.y, 114);
    EXPECT_EQ (p.w, 904);
    EXPECT_EQ (p.h, 616);
}

TEST (PlotMapping, AudioBand)
{
    const auto p = frequencyPlot();
    EXPECT_EQ (plotRectangle (p), plotRectangle (standardPlot (1020, 800)));
    EXPECT_TRUE (p.logX);
    EXPECT_EQ (p.xMin, 20);
    EXPECT_EQ (p.xMax, 20000);
    EXPECT_EQ (p.yMin, -12);
    EXPECT_EQ (p.yMax, 12);
}

// A tab's cursor follows the pointer strictly inside the plot's width (x 60..964) and the
// content band (y 52..766 in an 800 high frame), edges excluded.
TEST (PlotMapping, PointerOverPlot)
{
    const auto p = standardPlot (1020, 800);
    struct Case { const char* name; float x, y; bool over; };
    const Case cases[] = {
        { "middle", 500, 400, true },
        { "left edge", 60, 400, false },      { "just right of it", 60.5f, 400, true },
        { "right edge", 964, 400, false },    { "just left of it", 963.5f, 400, true },
        { "band top", 500, 52, false },       { "header row", 500, 53, true },
        { "band bottom", 500, 766, false },   { "below the plot", 500, 765, true },
        { "no pointer", -1, -1, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (pointerOverPlot (p, 800, c.x, c.y), c.over) << c.name;
}

TEST (PlotMapping, LogarithmicX)
{
    const auto p = frequencyPlot();
    struct Case { double f; float x; };
    const Case cases[] = {
        { 20, 60 }, { 20000, 964 },
        { 632.455532, 60 + 452 },                                      // geometric middle of the decades
        { 200, 60 + 904.0f / 3 }, { 2000, 60 + 2 * 904.0f / 3 },      // one and two decades in
        { 50, 60 + (float) (std::log (2.5) / std::log (1000.0)) * 904 },
        { 10, 60 - (float) (std::log (2.0) / std::log (1000.0)) * 904 }, // beyond the edge: extrapolated
    };
    for (const auto& c : cases)
        EXPECT_NEAR (plotX (p, c.f), c.x, 1e-3) << c.f;
    EXPECT_FALSE (std::isfinite (plotX (p, 0)));
    EXPECT_FALSE (std::isfinite (plotX (p, -5)));
}

TEST (PlotMapping, LinearAxes)
{
    Plot p;
    p.x = 10; p.y = 20; p.w = 100; p.h = 50;
    p.xMin = -1; p.xMax = 1; p.yMin = -60; p.yMax = 0;
    struct Case { double v; float x; float y; };
    const Case cases[] = {
        { -1, 10, 20 + 50.0f / 60 }, { 0, 60, 20 }, { 1, 110, 20 - 50.0f / 60 },
        { -60, -2940, 70 }, { -30, -1440, 45 },
    };
    for (const auto& c : cases)
    {
        EXPECT_NEAR (plotX (p, c.v), c.x, 1e-3) << c.v;
        EXPECT_NEAR (plotY (p, c.v), c.y, 1e-3) << c.v;
    }
    // Top is yMax, bottom yMin; a value far off scale maps far off the plot.
    EXPECT_FLOAT_EQ (plotY (p, 0), 20);
    EXPECT_FLOAT_EQ (plotY (p, -60), 70);
    EXPECT_GT (plotY (p, -999), 800);
}

TEST (PlotMapping, SnapRoundsHalfAwayFromZeroThenCentres)
{
    struct Case { float v; float snapped; };
    const Case cases[] = { { 0, 0.5f }, { 2.4f, 2.5f }, { 2.5f, 3.5f }, { 2.6f, 3.5f },
                           { -0.5f, -0.5f }, { -2.5f, -2.5f }, { -2.4f, -1.5f }, { 114, 114.5f } };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (snap (c.v), c.snapped) << c.v;

    Plot p;
    p.x = 60; p.y = 114; p.w = 903.6f; p.h = 615.5f;
    EXPECT_EQ (snappedOutline (p), juce::Rectangle<float> (60.5f, 114.5f, 903, 615));
}

} // namespace
} // namespace kelvo::ui
