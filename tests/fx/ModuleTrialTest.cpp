// The processor loads no plug-in module that KelvoCli has not opened first in a process of its
// own. Modules that crash, end the process or never return while they are opened (the
// fixture modules, BrokenModule.c) reach the processor as the window's library hands them
// over (a double-click), from a project, and from the developer arguments: the process goes
// on, the slot stays without an instance and says why, the library's row and the status line
// too, and nothing of the session is lost. Edits go on while a module is tried; a processor
// that goes meanwhile leaves no child behind. Each test works on copies of the bundles of its
// own, which no earlier trial in the process has seen.

#include "AudioTestSupport.h"
#include "BuiltTool.h"
#include "BundleCopy.h"
#include "DeliberateCrashes.h"
#include "KelvoFx.h"
#include "LibraryRows.h"
#include "LibraryStore.h"
#include "MessageLoop.h"
#include "ModulesTried.h"
#include "PluginDevice.h"
#include "RunningProcesses.h"
#include "ScopedEnv.h"
#include "SessionBlock.h"
#include "StderrCapture.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>

using kelvo::test::pumpUntil;
using kelvo::test::pumpUntilModulesTried;
using kelvo::ui::KelvoFx;
using kelvo::ui::ModuleNote;
using kelvo::ui::Session;
using Fate = kelvo::ui::KelvoFx::SlotFate;

namespace
{
    /** The settings a processor plays at before a host prepares it. */
    const kelvo::ui::ModuleSettings kUnprepared { 48000.0, 512 };

    /** The built KelvoCli, giving a module that never returns `limitMs`. */
    kelvo::ui::ToolSettings toolWithLimit (juce::uint32 limitMs)
    {
        auto tool = kelvo::test::builtToolSettings();
        tool.probeLimitMs = limitMs;
        return tool;
    }

    /** Copies of the fixture bundles, named for this test, in a private folder. */
    struct Bundles
    {
        kelvo::test::TempFolder temp { "kelvo-module-trial" };

        juce::File copy (const char* original, const juce::String& name) const
        {
            const juce::File made = kelvo::test::bundleCopy (juce::File (original), temp.folder, name);
            EXPECT_TRUE (kelvo::test::bundleLibrary (made).existsAsFile()) << name;
            return made;
        }
    };

    kelvo::ui::Slot slotOf (const juce::File& bundle)
    {
        return { bundle.getFullPathName(), -1, bundle.getFileNameWithoutExtension(), false };
    }

    juce::AudioPluginInstance* instance (KelvoFx& fx, int chain, int slot)
    {
        return fx.audio.withInstances ([&] (const kelvo::ui::InstanceSet* set) -> juce::AudioPluginInstance*
        {
            if (set == nullptr || slot >= (int) set->inst[(size_t) chain].size())
                return nullptr;
            return set->inst[(size_t) chain][(size_t) slot].get();
        });
    }

    std::optional<ModuleNote> noteOf (KelvoFx& fx, const juce::File& bundle)
    {
        const auto state = fx.session.snapshot();
        if (const auto* note = kelvo::ui::moduleNoteFor (state.moduleNotes.get(), bundle.getFullPathName()))
            return *note;
        return std::nullopt;
    }

    /** `input` through the processor in blocks of `block`. */
    juce::AudioBuffer<float> play (KelvoFx& fx, juce::AudioBuffer<float> input, int block = 512)
    {
        juce::MidiBuffer midi;
        for (int start = 0; start < input.getNumSamples(); start += block)
        {
            const int n = juce::jmin (block, input.getNumSamples() - start);
            juce::AudioBuffer<float> view (input.getArrayOfWritePointers(), 2, start, n);
            fx.processBlock (view, midi);
        }
        return input;
    }

    /** The KelvoRef fixture's state with model `model` chosen, as its own instance saves it. */
    juce::MemoryBlock refStateWithModel (int model)
    {
        kelvo::PluginDevice device;
        juce::String error;
        juce::MemoryBlock state;
        if (device.open (KELVO_REF_VST3, 0, 48000.0, 512, error) && device.setParam ("Model", (float) model / 6.0f))
            device.inst->getStateInformation (state);
        return state;
    }

    int modelOf (juce::AudioPluginInstance* hosted)
    {
        if (hosted != nullptr)
            for (auto* p : hosted->getParameters())
                if (p->getName (64) == "Model")
                    return (int) std::lround (6.0 * p->getValue());
        return -1;
    }

