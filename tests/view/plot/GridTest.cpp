// The plot background and both grids on the recording canvas: which lines, labels and
// colours a grid draws, and that a step which cannot divide an axis draws nothing for it.
#include "Grid.h"
#include "Num.h"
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
using test::rgbOf;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

Plot frequencyPlot (double yMin, double yMax)
{
    auto p = standardPlot (1020, 800);
    p.logX = true;
    p.xMin = 20;
    p.xMax = 20000;
    p.yMin = yMin;
    p.yMax = yMax;
    return p;
}

int countColour (const std::vector<Drawn>& drawn, unsigned rgb)
{
    int n = 0;
    for (const auto& d : drawn)
        n += rgbOf (d.colour) == rgb ? 1 : 0;
    return n;
}

TEST (YGrid, LinesInsideLabelsAtBothEnds)
{
    const auto plot = frequencyPlot (-12, 6);
    const auto grid = yGrid (plot, 6, 0);
    ASSERT_EQ (grid.lines.size(), 2u);
    EXPECT_FLOAT_EQ (grid.lines[0], snap (plotY (plot, -6)));
    EXPECT_FLOAT_EQ (grid.lines[1], snap (plotY (plot, 0)));
    const juce::String want[] = { juce::CharPointer_UTF8 ("\xe2\x88\x92" "12"), juce::CharPointer_UTF8 ("\xe2\x88\x92" "6"), "0", "+6" };
    ASSERT_EQ (grid.labels.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ (grid.labels[i].second, want[i]);
    EXPECT_FLOAT_EQ (grid.labels[0].first, plot.y + plot.h); // unsnapped
    EXPECT_FLOAT_EQ (grid.labels[3].first, plot.y);

    EXPECT_EQ (yGrid (plot, 0.5, 1).labels[1].second, juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92" "11.5")));
    for (double bad : { 0.0, -6.0, kNaN })
    {
        EXPECT_TRUE (yGrid (plot, bad, 0).lines.empty());
        EXPECT_TRUE (yGrid (plot, bad, 0).labels.empty());
    }
}

struct GridDrawing : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_NE (canvas.vg, nullptr);
        canvas.begin();
        frame.vg = canvas.vg;
        frame.width = 1020;
        frame.height = 800;
        frame.st.lang = kEnglish;
    }
    RecordingCanvas canvas;
    Frame frame;
};

TEST_F (GridDrawing, PlotFrameFillsAndWatermarks)
{
    plotFrame (frame, 60, 114, 904, 616);
    const auto fills = canvas.of (Drawn::Kind::fill);
    ASSERT_EQ (fills.size(), 1u);
    EXPECT_EQ (rgbOf (fills[0].colour), kPlotFill);
    EXPECT_EQ (fills[0].bounds, juce::Rectangle<float> (60, 114, 904, 616));

    const auto texts = canvas.of (Drawn::Kind::text);
    ASSERT_EQ (texts.size(), 1u);
    EXPECT_EQ (rgbOf (texts[0].colour), kInk);
    EXPECT_NEAR (texts[0].colour.a, 18 / 255.0f, 1e-3);
    EXPECT_EQ (texts[0].clip, juce::Rectangle<float> (60, 114, 904, 616));
    // The word spans the width less 24 px, centred.
    EXPECT_NEAR (texts[0].bounds.getWidth(), 904 - 24, 12);
    EXPECT_NEAR (texts[0].bounds.getCentreX(), 60 + 452, 4);

    // No room for it: a background without the word, and no glyphs at a negative size.
    canvas.begin();
    plotFrame (frame, 0, 0, 20, 50);
    EXPECT_EQ (canvas.of (Drawn::Kind::fill).size(), 1u);
    EXPECT_TRUE (canvas.of (Drawn::Kind::text).empty());
}

TEST_F (GridDrawing, FrequencyGrid)
{
    const auto plot = frequencyPlot (-12, 6);
    drawGrid (frame, plot, 6, "dB", 1000);
    const auto strokes = canvas.of (Drawn::Kind::stroke);
    // 26 frequency lines, 2 level lines, the marker and the outline.
    ASSERT_EQ (strokes.size(), 30u);
    EXPECT_EQ (countColour (strokes, kGridMinor), 18);
    EXPECT_EQ (countColour (strokes, kGridMajor), 8 + 2);
    EXPECT_EQ (countColour (strokes, kMuted), 1);
    EXPECT_EQ (countColour (strokes, kBorder), 1);
    // The 1 kHz line sits on the snapped pixel of 1 kHz, the outline on the snapped rectangle.
    const float x1k = snap (plotX (plot, 1000));
    int at1k = 0;
    for (const auto& s : strokes)
        if (s.bounds.getWidth() < 4 && std::abs (s.bounds.getCentreX() - x1k) < 0.01f)
            ++at1k;
    EXPECT_EQ (at1k, 2); // the grid line and the marker
    const auto outline = strokes.back();
    EXPECT_EQ (rgbOf (outline.colour), kBorder);
    EXPECT_NEAR (outline.bounds.getX(), 60.5f - 0.5f, 1);
    EXPECT_NEAR (outline.bounds.getRight(), 60.5f + 903 + 0.5f, 1);

    // Watermark, 4 level labels and the unit, "20", the 8 frequency labels, "20k" and "Hz".
    const auto texts = canvas.of (Drawn::Kind::text);
    ASSERT_EQ (texts.size(), 17u);
    EXPECT_EQ (countColour (texts, kLabel), 16);
    // "20" centred on the left edge, "20k" on the right edge, "Hz" beyond it.
    const auto& t20 = texts[6];
    EXPECT_NEAR (t20.bounds.getCentreX(), plot.x, 2);
    EXPECT_NEAR (texts[15].bounds.getCentreX(), plot.x + plot.w, 2);
    EXPECT_GT (texts[16].bounds.getX(), plot.x + plot.w + 12);
}

