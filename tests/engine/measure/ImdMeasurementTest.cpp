#include "ClosedForms.h"
#include "ImdMeasurement.h"
#include "RefModels.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kelvo;
using kelvo::test::dbOf;

namespace
{
    constexpr double kRate = 48000.0;
    constexpr int kN = 65536;

    const ImdResult::Side* findSide (const ImdResult& r, int n)
    {
        for (const auto& s : r.sides)
            if (s.n == n)
                return &s;
        return nullptr;
    }

    bool allFinite (const ImdResult& r)
    {
        bool ok = std::isfinite (r.imd) && std::isfinite (r.limit);
        for (const auto* v : { &r.spec_f, &r.spec_db, &r.zoom_f, &r.zoom_db })
            for (double x : *v)
                ok = ok && std::isfinite (x);
        return ok;
    }
}

TEST (ImdMeasurement, PolynomialSidebands)
{
    // Closed form of x + 0.01 x^2 + 0.05 x^3 under the 4:1 pair at -12 dBFS: first sidebands
    // -53.97 dB, second -56.42 dB, IMD -49.00 dB; no others.
    const double a = std::pow (10.0, -12.0 / 20.0);
    const test::PolySmpte expected (a);
    ref::Poly poly;
    const auto r = measureImdSmpte (poly, kRate, -12.0, kN, 1.0);

    // 82 and 9557 cycles in 65536 samples.
    EXPECT_DOUBLE_EQ (r.f1, 82.0 * kRate / kN); // 60.06 Hz
    EXPECT_DOUBLE_EQ (r.f2, 9557.0 * kRate / kN); // 6999.76 Hz
    EXPECT_EQ (r.level, -12.0);
    EXPECT_NEAR (dbOf (r.imd), -49.0, 0.2);
    EXPECT_NEAR (dbOf (r.imd), dbOf (expected.imd()), 0.02);
    EXPECT_TRUE (r.detected);

    ASSERT_EQ (r.sides.size(), 4u);
    const int order[] = { -1, 1, -2, 2 }; // lower then upper, first sidebands first
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ (r.sides[i].n, order[i]);
        const double ratio = std::abs (order[i]) == 1 ? expected.first : expected.second;
        EXPECT_NEAR (r.sides[i].db, dbOf (ratio), 0.02) << "sideband " << order[i];
        EXPECT_DOUBLE_EQ (r.sides[i].f, (9557.0 + order[i] * 82.0) * kRate / kN);
    }
    EXPECT_NEAR (findSide (r, 1)->db, -54.0, 0.2);
    EXPECT_NEAR (findSide (r, 2)->db, -56.4, 0.2);

    // Zoom: bins 9557 - 12 * 82 = 8573 ... 10541, the carrier at 0 dB.
    ASSERT_EQ (r.zoom_f.size(), 1969u);
    EXPECT_DOUBLE_EQ (r.zoom_f.front(), 8573.0 * kRate / kN);
    EXPECT_DOUBLE_EQ (r.zoom_f.back(), 10541.0 * kRate / kN);
    EXPECT_NEAR (r.zoom_db[9557 - 8573], 0.0, 1e-9);
    EXPECT_EQ (r.spec_f.size(), 800u);
    EXPECT_EQ (r.spec_db.size(), 800u);
    EXPECT_TRUE (allFinite (r));
}

TEST (ImdMeasurement, CarrierBelowTheFloorReadsAsSilence)
{
    // A carrier below the detection floor leaves nothing to be relative to: an exact null and
    // a near one (140 dB down, where float rounding of the tones lives) read alike, with no
    // ratio, no limit, no sideband and silent spectra, alone and against the identity.
    // 100 dB down the same tones are a measurement.
    ref::Gain identity (1.0);
    const std::vector<double> levels { -40.0, -12.0, 6.0 };
    for (double gain : { 0.0, 1e-7 })
    {
        SCOPED_TRACE (gain);
        ref::Gain quiet (gain);
        const auto r = measureImdSmpte (quiet, kRate, -12.0, kN, 1.0);
        EXPECT_TRUE (carrierBelowFloor (r));
        EXPECT_TRUE (std::isnan (r.imd));
        EXPECT_TRUE (std::isnan (r.limit));
        EXPECT_FALSE (r.detected);
        EXPECT_TRUE (r.sides.empty());
        EXPECT_EQ (r.spec_db.size(), 800u);
        for (double v : r.spec_db)
            EXPECT_EQ (v, -300.0);
        EXPECT_FALSE (r.zoom_db.empty());
        for (double v : r.zoom_db)
            EXPECT_EQ (v, -300.0);

        for (const auto& point : measureImdCurve (quiet, kRate, levels, &identity))
        {
            EXPECT_TRUE (std::isnan (point.imd)) << point.level;
            EXPECT_TRUE (std::isnan (point.limit)) << point.level;
            EXPECT_FALSE (point.detected) << point.level;
        }
    }

    ref::Gain faint (1e-5);
    const auto r = measureImdSmpte (faint, kRate, -12.0, kN, 1.0);
    EXPECT_FALSE (carrierBelowFloor (r));
    EXPECT_NEAR (r.carrier_gain_db, -100.0, 0.01);
    EXPECT_TRUE (allFinite (r));
}

TEST (ImdMeasurement, CurveAgainstTheIdentity)
{
    const std::vector<double> levels { -40.0, -12.0, 6.0 };
    ref::Gain identity (1.0);
    ref::Poly poly;

    // The polynomial: its closed form at every level (the first sidebands grow with the
    // level, the second with its square), all detected above the identity's figures.
    const auto curve = measureImdCurve (poly, kRate, levels, &identity);
    ASSERT_EQ (curve.size(), levels.size());
    for (size_t i = 0; i < levels.size(); ++i)
    {
        const test::PolySmpte expected (std::pow (10.0, levels[i] / 20.0));
        EXPECT_EQ (curve[i].level, levels[i]);
        EXPECT_NEAR (dbOf (curve[i].imd), dbOf (expected.imd()), 0.05) << levels[i] << " dBFS";
        EXPECT_TRUE (curve[i].detected) << levels[i] << " dBFS";
        EXPECT_EQ (curve[i].sides.size(), 4u) << levels[i] << " dBFS";
        EXPECT_DOUBLE_EQ (curve[i].f2, 2389.0 * kRate / 16384); // N 16384
    }

    // The identity against itself: float rounding alone, never detected, no sideband kept.
    const auto self = measureImdCurve (identity, kRate, levels, &identity);
    const auto bare = measureImdCurve (identity, kRate, levels, nullptr);
    for (size_t i = 0; i < levels.size(); ++i)
    {
        EXPECT_FALSE (self[i].detected) << levels[i] << " dBFS";
        EXPECT_TRUE (self[i].sides.empty()) << levels[i] << " dBFS";
        EXPECT_GE (self[i].limit, bare[i].limit * 1.99);
        // Without a reference the figures stay as measured.
        const auto single = measureImdSmpte (identity, kRate, levels[i], 16384, 0.3);
        EXPECT_EQ (bare[i].limit, single.limit);
        EXPECT_EQ (bare[i].sides.size(), single.sides.size());
    }
}