    /** A session block: chain A's plug-in slots, chain B the peaking-EQ model, and the given
        states of chain A's slots. */
    juce::MemoryBlock sessionBlock (const std::vector<juce::File>& chainA, const std::map<int, juce::MemoryBlock>& states)
    {
        juce::XmlElement session ("KelvoSession");
        auto* a = session.createNewChildElement ("Chain");
        for (const auto& bundle : chainA)
        {
            auto* slot = a->createNewChildElement ("Slot");
            slot->setAttribute ("path", bundle.getFullPathName());
            slot->setAttribute ("ref", -1);
            slot->setAttribute ("label", bundle.getFileNameWithoutExtension());
        }
        session.createNewChildElement ("Chain")->createNewChildElement ("Slot")->setAttribute ("ref", 3);
        for (const auto& [slot, data] : states)
            kelvo::ui::addSlotState (session, 0, slot, data);
        juce::MemoryBlock block;
        kelvo::ui::writeSessionBlock (session, block);
        return block;
    }

    /** The saved states of chain A in a block, by slot. */
    std::map<int, juce::MemoryBlock> savedStatesOfChainA (const juce::MemoryBlock& block)
    {
        std::map<int, juce::MemoryBlock> states;
        const auto xml = kelvo::ui::readSessionBlock (block.getData(), (int) block.getSize());
        if (xml != nullptr)
            for (const auto* s : xml->getChildWithTagNameIterator ("SlotState"))
                if (s->getIntAttribute ("chain") == 0)
                    kelvo::ui::decodeBlockText (s->getStringAttribute ("data"), states[s->getIntAttribute ("slot")]);
        return states;
    }

}

TEST (ModuleTrial, BundlesDoubleClickedInTheLibraryAreTriedFirstAndTheBrokenOnesRefused)
{
    const kelvo::test::DeliberateCrashes deliberate;
    Bundles bundles;
    const juce::File crashes = bundles.copy (KELVO_MODULE_CRASHES_VST3, "Crashing Module");
    const juce::File exits = bundles.copy (KELVO_MODULE_EXITS_VST3, "Exiting Module");
    const juce::File aborts = bundles.copy (KELVO_MODULE_ABORTS_VST3, "Aborting Module");
    const juce::File hangs = bundles.copy (KELVO_MODULE_HANGS_VST3, "Hanging Module");
    const juce::File opens = bundles.copy (KELVO_REF_VST3, "Working Module");

    // The library lists them all, by their names (they carry no metadata).
    kelvo::ui::Library::Folders folders;
    folders.vst3.add (bundles.temp.folder);
    kelvo::ui::LibraryStore store (folders);
    store.requestScan();
    ASSERT_TRUE (store.waitForScanAfter (0, 60000));
    const auto list = kelvo::ui::makeLibraryList ("", kelvo::ui::kEnglish, *store.latest().entries);

    kelvo::test::TempFolder work { "kelvo-module-trial" };
    KelvoFx fx (toolWithLimit (2000), work.folder);
    {
        const juce::ScopedLock guard (fx.session.lock);
        fx.session.lang = kelvo::ui::kEnglish;
    }

    // A double-click appends the row's slot to the focused chain; each returns at once, the
    // module not touched: it is being tried. (The next edit's rebuild may already find a
    // verdict in.)
    kelvo::test::StderrCapture capture;
    std::map<juce::String, int> position;
    for (const auto& slot : *list.slots)
        if (slot.ref < 0)
        {
            SCOPED_TRACE (slot.path);
            const int at = (int) fx.session.snapshot().chains[0].size();
            position[slot.path] = at;
            fx.session.insertSlot (fx.session.snapshot().target, kelvo::ui::kMaxSlots, slot);
            EXPECT_EQ (fx.slotFate (0, at), Fate::checking);
            EXPECT_EQ (instance (fx, 0, at), nullptr);
            EXPECT_EQ (noteOf (fx, juce::File (slot.path)), ModuleNote::checking);
        }
    ASSERT_EQ (position.size(), 5u);

    ASSERT_TRUE (pumpUntilModulesTried (fx));
    const std::string said = capture.text();

    const struct
    {
        juce::File bundle;
        Fate fate;
        std::optional<ModuleNote> note;
        std::string line;  // on standard error, after "слот A<n> не открыт: "
    } cases[] {
        { crashes, Fate::crashes, ModuleNote::crashes, "модуль падает при открытии (проверено в отдельном процессе)" },
        { exits, Fate::endsProcess, ModuleNote::endsProcess, "модуль завершает процесс при открытии (проверено в отдельном процессе)" },
        { aborts, Fate::endsProcess, ModuleNote::endsProcess, "модуль завершает процесс при открытии (проверено в отдельном процессе)" },
        { hangs, Fate::hangs, ModuleNote::hangs, "модуль не открылся за 2 с (проверено в отдельном процессе)" },
        { opens, Fate::open, std::nullopt, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bundle.getFullPathName());
        const int at = position[c.bundle.getFullPathName()];
        EXPECT_EQ (fx.slotFate (0, at), c.fate);
        EXPECT_EQ (instance (fx, 0, at) != nullptr, c.fate == Fate::open);
        EXPECT_EQ (noteOf (fx, c.bundle), c.note);

        // A measurement of the chain fails at once, saying why, rather than hand it to the tool.
        juce::String error;
        const juce::String arg = fx.slotStateArg (0, at, error);
        if (c.fate == Fate::open)
        {
            EXPECT_EQ (error, "");
            EXPECT_TRUE (arg.startsWith ("::state=")) << arg;
        }
        else
        {
            EXPECT_EQ (arg, "");
            EXPECT_TRUE (error.startsWith ("slot " + juce::String (at + 1) + " not opened: the module ")) << error;
            const std::string line = "KelvoFx: слот A" + std::to_string (at + 1) + " не открыт: " + c.line + "\n";
            EXPECT_NE (said.find (line), std::string::npos) << said;
        }
    }

    // The status line names the first refused slot in the window's language.
    const auto state = fx.session.snapshot();
    EXPECT_TRUE (state.lastError.startsWith ("A: slot ") && state.lastError.contains (" not opened: the module "))
        << state.lastError;

    // The module that opened plays (the fixture's default model, the -6 dB gain).
    const auto input = kelvo::test::testSignal (2048);
    EXPECT_TRUE (kelvo::test::sameSamples (play (fx, input), kelvo::test::throughModels ({ 0 }, input, 48000.0, 512)));

    // Each verdict is kept: the same bundles again, in chain B, are judged at once.
    for (const auto& c : cases)
    {
        fx.session.insertSlot (1, kelvo::ui::kMaxSlots, slotOf (c.bundle));
        const int at = (int) fx.session.snapshot().chains[1].size() - 1;
        EXPECT_EQ (fx.slotFate (1, at), c.fate) << c.bundle.getFullPathName();
    }
}

