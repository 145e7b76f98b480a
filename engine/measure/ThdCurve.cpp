#include "ThdCurve.h"

#include "Decibels.h"
#include "DetectionLimits.h"
#include "PowerOfTwo.h"
#include "ToneMeasurement.h"

#include <algorithm>
#include <cmath>

namespace kelvo
{

namespace
{
    constexpr double kNearNyquist = 0.249;  // of fs: the second harmonic stays in band
    constexpr double kPeriodsPerFrame = 10.0;
    constexpr int kLowestFrame = 262144;
    constexpr double kSettleSeconds = 0.3;
    constexpr double kAgreeDb = 1.0;
    constexpr double kBelowLimitDb = 6.0;

    /** The tone frequencies asked for: the log grid and, inside the band, 0.249 fs. */
    std::vector<double> toneGrid (double fs, double f0, double f1, double pointsPerOctave)
    {
        std::vector<double> grid;
        const double steps = std::ceil (pointsPerOctave * std::log2 (f1 / f0));
        if (steps >= 0.0)
        {
            const auto count = (int) std::min (steps, 1e6);
            // A band of a single frequency (no steps) is that frequency, not 0/0.
            for (int i = 0; i <= count; ++i)
                grid.push_back (count == 0 ? f0 : f0 * std::pow (f1 / f0, (double) i / (double) count));
        }
        const double nearNyquist = kNearNyquist * fs;
        if (f0 < nearNyquist && nearNyquist < f1)
            grid.push_back (nearNyquist);
        std::sort (grid.begin(), grid.end());
        return grid;
    }
}

ThdCurve measureThdCurve (Device& device, double fs, double levelDb, double f0, double f1, double pointsPerOctave,
                          int N, int blockSize, Device* reference)
{
    ThdCurve curve;
    const auto grid = toneGrid (fs, f0, f1, pointsPerOctave);
    const double nearNyquist = kNearNyquist * fs;

    for (size_t i = 0; i < grid.size(); ++i)
    {
        const double f = grid[i];
        int size = std::max (powerOfTwoAtLeast (std::floor (kPeriodsPerFrame * fs / f)), N);
        if (i == 0)
            size = std::max (size, kLowestFrame);

        // An odd number of cycles inside the band; near Nyquist the second harmonic must stay
        // below fs/2.
        int q = detail::oddCycles (f, size, fs);
        if (q * fs / size < f0)
            q += 2;
        if (q * fs / size > f1)
            q -= 2;
        if (f == nearNyquist)
            while (2.0 * q * fs / size >= fs / 2.0)
                q -= 2;
        const double tone = q * fs / size;

        // The device and the reference hear the same signal, made once.
        const detail::ToneSignal signal = detail::toneSignal (fs, tone, levelDb, size, kSettleSeconds);
        ToneResult t = detail::measureTone (device, signal, fs, size, blockSize);
        if (reference != nullptr)
            limitByReference (t, detail::measureTone (*reference, signal, fs, size, blockSize));

        curve.freqs.push_back (t.freq);
        curve.thd_db.push_back (amplitudeDb (t.thd_f));
        curve.aliasing_db.push_back (amplitudeDb (t.aliasing));
        curve.thd_limit_db.push_back (amplitudeDb (t.thd_limit));
        curve.aliasing_limit_db.push_back (amplitudeDb (t.aliasing_limit));
        curve.thd_detected.push_back (t.thd_detected);
        curve.aliasing_detected.push_back (t.aliasing_detected);
        curve.harmonics_in_band.push_back (t.harmonics_in_band);
        curve.below_floor.push_back (t.below_floor);
    }
    return curve;
}

void validateSweep (SweepResult& sweep, const ThdCurve& curve)
{
    const size_t points = sweep.freqs.size();
    sweep.thd_valid.assign (points, true);

    const size_t tones = curve.freqs.size();
    for (size_t i = 0; i < tones; ++i)
    {
        if (i >= curve.harmonics_in_band.size() || curve.harmonics_in_band[i] == 0)
            continue;
        if (points == 0 || i >= curve.thd_db.size() || i >= curve.thd_detected.size() || i >= curve.thd_limit_db.size())
            continue;

        // The last sweep frequency below the tone's.
        size_t k = 0;
        while (k + 1 < points && sweep.freqs[k + 1] < curve.freqs[i])
            ++k;
        const double swept = k < sweep.thd_db.size() ? sweep.thd_db[k] : std::nan ("");

        // Written so that a NaN on either side disagrees.
        const bool agrees = curve.thd_detected[i] ? std::abs (swept - curve.thd_db[i]) < kAgreeDb
                                                  : swept < curve.thd_limit_db[i] + kBelowLimitDb;
        if (agrees)
            continue;

        const double lo = i == 0 ? 0.0 : curve.freqs[i - 1];
        const double hi = i + 1 == tones ? 1e9 : curve.freqs[i + 1];
        for (size_t j = 0; j < points; ++j)
            if (lo < sweep.freqs[j] && sweep.freqs[j] < hi)
                sweep.thd_valid[j] = false;
    }
}

MemoryNeed thdCurveMemoryNeed (double fs, double f0, int N, int blockSize)
{
    // The tones are measured one after another, each frame no longer than the first's; the
    // bands of up to eight frame sizes stay built.
    const int largest = std::max ({ powerOfTwoAtLeast (std::floor (kPeriodsPerFrame * fs / f0)), N, kLowestFrame });
    const MemoryNeed tone = toneMemoryNeed (fs, largest, kSettleSeconds, blockSize);
    return { tone.peak + 7 * bytesOf<int> ((uint64_t) largest / 2), tone.kept + 7 * bytesOf<int> ((uint64_t) largest / 2) };
}

} // namespace kelvo
