/*
 * Runs its devices in series on the same buffers, each processing in place what the previous one
 * left. prepare passes one rate and block size to all of them, latencies add up, and the names are
 * joined with an arrow.
 */
#include "ChainDevice.h"

namespace kelvo
{

void ChainDevice::prepare (double sampleRate, int blockSize)
{
    for (auto* d : devices)
        d->prepare (sampleRate, blockSize);
}

void ChainDevice::process (float* const* channels, int numChannels, int numSamples)
{
    for (auto* d : devices)
        d->process (channels, numChannels, numSamples);
}

int ChainDevice::reportedLatency() const
{
    int sum = 0;
    for (auto* d : devices)
        sum += d->reportedLatency();
    return sum;
}

std::string ChainDevice::name() const
{
    std::string text;
    for (auto* d : devices)
    {
        if (! text.empty())
            text += " \u2192 ";
        text += d->name();
    }
    return text;
}

} // namespace kelvo