TEST (ModuleTrial, AProjectNamingBrokenModulesLoadsWithEveryStateKeptAndGivenToItsInstanceWhenMade)
{
    const kelvo::test::DeliberateCrashes deliberate;
    Bundles bundles;
    const juce::File crashes = bundles.copy (KELVO_MODULE_CRASHES_VST3, "Project Crashing");
    const juce::File opens = bundles.copy (KELVO_REF_VST3, "Project Working");
    const juce::File exits = bundles.copy (KELVO_MODULE_EXITS_VST3, "Project Exiting");

    const juce::MemoryBlock crashState ("a state for a machine where it opens", 36);
    const juce::MemoryBlock refState = refStateWithModel (3);
    ASSERT_FALSE (refState.isEmpty());

    kelvo::test::TempFolder work { "kelvo-module-trial" };
    KelvoFx fx (toolWithLimit (60000), work.folder);
    fx.prepareToPlay (48000.0, 512);

    // The host hands the project over on the message thread: the load returns at once.
    const auto block = sessionBlock ({ crashes, opens, exits }, { { 0, crashState }, { 1, refState } });
    fx.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (fx.slotFate (0, 1), Fate::checking);

    // Saved before the modules are tried: every state is still there, with its slot.
    auto saved = savedStatesOfChainA ([&] { juce::MemoryBlock b; fx.getStateInformation (b); return b; }());
    EXPECT_EQ (saved[0], crashState);
    EXPECT_EQ (saved[1], refState);

    ASSERT_TRUE (pumpUntilModulesTried (fx));
    EXPECT_EQ (fx.slotFate (0, 0), Fate::crashes);
    EXPECT_EQ (fx.slotFate (0, 1), Fate::open);
    EXPECT_EQ (fx.slotFate (0, 2), Fate::endsProcess);

    // The instance made once its module was tried took the state its slot was loaded with.
    EXPECT_EQ (modelOf (instance (fx, 0, 1)), 3);
    const auto input = kelvo::test::testSignal (2048);
    EXPECT_TRUE (kelvo::test::sameSamples (play (fx, input), kelvo::test::throughModels ({ 3 }, input, 48000.0, 512)));

    // Saved again: the refused slot keeps its loaded state for a machine where it opens.
    saved = savedStatesOfChainA ([&] { juce::MemoryBlock b; fx.getStateInformation (b); return b; }());
    EXPECT_EQ (saved.size(), 2u);
    EXPECT_EQ (saved[0], crashState);
    EXPECT_EQ (modelOf (instance (fx, 0, 1)), 3);
}

