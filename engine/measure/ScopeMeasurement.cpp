#include "ScopeMeasurement.h"
#include "MathConstants.h"

#include "BlockRunner.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace kelvo
{

namespace
{

    /** One sample of `wave` at phase p in [0, 1), peak 1. */
    double waveAt (Wave wave, double p)
    {
        switch (wave)
        {
            case Wave::sine:     return std::sin (kTwoPi * p);
            case Wave::square:   return p < 0.5 ? 1.0 : -1.0;
            case Wave::saw:      return 2.0 * p - 1.0;
            case Wave::triangle: return p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p;
        }
        return 0.0;
    }

    /** The first sample shown: the first whole period after about half a second of settling. */
    size_t firstShown (double fs, size_t period)
    {
        const double half = 0.5 * fs;
        const size_t settle = half > 0.0 ? (size_t) half : 0;
        return settle - settle % period;
    }

    /** The signal must hold the two periods shown and, for a device that delays, the output
        they cause; a negative latency adds nothing, and the input is never cut short by it. */
    size_t signalLength (size_t first, size_t period, int latency)
    {
        return first + 2 * period + (size_t) std::max (0, latency);
    }

    /** round(fs / freq), halves away from zero; below 9 samples the period is 8. */
    int periodOf (double fs, double freq)
    {
        const double samples = std::round (fs / freq);
        return samples >= 9.0 ? (int) samples : 8;
    }
}

ScopeResult measureScope (Device& device, double fs, Wave wave, double freq, double levelDb, int latency,
                          int blockSize)
{
    assert (freq > 0.0);
    ScopeResult r;
    r.period = periodOf (fs, freq);
    const size_t period = (size_t) r.period;

    const double amp = std::pow (10.0, levelDb / 20.0);
    const size_t m = firstShown (fs, period);
    const size_t length = signalLength (m, period, latency);
    std::vector<double> x (length);
    for (size_t i = 0; i < length; ++i)
        x[i] = amp * waveAt (wave, (double) (i % period) / (double) period);

    const auto out = run (device, x, fs, blockSize, 2);
    const auto& y = out[0];

    r.in.resize (2 * period);
    r.out.resize (2 * period);
    for (size_t k = 0; k < 2 * period; ++k)
    {
        r.in[k] = x[m + k];
        // Output from before the signal began is silence.
        const int64_t at = (int64_t) (m + k) + latency;
        r.out[k] = at >= 0 && at < (int64_t) length ? y[(size_t) at] : 0.0;
    }
    return r;
}

MemoryNeed scopeMemoryNeed (double fs, double freq, int latency, int blockSize)
{
    const auto period = (size_t) periodOf (fs, freq);
    const auto length = (uint64_t) signalLength (firstShown (fs, period), period, latency);
    return { bytesOf<double> (length) + runMemoryNeed (length, 2, blockSize) + bytesOf<double> (4 * (uint64_t) period)
                 + kSmallRecordsBytes,
             0 };
}

} // namespace kelvo
