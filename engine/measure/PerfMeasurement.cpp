/*
 * Times a device's process call on each whole block of seeded program material and turns the
 * timings into median, 99th-percentile and maximum figures against the block's real-time budget.
 * timeBlocks prepares the device once and times it in place, reading the clock just before and
 * after each process call. statistics drops the warm-up timings and sorts the rest. curve repeats
 * the measurement for each size in kCurveBlocks on one shared material. The public overloads
 * differ only in using SteadyClock directly or a caller's PerfClock.
 */
#include "PerfMeasurement.h"

#include "Signals.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cmath>
#include <iterator>

namespace kelvo
{

int64_t SteadyClock::nowNs()
{
    // steady_clock is monotonic, so the difference of two readings cannot go negative when the
    // wall clock is adjusted.
    return std::chrono::duration_cast<std::chrono::nanoseconds> (std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

namespace
{
    constexpr uint32_t kMaterialSeed = 21;
    constexpr double kMaterialPeak = 0.5;
    constexpr int kCurveBlocks[] = { 16, 32, 64, 128, 256, 512, 1024, 2048 };

    /** Times each whole block of `material` through the device, in microseconds. Generic
        over the clock so that the steady clock is called directly, not through PerfClock. */
    template <typename Clock>
    std::vector<double> timeBlocks (Device& device, double fs, int blockSize, const std::vector<double>& material,
                                    Clock& clock)
    {
        // The device works in place on float channels, so the material is copied once and both
        // channels start identical.
        std::vector<float> left (material.begin(), material.end());
        std::vector<float> right (left);

        const size_t block = (size_t) blockSize;
        // A trailing partial block is never timed: 48000 samples at block 1024 give 46 blocks, and
        // the last 896 samples are left out.
        const size_t blocks = material.size() / block;
        std::vector<double> timings;
        timings.reserve (blocks);

        // Prepared once, so every block after the first continues one stream rather than
        // restarting the device.
        device.prepare (fs, blockSize);

        for (size_t k = 0; k < blocks; ++k)
        {
            float* const channels[2] = { left.data() + k * block, right.data() + k * block };

            const int64_t start = clock.nowNs();
            device.process (channels, 2, blockSize);
            const int64_t end = clock.nowNs();

            // Nanoseconds become fractional microseconds, so 750 ns reads as 0.75, not 0.
            timings.push_back ((double) (end - start) / 1000.0);
        }
        return timings;
    }

    PerfStats statistics (std::vector<double> timings, double fs, int blockSize)
    {
        PerfStats s;
        // For example, 512 samples at 48 kHz give 512 / 48000 * 1e6 ≈ 10666.7 µs.
        s.budget_us = (double) blockSize / fs * 1000000.0;
        if (timings.empty())
        {
            s.median_us = s.p99_us = s.max_us = s.headroom = -1.0; // nothing was timed
            return s;
        }

        // The first blocks pay for caches, lazy set-up and page faults: up to 50 are left out.
        const size_t n = timings.size();
        // With 46 timings, 46 / 20 = 2 are dropped; with 19, none; with 2000, 100 is capped at 50.
        const size_t dropped = n >= 20 ? std::min (n / 20, (size_t) 50) : 0;
        timings.erase (timings.begin(), timings.begin() + (std::ptrdiff_t) dropped);
        std::sort (timings.begin(), timings.end());

        const size_t kept = timings.size();
        s.median_us = timings[kept / 2];
        // kept * 99 / 100 stays below kept: with 44 timings the index is 43, the maximum itself.
        s.p99_us = timings[kept * 99 / 100];
        s.max_us = timings.back();
        // The 0.001 µs floor keeps a median of 0 from dividing by zero.
        s.headroom = s.budget_us / std::max (0.001, s.median_us);
        return s;
    }

    /** The material every block size is timed with. */
    std::vector<double> materialOf (double fs, double seconds)
    {
        return detail::material (fs, seconds, kMaterialSeed, kMaterialPeak);
    }

    template <typename Clock>
    PerfStats measure (Device& device, double fs, int blockSize, const std::vector<double>& material, Clock& clock)
    {
        assert (blockSize > 0 && fs > 0.0);
        // The assert disappears in release builds; the clamp still keeps the block size from being
        // zero in the division in timeBlocks.
        blockSize = std::max (1, blockSize);
        return statistics (timeBlocks (device, fs, blockSize, material, clock), fs, blockSize);
    }

    template <typename Clock>
    std::vector<PerfPoint> curve (Device& device, double fs, double seconds, Clock& clock)
    {
        // The same material for every block size, made once.
        const auto material = materialOf (fs, seconds);
        std::vector<PerfPoint> points;
        for (int block : kCurveBlocks)
        {
            const auto s = measure (device, fs, block, material, clock);
            points.push_back ({ block, s.median_us * 100.0 / s.budget_us, s.p99_us * 100.0 / s.budget_us,
                                s.max_us * 100.0 / s.budget_us });
        }
        return points;
    }
}

PerfStats measurePerf (Device& device, double fs, int blockSize, double seconds)
{
    SteadyClock clock;
    return measure (device, fs, blockSize, materialOf (fs, seconds), clock);
}

PerfStats measurePerf (Device& device, double fs, int blockSize, double seconds, PerfClock& clock)
{
    return measure (device, fs, blockSize, materialOf (fs, seconds), clock);
}

std::vector<PerfPoint> measurePerfCurve (Device& device, double fs, double seconds)
{
    SteadyClock clock;
    return curve (device, fs, seconds, clock);
}

std::vector<PerfPoint> measurePerfCurve (Device& device, double fs, double seconds, PerfClock& clock)
{
    return curve (device, fs, seconds, clock);
}

MemoryNeed perfCurveMemoryNeed (double fs, double seconds)
{
    const double samples = std::floor (seconds * fs);
    // A negative or NaN product fails the comparison and counts as no samples.
    const uint64_t n = samples > 0.0 ? (uint64_t) samples : 0;
    const auto smallest = (uint64_t) *std::min_element (std::begin (kCurveBlocks), std::end (kCurveBlocks));
    // Memory for the double material, its two float channels, and the timings of the smallest
    // block, which yields the most blocks.
    return { bytesOf<double> (n) + bytesOf<float> (2 * n) + bytesOf<double> (n / smallest) + kSmallRecordsBytes, 0 };
}

} // namespace kelvo