TEST (ModuleTrial, AHostThreadThatLoadsAProjectOrMakesTheProcessorFindsItsModulesTriedWhenItReturns)
{
    const kelvo::test::DeliberateCrashes deliberate;
    Bundles bundles;
    const juce::File opens = bundles.copy (KELVO_REF_VST3, "Host Working");
    const juce::File crashes = bundles.copy (KELVO_MODULE_CRASHES_VST3, "Host Crashing");
    const juce::File devOpens = bundles.copy (KELVO_REF_VST3, "Developer Working");
    const juce::File devCrashes = bundles.copy (KELVO_MODULE_CRASHES_VST3, "Developer Crashing");

    // A project loaded from the host's thread: when the call returns the modules it names are
    // tried, so the restore it posted builds them at once.
    kelvo::test::TempFolder work { "kelvo-module-trial" };
    {
        KelvoFx fx (toolWithLimit (60000), work.folder);
        bool knownOnReturn = false;
        kelvo::test::onHostThread ([&]
        {
            const auto block = sessionBlock ({ opens, crashes }, {});
            fx.setStateInformation (block.getData(), (int) block.getSize());
            knownOnReturn = fx.moduleProbes().known (kelvo::test::bundleLibrary (opens), kUnprepared).has_value()
                         && fx.moduleProbes().known (kelvo::test::bundleLibrary (crashes), kUnprepared).has_value();
        });
        EXPECT_TRUE (knownOnReturn);
        ASSERT_TRUE (pumpUntil ([&] { return instance (fx, 0, 0) != nullptr; }));
        EXPECT_EQ (fx.slotFate (0, 1), Fate::crashes);
    }

    // The developer arguments of a processor made on the host's thread (as a DAW, or KelvoCli
    // hosting the plug-in, makes it): its chains play when the constructor returns.
    const kelvo::test::ScopedEnv devArgs ("KELVO_DEV_ARGS", ("--a=" + devOpens.getFullPathName() + "|--a="
                                                                   + devCrashes.getFullPathName() + "|--a=ref#0").toRawUTF8());
    std::unique_ptr<KelvoFx> fx;
    bool builtOnReturn = false;
    kelvo::test::onHostThread ([&]
    {
        fx = std::make_unique<KelvoFx> (toolWithLimit (60000), work.folder);
        builtOnReturn = fx->audio.withInstances ([] (const kelvo::ui::InstanceSet* set)
        {
            return set != nullptr && set->inst[0].size() == 3 && set->inst[0][0] != nullptr && set->inst[0][1] == nullptr
                && set->inst[0][2] != nullptr;
        });
    });
    EXPECT_TRUE (builtOnReturn);
    EXPECT_EQ (fx->slotFate (0, 1), Fate::crashes);
    const auto input = kelvo::test::testSignal (2048);
    EXPECT_TRUE (kelvo::test::sameSamples (play (*fx, input), kelvo::test::throughModels ({ 0, 0 }, input, 48000.0, 512)));
}

