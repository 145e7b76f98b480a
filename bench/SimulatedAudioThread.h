#pragma once

#include "AllocationLogger.h"
#include "KelvoFx.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

/** What the audio-path benchmarks share: a host's audio thread played by a thread of the
    benchmark, and the percentiles of what it measured. */
namespace kelvo::bench
{

/** What the simulated audio thread saw. */
struct AudioFigures
{
    std::vector<double> blockUs;  // time of every processBlock call
    uint64_t allocations = 0;     // made by the audio thread (0 where they are not counted)
};

/** Calls fx.processBlock with `blockSize` samples of stereo noise once per `period`, in real
    time, until `stop`, timing each call and counting the thread's allocations. Run it on a
    thread of its own. */
inline void playInRealTime (kelvo::ui::KelvoFx& fx, int blockSize, std::chrono::nanoseconds period,
                            std::atomic<bool>& stop, AudioFigures& figures)
{
    using Clock = std::chrono::steady_clock;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (3);
    figures.blockUs.reserve (200000);

    const bool counting = kelvo::alloc::available();
    const uint64_t before = kelvo::alloc::count.load();
    if (counting)
        kelvo::alloc::armedThread.exchange (kelvo::alloc::currentThread());

    auto next = Clock::now();
    while (! stop.load())
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (ch, i, 0.25f * (random.nextFloat() * 2.0f - 1.0f));

        const auto start = Clock::now();
        fx.processBlock (buffer, midi);
        figures.blockUs.push_back (std::chrono::duration<double, std::micro> (Clock::now() - start).count());

        next += period;
        std::this_thread::sleep_until (next);
    }

    if (counting)
        kelvo::alloc::armedThread.exchange (0);
    figures.allocations = counting ? kelvo::alloc::count.load() - before : 0;
}

/** The value at fraction `p` (0 ... 1) of the sorted values; 0 for none. */
inline double percentile (std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;
    std::sort (values.begin(), values.end());
    return values[std::min (values.size() - 1, (size_t) (p * (double) (values.size() - 1)))];
}

/** Prints the time processBlock took (median, 99.9th percentile, worst) and the audio
    thread's allocations, two indented lines. */
inline void printAudioFigures (const AudioFigures& figures)
{
    std::printf ("  processBlock: median %.1f us, p99.9 %.1f us, worst %.1f us\n", percentile (figures.blockUs, 0.5),
                 percentile (figures.blockUs, 0.999), percentile (figures.blockUs, 1.0));
    if (kelvo::alloc::available())
        std::printf ("  allocations on the audio thread: %llu\n", (unsigned long long) figures.allocations);
    else
        std::printf ("  allocations on the audio thread: not counted in this build\n");
}

} // namespace kelvo::bench
