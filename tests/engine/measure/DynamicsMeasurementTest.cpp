#include "DynamicsMeasurement.h"
#include "RefModels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

using namespace kelvo;

namespace
{
    constexpr double kRate = 48000.0;
    constexpr int kPeriod = 48;

    /** The points of a curve out = f(in) at -60, -58, ..., +6 dBFS. */
    template <typename Curve>
    std::vector<StaticPoint> curveOf (Curve f)
    {
        std::vector<StaticPoint> points;
        for (int i = -60; i <= 6; i += 2)
            points.push_back ({ (double) i, f ((double) i), true });
        return points;
    }

    /** The compressor's gain reduction, sample by sample, for the level step the timing
        measurement plays, simulated straight from the model's defining equations (power
        detector, static curve above the threshold, attack and release smoothing of the gain
        reduction in dB). It knows nothing of windows, energies or the track. */
    std::vector<double> compressorGainReduction (double lowDb, double highDb, size_t n1, size_t n2, size_t n3)
    {
        const double threshold = -20.0, ratio = 4.0;
        const double detector = 1.0 - std::exp (-1.0 / (kRate * 0.002));
        const double attack = 1.0 - std::exp (-1.0 / (kRate * 0.010));
        const double release = 1.0 - std::exp (-1.0 / (kRate * 0.100));

        std::vector<double> gr;
        double env = 0.0, g = 0.0;
        for (size_t i = 0; i < n1 + n2 + n3; ++i)
        {
            const double amp = std::pow (10.0, (i >= n1 && i < n1 + n2 ? highDb : lowDb) / 20.0);
            const double x = (double) (float) (amp * std::sin (2.0 * M_PI * (double) (i % kPeriod) / kPeriod));
            env += (x * x - env) * detector;
            const double level = 10.0 * std::log10 (env + 1e-30);
            const double target = level > threshold ? (1.0 - 1.0 / ratio) * (level - threshold) : 0.0;
            g += (target - g) * (target > g ? attack : release);
            gr.push_back (g);
        }
        return gr;
    }

    double mean (const std::vector<double>& v, size_t from, size_t to)
    {
        double sum = 0.0;
        for (size_t i = from; i < to; ++i)
            sum += v[i];
        return sum / (double) (to - from);
    }

    /** Milliseconds from sample `step` until `gr` first reaches `level` (from below when
        `rising`, from above otherwise). */
    double msUntil (const std::vector<double>& gr, size_t step, double level, bool rising)
    {
        for (size_t i = step; i < gr.size(); ++i)
            if (rising ? gr[i] >= level : gr[i] <= level)
                return (double) (i - step) / kRate * 1000.0;
        return -1.0;
    }

    /** Mean of the measured track over [from, to) seconds. */
    double trackMean (const TimingResult& r, double from, double to)
    {
        double sum = 0.0;
        int count = 0;
        for (size_t i = 0; i < r.t.size(); ++i)
            if (r.t[i] >= from && r.t[i] < to)
            {
                sum += r.gr_db[i];
                ++count;
            }
        return count > 0 ? sum / count : NAN;
    }
}

