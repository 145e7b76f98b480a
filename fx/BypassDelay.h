#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

namespace kelvo::ui
{

/** The processor's signal while the host bypasses it: its input, delayed by exactly the
    latency it reports, so that the host's latency compensation keeps the track where it was.

    A ring of the last input samples of both channels. Every block is written whether the
    processor is bypassed or not, so switching bypass on hands over from the chain's output to
    an input already delayed behind it, and back: the only discontinuity is a delay line's
    switch between two aligned signals.

    prepare() allocates (not on the audio thread); write() and readDelayed() allocate nothing
    and never wait. A delay that changes within the room prepared is set at once; one that
    needs more room is a new BypassDelay that takes over the history of the old one.
*/
class BypassDelay
{
public:
    static constexpr int kChannels = 2;

    /** Room for `delaySamples` of delay behind blocks of up to `maximumBlockSize` samples,
        history cleared. */
    void prepare (int maximumBlockSize, int delaySamples);

    /** True when a block of `numSamples` fits behind a delay of `delaySamples`. */
    bool fits (int numSamples, int delaySamples) const noexcept { return numSamples + delaySamples <= capacity; }
    bool fits (int numSamples) const noexcept { return fits (numSamples, delay); }

    /** A new delay within the room prepared; blocks that do not fit behind it are refused. */
    void setDelay (int delaySamples) noexcept;
    int delaySamples() const noexcept { return delay; }

    /** Keeps the most recent samples of `older` as this one's history, so that a delay that
        needed more room goes on from where the old one was. */
    void takeHistory (const BypassDelay& older) noexcept;

    /** Appends `block` (which must fit) to the history. Audio thread. */
    void write (const juce::AudioBuffer<float>& block) noexcept;

    /** Overwrites `block` with the input of the block last written, delayed: sample i is the
        one written delaySamples() before it. The same length as that write. Audio thread. */
    void readDelayed (juce::AudioBuffer<float>& block) const noexcept;

    /** Silence as history. */
    void clear() noexcept;

private:
    /** Copies `n` samples of `channel` from ring position `from` (wrapping) to `out`. */
    void copyOut (int channel, int from, float* out, int n) const noexcept;

    std::array<std::vector<float>, kChannels> ring;
    int capacity = 0;  // samples per channel
    int delay = 0;
    int writePos = 0;  // where the next sample goes
    int lastLength = 0;
};

} // namespace kelvo::ui
