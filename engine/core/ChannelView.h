#pragma once

#include "Device.h"

namespace kelvo
{

/** The left, right, mid or side view of a stereo device: after processing, channels 0 and 1
    both carry the chosen view. In side mode the device is fed the anti-phase pair (x, -x),
    so that the identity's side view is the input itself. One channel: no view is applied.
    Does not own the viewed device. */
class ChannelView : public Device
{
public:
    enum Mode { left = 0, right = 1, mid = 2, side = 3 };

    ChannelView (Device* viewed, int mode) : inner (viewed), channelMode (mode) {}

    void prepare (double sampleRate, int blockSize) override { inner->prepare (sampleRate, blockSize); }
    void process (float* const* channels, int numChannels, int numSamples) override;
    int reportedLatency() const override { return inner->reportedLatency(); }
    std::string name() const override { return inner->name(); }

    Device* inner;
    int channelMode;
};

} // namespace kelvo
