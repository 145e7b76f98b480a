#include "DynamicsMeasurement.h"
#include "MathConstants.h"
#include "DetectionFloor.h"

#include "BlockRunner.h"
#include "Decibels.h"
#include "ToneMeasurement.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace kelvo
{

namespace
{
    /** How far the gain must move to count: a drop of this much below the lowest point's gain
        is compression (the knee lies where it is reached), a rise of this much above it makes
        the device a gate or an expander. */
    constexpr double kActsDb = 1.0;

    // Every static point is a tone of this frame, in blocks of this size, whatever the caller's.
    constexpr int kFrame = 16384;
    constexpr int kBlock = 512;

    // The stepped sine of the timing runs in blocks of this size.
    constexpr int kTimingBlock = 512;

    /** seconds * fs truncated to a sample count; a negative or undefined product counts 0. */
    size_t samplesIn (double seconds, double fs)
    {
        const double n = seconds * fs;
        return n > 0.0 ? (size_t) n : 0;
    }

    double amplitudeOf (double db) { return std::pow (10.0, db / 20.0); }

    /** The gain reduction at the first track point at or after `time`, or at the last point
        when none is that late. The track is not empty. */
    double valueFrom (const TimingResult& r, double time)
    {
        for (size_t i = 0; i < r.t.size(); ++i)
            if (r.t[i] >= time)
                return r.gr_db[i];
        return r.gr_db.back();
    }

    /** When, in ms after `step`, the track passes `level` for good strictly inside (from, to):
        the first point from which it lies past the level (at or above it when `rising`, at or
        below it otherwise) at every point up to the window's end; -1 when its last point there
        does not. A transient that crosses the level and comes back is no crossing, and a track
        that crosses once crosses at its first point past the level. */
    double crossing (const TimingResult& r, double level, bool rising, double step, double from, double to)
    {
        double since = -1.0; // the start of the run of points past the level, ms after the step
        for (size_t i = 0; i < r.t.size(); ++i)
        {
            const double t = r.t[i];
            if (t <= from || t >= to)
                continue;
            const bool past = rising ? r.gr_db[i] >= level : r.gr_db[i] <= level;
            if (! past)
                since = -1.0;
            else if (since < 0.0)
                since = (t - step) * 1000.0;
        }
        return since;
    }

    /** The time in ms after `step` of the first track point strictly inside (from, to); NaN
        when there is none. */
    double earliest (const TimingResult& r, double step, double from, double to)
    {
        for (double t : r.t)
            if (t > from && t < to)
                return (t - step) * 1000.0;
        return std::numeric_limits<double>::quiet_NaN();
    }

    /** The gain where the device does not act, which a reduction is read from: that of the
        lowest point (`lowGain`) for a device whose gain only stays or falls as the level
        rises (a compressor, a limiter); for one whose gain rises by 1 dB or more above it (a
        gate, an expander) the largest gain, where it is open, so that an output equal to
        its input reads no reduction and none is made up from a gated low point. */
    double unactedGain (const std::vector<StaticPoint>& points, double lowGain)
    {
        double largest = lowGain;
        for (const auto& p : points)
            largest = std::max (largest, p.out - p.in);
        return largest >= lowGain + kActsDb ? largest : lowGain;
    }

    /** Time from the 10 % to the 90 % crossing, or -1 when either is missing. */
    double span1090 (double at10, double at90)
    {
        return at10 < 0.0 || at90 < 0.0 ? -1.0 : at90 - at10;
    }
}

std::vector<StaticPoint> measureStatic (Device& device, double fs, double freq, double fromDb, double toDb,
                                        double stepDb, double seconds)
{
    constexpr double kLastLevelSlack = 1e-9; // repeated addition of the step does not land exactly

    std::vector<StaticPoint> points;
    if (! std::isfinite (fromDb) || ! std::isfinite (toDb))
        return points;
    for (double level = fromDb; level <= toDb + kLastLevelSlack;)
    {
        const ToneResult tone = measureTone (device, fs, freq, level, kFrame, seconds, kBlock);
        points.push_back ({ level, amplitudeDb (tone.amplitude), tone.steady });
        const double next = level + stepDb;
        if (! (next > level))
            break; // the walk would never end
        level = next;
    }
    return points;
}

bool outputBelowFloor (const StaticPoint& point)
{
    return levelBelowFloor (point.out - point.in);
}

bool isSilent (const StaticPoint& point)
{
    // A point without a level (a broken output) takes no part in a summary either.
    return outputBelowFloor (point) || std::isnan (point.out - point.in);
}

StaticSummary summarizeStatic (const std::vector<StaticPoint>& all)
{
    StaticSummary s;
    std::vector<StaticPoint> points;
    for (const auto& p : all)
        if (! isSilent (p))
            points.push_back (p);

    if (points.empty())
        return s;

    // Compression is a drop of the gain below that of the lowest point with output.
    const double lowGain = points[0].out - points[0].in;
    s.makeup_db = unactedGain (points, lowGain);
    if (points.size() < 3)
        return s;

    auto drop = [&] (size_t i) { return i == 0 ? 0.0 : lowGain + points[i].in - points[i].out; };

    double sumIn = 0.0, sumOut = 0.0;
    std::vector<size_t> compressed;
    for (size_t i = 0; i < points.size(); ++i)
    {
        const double d = drop (i);
        if (! s.compresses && d >= kActsDb)
        {
            s.compresses = true;
            if (i == 0)
                s.knee_db = points[0].in;
            else
            {
                const double before = drop (i - 1);
                s.knee_db = d > before ? points[i - 1].in + (points[i].in - points[i - 1].in) * (kActsDb - before) / (d - before)
                                       : points[i].in;
            }
        }
        if (d >= 3.0)
        {
            compressed.push_back (i);
            sumIn += points[i].in;
            sumOut += points[i].out;
        }
    }

    // One point gives no slope: the ratio stays undetermined.
    if (compressed.size() >= 2)
    {
        const double meanIn = sumIn / (double) compressed.size();
        const double meanOut = sumOut / (double) compressed.size();
        double sxy = 0.0, sxx = 0.0;
        for (size_t i : compressed)
        {
            sxy += (points[i].in - meanIn) * (points[i].out - meanOut);
            sxx += (points[i].in - meanIn) * (points[i].in - meanIn);
        }
        const double slope = sxx > 0.0 ? sxy / sxx : 1.0;
        // A flat output above the knee is a limiter: its ratio is the cap, 100:1. An output
        // that falls as the input rises (a folding saturator) has no ratio at all.
        constexpr double kFlat = 0.001;
        if (slope > kFlat)
            s.ratio = 1.0 / slope;
        else if (slope >= -kFlat)
            s.ratio = kRatioCap;
    }
    return s;
}

TimingResult measureTiming (Device& device, double fs, double lowDb, double highDb, double lowSeconds,
                            double highSeconds, double tailSeconds, int period)
{
    TimingResult r;
    if (period < 4)
        return r; // the hop of a quarter period would be empty

    const size_t n1 = samplesIn (lowSeconds, fs), n2 = samplesIn (highSeconds, fs), n3 = samplesIn (tailSeconds, fs);
    const size_t total = n1 + n2 + n3;
    const size_t p = (size_t) period;

    // The tone's phase restarts every period, so one cycle is computed once and each window of
    // the track holds whole cycles whatever the period.
    std::vector<double> cycle (p);
    for (size_t k = 0; k < p; ++k)
        cycle[k] = std::sin (kTwoPi * (double) k / (double) period);

    const double low = amplitudeOf (lowDb), high = amplitudeOf (highDb);
    std::vector<double> x (total);
    for (size_t i = 0; i < total; ++i)
        x[i] = (i >= n1 && i < n1 + n2 ? high : low) * cycle[i % p];

    const auto out = run (device, x, fs, kTimingBlock, 2);
    const auto& y = out[0];

    const size_t hop = p / 4;
    for (size_t u = 0; u + p <= total; u += hop)
    {
        // A window of digital silence still divides: each energy holds at least the silent
        // reference, and the gain change between them is not floored.
        double eIn = kSilentReference, eOut = kSilentReference;
        for (size_t j = u; j < u + p; ++j)
        {
            eIn += x[j] * x[j];
            eOut += y[j] * y[j];
        }
        r.t.push_back (((double) u + (double) (p / 2)) / fs);
        // A window without output has no gain change to read.
        const bool silent = belowFloor (eOut, eIn);
        r.below_floor.push_back (silent);
        r.gr_db.push_back (silent ? std::numeric_limits<double>::quiet_NaN() : energyRelativeDb (eIn, eOut));
    }
    if (r.t.empty())
        return r;

    const double t1 = lowSeconds, t2 = t1 + highSeconds, t3 = t2 + tailSeconds;
    const double gLow = valueFrom (r, t1 - 0.01);
    const double gHigh = valueFrom (r, t2 - 0.01);
    const double gEnd = valueFrom (r, t3 - 0.01);

    // Windows centred close to a step straddle it: crossings count from one period after it.
    // The first window after that is as early as a crossing can be found.
    const double settle = (double) period / fs;
    const double upFloor = earliest (r, t1, t1 + settle, t2), downFloor = earliest (r, t2, t2 + settle, t3);
    r.resolution_ms = std::isnan (upFloor) ? downFloor : std::isnan (downFloor) ? upFloor : std::max (upFloor, downFloor);

    if (! (std::isfinite (gLow) && std::isfinite (gHigh) && std::isfinite (gEnd)))
        return r; // silent where the change is read: nothing to measure it against
    if (std::abs (gHigh - gLow) < 0.5 && std::abs (gHigh - gEnd) < 0.5)
    {
        r.no_response = true; // no dynamics
        return r;
    }

    const double up = gHigh - gLow;
    const bool upRises = gHigh > gLow;
    auto afterUp = [&] (double fraction) { return crossing (r, gLow + fraction * up, upRises, t1, t1 + settle, t2); };
    r.attack_ms = afterUp (0.632);
    r.attack1090_ms = span1090 (afterUp (0.1), afterUp (0.9));

    const double down = gEnd - gHigh;
    const bool downRises = gEnd > gHigh;
    auto afterDown = [&] (double fraction) { return crossing (r, gHigh + fraction * down, downRises, t2, t2 + settle, t3); };
    r.release_ms = afterDown (0.632);
    r.release1090_ms = span1090 (afterDown (0.1), afterDown (0.9));
    return r;
}

MemoryNeed staticMemoryNeed (double fs, double seconds)
{
    return toneMemoryNeed (fs, kFrame, seconds, kBlock);
}

MemoryNeed timingMemoryNeed (double fs, double lowSeconds, double highSeconds, double tailSeconds, int period)
{
    const uint64_t total = samplesIn (lowSeconds, fs) + samplesIn (highSeconds, fs) + samplesIn (tailSeconds, fs);
    const auto hop = (uint64_t) std::max (1, period / 4);
    return { bytesOf<double> ((uint64_t) std::max (0, period)) + bytesOf<double> (total)
                 + runMemoryNeed (total, 2, kTimingBlock) + 2 * grownBytesOf<double> (total / hop + 1)
                 + grownBytesOf<uint64_t> ((total / hop + 1) / 64 + 1) + kSmallRecordsBytes,
             0 };
}

} // namespace kelvo
