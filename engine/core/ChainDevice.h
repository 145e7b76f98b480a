#pragma once

#include "Device.h"

#include <vector>

namespace kelvo
{

/** Devices in series: each processes the previous one's output in place.
    The chain does not own its devices; they must outlive it. */
class ChainDevice : public Device
{
public:
    ChainDevice() = default;
    explicit ChainDevice (std::vector<Device*> devicesInOrder) : devices (std::move (devicesInOrder)) {}

    void prepare (double sampleRate, int blockSize) override;
    void process (float* const* channels, int numChannels, int numSamples) override;

    /** The sum of the devices' reported latencies. */
    int reportedLatency() const override;

    /** The devices' names joined by " → ". */
    std::string name() const override;

    std::vector<Device*> devices; // non-owning, in processing order
};

} // namespace kelvo
