// Planning measure and check jobs, by request and live, and merging their results, with a
// stand-in Host, runner and clock: no KelvoCli, no waiting.

#include "PlannerFakes.h"
#include "StderrCapture.h"
#include "SessionProbe.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

using kelvo::test::SessionProbe;
using kelvo::test::PlannerFixture;
using kelvo::ui::Job;
using kelvo::ui::Session;
using kelvo::ui::Slot;

namespace
{
    // Builds a plug-in slot whose path is "/p/<name>.vst3" and whose label is the name. The path
    // is what appears in planned arguments: plugin ("Y") plans as --slot=/p/Y.vst3, with a state
    // file appended when a host is present.
    Slot plugin (const juce::String& name, bool bypass = false)
    {
        Slot slot;
        slot.path = "/p/" + name + ".vst3";
        slot.label = name;
        slot.bypass = bypass;
        return slot;
    }

    // Wraps Session::refSlot so that a reference model can also be bypassed. model (2) plans as
    // --slot=ref#2 in the expected argument lines.
    Slot model (int n, bool bypass = false)
    {
        Slot slot = Session::refSlot (n);
        slot.bypass = bypass;
        return slot;
    }

    // The smallest documents the readers take: a measure document with an IMD group, a check
    // document with one row.
    const juce::String kImdDoc = R"({"plugin":"P","level":-12,"imd":{"f1":60,"f2":7000,"level":-12,"db":-71.5,"limit_db":-120,"detected":true,"sides":[]}})";
    // A sweep document with two points, the least the readers accept as a measure result for the
    // linear tab.
    const juce::String kSweepDoc = R"({"plugin":"P","level":-12,"sweep":{"f":[100,1000],"mag_db":[0,0],"phase_deg":[0,0]}})";
    const juce::String kCheckDoc = R"({"plugin":"P","checks":[{"id":"finite","name":"x","verdict":"pass","value":0,"detail_ru":"","detail_en":""}]})";

    /** Sets an environment variable for as long as it lives. */
    struct ScopedEnvironment
    {
        // setenv with overwrite 1 replaces any value already set. The destructor unsets the
        // variable rather than restoring an earlier value, so it is absent after the scope ends.
        ScopedEnvironment (const char* variable, const char* value) : name (variable) { ::setenv (name, value, 1); }
        ~ScopedEnvironment() { ::unsetenv (name); }
        const char* name;
    };
}

//==============================================================================
TEST (JobPlanner, MeasureOneModelOnChainA)
{
    PlannerFixture f;
    // One reference model in chain A and nothing in chain B, so only A's two jobs are planned.
    f.session.chains[0] = { model (0) };

    // startMeasure plans one batch with two jobs for each active target: a measure job with no
    // group filter and a check job.
    f.session.startMeasure();

    ASSERT_EQ (f.runner.batches.size(), 1u);
    EXPECT_EQ (f.runner.lastBatch().joinIntoString ("\n"),
               "A measure measure --level=-12.0 --channel=L --fs=48000 --slot=ref#0\n"
               "A check check --fs=48000 --slot=ref#0");
    // The empty filter means all groups, and the check job's filter is "checks". Both jobs take
    // target 0's signature, which is what lets their results merge later.
    const auto& jobs = f.runner.batches.back();
    EXPECT_EQ (jobs[0].only, "");
    EXPECT_EQ (jobs[1].only, "checks");
    EXPECT_EQ (jobs[0].sig, SessionProbe::planner (f.session).sigOf (0));
    EXPECT_EQ (jobs[1].sig, jobs[0].sig);
    EXPECT_TRUE (SessionProbe::planner (f.session).isBusy());

    // Nothing more while a batch is planned or running.
    f.session.startMeasure();
    // batchIdle ends the planned batch, so only the runner's running flag blocks the third call.
    // The batch count stays at one across all three attempts.
    f.session.batchIdle();
    f.runner.running = true;
    f.session.startMeasure();
    EXPECT_EQ (f.runner.batches.size(), 1u);
}

TEST (JobPlanner, BothChainsAndTheirDifference)
{
    PlannerFixture f;
    // The host rate becomes --fs, and the session's level and channel become --level=-6.0 and
    // --channel=M in every measure job.
    f.host.rate = 44100.0;
    f.session.level = -6.0;
    f.session.channel = "M";
    f.session.compare = true;
    // X is bypassed at index 0 and Y sits at index 1, so Y's state file is state-A-1.bin. The
    // number is the slot's index in the chain, not its position among the active slots.
    f.session.chains[0] = { plugin ("X", true), plugin ("Y"), model (2) };
    f.session.chains[1] = { model (5) };

    f.session.startMeasure();

    // A bypassed slot is left out but still counts in the state files' numbers.
    EXPECT_EQ (f.runner.lastBatch().joinIntoString ("\n"),
               "A measure measure --level=-6.0 --channel=M --fs=44100 --slot=/p/Y.vst3::state=/work/state-A-1.bin --slot=ref#2\n"
               "A check check --fs=44100 --slot=/p/Y.vst3::state=/work/state-A-1.bin --slot=ref#2\n"
               "B measure measure --level=-6.0 --channel=M --fs=44100 --slot=ref#5\n"
               "B check check --fs=44100 --slot=ref#5\n"
               "D measure measure --level=-6.0 --channel=M --fs=44100 --diff "
               "--slot=/p/Y.vst3::state=/work/state-A-1.bin --slot=ref#2 --slot-b=ref#5");
    // Index 4 is the difference job. It is planned only because compare is on and both chains have
    // an active slot, and it measures all groups under target 2's signature.
    EXPECT_EQ (f.runner.batches.back()[4].only, "");
    EXPECT_EQ (f.runner.batches.back()[4].sig, SessionProbe::planner (f.session).sigOf (2));
    // The three jobs that use chain A's plug-in (A measure, A check, D measure) each ask the host
    // for the state of chain 0, slot 1. Reference models ask for none.
    EXPECT_EQ (f.host.stateCalls.joinIntoString (" "), "0:1 0:1 0:1");
}

