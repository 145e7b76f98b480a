// The linear tab on the recording canvas: which picture it draws, its hits, its curves and
// cursor, and that odd results (gaps everywhere, one point, huge values) draw without harm.
#include "LinearPicture.h"
#include "LinearTab.h"
#include "Palette.h"
#include "RecordingTab.h"
#include "SweepResults.h"

#include <gtest/gtest.h>

#include <limits>

namespace kelvo::ui
{
namespace
{

using test::Drawn;
using test::madeSweep;
using test::RecordingCanvas;
using test::rgbOf;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

/** The plot area of a 1280 x 800 window. */
struct LinearTab : test::RecordingTab
{
    LinearTab() : RecordingTab ([] (Frame& f) { drawLinear (f); }) {}

    void SetUp() override
    {
        RecordingTab::SetUp();
        canvas.begin();
    }
};

std::vector<Act> header (std::vector<Act> first)
{
    return test::withLevel (std::move (first));
}

SharedResult bell (double latencyMeasured = 0, int latencyReported = 0)
{
    return madeSweep ([] (double f) { return 9 * std::exp (-std::pow (std::log2 (f / 1000), 2)); },
                      [] (double f) { return 30 * std::log10 (1000 / f); }, latencyMeasured, latencyReported);
}

TEST_F (LinearTab, NoResultButAnActiveSlotDrawsOnlyTheEmptyPlot)
{
    frame.st.chains[0].push_back ({ "builtin", 3, "PeakEQ", false });
    draw();
    EXPECT_TRUE (hits.empty()); // no header controls
    EXPECT_EQ (canvas.of (Drawn::Kind::fill).size(), 1u);
    EXPECT_EQ (canvas.of (Drawn::Kind::stroke).size(), 1u);
    EXPECT_EQ (canvas.of (Drawn::Kind::text).size(), 2u);
}

TEST_F (LinearTab, EmptyChainsDrawTheFlatLine)
{
    for (bool phase : { false, true })
    {
        SCOPED_TRACE (phase ? "phase" : "magnitude");
        frame.st.phase = phase;
        draw();
        EXPECT_EQ (acts(), header ({ Act::Magnitude, Act::Phase })); // no legend
        // The level control stands 8 px after the magnitude/phase switch.
        EXPECT_FLOAT_EQ (hits[2].area.getX(), hits[1].area.getRight() + 8);
        // The flat line: 2 px in the label colour across the plot at 0.
        const auto strokes = canvas.of (Drawn::Kind::stroke);
        int flat = 0;
        for (const auto& s : strokes)
            if (rgbOf (s.colour) == kLabel && s.strokeWidth == 2)
            {
                ++flat;
                EXPECT_NEAR (s.bounds.getX(), 60 - 1, 1.5);
                EXPECT_NEAR (s.bounds.getRight(), 964 + 1, 1.5);
                // -9..12 (or -90..90): 0 lies 9/21 (or half) of the way up.
                EXPECT_NEAR (s.bounds.getCentreY(), 114 + (phase ? 0.5f : 12.0f / 21) * 616, 0.5);
            }
        EXPECT_EQ (flat, 1);
        // Horizontal grid lines: -6..+9 every 3 dB, or -45..45 every 45 degrees.
        EXPECT_EQ (count (Drawn::Kind::stroke, kGridMajor), 8 + (phase ? 3 : 6));
    }
}

TEST_F (LinearTab, DataPictureMagnitudeOfBothChains)
{
    frame.st.results[kTargetA] = bell (0.02, 0);
    frame.st.results[kTargetB] = madeSweep ([] (double) { return -3.0; }, [] (double) { return 0.0; });
    draw();

    EXPECT_EQ (acts(), header ({ Act::Magnitude, Act::Phase, Act::LegendA, Act::LegendB, Act::LegendDiff }));
    EXPECT_FLOAT_EQ (hits[0].area.getX(), 260 + 30);
    EXPECT_FLOAT_EQ (hits[0].area.getY(), 66);
    EXPECT_FLOAT_EQ (hits[2].area.getX(), hits[1].area.getRight() + 8);
    EXPECT_FLOAT_EQ (hits[5].area.getX(), hits[4].area.getRight() + 8);
    // Selected: Mag, A, B, level -12, channel L.
    EXPECT_EQ (count (Drawn::Kind::fill, kSelected), 5);

    // A's area to 0 dB, both curves 2 px wide, B under A.
    EXPECT_EQ (count (Drawn::Kind::fill, kAccent, 26), 1);
    EXPECT_EQ (count (Drawn::Kind::stroke, kChainB, 255, 2), 2); // its curve and its marker
    EXPECT_EQ (count (Drawn::Kind::stroke, kAccent, 255, 2), 2);
    const auto strokes = canvas.of (Drawn::Kind::stroke);
    size_t curveB = 0, curveA = 0;
    for (size_t i = 0; i < strokes.size(); ++i)
        if (strokes[i].strokeWidth == 2 && strokes[i].bounds.getWidth() > 800)
            (rgbOf (strokes[i].colour) == kChainB ? curveB : curveA) = i;
    EXPECT_LT (curveB, curveA);

    // The range -3..9 rounds to -4..10 in steps of 2 (the bell's top at +9 just under +10).
    const Plot plot = [] { auto p = standardPlot (1020, 800); p.yMin = -4; p.yMax = 10; p.logX = true; p.xMin = 20; p.xMax = 20000; return p; }();
    EXPECT_NEAR (strokes[curveA].bounds.getY(), plotY (plot, 9) - 1, 1.5);
    EXPECT_NEAR (strokes[curveB].bounds.getCentreY(), plotY (plot, -3), 0.5);

    // The cursor rests at 1 kHz: its line, and a marker on each curve there.
    const float cx = snap (plotX (plot, 1000));
    int cursorLines = 0;
    for (const auto& s : strokes)
        if (rgbOf (s.colour) == kAccent && std::abs (s.colour.a * 255 - 128) < 0.5f)
        {
            ++cursorLines;
            EXPECT_NEAR (s.bounds.getCentreX(), cx, 0.01);
        }
    EXPECT_EQ (cursorLines, 1);
    // Markers on both curves at the cursor, on their values there.
    int markers = 0;
    for (const auto& d : canvas.of (Drawn::Kind::fill))
        if (rgbOf (d.colour) == kPlotFill && std::abs (d.bounds.getWidth() - 8) < 2)
        {
            ++markers;
            EXPECT_NEAR (d.bounds.getCentreX(), cx, 0.01);
        }
    EXPECT_EQ (markers, 2);
    // The readout box on top, and the latency line in the secondary colour (both agree).
    EXPECT_EQ (count (Drawn::Kind::fill, 0xF9FAFA, 242), 1);
    EXPECT_EQ (count (Drawn::Kind::text, kSecondary), 2);
    // End labels beside the curves' right ends.
    int endLabels = 0;
    for (const auto& t : canvas.of (Drawn::Kind::text))
        if (std::abs (t.bounds.getX() - (964 + 6)) < 2)
            ++endLabels;
    EXPECT_EQ (endLabels, 2);
}

TEST_F (LinearTab, PhaseMode)
{
    frame.st.results[kTargetA] = bell();
    frame.st.phase = true;
    draw();
    EXPECT_EQ (count (Drawn::Kind::fill, kAccent, 26), 0); // no area in phase mode
    EXPECT_EQ (count (Drawn::Kind::fill, kSelected), 5);   // Phase, A, B (its flag), level, channel
    // The phase runs from +51 degrees at 20 Hz to -39 at 20 kHz: -45..60 in steps of 15.
    const auto range = linearRange (linearSources (frame.st, false), true);
    EXPECT_EQ (range.lo, -45);
    EXPECT_EQ (range.hi, 60);
    EXPECT_EQ (range.step, 15);
    auto plot = standardPlot (1020, 800);
    plot.yMin = range.lo;
    plot.yMax = range.hi;
    int curves = 0;
    for (const auto& s : canvas.of (Drawn::Kind::stroke))
        if (rgbOf (s.colour) == kAccent && s.strokeWidth == 2 && s.bounds.getWidth() > 800)
        {
            ++curves;
            EXPECT_NEAR (s.bounds.getY(), plotY (plot, 30 * std::log10 (1000 / 20.0)) - 1, 1.5);
            EXPECT_NEAR (s.bounds.getBottom(), plotY (plot, 30 * std::log10 (1000 / 20000.0)) + 1, 1.5);
        }
    EXPECT_EQ (curves, 1);
}

TEST_F (LinearTab, DifferenceReplacesChainA)
{
    auto d = std::make_shared<ChainResult> (*madeSweep ([] (double) { return -6.02; }, [] (double) { return 180.0; }, 64, 64));
    d->diff = true;
    d->lat_b = 64;
    frame.st.results[kTargetA] = d;
    frame.st.results[kTargetB] = bell(); // the frame loop drops it; the tab ignores it in any case
    frame.diff = true;
    draw();
    EXPECT_EQ (acts(), header ({ Act::Magnitude, Act::Phase, Act::LegendA, Act::LegendB, Act::LegendDiff }));
    EXPECT_EQ (count (Drawn::Kind::fill, kSelected), 4); // Mag, A-B, level, channel
    EXPECT_EQ (count (Drawn::Kind::stroke, kChainB, 255, 2), 0);
    EXPECT_EQ (count (Drawn::Kind::stroke, kAccent, 255, 2), 2);
    // The alignment sentence instead of the latency line, ending 30 px from the right.
    const auto secondary = [&]
    {
        std::vector<Drawn> out;
        for (const auto& t : canvas.of (Drawn::Kind::text))
            if (rgbOf (t.colour) == kSecondary)
                out.push_back (t);
        return out;
    }();
    ASSERT_EQ (secondary.size(), 1u);
    EXPECT_NEAR (secondary[0].bounds.getRight(), 1020 - 30, 2);
}

TEST_F (LinearTab, HiddenChainAKeepsOnlyItsLatency)
{
    frame.st.results[kTargetA] = bell (64, 0);
    frame.st.results[kTargetB] = madeSweep ([] (double) { return 0.0; }, [] (double) { return 0.0; });
    frame.st.showA = false;
    draw();
    EXPECT_EQ (count (Drawn::Kind::fill, kAccent, 26), 0);
    EXPECT_EQ (count (Drawn::Kind::stroke, kAccent, 255, 2), 0);
    EXPECT_EQ (count (Drawn::Kind::stroke, kChainB, 255, 2), 2);
    EXPECT_EQ (count (Drawn::Kind::fill, kSelected), 4); // Mag, B, level, channel
    // A's latency is still listed, in the accent colour: 64 measured, 0 reported.
    EXPECT_EQ (count (Drawn::Kind::text, kAccent), 1);
}

TEST_F (LinearTab, CursorFollowsThePointerInsideTheBand)
{
    frame.st.results[kTargetA] = bell();
    const auto plot = standardPlot (1020, 800);
    struct Case { float mx, my; double f; };
    const Case cases[] = { { 60 + 904 / 3.0f, 300, 200 }, { 700, 40, 1000 }, { 30, 300, 1000 }, { 700, 770, 1000 } };
    for (const auto& c : cases)
    {
        frame.mouseX = c.mx;
        frame.mouseY = c.my;
        draw();
        Plot p = plot;
        p.logX = true; p.xMin = 20; p.xMax = 20000;
        int lines = 0;
        for (const auto& s : canvas.of (Drawn::Kind::stroke))
            if (rgbOf (s.colour) == kAccent && std::abs (s.colour.a * 255 - 128) < 0.5f)
            {
                ++lines;
                EXPECT_NEAR (s.bounds.getCentreX(), snap (plotX (p, c.f)), 0.6) << c.mx << ", " << c.my;
            }
        EXPECT_EQ (lines, 1);
    }
}

// Results that a broken measurement could leave: every picture still draws, with its header,
// and nothing lands at a non-finite position.
TEST_F (LinearTab, OddResultsDrawWithoutHarm)
{
    const auto values = [] (std::vector<double> mag, std::vector<double> ph, std::vector<double> f)
    {
        auto r = std::make_shared<ChainResult>();
        r->magnitude = { f, std::move (mag) };
        r->phaseResponse = { std::move (f), std::move (ph) };
        r->hasSweep = true;
        return r;
    };
    const auto all = [] (double v) { return std::vector<double> (480, v); };
    const auto f = test::sweepFrequencies();
    struct Case { const char* what; SharedResult r; };
    const Case cases[] = {
        { "all -999", values (all (-999), all (-999), f) },
        { "all NaN", values (all (kNaN), all (kNaN), f) },
        { "one point", values ({ 3 }, { 10 }, { 1000 }) },
        { "no phase", values (all (1), {}, f) },
        { "lists of different sizes", values ({ 1, 2, 3 }, { 5 }, f) },
        { "huge values", values (all (1e300), all (-1e300), f) },
        { "tiny values", values (all (1e-300), all (-1e-300), f) },
        { "last value NaN", [&] { auto m = all (2); m.back() = kNaN; return values (m, all (0), f); }() },
        { "a -inf among values", [&] { auto m = all (2); m[200] = -std::numeric_limits<double>::infinity(); return values (m, all (0), f); }() },
        { "frequencies outside the band", values ({ 1, 2 }, { 1, 2 }, { 5, 40000 }) },
    };
    for (bool phase : { false, true })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (c.what) + (phase ? ", phase" : ""));
            frame.st.phase = phase;
            frame.st.results[kTargetA] = c.r;
            frame.st.results[kTargetB] = c.r;
            draw();
            EXPECT_EQ (hits.size(), 15u);
            for (const auto& d : canvas.drawn)
                EXPECT_TRUE (std::isfinite (d.bounds.getX()) && std::isfinite (d.bounds.getY())
                             && std::isfinite (d.bounds.getWidth()) && std::isfinite (d.bounds.getHeight()));
        }
}

