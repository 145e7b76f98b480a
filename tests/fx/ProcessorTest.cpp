#include "AudioTestSupport.h"
#include "BuiltinRef.h"
#include "BuiltTool.h"
#include "KelvoFx.h"
#include "MessageLoop.h"
#include "ModulesTried.h"
#include "PluginModule.h"
#include "ScopedEnv.h"
#include "SessionProbe.h"
#include "StderrCapture.h"
#include "TempFolder.h"
#include "ThirdPartyPlugins.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <future>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using kelvo::test::SessionProbe;
using kelvo::ui::KelvoFx;
using kelvo::ui::Session;
using kelvo::ui::Slot;

namespace
{
    Slot pluginSlot (const juce::String& path)
    {
        Slot slot;
        slot.path = path;
        slot.label = path.fromLastOccurrenceOf ("/", false, false);
        return slot;
    }

    /** A processor with its work folder in a private temporary folder. */
    struct Fixture
    {
        kelvo::test::TempFolder temp { "kelvo-fx-test" };
        std::unique_ptr<KelvoFx> fx = std::make_unique<KelvoFx> (kelvo::test::builtToolSettings(), temp.folder);

        /** Appends the slots to `chain` one edit at a time, as the window would, and waits
            until their modules are tried and their instances made. */
        void buildSlots (int chain, const std::vector<Slot>& slots)
        {
            for (const auto& slot : slots)
                fx->session.insertSlot (chain, 99, slot);
            EXPECT_TRUE (kelvo::test::pumpUntilModulesTried (*fx));
        }

        void buildModels (int chain, const std::vector<int>& models)
        {
            for (int n : models)
                fx->session.insertSlot (chain, 99, Session::refSlot (n));
        }

        /** `input` through the processor's processBlock in blocks of `block`, in place. */
        juce::AudioBuffer<float> play (juce::AudioBuffer<float> input, int block)
        {
            juce::MidiBuffer midi;
            for (int start = 0; start < input.getNumSamples(); start += block)
            {
                const int n = juce::jmin (block, input.getNumSamples() - start);
                juce::AudioBuffer<float> view (input.getArrayOfWritePointers(), 2, start, n);
                fx->processBlock (view, midi);
            }
            return input;
        }

        /** The instance hosted for (chain, slot), or null. */
        juce::AudioPluginInstance* instance (int chain, int slot) const
        {
            return fx->audio.withInstances ([&] (const kelvo::ui::InstanceSet* set) -> juce::AudioPluginInstance*
            {
                if (set == nullptr || slot >= (int) set->inst[(size_t) chain].size())
                    return nullptr;
                return set->inst[(size_t) chain][(size_t) slot].get();
            });
        }

        /** Chooses the KelvoRef fixture's model at (chain, slot), as an edit in its window does. */
        void setModel (int chain, int slot, int model) const
        {
            auto* hosted = instance (chain, slot);
            ASSERT_NE (hosted, nullptr);
            for (auto* p : hosted->getParameters())
                if (p->getName (64) == "Model")
                    p->setValueNotifyingHost ((float) model / 6.0f);
        }

        /** The hosted instances of `chain`, by address (null for a slot that failed to open). */
        std::vector<const void*> instances (int chain) const
        {
            return fx->audio.withInstances ([chain] (const kelvo::ui::InstanceSet* set)
            {
                std::vector<const void*> found;
                if (set != nullptr)
                    for (const auto& instance : set->inst[(size_t) chain])
                        found.push_back (instance.get());
                return found;
            });
        }
    };

    /** Sets an environment variable for as long as it lives. */
}

TEST (Processor, IdentityAndBuses)
{
    Fixture f;
    KelvoFx& fx = *f.fx;
    EXPECT_EQ (fx.getName(), "Quorvex Kelvo FX");
    ASSERT_EQ (fx.getBusCount (true), 1);
    ASSERT_EQ (fx.getBusCount (false), 1);
    EXPECT_EQ (fx.getBus (true, 0)->getName(), "In");
    EXPECT_EQ (fx.getBus (false, 0)->getName(), "Out");
    EXPECT_EQ (fx.getTotalNumInputChannels(), 2);
    EXPECT_EQ (fx.getTotalNumOutputChannels(), 2);

    using Set = juce::AudioChannelSet;
    const struct { Set in, out; bool ok; } layouts[] = {
        { Set::stereo(), Set::stereo(), true },  { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },   { Set::mono(), Set::mono(), false },
        { Set::create5point1(), Set::stereo(), false },
    };
    for (const auto& l : layouts)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (l.in);
        layout.outputBuses.add (l.out);
        EXPECT_EQ (fx.checkBusesLayoutSupported (layout), l.ok) << l.in.getDescription() << " -> " << l.out.getDescription();
    }

    EXPECT_FALSE (fx.acceptsMidi());
    EXPECT_FALSE (fx.producesMidi());
    EXPECT_EQ (fx.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (fx.hasEditor());
    EXPECT_TRUE (fx.getParameters().isEmpty());
    EXPECT_EQ (fx.getNumPrograms(), 1);
    EXPECT_EQ (fx.getCurrentProgram(), 0);
    fx.setCurrentProgram (3);
    EXPECT_EQ (fx.getCurrentProgram(), 0);
    EXPECT_EQ (fx.getProgramName (0), "");

    EXPECT_EQ (fx.session.host, &fx);
    EXPECT_TRUE (fx.session.snapshot().inPlugin);
    EXPECT_EQ (fx.sampleRate(), 48000.0);
    fx.prepareToPlay (44100.0, 128);
    EXPECT_EQ (fx.sampleRate(), 44100.0);
    EXPECT_EQ (fx.audio.blockSize(), 128);
}