TEST_F (GridDrawing, FrequencyGridWithoutMarkerOrLevelLines)
{
    const auto plot = frequencyPlot (-12, 6);
    for (double marker : { 0.0, 20000.0, -5.0, kNaN })
    {
        canvas.begin();
        drawGrid (frame, plot, 6, "dB", marker);
        EXPECT_EQ (canvas.of (Drawn::Kind::stroke).size(), 29u) << marker;
    }
    // A step that cannot divide the axis: no level lines and no level labels, and it returns.
    for (double step : { 0.0, -3.0, kNaN, std::numeric_limits<double>::infinity(), 1e-12 })
    {
        canvas.begin();
        drawGrid (frame, plot, step, "dB", 0);
        EXPECT_EQ (canvas.of (Drawn::Kind::stroke).size(), 27u) << step;
        EXPECT_EQ (canvas.of (Drawn::Kind::text).size(), 13u) << step;
    }
}

TEST_F (GridDrawing, LinearGrid)
{
    Plot plot = standardPlot (1020, 800);
    plot.xMin = 0; plot.xMax = 10; plot.yMin = -1; plot.yMax = 1;
    const auto format = [] (double v) { return num (v, 1); };
    drawGridLin (frame, plot, 2.5, 0.5, "ms", "amplitude", format, 0);

    // Ticks at 0, 2.5, 5, 7.5, 10: lines only inside; levels every 0.5: lines inside; outline.
    const auto strokes = canvas.of (Drawn::Kind::stroke);
    ASSERT_EQ (strokes.size(), 7u);
    EXPECT_NEAR (strokes[0].bounds.getCentreX(), snap (plotX (plot, 2.5)), 0.01);
    // Watermark, 5 x labels, 5 y labels, the y unit, the x unit.
    const auto texts = canvas.of (Drawn::Kind::text);
    ASSERT_EQ (texts.size(), 13u);
    EXPECT_NEAR (texts[1].bounds.getCentreX(), plot.x, 2);          // "0.0" under the left edge
    EXPECT_NEAR (texts[5].bounds.getCentreX(), plot.x + plot.w, 3); // "10.0" under the right edge
    EXPECT_NEAR (texts.back().bounds.getRight(), plot.x + plot.w, 2); // the x unit, right-aligned
    EXPECT_GT (texts.back().bounds.getY(), texts[5].bounds.getBottom() - 2);

    // Steps that cannot divide an axis leave that axis bare; the other axis is still drawn.
    for (double bad : { 0.0, -1.0, kNaN })
    {
        canvas.begin();
        drawGridLin (frame, plot, bad, 0.5, "ms", "amplitude", format, 0);
        EXPECT_EQ (canvas.of (Drawn::Kind::stroke).size(), 4u);
        EXPECT_EQ (canvas.of (Drawn::Kind::text).size(), 8u);
        canvas.begin();
        drawGridLin (frame, plot, 2.5, bad, "ms", "amplitude", format, 0);
        EXPECT_EQ (canvas.of (Drawn::Kind::stroke).size(), 4u);
        EXPECT_EQ (canvas.of (Drawn::Kind::text).size(), 8u);
    }
}

TEST_F (GridDrawing, YLabelsRightOfNothingLeftOfThePlot)
{
    yLabels (frame, 60, 114, { { 200.0f, "+6" }, { 300.0f, "0" } }, "dB");
    const auto texts = canvas.of (Drawn::Kind::text);
    ASSERT_EQ (texts.size(), 3u);
    EXPECT_NEAR (texts[0].bounds.getRight(), 54, 2);
    EXPECT_NEAR (texts[1].bounds.getRight(), 54, 2);
    EXPECT_GT (texts[1].bounds.getCentreY(), texts[0].bounds.getCentreY() + 90);
    EXPECT_NEAR (texts[2].bounds.getX(), 60, 2);
    EXPECT_LT (texts[2].bounds.getBottom(), 114);
}

} // namespace
} // namespace kelvo::ui
