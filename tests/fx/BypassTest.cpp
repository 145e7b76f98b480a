// The processor while the host bypasses it: its input, late by exactly the latency it
// reports, so that a host's latency compensation keeps the track where it was; switching
// bypass while playing hands over between two aligned signals and allocates nothing. And the
// audio path's count of the blocks it passes dry, for each reason it has.

#include "AudioTestSupport.h"
#include "BuiltTool.h"
#include "KelvoFx.h"
#include "ModulesTried.h"
#include "StderrCapture.h"
#include "TempFolder.h"
#include "ThirdPartyPlugins.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

using kelvo::ui::KelvoFx;
using kelvo::ui::Session;
using kelvo::ui::Slot;

namespace
{
    namespace plugins = kelvo::test::plugins;

    Slot pluginSlot (const std::string& path)
    {
        Slot slot;
        slot.path = path;
        slot.label = juce::File (path).getFileNameWithoutExtension();
        return slot;
    }

    /** A processor with its work folder in a private temporary folder, prepared by the host. */
    struct Fixture
    {
        explicit Fixture (int block = 512) : blockSize (block) { fx->prepareToPlay (48000.0, block); }

        kelvo::test::TempFolder temp { "kelvo-bypass-test" };
        std::unique_ptr<KelvoFx> fx = std::make_unique<KelvoFx> (kelvo::test::builtToolSettings(), temp.folder);
        int blockSize;

        /** Chain A from `slots`, their modules tried and their instances made. */
        void build (const std::vector<Slot>& slots)
        {
            for (const auto& slot : slots)
                fx->session.insertSlot (0, 99, slot);
            EXPECT_TRUE (kelvo::test::pumpUntilModulesTried (*fx));
        }

        /** One block of `buffer` at `start`, bypassed or not, in place. */
        void block (juce::AudioBuffer<float>& buffer, int start, bool bypassed)
        {
            juce::MidiBuffer midi;
            const int n = juce::jmin (blockSize, buffer.getNumSamples() - start);
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, start, n);
            if (bypassed)
                fx->processBlockBypassed (view, midi);
            else
                fx->processBlock (view, midi);
        }

        /** `input` through the processor in blocks, bypassed or not, in place. */
        juce::AudioBuffer<float> play (juce::AudioBuffer<float> input, bool bypassed)
        {
            for (int start = 0; start < input.getNumSamples(); start += blockSize)
                block (input, start, bypassed);
            return input;
        }
    };

    /** `input` late by `samples`, silence before it: a delay line's answer. */
    juce::AudioBuffer<float> late (const juce::AudioBuffer<float>& input, int samples)
    {
        juce::AudioBuffer<float> out (input.getNumChannels(), input.getNumSamples());
        out.clear();
        for (int ch = 0; ch < input.getNumChannels(); ++ch)
            if (samples < input.getNumSamples())
                out.copyFrom (ch, samples, input, ch, 0, input.getNumSamples() - samples);
        return out;
    }

    /** The samples [from, to) of `b` on both channels. */
    juce::AudioBuffer<float> part (const juce::AudioBuffer<float>& b, int from, int to)
    {
        juce::AudioBuffer<float> out (b.getNumChannels(), to - from);
        for (int ch = 0; ch < b.getNumChannels(); ++ch)
            out.copyFrom (ch, 0, b, ch, from, to - from);
        return out;
    }

    juce::AudioBuffer<float> impulse (int numSamples, int at, float height)
    {
        juce::AudioBuffer<float> b (2, numSamples);
        b.clear();
        b.setSample (0, at, height);
        b.setSample (1, at, height);
        return b;
    }

    bool zamInstalled() { return plugins::installed (plugins::kZaMaximX2); }
}

