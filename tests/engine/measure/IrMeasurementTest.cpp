#include "IrMeasurement.h"
#include "RefModels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

using namespace kelvo;

namespace
{
    constexpr double kRate = 48000.0;
    constexpr double kTail = 4.0; // the measure command's default
    const std::vector<double> kBands { 125.0, 250.0, 500.0, 1000.0, 2000.0, 4000.0, 8000.0 };

    /** An amplitude falling by `dbPerSecond` from 1, for `seconds`: its energy falls at the
        same rate in dB, so an ideal fit gives RT60 = 60 / dbPerSecond. */
    std::vector<double> exponentialDecay (double dbPerSecond, double seconds)
    {
        std::vector<double> h ((size_t) (seconds * kRate));
        for (size_t i = 0; i < h.size(); ++i)
            h[i] = std::pow (10.0, -dbPerSecond * (double) i / kRate / 20.0);
        return h;
    }

    /** The measurement of the command (default tail, -12 dBFS, blocks of 512), once per model
        for all the tests that read it. */
    const IrResult& modelIr (int model)
    {
        static std::map<int, IrResult> results;
        auto found = results.find (model);
        if (found == results.end())
        {
            auto device = ref::makeModel (model);
            found = results.emplace (model, measureIr (*device, kRate, -12.0, kTail, 512)).first;
        }
        return found->second;
    }

    /** The identity with a steady white noise of -40 dBFS added: an impulse response that
        sits on its noise floor from the first 10 ms on. (The ringing of the sweep's band
        edges lasts longer, but lies far under a floor this high.) */
    class NoisyIdentity : public Device
    {
    public:
        void prepare (double, int) override { random.seed (5); }
        void process (float* const* channels, int numChannels, int numSamples) override
        {
            for (int i = 0; i < numSamples; ++i)
            {
                const double n = 0.01 * noise (random);
                for (int ch = 0; ch < numChannels; ++ch)
                    channels[ch][i] = (float) (channels[ch][i] + n);
            }
        }
        std::string name() const override { return "noisy identity"; }

    private:
        std::mt19937 random;
        std::normal_distribution<double> noise;
    };

    /** Two resonators in parallel, each ringing with an amplitude that falls by a fixed
        number of dB per second (a pole radius of 10^(-rate / 20 fs)), scaled to a unit
        first peak: 125 Hz losing 60 dB/s (RT60 1 s) and 8 kHz losing 30 dB/s (RT60 2 s). */
    class TwoResonators : public Device
    {
    public:
        void prepare (double rate, int) override
        {
            fs = rate;
            state = {};
        }
        void process (float* const* channels, int numChannels, int numSamples) override
        {
            for (int i = 0; i < numSamples; ++i)
            {
                const double x = numChannels > 0 ? channels[0][i] : 0.0;
                double y = 0.0;
                for (int k = 0; k < 2; ++k)
                {
                    const double w = 2.0 * M_PI * kFreq[k] / fs;
                    const double radius = std::pow (10.0, -kDbPerSecond[k] / 20.0 / fs);
                    auto& s = state[(size_t) k];
                    const double out = std::sin (w) * x + 2.0 * radius * std::cos (w) * s[0] - radius * radius * s[1];
                    s[1] = s[0];
                    s[0] = out;
                    y += out;
                }
                for (int ch = 0; ch < numChannels; ++ch)
                    channels[ch][i] = (float) y;
            }
        }
        std::string name() const override { return "two resonators"; }

        static constexpr double kFreq[2] = { 125.0, 8000.0 };
        static constexpr double kDbPerSecond[2] = { 60.0, 30.0 };

    private:
        double fs = 48000.0;
        std::array<std::array<double, 2>, 2> state {};
    };

    bool allFinite (const std::vector<double>& v)
    {
        return std::all_of (v.begin(), v.end(), [] (double x) { return std::isfinite (x); });
    }

