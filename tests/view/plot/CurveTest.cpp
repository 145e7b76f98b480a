// Curves: where they break, how far off-scale values go, how dashes run, and what reaches the
// canvas.
#include "Curve.h"
#include "Palette.h"
#include "RecordingCanvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kelvo::ui
{
namespace
{

using test::Drawn;
using test::RecordingCanvas;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

/** 0..10 across x 100..200, 0..10 up y 200..100: one unit is 10 px. */
Plot unitPlot()
{
    Plot p;
    p.x = 100; p.y = 100; p.w = 100; p.h = 100;
    p.xMin = 0; p.xMax = 10; p.yMin = 0; p.yMax = 10;
    return p;
}

std::vector<size_t> runSizes (const std::vector<Polyline>& runs)
{
    std::vector<size_t> sizes;
    for (const auto& r : runs)
        sizes.push_back (r.size());
    return sizes;
}

TEST (CurveRuns, BreakAtGaps)
{
    struct Case { const char* what; std::vector<double> xs, ys; std::vector<size_t> runs; };
    const Case cases[] = {
        { "empty", {}, {}, {} },
        { "one point", { 1 }, { 5 }, { 1 } },
        { "whole line", { 0, 1, 2, 3 }, { 1, 2, 3, 4 }, { 4 } },
        { "all -999", { 0, 1, 2 }, { -999, -999, -999 }, {} },
        { "alternating with -999", { 0, 1, 2, 3, 4 }, { 1, -999, 2, -999, 3 }, { 1, 1, 1 } },
        { "NaN breaks", { 0, 1, 2, 3, 4 }, { 1, 2, kNaN, 3, 4 }, { 2, 2 } },
        { "infinities break", { 0, 1, 2, 3, 4, 5 }, { 1, 2, kInf, 3, -kInf, 4 }, { 2, 1, 1 } },
        { "consecutive gaps make one break", { 0, 1, 2, 3, 4 }, { 1, 2, kNaN, -999, 4 }, { 2, 1 } },
        { "x outside the plot breaks", { -1, 0, 5, 10, 11, 12 }, { 1, 1, 1, 1, 1, 1 }, { 3 } },
        { "x within 1e-9 of the edge is on it", { -1e-10, 10 + 1e-10 }, { 1, 1 }, { 2 } },
        { "lists of different sizes: the shorter rules", { 0, 1, 2, 3 }, { 1, 2 }, { 2 } },
        { "-900 is a level, below it a gap", { 0, 1, 2 }, { -900, -900.5, 1 }, { 1, 1 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (runSizes (curveRuns (unitPlot(), c.xs, c.ys)), c.runs);
    }
}

TEST (CurveRuns, OffScaleValuesAreClampedFourPixelsBeyondTheEdge)
{
    const auto runs = curveRuns (unitPlot(), { 0, 5, 10 }, { 1e300, 5, -100 });
    ASSERT_EQ (runs.size(), 1u);
    ASSERT_EQ (runs[0].size(), 3u);
    EXPECT_EQ (runs[0][0], juce::Point<float> (100, 96));
    EXPECT_EQ (runs[0][1], juce::Point<float> (150, 150));
    EXPECT_EQ (runs[0][2], juce::Point<float> (200, 204));
}

using Pieces = std::vector<std::pair<juce::Point<float>, juce::Point<float>>>;

void expectPieces (const Pieces& got, const std::vector<std::array<float, 4>>& want)
{
    ASSERT_EQ (got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i)
    {
        SCOPED_TRACE ("piece " + std::to_string (i));
        EXPECT_NEAR (got[i].first.x, want[i][0], 1e-4);
        EXPECT_NEAR (got[i].first.y, want[i][1], 1e-4);
        EXPECT_NEAR (got[i].second.x, want[i][2], 1e-4);
        EXPECT_NEAR (got[i].second.y, want[i][3], 1e-4);
    }
}

TEST (DashPieces, PatternCarriesAcrossPoints)
{
    // Segments of 2 px: a dash of 3 runs on into the second segment, the gap of 4 covers
    // the third and half of the fourth.
    const Polyline run { { 0, 0 }, { 2, 0 }, { 4, 0 }, { 6, 0 }, { 8, 0 }, { 12, 0 } };
    expectPieces (dashPieces (run, 3, 4), { { 0, 0, 2, 0 }, { 2, 0, 3, 0 }, { 7, 0, 8, 0 }, { 8, 0, 10, 0 } });
}

TEST (DashPieces, DiagonalAndZeroLengthSegments)
{
    // A 3-4-5 diagonal of length 10 after a repeated point: dashes 0..3 and 7..10 along it.
    const Polyline run { { 0, 0 }, { 0, 0 }, { 6, 8 } };
    expectPieces (dashPieces (run, 3, 4), { { 0, 0, 1.8f, 2.4f }, { 4.2f, 5.6f, 6, 8 } });
}

TEST (DashPieces, DegeneratePatterns)
{
    const Polyline run { { 0, 0 }, { 10, 0 } };
    EXPECT_TRUE (dashPieces (run, 0, 4).empty());
    EXPECT_TRUE (dashPieces (run, -3, 4).empty());
    EXPECT_TRUE (dashPieces (run, kNaN, 4).empty());
    // No gap: the line in dash-long pieces, end to end.
    expectPieces (dashPieces (run, 4, 0), { { 0, 0, 4, 0 }, { 4, 0, 8, 0 }, { 8, 0, 10, 0 } });
    expectPieces (dashPieces (run, 4, -2), { { 0, 0, 4, 0 }, { 4, 0, 8, 0 }, { 8, 0, 10, 0 } });
    expectPieces (dashPieces (run, 4, kNaN), { { 0, 0, 4, 0 }, { 4, 0, 8, 0 }, { 8, 0, 10, 0 } });
    EXPECT_TRUE (dashPieces ({ { 1, 1 } }, 3, 4).empty());
}

struct CurveDrawing : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_NE (canvas.vg, nullptr);
        canvas.begin();
    }
    RecordingCanvas canvas;
};

TEST_F (CurveDrawing, OneStrokePerRunOfTwoOrMore)
{
    const auto plot = unitPlot();
    curve (canvas.vg, plot, { 0, 1, 2, 3, 4, 5, 6 }, { 1, 2, kNaN, 3, -999, 5, 6 }, colour (kAccent), 2);
    const auto strokes = canvas.of (Drawn::Kind::stroke);
    ASSERT_EQ (strokes.size(), 2u); // {0, 1} and {5, 6}; the lone point draws nothing
    for (const auto& s : strokes)
    {
        EXPECT_EQ (test::rgbOf (s.colour), kAccent);
        EXPECT_FLOAT_EQ (s.strokeWidth, 2);
        EXPECT_TRUE (s.clipped);
        EXPECT_EQ (s.clip, juce::Rectangle<float> (100, 99, 100, 102)); // 1 px above and below the plot
    }
    EXPECT_LT (strokes[0].bounds.getRight(), 115);
    EXPECT_GT (strokes[1].bounds.getX(), 145);
}

TEST_F (CurveDrawing, NothingForOnePointOrAlternatingGaps)
{
    const auto plot = unitPlot();
    curve (canvas.vg, plot, { 5 }, { 5 }, colour (kAccent), 2);
    curve (canvas.vg, plot, { 0, 1, 2, 3 }, { 1, -999, 2, -999 }, colour (kAccent), 2);
    curve (canvas.vg, plot, {}, {}, colour (kAccent), 2, 3, 4);
    EXPECT_TRUE (canvas.of (Drawn::Kind::stroke).empty());
}

TEST_F (CurveDrawing, DashedRunsRestartInTheDrawnPhase)
{
    const auto plot = unitPlot();
    // Two runs of 0.5 units (5 px) each: with dashes of 3 on, 4 off each run starts drawn.
    curve (canvas.vg, plot, { 0, 0.5, 1, 2, 2.5 }, { 5, 5, kNaN, 5, 5 }, colour (kLabel, 170), 1.2f, 3, 4);
    const auto strokes = canvas.of (Drawn::Kind::stroke);
    ASSERT_EQ (strokes.size(), 2u);
    // Each run draws only its first 3 px: x 100..103 and 120..123, plus the round caps.
    EXPECT_NEAR (strokes[0].bounds.getX(), 100 - 0.6f, 1.0f);
    EXPECT_NEAR (strokes[0].bounds.getRight(), 103 + 0.6f, 1.0f);
    EXPECT_NEAR (strokes[1].bounds.getX(), 120 - 0.6f, 1.0f);
    EXPECT_NEAR (strokes[1].bounds.getRight(), 123 + 0.6f, 1.0f);
    EXPECT_NEAR (strokes[0].colour.a, 170 / 255.0f, 1e-3);
}

} // namespace
} // namespace kelvo::ui
