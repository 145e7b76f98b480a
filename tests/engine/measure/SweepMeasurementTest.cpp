#include "ClosedForms.h"
#include "ParallelTasks.h"
#include "RefModels.h"
#include "SweepMeasurement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>

using namespace kelvo;
using kelvo::test::dbOf;

namespace
{
    constexpr double kRate = 48000.0;

    /** The full sweep of the measure command: 20 Hz ... 20 kHz in 4 s, 1 s tail, 9 harmonics. */
    SweepResult fullSweep (Device& device, double levelDb = -12.0)
    {
        return measureSweep (device, kRate, levelDb, 20.0, 20000.0, 4.0, 1.0, 9, 512, 0.0);
    }

    /** Each model's full sweep at -12 dBFS, measured once for all the tests that read it. */
    const SweepResult& modelSweep (int model)
    {
        static std::map<int, SweepResult> results;
        auto found = results.find (model);
        if (found == results.end())
        {
            auto device = ref::makeModel (model);
            found = results.emplace (model, fullSweep (*device)).first;
        }
        return found->second;
    }

    bool sameBits (const std::vector<double>& a, const std::vector<double>& b)
    {
        return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (double)) == 0;
    }

    /** What of two results is compared. */
    enum class Compared
    {
        everything,
        allButResponses, // a device measured beside its reference keeps no response
        figures          // nor are the reference's kernels judged against the floor
    };

    /** Every number of two results equal bit for bit (NaN where NaN). */
    void expectSameBits (const SweepResult& a, const SweepResult& b, const std::string& what,
                         Compared compared = Compared::everything)
    {
        SCOPED_TRACE (what);
        if (compared == Compared::everything)
        {
            EXPECT_TRUE (sameBits (a.impulse_response, b.impulse_response));
        }
        EXPECT_TRUE (sameBits (a.freqs, b.freqs));
        EXPECT_TRUE (sameBits (a.mag_db, b.mag_db));
        EXPECT_TRUE (sameBits (a.phase_deg, b.phase_deg));
        EXPECT_TRUE (sameBits ({ a.latency_measured }, { b.latency_measured }));
        EXPECT_EQ (a.latency_reported, b.latency_reported);
        EXPECT_TRUE (sameBits (a.thd_db, b.thd_db));
        EXPECT_EQ (a.hammer_orders, b.hammer_orders);
        ASSERT_EQ (a.hammer_db.size(), b.hammer_db.size());
        for (size_t n = 0; n < a.hammer_db.size() && (compared != Compared::figures || n < 2); ++n)
        {
            EXPECT_TRUE (sameBits (a.hammer_db[n], b.hammer_db[n])) << "order " << n;
            EXPECT_TRUE (sameBits (a.hammer_phase[n], b.hammer_phase[n])) << "order " << n;
            EXPECT_TRUE (sameBits (a.hammer_limit_db[n], b.hammer_limit_db[n])) << "order " << n;
        }
    }

    bool allFinite (const std::vector<double>& v)
    {
        for (double x : v)
            if (! std::isfinite (x))
                return false;
        return true;
    }
}

TEST (SweepMeasurement, IdentityIsFlatWithoutDelayOrDistortion)
{
    ref::Gain identity (1.0);
    test::CountingDevice counted (identity);
    const auto r = fullSweep (counted);

    // Sizes: sweep from 10 Hz to 22560 Hz with L = 0.6 s is 222375 samples, plus 1 s of
    // tail; the transform covers that plus ln 10 * L ahead for the 9th harmonic.
    EXPECT_EQ (counted.samples, 222375 + 48000);
    EXPECT_EQ (r.impulse_response.size(), 524288u);
    ASSERT_EQ (r.freqs.size(), 480u);
    EXPECT_DOUBLE_EQ (r.freqs.front(), 20.0);
    EXPECT_NEAR (r.freqs.back(), 20000.0, 1e-9);
    EXPECT_TRUE (r.thd_valid.empty());

    // The identity's answer: 0 dB, 0 degrees, no delay, no harmonics (beyond float rounding).
    EXPECT_NEAR (r.latency_measured, 0.0, 0.0005);
    EXPECT_EQ (r.latency_reported, 0);
    for (size_t i = 0; i < r.freqs.size(); ++i)
    {
        EXPECT_NEAR (r.mag_db[i], 0.0, 0.0005) << r.freqs[i] << " Hz";
        EXPECT_NEAR (r.phase_deg[i], 0.0, 0.005) << r.freqs[i] << " Hz";
        EXPECT_LT (r.thd_db[i], -150.0) << r.freqs[i] << " Hz";
    }
    EXPECT_EQ (r.hammer_orders, 5); // 9 orders separated, kernels up to 5
}

