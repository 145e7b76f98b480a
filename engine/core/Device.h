#pragma once

#include <string>

namespace kelvo
{

/** The most channels any device of the engine processes in one call. Composite and
    stateful devices size their per-channel state for this many channels. */
constexpr int kMaxChannels = 8;

/** A processing unit under measurement: takes blocks of float audio in place.

    Leaves are hosted plug-ins and the reference models; composites (chain, difference,
    channel view) wrap other devices without owning them. Devices are owned through
    std::unique_ptr<Device> and destroyed through this base.

    prepare() is called before the first process() and may be called again with new values,
    which resets the device's state. Every measurement drives devices from one thread.
*/
class Device
{
public:
    virtual ~Device() = default;

    /** Resets the state and sizes buffers for blocks of at most blockSize samples. */
    virtual void prepare (double sampleRate, int blockSize) = 0;

    /** Processes samples [0, numSamples) of channels [0, numChannels) in place. */
    virtual void process (float* const* channels, int numChannels, int numSamples) = 0;

    /** The latency in samples that the device declares (not necessarily its real one). */
    virtual int reportedLatency() const { return 0; }

    /** Display name, UTF-8. */
    virtual std::string name() const = 0;
};

} // namespace kelvo
