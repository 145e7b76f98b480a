#include "AudioPath.h"

namespace kelvo::ui
{

namespace
{
    constexpr size_t kMidiScratchBytes = 256;
}

AudioPath::AudioPath()
{
    midiScratch.ensureSize (kMidiScratchBytes);
}

AudioPath::~AudioPath()
{
    deleteAll();
}

//==============================================================================
void AudioPath::process (juce::AudioBuffer<float>& buffer)
{
    const juce::ScopedNoDenormals noDenormals;
    blockCount.fetch_add (1, std::memory_order_relaxed);

    // Instances still prepared for other figures than the host's stay out of the signal.
    if (preparationPending())
        return;

    // Playing shares the lock with readers; a pending reset needs it to itself, and waits
    // for a later block when a reader is there.
    const SetLock::ScopedTryExclusive exclusive (spin, resetPending.load (std::memory_order_relaxed));
    const SetLock::ScopedTryShared shared (spin, ! exclusive.isLocked());
    if (! exclusive.isLocked() && ! shared.isLocked())
    {
        skippedCount.fetch_add (1, std::memory_order_relaxed);
        return;
    }

    if (exclusive.isLocked())
    {
        resetPending.store (false);
        resetAll();
    }

    if (set != nullptr)
    {
        const auto chain = (size_t) playing.load (std::memory_order_relaxed);
        const auto& adapters = set->stereo[chain];
        const auto& bypass = set->bypass[chain];

        for (size_t i = 0; i < adapters.size(); ++i)
            if (adapters[i] != nullptr && ! (i < bypass.size() && bypass[i]))
                adapters[i]->process (buffer, midiScratch);
    }
}

void AudioPath::requestPreparation (double sampleRate, int maximumBlockSize)
{
    rate.store (sampleRate);
    block.store (maximumBlockSize);
    requested.fetch_add (1);
}

void AudioPath::applyPreparation()
{
    const SetLock::ScopedExclusive hold (spin);
    const juce::uint32 wanted = requested.load();
    if (set != nullptr)
        prepareAll (*set);
    midiScratch.ensureSize (kMidiScratchBytes);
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
}

void AudioPath::releaseAll()
{
    if (set != nullptr)
        set->forEachAdapter ([] (kelvo::StereoAdapter& adapter) { adapter.release(); });
}

void AudioPath::reset()
{
    const SetLock::ScopedTryExclusive exclusive (spin);
    if (! exclusive.isLocked())
    {
        resetPending.store (true);
        return;
    }

    resetPending.store (false);
    resetAll();
}

void AudioPath::resetAll()
{
    if (set != nullptr)
        set->forEachAdapter ([] (kelvo::StereoAdapter& adapter) { adapter.reset(); });
}

//==============================================================================
AudioPath::Taken AudioPath::takeInstances()
{
    Taken taken;
    taken.set = std::make_unique<InstanceSet>();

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