TEST (Processor, TheEditorOpensAtTheKeptSizeAndKeepsItsNewSize)
{
    Fixture f;
    f.fx->editorW = 1300;
    f.fx->editorH = 820;
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (f.fx->createEditor());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getWidth(), 1300);
        EXPECT_EQ (editor->getHeight(), 820);
        editor->setSize (1500, 900);
    }
    EXPECT_EQ (f.fx->editorW.load(), 1500);
    EXPECT_EQ (f.fx->editorH.load(), 900);
}

TEST (Processor, ReferenceChainsPlayTheModelsOwnOutputBitForBit)
{
    struct Case
    {
        std::vector<int> a, b;
        int playing;
    };
    const Case cases[] = {
        { { 0 }, {}, 0 },
        { { 3, 5, 1 }, { 6 }, 0 },
        { { 6 }, { 2, 4 }, 1 },
        { { 4, 3, 2, 1, 0, 5 }, {}, 0 },
        { { 6 }, { 1 }, 2 },  // any value above 0 plays B
    };

    const auto input = kelvo::test::testSignal (44100);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.a.size() * 10 + c.b.size());
        Fixture f;
        f.buildModels (0, c.a);
        f.buildModels (1, c.b);
        f.fx->setPlaying (c.playing);
        // Built at the defaults, then prepared by the host at its own settings.
        f.fx->prepareToPlay (44100.0, 256);
        const auto& played = c.playing > 0 ? c.b : c.a;
        EXPECT_TRUE (kelvo::test::sameSamples (f.play (input, 256), kelvo::test::throughModels (played, input, 44100.0, 256)));
    }
}

TEST (Processor, AHostedPlugInPlaysInTheChainAndTheHostsMidiStaysAsItWas)
{
    // The KelvoRef fixture plays the gain model at its defaults: the same samples as the
    // built-in model, through the framework's VST3 hosting.
    Fixture f;
    f.buildSlots (0, { pluginSlot (KELVO_REF_VST3), Session::refSlot (3) });
    ASSERT_NE (f.instances (0)[0], nullptr) << "the fixture did not open";
    f.fx->prepareToPlay (48000.0, 512);

    const auto input = kelvo::test::testSignal (4800);
    EXPECT_TRUE (kelvo::test::sameSamples (f.play (input, 480), kelvo::test::throughModels ({ 0, 3 }, input, 48000.0, 480)));

    juce::AudioBuffer<float> block = kelvo::test::testSignal (64);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 3);
    f.fx->processBlock (block, midi);
    EXPECT_EQ (midi.getNumEvents(), 1);
}

TEST (Processor, ABlockThatFindsTheLockHeldPassesDryAndIsCounted)
{
    Fixture f;
    f.buildModels (0, { 0 });
    const auto input = kelvo::test::testSignal (512);
    auto buffer = input;
    juce::MidiBuffer midi;

    {
        const kelvo::ui::SetLock::ScopedExclusive hold (f.fx->audio.lock());
        f.fx->processBlock (buffer, midi);
    }
    EXPECT_TRUE (kelvo::test::sameSamples (buffer, input));
    EXPECT_EQ (f.fx->audio.blocks(), 1);
    EXPECT_EQ (f.fx->audio.skipped(), 1);

    f.fx->processBlock (buffer, midi);
    EXPECT_FALSE (kelvo::test::sameSamples (buffer, input));
    EXPECT_EQ (f.fx->audio.blocks(), 2);
    EXPECT_EQ (f.fx->audio.skipped(), 1);

    // A reader (a state written for a measurement, a project saved) leaves the block playing.
    buffer = input;
    f.fx->audio.withInstances ([&] (const kelvo::ui::InstanceSet*)
    {
        f.fx->processBlock (buffer, midi);
        return 0;
    });
    EXPECT_TRUE (kelvo::test::sameSamples (buffer, kelvo::test::throughModels ({ 0 }, input, 48000.0, 512)));
    EXPECT_EQ (f.fx->audio.skipped(), 1);
}

