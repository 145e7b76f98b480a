// What the linear tab shows, worked out without drawing: cases, ranges, the cursor and its
// readout, the latency line.
#include "LinearPicture.h"
#include "Palette.h"
#include "SweepResults.h"

#include <gtest/gtest.h>

#include <limits>

namespace kelvo::ui
{
namespace
{

using test::madeSweep;

// NaN and the two infinities below stand for gaps, which the range and reading tests expect to be
// left out rather than counted as values.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

const juce::String kMinus (juce::CharPointer_UTF8 ("\xe2\x88\x92"));
const juce::String kDegree (juce::CharPointer_UTF8 ("\xc2\xb0"));

// A sweep result whose magnitude is `db` and whose phase is `deg` at every frequency; madeSweep
// takes the magnitude function first and the phase function second.
SharedResult constant (double db, double deg = 0)
{
    return madeSweep ([db] (double) { return db; }, [deg] (double) { return deg; });
}

// An entry pushed into chain A so that linearCase sees a slot without any result.
Slot active() { return { "builtin", 3, "PeakEQ", false }; }

// With no result, an A slot makes the case empty and no slot makes it flat; any drawable result
// makes it data. In A-B mode B's result is ignored, so A's slot alone decides, giving empty.
TEST (LinearCase, EmptyFlatOrData)
{
    struct Case { const char* what; bool resultA, resultB, slotA, diff; LinearCase want; };
    const Case cases[] = {
        { "nothing at all", false, false, false, false, LinearCase::flat },
        { "an active slot, no result", false, false, true, false, LinearCase::empty },
        { "result A", true, false, true, false, LinearCase::data },
        { "result B only", false, true, true, false, LinearCase::data },
        { "result B only, no slots left", false, true, false, false, LinearCase::data },
        { "A-B mode ignores B", false, true, true, true, LinearCase::empty },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        State st;
        if (c.resultA) st.results[kTargetA] = constant (0);
        if (c.resultB) st.results[kTargetB] = constant (0);
        if (c.slotA) st.chains[0].push_back (active());
        EXPECT_EQ (linearCase (st, linearSources (st, c.diff)), c.want);
    }

    // A result without a sweep (a check document only) counts as none.
    State st;
    // A default ChainResult carries no sweep and is treated like no result at all.
    st.results[kTargetA] = std::make_shared<ChainResult>();
    EXPECT_EQ (linearCase (st, linearSources (st, false)), LinearCase::flat);
}

// linearSources keeps a result present (a, b) apart from whether it is drawn (drawA, drawB). A
// hidden A stays in `a`, and A-B mode drops B entirely.
TEST (LinearSources, ShownFlagsAndAB)
{
    State st;
    st.results[kTargetA] = constant (1);
    st.results[kTargetB] = constant (2);
    st.showA = false;
    auto src = linearSources (st, false);
    EXPECT_FALSE (src.drawA);
    EXPECT_TRUE (src.drawB);
    EXPECT_NE (src.a, nullptr); // still there for the latency line

    st.showA = true;
    src = linearSources (st, true);
    EXPECT_TRUE (src.drawA);
    EXPECT_EQ (src.b, nullptr);
    EXPECT_FALSE (src.drawB);
}

TEST (LinearRange, FromTheDrawnValues)
{
    struct Case { const char* what; std::function<double (double)> a; bool phase; double lo, hi, step; };
    const Case cases[] = {
        { "flat within -0.3..+0.2", [] (double f) { return f < 1000 ? -0.3 : 0.2; }, false, -2, 2, 1 },
        { "-60 dB with a 3 dB peak", [] (double f) { return f < 100 ? -60.0 : f < 200 ? 3.0 : 0.0; }, false, -72, 12, 12 },
        { "+9 dB bell", [] (double f) { return f > 900 && f < 1100 ? 9.0 : 0.0; }, false, -2, 10, 2 },
        { "phase +-30", [] (double f) { return f < 1000 ? -30.0 : 30.0; }, true, -45, 45, 15 },
        { "flat phase", [] (double) { return 0.0; }, true, -20, 20, 10 },
        { "all -999", [] (double) { return -999.0; }, false, -2, 2, 1 },
        { "all NaN", [] (double) { return kNaN; }, false, -2, 2, 1 },
        { "-999 gaps among values", [] (double f) { return f < 1000 ? -999.0 : -6.0; }, false, -8, 2, 2 },
        { "-inf is a gap too", [] (double f) { return f < 30 ? -kInf : 6.0; }, false, -2, 8, 2 },
        { "+inf is a gap too", [] (double f) { return f < 30 ? kInf : -6.0; }, false, -8, 2, 2 },
        { "huge values", [] (double f) { return f < 1000 ? -6 : 1e300; }, false, -2e299, 1.2e300, 2e299 },
        { "huge negative values are gaps", [] (double f) { return f < 1000 ? -1e300 : 6.0; }, false, -2, 8, 2 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        State st;
        // A phase case puts the function on the phase and holds magnitude at 0, and a magnitude
        // case does the reverse. Only the examined quantity therefore varies.
        const auto r = c.phase ? madeSweep ([] (double) { return 0.0; }, c.a) : madeSweep (c.a, [] (double) { return 0.0; });
        st.results[kTargetA] = r;
        const auto range = linearRange (linearSources (st, false), c.phase);
        // The tolerance grows with |hi|, so the 1e300 case is compared relative to its size and
        // not to an absolute 1e-9.
        const double tol = 1e-9 * std::max (1.0, std::abs (c.hi));
        EXPECT_NEAR (range.lo, c.lo, tol);
        EXPECT_NEAR (range.hi, c.hi, tol);
        EXPECT_NEAR (range.step, c.step, tol);
    }
}

TEST (LinearRange, OnlyShownChainsWithinTheBand)
{
    State st;
    auto a = std::make_shared<ChainResult> (*constant (0));
    // This point lies above 20 kHz. Its -50 dB must not widen the range, which stays at the
    // default.
    a->magnitude.x.push_back (30000);   // beyond 20 kHz: not part of the range
    a->magnitude.y.push_back (-50);
    st.results[kTargetA] = a;
    st.results[kTargetB] = constant (-20);
    st.showB = false;
    auto range = linearRange (linearSources (st, false), false);
    EXPECT_EQ (range.lo, -2);
    EXPECT_EQ (range.hi, 2);

    // Once B's constant -20 dB is shown, it joins A's 0 dB, and the range becomes -24..6.
    st.showB = true;
    range = linearRange (linearSources (st, false), false);
    EXPECT_EQ (range.lo, -24);
    EXPECT_EQ (range.hi, 6);

    // Nothing shown: the default range.
    st.showA = st.showB = false;
    range = linearRange (linearSources (st, false), false);
    EXPECT_EQ (range.lo, -2);
    EXPECT_EQ (range.hi, 2);
}

// The reading is linear in log10 of frequency. For example, 316.227766 Hz is the geometric mean of
// 100 and 1000, half a decade up, so it reads 5. At 50 Hz the first pair's slope of 10 per decade
// gives 10·log10(0.5) ≈ -3.01.
TEST (ValueAtFrequency, LinearInLogFrequency)
{
    const std::vector<double> f { 100, 1000, 10000 };
    const std::vector<double> v { 0, 10, 30 };
    struct Case { double at; double want; };
    const Case cases[] = {
        { 100, 0 }, { 1000, 10 }, { 10000, 30 },
        { 316.227766, 5 },                 // geometric middle of the first pair
        { 3162.27766, 20 },
        { 50, 10 * std::log10 (0.5) },     // below the list: the first pair extended
        { 20000, 30 + 20 * std::log10 (2.0) }, // beyond the last: the last pair extended
    };
    for (const auto& c : cases)
        EXPECT_NEAR (valueAtFrequency (f, v, c.at), c.want, 1e-6) << c.at;

    // Fewer than two points give no pair to interpolate, so the reading is NaN.
    EXPECT_TRUE (std::isnan (valueAtFrequency ({}, {}, 1000)));
    EXPECT_TRUE (std::isnan (valueAtFrequency ({ 1000 }, { 5 }, 1000)));
    // Lists of different sizes: the shorter one rules.
    EXPECT_NEAR (valueAtFrequency ({ 100, 1000, 10000 }, { 0, 10 }, 5000), 10 * std::log10 (50.0), 1e-9);
    // A neighbour that is a gap makes the reading a gap, not a made-up number.
    EXPECT_TRUE (std::isnan (valueAtFrequency (f, { 0, -999, 30 }, 500)));
    EXPECT_TRUE (std::isnan (valueAtFrequency (f, { 0, kNaN, 30 }, 5000)));
    EXPECT_TRUE (std::isnan (valueAtFrequency (f, { -kInf, 10, 30 }, 100)));
    // The -999 at 100 Hz is not a neighbour of 5000 Hz. The pair 1000..10000 with a slope of 20
    // per decade gives 10 + 20·log10(5).
    EXPECT_NEAR (valueAtFrequency (f, { -999, 10, 30 }, 5000), 10 + 20 * std::log10 (5.0), 1e-9);
}

// A reading lies below the detection floor when the result flags either point it is taken
// from; its values do not say so.
TEST (BelowFloorAtFrequency, EitherNeighbourFlagged)
{
    // Only the 100 Hz point is flagged. At exactly 1000 Hz the expected result is true, so that
    // reading is taken from the 100..1000 pair. At 5000 Hz both neighbours are unflagged.
    const std::vector<double> f { 100, 1000, 10000 };
    const std::vector<bool> below { true, false, false };
    struct Case { double at; bool want; };
    const Case cases[] = { { 50, true }, { 100, true }, { 500, true }, { 1000, true }, { 5000, false }, { 20000, false } };
    for (const auto& c : cases)
        EXPECT_EQ (belowFloorAtFrequency (f, below, c.at), c.want) << c.at;
    EXPECT_FALSE (belowFloorAtFrequency ({ 1000 }, { true }, 1000)) << "a single point gives no reading";
    EXPECT_FALSE (belowFloorAtFrequency (f, {}, 1000)) << "no flags: nothing said";

    // Here the magnitudes around 500 Hz are NaN. noOutput follows magnitudeBelowFloor alone: it is
    // false before the flags are set and true after. At 5000 Hz the neighbours are unflagged, so
    // it stays false.
    State st;
    auto r = std::make_shared<ChainResult>();
    r->magnitude = { f, { kNaN, kNaN, -6 } };
    r->phaseResponse = { f, { kNaN, kNaN, 0 } };
    r->latency_measured = kNaN;
    st.results[kTargetA] = r;
    EXPECT_FALSE (linearReadings (linearSources (st, false), false, 500).at (0).noOutput);
    r->magnitudeBelowFloor = { true, false, false };
    const auto readings = linearReadings (linearSources (st, false), false, 500);
    EXPECT_TRUE (readings.at (0).noOutput);
    EXPECT_FALSE (linearReadings (linearSources (st, false), false, 5000).at (0).noOutput);
}

TEST (CursorFrequency, UnderThePointerOrAtOneKilohertz)
{
    // The frequency follows 20 · 1000^((mx − 60) / 904). The middle, mx 512, gives 20·√1000 ≈
    // 632.46 Hz. A pointer on the plot's left or right edge, on the band's top or bottom row, or
    // absent falls back to 1000 Hz.
    auto plot = standardPlot (1020, 800); // x 60..964, band 52..766
    struct Case { float mx, my; double want; };
    const Case cases[] = {
        { 60 + 452, 400, 632.455532 },    // the middle of the plot: geometric middle of the band
        { 61, 400, 20 * std::pow (1000.0, 1 / 904.0) },
        { 60, 400, 1000 },                 // on the left edge: outside
        { 964, 400, 1000 },
        { 500, 52, 1000 }, { 500, 53, 20 * std::pow (1000.0, 440 / 904.0) },
        { 500, 766, 1000 }, { 500, 765, 20 * std::pow (1000.0, 440 / 904.0) },
        { -1, -1, 1000 },                  // no pointer
    };
    for (const auto& c : cases)
        EXPECT_NEAR (cursorFrequency (plot, 800, c.mx, c.my), c.want, 1e-3 * c.want) << c.mx << ", " << c.my;
}

TEST (ReadoutTexts, FrequencyAndValues)
{
    struct Case { double f; Lang lang; const char* want; };
    const Case cases[] = {
        { 1000, kEnglish, "1.00 kHz" }, { 523.44, kEnglish, "523.4 Hz" }, { 20, kEnglish, "20.0 Hz" },
        { 19999.9, kEnglish, "20.00 kHz" }, { 999.96, kEnglish, "1000.0 Hz" },
        { 1000, kRussian, "1.00 \xd0\xba\xd0\x93\xd1\x86" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (cursorFrequencyText (c.f, c.lang), juce::String (juce::CharPointer_UTF8 (c.want))) << c.f;

    // Levels take two decimals and an explicit sign, and phase takes one decimal with kDegree.
    // Values that round to zero, such as -0.004 and 0.04, show no sign. NaN is written as "nan"
    // rather than replaced.
    EXPECT_EQ (readoutValue (8.996, 0.06, kEnglish), "+9.00 dB  +0.1" + kDegree);
    EXPECT_EQ (readoutValue (-6.0206, -180, kEnglish), kMinus + "6.02 dB  " + kMinus + "180.0" + kDegree);
    EXPECT_EQ (readoutValue (-0.004, 0.04, kEnglish), "0.00 dB  0.0" + kDegree);
    EXPECT_EQ (readoutValue (kNaN, kNaN, kEnglish), "nan dB  nan" + kDegree);
}

// A measured latency agrees when it rounds half away from zero to the reported value, as 63.6 does
// to 64. An agreeing latency is written in kSecondary without the report, and a differing one in
// kAccent with "(reports N)". When B is present it is listed before A.
TEST (LatencyTexts, MeasuredAgainstReported)
{
    struct Case { const char* what; double measuredA; int reportedA; bool withB; double measuredB; int reportedB;
                  std::vector<std::pair<const char*, unsigned>> want; };
    const Case cases[] = {
        { "63.6 reported as 64: agrees", 63.6, 64, false, 0, 0, { { "A 63.60", kSecondary } } },
        { "64 reported as 0: differs", 64.0, 0, false, 0, 0, { { "A 64.00 smp (reports 0)", kAccent } } },
        { "half a sample rounds away from zero", 0.5, 1, false, 0, 0, { { "A 0.50", kSecondary } } },
        { "-0.5 rounds to -1", -0.5, 0, false, 0, 0, { { "A \xe2\x88\x92" "0.50 smp (reports 0)", kAccent } } },
        // A response without output: no latency, so nothing to compare with the report.
        { "undetermined", kNaN, 0, false, 0, 0, { { "A undetermined", kSecondary } } },
        { "both agree: the unit once, after B", 0.01, 0, true, 0, 0,
          { { "B 0.00 smp", kSecondary }, { "A 0.01", kSecondary } } },
        { "B differs", 0, 0, true, 64, 0,
          { { "B 64.00 smp (reports 0)", kAccent }, { "A 0.00", kSecondary } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        State st;
        st.results[kTargetA] = madeSweep ([] (double) { return 0.0; }, [] (double) { return 0.0; }, c.measuredA, c.reportedA);
        if (c.withB)
            st.results[kTargetB] = madeSweep ([] (double) { return 0.0; }, [] (double) { return 0.0; }, c.measuredB, c.reportedB);
        const auto texts = latencyTexts (linearSources (st, false), false, kEnglish);
        ASSERT_EQ (texts.size(), c.want.size());
        for (size_t i = 0; i < texts.size(); ++i)
        {
            EXPECT_EQ (texts[i].text, juce::String (juce::CharPointer_UTF8 (c.want[i].first)));
            EXPECT_EQ (texts[i].colour, c.want[i].second);
        }
    }
}

// Showing A does not matter: hidden A is still listed. B has no sweep, so it gets no line.
TEST (LatencyTexts, ListedWhetherShownOrNotButOnlyWithASweep)
{
    State st;
    st.results[kTargetA] = constant (0);
    st.results[kTargetB] = std::make_shared<ChainResult>(); // no sweep
    st.showA = false;
    const auto texts = latencyTexts (linearSources (st, false), false, kEnglish);
    ASSERT_EQ (texts.size(), 1u);
    EXPECT_TRUE (texts[0].text.startsWith ("A "));
}

// A difference result lists one alignment line built from lat_a and lat_b, in kSecondary. With no
// result in A's place, the list is empty.
TEST (LatencyTexts, DifferenceShowsTheAlignment)
{
    State st;
    auto d = std::make_shared<ChainResult> (*constant (-6));
    d->diff = true;
    d->lat_a = 0;
    d->lat_b = 64;
    st.results[kTargetA] = d;
    const auto texts = latencyTexts (linearSources (st, true), true, kEnglish);
    ASSERT_EQ (texts.size(), 1u);
    EXPECT_EQ (texts[0].text, juce::String (juce::CharPointer_UTF8 ("A\xe2\x88\x92" "B aligned by measured latency: A 0, B 64 smp")));
    EXPECT_EQ (texts[0].colour, kSecondary);

    st.results[kTargetA] = nullptr;
    EXPECT_TRUE (latencyTexts (linearSources (st, true), true, kEnglish).empty());
}

} // namespace
} // namespace kelvo::ui