TEST (JobPlanner, WhatIsPlannedDependsOnTheChains)
{
    struct Case
    {
        const char* what;
        std::function<void (Session&)> set;
        // Each case runs on a fresh fixture. An empty string means that no batch may be planned at
        // all.
        const char* jobs;  // tag and kind of each job
    };
    const Case cases[] = {
        { "nothing in either chain", [] (Session&) {}, "" },
        { "chain A all bypassed", [] (Session& s) { s.chains[0] = { model (0, true) }; }, "" },
        { "chain B only", [] (Session& s) { s.chains[1] = { model (1) }; }, "B measure, B check" },
        { "comparing with one chain", [] (Session& s) { s.compare = true; s.chains[0] = { model (1) }; },
          "A measure, A check" },
        { "comparing with B bypassed", [] (Session& s) { s.compare = true; s.chains[0] = { model (1) }; s.chains[1] = { model (2, true) }; },
          "A measure, A check" },
        { "both without comparing", [] (Session& s) { s.chains[0] = { model (1) }; s.chains[1] = { model (2) }; },
          "A measure, A check, B measure, B check" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PlannerFixture f;
        c.set (f.session);
        f.session.startMeasure();

        juce::StringArray planned;
        // Without a batch, planned stays empty and the planner must not report busy; with any job
        // it must.
        if (! f.runner.batches.empty())
            for (const auto& job : f.runner.batches.back())
                planned.add (kelvo::ui::targetTag (job.target) + " " + job.kind);
        EXPECT_EQ (planned.joinIntoString (", "), c.jobs);
        EXPECT_EQ (SessionProbe::planner (f.session).isBusy(), ! planned.isEmpty());
    }
}

TEST (JobPlanner, AStateThatCannotBeHandedOverFailsThatTargetsJobsOnly)
{
    PlannerFixture f;
    f.session.compare = true;
    f.session.chains[0] = { model (0) };
    f.session.chains[1] = { plugin ("X"), plugin ("Y") };
    // State writing fails for chain 1, slot 1 (Y). The message counts slots from one, so it reads
    // "slot 2".
    f.host.failing = { 1, 1 };

    // The batch is still planned in full. Jobs that need B's state carry the error text instead of
    // being dropped, while A's jobs have an empty error.
    f.session.startMeasure();

    juce::StringArray errors;
    for (const auto& job : f.runner.batches.back())
        errors.add (kelvo::ui::targetTag (job.target) + " " + job.kind + ": " + job.error);
    EXPECT_EQ (errors.joinIntoString ("\n"),
               "A measure: \nA check: \n"
               "B measure: cannot write the state file of slot 2\nB check: cannot write the state file of slot 2\n"
               "D measure: cannot write the state file of slot 2");
}

TEST (JobPlanner, WithoutAHostSlotsAreBarePathsAndNoRateIsGiven)
{
    PlannerFixture f;
    // With a null host there is no sample rate and no plug-in state, so --fs is left out and a
    // plug-in slot is its bare path.
    f.session.host = nullptr;
    f.session.chains[0] = { plugin ("X") };
    f.session.startMeasure();
    EXPECT_EQ (f.runner.lastBatch().joinIntoString ("\n"),
               "A measure measure --level=-12.0 --channel=L --slot=/p/X.vst3\n"
               "A check check --slot=/p/X.vst3");
}

TEST (JobPlanner, AddJobsForOneGroupOrChecksAlone)
{
    PlannerFixture f;
    f.session.chains[0] = { model (3) };
    f.session.chains[1] = { model (4) };

    // The planner's jobs are added here with the session lock held, for the whole block of addJobs
    // calls.
    const juce::ScopedLock guard (f.session.lock);
    std::vector<Job> jobs;
    // The arguments are target, group list, signature and fast flag. A lone "sweep" group with
    // fast set adds one measure job with --only=sweep --fast and no check job.
    SessionProbe::planner (f.session).addJobs (jobs, 0, "sweep", 7, true);
    // "checks" alone yields only the check job, and a check job never gets --only or --fast.
    SessionProbe::planner (f.session).addJobs (jobs, 1, "checks", 8, false);
    // A list that mixes a group with "checks" splits into a measure job for the remaining group
    // and a check job, both with signature 9.
    SessionProbe::planner (f.session).addJobs (jobs, 1, "imd,checks", 9, false);
    SessionProbe::planner (f.session).addJobs (jobs, 2, "checks", 10, false);  // A-B has no check job, and no group is left

    juce::StringArray lines;
    for (const auto& job : jobs)
        lines.add (kelvo::ui::targetTag (job.target) + " " + job.kind + " [" + job.only + "] " + juce::String (job.sig) + ": " + job.args.joinIntoString (" "));
    EXPECT_EQ (lines.joinIntoString ("\n"),
               "A measure [sweep] 7: measure --level=-12.0 --channel=L --fs=48000 --only=sweep --fast --slot=ref#3\n"
               "B check [checks] 8: check --fs=48000 --slot=ref#4\n"
               "B measure [imd] 9: measure --level=-12.0 --channel=L --fs=48000 --only=imd --slot=ref#4\n"
               "B check [checks] 9: check --fs=48000 --slot=ref#4");
}

//==============================================================================
TEST (JobPlanner, SignaturesChangeExactlyWithTheConfiguration)
{
    PlannerFixture f;
    auto& s = f.session;
    // reset returns every input the signature depends on to one base configuration. Each case then
    // differs from the base by its own change only.
    const auto reset = [&]
    {
        s.level = -12.0;
        s.channel = "L";
        s.chains[0] = { plugin ("X"), model (2) };
        s.chains[1] = { model (5) };
        f.host.edits = { 0, 0 };
        f.host.rate = 48000.0;
    };

    struct Case
    {
        const char* what;
        std::function<void()> change;
        const char* changes;  // which of A, B and A-B change
    };
    // Each expected string names the targets whose signature moves. A follows chain A and the
    // shared settings, B follows chain B and the shared settings, and D follows both. A level of
    // -12.001 moves nothing, so the level counts only to about two decimals. Labels and display
    // options move nothing either, so renaming a slot or switching tabs never makes a stored
    // result stale.
    const Case cases[] = {
        { "level", [&] { s.level = -6.0; }, "ABD" },
        { "level below the second decimal", [&] { s.level = -12.001; }, "" },
        { "channel", [&] { s.channel = "R"; }, "ABD" },
        { "a slot of A", [&] { s.chains[0][1] = model (3); }, "AD" },
        { "the order of A", [&] { std::swap (s.chains[0][0], s.chains[0][1]); }, "AD" },
        { "a bypass flag of A", [&] { s.chains[0][0].bypass = true; }, "AD" },
        { "a slot added to B", [&] { s.chains[1].push_back (model (0)); }, "BD" },
        { "a slot moved from A to B", [&] { s.chains[1].push_back (s.chains[0][1]); s.chains[0].pop_back(); }, "ABD" },
        { "an edit inside a plug-in of A", [&] { f.host.edits[0] = 1; }, "AD" },
        { "an edit inside a plug-in of B", [&] { f.host.edits[1] = 3; }, "BD" },
        { "the sample rate", [&] { f.host.rate = 44100.0; }, "ABD" },
        { "a label", [&] { s.chains[0][0].label = "renamed"; }, "" },
        { "the tab, language, comparing and view options",
          [&] { s.mode = 3; s.lang = 1; s.compare = true; s.showA = false; s.phase = true; s.harmView = 2; }, "" },
    };

    reset();
    const auto& planner = SessionProbe::planner (s);
    // The three base signatures must all differ; otherwise a result of one target could pass for
    // another's.
    const std::array<juce::int64, 3> base { planner.sigOf (0), planner.sigOf (1), planner.sigOf (2) };
    EXPECT_NE (base[0], base[1]);
    EXPECT_NE (base[0], base[2]);
    EXPECT_NE (base[1], base[2]);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        reset();
        c.change();
        juce::String changed;
        for (int t = 0; t < 3; ++t)
            if (planner.sigOf (t) != base[(size_t) t])
                changed << "ABD"[t];
        EXPECT_EQ (changed, c.changes);
    }

    // Undoing a change gives the earlier signature back.
    reset();
    // Restoring the base reproduces the same value, so a signature depends on the configuration
    // alone and not on how often it was computed.
    EXPECT_EQ (planner.sigOf (2), base[2]);
}

