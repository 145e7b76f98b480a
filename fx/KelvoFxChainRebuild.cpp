#include "KelvoFx.h"

#include "BuiltinRef.h"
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

    /** A slot left without an instance, and why. */
    KelvoFx::Hosted noInstance (KelvoFx::SlotFate fate)
    {
        KelvoFx::Hosted hosted;
        hosted.fate = fate;
        return hosted;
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
        // This very library is refused before it is looked into. Any other module is opened
        // here only once KelvoCli has opened it in a process of its own: it was tried there
        // (or is being tried now), and nothing of it is loaded here before its verdict.
        const juce::File bundle = juce::File::getCurrentWorkingDirectory().getChildFile (slot.path);
        if (isRunningModule (bundle))
            return noInstance (SlotFate::itself);
        if (! hasLoadableModule (bundle))
            return {};

        // Tried at the settings it is to be prepared at: a module may open at one rate or
        // block size and crash at another.
        const juce::File module = vst3ModuleOf (bundle);
        const ModuleSettings settings { rate, block };
        const auto verdict = probes.known (module, settings);
        // A tool that did not start said nothing of the module: any rebuild but the one that
        // reports it tries again.
        if (! verdict || (*verdict == ModuleVerdict::toolNotStarted && ! takingVerdicts))
        {
            probes.request (bundle, module, settings);
            ++probesAsked;
            Hosted checking = noInstance (SlotFate::checking);
            checking.module = module;
            checking.tried = settings;
            return checking;
        }

        switch (*verdict)
        {
            case ModuleVerdict::opens:          break;
            // Listing its types would already make a processor of it.
            case ModuleVerdict::ownClass:       return noInstance (SlotFate::itself);
            case ModuleVerdict::nothingToOpen:  return {};
            case ModuleVerdict::crashes:        return noInstance (SlotFate::crashes);
            case ModuleVerdict::endsProcess:    return noInstance (SlotFate::endsProcess);
            case ModuleVerdict::hangs:          return noInstance (SlotFate::hangs);
            case ModuleVerdict::toolNotStarted: return noInstance (SlotFate::toolNotStarted);
        }
        made.module = module;
        made.tried = settings;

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
    made.fate = SlotFate::open;
    return made;
}

