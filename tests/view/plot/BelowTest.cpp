// Below-limit stretches: how they are collected from a curve's gaps, which get a label, where
// labels go, and what reaches the canvas.
#include "Below.h"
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

// Marks an unmeasured y value, which is what puts a point into a below-limit run; in one case it
// also stands for a limit that ends a run.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

/** x 0..128 over 1280 px (10 px a unit, every fraction exact), y -100..0 over 400 px. */
Plot linearPlot()
{
    Plot p;
    // The pixel box spans 60..1340 across and 114..514 down; the label placement cases below
    // depend on these y bounds.
    p.x = 60; p.y = 114; p.w = 1280; p.h = 400;
    p.xMin = 0; p.xMax = 128; p.yMin = -100; p.yMax = 0;
    return p;
}

// Same pixel box with a logarithmic x axis over 20..20000, so halfway between two points is their
// geometric mean: between 100 and 400 it is 200, between 400 and 1600 it is 800.
Plot logPlot()
{
    auto p = linearPlot();
    p.logX = true;
    p.xMin = 20;
    p.xMax = 20000;
    return p;
}

// Expected run: its x span in data units and the limit it is drawn at.
struct Stretch { double x0, x1, limit; };

void expectRuns (const std::vector<BelowRun>& got, const std::vector<Stretch>& want)
{
    // Sizes are asserted first so the loop never indexes past the shorter list.
    ASSERT_EQ (got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i)
    {
        SCOPED_TRACE ("run " + std::to_string (i));
        EXPECT_NEAR (got[i].x0, want[i].x0, 1e-9);
        EXPECT_NEAR (got[i].x1, want[i].x1, 1e-9);
        EXPECT_EQ (got[i].limit, want[i].limit);
    }
}