TEST (ModuleTrial, ChainEditsGoOnWhileAModuleIsTried)
{
    const kelvo::test::DeliberateCrashes deliberate;
    Bundles bundles;
    const juce::File hangs = bundles.copy (KELVO_MODULE_HANGS_VST3, "Slow To Judge");
    const juce::File crashes = bundles.copy (KELVO_MODULE_CRASHES_VST3, "Removed Meanwhile");

    kelvo::test::TempFolder work { "kelvo-module-trial" };
    KelvoFx fx (toolWithLimit (2000), work.folder);
    fx.prepareToPlay (48000.0, 512);

    fx.session.insertSlot (0, 0, slotOf (hangs));
    ASSERT_TRUE (kelvo::test::waitForProcessNaming (hangs.getFullPathName()));

    // While the module is held in its trial, the chain is edited and plays what it can.
    fx.session.insertSlot (0, 0, Session::refSlot (0));
    EXPECT_EQ (fx.slotFate (0, 0), Fate::open);
    EXPECT_EQ (fx.slotFate (0, 1), Fate::checking);
    auto* const gain = instance (fx, 0, 0);
    ASSERT_NE (gain, nullptr);
    const auto input = kelvo::test::testSignal (2048);
    EXPECT_TRUE (kelvo::test::sameSamples (play (fx, input), kelvo::test::throughModels ({ 0 }, input, 48000.0, 512)));

    // A slot removed before its verdict: the library's row still learns it.
    fx.session.insertSlot (1, 0, slotOf (crashes));
    EXPECT_EQ (noteOf (fx, crashes), ModuleNote::checking);
    fx.session.removeSlot (1, 0);

    ASSERT_TRUE (pumpUntilModulesTried (fx));
    EXPECT_EQ (fx.slotFate (0, 1), Fate::hangs);
    EXPECT_EQ (instance (fx, 0, 0), gain);  // the verdict's rebuild keeps what was there
    EXPECT_FALSE (kelvo::test::anyProcessNaming (hangs.getFullPathName()));
    ASSERT_TRUE (pumpUntil ([&] { return noteOf (fx, crashes) == ModuleNote::crashes; }));
    EXPECT_TRUE (fx.session.snapshot().chains[1].empty());
}

TEST (ModuleTrial, AProcessorGoneWhileAModuleIsTriedLeavesNoChildAndNeverWaitsForIt)
{
    Bundles bundles;
    const juce::File hangs = bundles.copy (KELVO_MODULE_HANGS_VST3, "Never Judged");

    kelvo::test::TempFolder work { "kelvo-module-trial" };
    // A limit beyond the test: only the processor's end ends the trial.
    auto fx = std::make_unique<KelvoFx> (toolWithLimit (3600000), work.folder);
    fx->session.insertSlot (0, 0, slotOf (hangs));
    ASSERT_TRUE (kelvo::test::waitForProcessNaming (hangs.getFullPathName()));

    fx->releaseResources();
    fx.reset();
    EXPECT_FALSE (kelvo::test::anyProcessNaming (hangs.getFullPathName()));
    ASSERT_TRUE (kelvo::test::pumpPosted());  // a verdict notice, were one queued, finds nothing
}

TEST (ModuleTrial, AModuleFileThatChangedIsTriedAgain)
{
    Bundles bundles;
    const juce::File module = bundles.copy (KELVO_REF_VST3, "Rebuilt Module");

    kelvo::test::TempFolder work { "kelvo-module-trial" };
    KelvoFx fx (toolWithLimit (60000), work.folder);
    fx.session.insertSlot (0, 0, slotOf (module));
    ASSERT_TRUE (pumpUntilModulesTried (fx));
    ASSERT_EQ (fx.slotFate (0, 0), Fate::open);

    // Rebuilt in place: the same path, another file. Tried again before it is loaded, and
    // refused for what it is now.
    // (Renamed into place, as a build or an installer replaces it: the file the loaded
    // instance maps stays as it was.)
    const juce::File library = kelvo::test::bundleLibrary (module);
    const juce::File next = library.getSiblingFile ("next.so");
    ASSERT_TRUE (kelvo::test::bundleLibrary (juce::File (KELVO_MODULE_EXITS_VST3)).copyFileTo (next));
    ASSERT_TRUE (next.moveFileTo (library));
    fx.session.insertSlot (1, 0, slotOf (module));
    EXPECT_EQ (fx.slotFate (1, 0), Fate::checking);
    ASSERT_TRUE (pumpUntilModulesTried (fx));
    EXPECT_EQ (fx.slotFate (1, 0), Fate::endsProcess);
    EXPECT_NE (instance (fx, 0, 0), nullptr);  // the instance made before stays
}

namespace
{
    /** `input` at half its level: what the quirky fixture modules play (QuirkyModule.c). */
    juce::AudioBuffer<float> halved (juce::AudioBuffer<float> input)
    {
        input.applyGain (0.5f);
        return input;
    }
}

