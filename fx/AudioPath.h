#pragma once

#include "BypassDelay.h"
#include "InstanceSet.h"
#include "SetLock.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

namespace kelvo::ui
{

/** The processor's real-time part: the set of hosted instances, the spin lock that guards it,
    the chain being played, the delay line that stands for it while the host bypasses it, and
    the block counters. A plain class, so that tests drive it block by block without a host.

    The audio thread only calls process(): one wait-free try of the spin lock per block,
    shared, held by a scoped try-lock. It never waits and, with instances that do not
    allocate, allocates nothing. Each instance plays through its StereoAdapter, so a mono
    plug-in plays dual mono and no channel goes silent for a plug-in's layout.

    Every block that leaves as it came in, instead of as the chain or the bypass delay would
    have it, is counted as skipped: one that finds the lock held exclusively, one that comes
    while a preparation is pending, one that comes while a rebuild or restore has the
    instances out of the set, and a bypassed one that does not fit behind the delay.

    Bypassed, the output is the input delayed by the latency the processor reports
    (setReportedLatency), so a host's compensation keeps the track in time; the chain plays on
    unheard, so that ending the bypass hands back to a chain that is where the input is.

    Everything else takes the lock by spinning. Exclusively, only briefly, since the audio path
    skips meanwhile: to move instances in or out, to prepare, release and reset them, to hand
    them states and to swap in a larger delay line. Shared (withInstances), to read their
    states, names or latencies: that may take as long as reading every hosted plug-in's state
    does (a saved project reads them all under it), which leaves the audio path playing and
    only makes an exclusive taker on another thread wait. Files are written after the lock is
    released. Instances and delay lines are made and deleted outside it.

    The host's prepare may come on any thread, but hosted plug-ins are set up on the message
    thread only, and their hosting takes the message thread's lock while it does so. So a
    prepare is two steps: requestPreparation() stores the host's figures on the host's thread,
    and applyPreparation() prepares the instances at them on the message thread. In between
    the audio path passes audio dry: the instances are still prepared for other figures, and
    a block longer than they expect would overrun their buffers. Resets, which reactivate a
    hosted plug-in, belong to the message thread as well (the processor carries them there).
*/
class AudioPath
{
public:
    AudioPath();
    ~AudioPath();

    //==============================================================================
    /** Plays the chosen chain in series over `buffer`, in place; the host's MIDI is never
        passed on (each instance gets a cleared scratch buffer). Bypassed, `buffer` becomes
        its input delayed by the reported latency. Audio thread. */
    void process (juce::AudioBuffer<float>& buffer, bool bypassed = false);

    /** Stores the host's figures; until applyPreparation() has prepared the instances at
        them, blocks pass dry. Any thread. */
    void requestPreparation (double sampleRate, int maximumBlockSize);

    /** Prepares every instance at the figures last requested (the ones that had none, for
        the first time; the others are released first, so that their plug-ins set themselves up
        again), then runs one silent block through each so that nothing is sized on the audio
        thread. Message thread. */
    void applyPreparation();

    /** Both steps at once, on the message thread. */
    void prepare (double sampleRate, int maximumBlockSize);

    /** True while figures requested by the host have not been applied to the instances. */
    bool preparationPending() const { return requested.load() != applied.load(); }

    /** Releases every instance's resources. Message thread. */
    void release();

    /** Resets every instance and clears the bypass delay's history, waiting for the lock;
        nothing once the instances are released, until they are prepared again. Message
        thread. */
    void reset();

    /** The latency the processor reports to the host, which the bypass delay keeps: a larger
        line than prepared is made on the calling thread and takes over the history; a
        latency the line already keeps takes no exclusive hold. Not the audio thread. */
    void setReportedLatency (int samples);
    int latencyReported() const { return reportedLatency.load(); }
    int bypassDelay() const;

