// What the harmonics tab's THD and aliasing view shows, without drawing: the range rule, the
// cursor's snapping and readout, the level line.
#include "HarmonicsPicture.h"
#include "HarmonicsResults.h"
#include "Palette.h"
#include "TabMarks.h"

#include <gtest/gtest.h>

namespace kelvo::ui
{
namespace
{

using test::kGap;
using test::madeThdCurve;

const juce::String kDash (juce::CharPointer_UTF8 ("\xe2\x80\x93"));
const juce::String kMinus (juce::CharPointer_UTF8 ("\xe2\x88\x92"));

HarmonicsSources sourcesOf (const std::shared_ptr<ChainResult>& a, const std::shared_ptr<ChainResult>& b,
                            bool showA = true, bool showB = true)
{
    State st;
    st.results[kTargetA] = a;
    st.results[kTargetB] = b;
    st.showA = showA;
    st.showB = showB;
    return harmonicsSources (st, false);
}

TEST (HarmonicsRange, RoundsTheLowestValueOrLimitOutWithTheTopAtZero)
{
    struct Case
    {
        const char* name;
        double thd, aliasing, thdLimit, aliasingLimit;
        double bottom, step;
    };
    const Case cases[] = {
        // -95 dB: steps of 10 need 11 divisions, steps of 20 give -100..+20 (6): the plot is -100..0.
        { "aliasing below a -95 dB limit", -62, kGap, -160, -95, -100, 20 },
        // Measured aliasing at -80 dB: steps of 10 need 10 divisions, steps of 20 give 6.
        { "THD -56.6, aliasing measured at -80", -56.6, -80, -160, -150, -100, 20 },
        // The THD of ref#1 with aliasing below a -156 dB limit: steps of 30 from -180.
        { "aliasing below -156 dB", -56.6, kGap, -160, -156, -180, 30 },
        // -5 rounds out to -10..+10, one step below 0 dB: lowered by one more step.
        { "everything near 0 dB", -5, -5, -160, -150, -20, 10 },
        // Gaps and the tool's -999 never widen the range; a gap without a limit counts as 0.
        { "all gaps without limits", kGap, kGap, kGap, kGap, -20, 10 },
        { "all -999", -999, -999, -999, -999, -20, 10 },
        { "infinite THD without a limit", -std::numeric_limits<double>::infinity(), -40, kGap, -150, -50, 10 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto r = madeThdCurve ([&] (double) { return c.thd; }, [&] (double) { return c.aliasing; }, c.thdLimit,
                                     c.aliasingLimit);
        const auto range = harmonicsRange (sourcesOf (r, nullptr));
        EXPECT_DOUBLE_EQ (range.top, 0);
        EXPECT_DOUBLE_EQ (range.bottom, c.bottom);
        EXPECT_DOUBLE_EQ (range.step, c.step);
    }
}

TEST (HarmonicsRange, AHiddenChainStillCountsAndShortListsReadAsGaps)
{
    const auto a = madeThdCurve ([] (double) { return -30.0; }, [] (double) { return -40.0; });
    const auto b = madeThdCurve ([] (double) { return -85.0; }, [] (double) { return -40.0; });
    const auto src = sourcesOf (a, b, true, false);
    EXPECT_FALSE (src.drawB);
    EXPECT_DOUBLE_EQ (harmonicsRange (src).bottom, -100); // B's -85 dB, though B is hidden

    // Values and limits shorter than the frequency list: the missing points are gaps
    // without a limit, nothing past the lists is read.
    a->thd_db.resize (3);
    a->thd_limit_db.clear();
    a->aliasing_db.clear();
    a->aliasing_limit_db.resize (1);
    EXPECT_DOUBLE_EQ (harmonicsRange (sourcesOf (a, nullptr)).bottom, -180); // the one aliasing limit, -150
}

TEST (HarmonicsSources, ReferenceIsAWithACurveElseB)
{
    const auto curve = madeThdCurve ([] (double) { return -50.0; }, [] (double) { return kGap; });
    const auto none = std::make_shared<ChainResult>();
    EXPECT_EQ (sourcesOf (curve, nullptr).reference, curve.get());
    EXPECT_EQ (sourcesOf (none, curve).reference, curve.get());
    EXPECT_EQ (sourcesOf (none, none).reference, nullptr);
    // Hidden A still places the zone and the cursor grid.
    EXPECT_EQ (sourcesOf (curve, none, false).reference, curve.get());

    // A-B mode: A is the A-B result, B is never read.
    State st;
    st.results[kTargetA] = none;
    st.results[kTargetB] = curve;
    EXPECT_EQ (harmonicsSources (st, true).reference, nullptr);
}

TEST (HarmonicsCursor, RestsAtTenKilohertzAndSnapsToTheNearestMeasuredFrequency)
{
    Plot plot { 60, 114, 904, 616, -100, 0, true, 20, 20000 };
    EXPECT_DOUBLE_EQ (harmonicsCursorFrequency (plot, 800, -1, -1), 10000);
    EXPECT_DOUBLE_EQ (harmonicsCursorFrequency (plot, 800, 500, 40), 10000);  // above the plot band
    EXPECT_DOUBLE_EQ (harmonicsCursorFrequency (plot, 800, 500, 780), 10000); // below it
    EXPECT_NEAR (harmonicsCursorFrequency (plot, 800, 60 + 904.0f / 3, 400), 200, 1e-3);

    const std::vector<double> grid { 100, 1000, 10000 };
    struct Case { double f; size_t k; };
    for (const auto& c : { Case { 50, 0 }, Case { 316.2, 0 }, Case { 316.3, 1 }, Case { 8000, 2 }, Case { 1e6, 2 } })
        EXPECT_EQ (nearestFrequencyIndex (grid, c.f), c.k) << c.f;
    // On a tie (equal distance on the log scale) the first wins; unusable frequencies are never nearest.
    EXPECT_EQ (nearestFrequencyIndex ({ 2, 8 }, 4), 0u);
    EXPECT_EQ (nearestFrequencyIndex ({ 0, -5, kGap, 900 }, 20), 3u);
    EXPECT_EQ (nearestFrequencyIndex ({}, 20), 0u);
}

TEST (HarmonicsReadings, ValueLimitOrDashPerCurveChainAFirst)
{
    const auto a = madeThdCurve ([] (double) { return -56.62; }, [] (double) { return kGap; }, -160, -156.04);
    const auto b = madeThdCurve ([] (double) { return -999.0; }, [] (double) { return -70.0; }, kGap, -150);
    const auto rows = harmonicsReadings (sourcesOf (a, b), 5, kEnglish);
    ASSERT_EQ (rows.size(), 4u);
    struct Expect { const char* label; juce::String value; unsigned colour; bool marker; };
    const Expect expected[] = {
        { "A THD", kMinus + "56.6 dB", kAccent, true },
        { "A aliasing", "< " + kMinus + "156.0 dB", kAccent, false },
        { "B THD", kDash, kInk, false },  // a gap without a limit
        { "B aliasing", kMinus + "70.0 dB", kInk, true },
    };
    for (size_t i = 0; i < rows.size(); ++i)
    {
        SCOPED_TRACE (expected[i].label);
        EXPECT_EQ (rows[i].label, expected[i].label);
        EXPECT_EQ (rows[i].value, expected[i].value);
        EXPECT_EQ (rows[i].textColour, expected[i].colour);
        EXPECT_EQ (std::isfinite (rows[i].db), expected[i].marker);
    }

    // A chain whose own list does not reach the index has no rows; a chain with a shorter
    // value list reads a gap there.
    b->thdFreqs.resize (4);
    a->thd_db.resize (2);
    const auto fewer = harmonicsReadings (sourcesOf (a, b), 5, kEnglish);
    ASSERT_EQ (fewer.size(), 2u);
    EXPECT_EQ (fewer[0].value, "< " + kMinus + "160.0 dB");
    // Hidden chains are not read.
    EXPECT_TRUE (harmonicsReadings (sourcesOf (a, b, false, false), 5, kEnglish).empty());
}

TEST (HarmonicsLevels, ResultsWithACurveBThenAWithTheirLevels)
{
    const auto a = madeThdCurve ([] (double) { return -50.0; }, [] (double) { return kGap; });
    const auto b = madeThdCurve ([] (double) { return -50.0; }, [] (double) { return kGap; });
    b->level = 6;
    const auto texts = harmonicsLevelTexts (sourcesOf (a, b, false, true), false, kEnglish);
    ASSERT_EQ (texts.size(), 2u); // shown or not
    EXPECT_EQ (texts[0].text, "B +6 dBFS");
    EXPECT_EQ (texts[0].colour, kSecondary);
    EXPECT_EQ (texts[1].text, "A " + kMinus + "12 dBFS");
    EXPECT_EQ (texts[1].colour, kAccent);

    State st;
    st.results[kTargetA] = a;
    const auto diff = harmonicsLevelTexts (harmonicsSources (st, true), true, kEnglish);
    ASSERT_EQ (diff.size(), 1u);
    EXPECT_EQ (diff[0].text, "A" + kMinus + "B " + kMinus + "12 dBFS");
}

} // namespace
} // namespace kelvo::ui
