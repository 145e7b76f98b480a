// What the Hammerstein view shows, without drawing: the range rule, the orders' styles and
// names, the cursor's reading.
#include "HammerPicture.h"
#include "HarmonicsResults.h"
#include "Palette.h"
#include "TabMarks.h"

#include <gtest/gtest.h>

namespace kelvo::ui
{
namespace
{

using test::kGap;
using test::madeHammer;

const juce::String kDash (juce::CharPointer_UTF8 ("\xe2\x80\x93"));
const juce::String kMinus (juce::CharPointer_UTF8 ("\xe2\x88\x92"));

TEST (HammerRange, ReachesZeroAndNeverStartsBelowMinus200)
{
    struct Case
    {
        const char* name;
        std::function<double (int, double)> db;
        double limit;
        double lo, hi, step;
    };
    const Case cases[] = {
        // All between -60 and -20 dB: steps of 10 need 8 divisions, steps of 20 give -80..+20.
        { "orders between -60 and -20", [] (int n, double) { return -20.0 - 10 * (n - 1); }, kGap, -80, 20, 20 },
        // ref#1: G1 at 0 dB, G2 at -40, G3 at -26, G4 and G5 masked down to a -120 limit.
        { "ref#1 shape", [] (int n, double) { return n == 1 ? 0.0 : n == 2 ? -40.0 : n == 3 ? -26.0 : kGap; }, -120,
          -150, 30, 30 },
        // Limits below -200 dB are clamped there: the fallback step of 50.
        { "a limit of -300", [] (int n, double) { return n == 1 ? 0.0 : kGap; }, -300, -250, 50, 50 },
        { "all -999", [] (int, double) { return -999.0; }, -999, -10, 10, 10 },
        { "positive gain", [] (int n, double) { return n == 1 ? 9.0 : -30.0; }, kGap, -40, 20, 10 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto range = hammerRange (*madeHammer (5, c.db, c.limit));
        EXPECT_DOUBLE_EQ (range.lo, c.lo);
        EXPECT_DOUBLE_EQ (range.hi, c.hi);
        EXPECT_DOUBLE_EQ (range.step, c.step);
    }

    // Fewer limit orders than value orders, and shorter lists: what is missing reads as gaps.
    auto r = madeHammer (3, [] (int n, double) { return n == 1 ? 0.0 : kGap; }, -70);
    r->hammer_limit_db.resize (2);
    r->hammer_limit_db[1].resize (1);
    EXPECT_DOUBLE_EQ (hammerRange (*r).lo, -80); // the one limit left, -70
}

TEST (HammerOrders, ColoursWidthsAndNames)
{
    EXPECT_EQ (orderColour (0, kAccent), kAccent);
    EXPECT_EQ (orderColour (0, kChainB), kChainB);
    const unsigned higher[] = { kInk, kSecondary, 0x6A7075, 0x868C91, 0xA2A7AB, 0xA2A7AB, 0xA2A7AB };
    for (size_t k = 1; k < 8; ++k)
        EXPECT_EQ (orderColour (k, kAccent), higher[k - 1]) << "G" << k + 1;
    EXPECT_FLOAT_EQ (orderWidth (0), 2);
    EXPECT_FLOAT_EQ (orderWidth (1), 1.5f);

    const std::vector<double> f { 100, 200, 300, 400, 500 };
    struct Case { const char* name; std::vector<double> values; int point; };
    const Case cases[] = {
        { "all measured", { -1, -2, -3, -4, -5 }, 4 },
        { "last points masked", { -1, -2, -3, kGap, -999 }, 2 },
        { "two points only", { kGap, -2, kGap, -4, kGap }, -1 },
        { "values past the frequencies", { -1, kGap, kGap, kGap, kGap, -6, -7, -8 }, -1 },
        { "empty", {}, -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (orderNamePoint (f, c.values), c.point) << c.name;
}

TEST (HammerCursor, EveryOrderAtTheNearestFrequency)
{
    Plot plot { 60, 114, 904, 616, -80, 20, true, 20, 20000 };
    EXPECT_DOUBLE_EQ (hammerCursorFrequency (plot, 800, -1, -1), 1000);
    EXPECT_NEAR (hammerCursorFrequency (plot, 800, 963, 400), 20000 * std::pow (1000.0, -1.0 / 904), 0.01);

    auto r = madeHammer (4, [] (int n, double f) { return n == 1 ? 0.0 : n == 2 ? -40.0 : n == 3 && f > 5000 ? kGap : -26.04; },
                         -123.46);
    r->hammer_limit_db[3][0] = kGap;
    r->hammer_db[3][0] = kGap;
    const auto rows = hammerReadings (*r, 0, kAccent, kEnglish);
    ASSERT_EQ (rows.size(), 4u);
    EXPECT_EQ (rows[0].label, "G1");
    EXPECT_EQ (rows[0].value, "0.0 dB");
    EXPECT_EQ (rows[0].colour, kAccent);
    EXPECT_EQ (rows[1].value, kMinus + "40.0 dB");
    EXPECT_EQ (rows[2].value, kMinus + "26.0 dB");
    EXPECT_EQ (rows[3].value, kDash); // neither value nor limit
    EXPECT_TRUE (std::isnan (rows[3].db));

    // Above 5 kHz G3 lies below its limit.
    const auto high = hammerReadings (*r, 99, kChainB, kEnglish);
    EXPECT_EQ (high[2].value, "< " + kMinus + "123.5 dB");
    EXPECT_EQ (high[0].colour, kChainB);

    // An order or limit list that does not reach the index, or no frequencies at all, reads as a gap.
    r->hammer_db[1].resize (10);
    r->hammer_limit_db.resize (1);
    const auto shortRows = hammerReadings (*r, 50, kAccent, kEnglish);
    EXPECT_EQ (shortRows[1].value, kDash);
    r->hammerFreqs.clear();
    for (const auto& row : hammerReadings (*r, 0, kAccent, kEnglish))
        EXPECT_EQ (row.value, kDash);

    EXPECT_EQ (hammerRangeText (40), "40");
    EXPECT_EQ (hammerRangeText (40.9), "40");
    EXPECT_EQ (hammerRangeText (kGap), "nan");
}

} // namespace
} // namespace kelvo::ui