//==============================================================================
TEST (LiveScheduler, OtherTabsMeasureTheirGroupAfter250MsOfQuiet)
{
    PlannerFixture f;
    auto& s = f.session;
    s.mode = 4;  // dynamics
    s.chains[0] = { model (5) };
    s.results[1] = std::make_shared<const kelvo::ui::ChainResult>();  // chain B is empty: dropped
    // B's record holds doneSig 99. Because chain B has no active slot, the first tick must clear
    // both the result and that signature.
    SessionProbe::record (s, 1).doneSig = 99;

    // tickAt returns the number of batches planned at that time. The first tick sees a new
    // configuration and starts the 250 ms wait, so 1249 is still too early and 1250 plans.
    EXPECT_EQ (f.tickAt (1000.0), 0u);
    EXPECT_EQ (s.results[1], nullptr);
    EXPECT_EQ (SessionProbe::record (s, 1).doneSig, 0);
    EXPECT_EQ (f.tickAt (1249.0), 0u);
    ASSERT_EQ (f.tickAt (1250.0), 1u);
    // A live job on a tab other than the linear one measures only that tab's group, here dyn, and
    // plans no check job.
    EXPECT_EQ (f.runner.lastBatch().joinIntoString ("\n"),
               "A measure measure --level=-12.0 --channel=L --fs=48000 --only=dyn --slot=ref#5");

    // Busy until the batch ends.
    EXPECT_EQ (f.tickAt (1300.0), 0u);
    // After the finish, the record lists only the measured group, dyn, under the batch's
    // signature.
    f.finishBatch (kImdDoc);
    EXPECT_FALSE (SessionProbe::planner (s).isBusy());
    EXPECT_EQ (SessionProbe::record (s, 0).doneGroups.joinIntoString (","), "dyn");

    // Nothing is missing now.
    EXPECT_EQ (f.tickAt (1400.0), 0u);

    // The IR tab lacks its group: the configuration is old enough, so it runs at once.
    s.mode = 5;
    // The configuration last changed at 1000, more than 250 ms before 1401. The missing ir group
    // is therefore planned at the first tick on the new tab.
    ASSERT_EQ (f.tickAt (1401.0), 1u);
    EXPECT_EQ (f.runner.batches.back()[0].only, "ir");
    f.finishBatch (kImdDoc);
    // Groups of the same signature accumulate in the record: dyn, then ir.
    EXPECT_EQ (SessionProbe::record (s, 0).doneGroups.joinIntoString (","), "dyn,ir");

    // A change of level waits for 250 ms of quiet again, and measures afresh.
    s.level = -6.0;
    EXPECT_EQ (f.tickAt (2000.0), 0u);
    s.level = -3.0;  // still moving: the wait starts over
    // The wait restarts at 2200, when the tick sees the second level. So 2449 is too early and
    // 2450 plans.
    EXPECT_EQ (f.tickAt (2200.0), 0u);
    EXPECT_EQ (f.tickAt (2449.0), 0u);
    ASSERT_EQ (f.tickAt (2450.0), 1u);
    EXPECT_EQ (f.runner.lastBatch().joinIntoString ("\n"),
               "A measure measure --level=-3.0 --channel=L --fs=48000 --only=ir --slot=ref#5");
    f.finishBatch (kImdDoc);
    // The new signature replaces the record, so only ir is listed and the earlier level's dyn is
    // gone.
    EXPECT_EQ (SessionProbe::record (s, 0).doneGroups.joinIntoString (","), "ir");
}

