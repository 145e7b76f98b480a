#include "KelvoFx.h"

#include "BuiltinRef.h"
#include "PluginModule.h"

#include <cstdio>

namespace kelvo::ui
{

namespace
{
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

KelvoFx::Hosted KelvoFx::create (const Slot& slot)
{
    const double rate = audio.sampleRate();
    const int block = audio.blockSize();

    Hosted made;
    std::unique_ptr<juce::AudioPluginInstance> twin;
    if (slot.ref >= 0)
        made.instance = std::make_unique<BuiltinRef> (slot.ref);
    else if (const auto type = firstTypeIn (formatManager, slot.path))
    {
        juce::String ignored;
        made.instance = formatManager.createPluginInstance (*type, rate, block, ignored);
        if (made.instance == nullptr)
            return {};

        // The chain is stereo; a mono plug-in plays dual mono, with a twin for the right
        // channel, as a DAW runs it on a stereo track.
        twin = kelvo::readyForStereo (formatManager, *type, *made.instance, rate, block);
    }
    else
        return {};

    made.stereo = std::make_unique<kelvo::StereoAdapter> (*made.instance, std::move (twin));
    made.stereo->prepare (rate, block);
    made.stereo->prime();
    return made;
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
    InstanceSet::Adapters previousStereo = std::move (taken.set->stereo[(size_t) chain]);
    previousStereo.resize (previous.size());

    // Reuse is by position: an instance stays where the slot at its position has the key it
    // was built for; a slot that moved gets a new instance even with the same key.
    InstanceSet::Instances fresh;
    InstanceSet::Adapters freshStereo;
    fresh.reserve (slots.size());
    freshStereo.reserve (slots.size());
    for (size_t i = 0; i < slots.size(); ++i)
    {
        const bool reusable = i < previous.size() && previous[i] != nullptr
                           && (int) i < chainKeys.size() && chainKeys[(int) i] == key (slots[i]);
        if (reusable)
        {
            fresh.push_back (std::move (previous[i]));
            freshStereo.push_back (std::move (previousStereo[i]));
            continue;
        }

        Hosted made = create (slots[i]);
        fresh.push_back (std::move (made.instance));
        freshStereo.push_back (std::move (made.stereo));
    }

    taken.set->inst[(size_t) chain] = std::move (fresh);
    taken.set->stereo[(size_t) chain] = std::move (freshStereo);
    // Every window of the chain closes, reused instance or not, while the instances it shows
    // still exist.
    closeSlotWindows (chain);
    // The instances not reused (each after its adapter and twin), deleted outside the lock.
    previousStereo.clear();
    previous.clear();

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