TEST (ModuleTrial, NewSettingsReachNoInstanceWhoseModuleWasNotTriedAtThemAndTheRestPlaysMeanwhile)
{
    const kelvo::test::DeliberateCrashes deliberate;
    Bundles bundles;
    const juce::File at96k = bundles.copy (KELVO_QUIRK_CRASHES_AT_96K_VST3, "Fine Until 96k");
    const juce::File model = bundles.copy (KELVO_REF_VST3, "Keeps Its Model");

    kelvo::test::TempFolder work { "kelvo-module-trial" };
    KelvoFx fx (toolWithLimit (60000), work.folder);
    fx.prepareToPlay (48000.0, 512);
    {
        const juce::ScopedLock guard (fx.session.lock);
        fx.session.lang = kelvo::ui::kEnglish;
    }

    // Chain A: the module that crashes at 96 kHz, then the gain model; chain B the reference
    // fixture set to the peaking EQ.
    fx.session.insertSlot (0, 0, slotOf (at96k));
    fx.session.insertSlot (0, 1, Session::refSlot (0));
    fx.session.insertSlot (1, 0, slotOf (model));
    ASSERT_TRUE (pumpUntilModulesTried (fx));
    ASSERT_EQ (fx.slotFate (0, 0), Fate::open);
    ASSERT_EQ (fx.slotFate (1, 0), Fate::open);
    const juce::MemoryBlock eq = refStateWithModel (3);
    instance (fx, 1, 0)->setStateInformation (eq.getData(), (int) eq.getSize());
    ASSERT_EQ (modelOf (instance (fx, 1, 0)), 3);

    const auto input = kelvo::test::testSignal (4096);
    EXPECT_TRUE (kelvo::test::sameSamples (play (fx, input), kelvo::test::throughModels ({ 0 }, halved (input), 48000.0, 512)));

    // The host moves to 96 kHz, from the message thread: nothing waits. The module was never
    // tried there, so its instance leaves before the new settings reach the chain; the gain
    // model plays on meanwhile, at the new settings.
    fx.prepareToPlay (96000.0, 512);
    EXPECT_EQ (fx.slotFate (0, 0), Fate::checking);
    EXPECT_EQ (instance (fx, 0, 0), nullptr);
    EXPECT_TRUE (kelvo::test::sameSamples (play (fx, input), kelvo::test::throughModels ({ 0 }, input, 96000.0, 512)));

    // Tried there, it crashes: refused, and this process, which would have prepared it, lives.
    ASSERT_TRUE (pumpUntilModulesTried (fx));
    EXPECT_EQ (fx.slotFate (0, 0), Fate::crashes);
    EXPECT_EQ (instance (fx, 0, 0), nullptr);
    EXPECT_EQ (noteOf (fx, at96k), ModuleNote::crashes);
    EXPECT_TRUE (fx.session.snapshot().lastError.startsWith ("A: slot 1 not opened: the module crashes")) << fx.session.snapshot().lastError;
    EXPECT_TRUE (kelvo::test::sameSamples (play (fx, input), kelvo::test::throughModels ({ 0 }, input, 96000.0, 512)));

    // The reference fixture, tried again at 96 kHz as well, opens there with the state its
    // instance had: nothing of it is lost on the way.
    EXPECT_EQ (fx.slotFate (1, 0), Fate::open);
    EXPECT_EQ (modelOf (instance (fx, 1, 0)), 3);

    // Back at 48 kHz, where the verdicts are known: the module opens again at once (a probe
    // would leave it without an instance until its verdict).
    fx.prepareToPlay (48000.0, 512);
    EXPECT_EQ (fx.slotFate (0, 0), Fate::open);
    EXPECT_TRUE (kelvo::test::sameSamples (play (fx, input), kelvo::test::throughModels ({ 0 }, halved (input), 48000.0, 512)));
    EXPECT_EQ (modelOf (instance (fx, 1, 0)), 3);
}

