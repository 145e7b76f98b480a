#include "KelvoFx.h"

#include "EditorSize.h"
#include "MessageThreadHold.h"
#include "PluginModule.h"
#include "SlotText.h"

#include <algorithm>

namespace kelvo::ui
{

void KelvoFx::getStateInformation (juce::MemoryBlock& destData)
{
    // Hosted plug-ins give their state on the message thread only, and the rebuilds and
    // restores that replace instances run there, each within one message. Holding the message
    // thread still (at once when this is it) means none of them is half done while the
    // states are read, and every state is written with the slot its instance belongs to.
    // The wait is bounded: the message thread may be waiting for the very host that asks.
    const MessageThreadHold messageThread (kMessageThreadWaitMs);
    const juce::ScopedLock restoring (restoreLock);

    const State state = session.snapshot();
    auto xml = Session::toXml (state);
    xml->setAttribute ("w", editorW.load());
    xml->setAttribute ("h", editorH.load());

    // The latency the host was told for the chains saved, so that a host loading the project
    // is told it again at once; a loaded session whose restore has not run yet has its own.
    const auto latency = pendingStates.has_value() ? pendingLatency : std::optional<int> (audio.latencyReported());
    if (latency.has_value())
        xml->setAttribute (kLatencyAttribute, *latency);

    if (pendingStates.has_value())
    {
        // A loaded session whose restore has not run yet: the State is already the loaded
        // one, the instances are still the old ones. The loaded states belong to it.
        for (const auto& saved : *pendingStates)
            addSlotState (*xml, saved.chain, saved.slot, saved.data);
    }
    else if (! messageThread.isHeld())
    {
        // The hosted plug-ins cannot be asked without the message thread: each slot gets the
        // state last saved for it, when it is still the slot that was saved, else the one it
        // was loaded with. Only what changed since that save is lost, and only then.
        for (int chain = 0; chain < 2; ++chain)
        {
            const auto& slots = state.chains[(size_t) chain];
            for (int i = 0; i < (int) slots.size(); ++i)
            {
                const auto last = std::find_if (lastSaved.begin(), lastSaved.end(), [&] (const LastSaved& saved)
                {
                    return saved.state.chain == chain && saved.state.slot == i && saved.key == key (slots[(size_t) i]);
                });
                if (last != lastSaved.end())
                    addSlotState (*xml, chain, i, last->state.data);
                else if (const auto& loaded = slots[(size_t) i].loadedState)
                    addSlotState (*xml, chain, i, *loaded);
            }
        }
    }
    else
    {
        lastSaved.clear();
        audio.withInstances ([&] (const InstanceSet* set)
        {
            for (int chain = 0; chain < 2; ++chain)
            {
                const auto& slots = state.chains[(size_t) chain];
                const auto& built = keys[(size_t) chain];

                for (int i = 0; i < (int) slots.size(); ++i)
                {
                    // An instance is written only for the slot it was built for: were the
                    // chain edited and its rebuild still to come, the rebuild would not keep it.
                    auto* const instance = set != nullptr && i < (int) set->inst[(size_t) chain].size()
                                             && i < built.size() && built[i] == key (slots[(size_t) i])
                                             ? set->inst[(size_t) chain][(size_t) i].get()
                                             : nullptr;
                    if (instance != nullptr)
                    {
                        juce::MemoryBlock data;
                        instance->getStateInformation (data);
                        addSlotState (*xml, chain, i, data);
                        lastSaved.push_back ({ key (slots[(size_t) i]), { chain, i, std::move (data) } });
                    }
                    // A slot without an instance (its plug-in is not installed here) keeps
                    // the state it was loaded with, for a machine that has the plug-in.
                    else if (const auto& loaded = slots[(size_t) i].loadedState)
                        addSlotState (*xml, chain, i, *loaded);
                }
            }
        });
    }

    writeSessionBlock (*xml, destData);
}

void KelvoFx::setStateInformation (const void* data, int sizeInBytes)
{
    // A block that holds no session, another plug-in's element among them, changes nothing:
    // read as one, it would reset every setting it does not name.
    const auto xml = readSessionBlock (data, sizeInBytes);
    if (xml == nullptr || ! xml->hasTagName (kSessionTag))
        return;

    // Modules nothing has tried yet are tried first, in KelvoCli; from a host's thread this
    // waits for them (bounded), so that the chains are built, and play, when this returns.
    awaitVerdicts (*xml);

    // The instances and their keys belong to the message thread; see getStateInformation.
    // When it does not answer in time, the whole load is left to it, and the host's thread
    // goes on.
    const MessageThreadHold messageThread (kMessageThreadWaitMs);
    if (! messageThread.isHeld())
    {
        post ([this, block = juce::MemoryBlock (data, (size_t) sizeInBytes)]
              { setStateInformation (block.getData(), (int) block.getSize()); });
        return;
    }

    const auto savedLatency = readSavedLatency (*xml);
    std::vector<SavedSlotState> states;
    juce::uint64 generation = 0;
    bool inPlace = false;
    {
        const juce::ScopedLock restoring (restoreLock);

        const SlotPositions positions = session.fromXml (*xml);
        // A loaded size outside the editor's limits is brought within them.
        editorW.store (juce::jlimit (kEditorMinWidth, kEditorMaxWidth, xml->getIntAttribute ("w", editorW.load())));
        editorH.store (juce::jlimit (kEditorMinHeight, kEditorMaxHeight, xml->getIntAttribute ("h", editorH.load())));
        audio.setPlaying (xml->getIntAttribute ("playing", 0) > 0 ? 1 : 0);

        states = readSlotStates (*xml, positions);
        keepLoadedStates (states);
        generation = ++restoreGeneration;  // any restore still queued is superseded
        pendingStates.reset();

        // Chains that are already built keep their instances and only take the saved
        // states, at once: a host that loads and plays straight away (a state check does)
        // hears the loaded session rather than dry audio until the message thread rebuilds.
        inPlace = builtFor (session.snapshot());
        pendingLatency.reset();
        if (! inPlace && ! juce::MessageManager::getInstance()->isThisTheMessageThread())
        {
            pendingStates = states;
            pendingLatency = savedLatency;
        }
    }

    // The chains' latency as the session saved it is the host's at once, while it loads the
    // project, rather than when the hosted plug-ins are made again (on the message thread, and
    // only once their modules have been tried): the host sets the plug-in up for it from the
    // start and is told of no change later. Chains that are built already tell their own.
    const int playing = audio.playingChain();
    if (savedLatency.has_value() && ! (inPlace && ! awaitsVerdict (playing)))
        tellLatency (playing, *savedLatency);
    else if (! inPlace)
        latencyChain = -1;  // nothing told for the loaded chains yet: their rebuild tells it

    if (inPlace)
    {
        handLoadedStatesInPlace();
        reportLatency();
    }
    else if (juce::MessageManager::getInstance()->isThisTheMessageThread())
        restore (generation);
    else
        post ([this, generation] { restore (generation); });
}

void KelvoFx::awaitVerdicts (const juce::XmlElement& xml)
{
    auto* const messages = juce::MessageManager::getInstance();
    if (messages->isThisTheMessageThread() || messages->currentThreadHasLockedMessageManager())
        return;

    // The plug-in slots the reader takes (Session::fromXml): at most six a chain, paths fit
    // for a request line; the ones the rebuild would try.
    bool asked = false;
    int chainsRead = 0;
    const ModuleSettings settings = moduleSettings();
    for (const auto* chain : xml.getChildWithTagNameIterator ("Chain"))
    {
        if (chainsRead++ >= 2)
            break;
        int taken = 0;
        for (const auto* element : chain->getChildWithTagNameIterator ("Slot"))
        {
            if (taken >= kMaxSlots)
                break;
            const int ref = element->getIntAttribute ("ref", -1);
            const Slot slot = ref >= 0 ? Session::refSlot (ref) : Slot (element->getStringAttribute ("path"), -1, {}, false);
            if (! isAcceptableSlot (slot))
                continue;
            ++taken;
            if (slot.ref >= 0)
                continue;

            const juce::File bundle = juce::File::getCurrentWorkingDirectory().getChildFile (slot.path);
            if (isRunningModule (bundle) || ! hasLoadableModule (bundle))
                continue;
            const juce::File module = vst3ModuleOf (bundle);
            const auto verdict = probes.known (module, settings);
            if (! verdict || *verdict == ModuleVerdict::toolNotStarted)
            {
                probes.request (bundle, module, settings);
                asked = true;
            }
        }
    }

    // A probe ends within its limit (and one wait step, and the kill); the margin is for the
    // child's start on a busy machine.
    if (asked)
        probes.waitUntilIdle ((int) probes.limitMs() + kMessageThreadWaitMs);
}

bool KelvoFx::builtFor (const State& state) const
{
    return audio.withInstances ([&] (const InstanceSet* set)
    {
        if (set == nullptr)
            return false;

        for (size_t chain = 0; chain < 2; ++chain)
        {
            const auto& slots = state.chains[chain];
            if (set->inst[chain].size() != slots.size() || set->bypass[chain].size() != slots.size()
                || keys[chain].size() != (int) slots.size())
                return false;

            for (size_t i = 0; i < slots.size(); ++i)
                if (keys[chain][(int) i] != key (slots[i]) || set->bypass[chain][i] != slots[i].bypass)
                    return false;
        }
        return true;
    });
}

void KelvoFx::keepLoadedStates (const std::vector<SavedSlotState>& states)
{
    // The states of an earlier load that never reached an instance are not owed any more:
    // their slots are gone with it.
    owedStates.clear();
    const juce::ScopedLock guard (session.lock);
    for (const auto& saved : states)
    {
        auto& slots = session.chains[(size_t) saved.chain];
        if (saved.slot >= 0 && saved.slot < (int) slots.size())
        {
            auto state = std::make_shared<const juce::MemoryBlock> (saved.data);
            slots[(size_t) saved.slot].loadedState = state;
            owedStates.push_back (std::move (state));
        }
    }
}

void KelvoFx::handLoadedStatesInPlace()
{
    const State state = session.snapshot();
    const juce::ScopedLock restoring (restoreLock);
    audio.changingInstances ([&] (const InstanceSet* set)
    {
        if (set == nullptr)
            return;

        // Through the adapter: a mono plug-in's twin takes the same state. A slot whose
        // module is still being tried keeps its state owed until its instance is made.
        for (size_t chain = 0; chain < 2; ++chain)
        {
            const auto& slots = state.chains[chain];
            const auto& adapters = set->stereo[chain];
            for (size_t i = 0; i < slots.size() && i < adapters.size(); ++i)
            {
                const auto& loaded = slots[i].loadedState;
                const auto owed = std::find (owedStates.begin(), owedStates.end(), loaded);
                if (adapters[i] == nullptr || loaded == nullptr || owed == owedStates.end())
                    continue;
                adapters[i]->setState (loaded->getData(), (int) loaded->getSize());
                owedStates.erase (owed);
            }
        }
    });
}

void KelvoFx::restore (juce::uint64 generation)
{
    {
        // From here the rebuilds below are the restore itself: they hand the loaded states.
        const juce::ScopedLock restoring (restoreLock);
        if (generation != restoreGeneration)
            return;
        pendingStates.reset();
        pendingLatency.reset();
    }

    // Nothing is reused: every instance comes new from the loaded chains, its state only
    // from the saved ones (each new instance takes its slot's).
    for (auto& built : keys)
        built.clear();

    // The hosted plug-ins' own windows go before the instances they show.
    closeSlotWindows (-1);

    // Until the rebuild below the audio path passes audio through.
    const AudioPath::Interruption outOfPlay (audio);
    audio.deleteAll();
    {
        // With both chains gone, the first rebuild would tell the host the latency of a
        // played chain B still empty: the latency is told once, for both.
        const juce::ScopedValueSetter<bool> oneReport (latencyDeferred, true);
        chainChanged (0);
        chainChanged (1);
    }
    reportLatency();
}

} // namespace kelvo::ui
