#pragma once

#include "AllocationLogger.h"
#include "RefModels.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <optional>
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

/** Allocations the calling thread makes while `fn` runs (the allocation logger's protocol).
    Where allocations are not counted (the sanitizer builds, whose sanitizer owns malloc)
    `fn` runs all the same, and there is no count. */
template <typename Fn>
std::optional<uint64_t> allocationsDuring (Fn&& fn)
{
    if (! alloc::available())
    {
        fn();
        return std::nullopt;
    }
    const uint64_t before = alloc::count.load();
    alloc::armedThread.exchange (alloc::currentThread());
    fn();
    alloc::armedThread.exchange (0);
    return alloc::count.load() - before;
}

/** Says, once per test, that its allocation check was left out because allocations are not
    counted in this build; the rest of the test runs. */
inline void noteAllocationsNotCounted()
{
    static const ::testing::TestInfo* noted = nullptr;
    const auto* current = ::testing::UnitTest::GetInstance()->current_test_info();
    if (current == noted)
        return;
    noted = current;
    ::testing::Test::RecordProperty ("allocations", "not counted in this build");
    std::printf ("[   NOTE   ] allocations are not counted in this build: the allocation check is left out\n");
}

} // namespace kelvo::test

/** Expects a count of allocationsDuring to be none. Where allocations are not counted it
    notes that the check was left out, and the test goes on; a message may follow with <<. */
#define KELVO_EXPECT_NO_ALLOCATIONS(counted)                                                         \
    switch (0)                                                                                       \
    case 0:                                                                                          \
    default:                                                                                         \
        if (const std::optional<uint64_t> kelvoCounted_ = (counted); ! kelvoCounted_.has_value())    \
            kelvo::test::noteAllocationsNotCounted();                                                \
        else                                                                                         \
            EXPECT_EQ (*kelvoCounted_, 0u)