TEST (ModuleTrial, AHostThreadThatPreparesAtNewSettingsFindsTheModulesTriedAtThemWhenItReturns)
{
    const kelvo::test::DeliberateCrashes deliberate;
    Bundles bundles;
    const juce::File atBlock64 = bundles.copy (KELVO_QUIRK_CRASHES_AT_BLOCK_64_VST3, "Fine Until Short Blocks");
    const juce::File prints = bundles.copy (KELVO_QUIRK_PRINTS_VST3, "Chatty But Fine");

    kelvo::test::TempFolder work { "kelvo-module-trial" };
    KelvoFx fx (toolWithLimit (60000), work.folder);
    fx.session.insertSlot (0, 0, slotOf (atBlock64));
    fx.session.insertSlot (0, 1, slotOf (prints));
    fx.session.insertSlot (0, 2, Session::refSlot (0));
    kelvo::test::StderrCapture capture;  // what the chatty module prints
    ASSERT_TRUE (pumpUntilModulesTried (fx));
    ASSERT_EQ (fx.slotFate (0, 0), Fate::open);
    ASSERT_EQ (fx.slotFate (0, 1), Fate::open);

    // A host's thread prepares at 64-sample blocks: when the call returns, both modules have
    // been tried at them and the chains rebuilt; the one that crashes there is refused.
    kelvo::test::onHostThread ([&] { fx.prepareToPlay (48000.0, 64); });
    ASSERT_TRUE (kelvo::test::pumpPosted());
    EXPECT_EQ (fx.slotFate (0, 0), Fate::crashes);
    EXPECT_EQ (fx.slotFate (0, 1), Fate::open);
    capture.text();

    const auto input = kelvo::test::testSignal (2048);
    EXPECT_TRUE (kelvo::test::sameSamples (play (fx, input, 64), kelvo::test::throughModels ({ 0 }, halved (input), 48000.0, 64)));
}

TEST (ModuleTrial, AToolThatDidNotStartRefusesNothingForGoodAndIsTriedAgainAtTheNextRebuild)
{
    Bundles bundles;
    const juce::File module = bundles.copy (KELVO_REF_VST3, "Waits For The Tool");
    kelvo::test::TempFolder tools { "kelvo-module-trial" };
    const juce::File tool = tools.folder.getChildFile ("KelvoCli");

    kelvo::test::TempFolder work { "kelvo-module-trial" };
    auto settings = toolWithLimit (60000);
    settings.program = tool;  // not there yet
    KelvoFx fx (settings, work.folder);
    {
        const juce::ScopedLock guard (fx.session.lock);
        fx.session.lang = kelvo::ui::kEnglish;
    }

    kelvo::test::StderrCapture capture;
    fx.session.insertSlot (0, 0, slotOf (module));
    ASSERT_TRUE (pumpUntilModulesTried (fx));
    const std::string said = capture.text();

    // The slot says the tool did not start, in its row, the status line and on standard error.
    EXPECT_EQ (fx.slotFate (0, 0), Fate::toolNotStarted);
    EXPECT_EQ (instance (fx, 0, 0), nullptr);
    EXPECT_EQ (noteOf (fx, module), ModuleNote::toolNotStarted);
    EXPECT_EQ (kelvo::ui::moduleNoteWord (kelvo::ui::kEnglish, ModuleNote::toolNotStarted), "KelvoCli not started");
    EXPECT_EQ (fx.session.snapshot().lastError,
               "A: slot 1 not opened: the module was not tried: KelvoCli did not start (tried again at the next change)");
    EXPECT_NE (said.find ("KelvoFx: слот A1 не открыт: модуль не проверен: KelvoCli не запустился"), std::string::npos) << said;

    // Nothing more is tried of itself: the report's own rebuild asks for no probe again.
    ASSERT_TRUE (fx.moduleProbes().waitUntilIdle (60000));
    ASSERT_TRUE (kelvo::test::pumpPosted());
    EXPECT_EQ (fx.slotFate (0, 0), Fate::toolNotStarted);

    // The tool is back: the next edit of the chain tries the module, which opens.
    ASSERT_TRUE (juce::File (kelvo::test::cliPath()).copyFileTo (tool));
    ASSERT_EQ (::chmod (tool.getFullPathName().toRawUTF8(), 0755), 0);
    fx.session.insertSlot (0, 1, Session::refSlot (0));
    EXPECT_EQ (fx.slotFate (0, 0), Fate::checking);
    ASSERT_TRUE (pumpUntilModulesTried (fx));
    EXPECT_EQ (fx.slotFate (0, 0), Fate::open);
    EXPECT_FALSE (noteOf (fx, module).has_value());
    const auto input = kelvo::test::testSignal (2048);
    EXPECT_TRUE (kelvo::test::sameSamples (play (fx, input), kelvo::test::throughModels ({ 0, 0 }, input, 48000.0, 512)));
}
