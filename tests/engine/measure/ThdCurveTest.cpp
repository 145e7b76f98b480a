#include "ClosedForms.h"
#include "SweepMeasurement.h"
#include "RefModels.h"
#include "ThdCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kelvo;
using kelvo::test::dbOf;

namespace
{
    constexpr double kRate = 48000.0;

    /** The measure command's curve: 20 Hz ... 20 kHz, 3 points per octave, N 16384, blocks of 512. */
    ThdCurve curveOf (Device& device, Device* reference)
    {
        return measureThdCurve (device, kRate, -12.0, 20.0, 20000.0, 3.0, 16384, 512, reference);
    }

    /** A sweep record with THD `db` at each of `freqs`. */
    SweepResult sweepWith (std::vector<double> freqs, std::vector<double> db)
    {
        SweepResult s;
        s.freqs = std::move (freqs);
        s.thd_db = std::move (db);
        return s;
    }

    /** A curve of detected points at `freqs` with THD `db` and limits -120 dB. */
    ThdCurve curveWith (std::vector<double> freqs, std::vector<double> db, std::vector<bool> detected)
    {
        ThdCurve c;
        c.freqs = std::move (freqs);
        c.thd_db = std::move (db);
        c.thd_detected = std::move (detected);
        c.thd_limit_db.assign (c.freqs.size(), -120.0);
        c.harmonics_in_band.assign (c.freqs.size(), 5);
        return c;
    }
}

TEST (ThdCurve, PolynomialAgainstTheIdentity)
{
    const double a = std::pow (10.0, -12.0 / 20.0);
    const test::PolyTone poly (a);
    ref::Poly device;
    ref::Gain identity (1.0);
    const auto c = curveOf (device, &identity);

    // 31 grid points (K = ceil(3 log2 1000) = 30) and 0.249 fs.
    ASSERT_EQ (c.freqs.size(), 32u);
    for (const auto* v : { &c.thd_db, &c.aliasing_db, &c.thd_limit_db, &c.aliasing_limit_db })
        EXPECT_EQ (v->size(), 32u);
    EXPECT_EQ (c.thd_detected.size(), 32u);
    EXPECT_EQ (c.harmonics_in_band.size(), 32u);

    // The lowest point in 262144 samples: 109 cycles would be 19.96 Hz, below the band, so 111.
    EXPECT_DOUBLE_EQ (c.freqs[0], 111.0 * kRate / 262144.0);
    // 0.249 fs = 11952 Hz in 16384 samples: 4079.6 cycles, 4080 is even, so 4079.
    bool nearNyquist = false;
    for (double f : c.freqs)
        nearNyquist = nearNyquist || f == 4079.0 * kRate / 16384.0;
    EXPECT_TRUE (nearNyquist);
    for (size_t i = 1; i < c.freqs.size(); ++i)
        EXPECT_LT (c.freqs[i - 1], c.freqs[i]);

    // Closed form of the polynomial: both harmonics in band -56.60 dB; the 2nd alone -58.04
    // with the 3rd folded back (-62.08); neither in band, both folded: aliasing -56.60.
    for (size_t i = 0; i < c.freqs.size(); ++i)
    {
        const int inBand = c.harmonics_in_band[i];
        const double f = c.freqs[i];
        if (inBand >= 2)
        {
            EXPECT_NEAR (c.thd_db[i], dbOf (poly.thd()), 0.1) << f << " Hz";
            EXPECT_FALSE (c.aliasing_detected[i]) << f << " Hz";
        }
        else if (inBand == 1)
        {
            EXPECT_NEAR (c.thd_db[i], dbOf (poly.second), 0.1) << f << " Hz";
            EXPECT_NEAR (c.aliasing_db[i], dbOf (poly.third), 0.1) << f << " Hz";
            EXPECT_TRUE (c.aliasing_detected[i]) << f << " Hz";
        }
        else
        {
            EXPECT_GT (f, 12000.0);
            EXPECT_EQ (c.thd_db[i], -600.0) << f << " Hz";
            EXPECT_NEAR (c.aliasing_db[i], dbOf (poly.thd()), 0.1) << f << " Hz";
        }
        EXPECT_EQ (c.thd_detected[i], inBand > 0) << f << " Hz";
        // The identity's rounding sets limits far below the distortion.
        EXPECT_LT (c.thd_limit_db[i], -120.0) << f << " Hz";
    }

    // The sweep of the same polynomial agrees with the tones where both harmonics lie in
    // band; from 7.84 kHz the sweep's 3rd harmonic folds back through its whole response,
    // and the tones mark the sweep's THD there as not to be trusted.
    ref::Poly swept;
    auto sweep = measureSweep (swept, kRate, -12.0, 20.0, 20000.0, 4.0, 1.0, 9, 512, 0.0);
    validateSweep (sweep, c);
    ASSERT_EQ (sweep.thd_valid.size(), sweep.freqs.size());
    int invalid = 0;
    for (size_t j = 0; j < sweep.freqs.size(); ++j)
    {
        if (sweep.freqs[j] < 6000.0)
        {
            EXPECT_TRUE (sweep.thd_valid[j]) << sweep.freqs[j] << " Hz";
        }
        invalid += ! sweep.thd_valid[j];
    }
    EXPECT_GT (invalid, 0);
}

