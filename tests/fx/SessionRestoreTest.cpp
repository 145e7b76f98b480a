// The processor's saved session in the host's project: saving and restoring both chains
// with the hosted plug-ins' states, from the message thread and from other threads, while a
// restore or a rebuild is still to come, and blocks that must change nothing.

#include "AudioTestSupport.h"
#include "BuiltTool.h"
#include "KelvoFx.h"
#include "MessageLoop.h"
#include "ModulesTried.h"
#include "PlannerFakes.h"
#include "StderrCapture.h"
#include "TempFolder.h"
#include "ThirdPartyPlugins.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using kelvo::test::onHostThread;
using kelvo::test::pumpPosted;
using kelvo::test::pumpUntil;
using kelvo::ui::KelvoFx;
using kelvo::ui::Session;
using kelvo::ui::Slot;

namespace
{
    Slot pluginSlot (const juce::String& path)
    {
        Slot slot;
        slot.path = path;
        slot.label = juce::File (path).getFileNameWithoutExtension();
        return slot;
    }

    const Slot kRef = pluginSlot (KELVO_REF_VST3);
    const Slot kFaulty = pluginSlot (KELVO_FAULTY_VST3);

    /** A processor with its work folder in a private temporary folder. */
    struct Processor
    {
        kelvo::test::TempFolder temp { "kelvo-restore-test" };
        std::unique_ptr<KelvoFx> fx = std::make_unique<KelvoFx> (kelvo::test::builtToolSettings(), temp.folder);

        Processor() { fx->prepareToPlay (48000.0, 512); }

        KelvoFx* operator->() const { return fx.get(); }

        /** Appends the slots to `chain`, as the window would, and waits until their modules
            are tried and their instances made. */
        void build (int chain, const std::vector<Slot>& slots)
        {
            for (const auto& slot : slots)
                fx->session.insertSlot (chain, 99, slot);
            EXPECT_TRUE (kelvo::test::pumpUntilModulesTried (*fx));
        }

        juce::AudioPluginInstance* instance (int chain, int slot) const
        {
            return fx->audio.withInstances ([&] (const kelvo::ui::InstanceSet* set) -> juce::AudioPluginInstance*
            {
                if (set == nullptr || slot >= (int) set->inst[(size_t) chain].size())
                    return nullptr;
                return set->inst[(size_t) chain][(size_t) slot].get();
            });
        }

        juce::MemoryBlock stateOf (int chain, int slot) const
        {
            juce::MemoryBlock state;
            if (auto* i = instance (chain, slot))
                i->getStateInformation (state);
            return state;
        }

        juce::AudioProcessorParameter* parameter (int chain, int slot, const juce::String& name) const
        {
            if (auto* i = instance (chain, slot))
                for (auto* p : i->getParameters())
                    if (p->getName (64) == name)
                        return p;
            return nullptr;
        }

        /** Chooses the KelvoRef fixture's model at (chain, slot). */
        void setModel (int chain, int slot, int model) const
        {
            auto* p = parameter (chain, slot, "Model");
            ASSERT_NE (p, nullptr);
            p->setValueNotifyingHost ((float) model / 6.0f);
        }

        int modelOf (int chain, int slot) const
        {
            auto* p = parameter (chain, slot, "Model");
            return p == nullptr ? -1 : (int) std::lround (6.0 * p->getValue());
        }

        juce::MemoryBlock save() const
        {
            juce::MemoryBlock block;
            fx->getStateInformation (block);
            return block;
        }

        void load (const juce::MemoryBlock& block) const { fx->setStateInformation (block.getData(), (int) block.getSize()); }

        /** `input` through processBlock in blocks of 512, in place. */
        juce::AudioBuffer<float> play (juce::AudioBuffer<float> input) const
        {
            juce::MidiBuffer midi;
            for (int start = 0; start < input.getNumSamples(); start += 512)
            {
                const int n = juce::jmin (512, input.getNumSamples() - start);
                juce::AudioBuffer<float> view (input.getArrayOfWritePointers(), 2, start, n);
                fx->processBlock (view, midi);
            }
            return input;
        }

        /** Everything saved that is not a hosted plug-in's state, as one text. */
        juce::String describe() const
        {
            auto xml = Session::toXml (fx->session.snapshot());
            xml->setAttribute ("w", fx->editorW.load());
            xml->setAttribute ("h", fx->editorH.load());
            xml->setAttribute ("heard", fx->audio.playingChain());
            return xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
        }
    };