TEST (Processor, BypassingReusesEveryInstanceAndSwappingRecreatesBoth)
{
    Fixture f;
    f.buildModels (0, { 0, 3, 6 });
    f.buildModels (1, { 5 });
    const auto before = f.instances (0);
    const auto chainB = f.instances (1);

    f.fx->session.setBypass (0, 1, true);
    EXPECT_EQ (f.instances (0), before);
    EXPECT_EQ (f.instances (1), chainB);

    // The bypassed slot is left out of the audio.
    const auto input = kelvo::test::testSignal (4096);
    EXPECT_TRUE (kelvo::test::sameSamples (f.play (input, 512), kelvo::test::throughModels ({ 0, 6 }, input, 48000.0, 512)));

    // Reuse is by position: the two swapped slots get new instances, the third keeps its own.
    f.fx->session.moveSlot (0, 0, 0, 1);
    const auto after = f.instances (0);
    ASSERT_EQ (after.size(), 3u);
    for (const void* old : before)
    {
        EXPECT_NE (after[0], old);
        EXPECT_NE (after[1], old);
    }
    EXPECT_EQ (after[2], before[2]);
    EXPECT_EQ (f.instances (1), chainB);
    EXPECT_EQ (static_cast<const kelvo::ui::BuiltinRef*> (after[0])->modelNumber(), 3);
}

TEST (Processor, AMissingPlugInLogsItsLineAtEachRebuildAndIsSkipped)
{
    Fixture f;
    kelvo::test::StderrCapture captured;
    f.buildSlots (0, { pluginSlot ("/nonexistent/Gone.vst3") });
    f.buildModels (0, { 0 });
    const std::string text = captured.text();

    const std::string line = "KelvoFx: слот не открылся\n";
    EXPECT_EQ (line.size(), 40u);
    EXPECT_EQ (text, line + line) << text;

    const auto instances = f.instances (0);
    ASSERT_EQ (instances.size(), 2u);
    EXPECT_EQ (instances[0], nullptr);
    EXPECT_EQ (f.fx->getLatencySamples(), 0);

    const auto input = kelvo::test::testSignal (2048);
    EXPECT_TRUE (kelvo::test::sameSamples (f.play (input, 512), kelvo::test::throughModels ({ 0 }, input, 48000.0, 512)));

    // It stays in the chain, but is not handed to the tool: the job would only fail there
    // later, or, with a module that is no regular file, hang it.
    juce::String error;
    EXPECT_EQ (f.fx->slotStateArg (0, 0, error), "");
    EXPECT_EQ (error, "slot 1: the plug-in did not open");
    EXPECT_EQ (f.fx->session.snapshot().chains[0].size(), 2u);
}

TEST (Processor, ItNeverHostsItselfByItsBundleOrACopyAndSaysSoInTheWindowsLanguage)
{
    Fixture f;
    const juce::File bundle (KELVO_KELVOFX_VST3);
    // The same plug-in class in another file: the bundle copied under another name, its
    // library renamed with it.
    const juce::File copy = f.temp.folder.getChildFile ("Renamed.vst3");
    ASSERT_TRUE (bundle.copyDirectoryTo (copy));
    ASSERT_TRUE (copy.getChildFile ("Contents/x86_64-linux/" + bundle.getFileNameWithoutExtension() + ".so")
                     .moveFileTo (kelvo::vst3ModuleOf (copy)));

    std::string text;
    {
        kelvo::test::StderrCapture captured;
        f.buildSlots (0, { pluginSlot (bundle.getFullPathName()), pluginSlot (copy.getFullPathName()) });
        f.buildModels (0, { 0 });
        text = captured.text();
    }
    EXPECT_NE (text.find ("KelvoFx: слот A1 не открыт: это сам Quorvex Kelvo FX\n"), std::string::npos) << text;
    EXPECT_NE (text.find ("KelvoFx: слот A2 не открыт: это сам Quorvex Kelvo FX\n"), std::string::npos) << text;

    // Neither is hosted; the gain model after them plays; the chain keeps both slots.
    const auto instances = f.instances (0);
    ASSERT_EQ (instances.size(), 3u);
    EXPECT_EQ (instances[0], nullptr);
    EXPECT_EQ (instances[1], nullptr);
    const auto input = kelvo::test::testSignal (2048);
    EXPECT_TRUE (kelvo::test::sameSamples (f.play (input, 512), kelvo::test::throughModels ({ 0 }, input, 48000.0, 512)));
    EXPECT_EQ (f.fx->session.snapshot().chains[0].size(), 3u);

    // The status line says which slot, in the window's language; a measurement of the chain
    // fails with the same words before anything is sent to the tool.
    EXPECT_EQ (f.fx->session.snapshot().lastError, juce::String::fromUTF8 ("A: слот 1: Quorvex Kelvo FX не размещает сам себя"));
    juce::String error;
    EXPECT_EQ (f.fx->slotStateArg (0, 1, error), "");
    EXPECT_EQ (error, juce::String::fromUTF8 ("слот 2: Quorvex Kelvo FX не размещает сам себя"));
    f.fx->session.lang = kelvo::ui::kEnglish;
    std::vector<kelvo::ui::Job> jobs;
    SessionProbe::planner (f.fx->session).addJobs (jobs, 0, "tones", 1, false);
    ASSERT_EQ (jobs.size(), 1u);
    EXPECT_EQ (jobs[0].error, "slot 1: Quorvex Kelvo FX does not host itself");
}

