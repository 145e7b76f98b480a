// Curves: where they break, how far off-scale values go, how dashes run, and what reaches the
// canvas.
#include "Curve.h"
#include "Palette.h"
#include "RecordingCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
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

/** The distance of p from the nearest segment of `line`. */
float distanceFromLine (juce::Point<float> p, const Polyline& line)
{
    float best = std::numeric_limits<float>::infinity();
    for (size_t i = 1; i < line.size(); ++i)
    {
        const auto a = line[i - 1], d = line[i] - a;
        const float length2 = d.x * d.x + d.y * d.y;
        const float t = length2 > 0 ? std::clamp (((p.x - a.x) * d.x + (p.y - a.y) * d.y) / length2, 0.0f, 1.0f) : 0.0f;
        best = std::min (best, p.getDistanceFrom (a + d * t));
    }
    return line.size() == 1 ? p.getDistanceFrom (line[0]) : best;
}

/** `kept` is `run` with points left out, in order, first and last included. */
bool isOrderedSubset (const Polyline& kept, const Polyline& run)
{
    size_t j = 0;
    for (const auto& p : kept)
    {
        while (j < run.size() && run[j] != p)
            ++j;
        if (j == run.size())
            return false;
    }
    return kept.front() == run.front() && kept.back() == run.back();
}

TEST (VisiblePoints, KeepWhatAPixelShows)
{
    Polyline straight, bend, column;
    for (int i = 0; i <= 100; ++i)
        straight.push_back ({ (float) i, 50 + 0.5f * (float) i });
    for (int i = 0; i <= 100; ++i)
        bend.push_back ({ (float) i, i < 50 ? 10.0f : 10.0f + (float) (i - 50) });
    for (int i = 0; i < 40; ++i) // 40 points in the column of x 10..11, zig-zagging
        column.push_back ({ 10 + (float) i / 40, (float) ((i * 7 + 3) % 13) }); // highest at 5, lowest at 7

    struct Case { const char* what; Polyline run; float pixel, tolerance; Polyline want; };
    const Case cases[] = {
        { "two points", { { 0, 0 }, { 5, 5 } }, 1, 0.25f, { { 0, 0 }, { 5, 5 } } },
        { "a straight line keeps its ends", straight, 1, 0.25f, { straight.front(), straight.back() } },
        { "a bend keeps its corner", bend, 1, 0.25f, { { 0, 10 }, { 50, 10 }, { 100, 60 } } },
        { "a bump within the tolerance goes", { { 0, 0 }, { 5, 0.2f }, { 10, 0 } }, 1, 0.25f, { { 0, 0 }, { 10, 0 } } },
        { "a bump beyond it stays", { { 0, 0 }, { 5, 0.3f }, { 10, 0 } }, 1, 0.25f, { { 0, 0 }, { 5, 0.3f }, { 10, 0 } } },
        // Columns are half a pixel wide: 2 px puts all of x 10..11 in one.
        { "one column: first, lowest, highest, last", column, 2, 0, { column[0], column[5], column[7], column[39] } },
        { "no pixel size: unchanged", { { 0, 0 }, { 5, 0.1f }, { 10, 0 } }, 0, 0.25f, { { 0, 0 }, { 5, 0.1f }, { 10, 0 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (visiblePoints (c.run, c.pixel, c.tolerance), c.want);
    }
}

// A noisy response of 3000 points over 300 pixels and a closed transfer loop (x going back
// and forth): far fewer points, all taken from the run in order, and no point of the run
// farther from the kept line than the tolerance plus the half pixel its column was folded
// into.
TEST (VisiblePoints, TheLineMovesLessThanThePixelAndTolerance)
{
    Polyline noisy, loop;
    juce::Random random (31);
    for (int i = 0; i < 3000; ++i)
        noisy.push_back ({ (float) i * 0.1f, 100 + 40 * std::sin ((float) i * 0.004f) + random.nextFloat() * 3 });
    for (int i = 0; i <= 960; ++i)
    {
        const float a = (float) i / 960 * 2 * juce::MathConstants<float>::pi;
        loop.push_back ({ 200 + 150 * std::sin (a), 200 + 150 * std::sin (a + 0.3f) });
    }
    // At most four points in each half-pixel column of the noise; a few dozen for the loop.
    for (const auto& [run, most] : { std::pair { &noisy, (size_t) 300 * 8 }, std::pair { &loop, (size_t) 100 } })
    {
        const float pixel = 1, tolerance = 0.1f;
        const auto kept = visiblePoints (*run, pixel, tolerance);
        EXPECT_LT (kept.size(), most);
        EXPECT_TRUE (isOrderedSubset (kept, *run));
        float worst = 0;
        for (const auto& p : *run)
            worst = std::max (worst, distanceFromLine (p, kept));
        EXPECT_LE (worst, pixel / 2 + tolerance);
    }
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