TEST (ThdCurve, SilentDeviceHasNoFigureAtAnyPoint)
{
    // Every tone's fundamental lies below the detection floor: no THD, aliasing or limit
    // relative to it, nothing detected, even against the identity's limits.
    ref::Gain silent (0.0);
    ref::Gain identity (1.0);
    const auto c = curveOf (silent, &identity);
    ASSERT_EQ (c.freqs.size(), 32u);
    for (size_t i = 0; i < c.freqs.size(); ++i)
    {
        EXPECT_TRUE (std::isfinite (c.freqs[i])) << i;
        for (double v : { c.thd_db[i], c.aliasing_db[i], c.thd_limit_db[i], c.aliasing_limit_db[i] })
            EXPECT_TRUE (std::isnan (v)) << i;
        EXPECT_FALSE (c.thd_detected[i]);
        EXPECT_FALSE (c.aliasing_detected[i]);
    }
    // Each point says why: its tone lay below the floor.
    ASSERT_EQ (c.below_floor.size(), c.freqs.size());
    for (bool below : c.below_floor)
        EXPECT_TRUE (below);
}

TEST (ThdCurve, ValidateSweepMarksBetweenNeighbours)
{
    const std::vector<double> sweepFreqs { 50.0, 100.0, 200.0, 400.0, 800.0, 1600.0, 3200.0 };
    const std::vector<double> sweepDb (sweepFreqs.size(), -60.0);
    const double nan = std::numeric_limits<double>::quiet_NaN();

    struct Case
    {
        const char* what;
        ThdCurve curve;
        std::vector<bool> valid;
    };
    auto notDetected = [] (ThdCurve c, double limitDb) { c.thd_detected.assign (c.freqs.size(), false);
                                                        c.thd_limit_db.assign (c.freqs.size(), limitDb); return c; };
    auto noHarmonics = [] (ThdCurve c) { c.harmonics_in_band.assign (c.freqs.size(), 0); return c; };
    const Case cases[] = {
        { "empty curve", ThdCurve(), std::vector<bool> (7, true) },
        { "within 1 dB", curveWith ({ 150.0, 700.0 }, { -60.5, -59.2 }, { true, true }), std::vector<bool> (7, true) },
        // 700 Hz disagrees: the sweep points between its neighbours, 150 Hz and the end, go.
        { "one point off", curveWith ({ 150.0, 700.0 }, { -60.5, -50.0 }, { true, true }),
          { true, true, false, false, false, false, false } },
        // The first point disagrees: from 0 up to the next tone, 700 Hz.
        { "first point off", curveWith ({ 150.0, 700.0 }, { -70.0, -60.0 }, { true, true }),
          { false, false, false, false, true, true, true } },
        // Not detected: the sweep's -60 dB must stay below the tone's limit + 6 dB.
        { "below the limit", notDetected (curveWith ({ 300.0 }, { -90.0 }, { false }), -65.5), std::vector<bool> (7, true) },
        { "above the limit", notDetected (curveWith ({ 300.0 }, { -90.0 }, { false }), -66.0), std::vector<bool> (7, false) },
        { "NaN disagrees", curveWith ({ 300.0 }, { nan }, { true }), std::vector<bool> (7, false) },
        { "no harmonics in band", noHarmonics (curveWith ({ 300.0 }, { 0.0 }, { true })), std::vector<bool> (7, true) },
    };
    for (const auto& c : cases)
    {
        auto s = sweepWith (sweepFreqs, sweepDb);
        validateSweep (s, c.curve);
        EXPECT_EQ (s.thd_valid, c.valid) << c.what;
    }
}
