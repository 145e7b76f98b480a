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

TEST (Hammerstein, AKernelIsJudgedByItsEnergyAgainstTheFloor)
{
    // y = x + a2 x^2 driven at A = -12 dBFS: its second branch's output relative to the drive is
    // G2 = a2 A, flat. 1e-4 puts it 92 dB down, a reading of a2 per unit amplitude (-80 dB);
    // 1e-6 puts it 132 dB down, below the floor of the drive: no point of it is read, nor its
    // limit. The orders the device lacks carry rounding and have no reading either; the linear
    // kernel is read wherever it is computed, and the set as a whole is not below the floor.
    struct Case { double a2; bool secondRead; };
    const Case cases[] { { 1e-4, true }, { 1e-6, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.a2);
        ref::Poly device;
        device.a2 = c.a2;
        device.a3 = 0.0;
        const auto r = measureSweep (device, kRate, -12.0, 20.0, 20000.0, 21.0, 1.0, 9, 512, 2.0);
        ASSERT_EQ (r.hammer_orders, 5);
        EXPECT_FALSE (r.hammer_below_floor);
        int linear = 0, second = 0;
        for (size_t j = 0; j < r.freqs.size(); ++j)
        {
            const double f = r.freqs[j];
            linear += std::isfinite (r.hammer_db[1][j]) ? 1 : 0;
            const bool computed = f >= 20.0 && f <= 0.45 * kRate * 2 / 3;
            if (computed && c.secondRead)
            {
                ++second;
                EXPECT_NEAR (r.hammer_db[2][j], 20.0 * std::log10 (c.a2), 0.5) << f << " Hz";
                EXPECT_TRUE (std::isfinite (r.hammer_limit_db[2][j])) << f << " Hz";
            }
            else
            {
                EXPECT_TRUE (std::isnan (r.hammer_db[2][j]) && std::isnan (r.hammer_limit_db[2][j])) << f << " Hz";
            }
            for (size_t n = 3; n <= 5; ++n)
                EXPECT_TRUE (std::isnan (r.hammer_db[n][j]) && std::isnan (r.hammer_limit_db[n][j])) << "G" << n << " at " << f << " Hz";
        }
        EXPECT_GT (linear, 400);
        EXPECT_EQ (second > 0, c.secondRead);
    }
}

TEST (Hammerstein, TheIdentitysKernelsAreReadRawOnlyAsAReference)
{
    // The identity has no branch above the first: measured alone its higher kernels are
    // rounding, below the floor, and have no reading. Beside a device it is the method's own
    // level, which the device's kernels must stand clear of: read as it is.
    ref::Gain identity (1.0), device (0.5);
    const auto alone = measureSweep (identity, kRate, -12.0, 20.0, 20000.0, 21.0, 1.0, 9, 512, 2.0);
    const auto [measured, reference] = measureSweepAndReference (device, identity, kRate, -12.0, 20.0, 20000.0, 21.0, 1.0,
                                                                 9, 512, 2.0);
    for (const auto* r : { &alone, &reference, &measured })
    {
        ASSERT_EQ (r->hammer_db.size(), 6u);
        EXPECT_FALSE (r->hammer_below_floor);
    }
    for (size_t n = 2; n <= 5; ++n)
    {
        int raw = 0;
        for (size_t j = 0; j < alone.freqs.size(); ++j)
        {
            EXPECT_TRUE (std::isnan (alone.hammer_db[n][j])) << "G" << n << " at " << alone.freqs[j] << " Hz";
            EXPECT_TRUE (std::isnan (measured.hammer_db[n][j])) << "G" << n << " at " << alone.freqs[j] << " Hz";
            raw += std::isfinite (reference.hammer_db[n][j]) ? 1 : 0;
            if (std::isfinite (reference.hammer_db[n][j]))
            {
                EXPECT_LT (reference.hammer_db[n][j], -60.0) << "G" << n << " at " << alone.freqs[j] << " Hz";
            }
        }
        EXPECT_GT (raw, 0) << "G" << n;
    }

    // A device 140 dB down has no kernel at all: the set is below the floor.
    ref::Gain quiet (1e-7);
    const auto silent = measureSweep (quiet, kRate, -12.0, 20.0, 20000.0, 21.0, 1.0, 9, 512, 2.0);
    EXPECT_TRUE (silent.hammer_below_floor);
    for (const auto& order : silent.hammer_db)
        for (double v : order)
            EXPECT_TRUE (std::isnan (v));
}
