#include "ClosedForms.h"
#include "SweepMeasurement.h"
#include "Hammerstein.h"
#include "RefModels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kelvo;

namespace
{
    constexpr double kRate = 48000.0;
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
}

TEST (Hammerstein, PolynomialKernelsAreItsCoefficients)
{
    // The hammer sweep of the measure command: 21 s, 1 s tail, 9 orders, band extended to 2 Hz.
    // x + 0.01 x^2 + 0.05 x^3 is a Hammerstein model with flat kernels G1 = 1 (0 dB),
    // G2 = 0.01 (-40 dB), G3 = 0.05 (-26.02 dB), all of phase 0, and no higher orders.
    ref::Poly poly;
    const auto r = measureSweep (poly, kRate, -12.0, 20.0, 20000.0, 21.0, 1.0, 9, 512, 2.0);
    EXPECT_EQ (r.impulse_response.size(), 2097152u);
    ASSERT_EQ (r.hammer_orders, 5);
    ASSERT_EQ (r.hammer_db.size(), 6u);
    ASSERT_EQ (r.hammer_phase.size(), 6u);
    ASSERT_EQ (r.hammer_limit_db.size(), 6u);

    struct Kernel { int order; double db; double topHz; double toleranceDb; };
    const Kernel kernels[] = {
        { 1, 0.0, 0.225 * kRate, 0.02 },                             // up to 10.8 kHz
        { 2, 20.0 * std::log10 (0.01), 0.45 * kRate * 2 / 3, 0.1 },  // up to 14.4 kHz
        { 3, 20.0 * std::log10 (0.05), 0.45 * kRate * 3 / 4, 0.1 },  // up to 16.2 kHz
    };
    for (const auto& k : kernels)
    {
        const auto& db = r.hammer_db[(size_t) k.order];
        const auto& phase = r.hammer_phase[(size_t) k.order];
        ASSERT_EQ (db.size(), r.freqs.size());
        for (size_t j = 0; j < r.freqs.size(); ++j)
        {
            const double f = r.freqs[j];
            if (f <= k.topHz)
            {
                EXPECT_NEAR (db[j], k.db, k.toleranceDb) << "G" << k.order << " at " << f << " Hz";
                EXPECT_NEAR (phase[j], 0.0, 0.5) << "G" << k.order << " at " << f << " Hz";
            }
            else
            {
                EXPECT_TRUE (std::isnan (db[j])) << "G" << k.order << " at " << f << " Hz";
            }
        }
    }

    for (size_t j = 0; j < r.freqs.size(); ++j)
    {
        const double f = r.freqs[j];
        EXPECT_TRUE (std::isnan (r.hammer_db[0][j]));
        EXPECT_TRUE (std::isnan (r.hammer_limit_db[1][j])); // order 1 has no limit
        // Wherever G3 is computed, orders 4 and 5 lie far more than 40 dB below it and are
        // blanked. (At the very bottom the 5th order keeps residues of the sweep's fade-in
        // near -50 dB per unit, some 97 dB below the signal.)
        if (f <= 0.45 * kRate * 3 / 4)
        {
            EXPECT_TRUE (std::isnan (r.hammer_db[4][j])) << f << " Hz";
            if (f >= 40.0)
            {
                EXPECT_TRUE (std::isnan (r.hammer_db[5][j])) << f << " Hz";
            }
        }
        // The limit is 40 dB below the strongest higher order, G3, where order 2 was computed.
        if (f <= 0.45 * kRate * 2 / 3)
        {
            EXPECT_NEAR (r.hammer_limit_db[2][j], 20.0 * std::log10 (0.05) - 40.0, 0.1) << f << " Hz";
        }
        else
        {
            EXPECT_TRUE (std::isnan (r.hammer_limit_db[2][j])) << f << " Hz";
        }
    }
}

TEST (Hammerstein, MaskingAgainstTheReference)
{
    // Two orders over four frequencies; the reference's kernels plus 6 dB decide what stays.
    SweepResult kernels, reference;
    kernels.freqs = reference.freqs = { 100.0, 200.0, 300.0, 400.0 };
    kernels.hammer_orders = reference.hammer_orders = 2;
    kernels.hammer_db = { {}, { 0.0, 0.0, 0.0, 0.0 }, { -50.0, -50.0, -50.0, kNaN } };
    kernels.hammer_limit_db = { {}, {}, { -90.0, -300.0, kNaN, -90.0 } };
    reference.hammer_db = { {}, { 0.0, 0.0, 0.0, 0.0 }, { -60.0, -55.0, kNaN, -120.0 } };

    maskHammersteinByReference (kernels, reference);

    // 100 Hz: -50 > -60 + 6 stays; the limit rises to -54.  200 Hz: -50 is not above -49.
    // 300 Hz: a missing reference counts as -200, so -50 > -194 stays; no limit to raise.
    // 400 Hz: a NaN kernel stays NaN; the limit keeps -90, above -120 + 6.
    const auto& db = kernels.hammer_db[2];
    EXPECT_EQ (db[0], -50.0);
    EXPECT_TRUE (std::isnan (db[1]));
    EXPECT_EQ (db[2], -50.0);
    EXPECT_TRUE (std::isnan (db[3]));
    const auto& limit = kernels.hammer_limit_db[2];
    EXPECT_EQ (limit[0], -54.0);
    EXPECT_EQ (limit[1], -49.0);
    EXPECT_TRUE (std::isnan (limit[2]));
    EXPECT_EQ (limit[3], -90.0);
    // Order 1 is never masked.
    EXPECT_EQ (kernels.hammer_db[1], std::vector<double> (4, 0.0));
}
