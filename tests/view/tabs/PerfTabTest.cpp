// The performance tab: what it shows worked out without drawing (cost axis, cursor block,
// readings, end labels), and what it draws on the recording canvas, including results that
// are empty, partial or of unequal lengths.
#include "Palette.h"
#include "PerfPicture.h"
#include "PerfTab.h"
#include "RecordingTab.h"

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
constexpr double kInf = std::numeric_limits<double>::infinity();

const std::vector<double> kBlocks { 16, 32, 64, 128, 256, 512, 1024, 2048 };

/** A result with a cost curve over the eight block sizes the tool writes. */
SharedResult madePerf (std::vector<double> p50, std::vector<double> p99, std::vector<double> blocks = kBlocks)
{
    auto r = std::make_shared<ChainResult>();
    r->perfCurve.blocks = std::move (blocks);
    r->perfCurve.p50_pct = std::move (p50);
    r->perfCurve.p99_pct = std::move (p99);
    r->perfCurve.max_pct = r->perfCurve.p99_pct;
    r->perfCurve.valid = true;
    return r;
}

SharedResult flat (double p50, double p99)
{
    return madePerf (std::vector<double> (8, p50), std::vector<double> (8, p99));
}

TEST (PerfPicture, CostAxis)
{
    struct Case { const char* what; double topA, topB; bool showB; double hi, step; int decimals; };
    const Case cases[] = {
        { "every p99 0: 0.01 % at least, seven steps of 0.002", 0, 0, true, 0.012, 0.002, 3 },
        { "40 % gives 46, six steps of 10", 40, 10, true, 50, 10, 0 },
        { "a hidden chain does not count", 1, 40, false, 1.2, 0.2, 1 },
        { "0.09 %", 0.09, 0, true, 0.12, 0.02, 2 },
        { "5000 % falls back to 1-2-5 steps", 5000, 0, true, 6000, 1000, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        State st;
        st.results[kTargetA] = flat (c.topA / 2, c.topA);
        st.results[kTargetB] = flat (c.topB / 2, c.topB);
        st.showB = c.showB;
        const auto range = perfRange (perfSources (st));
        EXPECT_EQ (range.lo, 0);
        EXPECT_NEAR (range.hi, c.hi, 1e-12);
        EXPECT_NEAR (range.step, c.step, 1e-15);
        EXPECT_EQ (perfLabelDecimals (range.step), c.decimals);
    }

    // NaN is skipped; an infinite p99 gives the range of -1..1 rounded out, from 0.
    State st;
    st.results[kTargetA] = madePerf ({ 1, 1 }, { kNaN, 2 }, { 16, 32 });
    EXPECT_NEAR (perfRange (perfSources (st)).hi, 2.5, 1e-12);
    st.results[kTargetA] = madePerf ({ 1, 1 }, { kInf, 2 }, { 16, 32 });
    const auto infinite = perfRange (perfSources (st));
    EXPECT_EQ (infinite.lo, 0);
    EXPECT_EQ (infinite.hi, 1.5);
    EXPECT_EQ (infinite.step, 0.5);
}

TEST (PerfPicture, CursorSnapsToAPowerOfTwo)
{
    const auto plot = perfPlot (1020, 800, 1);
    struct Case { const char* what; float mx, my; int block; };
    const Case cases[] = {
        { "no pointer", -1, -1, 512 },
        { "left edge", plot.x + 1, 400, 16 },
        { "right edge", plot.x + plot.w - 1, 400, 2048 },
        { "a quarter across (2^5.75)", plot.x + plot.w / 4, 400, 64 },
        { "halfway (2^7.5 rounds up)", plot.x + plot.w / 2, 400, 256 },
        { "above the band", plot.x + plot.w / 4, 52, 512 },
        { "in the status line", plot.x + plot.w / 4, 800 - 34, 512 },
        { "left of the plot", plot.x, 400, 512 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (cursorBlock (plot, 800, c.mx, c.my), c.block) << c.what;
}

TEST (PerfPicture, ReadingsAtTheCursorBlock)
{
    State st;
    st.results[kTargetA] = madePerf ({ 0.1, 0.2, 0.3, 0.4, 0.5, 0.0869, 0.7, 0.8 }, std::vector<double> (8, 0.4536));
    st.results[kTargetB] = madePerf ({ 1, 2 }, { 3, 4 }, { 16, 32 }); // no 512
    const auto at512 = perfReadings (perfSources (st), 512, kEnglish);
    ASSERT_EQ (at512.size(), 1u);
    EXPECT_EQ (at512[0].row.label, "A");
    EXPECT_EQ (at512[0].row.value, "median 0.087 %, p99 0.454 %");
    EXPECT_EQ (at512[0].row.colour, kAccent);
    EXPECT_EQ (at512[0].curveColour, kAccent);
    EXPECT_EQ (at512[0].medianPct, 0.0869);
    EXPECT_EQ (perfReadings (perfSources (st), 512, kRussian)[0].row.value,
               juce::String (juce::CharPointer_UTF8 ("\xd0\xbc\xd0\xb5\xd0\xb4\xd0\xb8\xd0\xb0\xd0\xbd\xd0\xb0 0.087 %, p99 0.454 %")));

    const auto at32 = perfReadings (perfSources (st), 32, kEnglish);
    ASSERT_EQ (at32.size(), 2u); // A first, then B with the ink row colour
    EXPECT_EQ (at32[1].row.label, "B");
    EXPECT_EQ (at32[1].row.value, "median 2.000 %, p99 4.000 %");
    EXPECT_EQ (at32[1].row.colour, kInk);
    EXPECT_EQ (at32[1].curveColour, kChainB);
    EXPECT_EQ (perfCursorTitle (32, kEnglish), "block size 32");

    // Lists of unequal length are read only as far as all three go.
    st.results[kTargetA] = madePerf ({ 1, 2, 3 }, { 1, 2, 3, 4, 5, 6 });
    EXPECT_TRUE (perfReadings (perfSources (st), 512, kEnglish).empty());
    EXPECT_EQ (perfPoints (st.results[kTargetA]->perfCurve), 3u);
    st.showA = false;
    EXPECT_EQ (perfReadings (perfSources (st), 32, kEnglish).size(), 1u); // B's only
}

TEST (PerfPicture, EndLabels)
{
    const auto plot = perfPlot (1020, 800, 10); // 616 px for 10 %: 14 px is about 0.227 %
    struct Case { const char* what; double p50, p99; std::vector<juce::String> texts; };
    const Case cases[] = {
        { "ends close together: the name above p99", 5, 5.2, { "A" } },
        { "ends apart", 2, 8, { "A median", "A p99" } },
        { "a median that is no number", kNaN, 8, { "A p99" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PerfCurve curve;
        curve.blocks = { 1024, 2048 };
        curve.p50_pct = { 0, c.p50 };
        curve.p99_pct = { 0, c.p99 };
        const auto labels = perfEndLabels (plot, curve, "A", kEnglish);
        ASSERT_EQ (labels.size(), c.texts.size());
        for (size_t i = 0; i < labels.size(); ++i)
            EXPECT_EQ (labels[i].text, c.texts[i]);
        EXPECT_FLOAT_EQ (labels.back().y, plotY (plot, c.p99) - 8);
        if (labels.size() == 2)
        {
            EXPECT_FLOAT_EQ (labels[0].y, plotY (plot, c.p50) + 16);
        }
    }
    EXPECT_TRUE (perfEndLabels (plot, PerfCurve(), "A", kEnglish).empty());
}

//==============================================================================
/** The plot area of a 1280 x 800 window. */
struct PerfTab : test::RecordingTab
{
    PerfTab() : RecordingTab ([] (Frame& f) { drawPerf (f); }) {}

    static constexpr float kW = 1020, kH = 800;
};

const std::vector<Act> kLegend { Act::LegendA, Act::LegendB, Act::LegendDiff };

constexpr unsigned kBoxFill = 0xF9FAFA; // the cursor box

// Empty and partial results of every shape draw without reading past a list; the legend is
// always there.
TEST_F (PerfTab, EmptyAndPartialResults)
{
    const auto hidden = flat (1, 2);
    struct Case
    {
        const char* what;
        SharedResult a, b;
        bool showA, showB;
        bool emptyPicture;
        int boxes;     // the cursor box at 512
        int endLabels; // texts at the right end of the plot (the curves' last common point lies there)
    };
    const Case cases[] = {
        { "no results", nullptr, nullptr, true, true, true, 0, 0 },
        { "a result without cost data", std::make_shared<ChainResult>(), nullptr, true, true, true, 0, 0 },
        { "both chains hidden", flat (1, 2), flat (1, 2), false, false, true, 0, 0 },
        { "cost data with empty lists", madePerf ({}, {}, {}), nullptr, true, true, false, 0, 0 },
        { "medians shorter than the blocks (labels at block 64)", madePerf ({ 1, 2, 3 }, std::vector<double> (8, 4)), nullptr, true, true, false, 0, 0 },
        { "blocks shorter than the values (labels at block 32)", madePerf (std::vector<double> (8, 1), std::vector<double> (8, 4), { 16, 32 }), nullptr, true, true, false, 0, 0 },
        { "no 512 entry", madePerf ({ 1, 2 }, { 3, 4 }, { 16, 32 }), nullptr, true, true, false, 0, 0 },
        { "every value missing", madePerf (std::vector<double> (8, kNaN), std::vector<double> (8, kNaN)), nullptr, true, true, false, 1, 0 },
        { "only B, ends 8 px apart", nullptr, flat (1, 1.02), true, true, false, 1, 1 },
        { "only B shown", hidden, flat (1, 4), false, true, false, 1, 2 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        frame.st.results = { c.a, c.b, nullptr };
        frame.st.showA = c.showA;
        frame.st.showB = c.showB;
        draw();
        EXPECT_EQ (acts(), kLegend);
        int messages = 0;
        for (const auto& t : canvas.of (Drawn::Kind::text))
            messages += std::abs (t.bounds.getCentreX() - kW / 2) < 3 && t.bounds.getWidth() > 200 ? 1 : 0;
        EXPECT_EQ (messages, c.emptyPicture ? 1 : 0);
        EXPECT_EQ (count (Drawn::Kind::fill, kBoxFill), c.boxes);
        int endLabels = 0;
        const float endX = 60 + (kW - 116) - 4;
        for (const auto& t : canvas.of (Drawn::Kind::text))
            endLabels += std::abs (t.bounds.getRight() - endX) < 2.5f ? 1 : 0;
        EXPECT_EQ (endLabels, c.endLabels);
        // The cursor line stands in every data picture.
        EXPECT_EQ (count (Drawn::Kind::stroke, kAccent, 128, 1), c.emptyPicture ? 0 : 1);
    }
}

TEST_F (PerfTab, BothChainsWithCursorAndGrid)
{
    frame.st.results[kTargetA] = madePerf ({ 0.18, 0.14, 0.11, 0.10, 0.09, 0.087, 0.084, 0.085 },
                                           { 0.24, 0.16, 0.12, 0.11, 0.10, 0.45, 5.3, 0.18 });
    frame.st.results[kTargetB] = flat (1, 2);
    frame.st.compare = true; // the tab still shows A and B
    draw();
    EXPECT_EQ (acts(), kLegend);
    EXPECT_EQ (count (Drawn::Kind::fill, kSelected), 2); // A and B, never A-B

    // The axis: top p99 5.3 gives 6.095; steps of 1 would make eight divisions from -1 to 7,
    // steps of 2 make five from -2 to 8.
    const auto range = perfRange (perfSources (frame.st));
    EXPECT_EQ (range.hi, 8);
    EXPECT_EQ (range.step, 2);
    const auto plot = perfPlot (kW, kH, range.hi);
    // Grid: blocks 32 .. 1024 (6 lines), cost 2, 4, 6 (3 lines).
    EXPECT_EQ (count (Drawn::Kind::stroke, kGridMajor), 6 + 3);

    // Each chain: the p99 dashed and the median solid, 2 px; B before A.
    EXPECT_GE (count (Drawn::Kind::stroke, kAccent, 255, 2), 2);
    const auto strokes = canvas.of (Drawn::Kind::stroke);
    size_t lastB = 0, firstA = strokes.size();
    for (size_t i = 0; i < strokes.size(); ++i)
    {
        if (rgbOf (strokes[i].colour) == kChainB && strokes[i].strokeWidth == 2 && strokes[i].bounds.getWidth() > 100) lastB = i;
        if (rgbOf (strokes[i].colour) == kAccent && strokes[i].strokeWidth == 2 && firstA == strokes.size()) firstA = i;
    }
    EXPECT_LT (lastB, firstA);
    // B's flat median at 1 %, across the whole plot.
    int bMedian = 0;
    for (const auto& s : strokes)
        if (rgbOf (s.colour) == kChainB && s.strokeWidth == 2 && std::abs (s.bounds.getCentreY() - plotY (plot, 1)) < 0.5f
            && s.bounds.getWidth() > plot.w)
            ++bMedian;
    EXPECT_EQ (bMedian, 1);

    // The cursor rests at 512: its line, a marker on each median, the box beside it.
    const float cx = snap (plotX (plot, 512));
    int markers = 0;
    for (const auto& d : canvas.of (Drawn::Kind::fill))
        if (rgbOf (d.colour) == kPlotFill && std::abs (d.bounds.getWidth() - 8) < 2)
        {
            ++markers;
            EXPECT_NEAR (d.bounds.getCentreX(), cx, 0.01);
        }
    EXPECT_EQ (markers, 2);
    EXPECT_EQ (count (Drawn::Kind::fill, kBoxFill), 1);
    for (const auto& d : canvas.of (Drawn::Kind::fill))
    {
        if (rgbOf (d.colour) == kBoxFill)
        {
            EXPECT_NEAR (d.bounds.getX(), cx + 16, 1.5);
        }
    }

    // End labels: A's ends, 0.085 and 0.18 %, lie 7.3 px apart: one label, the name; B's 1 %
    // and 2 %, 77 px apart: two.
    const float endX = plot.x + plot.w - 4;
    int aLabels = 0, bLabels = 0;
    for (const auto& t : canvas.of (Drawn::Kind::text))
        if (std::abs (t.bounds.getRight() - endX) < 2.5f)
            (rgbOf (t.colour) == kAccent ? aLabels : bLabels) += 1;
    EXPECT_EQ (aLabels, 1);
    EXPECT_EQ (bLabels, 2);
}

TEST_F (PerfTab, PointerMovesTheCursor)
{
    frame.st.results[kTargetA] = flat (1, 2);
    const auto plot = perfPlot (kW, kH, perfRange (perfSources (frame.st)).hi);
    frame.mouseX = plot.x + plot.w / 4;
    frame.mouseY = 400;
    draw();
    int lines = 0;
    for (const auto& s : canvas.of (Drawn::Kind::stroke))
    {
        if (rgbOf (s.colour) == kAccent && std::abs (s.colour.a * 255 - 128) < 0.5f)
        {
            ++lines;
            EXPECT_NEAR (s.bounds.getCentreX(), snap (plotX (plot, 64)), 0.01);
        }
    }
    EXPECT_EQ (lines, 1);
}

} // namespace
} // namespace kelvo::ui
