// Measurements from inside the plug-in, end to end: the processor's session plans the jobs,
// the worker runs them through the built KelvoCli, and the results come back parsed.

#include "CheckNames.h"
#include "ClosedForms.h"
#include "KelvoFx.h"
#include "PluginModule.h"
#include "RunProcess.h"
#include "ScopedEnv.h"
#include "SessionProbe.h"
#include "StderrCapture.h"
#include "TempFolder.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sys/stat.h>

using kelvo::test::SessionProbe;

namespace
{
}

TEST (MeasureJobs, DeveloperArgumentsMeasureBothChainsThroughKelvoCli)
{
    const kelvo::test::ScopedEnv args ("KELVO_DEV_ARGS", "--a=ref#0|--a=ref#6|--b=builtin#1|--mode=imd|--measure");
    const kelvo::test::ScopedEnv log ("KELVO_LOG", "1");
    kelvo::test::StderrCapture console;  // the tool's reports and the log lines

    kelvo::test::TempFolder temp ("kelvo-measure-jobs");
    kelvo::ui::ToolSettings tool;
    tool.program = juce::File (kelvo::test::cliPath());

    const auto started = juce::Time::getMillisecondCounterHiRes();
    kelvo::ui::KelvoFx fx (tool, temp.folder);
    auto& s = fx.session;

    // The arguments built both chains and planned a measurement of each at construction.
    EXPECT_EQ (s.mode, 3);
    ASSERT_TRUE (SessionProbe::planner (s).isBusy());

    // The worker's own limit is 300 s per job; four jobs of reference models take seconds.
    const auto end = juce::Time::getMillisecondCounter() + 600000;
    while (SessionProbe::planner (s).isBusy() && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    const double seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    const std::string written = console.text();
    ASSERT_FALSE (SessionProbe::planner (s).isBusy()) << written;

    const juce::ScopedLock guard (s.lock);
    EXPECT_EQ (s.lastError, "");
    EXPECT_EQ (s.status, "");
    ASSERT_NE (s.results[0], nullptr);
    ASSERT_NE (s.results[1], nullptr);
    EXPECT_EQ (s.results[2], nullptr);

    // Chain B is the polynomial model: its SMPTE IMD has a closed form.
    const auto& b = *s.results[1];
    ASSERT_TRUE (b.imd.valid);
    EXPECT_NEAR (b.imd.db, kelvo::test::dbOf (kelvo::test::PolySmpte (std::pow (10.0, -12.0 / 20.0)).imd()), 0.05);
    EXPECT_TRUE (b.imd.detected);

    // Chain A: the gain model and the reverb.
    const auto& a = *s.results[0];
    EXPECT_TRUE (a.imd.valid);

    // The check job of each chain merged into the measure result of the same configuration.
    for (const auto* r : { &a, &b })
    {
        EXPECT_TRUE (r->hasChecks);
        EXPECT_EQ (r->checks.size(), kelvo::checks::kAll.size());
        EXPECT_TRUE (r->hasSweep);
    }
    EXPECT_EQ (SessionProbe::record (s, 0).doneGroups, kelvo::ui::allGroups());
    EXPECT_EQ (SessionProbe::record (s, 1).doneSig, SessionProbe::planner (s).sigOf (1));

    // One log line per job.
    for (const char* line : { " A measure  full\n", " A check checks full\n", " B measure  full\n", " B check checks full\n" })
        EXPECT_NE (written.find (line), std::string::npos) << line << written;

    std::printf ("four jobs of two reference chains: %.1f s\n", seconds);
}

TEST (MeasureJobs, AProjectSlotWhoseModuleIsAFifoFailsItsJobsAtOnce)
{
    // The processor does not load a module that is no regular file (a FIFO would hold the
    // message thread); before, the slot still went to the tool, whose serve child then sat
    // in the FIFO's open until the job's limit of 300 s, for every batch. Now the slot the
    // processor could not open is not handed over: both jobs fail at once, saying why. The
    // limit here is a hang guard.
    kelvo::test::TempFolder temp ("kelvo-measure-jobs");
    const juce::File bundle = temp.folder.getChildFile ("Fifo.vst3");
    const juce::File module = kelvo::vst3ModuleOf (bundle);
    ASSERT_TRUE (module.getParentDirectory().createDirectory());
    ASSERT_EQ (::mkfifo (module.getFullPathName().toRawUTF8(), 0600), 0);

    kelvo::ui::ToolSettings tool;
    tool.program = juce::File (kelvo::test::cliPath());
    kelvo::test::StderrCapture console;
    kelvo::ui::KelvoFx fx (tool, temp.folder);

    // The project, as a host hands it back: the FIFO's bundle, then a reference model.
    juce::XmlElement project ("KelvoSession");
    auto* chain = project.createNewChildElement ("Chain");
    auto* slot = chain->createNewChildElement ("Slot");
    slot->setAttribute ("path", bundle.getFullPathName());
    slot->setAttribute ("label", "Fifo");
    chain->createNewChildElement ("Slot")->setAttribute ("ref", 0);
    project.createNewChildElement ("Chain");
    juce::MemoryBlock block;
    kelvo::ui::writeSessionBlock (project, block);
    fx.setStateInformation (block.getData(), (int) block.getSize());

    auto& s = fx.session;
    ASSERT_EQ (s.snapshot().chains[0].size(), 2u);
    const auto started = juce::Time::getMillisecondCounterHiRes();
    s.startMeasure();
    const auto end = juce::Time::getMillisecondCounter() + 60000;
    while (SessionProbe::planner (s).isBusy() && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    const double seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    ASSERT_FALSE (SessionProbe::planner (s).isBusy()) << "the jobs did not end within the guard's minute";

    const juce::ScopedLock guard (s.lock);
    EXPECT_EQ (s.lastError, "A: slot 1: the plug-in did not open");
    EXPECT_EQ (s.results[0], nullptr);
    std::printf ("both jobs of a chain with a FIFO module failed after %.2f s\n", seconds);
}
