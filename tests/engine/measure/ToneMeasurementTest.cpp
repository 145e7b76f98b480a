#include "ClosedForms.h"
#include "RefModels.h"
#include "ToneMeasurement.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kelvo;
using kelvo::test::dbOf;

namespace
{
    constexpr double kRate = 48000.0;
    constexpr int kN = 65536;

    /** The tone of the measure command: N 65536, 1 s of settling, blocks of 512. */
    ToneResult tone (Device& device, double freq, double levelDb = -12.0)
    {
        return measureTone (device, kRate, freq, levelDb, kN, 1.0, 512);
    }

    /** A gain that grows by `perSample` with every sample since prepare: never settles. */
    class GrowingGain : public Device
    {
    public:
        explicit GrowingGain (double step) : perSample (step) {}
        void prepare (double, int) override { gain = 1.0; }
        void process (float* const* channels, int numChannels, int numSamples) override
        {
            for (int i = 0; i < numSamples; ++i, gain += perSample)
                for (int ch = 0; ch < numChannels; ++ch)
                    channels[ch][i] = (float) (channels[ch][i] * gain);
        }
        std::string name() const override { return "growing"; }

        double perSample;
        double gain = 1.0;
    };
}

TEST (ToneMeasurement, OddCycleCounts)
{
    struct Case { double exact; int cycles; };
    const Case cases[] = {
        { 1000.0 * kN / kRate, 1365 },   // 1365.33: odd already (999.76 Hz)
        { 5000.0 * kN / kRate, 6827 },   // 6826.67 rounds to 6827
        { 100.0 * kN / kRate, 137 },     // 136.53
        { 10000.0 * kN / kRate, 13653 }, // 13653.33
        { 136.4, 137 },                  // 136 is even: towards the exact value
        { 135.6, 135 },
        { 0.2, 1 },                      // at least one cycle
    };
    for (const auto& c : cases)
        EXPECT_EQ (detail::oddCycles (c.exact * kRate / kN, kN, kRate), c.cycles) << c.exact;
}

TEST (ToneMeasurement, PolynomialAt1kHz)
{
    // x + 0.01 x^2 + 0.05 x^3 at -12 dBFS (trigonometric identities): the fundamental gains
    // 0.75 * 0.05 a^2, the 2nd harmonic is -58.04 dB and the 3rd -62.08 dB below it, THD -56.60 dB.
    const double a = std::pow (10.0, -12.0 / 20.0);
    const test::PolyTone poly (a);
    ref::Poly device;
    const auto t = tone (device, 1000.0);

    EXPECT_DOUBLE_EQ (t.freq, 1365.0 * kRate / kN);
    EXPECT_NEAR (t.gain_db, dbOf (poly.fundamental / a), 0.001);
    EXPECT_EQ (t.harmonics_in_band, 23);
    EXPECT_NEAR (dbOf (t.thd_f), -56.60, 0.1);
    EXPECT_NEAR (dbOf (t.thd_f), dbOf (poly.thd()), 0.01);
    EXPECT_NEAR (t.harmonics[2] / t.amplitude, poly.second, poly.second * 1e-3);
    EXPECT_NEAR (t.harmonics[3] / t.amplitude, poly.third, poly.third * 1e-3);
    EXPECT_TRUE (t.thd_detected);
    ASSERT_GE (t.products.size(), 2u);
    EXPECT_EQ (t.products[0].n, 2);
    EXPECT_NEAR (t.products[0].db, dbOf (poly.second), 0.01);
    EXPECT_EQ (t.products[1].n, 3);
    EXPECT_NEAR (t.products[1].db, dbOf (poly.third), 0.01);
    EXPECT_TRUE (t.steady);
    EXPECT_LT (t.drift_db, 1e-6);
}

TEST (ToneMeasurement, PolynomialAt10kHzFoldsItsThirdHarmonic)
{
    // 13653 cycles: the 2nd harmonic (20 kHz) is in band, the 3rd (30 kHz) folds back to
    // bin 65536 - 40959 = 24577, 18000.7 Hz.
    const double a = std::pow (10.0, -12.0 / 20.0);
    const test::PolyTone poly (a);
    ref::Poly device;
    const auto t = tone (device, 10000.0);

    EXPECT_EQ (t.harmonics_in_band, 1);
    EXPECT_NEAR (dbOf (t.thd_f), -58.04, 0.1);
    EXPECT_NEAR (dbOf (t.thd_f), dbOf (poly.second), 0.01);
    EXPECT_NEAR (dbOf (t.aliasing), -62.1, 0.1);
    EXPECT_NEAR (dbOf (t.aliasing), dbOf (poly.third), 0.01);
    EXPECT_TRUE (t.thd_detected);
    EXPECT_TRUE (t.aliasing_detected);
    bool found = false;
    for (const auto& p : t.products)
        if (p.n == 3)
        {
            found = true;
            EXPECT_TRUE (p.alias);
            EXPECT_DOUBLE_EQ (p.f, 24577.0 * kRate / kN);
        }
    EXPECT_TRUE (found);
}

TEST (ToneMeasurement, SettlingAndSilence)
{
    // 1e-7 per sample: under a linear ramp the fundamental takes the frame's mean gain,
    // 1 + 1e-7 (start + (N - 1)/2), so the two analysed frames differ by 0.056 dB.
    GrowingGain growing (1e-7);
    const auto g = tone (growing, 1000.0);
    const double settle = 48000.0, half = (kN - 1) / 2.0;
    const double previous = 1.0 + 1e-7 * (settle + half), last = 1.0 + 1e-7 * (settle + kN + half);
    EXPECT_FALSE (g.steady);
    EXPECT_NEAR (g.drift_db, dbOf (last / previous), 0.001);

    // A silent device, and one 140 dB down whose rounding differs from frame to frame: the
    // figures of silence, no ratio or limit, and settled (nothing drifts).
    for (double gain : { 0.0, 1e-7 })
    {
        SCOPED_TRACE (gain);
        ref::Gain quiet (gain);
        const auto s = tone (quiet, 1000.0);
        EXPECT_EQ (s.gain_db, -600.0);
        for (double v : { s.thd_f, s.thdn, s.aliasing, s.noise, s.thd_limit, s.aliasing_limit })
            EXPECT_TRUE (std::isnan (v));
        EXPECT_EQ (s.drift_db, 0.0);
        EXPECT_FALSE (s.thd_detected);
        EXPECT_FALSE (s.aliasing_detected);
        EXPECT_TRUE (s.products.empty());
        EXPECT_TRUE (s.steady);
    }
}
