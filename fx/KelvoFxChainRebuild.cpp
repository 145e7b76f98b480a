#include "KelvoFx.h"

#include "BuiltinRef.h"
#include "OwnPluginClass.h"
#include "PluginModule.h"
#include "TextTable.h"

#include <algorithm>
#include <cstdio>

namespace kelvo::ui
{

namespace
{
    /** How many plug-in instances this thread is making for slots right now. A processor of
        this library made meanwhile is one of them, hosted by another (directly, or inside a
        plug-in that hosts plug-ins itself). */
    thread_local int instancesBeingMade = 0;

    struct MakingInstance
    {
        MakingInstance() { ++instancesBeingMade; }
        ~MakingInstance() { --instancesBeingMade; }
        MakingInstance (const MakingInstance&) = delete;
        MakingInstance& operator= (const MakingInstance&) = delete;
    };

    /** The first plug-in type that any format finds in `bundle`, when there is one. The
        caller has made sure its module is a regular file. */
    std::unique_ptr<juce::PluginDescription> firstTypeIn (juce::AudioPluginFormatManager& formats, const juce::File& bundle)
    {
        const juce::String file = bundle.getFullPathName();
        juce::OwnedArray<juce::PluginDescription> types;
        for (auto* format : formats.getFormats())
            if (format->fileMightContainThisPluginType (file))
                format->findAllTypesForFile (types, file);

        if (types.isEmpty())
            return nullptr;
        return std::unique_ptr<juce::PluginDescription> (types.removeAndReturn (0));
    }
}

bool KelvoFx::makingHostedInstance()
{
    return instancesBeingMade > 0;
}

KelvoFx::Hosted KelvoFx::create (const Slot& slot)
{
    const double rate = audio.sampleRate();
    const int block = audio.blockSize();

    Hosted made;
    std::unique_ptr<juce::AudioPluginInstance> twin;
    if (slot.ref >= 0)
        made.instance = std::make_unique<BuiltinRef> (slot.ref);
    else
    {
        // This very library is refused before it is looked into, a copy of it (the same
        // class in another file) before the framework makes anything of it: listing its
        // types would already make a processor.
        const juce::File bundle = juce::File::getCurrentWorkingDirectory().getChildFile (slot.path);
        if (isRunningModule (bundle))
            return { {}, {}, true };
        if (! hasLoadableModule (bundle))
            return {};
        const kelvo::PluginModuleClasses classes (vst3ModuleOf (bundle));
        if (classes.holdsOwnClass())
            return { {}, {}, true };

        const MakingInstance making;
        const auto type = firstTypeIn (formatManager, bundle);
        if (type == nullptr)
            return {};

        juce::String ignored;
        made.instance = formatManager.createPluginInstance (*type, rate, block, ignored);
        if (made.instance == nullptr)
            return {};

        // The chain is stereo; a mono plug-in plays dual mono, with a twin for the right
        // channel, as a DAW runs it on a stereo track.
        twin = kelvo::readyForStereo (formatManager, *type, *made.instance, rate, block);
    }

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
    auto& refused = refusedItself[(size_t) chain];
    fresh.reserve (slots.size());
    freshStereo.reserve (slots.size());
    refused.assign (slots.size(), false);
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
        refused[i] = made.itself;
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
    reportRefusals (chain);

    // The other chain keeps the flags that match its instances until it is rebuilt itself.
    auto& bypass = taken.set->bypass[(size_t) chain];
    bypass.clear();
    for (const auto& slot : slots)
        bypass.push_back (slot.bypass);

    const auto emptied = audio.install (std::move (taken));
    reportLatency();
}

juce::String KelvoFx::refusalOf (int chain, int slot, Lang lang) const
{
    if ((chain != 0 && chain != 1) || slot < 0 || slot >= (int) refusedItself[(size_t) chain].size()
        || ! refusedItself[(size_t) chain][(size_t) slot])
        return {};
    return tr (lang, "slot.self", { juce::String (slot + 1) });
}

void KelvoFx::reportRefusals (int chain)
{
    const auto& refused = refusedItself[(size_t) chain];
    const auto first = std::find (refused.begin(), refused.end(), true);
    if (first == refused.end())
        return;

    for (size_t i = 0; i < refused.size(); ++i)
        if (refused[i])
            std::fprintf (stderr, "KelvoFx: слот %c%d не открыт: это сам Quorvex Kelvo FX\n", chain == 0 ? 'A' : 'B', (int) i + 1);

    // Until the next measurement says more; the measurement of that chain then fails with
    // the same words (slotStateArg).
    const juce::ScopedLock guard (session.lock);
    session.lastError = targetTag (chain) + ": " + refusalOf (chain, (int) (first - refused.begin()), session.lang);
}

} // namespace kelvo::ui
