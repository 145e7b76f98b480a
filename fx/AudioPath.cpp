#include "AudioPath.h"

#include <algorithm>

namespace kelvo::ui
{

namespace
{
    constexpr size_t kMidiScratchBytes = 256;
}

AudioPath::AudioPath()
{
    midiScratch.ensureSize (kMidiScratchBytes);
    delay.prepare (block.load(), 0);
}

AudioPath::~AudioPath()
{
    deleteAll();
}

//==============================================================================
void AudioPath::process (juce::AudioBuffer<float>& buffer, bool bypassed)
{
    const juce::ScopedNoDenormals noDenormals;
    blockCount.fetch_add (1, std::memory_order_relaxed);

    // Instances still prepared for other figures than the host's stay out of the signal.
    if (preparationPending())
    {
        skippedCount.fetch_add (1, std::memory_order_relaxed);
        return;
    }

    const SetLock::ScopedTryShared shared (spin, true);
    if (! shared.isLocked())
    {
        skippedCount.fetch_add (1, std::memory_order_relaxed);
        return;
    }

    // The input goes into the delay line whether it is heard or not, so that either side of
    // a bypass switch finds the other one's signal aligned with its own.
    const bool delayed = delay.fits (buffer.getNumSamples());
    if (delayed)
        delay.write (buffer);

    if (bypassed)
    {
        // The chain plays on, unheard, so that it is where the input is when bypass ends.
        if (! delayed)
        {
            skippedCount.fetch_add (1, std::memory_order_relaxed);
            return;
        }
        playChain (buffer);
        delay.readDelayed (buffer);
        return;
    }

    // A rebuild or restore has the instances out of the set: the block passes dry.
    if (rebuilding.load (std::memory_order_relaxed) > 0)
    {
        skippedCount.fetch_add (1, std::memory_order_relaxed);
        return;
    }
    playChain (buffer);
}

void AudioPath::playChain (juce::AudioBuffer<float>& buffer)
{
    if (set == nullptr)
        return;

    const auto chain = (size_t) playing.load (std::memory_order_relaxed);
    const auto& adapters = set->stereo[chain];
    const auto& bypass = set->bypass[chain];

    for (size_t i = 0; i < adapters.size(); ++i)
        if (adapters[i] != nullptr && ! (i < bypass.size() && bypass[i]))
            adapters[i]->process (buffer, midiScratch);
}

void AudioPath::requestPreparation (double sampleRate, int maximumBlockSize)
{
    rate.store (sampleRate);
    block.store (maximumBlockSize);
    requested.fetch_add (1);
}

void AudioPath::applyPreparation()
{
    BypassDelay fresh;
    fresh.prepare (block.load(), reportedLatency.load());

    const SetLock::ScopedExclusive hold (spin);
    const juce::uint32 wanted = requested.load();
    if (set != nullptr)
        prepareAll (*set);
    midiScratch.ensureSize (kMidiScratchBytes);
    std::swap (delay, fresh);  // a fresh start, as for the instances
    released = false;
    applied.store (wanted);
}

void AudioPath::prepare (double sampleRate, int maximumBlockSize)
{
    requestPreparation (sampleRate, maximumBlockSize);
    applyPreparation();
}

void AudioPath::prepareAll (const InstanceSet& instances)
{
    const double sampleRate = rate.load();
    const int maximumBlockSize = block.load();

    instances.forEachAdapter ([sampleRate, maximumBlockSize] (kelvo::StereoAdapter& adapter)
    {
        adapter.prepare (sampleRate, maximumBlockSize);
        adapter.prime();
    });
}

void AudioPath::release()
{
    const SetLock::ScopedExclusive hold (spin);
    releaseAll();
    released = true;
}

void AudioPath::releaseAll()
{
    if (set != nullptr)
        set->forEachAdapter ([] (kelvo::StereoAdapter& adapter) { adapter.release(); });
}

void AudioPath::reset()
{
    // A reset posted before a release that ran at once would otherwise come after it, and
    // the framework's hosting reactivates a plug-in it resets: a released one would then be
    // active while its hosting takes it as inactive, and be set up again while active.
    const SetLock::ScopedExclusive hold (spin);
    if (! released)
        resetAll();
}

void AudioPath::resetAll()
{
    delay.clear();
    if (set != nullptr)
        set->forEachAdapter ([] (kelvo::StereoAdapter& adapter) { adapter.reset(); });
}

void AudioPath::setReportedLatency (int samples)
{
    samples = std::max (0, samples);
    reportedLatency.store (samples);

    // More room than prepared is made here, outside the lock, and swapped in with the history.
    // A delay that is already the one reported leaves the line alone: taking the lock would
    // cost the audio path a block, and a switch of the played chain reports latency each time.
    BypassDelay larger;
    bool unchanged = false;
    const bool roomy = [&]
    {
        const SetLock::ScopedShared hold (spin);
        unchanged = delay.delaySamples() == samples;
        return delay.fits (block.load(), samples);
    }();
    if (roomy && unchanged)
        return;
    if (! roomy)
        larger.prepare (block.load(), samples);

    const SetLock::ScopedExclusive hold (spin);
    if (! roomy && ! delay.fits (block.load(), samples))
    {
        larger.takeHistory (delay);
        std::swap (delay, larger);
    }
    delay.setDelay (samples);
}

int AudioPath::bypassDelay() const
{
    const SetLock::ScopedShared hold (spin);
    return delay.delaySamples();
}

//==============================================================================
AudioPath::Taken AudioPath::takeInstances()
{
    Taken taken;
    taken.set = std::make_unique<InstanceSet>();
    rebuilding.fetch_add (1);

    const SetLock::ScopedExclusive hold (spin);
    taken.preparations = applied.load();
    if (set != nullptr)
        for (size_t chain = 0; chain < 2; ++chain)
        {
            // Moves only: nothing is allocated or freed under the lock.
            taken.set->inst[chain] = std::move (set->inst[chain]);
            taken.set->stereo[chain] = std::move (set->stereo[chain]);
            taken.set->bypass[chain] = std::move (set->bypass[chain]);
            set->inst[chain].clear();
            set->stereo[chain].clear();
            set->bypass[chain].clear();
        }
    return taken;
}

std::unique_ptr<InstanceSet> AudioPath::install (Taken taken)
{
    taken.set->adaptAll();

    const SetLock::ScopedExclusive hold (spin);
    std::swap (set, taken.set);
    if (applied.load() != taken.preparations)
        prepareAll (*set);
    rebuilding.fetch_sub (1);
    return std::move (taken.set);
}

void AudioPath::deleteAll()
{
    std::unique_ptr<InstanceSet> gone;
    {
        const SetLock::ScopedExclusive hold (spin);
        std::swap (gone, set);
    }
    // Out of the audio path's reach: deleting a hosted instance waits for the message
    // thread, which must not find the lock held meanwhile.
    gone.reset();
}

int AudioPath::latency() const
{
    const SetLock::ScopedShared hold (spin);
    if (set == nullptr)
        return 0;

    const auto chain = (size_t) playing.load();
    const auto& adapters = set->stereo[chain];
    const auto& bypass = set->bypass[chain];

    int sum = 0;
    for (size_t i = 0; i < adapters.size(); ++i)
        if (adapters[i] != nullptr && ! (i < bypass.size() && bypass[i]))
            sum += adapters[i]->latency();
    return sum;
}

} // namespace kelvo::ui
