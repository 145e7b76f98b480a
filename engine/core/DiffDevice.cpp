/*
 * Runs two devices on the same input and writes A's output minus B's, each first delayed through
 * its own per-channel ring so both paths line up. prepare() sizes the scratch copies and rings and
 * zeroes the ring positions; process() splits a call into chunks of at most the prepared block
 * size; processChunk() copies the input for B, runs both devices, delays, then subtracts into the
 * caller's buffers. Ring contents and positions carry over between chunks and calls, and only
 * prepare() clears them.
 */
#include "DiffDevice.h"

#include <algorithm>
#include <cassert>

namespace kelvo
{

namespace
{
    // Passes one channel through a ring of `length` samples: the output is the input
    // delayed by `length`, and the position persists across calls.
    void delayThroughRing (float* samples, int numSamples, std::vector<float>& line, uint64_t& pos, int length)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            // Reading before writing makes the delay exactly `length` samples: with length 3, the
            // input at index i comes out at index i + 3.
            const float out = line[(size_t) pos];
            line[(size_t) pos] = samples[i];
            pos = (pos + 1) % (uint64_t) length;
            samples[i] = out;
        }
    }
}

void DiffDevice::prepare (double sampleRate, int newBlockSize)
{
    a->prepare (sampleRate, newBlockSize);
    b->prepare (sampleRate, newBlockSize);
    blockSize = std::max (0, newBlockSize);

    for (int ch = 0; ch < kMaxChannels; ++ch)
    {
        scratch[(size_t) ch].assign ((size_t) blockSize, 0.0f);
        // A zero delay still gets a one-sample ring, so the vector is never empty; processChunk()
        // skips the ring in that case.
        lineA[(size_t) ch].assign ((size_t) std::max (1, (int) delayA), 0.0f);
        lineB[(size_t) ch].assign ((size_t) std::max (1, (int) delayB), 0.0f);
    }
    posA.fill (0);
    posB.fill (0);
    bPtrs.fill (nullptr);
}

void DiffDevice::process (float* const* channels, int numChannels, int numSamples)
{
    // Callers stay within the prepared size; a larger call is split rather than overrun
    // the scratch copies, and channels beyond the capacity are not processed.
    assert (numChannels <= kMaxChannels && numSamples <= std::max (1, blockSize));
    numChannels = std::clamp (numChannels, 0, kMaxChannels);

    if (numSamples <= 0 || blockSize <= 0)
    {
        // With no samples or no prepared size, both devices are still called once, with zero
        // samples.
        processChunk (channels, numChannels, 0);
        return;
    }

    std::array<float*, kMaxChannels> offset {};
    for (int start = 0; start < numSamples; start += blockSize)
    {
        for (int ch = 0; ch < numChannels; ++ch)
            offset[(size_t) ch] = channels[ch] + start;
        processChunk (offset.data(), numChannels, std::min (blockSize, numSamples - start));
    }
}

void DiffDevice::processChunk (float* const* channels, int numChannels, int numSamples)
{
    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto& copy = scratch[(size_t) ch];
        // The copy for B must be taken before A processes in place, because A overwrites the
        // caller's buffers.
        std::copy (channels[ch], channels[ch] + numSamples, copy.begin());
        bPtrs[(size_t) ch] = copy.data();
    }

    a->process (channels, numChannels, numSamples);
    b->process (bPtrs.data(), numChannels, numSamples);

    for (int ch = 0; ch < numChannels; ++ch)
    {
        float* outA = channels[ch];
        float* outB = scratch[(size_t) ch].data();

        if (delayA >= 1)
            delayThroughRing (outA, numSamples, lineA[(size_t) ch], posA[(size_t) ch], delayA);
        if (delayB >= 1)
            delayThroughRing (outB, numSamples, lineB[(size_t) ch], posB[(size_t) ch], delayB);

        for (int i = 0; i < numSamples; ++i)
            outA[i] = outA[i] - outB[i];
    }
}

int DiffDevice::reportedLatency() const
{
    // For example, if A reports 64 with delayA 0 and B reports 0 with delayB 64, both sums are 64.
    return std::max (a->reportedLatency() + delayA, b->reportedLatency() + delayB);
}

std::string DiffDevice::name() const
{
    return a->name() + " \u2212 " + b->name();
}

} // namespace kelvo