TEST (Processor, AHostThreadHoldingTheMessageManagerLockIsNotKeptWaiting)
{
    // Hosts (the framework's own hosting among them) hold the message manager's lock while
    // they unload a plug-in or hand it a state. A release made then runs at once: waiting
    // for the message thread, held still by that very lock, would only run out the wait.
    // Looked at while the lock is still held, the work is done: nothing posted could have run.
    Fixture f;
    f.buildSlots (0, { pluginSlot (KELVO_REF_VST3) });
    // Its module tried at the new figures already (as another instance may have), so that the
    // instance stays and is prepared at them right there.
    const juce::File bundle (KELVO_REF_VST3);
    f.fx->moduleProbes().request (bundle, kelvo::vst3ModuleOf (bundle), { 44100.0, 256 });
    ASSERT_TRUE (f.fx->moduleProbes().waitUntilIdle (120000));
    bool pending = true;
    double rate = 0.0;
    kelvo::test::onHostThread ([&]
    {
        const juce::MessageManagerLock locked;
        f.fx->releaseResources();
        f.fx->prepareToPlay (44100.0, 256);
        pending = f.fx->audio.preparationPending();
        rate = f.instance (0, 0)->getSampleRate();
    });
    EXPECT_FALSE (pending);
    EXPECT_EQ (rate, 44100.0);
    ASSERT_TRUE (kelvo::test::pumpPosted());
    EXPECT_FALSE (f.fx->audio.preparationPending());
    EXPECT_EQ (f.instance (0, 0)->getSampleRate(), 44100.0);
}

TEST (Processor, OnlyABundleWhoseModuleIsARegularFileIsLoaded)
{
    Fixture f;
    const juce::File realModule = kelvo::vst3ModuleOf (juce::File (KELVO_REF_VST3));
    ASSERT_TRUE (realModule.existsAsFile());

    // A bundle with its module made by `make` (given the module's path).
    struct Case
    {
        const char* what;
        std::function<bool (const juce::File& module)> make;
        bool opens;
    };
    const Case cases[] {
        { "FIFO", [] (const juce::File& m) { return ::mkfifo (m.getFullPathName().toRawUTF8(), 0600) == 0; }, false },
        { "folder", [] (const juce::File& m) { return m.createDirectory().wasOk(); }, false },
        { "link to /dev/zero", [] (const juce::File& m) { return ::symlink ("/dev/zero", m.getFullPathName().toRawUTF8()) == 0; }, false },
        { "missing", [] (const juce::File&) { return true; }, false },
        { "not a library", [] (const juce::File& m) { return m.replaceWithText ("not a library"); }, false },
        { "link to a real module", [&] (const juce::File& m) { return ::symlink (realModule.getFullPathName().toRawUTF8(), m.getFullPathName().toRawUTF8()) == 0; }, true },
    };

    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const juce::String name = "Bundle" + juce::String (n++);
        const juce::File bundle = f.temp.folder.getChildFile (name + ".vst3");
        const juce::File module = kelvo::vst3ModuleOf (bundle);
        ASSERT_TRUE (module.getParentDirectory().createDirectory());
        ASSERT_TRUE (c.make (module));

        // Should a FIFO be opened after all, someone writing to it lets the open return (and
        // says so), so that the test fails instead of hanging.
        struct stat info {};
        const bool fifo = ::lstat (module.getFullPathName().toRawUTF8(), &info) == 0 && S_ISFIFO (info.st_mode);
        std::atomic<bool> done { false }, opened { false };
        std::thread watchdog ([&]
        {
            for (int i = 0; fifo && i < 600 && ! done; ++i)
            {
                const int fd = ::open (module.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                {
                    opened = true;
                    ::close (fd);
                    return;
                }
                std::this_thread::sleep_for (std::chrono::milliseconds (50));
            }
        });

        f.fx->session.clearChain (0);
        f.buildSlots (0, { pluginSlot (bundle.getFullPathName()) });
        done = true;
        watchdog.join();

        EXPECT_FALSE (opened) << "the module was opened";
        const auto instances = f.instances (0);
        ASSERT_EQ (instances.size(), 1u);
        EXPECT_EQ (instances[0] != nullptr, c.opens);
    }
}

