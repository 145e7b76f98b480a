#include "DetectionLimits.h"
#include "RefModels.h"
#include "ToneMeasurement.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kelvo;

namespace
{
    /** The self-test's tone: 1 kHz at -6 dBFS, N 65536, 1 s settling, blocks of 512. */
    ToneResult tone (Device& device)
    {
        return measureTone (device, 48000.0, 1000.0, -6.0, 65536, 1.0, 512);
    }

    double strongest (const ToneResult& t)
    {
        double s = -1e9;
        for (const auto& p : t.products)
            s = std::max (s, p.db);
        return s;
    }
}

TEST (DetectionLimits, IdentityTonesRoundingIsNotDistortion)
{
    ref::Gain identity (1.0);
    ref::Poly poly;
    const ToneResult reference = tone (identity);

    // Float rounding of a pure tone leaves products far below any real distortion.
    ASSERT_FALSE (reference.products.empty());
    EXPECT_LT (strongest (reference), -150.0);

    // The identity measured against itself: nothing left.
    ToneResult self = tone (identity);
    limitByReference (self, reference);
    applyMethodFloor (self, reference);
    EXPECT_FALSE (self.thd_detected);
    EXPECT_FALSE (self.aliasing_detected);
    EXPECT_GE (self.thd_limit, reference.thd_f * kReferenceMargin);
    EXPECT_TRUE (self.products.empty());
    EXPECT_DOUBLE_EQ (self.method_floor_db, strongest (reference) + 6.0);

    // The polynomial keeps its 2nd and 3rd harmonics (-52 and -50 dB at -6 dBFS).
    ToneResult t = tone (poly);
    limitByReference (t, reference);
    applyMethodFloor (t, reference);
    EXPECT_TRUE (t.thd_detected);
    ASSERT_GE (t.products.size(), 2u);
    for (const auto& p : t.products)
        EXPECT_GT (p.db, t.method_floor_db);
}

TEST (DetectionLimits, FloorsWithoutReferenceProducts)
{
    // A reference without products: the floor is -300 + 6; products at or below it go.
    ToneResult t, reference;
    t.products = { { 2, 2000.0, -50.0, false }, { 5, 5000.0, -294.0, false }, { 3, 3000.0, -200.0, true } };
    applyMethodFloor (t, reference);
    EXPECT_EQ (t.method_floor_db, -294.0);
    ASSERT_EQ (t.products.size(), 2u);
    EXPECT_EQ (t.products[0].n, 2);
    EXPECT_EQ (t.products[1].n, 3);

    // IMD: the reference's strongest sideband plus 6 dB; the limit from its larger figure.
    ImdResult imd, ref;
    imd.imd = 1e-3;
    imd.limit = 1e-6;
    imd.detected = true;
    imd.sides = { { -1, 6940.0, -60.0 }, { 1, 7060.0, -100.0 }, { -2, 6880.0, -94.0 } };
    ref.imd = 1e-4;
    ref.limit = 1e-5;
    ref.sides = { { 1, 7060.0, -100.0 } };
    limitByReference (imd, ref);
    EXPECT_DOUBLE_EQ (imd.limit, 1e-4 * kReferenceMargin);
    EXPECT_TRUE (imd.detected);
    ASSERT_EQ (imd.sides.size(), 1u);
    EXPECT_EQ (imd.sides[0].n, -1);

    // A figure under the raised limit is no longer detected.
    imd.imd = 1.5e-4;
    imd.detected = true;
    limitByReference (imd, ref);
    EXPECT_FALSE (imd.detected);
    EXPECT_NEAR (20.0 * std::log10 (kReferenceMargin), 6.0, 1e-12);
}

// Figures that are not numbers, on either side, by rule rather than by the order of
// std::max's arguments: an undetermined limit stays undetermined, and of the reference's two
// figures one that is no number is left out (both: the limit is not raised).
TEST (DetectionLimits, FiguresThatAreNoNumbers)
{
    const double nan = std::nan ("");
    struct Case
    {
        const char* what;
        double limit;              // the tone's own THD limit
        double refLimit, refThd;   // the reference's
        double expected;           // the raised limit, NaN for none
    };
    const Case cases[] = {
        { "all numbers: the larger reference figure", 1e-7, 1e-6, 1e-5, 1e-5 * kReferenceMargin },
        { "the own limit already above", 1e-3, 1e-6, 1e-5, 1e-3 },
        { "an undetermined limit stays so", nan, 1e-6, 1e-5, nan },
        { "the reference's limit no number: its figure", 1e-7, nan, 1e-5, 1e-5 * kReferenceMargin },
        { "the reference's figure no number: its limit", 1e-7, 1e-6, nan, 1e-6 * kReferenceMargin },
        { "the reference has none: not raised", 1e-7, nan, nan, 1e-7 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ToneResult t, reference;
        t.thd_f = 1e-4;
        t.thd_detected = true;
        t.thd_limit = t.aliasing_limit = c.limit;
        reference.thd_limit = reference.aliasing_limit = c.refLimit;
        reference.thd_f = reference.aliasing = c.refThd;
        limitByReference (t, reference);
        for (double raised : { t.thd_limit, t.aliasing_limit })
        {
            if (std::isnan (c.expected))
                EXPECT_TRUE (std::isnan (raised));
            else
                EXPECT_DOUBLE_EQ (raised, c.expected);
        }
        // A detection stands only above a limit that is a number.
        EXPECT_EQ (t.thd_detected, ! std::isnan (c.expected) && t.thd_f > c.expected);

        ImdResult imd, ref;
        imd.imd = 1e-4;
        imd.detected = true;
        imd.limit = c.limit;
        ref.limit = c.refLimit;
        ref.imd = c.refThd;
        limitByReference (imd, ref);
        if (std::isnan (c.expected))
            EXPECT_TRUE (std::isnan (imd.limit));
        else
            EXPECT_DOUBLE_EQ (imd.limit, c.expected);
    }

    // A tone whose fundamental lay below the floor keeps what it had, whatever the reference.
    ToneResult silent, reference;
    silent.below_floor = true;
    silent.thd_limit = nan;
    reference.thd_limit = reference.thd_f = 1e-5;
    limitByReference (silent, reference);
    EXPECT_TRUE (std::isnan (silent.thd_limit));
}
