#pragma once

#include "RefModels.h"
#include "TestBuffers.h"

#include <cstdint>
#include <vector>

namespace kelvo::test
{

/** A stereo test signal that exercises every reference model: a loud tone on the left
    (above the clipper's threshold), pseudo-random noise on the right, then silence, so
    that filters, the compressor's release and the reverb's tail all show. */
inline std::vector<std::vector<float>> referenceSignal (int numSamples = 12000)
{
    std::vector<std::vector<float>> signal (2, std::vector<float> ((size_t) numSamples, 0.0f));
    const int sounding = numSamples * 2 / 3;
    uint32_t seed = 12345u;
    for (int i = 0; i < sounding; ++i)
    {
        signal[0][(size_t) i] = (float) (0.9 * std::sin (2.0 * M_PI * 997.0 * i / 48000.0));
        seed = seed * 1664525u + 1013904223u;
        signal[1][(size_t) i] = (float) ((double) (seed >> 8) / (double) (1u << 24) * 1.6 - 0.8);
    }
    return signal;
}

/** Blocks of uneven sizes, none above 512. */
inline const std::vector<int> kUnevenBlocks { 512, 100, 512, 37, 256 };

/** The first sample (channel-major index) where `a` and `b` differ, or -1 when they are
    identical bit for bit. */
inline long firstDifference (const std::vector<std::vector<float>>& a, const std::vector<std::vector<float>>& b)
{
    if (a.size() != b.size())
        return 0;
    for (size_t ch = 0; ch < a.size(); ++ch)
    {
        if (a[ch].size() != b[ch].size())
            return 0;
        for (size_t i = 0; i < a[ch].size(); ++i)
            if (a[ch][i] != b[ch][i])
                return (long) (ch * a[ch].size() + i);
    }
    return -1;
}

/** What reference model `number` makes of referenceSignal() at 48 kHz, in uneven blocks. */
inline std::vector<std::vector<float>> referenceOutput (int number)
{
    auto model = ref::makeModel (number);
    model->prepare (48000.0, 512);
    return processInBlocks (*model, referenceSignal(), kUnevenBlocks);
}

/** Which reference model `device` behaves as, sample for sample, after a fresh prepare at
    48 kHz with blocks of 512; -1 for none. */
inline int matchingModel (Device& device)
{
    device.prepare (48000.0, 512);
    const auto output = processInBlocks (device, referenceSignal(), kUnevenBlocks);
    for (int k = 0; k < (int) ref::kModels.size(); ++k)
        if (firstDifference (output, referenceOutput (k)) < 0)
            return k;
    return -1;
}

} // namespace kelvo::test