    /** The "SlotState" elements of a block as "chain:slot" with the decoded bytes. */
    std::vector<std::pair<juce::String, juce::MemoryBlock>> slotStates (const juce::MemoryBlock& block)
    {
        std::vector<std::pair<juce::String, juce::MemoryBlock>> states;
        const auto xml = kelvo::ui::readSessionBlock (block.getData(), (int) block.getSize());
        if (xml == nullptr)
            return states;
        for (const auto* s : xml->getChildWithTagNameIterator ("SlotState"))
        {
            juce::MemoryBlock data;
            kelvo::ui::decodeBlockText (s->getStringAttribute ("data"), data);
            states.emplace_back (s->getStringAttribute ("chain") + ":" + s->getStringAttribute ("slot"), std::move (data));
        }
        return states;
    }

    juce::String slotsOf (const juce::MemoryBlock& block)
    {
        juce::StringArray list;
        for (const auto& s : slotStates (block))
            list.add (s.first);
        return list.joinIntoString (" ");
    }

    /** A block in the framework's wrapping around `text`. */
    juce::MemoryBlock wrapped (const juce::String& text)
    {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (text), block);
        return block;
    }
}

//==============================================================================
TEST (SessionRestore, BothChainsWithAHostedPlugInsParametersComeBackInAFreshProcessor)
{
    KELVO_REQUIRE_PLUGIN (kelvo::test::plugins::kZamEq2);
    kelvo::test::StderrCapture quiet;  // the missing plug-in's line, the third-party plug-ins' chatter

    Processor source;
    source.build (0, { pluginSlot (kelvo::test::plugins::kZamEq2), Session::refSlot (2) });
    source.build (1, { kRef, pluginSlot ("/nonexistent/Gone.vst3"), Session::refSlot (4) });
    source->session.setBypass (1, 2, true);
    ASSERT_NE (source.instance (0, 0), nullptr);
    ASSERT_NE (source.instance (1, 0), nullptr);
    ASSERT_EQ (source.instance (1, 1), nullptr);

    // Parameters away from their defaults. A hosted plug-in takes them while it processes:
    // a second of silence through each chain lets them settle, here and in the restored copy.
    juce::Random random (5);
    for (auto* p : source.instance (0, 0)->getParameters())
        if (p->isAutomatable())
            p->setValueNotifyingHost (random.nextFloat());
    source.setModel (1, 0, 3);

    const juce::AudioBuffer<float> silence (2, 48000);
    const auto settle = [&] (const Processor& p)
    {
        for (int chain : { 0, 1 })
        {
            p->setPlaying (chain);
            auto nothing = silence;
            nothing.clear();
            p.play (nothing);
        }
    };
    settle (source);

    {
        const juce::ScopedLock guard (source->session.lock);
        auto& s = source->session;
        s.mode = 5;
        s.lang = kelvo::ui::kEnglish;
        s.level = -18.0;
        s.channel = "R";
        s.playing = 1;
        s.live = false;
        s.target = 1;
        s.compare = true;   // not saved
        s.showA = false;    // not saved
    }
    source->setPlaying (1);
    source->editorW = 1400;
    source->editorH = 900;

    const auto block = source.save();
    EXPECT_EQ (slotsOf (block), "0:0 0:1 1:0 1:2");  // none for the plug-in that did not open
    EXPECT_EQ (slotStates (block)[1].second.getSize(), 0u);  // a reference model's state is empty

    Processor restored;
    restored.load (block);  // on the message thread: restored at once

    EXPECT_EQ (restored.describe(), source.describe());
    EXPECT_EQ (restored->session.chains, source->session.chains);
    EXPECT_EQ (restored->editorW.load(), 1400);
    EXPECT_EQ (restored->audio.playingChain(), 1);
    EXPECT_FALSE (restored->session.compare);
    EXPECT_TRUE (restored->session.showA);

    EXPECT_EQ (restored.stateOf (0, 0), source.stateOf (0, 0));
    const auto& before = source.instance (0, 0)->getParameters();
    const auto& after = restored.instance (0, 0)->getParameters();
    ASSERT_EQ (before.size(), after.size());
    for (int i = 0; i < before.size(); ++i)
    {
        // Switches and steps the plug-in rounds; the others exactly.
        if (before[i]->isBoolean() || before[i]->isDiscrete())
            continue;
        EXPECT_NEAR (after[i]->getValue(), before[i]->getValue(), 1e-6) << before[i]->getName (64);
    }
    EXPECT_EQ (restored.modelOf (1, 0), 3);

    // Both play the same: chain B (the fixture's PeakEQ), then chain A (the equaliser with
    // its parameters and the clipper).
    settle (restored);
    source->setPlaying (1);
    const auto input = kelvo::test::testSignal (48000);
    const auto heardB = source.play (input);
    EXPECT_TRUE (kelvo::test::sameSamples (restored.play (input), heardB));
    EXPECT_TRUE (kelvo::test::sameSamples (heardB, kelvo::test::throughModels ({ 3 }, input, 48000.0, 512)));

    for (auto* p : { &source, &restored })
    {
        settle (*p);
        (*p)->setPlaying (0);
    }
    const auto heardA = source.play (input);
    EXPECT_TRUE (kelvo::test::sameSamples (restored.play (input), heardA));
    EXPECT_FALSE (kelvo::test::sameSamples (heardA, kelvo::test::throughModels ({ 2 }, input, 48000.0, 512)))
        << "the equaliser's parameters should change the sound";
}