TEST (SweepMeasurement, GainAndDelayModels)
{
    // Gain model: 10^(-6/20) at every frequency, no phase.
    const auto& gain = modelSweep (0);
    for (size_t i = 0; i < gain.freqs.size(); ++i)
    {
        EXPECT_NEAR (gain.mag_db[i], -6.0, 0.01) << gain.freqs[i] << " Hz";
        EXPECT_NEAR (gain.phase_deg[i], 0.0, 0.1) << gain.freqs[i] << " Hz";
    }

    // Delay model: 64 samples late while declaring none; the delay is taken out of the
    // response, which is then flat.
    const auto& delay = modelSweep (4);
    EXPECT_NEAR (delay.latency_measured, 64.0, 0.01);
    EXPECT_EQ (delay.latency_reported, 0);
    for (size_t i = 0; i < delay.freqs.size(); ++i)
    {
        EXPECT_NEAR (delay.mag_db[i], 0.0, 0.01) << delay.freqs[i] << " Hz";
        EXPECT_NEAR (delay.phase_deg[i], 0.0, 0.1) << delay.freqs[i] << " Hz";
    }
}

TEST (SweepMeasurement, PeakingEqMatchesTheBiquadsExactResponse)
{
    // The closed form itself at a few frequencies (cookbook peaking biquad, 1 kHz, Q 2, +9 dB).
    struct Point { double f, db, deg; };
    const Point table[] = {
        { 250.0, 0.184, 8.06 }, { 500.0, 1.012, 17.98 }, { 1000.0, 9.000, 0.0 },
        { 2000.0, 1.003, -17.9 }, { 4000.0, 0.176, -7.89 },
    };
    for (const auto& p : table)
    {
        const auto h = test::peakingResponse (p.f, kRate);
        EXPECT_NEAR (dbOf (std::abs (h)), p.db, 0.001) << p.f << " Hz";
        EXPECT_NEAR (std::arg (h) * 180.0 / M_PI, p.deg, 0.05) << p.f << " Hz";
    }

    // The sweep against the closed form at every grid frequency.
    const auto& r = modelSweep (3);
    EXPECT_NEAR (r.latency_measured, 0.0, 0.5);
    for (size_t i = 0; i < r.freqs.size(); ++i)
    {
        const auto h = test::peakingResponse (r.freqs[i], kRate);
        EXPECT_NEAR (r.mag_db[i], dbOf (std::abs (h)), 0.01) << r.freqs[i] << " Hz";
        EXPECT_NEAR (r.phase_deg[i], std::arg (h) * 180.0 / M_PI, 0.1) << r.freqs[i] << " Hz";
    }
}

TEST (SweepMeasurement, PolynomialDistortionByFrequency)
{
    // x + 0.01 x^2 + 0.05 x^3 at -12 dBFS: THD -56.60 dB up to 7 kHz, where the 2nd and 3rd
    // harmonics both lie below 0.49 fs; nothing once the 2nd is beyond it. (In between, the
    // 3rd harmonic of the sweep folds back through the whole response, as aliasing does.)
    const double a = std::pow (10.0, -12.0 / 20.0);
    const test::PolyTone poly (a);
    const double ceiling = 0.49 * kRate;
    const auto& r = modelSweep (1);
    for (size_t i = 0; i < r.freqs.size(); ++i)
    {
        const double f = r.freqs[i];
        if (f <= 7000.0)
        {
            EXPECT_NEAR (r.thd_db[i], dbOf (poly.thd()), 0.1) << f << " Hz";
        }
        else if (2.0 * f >= ceiling)
        {
            EXPECT_EQ (r.thd_db[i], -600.0) << f << " Hz";
        }
        // The linear response is the polynomial's fundamental gain; above a few kHz the 3rd
        // harmonic folding back from the top of the sweep ripples it by a few thousandths.
        EXPECT_NEAR (r.mag_db[i], dbOf (poly.fundamental / a), 0.02) << f << " Hz";
    }
    EXPECT_NEAR (dbOf (poly.thd()), -56.60, 0.005);
}

