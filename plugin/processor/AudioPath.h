#pragma once

#include "InstanceSet.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

namespace kelvo::ui
{

/** The processor's real-time part: the set of hosted instances, the spin lock that guards it,
    the chain being played and the block counters. A plain class, so that tests drive it
    block by block without a host.

    The audio thread only calls process(): one compare-and-swap of the spin lock per block; a
    block that finds the lock held passes through dry and is counted as skipped. It never
    waits and, with instances that do not allocate, allocates nothing.

    Everything else takes the lock by spinning (the framework's spin lock yields while it
    waits) and holds it only briefly: to move instances in or out, to forward prepare and
    release, to read latencies or states. Instances are created and deleted outside it,
    except when the whole set goes at once.

    reset() never waits either, since hosts may call it on the audio thread: when the lock is
    busy the reset is left pending and the next block that gets the lock carries it out
    before processing.
*/
class AudioPath
{
public:
    AudioPath();
    ~AudioPath();

    //==============================================================================
    /** Plays the chosen chain in series over `buffer`, in place; the host's MIDI is never
        passed on (each instance gets a cleared scratch buffer). Audio thread. */
    void process (juce::AudioBuffer<float>& buffer);

    /** Stores the settings, then prepares every instance for 2 in, 2 out at them. */
    void prepare (double sampleRate, int maximumBlockSize);

    /** Releases every instance's resources. */
    void release();

    /** Resets every instance, now when the lock is free, else before the next block. */
    void reset();

    //==============================================================================
    /** First half of a rebuild: a new set holding every current instance and bypass flag;
        the current set is left empty, so the audio path plays nothing (dry) until install(). */
    struct Taken
    {
        std::unique_ptr<InstanceSet> set;
        juce::uint32 preparations = 0;  // prepare() calls so far, to notice one made meanwhile
    };
    Taken takeInstances();

    /** Second half: `taken.set` becomes the played set and the previous one (without
        instances) is returned to be deleted outside the lock. When the host prepared the
        path in between, the new set is prepared again at the current settings, so that
        reused instances do not keep an older preparation. */
    std::unique_ptr<InstanceSet> install (Taken taken);

    /** Deletes the whole set with every instance, under the lock. */
    void deleteAll();

    /** Runs fn (const InstanceSet*) under the lock (null when there is no set yet) and
        returns what it returns. For short work only: the audio path skips meanwhile. */
    template <typename Fn>
    auto withInstances (Fn&& fn) const
    {
        const juce::SpinLock::ScopedLockType hold (spin);
        return fn (static_cast<const InstanceSet*> (set.get()));
    }

    /** The summed latency of the played chain's instances that are open and not bypassed. */
    int latency() const;

    //==============================================================================
    /** Selects the chain heard: B for any value above 0, else A. */
    void setPlaying (int chain) { playing.store (chain > 0 ? 1 : 0); }
    int playingChain() const { return playing.load(); }

    double sampleRate() const { return rate.load(); }
    int blockSize() const { return block.load(); }

    juce::int64 blocks() const { return blockCount.load(); }
    juce::int64 skipped() const { return skippedCount.load(); }

    /** The lock itself, for code that must hold it across several steps (and for tests). */
    juce::SpinLock& lock() const { return spin; }

private:
    void prepareAll (const InstanceSet& instances);
    void resetAll();

    mutable juce::SpinLock spin;        // guards `set`, `midiScratch` and everything reached through them
    std::unique_ptr<InstanceSet> set;   // null until the first rebuild
    std::atomic<int> playing { 0 };
    std::atomic<juce::int64> blockCount { 0 };
    std::atomic<juce::int64> skippedCount { 0 };
    std::atomic<bool> resetPending { false };
    std::atomic<double> rate { 48000.0 };
    std::atomic<int> block { 512 };
    juce::uint32 preparations = 0;      // guarded by spin
    juce::MidiBuffer midiScratch;       // handed to every instance instead of the host's MIDI
};

} // namespace kelvo::ui