TEST (Processor, LatencyFollowsThePlayingChainAndItsActiveSlots)
{
    namespace plugins = kelvo::test::plugins;
    KELVO_REQUIRE_PLUGIN (plugins::kZaMaximX2);

    Fixture f;
    // A bypassed plug-in with latency before the delay model, which reports none.
    f.buildSlots (0, { pluginSlot (plugins::kZaMaximX2), Session::refSlot (4) });
    f.fx->session.setBypass (0, 0, true);
    f.buildSlots (1, { pluginSlot (plugins::kZaMaximX2) });

    const int limiter = f.fx->audio.withInstances ([] (const kelvo::ui::InstanceSet* set)
                                                   { return set->inst[1][0]->getLatencySamples(); });
    ASSERT_GT (limiter, 0);
    EXPECT_EQ (f.fx->getLatencySamples(), 0);

    // Only the delay model plays: the output is the input 64 samples late.
    const auto input = kelvo::test::testSignal (2048);
    EXPECT_TRUE (kelvo::test::sameSamples (f.play (input, 512), kelvo::test::throughModels ({ 4 }, input, 48000.0, 512)));

    f.fx->setPlaying (1);
    EXPECT_EQ (f.fx->getLatencySamples(), limiter);
    f.fx->setPlaying (0);
    EXPECT_EQ (f.fx->getLatencySamples(), 0);
    f.fx->session.setBypass (0, 0, false);
    EXPECT_EQ (f.fx->getLatencySamples(), limiter);
}

TEST (Processor, ResetNeverWaitsAndAResetFromAnotherThreadIsCarriedOutOnTheMessageThread)
{
    Fixture f;
    f.buildModels (0, { 6 });
    f.fx->prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> silence (2, 512);

    // Without a reset the reverb's tail follows the signal into silence.
    f.play (kelvo::test::testSignal (4800), 480);
    silence.clear();
    silence = f.play (silence, 512);
    EXPECT_GT (silence.getMagnitude (0, 512), 0.0f);

    // A reset on the message thread happens at once.
    f.play (kelvo::test::testSignal (4800), 480);
    f.fx->reset();
    silence.clear();
    silence = f.play (silence, 512);
    EXPECT_EQ (silence.getMagnitude (0, 512), 0.0f);

    // From another thread, with the lock held elsewhere, a reset returns at once; the message
    // thread carries it out once it gets to it, and the chain then starts from silence.
    f.play (kelvo::test::testSignal (4800), 480);
    {
        const kelvo::ui::SetLock::ScopedExclusive hold (f.fx->audio.lock());
        auto reset = std::async (std::launch::async, [&] { f.fx->reset(); });
        const bool returned = reset.wait_for (std::chrono::seconds (60)) == std::future_status::ready;
        EXPECT_TRUE (returned) << "reset waited for the spin lock";
    }
    ASSERT_TRUE (kelvo::test::pumpPosted());
    silence.clear();
    silence = f.play (silence, 512);
    EXPECT_EQ (silence.getMagnitude (0, 512), 0.0f);
}

TEST (Processor, AHostsResetWhileTheMessageThreadIsBusyNeverReachesTheAudioThread)
{
    // A hosted plug-in's reset deactivates and reactivates it through the framework's
    // hosting, which sets the plug-in up again (allocating). A host resets from a thread of
    // its own while the message thread holds the lock (a rebuild, a preparation): the audio
    // thread's next blocks must not carry that reset out, and it still happens.
    Fixture f;
    f.buildSlots (0, { pluginSlot (KELVO_REF_VST3) });
    ASSERT_NE (f.instance (0, 0), nullptr);
    f.setModel (0, 0, 6);  // the reverb, whose tail a reset ends
    f.fx->prepareToPlay (48000.0, 512);
    f.play (kelvo::test::testSignal (9600), 512);

    {
        const kelvo::ui::SetLock::ScopedExclusive busy (f.fx->audio.lock());
        std::thread host ([&] { f.fx->reset(); });
        host.join();
    }

    juce::AudioBuffer<float> silence (2, 512);
    silence.clear();
    juce::MidiBuffer midi;
    std::optional<uint64_t> allocations;
    std::thread audio ([&] { allocations = kelvo::test::allocationsDuring ([&] { f.fx->processBlock (silence, midi); }); });
    audio.join();
    KELVO_EXPECT_NO_ALLOCATIONS (allocations);
    EXPECT_GT (silence.getMagnitude (0, 512), 0.0f) << "the tail plays on until the reset is carried out";

    ASSERT_TRUE (kelvo::test::pumpPosted());
    silence.clear();
    f.fx->processBlock (silence, midi);
    EXPECT_EQ (silence.getMagnitude (0, 512), 0.0f) << "the reset was never carried out";
}

