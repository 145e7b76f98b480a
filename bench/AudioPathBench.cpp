// The plug-in's audio path under the message thread's work: a simulated audio thread calls
// the processor's processBlock every millisecond (48 samples at 48 kHz) while this thread,
// the message thread, keeps editing the chains (bypass flips that reuse every instance,
// swaps that re-create two, inserts and removals) and writing the hosted plug-in's state
// file, as planning a measurement does.
//
// Chain A: a real VST3 plug-in whose state is not empty (ZamCompX2 from Debian's
// zam-plugins, which scripts/setup.sh installs), the peaking EQ and the compressor; chain B:
// the reverb and the gain. The audio thread plays A.
//
// Reported: the worst and the 99.9th percentile of the time processBlock takes, blocks
// skipped because the spin lock was busy, against all blocks, and the allocations the audio
// thread made (counted by the allocation logger; the goal is none). Usage:
//   audio_path_bench [seconds]   (default 10)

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
}

int main (int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof (argv[1]) : 10.0;
    const juce::File zamCompX2 ("/usr/lib/vst3/ZamCompX2.vst3");
    if (! zamCompX2.isDirectory())
    {
        std::fprintf (stderr, "needs %s (Debian's zam-plugins)\n", zamCompX2.getFullPathName().toRawUTF8());
        return 1;
    }
    juce::ScopedJuceInitialiser_GUI framework;

    const juce::File work = juce::File::createTempFile ("kelvo-audio-bench");
    work.createDirectory();
    {
        kelvo::ui::KelvoFx fx (kelvo::test::builtToolSettings(), work);

        kelvo::ui::Slot plugin;
        plugin.path = zamCompX2.getFullPathName();
        plugin.label = "ZamCompX2";
        fx.session.insertSlot (0, 0, plugin);
        fx.session.insertSlot (0, 1, kelvo::ui::Session::refSlot (3));
        fx.session.insertSlot (0, 2, kelvo::ui::Session::refSlot (5));
        fx.session.insertSlot (1, 0, kelvo::ui::Session::refSlot (6));
        fx.session.insertSlot (1, 1, kelvo::ui::Session::refSlot (0));
        // The hosted plug-ins play once their modules are tried in KelvoCli, at the figures
        // they are prepared at.
        kelvo::test::pumpUntilModulesTried (fx);
        fx.prepareToPlay (48000.0, 48);
        kelvo::test::pumpUntilModulesTried (fx);

        std::atomic<bool> stop { false };
        AudioFigures audio;
        std::thread player ([&] { kelvo::bench::playInRealTime (fx, 48, std::chrono::milliseconds (1), stop, audio); });

        // The message thread's share: one edit or one state file every 2 ms.
        int rebuilds = 0, stateFiles = 0, failures = 0;
        const auto end = Clock::now() + std::chrono::duration<double> (seconds);
        for (int step = 0; Clock::now() < end; ++step)
        {
            juce::String error;
            switch (step % 6)
            {
                case 0:  fx.session.setBypass (0, 1, true); ++rebuilds; break;
                case 1:  fx.session.setBypass (0, 1, false); ++rebuilds; break;
                case 2:  fx.session.moveSlot (0, 1, 0, 2); ++rebuilds; break;  // swaps EQ and compressor
                case 3:  fx.session.insertSlot (1, 0, kelvo::ui::Session::refSlot (1)); ++rebuilds; break;
                case 4:  fx.session.removeSlot (1, 0); ++rebuilds; break;
                default:
                    failures += fx.slotStateArg (0, 0, error).isEmpty() ? 1 : 0;
                    ++stateFiles;
                    break;
            }
            juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
        }

        stop = true;
        player.join();

        std::printf ("audio path: %zu blocks of 48 samples at 48 kHz (1 ms) against %d rebuilds and %d state files (%d failed)\n",
                     audio.blockUs.size(), rebuilds, stateFiles, failures);
        std::printf ("  skipped (spin lock busy): %lld of %lld blocks\n", (long long) fx.audio.skipped(), (long long) fx.audio.blocks());
        kelvo::bench::printAudioFigures (audio);
    }
    work.deleteRecursively();
    return 0;
}