void KelvoFx::chainChanged (int chain)
{
    if (chain != 0 && chain != 1)
        return;

    State state = session.snapshot();
    Chain& slots = state.chains[(size_t) chain];
    auto& chainKeys = keys[(size_t) chain];
    auto& chainModules = hostedModules[(size_t) chain];
    const ModuleSettings settings = moduleSettings();

    // From here until install() the audio path plays nothing: blocks pass dry.
    AudioPath::Taken taken = audio.takeInstances();
    InstanceSet::Instances previous = std::move (taken.set->inst[(size_t) chain]);
    InstanceSet::Adapters previousStereo = std::move (taken.set->stereo[(size_t) chain]);
    previousStereo.resize (previous.size());

    // Reuse is by position: an instance stays where the slot at its position has the key it
    // was built for; a slot that moved gets a new instance even with the same key.
    InstanceSet::Instances fresh;
    InstanceSet::Adapters freshStereo;
    std::vector<HostedModule> freshModules (slots.size());
    std::vector<kelvo::StereoAdapter*> made (slots.size(), nullptr);  // the adapters of the instances made here
    auto& chainFates = fates[(size_t) chain];
    auto& waitedFor = checkingModules[(size_t) chain];
    fresh.reserve (slots.size());
    freshStereo.reserve (slots.size());
    chainFates.assign (slots.size(), SlotFate::open);
    waitedFor.clear();
    for (size_t i = 0; i < slots.size(); ++i)
    {
        bool reusable = i < previous.size() && previous[i] != nullptr
                     && (int) i < chainKeys.size() && chainKeys[(int) i] == key (slots[i]);
        const HostedModule hostedBefore = reusable && i < chainModules.size() ? chainModules[i] : HostedModule();
        // An instance goes on only at settings its module was tried at; otherwise its state
        // waits with the slot for the next instance, made once the module has been tried.
        if (reusable && hostedBefore.module != juce::File() && ! triedAt (hostedBefore, settings))
        {
            keepStateForNextInstance (chain, i, slots[i], *previous[i]);
            reusable = false;
        }
        if (reusable)
        {
            fresh.push_back (std::move (previous[i]));
            freshStereo.push_back (std::move (previousStereo[i]));
            freshModules[i] = { hostedBefore.module, settings };
            continue;
        }

        Hosted hosted = create (slots[i]);
        chainFates[i] = hosted.fate;
        if (hosted.fate == SlotFate::checking)
            waitedFor.push_back (hosted.module);
        else if (hosted.fate == SlotFate::open && hosted.module != juce::File())
            freshModules[i] = { hosted.module, hosted.tried };
        made[i] = hosted.stereo.get();
        fresh.push_back (std::move (hosted.instance));
        freshStereo.push_back (std::move (hosted.stereo));
    }
    // Each new instance takes the state its slot was loaded with (not yet playing: no lock).
    handLoadedStates (slots, made);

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
    chainModules = std::move (freshModules);
    builtAt[(size_t) chain] = settings;

    // A slot whose module is still being tried has not failed (yet).
    for (size_t i = 0; i < slots.size(); ++i)
        if (taken.set->inst[(size_t) chain][i] == nullptr && chainFates[i] != SlotFate::checking)
            std::fputs ("KelvoFx: слот не открылся\n", stderr);
    reportRefusals (chain);
    noteModules (slots, chain);

    // The other chain keeps the flags that match its instances until it is rebuilt itself.
    auto& bypass = taken.set->bypass[(size_t) chain];
    bypass.clear();
    for (const auto& slot : slots)
        bypass.push_back (slot.bypass);

    const auto emptied = audio.install (std::move (taken));
    if (! latencyDeferred)
        reportLatency();
}

KelvoFx::SlotFate KelvoFx::slotFate (int chain, int slot) const
{
    if ((chain != 0 && chain != 1) || slot < 0 || slot >= (int) fates[(size_t) chain].size())
        return SlotFate::notOpened;
    return fates[(size_t) chain][(size_t) slot];
}

namespace
{
    /** The reason ("mod.*.why") a slot of this fate gives, or empty for one that is not
        about its module. */
    juce::String moduleReason (KelvoFx::SlotFate fate, Lang lang, juce::uint32 limitMs)
    {
        switch (fate)
        {
            case KelvoFx::SlotFate::checking:       return tr (lang, "mod.checking.why");
            case KelvoFx::SlotFate::crashes:        return tr (lang, "mod.crashes.why");
            case KelvoFx::SlotFate::endsProcess:    return tr (lang, "mod.exits.why");
            case KelvoFx::SlotFate::hangs:          return tr (lang, "mod.hangs.why", { juce::String ((limitMs + 500) / 1000) });
            case KelvoFx::SlotFate::toolNotStarted: return tr (lang, "mod.nostart.why");
            case KelvoFx::SlotFate::open:
            case KelvoFx::SlotFate::notOpened:
            case KelvoFx::SlotFate::itself:
                return {};
        }
        return {};
    }

    /** The note the window shows for a module of this fate, when it has one. */
    std::optional<ModuleNote> noteOf (KelvoFx::SlotFate fate)
    {
        switch (fate)
        {
            case KelvoFx::SlotFate::checking:       return ModuleNote::checking;
            case KelvoFx::SlotFate::crashes:        return ModuleNote::crashes;
            case KelvoFx::SlotFate::endsProcess:    return ModuleNote::endsProcess;
            case KelvoFx::SlotFate::hangs:          return ModuleNote::hangs;
            case KelvoFx::SlotFate::toolNotStarted: return ModuleNote::toolNotStarted;
            case KelvoFx::SlotFate::open:
            case KelvoFx::SlotFate::notOpened:
            case KelvoFx::SlotFate::itself:
                return std::nullopt;
        }
        return std::nullopt;
    }

