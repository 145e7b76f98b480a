// The probes that open a plug-in module in KelvoCli before the plug-in loads it: the verdict
// of each kind of module (the fixture modules misbehave in their factory, BrokenModule.c),
// verdicts kept per module file for the process, a file that changed tried again, and a stop
// that kills a probe held by a module that never returns.

#include "BundleCopy.h"
#include "DeliberateCrashes.h"
#include "ModuleProbe.h"
#include "RunningProcesses.h"
#include "WorkerTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>

using kelvo::test::anyProcessNaming;
using kelvo::test::TempFolder;
using kelvo::ui::ModuleProbes;
using kelvo::ui::ModuleVerdict;

namespace
{
    juce::File moduleOf (const juce::File& bundle) { return kelvo::test::bundleLibrary (bundle); }

    juce::File copyOf (const juce::String& bundle, const juce::File& folder, const juce::String& name)
    {
        return kelvo::test::bundleCopy (juce::File (bundle), folder, name);
    }

    kelvo::ui::ToolSettings tool (juce::uint32 probeLimitMs = 60000)
    {
        auto settings = kelvo::test::toolAt (kelvo::test::builtTool());
        settings.probeLimitMs = probeLimitMs;
        return settings;
    }

    std::optional<ModuleVerdict> probeAndWait (ModuleProbes& probes, const juce::File& bundle)
    {
        probes.request (bundle, moduleOf (bundle));
        EXPECT_TRUE (probes.waitUntilIdle (120000));
        return probes.known (moduleOf (bundle));
    }
}

TEST (ModuleProbe, EachKindOfModuleGetsItsVerdictAndNoChildIsLeft)
{
    const kelvo::test::DeliberateCrashes deliberate;
    TempFolder temp;
    const juce::File junk = temp.folder.getChildFile ("Junk.vst3");
    ASSERT_TRUE (moduleOf (junk).create().wasOk());
    ASSERT_TRUE (moduleOf (junk).replaceWithText ("not a library"));
    // A copy of its own, so that no other test's child is taken for this one's.
    const juce::File hangs = copyOf (KELVO_MODULE_HANGS_VST3, temp.folder, "NeverReturns");
    ASSERT_TRUE (moduleOf (hangs).existsAsFile());

    const struct
    {
        juce::String bundle;
        ModuleVerdict verdict;
    } cases[] {
        { KELVO_REF_VST3, ModuleVerdict::opens },
        { KELVO_REF_MONO_VST3, ModuleVerdict::opens },
        { junk.getFullPathName(), ModuleVerdict::nothingToOpen },
        { KELVO_MODULE_CRASHES_VST3, ModuleVerdict::crashes },
        { KELVO_MODULE_EXITS_VST3, ModuleVerdict::endsProcess },
        { KELVO_MODULE_QUITS_VST3, ModuleVerdict::endsProcess },
        { KELVO_MODULE_ABORTS_VST3, ModuleVerdict::endsProcess },
        { hangs.getFullPathName(), ModuleVerdict::hangs },
    };

    // The module that never returns is tried with a short limit, so that it is given up
    // soon; the others with a limit no busy machine's start of a child comes near, so that
    // only what they do decides their verdicts. Both probers drive the same tool and share
    // what it learns.
    ModuleProbes probes (tool());
    ModuleProbes shortLimit (tool (1500));
    std::atomic<int> verdicts { 0 };
    probes.onVerdict = [&verdicts] { ++verdicts; };
    shortLimit.onVerdict = [&verdicts] { ++verdicts; };

    // All at once: each module in a child of its own.
    for (const auto& c : cases)
    {
        EXPECT_FALSE (probes.known (moduleOf (juce::File (c.bundle)))) << c.bundle;
        auto& prober = c.verdict == ModuleVerdict::hangs ? shortLimit : probes;
        prober.request (juce::File (c.bundle), moduleOf (juce::File (c.bundle)));
    }
    ASSERT_TRUE (probes.waitUntilIdle (120000));
    ASSERT_TRUE (shortLimit.waitUntilIdle (120000));
    EXPECT_EQ (verdicts.load(), (int) std::size (cases));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bundle);
        const auto verdict = probes.known (moduleOf (juce::File (c.bundle)));
        ASSERT_TRUE (verdict.has_value());
        EXPECT_EQ (*verdict, c.verdict);
        EXPECT_EQ (kelvo::ui::refusesModule (*verdict), c.verdict != ModuleVerdict::opens && c.verdict != ModuleVerdict::nothingToOpen);
    }
    // The child of the module that never returned is killed.
    EXPECT_FALSE (anyProcessNaming (hangs.getFullPathName()));

    // Kept for the process: another prober of the same tool knows them all.
    ModuleProbes again (tool (1500));
    for (const auto& c : cases)
        EXPECT_EQ (again.known (moduleOf (juce::File (c.bundle))), c.verdict) << c.bundle;
}