TEST (SessionRestore, SameChainsTakeTheirStatesAtOnceFromAnyThread)
{
    Processor p;
    p.build (0, { Session::refSlot (0), kRef });
    p.setModel (0, 1, 4);
    const auto saved = p.save();
    p.setModel (0, 1, 2);
    auto* const fixture = p.instance (0, 1);

    // From a host's thread: no rebuild is needed, so nothing waits for the message thread
    // to come round, and the very next block plays the loaded state.
    onHostThread ([&] { p.load (saved); });
    EXPECT_EQ (p.instance (0, 1), fixture);
    EXPECT_EQ (p.modelOf (0, 1), 4);
    const auto input = kelvo::test::testSignal (4800);
    EXPECT_TRUE (kelvo::test::sameSamples (p.play (input), kelvo::test::throughModels ({ 0, 4 }, input, 48000.0, 512)));
    ASSERT_TRUE (pumpPosted());
    EXPECT_EQ (p.instance (0, 1), fixture);

    // A different bypass flag is a different chain: rebuilt, on the message thread.
    p->session.setBypass (0, 0, true);
    p.setModel (0, 1, 2);
    onHostThread ([&] { p.load (saved); });
    EXPECT_FALSE (p->session.chains[0][0].bypass);
    EXPECT_TRUE (pumpUntil ([&] { return p.modelOf (0, 1) == 4; }));
}

TEST (SessionRestore, ASaveBeforeAPostedRestoreRunsKeepsTheLoadedStatesWithTheirSlots)
{
    // The session to load: chain A = [fixture model 5, PeakEQ, fixture model 6].
    Processor source;
    source.build (0, { kRef, Session::refSlot (3), kRef });
    source.setModel (0, 0, 5);
    source.setModel (0, 2, 6);
    const auto loaded = source.save();

    // What is playing: chain A = [faulty fixture, fixture model 2].
    Processor p;
    p.build (0, { kFaulty, kRef });
    p.setModel (0, 1, 2);
    auto* const oldFixture = p.instance (0, 1);

    // A host's thread loads while the message thread is held; a save on the message thread
    // is queued before the restore.
    juce::MemoryBlock savedMeanwhile;
    juce::String stateMeanwhile;
    const juce::AudioPluginInstance* playingMeanwhile = nullptr;
    bool saveRan = false;
    onHostThread ([&]
    {
        const juce::MessageManagerLock messageThread;
        juce::MessageManager::callAsync ([&]
        {
            savedMeanwhile = p.save();
            stateMeanwhile = p->session.toXml()->toString();
            playingMeanwhile = p.instance (0, 1);
            saveRan = true;
        });
        p.load (loaded);
    });
    ASSERT_TRUE (pumpUntil ([&] { return saveRan && p.instance (0, 1) != oldFixture; }));

    // The State was already the loaded one while the old instances still played; the save
    // took the loaded states, each with its own slot.
    EXPECT_EQ (playingMeanwhile, oldFixture);
    EXPECT_EQ (stateMeanwhile, source->session.toXml()->toString());
    const auto expected = slotStates (loaded);
    const auto written = slotStates (savedMeanwhile);
    ASSERT_EQ (written.size(), expected.size());
    for (size_t i = 0; i < written.size(); ++i)
    {
        EXPECT_EQ (written[i].first, expected[i].first);
        EXPECT_EQ (written[i].second, expected[i].second) << written[i].first;
    }

    // Then the restore ran: new instances, the loaded states.
    EXPECT_EQ (p.modelOf (0, 0), 5);
    EXPECT_EQ (p.modelOf (0, 2), 6);
    EXPECT_EQ (slotsOf (p.save()), "0:0 0:1 0:2");
}

