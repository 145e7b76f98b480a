#include "KelvoFx.h"

#include "BuiltinRef.h"
#include "PluginModule.h"

#include <cstdio>

namespace kelvo::ui
{

namespace
{
    /** Measurements and the audio path drive the main stereo path only: side-chains and
        extra outputs stay off. */
    void disableExtraBuses (juce::AudioPluginInstance& instance)
    {
        for (const bool isInput : { true, false })
            for (int bus = instance.getBusCount (isInput) - 1; bus > 0; --bus)
                instance.getBus (isInput, bus)->enable (false);
    }

    /** The framework's VST3 hosting sizes an instance's channel maps during its first
        block. One block of silence here, on the calling thread, makes that allocation before
        the instance reaches the audio thread; the reset that follows leaves the instance as
        it was before the block. */
    void primeForAudioThread (juce::AudioPluginInstance& instance, int block)
    {
        const int channels = juce::jmax (2, instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
        juce::AudioBuffer<float> silence (channels, juce::jmax (1, block));
        silence.clear();
        juce::MidiBuffer midi;
        instance.processBlock (silence, midi);
        instance.reset();
    }

    /** The first plug-in type that any format finds in `path`, when there is one. */
    std::unique_ptr<juce::PluginDescription> firstTypeIn (juce::AudioPluginFormatManager& formats, const juce::String& path)
    {
        const juce::String file = juce::File::getCurrentWorkingDirectory().getChildFile (path).getFullPathName();
        if (! hasLoadableModule (juce::File (file)))
            return nullptr;

        juce::OwnedArray<juce::PluginDescription> types;
        for (auto* format : formats.getFormats())
            if (format->fileMightContainThisPluginType (file))
                format->findAllTypesForFile (types, file);

        if (types.isEmpty())
            return nullptr;
        return std::unique_ptr<juce::PluginDescription> (types.removeAndReturn (0));
    }
}

std::unique_ptr<juce::AudioPluginInstance> KelvoFx::create (const Slot& slot)
{
    const double rate = audio.sampleRate();
    const int block = audio.blockSize();

    std::unique_ptr<juce::AudioPluginInstance> instance;
    if (slot.ref >= 0)
        instance = std::make_unique<BuiltinRef> (slot.ref);
    else if (const auto type = firstTypeIn (formatManager, slot.path))
    {
        juce::String ignored;
        instance = formatManager.createPluginInstance (*type, rate, block, ignored);
        if (instance == nullptr)
            return nullptr;

        disableExtraBuses (*instance);
        instance->setPlayConfigDetails (2, 2, rate, block);
        instance->prepareToPlay (rate, block);
        primeForAudioThread (*instance, block);
        return instance;
    }

    if (instance != nullptr)
    {
        instance->setPlayConfigDetails (2, 2, rate, block);
        instance->prepareToPlay (rate, block);
    }
    return instance;
}

void KelvoFx::chainChanged (int chain)
{
    if (chain != 0 && chain != 1)
        return;

    const State state = session.snapshot();
    const Chain& slots = state.chains[(size_t) chain];
    auto& chainKeys = keys[(size_t) chain];

    // From here until install() the audio path plays nothing: blocks pass dry.
    AudioPath::Taken taken = audio.takeInstances();
    InstanceSet::Instances previous = std::move (taken.set->inst[(size_t) chain]);

    // Reuse is by position: an instance stays where the slot at its position has the key it
    // was built for; a slot that moved gets a new instance even with the same key.
    InstanceSet::Instances fresh;
    fresh.reserve (slots.size());
    for (size_t i = 0; i < slots.size(); ++i)
    {
        const bool reusable = i < previous.size() && previous[i] != nullptr
                           && (int) i < chainKeys.size() && chainKeys[(int) i] == key (slots[i]);
        fresh.push_back (reusable ? std::move (previous[i]) : create (slots[i]));
    }

    taken.set->inst[(size_t) chain] = std::move (fresh);
    // Every window of the chain closes, reused instance or not, while the instances it shows
    // still exist.
    closeSlotWindows (chain);
    previous.clear();  // the instances not reused, deleted outside the lock

    chainKeys.clear();
    for (const auto& slot : slots)
        chainKeys.add (key (slot));

    for (const auto& instance : taken.set->inst[(size_t) chain])
        if (instance == nullptr)
            std::fputs ("KelvoFx: слот не открылся\n", stderr);

    // The other chain keeps the flags that match its instances until it is rebuilt itself.
    auto& bypass = taken.set->bypass[(size_t) chain];
    bypass.clear();
    for (const auto& slot : slots)
        bypass.push_back (slot.bypass);

    const auto emptied = audio.install (std::move (taken));
    reportLatency();
}

} // namespace kelvo::ui
