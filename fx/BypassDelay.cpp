/*
 * Keeps a ring of recent input per channel so that a bypassed block can be swapped for the same
 * input, delayed. write() appends each block; readDelayed() reads that block's span shifted back
 * by the delay; copyOut() handles wrap-around for reads and for the history handover. prepare()
 * must run first: at capacity 0, fits() refuses every non-empty block.
 */
#include "BypassDelay.h"

#include <algorithm>
#include <cstring>

namespace kelvo::ui
{

void BypassDelay::prepare (int maximumBlockSize, int delaySamples)
{
    delay = std::max (0, delaySamples);
    // One full block plus the delay, so a maximal block's oldest delayed sample is still held when
    // read: block 512 with delay 64 gives 576.
    capacity = std::max (1, maximumBlockSize) + delay;
    for (auto& channel : ring)
        channel.assign ((size_t) capacity, 0.0f);
    writePos = 0;
    lastLength = 0;
}

void BypassDelay::setDelay (int delaySamples) noexcept
{
    delay = juce::jlimit (0, capacity, delaySamples);
    // Until the next write, readDelayed() copies nothing, since its span was computed for the old
    // delay.
    lastLength = 0;
}

void BypassDelay::takeHistory (const BypassDelay& older) noexcept
{
    clear();
    const int kept = std::min (capacity, older.capacity);
    for (int ch = 0; ch < kChannels; ++ch)
        older.copyOut (ch, older.writePos - kept, ring[(size_t) ch].data(), kept);
    // The newest samples sit at 0..kept-1. With old capacity 576 and new 1088, writePos becomes
    // 576.
    writePos = kept % capacity;
}

void BypassDelay::write (const juce::AudioBuffer<float>& block) noexcept
{
    const int n = block.getNumSamples();
    jassert (fits (n));
    if (! fits (n))
        return;

    // The second copy wraps the remainder to the ring's start, and copies zero bytes when the
    // block does not wrap.
    const int first = std::min (n, capacity - writePos);
    for (int ch = 0; ch < kChannels; ++ch)
    {
        float* const to = ring[(size_t) ch].data();
        if (ch < block.getNumChannels())
        {
            const float* from = block.getReadPointer (ch);
            std::memcpy (to + writePos, from, (size_t) first * sizeof (float));
            std::memcpy (to, from + first, (size_t) (n - first) * sizeof (float));
        }
        else
        {
            std::fill (to + writePos, to + writePos + first, 0.0f);
            std::fill (to, to + (n - first), 0.0f);
        }
    }
    writePos = (writePos + n) % capacity;
    lastLength = n;
}

void BypassDelay::readDelayed (juce::AudioBuffer<float>& block) const noexcept
{
    const int n = std::min (block.getNumSamples(), lastLength);
    // This may be negative. With capacity 576, writePos 100, lastLength 512 and delay 64, start is
    // -476, which copyOut folds to 100.
    const int start = writePos - lastLength - delay;
    for (int ch = 0; ch < std::min (kChannels, block.getNumChannels()); ++ch)
        copyOut (ch, start, block.getWritePointer (ch), n);
}

void BypassDelay::clear() noexcept
{
    for (auto& channel : ring)
        std::fill (channel.begin(), channel.end(), 0.0f);
    lastLength = 0;
}

void BypassDelay::copyOut (int channel, int from, float* out, int n) const noexcept
{
    if (capacity <= 0 || n <= 0)
        return;
    from %= capacity;
    if (from < 0)
        from += capacity;
    const float* const ringStart = ring[(size_t) channel].data();
    const int first = std::min (n, capacity - from);
    std::memcpy (out, ringStart + from, (size_t) first * sizeof (float));
    std::memcpy (out + first, ringStart, (size_t) (n - first) * sizeof (float));
}

} // namespace kelvo::ui