    //==============================================================================
    /** First half of a rebuild: a new set holding every current instance, adapter and
        bypass flag; the current set is left empty, so the audio path plays nothing (dry)
        until install(). */
    struct Taken
    {
        std::unique_ptr<InstanceSet> set;
        juce::uint32 preparations = 0;  // preparations applied so far, to notice one made meanwhile
    };
    Taken takeInstances();

    /** Second half: `taken.set` becomes the played set and the previous one (without
        instances) is returned to be deleted outside the lock. An instance without an adapter
        gets one first. When a preparation was applied in between, the new set is prepared
        again at the current settings, so that reused instances do not keep an older one. */
    std::unique_ptr<InstanceSet> install (Taken taken);

    /** Takes the whole set out under the lock and deletes it with every instance after. */
    void deleteAll();

    /** Keeps the chains out of the audio for as long as it lives, the blocks passed dry and
        counted as for a rebuild: a restore that replaces every instance. */
    class Interruption
    {
    public:
        explicit Interruption (AudioPath& p) : path (p) { path.rebuilding.fetch_add (1); }
        ~Interruption() { path.rebuilding.fetch_sub (1); }
        Interruption (const Interruption&) = delete;
        Interruption& operator= (const Interruption&) = delete;

    private:
        AudioPath& path;
    };

    /** Runs fn (const InstanceSet*) with the lock held shared (null when there is no set
        yet) and returns what it returns. For reading the instances only (their states,
        names, latencies), however long that takes: the audio path goes on playing meanwhile,
        no instance can go, and a rebuild, preparation or reset waits for the end (a reset
        from the audio thread is left pending). No files are written under it. */
    template <typename Fn>
    auto withInstances (Fn&& fn) const
    {
        const SetLock::ScopedShared hold (spin);
        return fn (static_cast<const InstanceSet*> (set.get()));
    }

    /** Runs fn (const InstanceSet*) with the lock held exclusively, for what changes the
        instances (handing them states). Short work only: the audio path skips meanwhile. */
    template <typename Fn>
    auto changingInstances (Fn&& fn)
    {
        const SetLock::ScopedExclusive hold (spin);
        return fn (static_cast<const InstanceSet*> (set.get()));
    }

    /** The summed latency of the played chain's instances that are open and not bypassed (of
        a dual-mono pair, the larger one). */
    int latency() const;

    //==============================================================================
    /** Selects the chain heard: B for any value above 0, else A. */
    void setPlaying (int chain) { playing.store (chain > 0 ? 1 : 0); }
    int playingChain() const { return playing.load(); }

    double sampleRate() const { return rate.load(); }
    int blockSize() const { return block.load(); }

    juce::int64 blocks() const { return blockCount.load(); }
    juce::int64 skipped() const { return skippedCount.load(); }

    /** The lock itself, for tests that hold it to play a rebuild or a save meeting the audio
        thread. */
    SetLock& lock() const { return spin; }

private:
    void playChain (juce::AudioBuffer<float>& buffer);
    void prepareAll (const InstanceSet& instances);
    void resetAll();
    void releaseAll();

    mutable SetLock spin;               // guards `set`, `midiScratch` and everything reached through them
    std::unique_ptr<InstanceSet> set;   // null until the first rebuild
    std::atomic<int> playing { 0 };
    std::atomic<juce::int64> blockCount { 0 };
    std::atomic<juce::int64> skippedCount { 0 };
    std::atomic<int> rebuilding { 0 };          // rebuilds and restores under way
    std::atomic<int> reportedLatency { 0 };
    bool released = false;                      // by release(), until a preparation; under the lock
    std::atomic<double> rate { 48000.0 };
    std::atomic<int> block { 512 };
    std::atomic<juce::uint32> requested { 0 };  // preparations the host asked for
    std::atomic<juce::uint32> applied { 0 };    // the last of them applied to the instances
    juce::MidiBuffer midiScratch;       // handed to every instance instead of the host's MIDI
    BypassDelay delay;                  // the input, for the output while bypassed
};

} // namespace kelvo::ui