TEST (LiveScheduler, TheLinearTabRunsAQuickSweepAtOnceAndTheFullOneAfter400Ms)
{
    PlannerFixture f;
    auto& s = f.session;
    s.chains[0] = { model (3) };

    // The fixture's default tab is the linear one, and there a missing sweep is planned at the
    // very first tick, with --fast and no wait.
    ASSERT_EQ (f.tickAt (5000.0), 1u);
    EXPECT_EQ (f.runner.lastBatch().joinIntoString ("\n"),
               "A measure measure --level=-12.0 --channel=L --fs=48000 --only=sweep --fast --slot=ref#3");
    f.finishBatch (kSweepDoc);
    // The record notes that its sweep came from the fast run, which is what calls for the full run
    // later.
    EXPECT_TRUE (SessionProbe::record (s, 0).fastResult);

    // The full sweep comes 400 ms after the tick at 5000 that planned the fast one. So 5399 plans
    // nothing and 5400 plans the sweep without --fast.
    EXPECT_EQ (f.tickAt (5399.0), 0u);
    ASSERT_EQ (f.tickAt (5400.0), 1u);
    EXPECT_EQ (f.runner.lastBatch().joinIntoString ("\n"),
               "A measure measure --level=-12.0 --channel=L --fs=48000 --only=sweep --slot=ref#3");
    f.finishBatch (kSweepDoc);
    // A full result clears the fast flag, and by 6000 nothing is missing.
    EXPECT_FALSE (SessionProbe::record (s, 0).fastResult);
    EXPECT_EQ (f.tickAt (6000.0), 0u);

    // Coming back to the tab with a stale result long after the change: the full sweep at once.
    s.mode = 2;
    // The level changes while tab 2 is open, and the tick at 7000 sees it. By 7500 on the linear
    // tab the change is 500 ms old, past the 400 ms, so the full sweep is planned at once instead
    // of the fast one.
    s.level = -6.0;
    EXPECT_EQ (f.tickAt (7000.0), 0u);
    s.mode = 0;
    ASSERT_EQ (f.tickAt (7500.0), 1u);
    EXPECT_FALSE (f.runner.batches.back()[0].args.contains ("--fast"));
}

TEST (LiveScheduler, AFailedConfigurationWaitsForAChange)
{
    PlannerFixture f;
    auto& s = f.session;
    s.chains[0] = { model (1) };

    ASSERT_EQ (f.tickAt (0.0), 1u);
    const juce::int64 sig = f.runner.batches.back()[0].sig;
    // The failed finish records the job's signature as failedSig and shows its text after the
    // target's tag.
    f.finishBatch ("boom", {}, false);
    EXPECT_EQ (s.lastError, "A: boom");
    EXPECT_EQ (SessionProbe::record (s, 0).failedSig, sig);

    // As long as the configuration's signature equals failedSig, no tick plans it again, however
    // much later.
    for (double t : { 10.0, 500.0, 5000.0 })
        EXPECT_EQ (f.tickAt (t), 0u) << t;

    // A new channel gives a new signature, and on the linear tab its fast sweep is planned at the
    // same tick.
    s.channel = "S";
    EXPECT_EQ (f.tickAt (5001.0), 1u);

    // An explicit measurement runs the failed configuration all the same.
    f.finishBatch ("boom again", {}, false);
    // startMeasure is not held back by a recorded failure; the count of three batches shows it
    // planned.
    s.channel = "L";
    f.session.startMeasure();
    EXPECT_EQ (f.runner.batches.size(), 3u);
}

TEST (LiveScheduler, BypassingMeasuresAgainAndUndoingIsStaleUnlessStored)
{
    PlannerFixture f;
    auto& s = f.session;
    // Mode 3 is the IMD tab, so a live batch needs 250 ms of quiet. The first tick at 700 starts
    // the wait, and 1000 is 300 ms later.
    s.mode = 3;
    s.chains[0] = { model (1), model (2) };

    EXPECT_EQ (f.tickAt (700.0), 0u);
    ASSERT_EQ (f.tickAt (1000.0), 1u);
    f.finishBatch (kImdDoc);
    const juce::int64 first = SessionProbe::record (s, 0).doneSig;

    // Bypassing a slot changes chain A's signature. The wait runs from the tick at 1100, so 1350
    // plans.
    s.chains[0][1].bypass = true;
    EXPECT_EQ (f.tickAt (1100.0), 0u);
    ASSERT_EQ (f.tickAt (1350.0), 1u);
    f.finishBatch (kImdDoc);
    EXPECT_NE (SessionProbe::record (s, 0).doneSig, first);

    // Back to the first configuration: its result was replaced, so it is stale again.
    s.chains[0][1].bypass = false;
    // The record holds only the latest result, so the first configuration has no stored result any
    // more. It is measured again under its earlier signature, first.
    EXPECT_EQ (f.tickAt (1400.0), 0u);
    ASSERT_EQ (f.tickAt (1650.0), 1u);
    EXPECT_EQ (f.runner.batches.back()[0].sig, first);
}

