#include "DiffDevice.h"
#include "RefModels.h"
#include "ScopeMeasurement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace kelvo;

namespace
{
    constexpr double kRate = 48000.0;

    /** The waveform at sample k of a period of P samples, peak `amp`, written from its shape
        rather than from the phase formula the measurement uses. */
    double ideal (Wave wave, int k, int P, double amp)
    {
        const int j = k % P;
        const double p = (double) j / P;
        switch (wave)
        {
            case Wave::sine:     return amp * std::sin (2.0 * M_PI * p);
            case Wave::square:   return 2 * j < P ? amp : -amp;                 // high for the first half
            case Wave::saw:      return amp * (2.0 * p - 1.0);                  // -amp rising to +amp
            case Wave::triangle: return amp * (1.0 - 4.0 * std::abs (p - 0.5)); // -amp, +amp at half
        }
        return 0.0;
    }
}

TEST (Scope, PeriodIsTheRoundedSampleCountButAtLeastNine)
{
    struct Case { double fs, freq; int period; };
    const Case cases[] = {
        { 48000, 10000, 8 },  // 4.8 rounds to 5, below 9
        { 840, 100, 8 },      // 8.4 rounds to 8, below 9
        { 860, 100, 9 },      // 8.6 rounds to 9
        { 900, 100, 9 },
        { 1000, 80, 13 },     // 12.5: halves away from zero
        { 44100, 1000, 44 },  // 44.1
        { 48000, 1000, 48 },
        { 48000, 100, 480 },
    };
    for (const auto& c : cases)
    {
        ref::Gain unity (1.0);
        const auto r = measureScope (unity, c.fs, Wave::sine, c.freq, -6.0, 0, 512);
        EXPECT_EQ (r.period, c.period) << c.fs << " / " << c.freq;
        EXPECT_EQ (r.in.size(), 2u * (size_t) c.period);
        EXPECT_EQ (r.out.size(), 2u * (size_t) c.period);
    }
}

TEST (Scope, WaveformShapesThroughUnity)
{
    const double amp = std::pow (10.0, -6.0 / 20.0);
    for (Wave wave : { Wave::sine, Wave::square, Wave::saw, Wave::triangle, (Wave) 7 })
    {
        SCOPED_TRACE ((int) wave);
        ref::Gain unity (1.0);
        const auto r = measureScope (unity, kRate, wave, 1000.0, -6.0, 0, 512);
        ASSERT_EQ (r.period, 48);
        for (int k = 0; k < 96; ++k)
        {
            const double want = ((int) wave <= 3) ? ideal (wave, k, 48, amp) : 0.0; // any other value is silent
            ASSERT_NEAR (r.in[(size_t) k], want, 1e-12) << "sample " << k;
            ASSERT_NEAR (r.out[(size_t) k], want, 1e-7) << "sample " << k; // rounded to float on the way
        }
    }
}

TEST (Scope, PeakEqScalesA1kSineInPhase)
{
    // At its centre frequency the peaking biquad's response is real: exactly 10^(9/20) = 2.818.
    ref::PeakEq eq;
    const auto r = measureScope (eq, kRate, Wave::sine, 1000.0, -12.0, 0, 512);
    ASSERT_EQ (r.period, 48);
    const double gain = std::pow (10.0, 9.0 / 20.0);
    for (size_t k = 0; k < r.in.size(); ++k)
        EXPECT_NEAR (r.out[k], gain * r.in[k], 1e-4) << "sample " << k;
}

TEST (Scope, OutputIsReadLaterByTheLatency)
{
    // The delay model delays by 64 samples: read 64 later the traces coincide; read without
    // the shift the output lags by 64 = 16 (mod 48) samples of the period.
    const double amp = 0.5;
    ref::Delay delay;
    const auto aligned = measureScope (delay, kRate, Wave::saw, 1000.0, 20.0 * std::log10 (amp), 64, 512);
    const auto raw = measureScope (delay, kRate, Wave::saw, 1000.0, 20.0 * std::log10 (amp), 0, 512);
    for (int k = 0; k < 96; ++k)
    {
        EXPECT_NEAR (aligned.out[(size_t) k], aligned.in[(size_t) k], 1e-7) << k;
        EXPECT_NEAR (raw.out[(size_t) k], ideal (Wave::saw, k + 48 - 16, 48, amp), 1e-7) << k;
    }
}

TEST (Scope, NegativeLatencyNeverReadsOutsideTheSignal)
{
    // A minus B of two equal chains is silent, and a silent device measures a latency of
    // about -9981 samples. The input must still show two whole periods, and output that
    // would lie before the start of the signal reads as silence.
    const double amp = std::pow (10.0, -12.0 / 20.0);
    const int m = 24000; // half a second at 48 kHz, a whole number of 48-sample periods

    {
        ref::Gain a (1.0), b (1.0);
        DiffDevice silent (&a, &b, 0, 0);
        const auto r = measureScope (silent, kRate, Wave::sine, 1000.0, -12.0, -9981, 512);
        ASSERT_EQ (r.in.size(), 96u);
        ASSERT_EQ (r.out.size(), 96u);
        for (int k = 0; k < 96; ++k)
        {
            EXPECT_NEAR (r.in[(size_t) k], ideal (Wave::sine, k, 48, amp), 1e-12) << k;
            EXPECT_EQ (r.out[(size_t) k], 0.0) << k;
        }
    }

    struct Case { int latency; int silentSamples; };
    const Case cases[] = {
        { -9981, 0 },     // still after the start: the input read -9981 samples earlier
        { -m - 5, 5 },    // the first five output samples would lie before the start
        { -100000, 96 },  // all of it would
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.latency);
        ref::Gain unity (1.0);
        const auto r = measureScope (unity, kRate, Wave::triangle, 1000.0, -12.0, c.latency, 512);
        ASSERT_EQ (r.in.size(), 96u);
        ASSERT_EQ (r.out.size(), 96u);
        for (int k = 0; k < 96; ++k)
        {
            EXPECT_NEAR (r.in[(size_t) k], ideal (Wave::triangle, k, 48, amp), 1e-12) << k;
            // Unity gain: the output is the input at sample m + latency + k of the signal.
            const long at = (long) m + c.latency + k;
            const double want = k < c.silentSamples ? 0.0 : ideal (Wave::triangle, (int) (((at % 48) + 48) % 48), 48, amp);
            EXPECT_NEAR (r.out[(size_t) k], want, 1e-7) << k;
        }
    }
}