TEST (SweepMeasurement, FewerOrdersSeparated)
{
    // The fast preview: 0.5 s, tail 0.5 s, 2 harmonics; L = 0.1 s. Below 2, maxHarmonic counts
    // as 1: nothing separated, THD -600, only the first Hammerstein order.
    ref::Poly poly;
    struct Case { int maxHarmonic; int orders; bool thd; };
    const Case cases[] = { { 2, 2, true }, { 1, 1, false }, { 0, 1, false }, { -1, 1, false } };
    for (const auto& c : cases)
    {
        const auto r = measureSweep (poly, kRate, -12.0, 20.0, 20000.0, 0.5, 0.5, c.maxHarmonic, 512, 0.0);
        EXPECT_EQ (r.hammer_orders, c.orders) << "maxHarmonic " << c.maxHarmonic;
        ASSERT_EQ (r.hammer_db.size(), (size_t) c.orders + 1);
        EXPECT_TRUE (allFinite (r.mag_db) && allFinite (r.thd_db) && allFinite (r.phase_deg));
        const double at1k = r.thd_db[240];
        if (c.thd)
        {
            EXPECT_NEAR (at1k, dbOf (test::PolyTone (std::pow (10.0, -12.0 / 20.0)).second), 0.2);
        }
        else
        {
            EXPECT_EQ (at1k, -600.0) << "maxHarmonic " << c.maxHarmonic;
        }
        EXPECT_NEAR (r.mag_db[240], 0.02, 0.01); // fundamental gain of the polynomial

        // Order 1 alone: from where the band's bottom lies an octave below f / orders (40 Hz
        // for one order, 80 Hz for two) up to 0.225 fs.
        const auto& g1 = r.hammer_db[1];
        const double bottom = 2.0 * 20.0 * c.orders;
        for (size_t j = 0; j < r.freqs.size(); ++j)
        {
            const double f = r.freqs[j];
            if (f < bottom || f > 0.225 * kRate)
            {
                EXPECT_TRUE (std::isnan (g1[j])) << f << " Hz, maxHarmonic " << c.maxHarmonic;
            }
            else if (f < 4000.0)
            {
                EXPECT_NEAR (g1[j], 0.02, 0.01) << f << " Hz, maxHarmonic " << c.maxHarmonic;
            }
        }
    }
}

TEST (SweepMeasurement, ResponseBelowTheFloorReadsNothing)
{
    // Nothing to find, or rounding 140 dB down: a response below the detection floor has no
    // latency, and no level, phase, distortion or kernel anywhere. 100 dB down it has all of
    // them.
    for (double gain : { 0.0, 1e-7 })
    {
        SCOPED_TRACE (gain);
        ref::Gain quiet (gain);
        const auto r = fullSweep (quiet);
        EXPECT_TRUE (std::isnan (r.latency_measured));
        EXPECT_TRUE (r.response_below_floor); // said, as at every point
        EXPECT_TRUE (allFinite (r.impulse_response));
        ASSERT_EQ (r.freqs.size(), 480u);
        ASSERT_EQ (r.below_floor.size(), 480u);
        for (size_t i = 0; i < r.freqs.size(); ++i)
        {
            EXPECT_TRUE (r.below_floor[i]) << r.freqs[i];
            EXPECT_TRUE (std::isnan (r.mag_db[i])) << r.freqs[i];
            EXPECT_TRUE (std::isnan (r.phase_deg[i])) << r.freqs[i];
            EXPECT_TRUE (std::isnan (r.thd_db[i])) << r.freqs[i];
        }
        for (const auto* rows : { &r.hammer_db, &r.hammer_limit_db })
            for (const auto& order : *rows)
                for (double v : order)
                    EXPECT_TRUE (std::isnan (v));
    }

    ref::Gain faint (1e-5);
    const auto heard = fullSweep (faint);
    EXPECT_NEAR (heard.latency_measured, 0.0, 0.01);
    EXPECT_FALSE (heard.response_below_floor);
    for (double v : heard.mag_db)
        EXPECT_NEAR (v, -100.0, 0.01);
    for (bool below : heard.below_floor)
        EXPECT_FALSE (below);
}