// Documents the built KelvoCli writes during the run, read as the plug-in reads them.
TEST (LinearMeasured, PeakingEqReadsNineDecibelsAtOneKilohertz)
{
    State st;
    st.results[kTargetA] = test::measuredSweep ({ "ref#3" });
    ASSERT_NE (st.results[kTargetA], nullptr);
    const auto readings = linearReadings (linearSources (st, false), false, 1000);
    ASSERT_EQ (readings.size(), 1u);
    // The peaking biquad's gain at its centre frequency is its boost, +9 dB, and its phase 0;
    // the sweep's grid misses 1 kHz by under 1 %, where the bell is flat to 0.01 dB.
    EXPECT_NEAR (readings[0].magnitudeDb, 9.0, 0.01);
    EXPECT_NEAR (readings[0].phaseDeg, 0.0, 0.5);
    // The readout rounds to the hundredth: +9.00, or +8.99 where the grid points lie just
    // below the top.
    const auto text = readoutValue (readings[0].magnitudeDb, readings[0].phaseDeg, kEnglish);
    EXPECT_TRUE (text.startsWith ("+9.00 dB  ") || text.startsWith ("+8.99 dB  ")) << text;
    const auto range = linearRange (linearSources (st, false), false);
    EXPECT_EQ (range.lo, -2);
    EXPECT_EQ (range.hi, 10);
    EXPECT_EQ (range.step, 2);
}

