/*
 * Test helpers for a Device. Buffers owns zero-filled channels and the pointer array into them.
 * processInBlocks runs a copy of the input through the device in place, block by block, and sine
 * makes a test tone.
 */
#pragma once

#include "Device.h"

#include <cmath>
#include <vector>

namespace kelvo::test
{

/** A small owned multi-channel buffer with the channel-pointer array devices take. */
struct Buffers
{
    Buffers (int numChannels, int numSamples)
        : data ((size_t) numChannels, std::vector<float> ((size_t) numSamples, 0.0f))
    {
        // Pointers are taken once every vector has its size, so `data` must not be resized
        // afterwards.
        for (auto& c : data)
            ptrs.push_back (c.data());
    }

    float* const* channels() { return ptrs.data(); }
    int numChannels() const { return (int) data.size(); }
    // Channel 0's length stands for every channel; with no channels the length is 0.
    int numSamples() const { return data.empty() ? 0 : (int) data[0].size(); }

    std::vector<std::vector<float>> data;
    std::vector<float*> ptrs;
};

/** Processes `input` (one vector per channel) through `device` in blocks following `pattern`
    (cycled), and returns the output. */
inline std::vector<std::vector<float>> processInBlocks (Device& device, std::vector<std::vector<float>> input,
                                                         const std::vector<int>& pattern)
{
    const int total = input.empty() ? 0 : (int) input[0].size();
    std::vector<float*> ptrs (input.size());
    size_t step = 0;
    for (int start = 0; start < total;)
    {
        // The pattern cycles and the last block is cut short. For example, pattern {3, 5} over 10
        // samples gives blocks of 3, 5 and 2.
        const int n = std::min (pattern[step++ % pattern.size()], total - start);
        for (size_t ch = 0; ch < input.size(); ++ch)
            ptrs[ch] = input[ch].data() + start;
        device.process (ptrs.data(), (int) input.size(), n);
        start += n;
    }
    // `input` is a by-value copy that the device overwrote, so it is the output.
    return input;
}

inline std::vector<float> sine (double freq, double rate, int n, double amp)
{
    std::vector<float> s ((size_t) n);
    for (int i = 0; i < n; ++i)
        s[(size_t) i] = (float) (amp * std::sin (2.0 * M_PI * freq * i / rate));
    return s;
}

} // namespace kelvo::test