TEST (StaticSummary, SyntheticCurves)
{
    // Each curve is built from its closed form, so knee and ratio follow by hand. NaN: the
    // summary leaves the value undetermined.
    constexpr double kNone = NAN;
    constexpr double kSilence = -600.0; // what a silent output reads as
    struct Case
    {
        const char* what;
        std::vector<StaticPoint> points;
        bool compresses;
        double knee, ratio, makeup;
    };
    const Case cases[] = {
        { "unity", curveOf ([] (double in) { return in; }), false, 0.0, kNone, 0.0 },
        { "3 dB of make-up, no compression", curveOf ([] (double in) { return in + 3.0; }), false, 0.0, kNone, 3.0 },
        // 4:1 above -20: the drop is 0.75 (in + 20); it passes 1 dB between -20 (0) and
        // -18 (1.5), at -20 + 2 * 1 / 1.5; from -16 on every point lies 3 dB or more in.
        { "4:1 above -20", curveOf ([] (double in) { return in <= -20.0 ? in : -20.0 + (in + 20.0) / 4.0; }),
          true, -20.0 + 2.0 / 1.5, 4.0, 0.0 },
        // A flat output above -20 has a slope of 0: reported as 100:1. The drop is in + 20:
        // 2 dB at -18, so the knee lies half way from -20.
        { "flat above -20", curveOf ([] (double in) { return std::min (in, -20.0); }), true, -19.0, 100.0, 0.0 },
        // Only the last point is 3 dB in: compression and a knee, but one point has no slope.
        { "one point 3 dB in",
          { { -10, -10, true }, { -8, -8, true }, { -6, -7, true }, { -4, -7, true } }, true, -6.0, kNone, 0.0 },
        // An output that falls as the input rises (a folding saturator): 1 dB down at -12,
        // then falling 1 dB per dB: no ratio describes it.
        { "falling top", curveOf ([] (double in) { return in <= -12.0 ? in : -12.0 - (in + 12.0); }),
          true, -12.0 + 2.0 * 1.0 / 4.0, kNone, 0.0 },
        // Two compressed points at one input level: no spread to fit a slope over, slope 1.
        { "compressed points at one level",
          { { -10, -10, true }, { -10, -14, true }, { -10, -14, true } }, true, -10.0, 1.0, 0.0 },
        // A gate: silent up to -58, unity above. The silent points set no make-up gain and
        // are no compression.
        { "gate closed below -57", curveOf ([=] (double in) { return in < -57.0 ? kSilence : in; }), false, 0.0, kNone, 0.0 },
        // An output 121 dB under its input is below the floor just as silence is; 119 dB under
        // is an output, however quiet.
        { "below the floor at the bottom", curveOf ([] (double in) { return in < -50.0 ? in - 121.0 : in; }),
          false, 0.0, kNone, 0.0 },
        // ... and that output is a gate's closed range: the device acts there, not at the top,
        // where its output equals its input, so no reduction is read from the bottom.
        { "just above the floor at the bottom", curveOf ([] (double in) { return in < -50.0 ? in - 119.0 : in; }),
          false, 0.0, kNone, 0.0 },
        // A gate with a partial range: 20 dB down below -26, unity from there up. Its gain
        // rises, so the gain where it does not act is the top's; no compression either.
        { "gate of 20 dB below -26", curveOf ([] (double in) { return in < -26.0 ? in - 20.0 : in; }),
          false, 0.0, kNone, 0.0 },
        // An expander 1:2 below -30 with 4 dB of make-up: its open gain is the make-up.
        { "expander 1:2 below -30", curveOf ([] (double in) { return (in < -30.0 ? 2.0 * in + 30.0 : in) + 4.0; }),
          false, 0.0, kNone, 4.0 },
        // A gain that wanders by less than 1 dB is not an expander: the lowest point's gain.
        { "half a dB of ripple", curveOf ([] (double in) { return in + (in > -30.0 ? 0.5 : 0.0); }),
          false, 0.0, kNone, 0.0 },
        { "silent everywhere", curveOf ([=] (double) { return kSilence; }), false, 0.0, kNone, kNone },
        // Fewer than three points with output say nothing of compression, however they look.
        { "two points", { { -20, -20, true }, { 0, -15, true } }, false, 0.0, kNone, 0.0 },
        { "two points with output", { { -30, kSilence, true }, { -20, -21, true }, { 0, -15, true } }, false, 0.0, kNone, -1.0 },
        { "no points", {}, false, 0.0, kNone, kNone },
    };
    auto expectValue = [] (double actual, double expected, const char* name)
    {
        if (std::isnan (expected))
            EXPECT_TRUE (std::isnan (actual)) << name << " " << actual;
        else
            EXPECT_NEAR (actual, expected, 1e-9) << name;
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto s = summarizeStatic (c.points);
        EXPECT_EQ (s.compresses, c.compresses);
        expectValue (s.knee_db, c.knee, "knee");
        expectValue (s.ratio, c.ratio, "ratio");
        expectValue (s.makeup_db, c.makeup, "make-up");
    }
}

namespace
{
    /** The measure command's static curve: 1 kHz, -60 ... +6 dBFS in steps of 2, 1 s settling. */
    std::vector<StaticPoint> commandCurve (Device& device)
    {
        return measureStatic (device, kRate, 1000.0, -60.0, 6.0, 2.0, 1.0);
    }