TEST (SessionRestore, ARestoreStillQueuedWhenALaterLoadHasRunDoesNothing)
{
    Processor first;
    first.build (0, { kRef, kRef });
    first.setModel (0, 0, 5);
    first.setModel (0, 1, 6);
    const auto earlier = first.save();

    Processor second;
    second.build (0, { kRef });
    second.setModel (0, 0, 1);
    const auto later = second.save();

    Processor p;
    p.build (0, { Session::refSlot (0) });

    // The earlier load is posted from a host's thread; the later one runs on the message
    // thread before it.
    bool laterRan = false;
    onHostThread ([&]
    {
        const juce::MessageManagerLock messageThread;
        juce::MessageManager::callAsync ([&] { p.load (later); laterRan = true; });
        p.load (earlier);
    });
    ASSERT_TRUE (pumpUntil ([&] { return laterRan; }));
    ASSERT_TRUE (pumpPosted());

    // The later session with its own state: the earlier states were not handed to it.
    ASSERT_EQ (p->session.chains[0].size(), 1u);
    EXPECT_EQ (p.modelOf (0, 0), 1);
    EXPECT_EQ (slotStates (p.save())[0].second, slotStates (later)[0].second);
}

TEST (SessionRestore, ASaveBetweenAnEditAndItsRebuildNeverGivesOneSlotAnothersState)
{
    Processor p;
    p.build (0, { kFaulty, kRef });
    p.setModel (0, 1, 3);

    // An edit whose rebuild has not come yet: the State has a slot in front, the instances
    // are still the old ones at the old positions.
    auto* const host = p->session.host;
    p->session.host = nullptr;
    p->session.insertSlot (0, 0, Session::refSlot (0));
    p->session.host = host;

    // Every slot's instance is about to be replaced (reuse is by position): none of the old
    // states belongs to a slot now.
    EXPECT_EQ (slotsOf (p.save()), "");

    p->chainChanged (0);
    EXPECT_EQ (slotsOf (p.save()), "0:0 0:1 0:2");
    EXPECT_EQ (p.modelOf (0, 2), 0);  // the fixture came back new, as the rebuild made it
}

TEST (SessionRestore, BlocksThatAreNotSessionsChangeNothing)
{
    Processor p;
    p.build (0, { Session::refSlot (1), kRef });
    p.build (1, { Session::refSlot (5) });
    p.setModel (0, 1, 6);
    p->editorW = 1300;
    const juce::String before = p.describe();
    const auto* const fixture = p.instance (0, 1);

    std::vector<juce::MemoryBlock> blocks;
    juce::Random random (3);
    for (int i = 0; i < 50; ++i)
    {
        juce::MemoryBlock noise ((size_t) random.nextInt (2000) + 1);
        for (size_t k = 0; k < noise.getSize(); ++k)
            noise[(int) k] = (char) random.nextInt (256);
        blocks.push_back (noise);
    }
    const auto good = p.save();
    blocks.emplace_back (good.getData(), 8);
    blocks.emplace_back();
    juce::MemoryOutputStream deep;
    deep.writeInt (0x21324356);
    const juce::String nested = juce::String::repeatedString ("<KelvoSession>", 200000);
    deep.writeInt ((int) nested.getNumBytesAsUTF8());
    deep << nested;
    blocks.push_back (deep.getMemoryBlock());
    // Another plug-in's state: an element, but no session, which would reset every setting.
    juce::MemoryBlock foreign;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("KelvoRef"), foreign);
    blocks.push_back (foreign);

    for (const auto& block : blocks)
    {
        p.load (block);
        onHostThread ([&] { p.load (block); });
    }
    ASSERT_TRUE (pumpPosted());

    EXPECT_EQ (p.describe(), before);
    EXPECT_EQ (p.instance (0, 1), fixture);
    EXPECT_EQ (p.modelOf (0, 1), 6);
}

