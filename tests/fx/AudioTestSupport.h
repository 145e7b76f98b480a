#pragma once

#include "AllocationLogger.h"
#include "RefModels.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <vector>

namespace kelvo::test
{

/** A stereo test signal that stays well clear of subnormal numbers: seeded noise at about
    -12 dBFS under a 997 Hz tone, different on the two channels. */
inline juce::AudioBuffer<float> testSignal (int numSamples, int seed = 1)
{
    juce::AudioBuffer<float> signal (2, numSamples);
    juce::Random random (seed);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < numSamples; ++i)
            signal.setSample (ch, i, 0.25f * (random.nextFloat() * 2.0f - 1.0f)
                                         + 0.3f * (float) std::sin (0.1305 * i + ch));
    return signal;
}

/** `input` processed in place through each reference model of `models` in series, by the
    engine's own model code in blocks of `block` samples, prepared at `rate`. */
inline juce::AudioBuffer<float> throughModels (const std::vector<int>& models, juce::AudioBuffer<float> input,
                                               double rate, int block)
{
    std::vector<std::unique_ptr<Device>> devices;
    for (int n : models)
    {
        devices.push_back (ref::makeModel (n));
        devices.back()->prepare (rate, block);
    }

    for (int start = 0; start < input.getNumSamples(); start += block)
    {
        const int n = juce::jmin (block, input.getNumSamples() - start);
        float* channels[2] = { input.getWritePointer (0, start), input.getWritePointer (1, start) };
        for (auto& device : devices)
            device->process (channels, 2, n);
    }
    return input;
}

/** The index of the largest magnitude on channel 0 (the first of equals). */
inline int peakIndex (const juce::AudioBuffer<float>& b)
{
    int at = 0;
    for (int i = 1; i < b.getNumSamples(); ++i)
        if (std::abs (b.getSample (0, i)) > std::abs (b.getSample (0, at)))
            at = i;
    return at;
}

/** True when both buffers hold exactly the same samples (bit for bit, NaN never equal). */
inline bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample (ch, i) != b.getSample (ch, i))
                return false;
    return true;
}

/** Allocations the calling thread makes while `fn` runs (the allocation logger's protocol). */
template <typename Fn>
uint64_t allocationsDuring (Fn&& fn)
{
    const uint64_t before = alloc::count.load();
    alloc::armedThread.exchange (alloc::currentThread());
    fn();
    alloc::armedThread.exchange (0);
    return alloc::count.load() - before;
}

} // namespace kelvo::test

/** Skips the current test where allocations are not counted (sanitizer builds). */
#define KELVO_REQUIRE_ALLOCATION_COUNTING()                                                          \
    if (! kelvo::alloc::available())                                                                \
        GTEST_SKIP() << "allocations are not counted in this build"