TEST (Bypass, TheOutputIsTheInputLateByExactlyTheReportedLatency)
{
    // The limiter reports 480 samples; the delay model is late but reports none, so bypassed
    // it is not delayed. Blocks longer and shorter than the latency.
    struct Case
    {
        const char* what;
        std::vector<Slot> chain;
        int block;
        bool needsZam;
    };
    const Case cases[] = {
        { "empty chain", {}, 512, false },
        { "delay model", { Session::refSlot (4) }, 512, false },
        { "limiter", { pluginSlot (plugins::kZaMaximX2) }, 512, true },
        { "limiter, short blocks", { pluginSlot (plugins::kZaMaximX2) }, 64, true },
        { "two limiters and the gain model", { pluginSlot (plugins::kZaMaximX2), Session::refSlot (0),
                                               pluginSlot (plugins::kZaMaximX2) }, 1024, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        if (c.needsZam && ! zamInstalled())
            continue;

        Fixture f (c.block);
        f.build (c.chain);
        const int latency = f.fx->getLatencySamples();
        EXPECT_EQ (f.fx->audio.bypassDelay(), latency);

        const auto input = kelvo::test::testSignal (9600);
        EXPECT_TRUE (kelvo::test::sameSamples (f.play (input, true), late (input, latency)));
        EXPECT_EQ (f.fx->audio.skipped(), 0);
    }
}

TEST (Bypass, AnImpulseLandsOnTheSameSampleActiveAndBypassedOnceCompensated)
{
    KELVO_REQUIRE_PLUGIN (plugins::kZaMaximX2);
    constexpr int kAt = 3000;

    Fixture active, bypassed;
    for (auto* f : { &active, &bypassed })
        f->build ({ pluginSlot (plugins::kZaMaximX2), Session::refSlot (0) });
    const int latency = active.fx->getLatencySamples();
    ASSERT_EQ (latency, 480);  // the limiter's look-ahead

    // A host compensating `latency` takes the output that many samples early: an impulse at
    // kAt lands at kAt either way.
    const auto heard = active.play (impulse (9600, kAt, 0.25f), false);
    const auto passed = bypassed.play (impulse (9600, kAt, 0.25f), true);
    EXPECT_EQ (kelvo::test::peakIndex (heard) - latency, kAt);
    EXPECT_EQ (kelvo::test::peakIndex (passed) - latency, kAt);
    EXPECT_EQ (passed.getSample (0, kAt + latency), 0.25f);
    EXPECT_EQ (passed.getMagnitude (0, 0, kAt + latency), 0.0f);
}

TEST (Bypass, SwitchingWhilePlayingHandsOverWithoutAGapAndAllocatesNothing)
{
    KELVO_REQUIRE_PLUGIN (plugins::kZaMaximX2);
    constexpr int kBlock = 256;
    constexpr int kBlocks = 120;

    // One processor is switched every few blocks, the other plays on unswitched: while
    // active the switched one must sound exactly as that one (its chain ran on unheard while
    // bypassed), while bypassed exactly as the delayed input (no silence or stale samples at
    // the switch: the line holds what came in while active).
    Fixture switched (kBlock), steady (kBlock);
    for (auto* f : { &switched, &steady })
        f->build ({ pluginSlot (plugins::kZaMaximX2), Session::refSlot (3) });
    const int latency = switched.fx->getLatencySamples();
    ASSERT_GT (latency, 0);

    const auto input = kelvo::test::testSignal (kBlock * kBlocks, 7);
    auto out = input;
    auto reference = steady.play (input, false);

    // The first blocks outside the watch: anything the hosted plug-in does once is done.
    const auto bypassedAt = [] (int b) { return b >= 8 && (b / 5) % 2 == 1; };
    for (int b = 0; b < 8; ++b)
        switched.block (out, b * kBlock, false);

    const auto allocations = kelvo::test::allocationsDuring ([&]
    {
        for (int b = 8; b < kBlocks; ++b)
            switched.block (out, b * kBlock, bypassedAt (b));
    });
    KELVO_EXPECT_NO_ALLOCATIONS (allocations);

    const auto delayed = late (input, latency);
    int switches = 0;
    for (int b = 0; b < kBlocks; ++b)
    {
        SCOPED_TRACE ("block " + std::to_string (b));
        const auto& expected = bypassedAt (b) ? delayed : reference;
        EXPECT_TRUE (kelvo::test::sameSamples (part (out, b * kBlock, (b + 1) * kBlock),
                                               part (expected, b * kBlock, (b + 1) * kBlock)));
        switches += b > 0 && bypassedAt (b) != bypassedAt (b - 1) ? 1 : 0;
    }
    EXPECT_GE (switches, 20);
    EXPECT_EQ (switched.fx->audio.skipped(), 0);
}

TEST (Bypass, ALatencyThatGrowsWithoutAPrepareIsFollowedWithTheHistoryKept)
{
    // Prepared with an empty chain (no latency, room for one block); the limiter added later
    // needs a longer line, made off the audio thread, which goes on from the old one's
    // history: the bypassed output stays the input, late by whatever is reported now.
    KELVO_REQUIRE_PLUGIN (plugins::kZaMaximX2);
    Fixture f (512);
    const auto input = kelvo::test::testSignal (512 * 40, 3);
    auto out = input;
    for (int b = 0; b < 10; ++b)
        f.block (out, b * 512, true);
    EXPECT_TRUE (kelvo::test::sameSamples (part (out, 0, 5120), part (input, 0, 5120)));

    f.build ({ pluginSlot (plugins::kZaMaximX2) });
    const int latency = f.fx->getLatencySamples();
    ASSERT_EQ (latency, 480);
    for (int b = 10; b < 40; ++b)
        f.block (out, b * 512, true);
    EXPECT_TRUE (kelvo::test::sameSamples (part (out, 5120, out.getNumSamples()),
                                           part (late (input, latency), 5120, out.getNumSamples())));
    EXPECT_EQ (f.fx->audio.skipped(), 0);
}

TEST (AudioPath, ALatencyReportThatChangesNothingLeavesTheLockAlone)
{
    // A switch of the played chain reports its latency each time; when the bypass delay
    // already is that latency, the report must not hold the lock exclusively, which would pass
    // a block dry. A reader holding it shared shows it: an exclusive taker would wait for it.
    kelvo::ui::AudioPath path;
    path.prepare (48000.0, 512);
    path.setReportedLatency (64);

    // The reader waits for the report as long as any machine could take to make it; an
    // exclusive taker would keep it waiting that long.
    std::mutex lock;
    std::condition_variable changed;
    bool reported = false, reportedWhileRead = false;
    std::thread reporter;
    path.withInstances ([&] (const kelvo::ui::InstanceSet*)
    {
        reporter = std::thread ([&]
        {
            path.setReportedLatency (64);
            const std::lock_guard<std::mutex> hold (lock);
            reported = true;
            changed.notify_all();
        });
        std::unique_lock<std::mutex> hold (lock);
        reportedWhileRead = changed.wait_for (hold, std::chrono::seconds (60), [&] { return reported; });
        return 0;
    });
    reporter.join();
    EXPECT_TRUE (reportedWhileRead);
    EXPECT_EQ (path.bypassDelay(), 64);

    // A new latency still reaches the line.
    path.setReportedLatency (100);
    EXPECT_EQ (path.bypassDelay(), 100);
}

TEST (AudioPath, EveryBlockPassedDryIsCountedWithTheSkippedOnes)
{
    // Each way the audio path has of passing a block as it came, set up and undone by the
    // case; a block played normally afterwards is not counted.
    struct Case
    {
        const char* what;
        std::function<std::function<void()> (KelvoFx&)> passDry;  // returns what ends it
    };
    const Case cases[] = {
        { "the lock held", [] (KelvoFx& fx)
          {
              auto hold = std::make_shared<kelvo::ui::SetLock::ScopedExclusive> (fx.audio.lock());
              return std::function<void()> ([hold]() mutable { hold.reset(); });
          } },
        { "a preparation pending", [] (KelvoFx& fx)
          {
              fx.audio.requestPreparation (44100.0, 512);
              return std::function<void()> ([&fx] { fx.audio.applyPreparation(); });
          } },
        { "a rebuild under way", [] (KelvoFx& fx)
          {
              auto taken = std::make_shared<kelvo::ui::AudioPath::Taken> (fx.audio.takeInstances());
              return std::function<void()> ([&fx, taken] { fx.audio.install (std::move (*taken)); });
          } },
        { "a restore under way", [] (KelvoFx& fx)
          {
              auto restoring = std::make_shared<kelvo::ui::AudioPath::Interruption> (fx.audio);
              return std::function<void()> ([restoring]() mutable { restoring.reset(); });
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Fixture f;
        f.build ({ Session::refSlot (0) });
        const auto input = kelvo::test::testSignal (512);
        juce::MidiBuffer midi;

        const auto end = c.passDry (*f.fx);
        for (int i = 0; i < 3; ++i)
        {
            auto buffer = input;
            f.fx->processBlock (buffer, midi);
            EXPECT_TRUE (kelvo::test::sameSamples (buffer, input));
        }
        end();

        auto buffer = input;
        f.fx->processBlock (buffer, midi);
        EXPECT_FALSE (kelvo::test::sameSamples (buffer, input));
        EXPECT_EQ (f.fx->audio.blocks(), 4);
        EXPECT_EQ (f.fx->audio.skipped(), 3);
    }
}

TEST (AudioPath, TheLogCountsTheBlocksOfAPendingPreparation)
{
    ::setenv ("KELVO_LOG", "1", 1);
    kelvo::test::StderrCapture captured;
    {
        Fixture f;
        f.build ({ Session::refSlot (0) });
        auto buffer = kelvo::test::testSignal (512);
        juce::MidiBuffer midi;
        f.fx->processBlock (buffer, midi);
        f.fx->audio.requestPreparation (96000.0, 512);  // the message thread has not got to it
        for (int i = 0; i < 4; ++i)
            f.fx->processBlock (buffer, midi);
    }
    ::unsetenv ("KELVO_LOG");
    EXPECT_EQ (captured.text(), "KelvoFx: blocks=5 skipped=4\n");
}