TEST (SweepMeasurement, UnitResponseEnergyIsWhatTheIdentityLeaves)
{
    // The figure a response is judged against. By Parseval the identity's deconvolved response,
    // a pulse whose spectrum is the sweep's fade envelope, holds (2/fs) times the band it sweeps
    // at full level, plus a share of the fades: between 2 (min(top, f1) - low) / fs and
    // 2 (top - low / 2) / fs, top = min(0.47 fs, 1.5 f1). Summed whole, the identity's response
    // carries the figure within 0.05 dB.
    struct Case { const char* what; double fs, seconds, tail; int harmonics; double lowExtendHz; };
    const Case cases[] {
        { "full", 48000.0, 4.0, 1.0, 9, 0.0 },
        { "fast", 48000.0, 0.5, 0.5, 2, 0.0 },
        { "latency", 44100.0, 2.0, 0.5, 2, 0.0 },
        { "Hammerstein", 48000.0, 21.0, 1.0, 9, 2.0 },
        { "full at 8 kHz", 8000.0, 4.0, 1.0, 9, 0.0 },
        { "full at 192 kHz", 192000.0, 4.0, 1.0, 9, 0.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const double unit = unitResponseEnergy (c.fs, 20.0, 20000.0, c.seconds, c.tail, c.harmonics, c.lowExtendHz);
        const double low = c.lowExtendHz > 0.0 ? std::min (20.0, c.lowExtendHz) : 20.0;
        const double top = std::min (0.47 * c.fs, 1.5 * 20000.0);
        EXPECT_GT (unit, 2.0 * (std::min (top, 20000.0) - low) / c.fs);
        EXPECT_LT (unit, 2.0 * (top - low / 2.0) / c.fs);

        ref::Gain identity (1.0);
        const auto r = measureSweep (identity, c.fs, -12.0, 20.0, 20000.0, c.seconds, c.tail, c.harmonics, 512, c.lowExtendHz);
        double energy = 0.0;
        for (double v : r.impulse_response)
            energy += v * v;
        EXPECT_NEAR (10.0 * std::log10 (energy / unit), 0.0, 0.05);
    }
}

TEST (SweepMeasurement, SameNumbersOnAnyNumberOfThreadsAndBesideAReference)
{
    // The work is spread over helper threads, and a device measured together with its
    // reference shares the sweep's own transforms with it: none of this may change a bit.
    // A distorting device, 9 orders, the band extended (to 10 Hz, L = 0.2 s) as for the
    // Hammerstein view.
    auto sweepOf = [] (Device& device)
    { return measureSweep (device, kRate, -12.0, 20.0, 20000.0, 2.0, 0.5, 9, 512, 10.0); };

    ref::Poly poly;
    ref::Gain identity (1.0);
    auto pairOf = [&poly, &identity]
    { return measureSweepAndReference (poly, identity, kRate, -12.0, 20.0, 20000.0, 2.0, 0.5, 9, 512, 10.0); };
    detail::setThreadLimit (1);
    const SweepResult alone = sweepOf (poly);
    const SweepResult identityAlone = sweepOf (identity);
    const SweepResult referenceOnOne = pairOf().second;
    ASSERT_EQ (alone.hammer_orders, 5);
    ASSERT_EQ (alone.impulse_response.size(), 131072u);

    for (int threads : { 1, 2, 3, 8 })
    {
        detail::setThreadLimit (threads);
        const std::string t = std::to_string (threads) + " threads";
        expectSameBits (sweepOf (poly), alone, "alone, " + t);
        const auto [measured, reference] = pairOf();
        // Beside its reference neither keeps its response; the reference's kernels are read
        // raw, as the limit they are, and the rest is what each gives alone.
        EXPECT_TRUE (measured.impulse_response.empty() && reference.impulse_response.empty());
        expectSameBits (measured, alone, "with its reference, " + t, Compared::allButResponses);
        expectSameBits (reference, referenceOnOne, "the reference, " + t, Compared::allButResponses);
        expectSameBits (reference, identityAlone, "the reference alone, " + t, Compared::figures);
    }
    detail::setThreadLimit (0);
}

TEST (SweepMeasurement, ResponseAloneIsTheSweepsOwnBitForBit)
{
    // The impulse response without the spectra: the same response and latencies as the whole
    // measurement gives, for a response that is delayed, one that rings, one below the
    // detection floor, and a tail longer than the sweep.
    struct Case { int model; double tail; int harmonics; };
    const Case cases[] { { 4, 1.0, 2 }, { 6, 4.0, 2 }, { 3, 0.5, 9 }, { 6, 9.0, 2 } };
    for (const auto& c : cases)
    {
        auto device = ref::makeModel (c.model);
        const SweepResult whole = measureSweep (*device, kRate, -12.0, 20.0, 20000.0, 4.0, c.tail, c.harmonics, 512, 0.0);
        const SweepResult alone = measureSweepResponse (*device, kRate, -12.0, 20.0, 20000.0, 4.0, c.tail, c.harmonics, 512, 0.0);
        SCOPED_TRACE ("model " + std::to_string (c.model) + ", tail " + std::to_string (c.tail));
        EXPECT_TRUE (sameBits (alone.impulse_response, whole.impulse_response));
        EXPECT_EQ (alone.impulse_response.size(), sweepResponseLength (kRate, 20.0, 20000.0, 4.0, c.tail, c.harmonics, 0.0));
        EXPECT_TRUE (sameBits ({ alone.latency_measured }, { whole.latency_measured }));
        EXPECT_EQ (alone.latency_reported, whole.latency_reported);
        EXPECT_TRUE (alone.freqs.empty() && alone.mag_db.empty() && alone.hammer_db.empty());
    }

    ref::Gain silent (0.0);
    const SweepResult alone = measureSweepResponse (silent, kRate, -12.0, 20.0, 20000.0, 4.0, 1.0, 2, 512, 0.0);
    EXPECT_TRUE (std::isnan (alone.latency_measured)); // below the detection floor: undetermined
}