    /** The compressor's closed-form static curve: it reduces the gain by 3/4 of the excess of
        its detector's power over -20 dB, and the power of a sine is half its peak squared,
        3.01 dB under the peak level. So it starts at -16.99 dBFS peak. */
    double compressorOut (double in)
    {
        const double power = in + 10.0 * std::log10 (0.5);
        return power > -20.0 ? in - 0.75 * (power + 20.0) : in;
    }
}

TEST (StaticCurve, LevelsOfTheCommand)
{
    // -60, -58, ..., +6: 34 levels, the last kept although repeated addition misses +6 a little.
    ref::Gain gain;
    const auto points = commandCurve (gain);
    ASSERT_EQ (points.size(), 34u);
    EXPECT_EQ (points.front().in, -60.0);
    EXPECT_NEAR (points.back().in, 6.0, 1e-9);

    // The gain model is 10^(-6/20) at every level: out = in - 6 dB, no compression.
    for (const auto& p : points)
    {
        EXPECT_NEAR (p.out, p.in - 6.0, 0.001) << p.in;
        EXPECT_TRUE (p.steady) << p.in;
    }
    const auto s = summarizeStatic (points);
    EXPECT_FALSE (s.compresses);
    EXPECT_EQ (s.knee_db, 0.0);
    EXPECT_TRUE (std::isnan (s.ratio)); // no point lies 3 dB into compression
    EXPECT_NEAR (s.makeup_db, -6.0, 0.001);
}

TEST (StaticCurve, CompressorModel)
{
    ref::Compressor comp;
    const auto points = commandCurve (comp);
    ASSERT_EQ (points.size(), 34u);

    // Expected values from the closed form above. The detector follows the power's ripple at
    // twice the tone's frequency, and the gain reduction follows that ripple faster upwards
    // (attack) than downwards (release), so above the knee the measured reduction runs about
    // 0.08 dB deeper than the closed form: within the tolerance of 0.1 dB.
    for (const auto& p : points)
    {
        SCOPED_TRACE (p.in);
        EXPECT_TRUE (p.steady);
        if (p.in <= -18.0)
        {
            EXPECT_NEAR (p.out, p.in, 0.001); // below the threshold even at the ripple's peaks
        }
    }
    auto at = [&] (double in)
    {
        for (const auto& p : points)
            if (std::abs (p.in - in) < 1e-6)
                return p.out;
        return (double) NAN;
    };
    EXPECT_NEAR (at (-12.0), compressorOut (-12.0), 0.1); // -15.74
    EXPECT_NEAR (at (0.0), compressorOut (0.0), 0.1);     // -12.74
    EXPECT_NEAR (at (6.0), compressorOut (6.0), 0.1);     // -11.24

    // The closed form drops by 1 dB 4/3 dB above where it starts (-16.99 + 1.33 = -15.66
    // dBFS) and has a slope of 1/4 beyond.
    const auto s = summarizeStatic (points);
    EXPECT_TRUE (s.compresses);
    EXPECT_NEAR (s.knee_db, -20.0 - 10.0 * std::log10 (0.5) + 1.0 / 0.75, 0.3);
    EXPECT_NEAR (s.ratio, 4.0, 0.05);
    EXPECT_NEAR (s.makeup_db, 0.0, 0.001);
}

