// The one test of what is a gap: the mark documents write for a point with no level is one,
// and every level the engine computes, down to its silences, is not.
#include "NotMeasured.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kelvo;

TEST (NotMeasured, TellsTheWrittenMarkFromEveryLevelTheEngineWrites)
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    struct Case { const char* what; double v; bool gap; };
    const Case cases[] = {
        { "a plain level", -12.5, false },
        { "silence as an amplitude, 20 log10(1e-30)", 20.0 * std::log10 (1e-30), false },
        { "silence as an energy, 10 log10(1e-30)", 10.0 * std::log10 (1e-30), false },
        { "a level far above", 1e300, false },
        { "the floor itself", -900.0, false },
        { "just below the floor", std::nextafter (-900.0, -kInf), true },
        { "the written mark", kNotMeasured, true },
        { "an exact null", kExactNullDb, true },
        { "NaN", kNaN, true },
        { "+inf", kInf, true },
        { "-inf", -kInf, true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (notMeasured (c.v), c.gap) << c.what << ": " << c.v;

    // The number documents have always held for it.
    EXPECT_EQ (kNotMeasured, -999.0);
}