TEST (Processor, TheAudioPathAndResetAllocateNothing)
{
    Fixture f;
    f.buildModels (0, { 0, 1, 2, 3, 4, 5 });
    f.buildModels (1, { 6 });
    f.fx->prepareToPlay (48000.0, 512);

    auto buffer = kelvo::test::testSignal (512);
    juce::MidiBuffer midi;
    f.fx->processBlock (buffer, midi);  // anything lazy happens on the first block

    KELVO_EXPECT_NO_ALLOCATIONS (kelvo::test::allocationsDuring ([&]
    {
        for (int i = 0; i < 200; ++i)
        {
            f.fx->processBlock (buffer, midi);
            if (i % 50 == 0)
                f.fx->reset();
        }
        f.fx->setPlaying (1);  // (a latency report: not audio-thread work, but it allocates nothing either)
        f.fx->processBlock (buffer, midi);
    }));
}

TEST (Processor, AHostedPlugInsFirstBlockAllocatesNothingEither)
{
    // The framework's VST3 hosting sizes its channel maps on an instance's first block; that
    // must not happen on the audio thread, whatever the host's settings.
    Fixture f;
    f.buildSlots (0, { pluginSlot (KELVO_REF_VST3) });
    f.fx->prepareToPlay (44100.0, 256);

    auto buffer = kelvo::test::testSignal (256);
    juce::MidiBuffer midi;
    KELVO_EXPECT_NO_ALLOCATIONS (kelvo::test::allocationsDuring ([&] { f.fx->processBlock (buffer, midi); }));
}

TEST (Processor, KelvoDevArgsBuildTheChainsAtConstructionAndKelvoLogCountsBlocks)
{
    // Ending inside a multi-byte character, as any environment may.
    const kelvo::test::ScopedEnv args ("KELVO_DEV_ARGS", "--a=ref#0|--a=ref#6|--b=builtin#1|--mode=imd|--channel=R\t--out=/x|--level=1e300|--x=\xe2\x82");
    const kelvo::test::ScopedEnv log ("KELVO_LOG", "1");
    kelvo::test::StderrCapture captured;
    {
        Fixture f;
        const auto state = f.fx->session.snapshot();
        EXPECT_EQ (state.chains[0].size(), 2u);
        EXPECT_EQ (state.chains[1].size(), 1u);
        EXPECT_EQ (state.mode, 3);
        EXPECT_EQ (state.channel, "L");
        EXPECT_EQ (state.level, 6.0);

        const auto names = f.fx->audio.withInstances ([] (const kelvo::ui::InstanceSet* set)
        {
            juce::StringArray found;
            for (const auto& chain : set->inst)
                for (const auto& instance : chain)
                    found.add (instance->getName());
            return found.joinIntoString ("|");
        });
        const juce::String minus = juce::String::charToString ((juce::juce_wchar) 0x2212);
        EXPECT_EQ (names, "Quorvex Gain " + minus + "6|Quorvex Reverb RT60|Quorvex Poly");

        auto buffer = kelvo::test::testSignal (256);
        juce::MidiBuffer midi;
        f.fx->processBlock (buffer, midi);
        {
            const kelvo::ui::SetLock::ScopedExclusive hold (f.fx->audio.lock());
            f.fx->processBlock (buffer, midi);
        }
        f.fx->processBlock (buffer, midi);
    }
    // The channel is refused (a tab would smuggle an argument into a request line) and said so,
    // its tab shown escaped; the level is a number, held within range; the unknown argument
    // is said too, each byte of its broken last character read as U+FFFD.
    EXPECT_EQ (captured.text(), "KelvoFx: аргумент разработчика не принят: --channel=R\\x09--out=/x\n"
                                "KelvoFx: аргумент разработчика не принят: --x=\xef\xbf\xbd\xef\xbf\xbd\n"
                                "KelvoFx: blocks=3 skipped=1\n");
}

TEST (Processor, WithoutKelvoLogTheProcessorIsSilent)
{
    kelvo::test::StderrCapture captured;
    {
        Fixture f;
        f.buildModels (0, { 0 });
        auto buffer = kelvo::test::testSignal (256);
        juce::MidiBuffer midi;
        f.fx->processBlock (buffer, midi);
    }
    EXPECT_EQ (captured.text(), "");
}

TEST (Processor, ANoticeStillQueuedWhenTheProcessorGoesDoesNothing)
{
    int ran = 0;
    {
        Fixture f;
        f.fx->post ([&ran] { ++ran; });
        f.fx->post ([&ran, fx = f.fx.get()] { fx->setPlaying (1); ++ran; });
    }
    ASSERT_TRUE (kelvo::test::pumpPosted());
    EXPECT_EQ (ran, 0);

    // While it lives, its notices run.
    Fixture f;
    f.fx->post ([&ran] { ++ran; });
    ASSERT_TRUE (kelvo::test::pumpPosted());
    EXPECT_EQ (ran, 1);
}

