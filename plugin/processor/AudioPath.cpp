/*
 * The real-time path: process() plays the selected chain's instances in series over the block, but
 * only when one try of the spin lock succeeds. prepare(), release(), latency() and the rebuild
 * pair take the lock by spinning. A rebuild calls takeInstances(), builds the new set outside the
 * lock, then calls install(). install() prepares the new set again when the preparations counter
 * shows a prepare() made in between. reset() never waits: when the lock is busy it sets
 * resetPending, and the next block that gets the lock carries the reset out.
 */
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

    // A try, not a wait: while a rebuild or a reader holds the lock, the block passes through
    // unchanged and is counted as skipped.
    if (! spin.tryEnter())
    {
        skippedCount.fetch_add (1, std::memory_order_relaxed);
        return;
    }

    // A reset asked for while the lock was busy runs here, under the lock just got and before this
    // block is played.
    if (resetPending.exchange (false))
        resetAll();

    if (set != nullptr)
    {
        const auto chain = (size_t) playing.load (std::memory_order_relaxed);
        const auto& instances = set->inst[chain];
        const auto& bypass = set->bypass[chain];

        for (size_t i = 0; i < instances.size(); ++i)
        {
            // Null slots (plug-ins that failed to open) are passed over; a slot with no bypass
            // flag, when bypass is shorter than instances, is played.
            if (instances[i] == nullptr || (i < bypass.size() && bypass[i]))
                continue;

            // Cleared before every instance, since the previous one may have left events in it.
            midiScratch.clear();
            instances[i]->processBlock (buffer, midiScratch);
        }
    }

    spin.exit();
}

void AudioPath::prepare (double sampleRate, int maximumBlockSize)
{
    // Stored before the lock is taken, as atomics: prepareAll() and create() read them from here.
    rate.store (sampleRate);
    block.store (maximumBlockSize);

    const juce::SpinLock::ScopedLockType hold (spin);
    // For example, taken at 3 and prepared again to 4: install() sees 4 != 3 and prepares the new
    // set at the current settings.
    ++preparations;
    if (set != nullptr)
        prepareAll (*set);
    midiScratch.ensureSize (kMidiScratchBytes);
}

void AudioPath::prepareAll (const InstanceSet& instances)
{
    const double sampleRate = rate.load();
    const int maximumBlockSize = block.load();

    for (const auto& chain : instances.inst)
        for (const auto& instance : chain)
            if (instance != nullptr)
            {
                instance->setPlayConfigDetails (2, 2, sampleRate, maximumBlockSize);
                instance->prepareToPlay (sampleRate, maximumBlockSize);
            }
}

void AudioPath::release()
{
    const juce::SpinLock::ScopedLockType hold (spin);
    if (set != nullptr)
        for (const auto& chain : set->inst)
            for (const auto& instance : chain)
                if (instance != nullptr)
                    instance->releaseResources();
}

void AudioPath::reset()
{
    if (! spin.tryEnter())
    {
        resetPending.store (true);
        return;
    }

    // Cleared so that a reset left pending earlier is not carried out again by the next block.
    resetPending.store (false);
    resetAll();
    spin.exit();
}

void AudioPath::resetAll()
{
    if (set != nullptr)
        for (const auto& chain : set->inst)
            for (const auto& instance : chain)
                if (instance != nullptr)
                    instance->reset();
}

//==============================================================================
AudioPath::Taken AudioPath::takeInstances()
{
    Taken taken;
    taken.set = std::make_unique<InstanceSet>();

    const juce::SpinLock::ScopedLockType hold (spin);
    taken.preparations = preparations;
    if (set != nullptr)
        for (size_t chain = 0; chain < 2; ++chain)
        {
            // Moves only: nothing is allocated or freed under the lock.
            taken.set->inst[chain] = std::move (set->inst[chain]);
            taken.set->bypass[chain] = std::move (set->bypass[chain]);
            // The moved-from vectors are cleared so the set is surely empty, and blocks pass dry
            // until install().
            set->inst[chain].clear();
            set->bypass[chain].clear();
        }
    return taken;
}

std::unique_ptr<InstanceSet> AudioPath::install (Taken taken)
{
    const juce::SpinLock::ScopedLockType hold (spin);
    // After the swap, taken.set holds the old set, emptied by takeInstances(), which the caller
    // deletes outside the lock.
    std::swap (set, taken.set);
    if (preparations != taken.preparations)
        prepareAll (*set);
    return std::move (taken.set);
}

void AudioPath::deleteAll()
{
    const juce::SpinLock::ScopedLockType hold (spin);
    // The instances are deleted with the lock held, so no block can be playing them meanwhile.
    if (set != nullptr)
        set->clear();
    set.reset();
}

int AudioPath::latency() const
{
    const juce::SpinLock::ScopedLockType hold (spin);
    if (set == nullptr)
        return 0;

    const auto chain = (size_t) playing.load();
    const auto& instances = set->inst[chain];
    const auto& bypass = set->bypass[chain];

    int sum = 0;
    // Counts what process() plays: open instances of 64 and 128 samples, with the second bypassed,
    // give 64.
    for (size_t i = 0; i < instances.size(); ++i)
        if (instances[i] != nullptr && ! (i < bypass.size() && bypass[i]))
            sum += instances[i]->getLatencySamples();
    return sum;
}

} // namespace kelvo::ui
