// The plug-in's audio path while measurements are planned: a simulated audio thread plays
// 64-sample blocks at 48 kHz in real time (one every 1.33 ms) through chain A of six hosted
// plug-ins from Debian's zam-plugins (three of them mono, so run dual mono: nine instances),
// while this thread, the message thread, plans a measurement of the chain again and again,
// 100 ms apart. Each plan writes every hosted plug-in's state file twice (for the measure
// job and for the check job), as planning on an edit does; the jobs go to a stand-in runner,
// so that KelvoCli's work does not compete for the processor.
//
// Reported: blocks played and blocks skipped because the spin lock was busy during the
// plans (the goal is none), the message thread's time per plan and per state file, the time
// processBlock takes, and the allocations the audio thread made (the goal is none). Usage:
//   live_plans_bench [plans]   (default 20)

#include "BuiltTool.h"
#include "ModulesTried.h"
#include "SimulatedAudioThread.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;
using kelvo::bench::AudioFigures;
using kelvo::bench::percentile;

constexpr double kRate = 48000.0;
constexpr int kBlock = 64;
constexpr auto kPeriod = std::chrono::nanoseconds (1333333);  // 64 samples at 48 kHz
constexpr auto kBetweenPlans = std::chrono::milliseconds (100);

const char* const kPlugins[] = { "ZamCompX2", "ZamEQ2", "ZamTube", "ZamGateX2", "ZaMaximX2", "ZamDelay" };

/** Takes the planned batches and drops them: only the planning is measured. */
struct DroppingRunner : public kelvo::ui::JobRunner
{
    bool isRunning() override { return false; }
    void start (std::vector<kelvo::ui::Job> batch) override { jobs += batch.size(); }
    size_t jobs = 0;
};
}

int main (int argc, char** argv)
{
    const int plans = argc > 1 ? std::max (1, std::atoi (argv[1])) : 20;
    for (const char* name : kPlugins)
        if (! juce::File ("/usr/lib/vst3/" + juce::String (name) + ".vst3").isDirectory())
        {
            std::fprintf (stderr, "needs /usr/lib/vst3/%s.vst3 (Debian's zam-plugins)\n", name);
            return 1;
        }
    juce::ScopedJuceInitialiser_GUI framework;

    const juce::File work = juce::File::createTempFile ("kelvo-plans-bench");
    work.createDirectory();
    {
        kelvo::ui::KelvoFx fx (kelvo::test::builtToolSettings(), work);
        DroppingRunner runner;
        fx.session.setRunner (&runner);

        int instances = 0;
        for (const char* name : kPlugins)
        {
            kelvo::ui::Slot slot;
            slot.path = "/usr/lib/vst3/" + juce::String (name) + ".vst3";
            slot.label = name;
            fx.session.insertSlot (0, 99, slot);
        }
        // The hosted plug-ins play once their modules are tried in KelvoCli, at the figures
        // they are prepared at.
        kelvo::test::pumpUntilModulesTried (fx);
        fx.prepareToPlay (kRate, kBlock);
        kelvo::test::pumpUntilModulesTried (fx);
        fx.audio.withInstances ([&] (const kelvo::ui::InstanceSet* set)
        {
            for (const auto& adapter : set->stereo[0])
                instances += adapter == nullptr ? 0 : (adapter->twin() != nullptr ? 2 : 1);
            return 0;
        });

        std::atomic<bool> stop { false };
        AudioFigures audio;
        std::thread player ([&] { kelvo::bench::playInRealTime (fx, kBlock, kPeriod, stop, audio); });
        std::this_thread::sleep_for (std::chrono::milliseconds (500));  // the audio thread settles

        const auto blocksBefore = fx.audio.blocks();
        const auto skippedBefore = fx.audio.skipped();
        std::vector<double> planMs;
        for (int plan = 0; plan < plans; ++plan)
        {
            const auto start = Clock::now();
            fx.session.startMeasure();
            planMs.push_back (std::chrono::duration<double, std::milli> (Clock::now() - start).count());
            fx.session.batchIdle();

            juce::MessageManager::getInstance()->runDispatchLoopUntil (
                (int) std::chrono::duration_cast<std::chrono::milliseconds> (kBetweenPlans).count());
        }
        const auto blocks = fx.audio.blocks() - blocksBefore;
        const auto skipped = fx.audio.skipped() - skippedBefore;

        stop = true;
        player.join();
        fx.session.setRunner (nullptr);

        const int stateFiles = 2 * (int) std::size (kPlugins);
        std::printf ("live plans: %d plans of chain A (%zu plug-ins, %d instances), each writing %d state files; "
                     "%zu jobs planned\n", plans, std::size (kPlugins), instances, stateFiles, runner.jobs);
        std::printf ("  audio path: %lld blocks of %d samples at %.0f Hz (one every %.0f us) during the plans, "
                     "%lld skipped (spin lock busy)\n", (long long) blocks, kBlock, kRate,
                     std::chrono::duration<double, std::micro> (kPeriod).count(), (long long) skipped);
        std::printf ("  message thread per plan: median %.2f ms, worst %.2f ms (%.3f ms per state file)\n",
                     percentile (planMs, 0.5), percentile (planMs, 1.0), percentile (planMs, 0.5) / stateFiles);
        kelvo::bench::printAudioFigures (audio);
    }
    work.deleteRecursively();
    return 0;
}