TEST (SessionRestore, ForgedValuesAreClampedOrDroppedAndStatesStayWithTheirSlots)
{
    Processor source;
    source.build (0, { kRef });
    source.setModel (0, 0, 4);
    const juce::String fixtureState = slotStates (source.save())[0].second.toBase64Encoding();

    // More slots than a chain holds, yet few enough elements for a block to be read at all.
    juce::String slots;
    for (int i = 0; i < 100; ++i)
        slots << "<Slot ref=\"" << (i % 7) << "\"/>";

    // Chain A: a model that does not exist, a path that would add an argument to the tool's
    // request line, then the fixture twice; the first one's state was written for position 2,
    // it is at 0 now; the second's state is cut short.
    const juce::String text =
        "<KelvoSession mode=\"99\" channel=\"R&#9;--out=/tmp/elsewhere.json\" playing=\"7\" w=\"99999\" h=\"-5\">"
        "<Chain><Slot ref=\"99\"/><Slot path=\"/p/x.vst3&#9;--out=/tmp/y\"/>"
        "<Slot path=\"" KELVO_REF_VST3 "\" label=\"KelvoRef\"/><Slot path=\"" KELVO_REF_VST3 "\" label=\"KelvoRef\"/></Chain>"
        "<Chain>" + slots + "</Chain>"
        "<SlotState chain=\"0\" slot=\"2\" data=\"" + fixtureState + "\"/>"
        "<SlotState chain=\"0\" slot=\"3\" data=\"" + fixtureState.dropLastCharacters (5) + "\"/>"
        "<SlotState chain=\"0\" slot=\"0\" data=\"2000000000.AAAA\"/>"
        "<SlotState chain=\"1\" slot=\"999\" data=\"0.\"/>"
        "<SlotState chain=\"7\" slot=\"0\" data=\"0.\"/>"
        "</KelvoSession>";

    Processor p;
    p.load (wrapped (text));

    EXPECT_EQ (p->session.mode, 8);
    EXPECT_EQ (p->session.channel, "L");
    EXPECT_EQ (p->session.playing, 1);
    EXPECT_EQ (p->audio.playingChain(), 1);
    EXPECT_EQ (p->editorW.load(), 1860);
    EXPECT_EQ (p->editorH.load(), 625);
    ASSERT_EQ (p->session.chains[0].size(), 2u);
    EXPECT_EQ (p->session.chains[0][0].path, KELVO_REF_VST3);
    EXPECT_EQ (p->session.chains[1].size(), 6u);
    EXPECT_EQ (p.modelOf (0, 0), 4);
    EXPECT_EQ (p.modelOf (0, 1), 0);  // nothing of a cut state reaches the plug-in

    // What is measured carries nothing of the forged texts.
    kelvo::test::FakeRunner runner;
    p->session.setRunner (&runner);
    p->session.startMeasure();
    p->session.setRunner (nullptr);
    ASSERT_FALSE (runner.batches.empty());
    for (const auto& job : runner.batches.back())
        for (const auto& arg : job.args)
            EXPECT_FALSE (arg.containsAnyOf ("\t\r\n") || arg.startsWith ("--out")) << arg;

    // A missing size keeps the current one.
    p->editorW = 1200;
    p.load (wrapped ("<KelvoSession/>"));
    EXPECT_EQ (p->editorW.load(), 1200);
    EXPECT_EQ (p->editorH.load(), 625);
}