TEST (LiveScheduler, TheDifferenceOnlyWhileComparingWithBothChainsActiveOutsideTheChecksTab)
{
    struct Case
    {
        const char* what;
        int mode;
        bool compare;
        bool bBypassed;
        const char* jobs;
    };
    // Mode 8 is the checks tab, where live planning makes check jobs and no difference job. With
    // harmView 1, mode 1 measures sweep2d for all three targets while comparing.
    const Case cases[] = {
        { "IMD tab, comparing", 3, true, false, "A measure imd, B measure imd, D measure imd" },
        { "IMD tab, not comparing", 3, false, false, "A measure imd, B measure imd" },
        { "IMD tab, B bypassed", 3, true, true, "A measure imd" },
        { "checks tab, comparing", 8, true, false, "A check checks, B check checks" },
        { "2-D sweep view", 1, true, false, "A measure sweep2d, B measure sweep2d, D measure sweep2d" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PlannerFixture f;
        auto& s = f.session;
        s.mode = c.mode;
        s.harmView = 1;
        s.compare = c.compare;
        s.chains[0] = { model (0) };
        s.chains[1] = { model (2, c.bBypassed) };
        // B gets a non-null result, which must be dropped exactly when B's only slot is bypassed.
        s.results[1] = std::make_shared<const kelvo::ui::ChainResult>();

        // The first tick starts the wait, and 300 ms later exactly one batch must be planned.
        f.tickAt (0.0);
        ASSERT_EQ (f.tickAt (300.0), 1u);
        juce::StringArray planned;
        for (const auto& job : f.runner.batches.back())
            planned.add (kelvo::ui::targetTag (job.target) + " " + job.kind + " " + job.only);
        EXPECT_EQ (planned.joinIntoString (", "), c.jobs);
        EXPECT_EQ (s.results[1] == nullptr, c.bBypassed);
    }
}

TEST (LiveScheduler, NothingWithLiveOffOrWhileABatchRuns)
{
    PlannerFixture f;
    f.session.chains[0] = { model (0) };
    // With live off, no tick plans, even long after the configuration appeared.
    f.session.live = false;
    EXPECT_EQ (f.tickAt (1000.0), 0u);

    f.session.live = true;
    // A running batch also blocks planning. Once it stops, the default linear tab plans its fast
    // sweep without waiting, at 2001.
    f.runner.running = true;
    EXPECT_EQ (f.tickAt (2000.0), 0u);
    f.runner.running = false;
    EXPECT_EQ (f.tickAt (2001.0), 1u);
}

TEST (LiveScheduler, EachTabAndHarmonicsViewMeasuresItsOwnGroup)
{
    // What each tab draws from: the tool's group names, written out here rather than read
    // from the tab table, so that a row naming the wrong group shows.
    struct Case { int mode, harmView; const char* job; };
    // Each row gives the tab, the harmonics view and the single job expected. Views 0 and 3 both
    // measure thd, tab 8 plans a check job only, and tab 9 plans the full sweep without --fast.
    const Case cases[] = {
        { 0, 0, "A measure measure --level=-12.0 --channel=L --fs=48000 --only=sweep --fast --slot=ref#0" },
        { 1, 0, "A measure measure --level=-12.0 --channel=L --fs=48000 --only=thd --slot=ref#0" },
        { 1, 1, "A measure measure --level=-12.0 --channel=L --fs=48000 --only=sweep2d --slot=ref#0" },
        { 1, 2, "A measure measure --level=-12.0 --channel=L --fs=48000 --only=hammer --slot=ref#0" },
        { 1, 3, "A measure measure --level=-12.0 --channel=L --fs=48000 --only=thd --slot=ref#0" },
        { 2, 0, "A measure measure --level=-12.0 --channel=L --fs=48000 --only=tones --slot=ref#0" },
        { 3, 0, "A measure measure --level=-12.0 --channel=L --fs=48000 --only=imd --slot=ref#0" },
        { 4, 0, "A measure measure --level=-12.0 --channel=L --fs=48000 --only=dyn --slot=ref#0" },
        { 5, 0, "A measure measure --level=-12.0 --channel=L --fs=48000 --only=ir --slot=ref#0" },
        { 6, 0, "A measure measure --level=-12.0 --channel=L --fs=48000 --only=scope --slot=ref#0" },
        { 7, 0, "A measure measure --level=-12.0 --channel=L --fs=48000 --only=perf --slot=ref#0" },
        { 8, 0, "A check check --fs=48000 --slot=ref#0" },
        { 9, 0, "A measure measure --level=-12.0 --channel=L --fs=48000 --only=sweep --slot=ref#0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.mode) + " / " + juce::String (c.harmView));
        PlannerFixture f;
        f.session.mode = c.mode;
        f.session.harmView = c.harmView;
        f.session.chains[0] = { model (0) };
        // The linear tab plans at once; every other tab once the configuration has settled.
        const size_t planned = f.tickAt (1000.0) + f.tickAt (1250.0);
        ASSERT_EQ (planned, 1u);
        EXPECT_EQ (f.runner.lastBatch().joinIntoString ("\n"), c.job);
    }
}

//==============================================================================
TEST (JobNotices, ACheckResultMergesIntoTheMeasureResultOfTheSameSignature)
{
    PlannerFixture f;
    auto& s = f.session;
    s.chains[0] = { model (0) };
    s.startMeasure();
    const auto batch = f.runner.batches.back();

    // jobDone is called directly here, without jobStarted. A measure job with no group filter
    // marks every group as done.
    s.jobDone (batch[0], true, kImdDoc);
    const auto measured = s.results[0];
    ASSERT_NE (measured, nullptr);
    EXPECT_TRUE (measured->imd.valid);
    EXPECT_EQ (SessionProbe::record (s, 0).doneGroups, kelvo::ui::allGroups());

    // A check result of the same signature is merged into a new record that holds both the imd
    // data and the single check row.
    s.jobDone (batch[1], true, kCheckDoc);
    const auto merged = s.results[0];
    ASSERT_NE (merged, measured);
    EXPECT_TRUE (merged->imd.valid);
    ASSERT_EQ (merged->checks.size(), 1u);
    EXPECT_EQ (merged->checks[0].verdict, "pass");
    // The earlier record is never changed.
    EXPECT_TRUE (measured->checks.empty());

    // A result of another configuration starts afresh.
    Job other = batch[1];
    // A signature one higher than the batch's marks another configuration. The check result then
    // replaces the record instead of merging, so the imd data is gone and only "checks" is done.
    other.sig = batch[1].sig + 1;
    s.jobDone (other, true, kCheckDoc);
    EXPECT_FALSE (s.results[0]->imd.valid);
    EXPECT_EQ (SessionProbe::record (s, 0).doneGroups.joinIntoString (","), "checks");
    EXPECT_EQ (SessionProbe::record (s, 0).doneSig, other.sig);
}

TEST (JobNotices, AFailedJobOfAnotherConfigurationKeepsTheStoredResultAndItsGroups)
{
    PlannerFixture f;
    auto& s = f.session;
    s.mode = 4;  // dynamics
    s.chains[0] = { model (5) };
    EXPECT_EQ (f.tickAt (1000.0), 0u);
    ASSERT_EQ (f.tickAt (1250.0), 1u);
    f.finishBatch (kImdDoc);
    const auto stored = s.results[0];
    const juce::int64 storedSig = SessionProbe::record (s, 0).doneSig;
    ASSERT_EQ (SessionProbe::record (s, 0).doneGroups.joinIntoString (","), "dyn");

    // Another level fails to measure: what was stored stays, with the groups it holds.
    s.level = -6.0;
    EXPECT_EQ (f.tickAt (2000.0), 0u);
    ASSERT_EQ (f.tickAt (2250.0), 1u);
    // The failure comes with empty text. The stored result, its signature and its groups from
    // level -12 all stay.
    f.finishBatch ({}, {}, false);
    EXPECT_EQ (s.results[0], stored);
    EXPECT_EQ (SessionProbe::record (s, 0).doneSig, storedSig);
    EXPECT_EQ (SessionProbe::record (s, 0).doneGroups.joinIntoString (","), "dyn");

    // Back at the stored configuration nothing is missing, so nothing runs again.
    s.level = -12.0;
    // The stored signature matches again and dyn is already done, so neither tick plans.
    EXPECT_EQ (f.tickAt (3000.0), 0u);
    EXPECT_EQ (f.tickAt (3250.0), 0u);
}

TEST (JobNotices, StatusErrorsAndBookkeeping)
{
    PlannerFixture f;
    auto& s = f.session;
    s.chains[1] = { model (4) };
    // An error left from an earlier batch, which startMeasure must clear.
    s.lastError = "B: from the batch before";
    s.startMeasure();
    EXPECT_EQ (s.lastError, "") << "a new batch starts with no failure in view";
    const auto batch = f.runner.batches.back();

    s.jobStarted (batch[0]);
    // jobStarted writes the target tag and the text for the job's kind into the status, in the
    // session's language before the switch below. After the switch to English, the check job reads
    // "B: checks".
    EXPECT_EQ (s.status, juce::String::fromUTF8 ("B: измерение"));
    f.now = 777.0;
    // A failed job with empty text is shown as "B: error". It sets failedSig and stores no result.
    s.jobDone (batch[0], false, {});
    EXPECT_EQ (s.lastError, "B: error");
    EXPECT_EQ (SessionProbe::record (s, 1).failedSig, batch[0].sig);
    EXPECT_EQ (s.results[1], nullptr);

    // The batch's first failure stays in view through the jobs after it, failed or not.
    s.lang = kelvo::ui::kEnglish;
    s.jobStarted (batch[1]);
    EXPECT_EQ (s.status, "B: checks");
    EXPECT_EQ (s.lastError, "B: error");
    s.jobDone (batch[1], true, kImdDoc);  // a check job's text without check rows
    EXPECT_EQ (s.results[1], nullptr);
    // The measure job reported again, this time successfully, stores a result and stamps
    // lastResultMs with the clock's 777.
    s.jobDone (batch[0], true, kImdDoc);
    EXPECT_NE (s.results[1], nullptr);
    EXPECT_EQ (s.lastResultMs, 777.0);
    EXPECT_FALSE (SessionProbe::record (s, 1).fastResult);
    // lastError still names the batch's first failure, although a later job succeeded.
    EXPECT_EQ (s.lastError, "B: error");

    EXPECT_TRUE (SessionProbe::planner (s).isBusy());
    // batchIdle ends busy and clears the status, but keeps lastError.
    s.batchIdle();
    EXPECT_FALSE (SessionProbe::planner (s).isBusy());
    EXPECT_EQ (s.status, "");
    EXPECT_EQ (s.lastError, "B: error") << "still in view once the batch has ended";

    // Until the next batch.
    s.startMeasure();
    EXPECT_EQ (s.lastError, "");
}

TEST (JobNotices, AFailureIsShownByItsTextAndAResultThatDoesNotParseByItsSizeOnly)
{
    // Each line is 32 bytes, and 100 of them make 3200 bytes. Only that size may be shown, never
    // the text.
    const juce::String passwd = juce::String::repeatedString ("root:x:0:0:root:/root:/bin/bash\n", 100);
    struct Case
    {
        int job;  // 0 the measure job, 1 the check job
        bool ok;
        juce::String text;
        juce::String shown;
    };
    // A successful result that does not parse is shown by its UTF-8 size: "[1, 2]" is 6 bytes and
    // "ёж" is two 2-byte characters, 4 bytes. A check job given a measure document counts as
    // unreadable too.
    const Case cases[] = {
        { 0, false, "", "B: error" },
        { 0, false, "timeout", "B: timeout" },
        { 1, false, juce::String::fromUTF8 ("нет класса 0"), juce::String::fromUTF8 ("B: нет класса 0") },
        { 0, true, "[1, 2]", "B: unreadable result (6 bytes)" },
        { 0, true, passwd, "B: unreadable result (3200 bytes)" },
        { 1, true, kImdDoc, "B: unreadable result (" + juce::String (kImdDoc.getNumBytesAsUTF8()) + " bytes)" },
        { 0, true, juce::String::fromUTF8 ("ёж"), "B: unreadable result (4 bytes)" },
        // A child's or plug-in's message is shown as one short line of plain text: no terminal
        // escapes, bells or separators, the first line only, a 200 KB line cut.
        { 0, false, juce::String ("bad\x1b[31m red\x07 \x01x\tend") + juce::String::charToString (0x9b) + "2J",
          "B: bad[31m red x end2J" },
        { 1, false, "  first line \r\nsecond line\n", "B: first line" },
        { 1, false, "\x1b\x07\x01", "B: error" },
        { 1, false, juce::String::repeatedString (juce::String::fromUTF8 ("я"), 200000),
          "B: " + juce::String::repeatedString (juce::String::fromUTF8 ("я"), kelvo::ui::Session::kMaxStatusChars)
              + juce::String::fromUTF8 ("…") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.shown);
        PlannerFixture f;
        f.session.chains[1] = { model (4) };
        f.session.startMeasure();
        const auto batch = f.runner.batches.back();
        // In the first sanitised row, ESC, BEL, 0x01 and 0x9b are dropped and the tab becomes a
        // space, giving "bad[31m red x end2J". Text made only of such characters falls back to
        // "error", and surrounding spaces are trimmed. A long line is cut to kMaxStatusChars
        // characters plus an ellipsis.
        f.session.jobDone (batch[(size_t) c.job], c.ok, c.text);
        EXPECT_EQ (f.session.lastError, c.shown);
        // Every case marks the configuration as failed under batch[0]'s signature, which the check
        // job shares. That holds for an unreadable result and for a check job's failure alike.
        EXPECT_EQ (SessionProbe::record (f.session, 1).failedSig, batch[0].sig);
    }
}

TEST (JobNotices, KelvoLogWritesOneLinePerFinishedJob)
{
    PlannerFixture f;
    f.session.chains[0] = { model (3) };
    // 12345.678 ms is logged as seconds with three decimals: 12.346.
    f.now = 12345.678;

    std::vector<Job> jobs;
    {
        const juce::ScopedLock guard (f.session.lock);
        // The fast sweep gives jobs[0]. The empty group list gives a full measure job and a check
        // job, jobs[1] and jobs[2].
        SessionProbe::planner (f.session).addJobs (jobs, 0, "sweep", 1, true);
        SessionProbe::planner (f.session).addJobs (jobs, 0, "", 2, false);
    }

    std::string written;
    {
        const ScopedEnvironment log ("KELVO_LOG", "1");
        kelvo::test::StderrCapture capture;
        // Each finished job writes one line, failed or not: time, tag, kind, group filter, then
        // fast or full. jobs[1]'s empty filter leaves two spaces.
        f.session.jobDone (jobs[0], true, kSweepDoc);
        f.session.jobDone (jobs[1], false, "failed");
        f.session.jobDone (jobs[2], true, kCheckDoc);
        written = capture.text();
    }
    EXPECT_EQ (written, "12.346 A measure sweep fast\n"
                        "12.346 A measure  full\n"
                        "12.346 A check checks full\n");

    // ScopedEnvironment has unset KELVO_LOG by now, so nothing is written.
    kelvo::test::StderrCapture quiet;
    f.session.jobDone (jobs[0], true, kSweepDoc);
    EXPECT_EQ (quiet.text(), "");
}

//==============================================================================
// A failed job's text is the target's failure in the State, where its tab shows it, for as
// long as live measuring rests on the configuration that failed.

namespace
{
    // KelvoCli's refusal of a run beyond its memory budget, as the worker reports it.
    const juce::String kRefusal = juce::String::fromUTF8 ("измерению нужно 3164 МБ памяти, допустимо не больше 2048 МБ");

    /** Reports the jobs of the last batch as the worker would: each started and done, measure
        jobs with `measure` (failed when `measureFails`), check jobs with a check document,
        then the batch idle. */
    void finishWith (PlannerFixture& f, bool measureFails, const juce::String& measure)
    {
        // Jobs are started and finished in batch order, so a target's failing measure job comes
        // before its check job.
        for (const auto& job : f.runner.batches.back())
        {
            f.session.jobStarted (job);
            if (job.kind == "check")
                f.session.jobDone (job, true, kCheckDoc);
            else
                f.session.jobDone (job, ! measureFails, measure);
        }
        // batchIdle comes last, after every job is done.
        f.session.batchIdle();
    }
}

TEST (JobFailures, ARefusedMeasurementIsShownWhileLiveMeasuringRestsOnIt)
{
    // The Measure button at a rate the tool refuses: chain A's measurement is refused whole,
    // its check passes; chain B is measured. Live measuring then leaves A's configuration
    // alone, on every tab, and A's failure stays shown.
    PlannerFixture f;
    auto& s = f.session;
    s.chains[0] = { model (1) };
    s.chains[1] = { model (2) };
    s.startMeasure();
    const auto batch = f.runner.batches.back();
    // Both chains are active without comparing, giving A measure, A check, B measure and B check.
    ASSERT_EQ (batch.size(), 4u);
    for (const auto& job : batch)
    {
        s.jobStarted (job);
        // Only chain A's measure job fails, with the refusal text. Its check and both of B's jobs
        // succeed.
        const bool refused = job.target == kelvo::ui::kTargetA && job.kind == "measure";
        s.jobDone (job, ! refused, refused ? kRefusal : job.kind == "check" ? kCheckDoc : kImdDoc);
    }
    s.batchIdle();

    const juce::String shown = "A: " + kRefusal;
    EXPECT_EQ (s.lastError, shown);
    EXPECT_EQ (s.failures[0], shown) << "the check that passed after it leaves the failure in view";
    EXPECT_EQ (s.failures[1], "");
    EXPECT_EQ (s.failures[2], "");
    ASSERT_NE (s.results[0], nullptr); // the checks alone
    EXPECT_FALSE (s.results[0]->hasSweep);

    double now = 1000.0;
    // On tabs 0, 1, 4 and 5, three ticks 400 ms apart plan nothing each. A's configuration rests
    // on its failure, and B was measured in full.
    for (int mode : { 0, 1, 4, 5 })
    {
        s.mode = mode;
        for (int k = 0; k < 3; ++k, now += 400.0)
            EXPECT_EQ (f.tickAt (now), 0u) << "tab " << mode;
        EXPECT_EQ (s.failures[0], shown) << "tab " << mode;
    }

    // Chain B changes and is measured live: the status line's error goes with the new batch,
    // chain A's stays with chain A.
    s.chains[1] = { model (3) };
    // The tick at now sees B's change, and 300 ms later it is planned. Only B's job comes, since
    // A's configuration is unchanged and still failed.
    EXPECT_EQ (f.tickAt (now), 0u);
    ASSERT_EQ (f.tickAt (now + 300.0), 1u);
    ASSERT_EQ (f.runner.batches.back().size(), 1u);
    EXPECT_EQ (f.runner.batches.back()[0].target, kelvo::ui::kTargetB);
    // The new batch clears lastError, but not failures[0].
    EXPECT_EQ (s.lastError, "");
    EXPECT_EQ (s.failures[0], shown);
    finishWith (f, false, kSweepDoc);
    EXPECT_EQ (s.failures[0], shown);
    EXPECT_EQ (s.failures[1], "");

    // Chain A changes: its failure goes at once, and the new configuration is measured.
    s.chains[0] = { model (0) };
    // The tick that sees A's new configuration clears A's failure at once, before the wait ends.
    // 300 ms later the new configuration is planned.
    EXPECT_EQ (f.tickAt (now + 1000.0), 0u);
    EXPECT_EQ (s.failures[0], "");
    EXPECT_EQ (f.tickAt (now + 1300.0), 1u);
}

TEST (JobFailures, ACrashOnTheLinearTabIsShownOnTheTabOpenedNext)
{
    PlannerFixture f;
    auto& s = f.session;
    s.chains[0] = { model (1) };
    // Passing measureFails as true fails the fast sweep with the given text.
    ASSERT_EQ (f.tickAt (0.0), 1u); // the quick sweep
    finishWith (f, true, "KelvoCli crashed");
    EXPECT_EQ (s.failures[0], "A: KelvoCli crashed");

    s.mode = 1; // harmonics: its group is not measured while the configuration stays
    // Over a minute of ticks, neither a new plan nor a cleared failure.
    for (double t : { 100.0, 400.0, 5000.0, 60000.0 })
    {
        EXPECT_EQ (f.tickAt (t), 0u) << t;
        EXPECT_EQ (s.failures[0], "A: KelvoCli crashed") << t;
    }
}

TEST (JobFailures, WhatEndsAFailureShown)
{
    struct Case
    {
        const char* what;
        std::function<void (PlannerFixture&)> then; // after the failure
        const char* shown;                          // chain A's failure afterwards
    };
    // Every case starts from one chain A failure on the IMD tab and checks failures[0] afterwards.
    // A configuration change clears it at the next tick, even with a batch running or live off.
    // Ticks alone, or live off alone, keep it. startMeasure clears it, and a failing new batch
    // shows its own failure. Within one batch the first failure wins, so the refusal stays though
    // the check fails after it.
    const Case cases[] = {
        { "ticks with nothing changed", [] (PlannerFixture& f) { f.tickAt (10000.0); }, "A: timeout" },
        { "a change of level", [] (PlannerFixture& f) { f.session.level = -6.0; f.tickAt (10000.0); }, "" },
        { "a change of channel while another batch runs",
          [] (PlannerFixture& f) { f.runner.running = true; f.session.channel = "R"; f.tickAt (10000.0); }, "" },
        { "a change of channel with live off",
          [] (PlannerFixture& f) { f.session.live = false; f.session.channel = "M"; f.tickAt (10000.0); }, "" },
        { "an edit inside the hosted plug-in", [] (PlannerFixture& f) { f.host.edits[0] = 1; f.tickAt (10000.0); }, "" },
        { "live off and nothing changed",
          [] (PlannerFixture& f) { f.session.live = false; f.tickAt (10000.0); }, "A: timeout" },
        { "the Measure button, while its jobs run", [] (PlannerFixture& f) { f.session.startMeasure(); }, "" },
        { "the Measure button, its measurement failing again",
          [] (PlannerFixture& f) { f.session.startMeasure(); finishWith (f, true, "KelvoCli crashed"); }, "A: KelvoCli crashed" },
        { "the Measure button, its measurement refused, then a failed check",
          [] (PlannerFixture& f)
          {
              f.session.startMeasure();
              const auto jobs = f.runner.batches.back();
              f.session.jobDone (jobs[0], false, kRefusal);
              f.session.jobDone (jobs[1], false, "KelvoCli crashed");
              f.session.batchIdle();
          },
          "A: измерению нужно 3164 МБ памяти, допустимо не больше 2048 МБ" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PlannerFixture f;
        f.session.mode = 3;
        f.session.chains[0] = { plugin ("P") };
        // The tick at 0 starts the wait and the tick at 300 plans, since mode 3 waits 250 ms.
        f.tickAt (0.0);
        ASSERT_EQ (f.tickAt (300.0), 1u);
        finishWith (f, true, "timeout");
        ASSERT_EQ (f.session.failures[0], "A: timeout");

        c.then (f);
        EXPECT_EQ (f.session.failures[0], juce::String::fromUTF8 (c.shown));
    }
}

TEST (JobFailures, AFailureOfAnEarlierConfigurationGoesAtTheNextTick)
{
    // The level changes while the job runs; the job of the old level fails afterwards.
    PlannerFixture f;
    auto& s = f.session;
    s.mode = 3;
    s.chains[0] = { model (1) };
    f.tickAt (0.0);
    ASSERT_EQ (f.tickAt (300.0), 1u);
    // The level changes after planning and before the result, so the failure belongs to a
    // signature that is no longer current.
    s.level = -18.0;
    finishWith (f, true, "timeout");
    // Right after the batch the failure is still shown; the next tick compares signatures and
    // clears it.
    EXPECT_EQ (s.failures[0], "A: timeout");
    f.tickAt (301.0);
    EXPECT_EQ (s.failures[0], "");
    // The new level was first seen at 301, and 600 is more than 250 ms later.
    EXPECT_EQ (f.tickAt (600.0), 1u) << "the new level is measured";
}

TEST (JobFailures, TheDifferencesFailureIsItsOwn)
{
    PlannerFixture f;
    auto& s = f.session;
    s.mode = 3;
    s.compare = true;
    s.chains[0] = { model (1) };
    s.chains[1] = { model (2) };
    f.tickAt (0.0);
    ASSERT_EQ (f.tickAt (300.0), 1u);
    // Only the difference job fails; A and B succeed with the IMD document.
    for (const auto& job : f.runner.batches.back())
        s.jobDone (job, job.target != kelvo::ui::kTargetDiff, job.target != kelvo::ui::kTargetDiff ? kImdDoc : "KelvoCli: connection lost");
    s.batchIdle();
    EXPECT_EQ (s.failures[0], "");
    EXPECT_EQ (s.failures[1], "");
    EXPECT_EQ (s.failures[2], "D: KelvoCli: connection lost");

    // Comparing off and on again with nothing changed: still resting on the failure.
    s.compare = false;
    f.tickAt (1000.0);
    s.compare = true;
    EXPECT_EQ (f.tickAt (2000.0), 0u);
    EXPECT_EQ (s.failures[2], "D: KelvoCli: connection lost");
}