TEST (CollectBelow, RunsReachHalfwayToMeasuredNeighbours)
{
    struct Case { const char* what; Plot plot; std::vector<double> xs, ys, limits; std::vector<Stretch> want; };
    // Worked case "inside": 20, 30 and 40 are gaps between measured 10 and 50, so the run goes
    // from 15 to 45 at the highest of their limits, -70. At a list end there is no measured
    // neighbour, so the run stops at the end point itself. With the limits list only two long, the
    // lone gap at 20 still spans 15..20.
    const Case cases[] = {
        { "empty", linearPlot(), {}, {}, {}, {} },
        { "all measured", linearPlot(), { 10, 20 }, { -5, -6 }, { -90, -90 }, {} },
        { "inside: halfway both sides, largest limit", linearPlot(),
          { 10, 20, 30, 40, 50 }, { -5, kNaN, kNaN, kNaN, -6 }, { -90, -80, -70, -75, -90 }, { { 15, 45, -70 } } },
        { "at the ends: to the end points", linearPlot(),
          { 10, 20, 30, 40 }, { kNaN, kNaN, -5, kNaN }, { -80, -80, -90, -85 }, { { 10, 25, -80 }, { 35, 40, -85 } } },
        { "log axis: geometric halfway", logPlot(),
          { 100, 400, 1600 }, { -5, kNaN, -5 }, { -90, -88, -90 }, { { 200, 800, -88 } } },
        { "a non-finite limit ends the run", linearPlot(),
          { 10, 20, 30, 40 }, { kNaN, kNaN, kNaN, kNaN }, { -80, kNaN, -70, -70 }, { { 30, 40, -70 } } }, // the first run, one point wide, is dropped
        { "x off the plot is not part of it", linearPlot(),
          { -20, -10, 10, 20, 30 }, { kNaN, kNaN, kNaN, kNaN, 0 }, { -80, -80, -80, -80, -80 }, { { 10, 25, -80 } } },
        { "cut to the plot", linearPlot(),
          { 0, 10, 20 }, { kNaN, kNaN, -5 }, { -80, -80, -80 }, { { 0, 15, -80 } } },
        { "lists of different sizes: the shortest rules", linearPlot(),
          { 10, 20, 30 }, { -5, kNaN, kNaN }, { -80, -80 }, { { 15, 20, -80 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        std::vector<BelowRun> runs;
        // Every run appended here must carry the colour and name passed in, which the inner loop
        // checks.
        collectBelow (runs, c.plot, c.xs, c.ys, c.limits, kAccent, "A THD");
        expectRuns (runs, c.want);
        for (const auto& r : runs)
        {
            EXPECT_EQ (r.colour, kAccent);
            EXPECT_EQ (r.name, "A THD");
        }
    }
}

TEST (CollectBelow, AppendsToWhatIsThere)
{
    // A run already in the list stays first; collectBelow only adds after it.
    std::vector<BelowRun> runs { { 1, 2, -50, kInk, "B" } };
    collectBelow (runs, linearPlot(), { 10, 20 }, { kNaN, kNaN }, { -80, -80 }, kAccent, "A");
    ASSERT_EQ (runs.size(), 2u);
    EXPECT_EQ (runs[0].name, "B");
    EXPECT_EQ (runs[1].name, "A");
}

// Builds a run in the accent colour; colour plays no part in which runs get a label.
BelowRun run (double x0, double x1, double limit, const char* name)
{
    return { x0, x1, limit, kAccent, name };
}

TEST (BelowLabels, OncePerNameAtItsWidestRun)
{
    struct Want { size_t run; const char* names; double limit; };
    struct Case { const char* what; std::vector<BelowRun> runs; std::vector<Want> want; };
    // Widths are in pixels on linearPlot, 10 px a unit: 10..12.9 is 29 px and gets only its mark,
    // while 10..13 is 30 px and is labelled. Limits -100 and 0 sit on the y range's edge and get
    // no label. Starts 10 and 10.1 are 1 px apart and limits -80 and -79.5 differ by half a unit,
    // so the two names share one label joined by a comma, carrying -79.5. Starts 0.25 units apart,
    // or limits 1 apart, keep separate labels.
    const Case cases[] = {
        { "same name twice: labelled at the wider",
          { run (0, 5, -80, "A"), run (50, 60, -70, "A") }, { { 1, "A", -70 } } },
        { "equal widths: the earlier",
          { run (0, 10, -80, "A"), run (50, 60, -70, "A") }, { { 0, "A", -80 } } },
        { "narrower than 30 px: mark only", { run (10, 12.9, -80, "A") }, {} },
        { "exactly 30 px", { run (10, 13, -80, "A") }, { { 0, "A", -80 } } },
        { "limit on the range's edge", { run (0, 10, -100, "A"), run (20, 30, 0, "B") }, {} },
        { "widest run off the range: the name is not labelled",
          { run (0, 50, -120, "A"), run (60, 70, -50, "A") }, {} },
        { "two curves starting together share one label with the higher limit",
          { run (10, 40, -80, "A THD"), run (10.1, 30, -79.5, "B THD") }, { { 0, "A THD, B THD", -79.5 } } },
        { "limits 1 apart do not share",
          { run (10, 40, -80, "A"), run (10, 30, -79, "B") }, { { 0, "A", -80 }, { 1, "B", -79 } } },
        { "starts 2 px apart do not share",
          { run (10, 40, -80, "A"), run (10.25, 30, -80, "B") }, { { 0, "A", -80 }, { 1, "B", -80 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each label holds the index of its run in the input, the names it shows and the limit
        // written beside them.
        const auto labels = belowLabels (linearPlot(), c.runs);
        ASSERT_EQ (labels.size(), c.want.size());
        for (size_t i = 0; i < labels.size(); ++i)
        {
            EXPECT_EQ (labels[i].run, c.want[i].run);
            EXPECT_EQ (labels[i].names, c.want[i].names);
            EXPECT_EQ (labels[i].limit, c.want[i].limit);
        }
    }
}

TEST (BelowLabels, LimitText)
{
    struct Case { double limit; const char* text; };
    // Limits are rounded to whole numbers with halves going away from zero (-79.5 becomes 80 with
    // the prefix, 12.5 becomes 13), and -0.4 rounds to a bare 0 with no minus prefix.
    const Case cases[] = { { -79.5, "\xe2\x88\x92" "80" }, { -79.4, "\xe2\x88\x92" "79" }, { -0.4, "0" },
                           { -0.5, "\xe2\x88\x92" "1" }, { 12.5, "13" }, { 0, "0" } };
    for (const auto& c : cases)
        EXPECT_EQ (belowLimitText (c.limit), juce::String (juce::CharPointer_UTF8 (c.text))) << c.limit;
}

TEST (BelowLabels, RectanglesCollideOnlyWithArea)
{
    using R = juce::Rectangle<float>;
    // Rectangles collide only when they overlap with some area: shared edges, or a rectangle of
    // zero or negative width, do not count.
    EXPECT_TRUE (labelsCollide (R (0, 0, 10, 10), R (9, 9, 10, 10)));
    EXPECT_FALSE (labelsCollide (R (0, 0, 10, 10), R (10, 0, 10, 10)));  // touching edges
    EXPECT_FALSE (labelsCollide (R (0, 0, 10, 10), R (0, 10, 10, 10)));
    EXPECT_FALSE (labelsCollide (R (0, 0, 0, 10), R (-5, 0, 10, 10)));   // no width
    EXPECT_FALSE (labelsCollide (R (0, 0, -4, 10), R (-5, 0, 10, 10)));
}

TEST (BelowLabels, FirstFreePlace)
{
    const auto plot = linearPlot();   // y 114..514
    const float lx = 200, width = 80;
    using R = juce::Rectangle<float>;
    struct Case { const char* what; float markY; TakenList taken; float baseline; };
    // For a mark at y 300 the candidates step out 14 px, alternately above then below: baselines
    // 294, 314, 280, 328, each with a box from baseline - 10, 13 px high. The box for 294 spans
    // 284..297, so a taken box at 280..293 pushes the label to 314. At y 120 the place above would
    // start at 104, past the plot top at 114, so the label goes below to 134. At the bottom, 514,
    // it goes above to 508.
    const Case cases[] = {
        { "just above", 300, {}, 294 },
        { "above taken: just below", 300, { R (190, 280, 100, 13) }, 314 },
        { "above and below taken: higher", 300, { R (190, 284, 100, 13), R (190, 304, 100, 13) }, 280 },
        { "three taken: lower", 300, { R (190, 270, 100, 27), R (190, 304, 100, 13) }, 328 },
        { "near the top: below", 120, {}, 134 },
        { "near the bottom: above", 514, {}, 508 },
        { "taken elsewhere does not matter", 300, { R (500, 280, 100, 40) }, 294 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Returns the baseline and the box the label takes, or nothing when every candidate is
        // taken.
        const auto place = belowLabelPlace (plot, c.markY, lx, width, c.taken);
        ASSERT_TRUE (place.has_value());
        EXPECT_FLOAT_EQ (place->first, c.baseline);
        // The box starts 2 px left of the label's x.
        EXPECT_EQ (place->second, R (lx - 2, c.baseline - 10, width, 13));
    }
    // Every place taken: the label is dropped.
    EXPECT_FALSE (belowLabelPlace (plot, 300, lx, width, { R (0, 114, 1400, 400) }).has_value());
    // A label of no width collides with nothing.
    EXPECT_TRUE (belowLabelPlace (plot, 300, lx, 0, { R (0, 114, 1400, 400) }).has_value());
}

struct BelowDrawing : ::testing::Test
{
    // Each test starts from an empty recording; the frame is 1400 x 800, wide enough for
    // linearPlot's right edge at 1340 px.
    void SetUp() override
    {
        ASSERT_NE (canvas.vg, nullptr);
        canvas.begin();
        frame.vg = canvas.vg;
        frame.width = 1400;
        frame.height = 800;
        frame.st.lang = kEnglish;
    }
    RecordingCanvas canvas;
    Frame frame;
};

TEST_F (BelowDrawing, MarksAndLabels)
{
    const auto plot = linearPlot();
    // The 50..52 run is 20 px wide, so it is only marked. The -150 run lies below the y range and
    // draws no mark; as B's widest run it also leaves B without a label, even though 70..75 is 50
    // px wide.
    const std::vector<BelowRun> runs { run (10, 40, -80, "A THD"), run (50, 52, -60, "A THD"),
                                       run (60, 90, -150, "B THD"), run (70, 75, -70, "B THD") };
    TakenList taken;
    drawBelow (frame, plot, runs, taken);

    // Dashed marks for the three runs on the range, at their limits, in alpha 170; B's run
    // off the range draws nothing; B's name is not labelled because its widest run is off.
    const auto strokes = canvas.of (Drawn::Kind::stroke);
    ASSERT_EQ (strokes.size(), 3u);
    // Marks follow run order and sit at their limit's pixel y, within 1 px.
    EXPECT_NEAR (strokes[0].bounds.getCentreY(), plotY (plot, -80), 1);
    EXPECT_NEAR (strokes[1].bounds.getCentreY(), plotY (plot, -60), 1);
    EXPECT_NEAR (strokes[2].bounds.getCentreY(), plotY (plot, -70), 1);
    for (const auto& s : strokes)
    {
        EXPECT_NEAR (s.colour.a, 170 / 255.0f, 1e-3);
        EXPECT_FLOAT_EQ (s.strokeWidth, 1.2f);
    }

    const auto texts = canvas.of (Drawn::Kind::text);
    ASSERT_EQ (texts.size(), 1u);
    EXPECT_EQ (test::rgbOf (texts[0].colour), kAccent);
    // The label text starts about 4 px right of its run's start.
    EXPECT_NEAR (texts[0].bounds.getX(), plotX (plot, 10) + 4, 2);
    EXPECT_LT (texts[0].bounds.getBottom(), plotY (plot, -80));   // above its mark
    ASSERT_EQ (taken.size(), 1u);
    // The taken box starts 16 px above the mark: the baseline is 6 px above it, and the box begins
    // 10 px above that.
    EXPECT_FLOAT_EQ (taken[0].getY(), plotY (plot, -80) - 16);

    // A second drawing in the same frame finds the place taken and goes below.
    canvas.begin();
    // The place above is already in taken, so this label moves to the next candidate below; its
    // box starts 4 px under the mark, with the baseline 14 px under.
    drawBelow (frame, plot, { run (10, 40, -80, "B THD") }, taken);
    ASSERT_EQ (taken.size(), 2u);
    EXPECT_FLOAT_EQ (taken[1].getY(), plotY (plot, -80) + 4);
}

TEST_F (BelowDrawing, LabelNearTheRightEdgeStaysInside)
{
    const auto plot = linearPlot();
    TakenList taken;
    // A run ending at the plot's right edge would put its label partly outside; the taken box is
    // kept within the plot's right edge and at least 2 px right of its left edge.
    drawBelow (frame, plot, { run (120, 128, -50, "A THD") }, taken);
    ASSERT_EQ (taken.size(), 1u);
    EXPECT_LE (taken[0].getRight(), plot.x + plot.w + 1e-3f);
    EXPECT_GE (taken[0].getX(), plot.x + 2);
}

} // namespace
} // namespace kelvo::ui