    /** Every list as long as its partner and finite, every RT60 a number, and a latency for
        every response but a silent one. */
    void expectWellFormed (const IrResult& r, bool silent = false)
    {
        ASSERT_EQ (r.env_t.size(), r.env_db.size());
        EXPECT_TRUE (allFinite (r.env_t));
        EXPECT_TRUE (allFinite (r.env_db));
        ASSERT_EQ (r.bands.size(), kBands.size());
        EXPECT_EQ (r.broad.band, 0.0);
        for (size_t b = 0; b <= r.bands.size(); ++b)
        {
            const auto& c = b == 0 ? r.broad : r.bands[b - 1];
            if (b > 0)
            {
                EXPECT_EQ (c.band, kBands[b - 1]);
            }
            ASSERT_EQ (c.t.size(), c.edc_db.size());
            EXPECT_TRUE (allFinite (c.t));
            EXPECT_TRUE (allFinite (c.edc_db));
            EXPECT_TRUE (std::isfinite (c.rt60));
        }
        EXPECT_TRUE (std::isfinite (r.trunc));
        EXPECT_EQ (std::isfinite (r.latency), ! silent);
    }
}

TEST (Schroeder, DecayFits)
{
    // A late echo: an exponential of 60 dB/s up to 0.5 s (-30 dB), silence, and in the last
    // sample of 0.6 s exactly the energy the exponential would still have had. Its decay curve
    // is the exponential's down to -30 dB and then stays there, so it never reaches -35 dB:
    // only the T20 range fits, and gives the exponential's 1 s.
    auto echo = exponentialDecay (60.0, 0.5);
    const double r2 = std::pow (10.0, -6.0 / kRate); // energy ratio of one sample
    const double rest = std::pow (r2, (double) echo.size()) / (1.0 - r2);
    echo.resize ((size_t) (0.6 * kRate), 0.0);
    echo.back() = std::sqrt (rest);

    // A lone echo: a click, and 0.2 s later a burst falling 1000 dB/s that holds a third of the
    // click's energy. The curve sits at -6 dB until the echo and then falls past -35 dB within
    // 40 ms: a line through that shape falls, but it is no decay, and no RT60 is read from it.
    std::vector<double> loneEcho ((size_t) (0.5 * kRate), 0.0);
    loneEcho[0] = 1.0;
    {
        const auto burst = exponentialDecay (1000.0, 0.2);
        double energy = 0.0;
        for (double v : burst)
            energy += v * v;
        const double gain = std::sqrt (1.0 / 3.0 / energy);
        for (size_t i = 0; i < burst.size(); ++i)
            loneEcho[(size_t) (0.2 * kRate) + i] = gain * burst[i];
    }

    // A click, a faint hiss and one sample 0.2 s later: the curve sits at -6.7 dB, falling
    // by 2e-7 dB as the hiss goes by, and then drops past -35 dB at once. The points in the
    // range lie on a straight line, but one that takes years to fall 60 dB.
    std::vector<double> clickAndTick ((size_t) (0.5 * kRate), 0.0);
    clickAndTick[0] = 1.0;
    for (size_t i = 1; i < (size_t) (0.2 * kRate); ++i)
        clickAndTick[i] = 1e-6;
    clickAndTick[(size_t) (0.2 * kRate)] = std::sqrt (0.27);

    // A response that does not decay: its curve is 10 log10(1 - t / 1 s), -20 dB at 0.99 s.
    const std::vector<double> flat ((size_t) kRate, 0.5);
    std::vector<double> click ((size_t) kRate, 0.0);
    click[0] = 1.0;

    struct Case
    {
        const char* what;
        std::vector<double> response;
        double rt60;
        int from;
    };
    const Case cases[] = {
        // 60 dB/s: -60 dB after 1 s, the answer the textbook gives for RT60.
        { "60 dB/s", exponentialDecay (60.0, 3.0), 1.0, 30 },
        { "120 dB/s", exponentialDecay (120.0, 1.5), 0.5, 30 },
        { "late echo above -35 dB: T20", echo, 1.0, 20 },
        // 1500 dB/s falls 15 dB per 10 ms point: only -15 and -30 lie inside a range.
        { "too short to fit", exponentialDecay (1500.0, 0.5), -1.0, 0 },
        { "one click", click, -1.0, 0 },
        { "lone echo: not a straight decay", loneEcho, -1.0, 0 },
        { "level, then down at once", clickAndTick, -1.0, 0 },
        { "no decay", flat, -1.0, 0 },
        { "silence", std::vector<double> ((size_t) kRate, 0.0), -1.0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto curve = detail::schroeder (c.response, kRate, UINT64_MAX, 250.0);
        EXPECT_EQ (curve.band, 250.0);
        EXPECT_EQ (curve.rt_from, c.from);
        EXPECT_NEAR (curve.rt60, c.rt60, 1e-6);
    }
}

TEST (Schroeder, CurvePoints)
{
    // Every 10 ms from the start, while inside the first min(limit, size) samples.
    const auto decay = exponentialDecay (60.0, 1.0);
    const auto whole = detail::schroeder (decay, kRate, UINT64_MAX, 0.0);
    ASSERT_EQ (whole.t.size(), 100u);
    ASSERT_EQ (whole.edc_db.size(), 100u);
    EXPECT_EQ (whole.edc_db[0], 0.0);
    EXPECT_DOUBLE_EQ (whole.t[1], 0.01);
    EXPECT_DOUBLE_EQ (whole.t.back(), 0.99);
    // Closed form of the cut exponential's remaining energy: (r^(2k) - r^(2m)) / (1 - r^(2m)).
    const double at500ms = 10.0 * std::log10 ((std::pow (10.0, -3.0) - std::pow (10.0, -6.0)) / (1.0 - std::pow (10.0, -6.0)));
    EXPECT_NEAR (whole.edc_db[50], at500ms, 1e-6);

    const auto limited = detail::schroeder (decay, kRate, 1000, 0.0);
    EXPECT_EQ (limited.t.size(), 3u); // samples 0, 480 and 960 of the first 1000
    EXPECT_EQ (limited.edc_db.size(), 3u);

    for (uint64_t limit : { (uint64_t) 0, (uint64_t) 1 })
    {
        const auto c = detail::schroeder (decay, kRate, limit, 0.0);
        EXPECT_EQ (c.t.size(), (size_t) limit) << limit; // the first point is always written
        EXPECT_EQ (c.rt60, -1.0);
        EXPECT_EQ (c.rt_from, 0);
    }
    EXPECT_TRUE (detail::schroeder ({}, kRate, UINT64_MAX, 0.0).t.empty());

    // A silent curve lies at the energy floor, -300 dB, from its first point on.
    const auto silent = detail::schroeder (std::vector<double> (4800, 0.0), kRate, UINT64_MAX, 0.0);
    ASSERT_EQ (silent.edc_db.size(), 10u);
    for (double level : silent.edc_db)
        EXPECT_EQ (level, -300.0);
}

TEST (IrMeasurement, ReverbModelDecaysIn1point2Seconds)
{
    // Every comb of the model loses 60 dB in 1.2 s by construction (50 dB/s), in every band.
    const auto& r = modelIr (6);
    expectWellFormed (r);
    EXPECT_EQ (r.fs, kRate);
    EXPECT_EQ (r.length, kTail);

    EXPECT_EQ (r.broad.rt_from, 30);
    EXPECT_NEAR (r.broad.rt60, 1.2, 0.03);
    for (const auto& band : r.bands)
    {
        SCOPED_TRACE (band.band);
        EXPECT_EQ (band.rt_from, 30);
        EXPECT_NEAR (band.rt60, 1.2, 0.05);
    }

    // The response reaches the floor of a float device somewhere in its tail, not before
    // it has decayed by far more than 60 dB (1.2 s), and the decays stop there.
    EXPECT_GT (r.trunc, 1.2);
    EXPECT_LE (r.trunc, kTail);
    EXPECT_LT (r.broad.t.back(), r.trunc);
    EXPECT_GT (r.broad.t.back(), r.trunc - 0.0100001);

    // Envelope: 5 ms windows over the 4 s; the strongest echo of each stretch falls 50 dB/s,
    // so the loudest window of 0.8 ... 0.9 s lies 30 dB under that of 0.2 ... 0.3 s (within
    // the spacing of the combs' echoes, under 32 ms: 1.6 dB).
    ASSERT_EQ (r.env_t.size(), 800u);
    EXPECT_DOUBLE_EQ (r.env_t[1], 0.005);
    EXPECT_EQ (*std::max_element (r.env_db.begin(), r.env_db.end()), 0.0);
    auto loudest = [&] (double from, double to)
    {
        double m = -1e9;
        for (size_t i = 0; i < r.env_t.size(); ++i)
            if (r.env_t[i] >= from && r.env_t[i] < to)
                m = std::max (m, r.env_db[i]);
        return m;
    };
    EXPECT_NEAR (loudest (0.2, 0.3) - loudest (0.8, 0.9), 30.0, 2.0);
}

TEST (IrMeasurement, OctaveBandsSeparateTheirOwnDecays)
{
    // Each outer band hears its own resonator: the other one lies six octaves away, about
    // 39 dB down the band-pass skirt.
    TwoResonators device;
    const auto r = measureIr (device, kRate, -12.0, kTail, 512);
    expectWellFormed (r);
    EXPECT_EQ (r.bands.front().band, 125.0);
    EXPECT_EQ (r.bands.front().rt_from, 30);
    EXPECT_NEAR (r.bands.front().rt60, 1.0, 0.03);
    EXPECT_EQ (r.bands.back().band, 8000.0);
    EXPECT_EQ (r.bands.back().rt_from, 30);
    EXPECT_NEAR (r.bands.back().rt60, 2.0, 0.05);
}

TEST (IrMeasurement, DecayTooShortToFitIsUndetermined)
{
    // The peaking EQ rings for a few milliseconds: its decay falls past -35 dB between two
    // 10 ms points, which is no decay to fit a line to.
    const auto& r = modelIr (3);
    expectWellFormed (r);
    EXPECT_EQ (r.broad.rt60, -1.0);
    EXPECT_EQ (r.broad.rt_from, 0);
    for (const auto& band : r.bands)
    {
        SCOPED_TRACE (band.band);
        EXPECT_EQ (band.rt60, -1.0);
        EXPECT_EQ (band.rt_from, 0);
    }
}

TEST (IrMeasurement, TruncationAtTheNoiseFloor)
{
    // A response on a noise floor from the start: the floor is reached at once, but the
    // first 60 ms are never cut, so the cut falls on the first window after them.
    NoisyIdentity noisy;
    const auto r = measureIr (noisy, kRate, -12.0, 1.0, 512);
    expectWellFormed (r);
    EXPECT_DOUBLE_EQ (r.trunc, 0.06);
    EXPECT_EQ (r.broad.t.size(), 6u);

    // A silent device: an all-zero tail is no floor to cut at; every level sits on its
    // floor: -600 dB for the envelope (an amplitude ratio), -300 dB for the decays.
    ref::Gain silent (0.0);
    const auto s = measureIr (silent, kRate, -12.0, 1.0, 512);
    expectWellFormed (s, true);
    EXPECT_EQ (s.trunc, 1.0);
    ASSERT_EQ (s.env_db.size(), 200u);
    for (double level : s.env_db)
        EXPECT_EQ (level, -600.0);
    for (size_t b = 0; b <= s.bands.size(); ++b)
    {
        const auto& c = b == 0 ? s.broad : s.bands[b - 1];
        ASSERT_EQ (c.edc_db.size(), 100u);
        for (double level : c.edc_db)
            EXPECT_EQ (level, -300.0);
        EXPECT_EQ (c.rt60, -1.0);
        EXPECT_EQ (c.rt_from, 0);
    }
}

TEST (IrMeasurement, NoResponseLength)
{
    // A tail shorter than one sample: nothing to analyse, but every curve is still there.
    ref::Gain identity (1.0);
    const auto r = measureIr (identity, kRate, -12.0, 0.00001, 512);
    expectWellFormed (r);
    EXPECT_EQ (r.trunc, 0.0);
    EXPECT_TRUE (r.env_t.empty());
    EXPECT_TRUE (r.broad.t.empty());
    EXPECT_EQ (r.broad.rt60, -1.0);
    for (const auto& band : r.bands)
    {
        EXPECT_TRUE (band.t.empty());
        EXPECT_EQ (band.rt60, -1.0);
        EXPECT_EQ (band.rt_from, 0);
    }
}

TEST (IrMeasurement, ResponseBelowTheFloorIsReadAsSilence)
{
    // A gain of -140 dB gives a response 140 dB under the identity's, below the floor of
    // -120 dB: no latency, no envelope shape and no decay time are read from it. At -100 dB
    // the same response is a quiet signal, analysed as any other.
    struct Case { const char* what; double gain; bool silent; };
    const Case cases[] = {
        { "-140 dB", 1e-7, true },
        { "-100 dB", 1e-5, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ref::Gain quiet (c.gain);
        const auto r = measureIr (quiet, kRate, -12.0, 1.0, 512);
        expectWellFormed (r, c.silent);
        ASSERT_FALSE (r.env_db.empty());
        EXPECT_EQ (r.env_db.front(), c.silent ? -600.0 : 0.0); // the peak lies at the latency
        EXPECT_EQ (r.broad.edc_db.front(), c.silent ? -300.0 : 0.0);
        EXPECT_EQ (r.below_floor, c.silent); // said, not left to be read off the decay
        EXPECT_EQ (r.broad.rt60, -1.0); // a click decays within the first 10 ms either way
    }
}