TEST (LinearMeasured, DelayShowsSixtyFourSamplesReportedAsZero)
{
    State st;
    st.results[kTargetA] = test::measuredSweep ({ "ref#4" });
    ASSERT_NE (st.results[kTargetA], nullptr);
    const auto texts = latencyTexts (linearSources (st, false), false, kEnglish);
    ASSERT_EQ (texts.size(), 1u);
    EXPECT_EQ (texts[0].text, "A 64.00 smp (reports 0)");
    EXPECT_EQ (texts[0].colour, kAccent);
}

TEST (LinearMeasured, DifferenceOfGainAndDelay)
{
    State st;
    st.results[kTargetA] = test::measuredSweep ({ "ref#0", "--diff", "--slot-b=ref#4" });
    ASSERT_NE (st.results[kTargetA], nullptr);
    const auto src = linearSources (st, true);
    // Aligned, A - B is a gain of -6 dB less the unit gain of the delay: 20 log10 (1 - 10^(-6/20))
    // = -6.04 dB, in opposite phase.
    const auto readings = linearReadings (src, true, 1000);
    ASSERT_EQ (readings.size(), 1u);
    EXPECT_EQ (readings[0].label, juce::String (juce::CharPointer_UTF8 ("A\xe2\x88\x92" "B")));
    EXPECT_NEAR (readings[0].magnitudeDb, 20 * std::log10 (1 - std::pow (10.0, -6 / 20.0)), 0.01);
    EXPECT_NEAR (std::abs (readings[0].phaseDeg), 180, 0.5);
    const auto texts = latencyTexts (src, true, kEnglish);
    ASSERT_EQ (texts.size(), 1u);
    EXPECT_EQ (texts[0].text, juce::String (juce::CharPointer_UTF8 ("A\xe2\x88\x92" "B aligned by measured latency: A 0, B 64 smp")));
}

} // namespace
} // namespace kelvo::ui
