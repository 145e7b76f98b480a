#pragma once

#include "Device.h"

#include <array>
#include <cstdint>
#include <vector>

namespace kelvo
{

/** The null test: chain A minus chain B, each delayed so both reach the same total latency.

    The builder sets delayA = max(0, latB - latA) and delayB = max(0, latA - latB) from the
    chains' measured latencies, so at most one delay is non-zero. B processes a copy of the
    input. Handles at most kMaxChannels channels and at most the prepared block size per
    call; prepare() allocates, process() never does.
*/
class DiffDevice : public Device
{
public:
    DiffDevice (Device* chainA, Device* chainB, int delayOfA, int delayOfB)
        : a (chainA), b (chainB), delayA (delayOfA), delayB (delayOfB) {}

    void prepare (double sampleRate, int blockSize) override;
    void process (float* const* channels, int numChannels, int numSamples) override;
    int reportedLatency() const override;
    std::string name() const override;

    Device* a;
    Device* b;
    const int32_t delayA;
    const int32_t delayB;

private:
    void processChunk (float* const* channels, int numChannels, int numSamples);

    int blockSize = 0;
    std::array<std::vector<float>, kMaxChannels> scratch;
    std::array<std::vector<float>, kMaxChannels> lineA, lineB;
    std::array<uint64_t, kMaxChannels> posA {}, posB {};
    std::array<float*, kMaxChannels> bPtrs {};
};

} // namespace kelvo