TEST (StaticCurve, WalksThatCannotAdvance)
{
    ref::Gain gain;
    struct Case { const char* what; double from, to, step; size_t points; };
    const Case cases[] = {
        { "from above to", -10.0, -20.0, 2.0, 0 },
        { "zero step", -20.0, -10.0, 0.0, 1 },
        { "negative step", -20.0, -10.0, -2.0, 1 },
        { "undefined step", -20.0, -10.0, NAN, 1 },
        { "one level", -20.0, -20.0, 2.0, 1 },
        { "no upper end", -20.0, INFINITY, 2.0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto points = measureStatic (gain, kRate, 1000.0, c.from, c.to, c.step, 0.05);
        ASSERT_EQ (points.size(), c.points);
        if (c.points > 0)
        {
            EXPECT_EQ (points[0].in, c.from);
        }
    }
}

TEST (DynamicsTiming, CompressorStepFromMinus36ToMinus12)
{
    // The call the measure command makes at a test level of -12 dBFS.
    ref::Compressor comp;
    const auto r = measureTiming (comp, kRate, -36.0, -12.0, 1.0, 1.0, 1.5, kPeriod);

    // Expected values from the model's own equations, simulated per sample above: the step is
    // the settled gain reduction (the static curve, 0.75 * (-12 - 3.01 + 20) = 3.74 dB, plus
    // the bias of smoothing the detector's ripple faster upwards than downwards), the times
    // are when the simulated gain reduction itself covers 63.2 % of its change.
    const size_t n = (size_t) kRate;
    const auto gr = compressorGainReduction (-36.0, -12.0, n, n, n * 3 / 2);
    const size_t s1 = n, s2 = 2 * n, s3 = n * 7 / 2;
    const double gLow = mean (gr, s1 - n / 10, s1);
    const double gHigh = mean (gr, s2 - n / 10, s2);
    const double gEnd = mean (gr, s3 - n / 10, s3);
    const double step = gHigh - gLow;
    const double attack = msUntil (gr, s1, gLow + 0.632 * step, true);
    const double release = msUntil (gr, s2, gHigh + 0.632 * (gEnd - gHigh), false);

    // The simulation gives the figures this compressor is known by.
    EXPECT_NEAR (step, 3.8, 0.1);
    EXPECT_NEAR (attack, 13.0, 0.5);
    EXPECT_NEAR (release, 101.0, 2.0);

    // The measurement reads them off windowed energies a quarter period apart.
    EXPECT_NEAR (trackMean (r, 1.9, 2.0) - trackMean (r, 0.9, 1.0), step, 0.1);
    EXPECT_NEAR (r.attack_ms, attack, 0.5);
    EXPECT_NEAR (r.release_ms, release, 2.0);

    // The 10-90 % times, against the same simulation.
    EXPECT_NEAR (r.attack1090_ms, msUntil (gr, s1, gLow + 0.9 * step, true) - msUntil (gr, s1, gLow + 0.1 * step, true), 0.5);
    EXPECT_NEAR (r.release1090_ms,
                 msUntil (gr, s2, gHigh + 0.9 * (gEnd - gHigh), false) - msUntil (gr, s2, gHigh + 0.1 * (gEnd - gHigh), false),
                 2.0);

    // Its track crosses each level once, so each time is the first point of the track past
    // it: the windows' centres 13.0 ms and 101.25 ms after the steps.
    EXPECT_NEAR (r.attack_ms, 13.0, 1e-9);
    EXPECT_NEAR (r.release_ms, 101.25, 1e-9);
}

namespace
{
    /** A device whose gain reduction follows a script of the time since it was prepared,
        sample by sample, whatever its input: a level step's response written down. */
    class ScriptedGain : public Device
    {
    public:
        explicit ScriptedGain (std::function<double (double seconds)> reductionDb) : script (std::move (reductionDb)) {}
        void prepare (double sampleRate, int) override { fs = sampleRate; sample = 0; }
        void process (float* const* channels, int numChannels, int numSamples) override
        {
            for (int i = 0; i < numSamples; ++i, ++sample)
            {
                const auto gain = (float) std::pow (10.0, -script ((double) sample / fs) / 20.0);
                for (int c = 0; c < numChannels; ++c)
                    channels[c][i] *= gain;
            }
        }
        std::string name() const override { return "scripted"; }

    private:
        std::function<double (double)> script;
        double fs = 48000.0;
        uint64_t sample = 0;
    };
}

TEST (DynamicsTiming, ATransientAfterTheStepIsNotTheCrossing)
{
    // 6 dB of reduction at once on the step up (1 s); on the step down (2 s) a 2 ms transient
    // that lifts the gain 4 dB past unity, then a recovery from 4 dB with an 80 ms time
    // constant. The 63 % level of the release (2.21 dB) is first touched by the transient,
    // but passed for good only in the recovery: 2 ms + 80 ln(4 / 2.21) ms = 49.5 ms. The 10 %
    // level (5.4 dB) is passed at once and for good; the 90 % level (0.6 dB) 2 + 80 ln(4 / 0.6)
    // ms after the step. Windows of one period blur each time by about half a millisecond.
    ScriptedGain device ([] (double t)
    {
        if (t < 1.0)
            return 0.0;
        if (t < 2.0)
            return 6.0;
        if (t < 2.002)
            return -4.0;
        return 4.0 * std::exp (-(t - 2.002) / 0.080);
    });
    const auto r = measureTiming (device, kRate, -36.0, -12.0, 1.0, 1.0, 1.5, kPeriod);
    const double release = 2.0 + 80.0 * std::log (4.0 / (6.0 * (1.0 - 0.632)));
    EXPECT_NEAR (r.release_ms, release, 0.6);
    EXPECT_NEAR (r.release1090_ms, 2.0 + 80.0 * std::log (4.0 / 0.6) - r.resolution_ms, 0.6);

    // The step up crosses once: its times are those of the first point past each level.
    EXPECT_LE (r.attack_ms, r.resolution_ms);
    EXPECT_NEAR (r.attack1090_ms, 0.0, 0.3);
}

TEST (DynamicsTiming, DeviceWithoutDynamicsHasNoTimesButAWholeTrack)
{
    // The gain reduction of a fixed gain g is -20 log10(g) at every level, however large the
    // gain: 10 log10(E_in / E_out) of two energies is not floored, so a gain of 340 dB (a
    // broken plug-in) reads all of it rather than stopping at the -300 dB of silence.
    struct Case { const char* what; double gain, reduction; };
    const Case cases[] = {
        { "-6 dB", 0.5011872336272722, 6.0 },
        { "+340 dB", 1e17, -340.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ref::Gain gain (c.gain);
        const auto r = measureTiming (gain, kRate, -36.0, -12.0, 1.0, 1.0, 1.5, kPeriod);

        EXPECT_EQ (r.attack_ms, -1.0);
        EXPECT_EQ (r.release_ms, -1.0);
        EXPECT_EQ (r.attack1090_ms, -1.0);
        EXPECT_EQ (r.release1090_ms, -1.0);

        // Windows of 48 samples every 12 over 3.5 s: (168000 - 48) / 12 + 1 points, the first
        // centred half a window in.
        ASSERT_EQ (r.t.size(), (168000u - 48u) / 12u + 1u);
        ASSERT_EQ (r.gr_db.size(), r.t.size());
        EXPECT_DOUBLE_EQ (r.t.front(), 24.0 / kRate);
        EXPECT_DOUBLE_EQ (r.t[1] - r.t[0], 12.0 / kRate);
        for (double g : r.gr_db)
            ASSERT_NEAR (g, c.reduction, 1e-5); // the gain itself, each sample rounded to float
        ASSERT_EQ (r.below_floor.size(), r.t.size());
        for (bool below : r.below_floor)
            ASSERT_FALSE (below);
    }
}

TEST (DynamicsTiming, TooShortOrTooFinelyTrackedGivesAnEmptyTrack)
{
    struct Case { const char* what; double low, high, tail; int period; };
    const Case cases[] = {
        { "shorter than one period", 0.0002, 0.0002, 0.0002, 48 }, // 27 samples
        { "no hop", 0.1, 0.1, 0.1, 3 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ref::Compressor comp;
        const auto r = measureTiming (comp, kRate, -36.0, -12.0, c.low, c.high, c.tail, c.period);
        EXPECT_TRUE (r.t.empty());
        EXPECT_TRUE (r.gr_db.empty());
        EXPECT_EQ (r.attack_ms, -1.0);
        EXPECT_EQ (r.release_ms, -1.0);
        EXPECT_EQ (r.attack1090_ms, -1.0);
        EXPECT_EQ (r.release1090_ms, -1.0);
    }
}

TEST (DynamicsTiming, MemorylessChangeLiesAtTheResolution)
{
    // The hard clipper at +-0.501 passes the low level (-24 dBFS) and cuts the high one
    // (0 dBFS): its gain reduction changes at once with the level. The first window counted
    // after a step is centred one period and a hop past it, (48 + 12) / 48000 s = 1.25 ms, so
    // both times are that resolution and say only that the device reacted within it.
    ref::HardClip clip;
    const auto r = measureTiming (clip, kRate, -24.0, 0.0, 1.0, 1.0, 1.5, kPeriod);
    EXPECT_NEAR (r.resolution_ms, 1.25, 1e-9);
    EXPECT_LE (r.attack_ms, r.resolution_ms);
    EXPECT_LE (r.release_ms, r.resolution_ms);
    EXPECT_GE (r.attack_ms, 0.0);
    EXPECT_GE (r.release_ms, 0.0);

    // A device with time constants reads past it: the compressor's 13 ms attack.
    ref::Compressor comp;
    const auto slow = measureTiming (comp, kRate, -36.0, -12.0, 1.0, 1.0, 1.5, kPeriod);
    EXPECT_NEAR (slow.resolution_ms, 1.25, 1e-9);
    EXPECT_GT (slow.attack_ms, 10 * slow.resolution_ms);
}

TEST (DynamicsTiming, SilentOutputHasNoGainChange)
{
    // Every window of a silent output lies below the floor: the track holds no gain change and
    // no time can be read from it, though the track's times are all there.
    ref::Gain silent (0.0);
    const auto r = measureTiming (silent, kRate, -36.0, -12.0, 1.0, 1.0, 1.5, kPeriod);
    ASSERT_EQ (r.t.size(), (168000u - 48u) / 12u + 1u);
    ASSERT_EQ (r.gr_db.size(), r.t.size());
    for (double g : r.gr_db)
        ASSERT_TRUE (std::isnan (g));
    ASSERT_EQ (r.below_floor.size(), r.t.size()); // and each window says why
    for (bool below : r.below_floor)
        ASSERT_TRUE (below);
    EXPECT_EQ (r.attack_ms, -1.0);
    EXPECT_EQ (r.release_ms, -1.0);
    EXPECT_EQ (r.attack1090_ms, -1.0);
    EXPECT_EQ (r.release1090_ms, -1.0);
}

TEST (DynamicsTiming, NoReactionIsToldApartFromTimesThatCannotBeRead)
{
    // Four times of -1 mean two things: the device did not react to the step (its gain
    // reduction moved by less than 0.5 dB at both steps), or the change could not be read
    // (no output where it is read, or no track at all). Only the first is no reaction.
    struct Case
    {
        const char* what;
        std::function<std::unique_ptr<Device>()> make;
        double lowSeconds;
        bool noResponse;
        bool timesFound;
    };
    const auto scripted = [] (std::function<double (double)> script)
    {
        return [script] { return std::unique_ptr<Device> (new ScriptedGain (script)); };
    };
    const Case cases[] = {
        { "a plain gain", [] { return std::unique_ptr<Device> (new ref::Gain()); }, 1.0, true, false },
        { "a reduction of 0.3 dB while the level is high", scripted ([] (double t) { return t >= 1.0 && t < 2.0 ? 0.3 : 0.0; }),
          1.0, true, false },
        { "the compressor model", [] { return std::unique_ptr<Device> (new ref::Compressor()); }, 1.0, false, true },
        // A gate: 200 dB down (below the floor) at the lower level, open at the higher one.
        { "a gate closed at the lower level", scripted ([] (double t) { return t >= 1.0 && t < 2.0 ? 0.0 : 200.0; }),
          1.0, false, false },
        { "a silent output", [] { return std::unique_ptr<Device> (new ref::Gain (0.0)); }, 1.0, false, false },
        { "a signal shorter than one window", [] { return std::unique_ptr<Device> (new ref::Compressor()); }, 0.0002, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto device = c.make();
        const double other = c.lowSeconds < 0.01 ? c.lowSeconds : 1.0;
        const auto r = measureTiming (*device, kRate, -36.0, -12.0, c.lowSeconds, other, other * 1.5, kPeriod);
        EXPECT_EQ (r.no_response, c.noResponse);
        EXPECT_EQ (r.attack_ms >= 0.0, c.timesFound) << r.attack_ms;
        EXPECT_EQ (r.release_ms >= 0.0, c.timesFound) << r.release_ms;
    }
}