    /** The fate a module's verdict gives its slot. */
    KelvoFx::SlotFate fateOf (ModuleVerdict verdict)
    {
        switch (verdict)
        {
            case ModuleVerdict::opens:         return KelvoFx::SlotFate::open;
            case ModuleVerdict::ownClass:      return KelvoFx::SlotFate::itself;
            case ModuleVerdict::nothingToOpen: return KelvoFx::SlotFate::notOpened;
            case ModuleVerdict::crashes:       return KelvoFx::SlotFate::crashes;
            case ModuleVerdict::endsProcess:   return KelvoFx::SlotFate::endsProcess;
            case ModuleVerdict::hangs:         return KelvoFx::SlotFate::hangs;
            case ModuleVerdict::toolNotStarted: return KelvoFx::SlotFate::toolNotStarted;
        }
        return KelvoFx::SlotFate::toolNotStarted;
    }

    juce::File bundleOf (const juce::String& path)
    {
        return juce::File::getCurrentWorkingDirectory().getChildFile (path);
    }
}

juce::String KelvoFx::refusalOf (int chain, int slot, Lang lang) const
{
    const SlotFate fate = slotFate (chain, slot);
    if (fate == SlotFate::itself)
        return tr (lang, "slot.self", { juce::String (slot + 1) });
    const juce::String reason = moduleReason (fate, lang, probes.limitMs());
    return reason.isEmpty() ? juce::String() : tr (lang, "slot.refused", { juce::String (slot + 1), reason });
}

void KelvoFx::reportRefusals (int chain)
{
    const auto& chainFates = fates[(size_t) chain];
    int first = -1;
    for (size_t i = 0; i < chainFates.size(); ++i)
    {
        const SlotFate fate = chainFates[i];
        if (fate == SlotFate::open || fate == SlotFate::notOpened || fate == SlotFate::checking)
            continue;
        if (first < 0)
            first = (int) i;

        const char letter = chain == 0 ? 'A' : 'B';
        if (fate == SlotFate::itself)
            std::fprintf (stderr, "KelvoFx: слот %c%d не открыт: это сам Quorvex Kelvo FX\n", letter, (int) i + 1);
        else
            std::fprintf (stderr, "KelvoFx: слот %c%d не открыт: %s\n", letter, (int) i + 1,
                          moduleReason (fate, kRussian, probes.limitMs()).toRawUTF8());
    }
    if (first < 0)
        return;

    // Until the next measurement says more; the measurement of that chain then fails with
    // the same words (slotStateArg).
    const juce::ScopedLock guard (session.lock);
    session.lastError = targetTag (chain) + ": " + refusalOf (chain, first, session.lang);
}

void KelvoFx::noteModules (const Chain& slots, int chain)
{
    const juce::ScopedLock guard (session.lock);
    ModuleNotes notes = session.moduleNotes != nullptr ? *session.moduleNotes : ModuleNotes();
    const ModuleNotes before = notes;

    // What this rebuild found: a row of the library names the bundle by its full path, a
    // slot by the path it was given.
    const auto& chainFates = fates[(size_t) chain];
    for (size_t i = 0; i < slots.size() && i < chainFates.size(); ++i)
    {
        if (slots[i].ref >= 0 || chainFates[i] == SlotFate::notOpened)
            continue;
        const juce::StringArray paths { slots[i].path, bundleOf (slots[i].path).getFullPathName() };
        for (const auto& path : paths)
        {
            if (const auto note = noteOf (chainFates[i]))
                notes[path] = *note;
            else
                notes.erase (path);
        }
    }

    // A module whose verdict came meanwhile, wherever it was named (a slot since removed, the
    // other chain), says it now.
    for (auto it = notes.begin(); it != notes.end();)
    {
        const auto verdict = it->second == ModuleNote::checking
                           ? probes.known (vst3ModuleOf (bundleOf (it->first)), moduleSettings())
                           : std::nullopt;
        if (! verdict)
        {
            ++it;
            continue;
        }
        if (const auto note = noteOf (fateOf (*verdict)))
        {
            it->second = *note;
            ++it;
        }
        else
            it = notes.erase (it);
    }

    if (notes != before)
        session.moduleNotes = std::make_shared<const ModuleNotes> (std::move (notes));
}