TEST (ModuleProbe, AModuleFileThatChangedIsTriedAgain)
{
    TempFolder temp;
    const juce::File copy = copyOf (KELVO_REF_VST3, temp.folder, "Changing");
    ASSERT_TRUE (moduleOf (copy).existsAsFile());

    ModuleProbes probes (tool());
    EXPECT_EQ (probeAndWait (probes, copy), ModuleVerdict::opens);

    // Another modification time: the verdict no longer holds for the file.
    const juce::File module = moduleOf (copy);
    ASSERT_TRUE (module.setLastModificationTime (module.getLastModificationTime() - juce::RelativeTime::hours (1)));
    EXPECT_FALSE (probes.known (module));

    // Another module in its place: tried again, and judged as what it is now.
    ASSERT_TRUE (juce::File (moduleOf (juce::File (KELVO_MODULE_EXITS_VST3))).copyFileTo (module));
    EXPECT_EQ (probeAndWait (probes, copy), ModuleVerdict::endsProcess);
}

TEST (ModuleProbe, WithoutTheToolNothingIsKnownAndNothingIsLoaded)
{
    TempFolder temp;
    ModuleProbes probes (kelvo::test::toolAt (temp.folder.getChildFile ("KelvoCli")));
    EXPECT_EQ (probeAndWait (probes, juce::File (KELVO_REF_VST3)), ModuleVerdict::unchecked);
    EXPECT_TRUE (kelvo::ui::refusesModule (ModuleVerdict::unchecked));

    // The verdict is the missing tool's only: with the real one the module opens.
    ModuleProbes real (tool());
    EXPECT_EQ (probeAndWait (real, juce::File (KELVO_REF_VST3)), ModuleVerdict::opens);
}

TEST (ModuleProbe, StoppingKillsAProbeThatAModuleHoldsAndGivesNoVerdict)
{
    TempFolder temp;
    const juce::File hangs = copyOf (KELVO_MODULE_HANGS_VST3, temp.folder, "Held");
    ASSERT_TRUE (moduleOf (hangs).existsAsFile());

    std::atomic<int> verdicts { 0 };
    {
        // A limit far beyond the test: only the stop ends the probe.
        ModuleProbes probes (tool (3600000));
        probes.onVerdict = [&verdicts] { ++verdicts; };
        probes.request (hangs, moduleOf (hangs));

        ASSERT_TRUE (kelvo::test::waitForProcessNaming (hangs.getFullPathName()));
        EXPECT_FALSE (probes.waitUntilIdle (0));

        probes.stop();
        EXPECT_TRUE (probes.waitUntilIdle (0));
        EXPECT_FALSE (anyProcessNaming (hangs.getFullPathName()));
        EXPECT_FALSE (probes.known (moduleOf (hangs)));

        // A stopped prober starts nothing more.
        probes.request (hangs, moduleOf (hangs));
        EXPECT_TRUE (probes.waitUntilIdle (0));
        EXPECT_FALSE (anyProcessNaming (hangs.getFullPathName()));
    }
    EXPECT_EQ (verdicts.load(), 0);
}

TEST (ModuleProbe, AHostThatIgnoresItsChildrensEndStillGetsTheRightVerdicts)
{
    // With SIGCHLD ignored the system reaps every child at once: no exit status reaches the
    // probe, which goes by the answer its child printed.
    TempFolder temp;
    const juce::File opens = copyOf (KELVO_REF_VST3, temp.folder, "Unwatched Working");
    const juce::File crashes = copyOf (KELVO_MODULE_CRASHES_VST3, temp.folder, "Unwatched Crashing");

    struct sigaction ignore {}, previous {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset (&ignore.sa_mask);
    ASSERT_EQ (::sigaction (SIGCHLD, &ignore, &previous), 0);
    ModuleProbes probes (tool());
    const auto opened = probeAndWait (probes, opens);
    const auto crashed = probeAndWait (probes, crashes);
    ::sigaction (SIGCHLD, &previous, nullptr);

    EXPECT_EQ (opened, ModuleVerdict::opens);
    ASSERT_TRUE (crashed.has_value());
    EXPECT_TRUE (kelvo::ui::refusesModule (*crashed));
}