TEST (SessionRestore, AMissingPlugInsStateIsSavedBackUnchangedWithItsSlotUntilAMachineHasThePlugIn)
{
    kelvo::test::StderrCapture quiet;  // the line of the slot that does not open

    // The project was made where a copy of the fixture was installed, at model 5.
    kelvo::test::TempFolder installed ("kelvo-missing");
    const juce::File bundle = installed.folder.getChildFile ("copy/KelvoRef.vst3");
    ASSERT_TRUE (bundle.getParentDirectory().createDirectory());
    ASSERT_TRUE (juce::File (KELVO_REF_VST3).copyDirectoryTo (bundle));
    const Slot copy = pluginSlot (bundle.getFullPathName());

    Processor maker;
    maker.build (0, { copy, Session::refSlot (0) });
    maker.setModel (0, 0, 5);
    const juce::MemoryBlock made = maker.save();
    const juce::MemoryBlock state = maker.stateOf (0, 0);
    ASSERT_GT (state.getSize(), 0u);
    ASSERT_EQ (slotStates (made)[0].second, state);

    // Here it is not installed: the slot stays, without an instance, and every save writes
    // its state back byte for byte, in its place.
    const juce::File away = installed.folder.getChildFile ("elsewhere");
    ASSERT_TRUE (bundle.moveFileTo (away));
    Processor here;
    here.load (made);
    ASSERT_EQ (here->session.chains[0].size(), 2u);
    EXPECT_EQ (here.instance (0, 0), nullptr);
    const juce::MemoryBlock saved = here.save();
    EXPECT_EQ (slotsOf (saved), "0:0 0:1");
    EXPECT_EQ (slotStates (saved)[0].second, state);

    // The state moves with its slot: a slot inserted before it, then the slot moved to B.
    here->session.insertSlot (0, 0, Session::refSlot (3));
    EXPECT_EQ (slotsOf (here.save()), "0:0 0:1 0:2");
    EXPECT_EQ (slotStates (here.save())[1].second, state);
    here->session.moveSlot (0, 1, 1, 0);
    const juce::MemoryBlock edited = here.save();
    EXPECT_EQ (slotsOf (edited), "0:0 0:1 1:0");
    EXPECT_EQ (slotStates (edited)[2].second, state);

    // Loaded again and saved again, still the same bytes.
    Processor again;
    again.load (edited);
    EXPECT_EQ (slotStates (again.save())[2].second, state);

    // On a machine that has the plug-in, the slot's instance gets its state.
    ASSERT_TRUE (away.moveFileTo (bundle));
    Processor there;
    there.load (again.save());
    ASSERT_NE (there.instance (1, 0), nullptr);
    EXPECT_EQ (there.modelOf (1, 0), 5);
}

TEST (SessionRestore, AHostThatSavesOrLoadsFromItsOwnThreadWhileTheMessageThreadWaitsForItIsNotHeldForEver)
{
    // The message thread waits for a thread of the host (as a host's window waits for its
    // background save), without serving messages; that thread saves or loads the session.
    // It must come back within the processor's bounded wait, not deadlock with the message
    // thread. A save then holds the chains and each hosted plug-in's state as the last save
    // read it; a load is carried out once the message thread is free again.
    constexpr auto kLimit = std::chrono::seconds (KelvoFx::kMessageThreadWaitMs / 1000 + 10);

    Processor p;
    p.build (0, { kRef, Session::refSlot (2) });
    p.build (1, { Session::refSlot (4) });
    p.setModel (0, 0, 5);
    const auto onMessageThread = p.save();

    // The next save cannot ask the plug-in: an edit made since is not in it.
    p.setModel (0, 0, 1);
    juce::MemoryBlock saved;
    auto save = std::async (std::launch::async, [&] { p->getStateInformation (saved); });
    const bool saveReturned = save.wait_for (kLimit) == std::future_status::ready;
    EXPECT_TRUE (saveReturned) << "the host's save waited without bound for the message thread";
    if (! saveReturned)
        pumpUntil ([&] { return save.wait_for (std::chrono::milliseconds (0)) == std::future_status::ready; });
    EXPECT_EQ (slotStates (saved), slotStates (onMessageThread));
    Processor reloaded;
    reloaded.load (saved);
    EXPECT_EQ (reloaded.describe(), p.describe());
    EXPECT_EQ (reloaded.modelOf (0, 0), 5);

    // A load from the host's thread: back in bounded time, carried out on the message thread.
    Processor q;
    auto load = std::async (std::launch::async, [&] { q.load (onMessageThread); });
    const bool loadReturned = load.wait_for (kLimit) == std::future_status::ready;
    EXPECT_TRUE (loadReturned) << "the host's load waited without bound for the message thread";
    ASSERT_TRUE (pumpUntil ([&] { return q.modelOf (0, 0) == 5 && load.wait_for (std::chrono::milliseconds (0)) == std::future_status::ready; }));
    EXPECT_EQ (q.describe(), reloaded.describe());
}