TEST (AudioPath, APrepareDuringARebuildReachesTheRebuiltInstances)
{
    // An instance that remembers how it was last prepared.
    struct Recording : public kelvo::ui::BuiltinRef
    {
        Recording() : BuiltinRef (0) {}
        void prepareToPlay (double newRate, int newBlock) override { lastRate = newRate; lastBlock = newBlock; ++prepares; }
        void releaseResources() override { ++releases; }
        double lastRate = 0.0;
        int lastBlock = 0, prepares = 0, releases = 0;
    };

    kelvo::ui::AudioPath path;
    auto taken = path.takeInstances();
    auto owned = std::make_unique<Recording>();
    Recording* instance = owned.get();
    taken.set->inst[0].push_back (std::move (owned));
    taken.set->bypass[0].push_back (false);

    // The host prepares while the instance is outside the set.
    path.prepare (96000.0, 64);
    EXPECT_EQ (instance->prepares, 0);
    path.install (std::move (taken));
    EXPECT_EQ (instance->prepares, 1);
    EXPECT_EQ (instance->lastRate, 96000.0);
    EXPECT_EQ (instance->lastBlock, 64);

    // Without a prepare in between, a rebuild prepares nothing again.
    path.install (path.takeInstances());
    EXPECT_EQ (instance->prepares, 1);
    // A prepared instance is released before it is prepared again, so that its plug-in
    // sets itself up for the new figures.
    path.prepare (44100.0, 32);
    EXPECT_EQ (instance->prepares, 2);
    EXPECT_EQ (instance->releases, 1);
    EXPECT_EQ (instance->lastRate, 44100.0);
    path.release();
    EXPECT_EQ (instance->releases, 2);
}

TEST (AudioPath, AResetThatComesAfterAReleaseLeavesTheInstancesReleased)
{
    // The framework's hosting reactivates a plug-in it resets; a reset carried out after the
    // host's release (posted before it, but the release ran at once) must not.
    struct Recording : public kelvo::ui::BuiltinRef
    {
        Recording() : BuiltinRef (0) {}
        void reset() override { ++resets; }
        int resets = 0;
    };

    kelvo::ui::AudioPath path;
    auto taken = path.takeInstances();
    auto owned = std::make_unique<Recording>();
    Recording* instance = owned.get();
    taken.set->inst[0].push_back (std::move (owned));
    taken.set->bypass[0].push_back (false);
    path.install (std::move (taken));

    path.reset();
    EXPECT_EQ (instance->resets, 1);
    path.release();
    path.reset();
    EXPECT_EQ (instance->resets, 1);
    path.prepare (48000.0, 512);  // (which may reset the instance itself)
    const int prepared = instance->resets;
    path.reset();
    EXPECT_EQ (instance->resets, prepared + 1);
}

//==============================================================================
TEST (Processor, HostedPlugInsPlayAtTheHostsFiguresWhateverTheyWereMadeWith)
{
    // Instances are made at the defaults (48 kHz, 512 samples), then the host prepares at its
    // own figures, on the message thread or from a thread of its own. The fixtures play the
    // peaking EQ model, whose response depends on the rate; a block longer than an instance
    // was prepared for would overrun its buffers (which the sanitizer build sees). The mono
    // fixture plays dual mono: the model on each channel.
    struct Case { double rate; int block; bool fromHostThread; };
    const Case cases[] = {
        { 44100.0, 256, false }, { 48000.0, 1024, false }, { 96000.0, 64, false },
        { 44100.0, 1024, true }, { 96000.0, 64, true },
    };

    for (const char* path : { KELVO_REF_VST3, KELVO_REF_MONO_VST3 })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (path).fromLastOccurrenceOf ("/", false, false) + " at " + juce::String (c.rate)
                          + "/" + juce::String (c.block) + (c.fromHostThread ? " from a host's thread" : ""));
            Fixture f;
            f.buildSlots (0, { pluginSlot (path) });
            ASSERT_NE (f.instance (0, 0), nullptr);
            f.setModel (0, 0, 3);

            // The module is tried at the host's figures before they reach its instance: a host's
            // thread finds that done when the call returns, the message thread does not wait.
            if (c.fromHostThread)
                kelvo::test::onHostThread ([&] { f.fx->prepareToPlay (c.rate, c.block); });
            else
            {
                f.fx->prepareToPlay (c.rate, c.block);
                ASSERT_TRUE (kelvo::test::pumpUntilModulesTried (*f.fx));
            }
            ASSERT_FALSE (f.fx->audio.preparationPending());
            ASSERT_NE (f.instance (0, 0), nullptr);

            const auto input = kelvo::test::testSignal ((int) c.rate / 4);
            EXPECT_TRUE (kelvo::test::sameSamples (f.play (input, c.block),
                                                   kelvo::test::throughModels ({ 3 }, input, c.rate, c.block)));
        }
}