void KelvoFx::takeVerdicts()
{
    const ModuleSettings settings = moduleSettings();
    const juce::ScopedValueSetter<bool> reporting (takingVerdicts, true);
    for (int chain = 0; chain < 2; ++chain)
    {
        const auto& waited = checkingModules[(size_t) chain];
        const bool came = std::any_of (waited.begin(), waited.end(), [this, &settings] (const juce::File& module)
        {
            return probes.known (module, settings).has_value();
        });
        if (! came)
            continue;

        chainChanged (chain);
    }
    // The notes of modules no chain waits for any more (a slot removed meanwhile).
    noteModules ({}, 0);
}

bool KelvoFx::triedAt (const HostedModule& hosted, const ModuleSettings& settings) const
{
    return hosted.tried == settings || probes.known (hosted.module, settings) == ModuleVerdict::opens;
}

void KelvoFx::meetNewSettings()
{
    const ModuleSettings settings = moduleSettings();
    for (int chain = 0; chain < 2; ++chain)
    {
        const auto& chainModules = hostedModules[(size_t) chain];
        const bool untried = std::any_of (chainModules.begin(), chainModules.end(), [this, &settings] (const HostedModule& hosted)
        {
            return hosted.module != juce::File() && ! triedAt (hosted, settings);
        });
        const auto& chainFates = fates[(size_t) chain];
        const bool judgedElsewhere = builtAt[(size_t) chain] != settings
                                  && std::any_of (chainFates.begin(), chainFates.end(), [] (SlotFate fate) { return noteOf (fate).has_value(); });
        if (untried || judgedElsewhere)
            chainChanged (chain);
    }
}

void KelvoFx::keepStateForNextInstance (int chain, size_t slot, Slot& copied, juce::AudioPluginInstance& leaving)
{
    juce::MemoryBlock data;
    leaving.getStateInformation (data);
    if (data.isEmpty())
        return;

    // The copy the rebuild hands states by, the Session's slot that saves it meanwhile, and
    // the states owed: the slot's next instance takes it (handLoadedStates).
    auto kept = std::make_shared<const juce::MemoryBlock> (std::move (data));
    copied.loadedState = kept;
    {
        const juce::ScopedLock guard (session.lock);
        auto& slots = session.chains[(size_t) chain];
        if (slot < slots.size() && key (slots[slot]) == key (copied))
            slots[slot].loadedState = kept;
    }
    const juce::ScopedLock restoring (restoreLock);
    owedStates.push_back (std::move (kept));
}

void KelvoFx::handLoadedStates (const Chain& slots, const std::vector<kelvo::StereoAdapter*>& made)
{
    const juce::ScopedLock restoring (restoreLock);
    // A restore still to come makes every instance again: the states are for those.
    if (pendingStates.has_value() || owedStates.empty())
        return;

    for (size_t i = 0; i < slots.size() && i < made.size(); ++i)
    {
        const auto& loaded = slots[i].loadedState;
        if (made[i] == nullptr || loaded == nullptr)
            continue;
        const auto owed = std::find (owedStates.begin(), owedStates.end(), loaded);
        if (owed == owedStates.end())
            continue;
        made[i]->setState (loaded->getData(), (int) loaded->getSize());
        owedStates.erase (owed);
    }
}

} // namespace kelvo::ui
