// What the dynamics tab shows, without drawing: the chains drawn, ranges, interpolation at the
// cursors and the readouts, on made-up results and on the compressor measured by KelvoCli.
#include "DynamicsPicture.h"
#include "DynamicsResults.h"
#include "MeasuredResults.h"

#include <gtest/gtest.h>

#include <limits>

namespace kelvo::ui
{
namespace
{

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
const juce::String kMinus (juce::CharPointer_UTF8 ("\xe2\x88\x92"));

DynamicsSources shownOnly (const ChainResult& a)
{
    DynamicsSources src;
    src.result[0] = &a;
    src.shown[0] = true;
    src.reference = 0;
    return src;
}

TEST (DynamicsPicture, ShownChainsAndTheReference)
{
    State st;
    st.results[kTargetA] = test::madeDynamics();
    st.results[kTargetB] = test::madeDynamics (-30);
    auto src = dynamicsSources (st, false);
    EXPECT_TRUE (src.shown[0] && src.shown[1]);
    EXPECT_EQ (src.reference, 0);

    st.showA = false; // the step's times and levels come from B
    src = dynamicsSources (st, false);
    EXPECT_FALSE (src.shown[0]);
    EXPECT_EQ (src.reference, 1);

    st.showA = true;
    src = dynamicsSources (st, true); // A-B mode reads no chain B
    EXPECT_FALSE (src.shown[1]);
    EXPECT_EQ (src.result[1], nullptr);

    st.results[kTargetA] = std::make_shared<ChainResult>(); // no static curve: no dynamics data
    src = dynamicsSources (st, true);
    EXPECT_FALSE (src.any());
    EXPECT_EQ (src.reference, -1);
}

TEST (DynamicsPicture, StaticRange)
{
    struct Case { const char* what; std::vector<double> out; double lo, hi, step; };
    const Case cases[] = {
        // lo never rises above 0 and hi never falls below +6.
        { "outputs between -20 and -10", { -20, -15, -10 }, -24, 12, 6 },
        { "outputs far below -90 stop there", { -120, -10 }, -100, 20, 20 },
        { "a compressor's -60..-11", { -60, -30, -11 }, -72, 12, 12 },
        { "outputs above +6", { -60, 12 }, -80, 20, 20 },
        { "gaps skipped", { kNaN, -999, -20, std::numeric_limits<double>::infinity() }, -24, 12, 6 },
        { "no outputs", {}, -6, 12, 6 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ChainResult r;
        r.dyn.out = c.out;
        r.dyn.in = c.out;
        const auto range = staticRange (shownOnly (r));
        EXPECT_EQ (range.lo, c.lo);
        EXPECT_EQ (range.hi, c.hi);
        EXPECT_EQ (range.step, c.step);
    }
}

TEST (DynamicsPicture, TimingAxes)
{
    struct Case { const char* what; std::vector<double> t, gr; double lo, hi, step, tMax; };
    const Case cases[] = {
        { "a 3.8 dB reduction over 3.5 s", { 0, 1, 3.49925 }, { 0, 3.8, 0 }, -5, 2, 1, 3.49925 },
        { "a deep reduction stops at -60", { 0, 2 }, { 0, 100 }, -72, 12, 12, 2 },
        { "a gain rise", { 0, 2 }, { -3, 0 }, -1, 4, 1, 2 },
        { "no track: 3.5 s", {}, {}, -1, 2, 1, 3.5 },
        { "a last time that is not positive: 3.5 s", { -1, 0 }, { 0, 1 }, -2, 2, 1, 3.5 },
        { "a last time that is not a number: 3.5 s", { 0, kNaN }, { 0, 1 }, -2, 2, 1, 3.5 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ChainResult r;
        r.dyn.t = c.t;
        r.dyn.gr_db = c.gr;
        const auto axes = timingAxes (shownOnly (r));
        EXPECT_EQ (axes.y.lo, c.lo);
        EXPECT_EQ (axes.y.hi, c.hi);
        EXPECT_EQ (axes.y.step, c.step);
        EXPECT_EQ (axes.tMax, c.tMax);
    }

    // Both chains: the longer track sets the time axis.
    ChainResult a, b;
    a.dyn.t = { 0, 2 };
    b.dyn.t = { 0, 3 };
    DynamicsSources src;
    src.result = { &a, &b };
    src.shown = { true, true };
    EXPECT_EQ (timingAxes (src).tMax, 3);
}

TEST (DynamicsPicture, InterpolationAtTheCursor)
{
    const DynCurve c { { -60, -40, -20, 0 }, { -60, -40, -25, -15 } };
    struct Case { const char* what; DynCurve curve; double x, value; };
    const Case cases[] = {
        { "left of the first point: its value", c, -70, -60 },
        { "right of the last point: its value", c, 10, -15 },
        { "on a point", c, -40, -40 },
        { "between points", c, -30, -32.5 },
        { "in the last segment", c, -10, -20 },
        { "two points at the same input: the first's value", { { 0, 0 }, { 1, 2 } }, 0, 1 },
    };
    for (const auto& k : cases)
        EXPECT_DOUBLE_EQ (valueAt (k.curve, k.x), k.value) << k.what;

    EXPECT_TRUE (std::isnan (valueAt ({ { -12 }, { -14 } }, -12))) << "a single point gives no value";
    EXPECT_TRUE (std::isnan (valueAt ({}, -12)));
    EXPECT_TRUE (std::isnan (valueAt (c, kNaN)));
}

// Whether the cursor reads a point below the detection floor is what the result's flags say
// of the two points the reading is taken from, never what its values look like.
TEST (DynamicsPicture, BelowTheFloorAtTheCursorByTheFlags)
{
    const DynCurve c { { -60, -40, -20, 0 }, { kNaN, kNaN, -25, kNaN }, { true, true, false, false } };
    struct Case { double x; bool below; };
    const Case cases[] = {
        { -70, true },  // left of the curve: the first pair
        { -50, true },
        { -40, true },  // on a flagged point, read with the next
        { -30, true },  // between a flagged point and one with output
        { -20, true },  // on a point, read with the one before, as valueAt() reads it
        { -10, false }, // a gap that was not below the floor is no such reading
        { 10, false },
        { kNaN, false },
    };
    for (const auto& k : cases)
        EXPECT_EQ (belowFloorAt (c, k.x), k.below) << k.x;
    EXPECT_FALSE (belowFloorAt ({ { -60 }, { kNaN }, { true } }, -60)) << "a single point gives no reading";
    EXPECT_FALSE (belowFloorAt ({ { -60, 0 }, { kNaN, kNaN } }, -30)) << "no flags: nothing said";

    // The readouts say "no output" only when every point is flagged.
    DynData d;
    d.out = { kNaN, kNaN };
    d.gr_db = { kNaN, kNaN };
    EXPECT_FALSE (staticReadout ("A", d, kEnglish).endsWith ("no output"));
    EXPECT_FALSE (timingReadout ("A", d, kEnglish).endsWith ("no output"));
    d.outBelowFloor = { true, true };
    d.grBelowFloor = { true, false };
    EXPECT_EQ (staticReadout ("A", d, kEnglish), "A: no output");
    EXPECT_FALSE (timingReadout ("A", d, kEnglish).endsWith ("no output"));
    d.attack_ms = d.release_ms = std::numeric_limits<double>::quiet_NaN(); // null in the document
    EXPECT_EQ (timingReadout ("A", d, kEnglish), "A: attack undetermined, release undetermined");
    d.grBelowFloor = { true, true };
    EXPECT_EQ (timingReadout ("A", d, kEnglish), "A: no output");

    // A null, exact or near, reads by its flags whatever the measurement said of the step.
    d.noResponse = true;
    EXPECT_EQ (timingReadout ("A", d, kEnglish), "A: no output");
    EXPECT_EQ (timingReadout (juce::String (juce::CharPointer_UTF8 ("A\xe2\x88\x92" "B")), d, kEnglish, true),
               juce::String (juce::CharPointer_UTF8 ("A\xe2\x88\x92" "B: difference below the detection floor")));
}

TEST (DynamicsPicture, CurvesAsDrawn)
{
    DynData d;
    d.in = { -60, -40, -20 };
    d.out = { -60, -40 }; // shorter: the curve, its label and the cursor take the matching points
    d.t = { 0, 1 };
    d.gr_db = { 0, 3, 5 };
    const auto s = staticCurve (d);
    EXPECT_EQ (s.x, (std::vector<double> { -60, -40 }));
    EXPECT_EQ (s.y, (std::vector<double> { -60, -40 }));
    const auto g = gainChangeCurve (d);
    EXPECT_EQ (g.x, (std::vector<double> { 0, 1 }));
    EXPECT_EQ (g.y, (std::vector<double> { -0.0, -3 })); // the reduction drawn as a gain change
}

TEST (DynamicsPicture, Cursors)
{
    auto plot = standardPlot (1020, 800);
    plot.xMin = -60;
    plot.xMax = 6;
    struct Case { const char* what; float mx, my; double level, cin; };
    const Case cases[] = {
        { "pointer elsewhere: the test level", -1, -1, -12, -12 },
        { "a test level of +6: the right edge", -1, -1, 6, 6 },
        { "a test level beyond the range is kept in it", -1, -1, 12, 6 },
        { "pointer in the middle", 60 + 452, 400, -12, -27 },
        { "pointer above the band", 60 + 452, 52, -12, -12 },
        { "pointer below the band", 60 + 452, 766, -12, -12 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (staticCursorInput (plot, 800, c.mx, c.my, c.level), c.cin, 1e-6) << c.what;

    plot.xMin = 0;
    plot.xMax = 3.5;
    EXPECT_DOUBLE_EQ (timingCursorTime (plot, 800, -1, -1, 1), 1.05); // 50 ms after the step up
    EXPECT_NEAR (timingCursorTime (plot, 800, 60 + 452, 400, 1), 1.75, 1e-6);

    struct Step { double tc; const char* ms; };
    const Step steps[] = {
        { 1.05, "50" },     // after the step up
        { 0.9, "-100" },    // before it: negative
        { 2.3, "300" },     // after the step down
        { 2.0, "0" },       // at the step down: counted from it
        { 1.0625, "62" },   // 62.5 ms: ties go to even
        { 1.1875, "188" },  // 187.5 ms
    };
    for (const auto& s : steps)
        EXPECT_EQ (msAfterStep (s.tc, 1, 2), s.ms) << s.tc;
}

TEST (DynamicsPicture, Readouts)
{
    DynData d;
    d.compresses = true;
    d.knee_db = -15.76;
    d.ratio = 3.99999;
    EXPECT_EQ (staticReadout ("A", d, kEnglish),
               juce::String (juce::CharPointer_UTF8 ("A: compression \xe2\x89\xa5 1 dB from \xe2\x88\x92" "15.8 dBFS, top slope 1:4.0")));
    d.compresses = false;
    EXPECT_EQ (staticReadout ("B", d, kEnglish),
               juce::String (juce::CharPointer_UTF8 ("B: no compression in \xe2\x88\x92" "60\xe2\x80\xa6+6 dBFS")));

    // A time not found is NaN (null; the reader turns an unnumbered document's -1 into it). A
    // time at or below the resolution is a bound, rounded up to a tenth, written once for both.
    constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
    // Neither time found reads as no reaction only where the measurement found none; a gate
    // silent at the lower level has times that could not be read, as the console says.
    struct Case { double attack, release, resolution; bool noResponse; Lang lang; const char* text; };
    const Case cases[] = {
        { 13, 101.2499, 1.25, false, kEnglish, "A: attack 13.0 ms, release 101.2 ms (63 %)" },
        { kNone, kNone, 1.25, true, kEnglish, "A: no response to the step" },
        { kNone, kNone, 1.25, true, kRussian, "A: реакции на ступень нет" },
        { kNone, kNone, 1.25, false, kEnglish, "A: attack undetermined, release undetermined" },
        { kNone, kNone, 1.25, false, kRussian, "A: атака не определена, релиз не определён" },
        { kNone, 101.2499, 1.25, false, kEnglish, "A: attack undetermined, release 101.2 ms (63 %)" },
        { 13, kNone, 1.25, false, kEnglish, "A: attack 13.0 ms, release undetermined (63 %)" },
        { 1.2499999999, 1.2500000002, 1.2500000002, false, kEnglish, "A: attack and release \xe2\x89\xa4 1.3 ms (63 %)" },
        { 1.25, 101.2499, 1.25, false, kEnglish, "A: attack \xe2\x89\xa4 1.3 ms, release 101.2 ms (63 %)" },
        { 1.25, kNone, 1.25, false, kEnglish, "A: attack \xe2\x89\xa4 1.3 ms, release undetermined (63 %)" },
        // A document without a resolution: the times as they are.
        { 1.25, 1.25, kNone, false, kEnglish, "A: attack 1.2 ms, release 1.2 ms (63 %)" },
    };
    for (const auto& c : cases)
    {
        d.attack_ms = c.attack;
        d.release_ms = c.release;
        d.resolution_ms = c.resolution;
        d.noResponse = c.noResponse;
        EXPECT_EQ (timingReadout ("A", d, c.lang), juce::String (juce::CharPointer_UTF8 (c.text)));
    }
}

// One decimal as the framework writes it, with its ASCII minus, but none before a zero.
TEST (DynamicsPicture, OneDecimalHasNoMinusBeforeZero)
{
    struct Case { double v; const char* text; };
    const Case cases[] = { { -0.0, "0.0" }, { -1e-9, "0.0" }, { -0.04, "0.0" }, { 0.04, "0.0" },
                           { -0.05, "-0.1" }, { -15.76, "-15.8" }, { 4, "4.0" } };
    for (const auto& c : cases)
        EXPECT_EQ (oneDecimal (c.v), c.text) << c.v;
}

// The compressor model (threshold -20 dBFS, 4:1, attack 10 ms, release 100 ms on an RMS
// detector), measured by KelvoCli at -12 dBFS, as the tab reads it.
TEST (DynamicsMeasured, CompressorStaticCurveAndStep)
{
    State st;
    st.results[kTargetA] = test::measuredCompressor();
    ASSERT_NE (st.results[kTargetA], nullptr);
    const auto& d = st.results[kTargetA]->dyn;
    ASSERT_TRUE (d.valid);
    const auto src = dynamicsSources (st, false);
    ASSERT_TRUE (src.shown[0]);

    // Closed form of the static curve for a sine: the detector sees its RMS, 3.01 dB under
    // the peak, so the gain drops by 0.75 (level - 3.01 + 20) dB above -16.99 dBFS; 1 dB of
    // it is reached 4/3 dB higher, at -15.66 dBFS (the measurement within 0.3 dB), and the
    // slope above is 1:4.
    EXPECT_TRUE (d.compresses);
    EXPECT_NEAR (d.knee_db, -20.0 + 10 * std::log10 (2.0) + 1.0 / 0.75, 0.3);
    EXPECT_NEAR (d.ratio, 4.0, 0.05);
    EXPECT_EQ (staticReadout ("A", d, kEnglish),
               juce::String (juce::CharPointer_UTF8 ("A: compression \xe2\x89\xa5 1 dB from \xe2\x88\x92" "15.8 dBFS, top slope 1:4.0")));

    // At the resting cursor (the test level, -12 dBFS) the output of the closed form,
    // -12 - 0.75 (-12 - 3.01 + 20) = -15.74 dBFS, and a reduction of 3.74 dB.
    const auto curve = staticCurve (d);
    const double out = valueAt (curve, -12);
    EXPECT_NEAR (out, -12 - 0.75 * (-12 - 3.01 + 20), 0.1);
    EXPECT_NEAR (d.makeup_db - 12 - out, 0.75 * (-12 - 3.01 + 20), 0.1);

    // The step: -36 to -12 dBFS at 1 s and back at 2 s; settled, the gain changes by the
    // difference of the static reductions (0 at -36, 3.74 dB at -12) plus the detector's
    // ripple bias, 3.8 dB; attack and release are 13 and 101 ms by the model's own per-sample
    // equations (the engine's tests simulate them).
    EXPECT_EQ (d.low, -36);
    EXPECT_EQ (d.high, -12);
    EXPECT_EQ (d.t_up, 1);
    EXPECT_EQ (d.t_down, 2);
    const auto track = gainChangeCurve (d);
    EXPECT_NEAR (valueAt (track, 1.9), -3.8, 0.1);
    EXPECT_NEAR (valueAt (track, 0.9), 0.0, 0.01);
    EXPECT_NEAR (valueAt (track, 3.4), 0.0, 0.05);
    EXPECT_NEAR (d.attack_ms, 13.0, 0.5);
    EXPECT_NEAR (d.release_ms, 101.0, 2.0);
    const auto axes = timingAxes (src);
    EXPECT_EQ (axes.y.lo, -5);
    EXPECT_EQ (axes.y.hi, 2);
    EXPECT_NEAR (axes.tMax, 3.5, 0.01);
}

} // namespace
} // namespace kelvo::ui