TEST (Processor, AMonoPlugInPlaysDualMonoAndItsTwinFollowsTheEditsOfItsWindow)
{
    Fixture f;
    f.buildSlots (0, { pluginSlot (KELVO_REF_MONO_VST3), Session::refSlot (0) });
    ASSERT_NE (f.instance (0, 0), nullptr);
    ASSERT_EQ (f.instance (0, 0)->getMainBusNumOutputChannels(), 1);
    f.fx->prepareToPlay (48000.0, 512);

    // Both channels through the fixture's gain model, then the built-in one: no channel silent.
    const auto input = kelvo::test::testSignal (9600);
    EXPECT_TRUE (kelvo::test::sameSamples (f.play (input, 480), kelvo::test::throughModels ({ 0, 0 }, input, 48000.0, 480)));

    // An edit of the first instance (what its own window sends) reaches the right channel too.
    f.setModel (0, 0, 3);
    EXPECT_TRUE (kelvo::test::sameSamples (f.play (input, 480), kelvo::test::throughModels ({ 3, 0 }, input, 48000.0, 480)));

    // The state saved and handed to KelvoCli is the first instance's.
    juce::MemoryBlock first;
    f.instance (0, 0)->getStateInformation (first);
    juce::String error;
    const juce::File file (f.fx->slotStateArg (0, 0, error).fromFirstOccurrenceOf ("::state=", false, false));
    juce::MemoryBlock written;
    ASSERT_TRUE (file.loadFileAsData (written)) << error;
    EXPECT_EQ (written, first);
}

TEST (Processor, AHostsOwnThreadPreparesOnTheMessageThreadWithoutDeadlockingARebuild)
{
    // An instance that notes where it is prepared.
    struct Recording : public kelvo::ui::BuiltinRef
    {
        Recording() : BuiltinRef (0) {}
        void prepareToPlay (double newRate, int newBlock) override
        {
            BuiltinRef::prepareToPlay (newRate, newBlock);
            ++prepares;
            offMessageThread += juce::MessageManager::getInstance()->isThisTheMessageThread() ? 0 : 1;
        }
        std::atomic<int> prepares { 0 }, offMessageThread { 0 };
    };

    {
        Fixture f;
        auto taken = f.fx->audio.takeInstances();
        auto owned = std::make_unique<Recording>();
        Recording* recording = owned.get();
        taken.set->inst[0].push_back (std::move (owned));
        taken.set->bypass[0].push_back (false);
        f.fx->audio.install (std::move (taken));

        kelvo::test::onHostThread ([&] { f.fx->prepareToPlay (44100.0, 128); });
        EXPECT_EQ (recording->prepares.load(), 1);
        EXPECT_EQ (recording->offMessageThread.load(), 0);
    }

    // A hosted plug-in re-created over and over on the message thread while the host
    // prepares twenty times from its own thread: everything finishes, and the instances play
    // at the host's last figures.
    Fixture f;
    f.buildSlots (0, { pluginSlot (KELVO_REF_VST3) });
    std::atomic<bool> done { false };
    std::thread host ([&]
    {
        for (int i = 0; i < 20; ++i)
            f.fx->prepareToPlay (i % 2 == 0 ? 96000.0 : 44100.0, i % 2 == 0 ? 64 : 256);
        done = true;
    });
    while (! done)
    {
        f.fx->session.insertSlot (0, 0, Session::refSlot (0));  // the plug-in moves: a new instance
        f.fx->session.removeSlot (0, 0);
        kelvo::test::pumpFor (1);
    }
    host.join();

    ASSERT_FALSE (f.fx->audio.preparationPending());
    f.setModel (0, 0, 3);
    const auto input = kelvo::test::testSignal (11025);
    EXPECT_TRUE (kelvo::test::sameSamples (f.play (input, 256), kelvo::test::throughModels ({ 3 }, input, 44100.0, 256)));
}

TEST (Processor, KelvoDevArgsBuildTheChainsBeforeAProcessorMadeOnAHostsThreadIsReturned)
{
    const std::string args = std::string ("--a=") + KELVO_REF_VST3 + "|--a=ref#0";
    const kelvo::test::ScopedEnv dev ("KELVO_DEV_ARGS", args.c_str());
    kelvo::test::TempFolder temp { "kelvo-fx-test" };

    std::unique_ptr<KelvoFx> fx;
    size_t opened = 0;
    kelvo::test::onHostThread ([&]
    {
        fx = std::make_unique<KelvoFx> (kelvo::test::builtToolSettings(), temp.folder);
        opened = fx->audio.withInstances ([] (const kelvo::ui::InstanceSet* set)
        {
            size_t n = 0;
            if (set != nullptr)
                for (const auto& instance : set->inst[0])
                    n += instance != nullptr ? 1u : 0u;
            return n;
        });
    });
    EXPECT_EQ (opened, 2u);
    fx.reset();
}
