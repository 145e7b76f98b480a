/*
 * Drives Worker, a thread that runs the jobs placed in worker.jobs after startThread. Notices
 * collects the start, done and idle notices it posts, plus each job's outcome. Measure jobs go
 * through a serve child kept in worker.server across batches, while a check job's tool runs as its
 * own process. Results are read from the instance's result files, which are cleared before each
 * job so stale content never counts. The tests cover the real tool, a missing tool, lazy and
 * hanging stubs, an unusable work folder, jobs carrying an error, stop requests, destruction
 * mid-job, and two workers at once.
 */
#include "CheckNames.h"
#include "CheckReader.h"
#include "MeasureReader.h"
#include "MessageLoop.h"
#include "ThreadsKilled.h"
#include "Worker.h"
#include "WorkerTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using kelvo::test::Notices;
using kelvo::test::TempFolder;
using kelvo::ui::Worker;

TEST (Worker, BatchAgainstTheRealToolPostsStartDoneAndIdleInOrder)
{
    TempFolder temp;
    // builtTool is the real tool, so these results come from actual measurements.
    Worker worker (kelvo::test::toolAt (kelvo::test::builtTool()), temp.folder);
    EXPECT_EQ (worker.getThreadName(), "KelvoWorker");

    Notices notices;
    notices.listenTo (worker);
    ASSERT_TRUE (kelvo::test::runBatch (worker, notices,
        { kelvo::test::measureJob (0, "ref#3"), kelvo::test::checkJob (0, "ref#3"), kelvo::test::measureJob (1, "ref#0") }));

    // Each job posts start then done in job order, and idle comes once after the last job.
    const std::vector<juce::String> expected { "start A measure", "done A measure ok", "start A check", "done A check ok",
                                               "start B measure", "done B measure ok", "idle" };
    EXPECT_EQ (notices.events, expected);
    EXPECT_EQ (notices.finished, 3) << "each job's outcome is handed over before its done notice";
    EXPECT_EQ (notices.finishedOnMessageThread, 0) << "on the worker's own thread";

    ASSERT_EQ (notices.done.size(), 3u);
    const char* const plugins[] = { "ref.peakeq", "ref.peakeq", "ref.gain" };
    for (size_t i = 0; i < 3; ++i)
    {
        const auto& d = notices.done[i];
        const auto doc = kelvo::test::parsed (d.text);
        ASSERT_TRUE (doc.isObject()) << d.job.target << " " << d.job.kind;
        EXPECT_EQ (doc["plugin"].toString(), plugins[i]) << d.job.target << " " << d.job.kind;
        // The handed-over text equals the result file's contents, so the file stays after a
        // successful job.
        EXPECT_EQ (d.text, worker.workFolder().resultFile (d.job).loadFileAsString());
    }
    EXPECT_TRUE (kelvo::test::parsed (notices.done[0].text)["sweep"].isObject());
    // A check result holds one entry per check in kAll.
    EXPECT_EQ ((size_t) kelvo::test::parsed (notices.done[1].text)["checks"].size(), kelvo::checks::kAll.size());

    // What the worker hands over is what the session's readers take.
    kelvo::ui::ChainResult measured, checked;
    EXPECT_TRUE (kelvo::ui::parseMeasure (notices.done[0].text, measured));
    EXPECT_TRUE (measured.hasSweep);
    EXPECT_TRUE (kelvo::ui::parseChecks (notices.done[1].text, checked));
    EXPECT_EQ (checked.checks.size(), kelvo::checks::kAll.size());

    // The serve child stays for the next batch.
    const int pid = worker.server.processId();
    EXPECT_GT (pid, 0);
    // The thread must have ended before runBatch starts the next batch on the same Worker.
    ASSERT_TRUE (worker.waitForThreadToExit (60000));
    ASSERT_TRUE (kelvo::test::runBatch (worker, notices, { kelvo::test::measureJob (0, "ref#3") }));
    EXPECT_TRUE (notices.done.back().ok) << notices.done.back().text;
    // The same serve process answers the second batch.
    EXPECT_EQ (worker.server.processId(), pid);
}

TEST (Worker, MissingToolFailsEveryJobAsNotFound)
{
    TempFolder temp;
    // The tool path names a file that does not exist in the fresh temporary folder.
    Worker worker (kelvo::test::toolAt (temp.file ("KelvoCli")), temp.folder);
    Notices notices;
    notices.listenTo (worker);

    ASSERT_TRUE (kelvo::test::runBatch (worker, notices,
        { kelvo::test::measureJob (0, "ref#0"), kelvo::test::checkJob (0, "ref#0"), kelvo::test::measureJob (2, "ref#1") }));
    ASSERT_EQ (notices.done.size(), 3u);
    for (const auto& d : notices.done)
    {
        EXPECT_FALSE (d.ok);
        EXPECT_EQ (d.text, "KelvoCli not found") << d.job.target << " " << d.job.kind;
    }
    // Idle is still posted after every job has failed.
    EXPECT_EQ (notices.events.back(), "idle");
}

TEST (Worker, AnOldResultFileNeverPassesForANewResult)
{
    TempFolder temp;
    // Answers "ok" and exits successfully, but writes nothing.
    const juce::File stub = kelvo::test::writeStub (temp, "lazy",
        "if [ \"$1\" = serve ]; then while IFS= read -r line; do echo ok; done; fi\nexit 0");
    Worker worker (kelvo::test::toolAt (stub), temp.folder);
    Notices notices;
    notices.listenTo (worker);

    const auto measure = kelvo::test::measureJob (0, "ref#0");
    const auto check = kelvo::test::checkJob (0, "ref#0");
    juce::String error;
    // prepare is called directly so stale result files can be planted in the instance folder
    // before the batch.
    ASSERT_TRUE (worker.workFolder().prepare (error)) << error;
    for (const auto& job : { measure, check })
        ASSERT_TRUE (worker.workFolder().resultFile (job).replaceWithText ("{\"plugin\": \"old\"}"));

    ASSERT_TRUE (kelvo::test::runBatch (worker, notices, { measure, check }));
    ASSERT_EQ (notices.done.size(), 2u);
    for (const auto& d : notices.done)
    {
        EXPECT_FALSE (d.ok) << d.job.kind;
        EXPECT_EQ (d.text, "KelvoCli left no result file") << d.job.kind;
        // The stale file is deleted before the job runs, so the stub's "ok" alone cannot pass its
        // old contents off as a result.
        EXPECT_FALSE (worker.workFolder().resultFile (d.job).exists()) << d.job.kind;
    }
}

TEST (Worker, UnusableWorkFolderFailsEveryJobWithTheReason)
{
    TempFolder temp;
    // A plain file at the per-user folder's name makes every prepare fail.
    temp.file ("QuorvexKelvo-" + juce::String ((int) ::geteuid())).replaceWithText ("not a folder");
    Worker worker (kelvo::test::toolAt (kelvo::test::builtTool()), temp.folder);
    Notices notices;
    notices.listenTo (worker);

    ASSERT_TRUE (kelvo::test::runBatch (worker, notices, { kelvo::test::measureJob (0, "ref#0"), kelvo::test::checkJob (0, "ref#0") }));
    ASSERT_EQ (notices.done.size(), 2u);
    for (const auto& d : notices.done)
    {
        EXPECT_FALSE (d.ok);
        EXPECT_TRUE (d.text.startsWith ("work folder is not a directory")) << d.text;
    }
    // With no usable folder, the serve child is never launched.
    EXPECT_EQ (worker.server.processId(), -1) << "nothing was started";
}

TEST (Worker, AJobThatCannotRunAsPlannedFailsWithItsReasonAndStartsNothing)
{
    // A job whose slot state could not be handed over must not measure the plug-in in some
    // other state: the tool is never started for it, while the next job runs as usual.
    TempFolder temp;
    // The stub creates this marker whenever it is run, so the marker shows whether the tool was
    // started at all.
    const juce::File marker = temp.file ("started");
    const juce::File stub = kelvo::test::writeStub (temp, "KelvoCli", "touch '" + marker.getFullPathName() + "'\nexit 1");
    Worker worker (kelvo::test::toolAt (stub), temp.folder);
    Notices notices;
    notices.listenTo (worker);

    auto unplanned = kelvo::test::measureJob (0, "/p/X.vst3");
    // A non-empty error on a job makes it fail with exactly this text, without running anything.
    unplanned.error = "cannot write the state file /x/state-A-0.bin";
    auto unplannedCheck = kelvo::test::checkJob (1, "/p/X.vst3");
    unplannedCheck.error = "cannot write the state file /x/state-B-0.bin";

    ASSERT_TRUE (kelvo::test::runBatch (worker, notices, { unplanned, unplannedCheck }));
    const std::vector<juce::String> expected { "start A measure", "done A measure failed", "start B check", "done B check failed", "idle" };
    EXPECT_EQ (notices.events, expected);
    ASSERT_EQ (notices.done.size(), 2u);
    EXPECT_EQ (notices.done[0].text, unplanned.error);
    EXPECT_EQ (notices.done[1].text, unplannedCheck.error);
    EXPECT_FALSE (marker.exists());
    EXPECT_EQ (worker.server.processId(), -1);

    ASSERT_TRUE (worker.waitForThreadToExit (60000));
    ASSERT_TRUE (kelvo::test::runBatch (worker, notices, { kelvo::test::checkJob (0, "ref#0") }));
    // The stub still exits 1, so the job fails, but only the marker matters here.
    EXPECT_TRUE (marker.exists()) << "a job without an error runs the tool";
}

// A stop request fails the running job as "cancelled", skips the queued check job, and stops the
// serve child.
TEST (Worker, StopRequestCancelsTheRunningJobAndEndsTheBatch)
{
    TempFolder temp;
    Worker worker (kelvo::test::toolAt (kelvo::test::builtTool()), temp.folder);
    Notices notices;
    notices.listenTo (worker);

    worker.jobs = { kelvo::test::measureJob (0, "ref#3", true), kelvo::test::checkJob (0, "ref#3") };
    worker.startThread();
    ASSERT_TRUE (kelvo::test::pumpMessagesUntil ([&] { return ! notices.events.empty(); }));
    // The id may still be -1 if the child has not started yet, hence the guard below.
    const int pid = worker.server.processId(); // the request is on its way or already sent
    worker.signalThreadShouldExit();

    ASSERT_TRUE (kelvo::test::pumpMessagesUntil ([&] { return notices.idle > 0; }));
    const std::vector<juce::String> expected { "start A measure", "done A measure failed", "idle" };
    EXPECT_EQ (notices.events, expected);
    EXPECT_EQ (notices.done[0].text, "cancelled");
    EXPECT_EQ (worker.server.processId(), -1);
    if (pid > 0)
    {
        EXPECT_TRUE (kelvo::test::processGone (pid));
    }
}

// Destroying a worker mid-job must end its thread within the stop limit, with none killed, and end
// the child. Notices already posted must then do nothing when delivered.
TEST (Worker, DestroyedMidJobStopsWithinItsWaitLeavesNoChildAndNoNotice)
{
    TempFolder temp;
    const juce::File pidFile = temp.file ("check.pid");
    const juce::File hangingCheck = kelvo::test::writeStub (temp, "hanging-check",
        "echo $$ > '" + pidFile.getFullPathName() + "'\nexec sleep 60");

    struct Case { const char* what; juce::File program; kelvo::ui::Job job; };
    const Case cases[] {
        { "serve request", kelvo::test::builtTool(), kelvo::test::measureJob (0, "ref#3", true) },
        { "check child", hangingCheck, kelvo::test::checkJob (0, "ref#3") },
    };

    for (const auto& c : cases)
    {
        // Clears the previous case's pid so the wait below cannot read a stale one.
        pidFile.deleteFile();
        Notices notices;
        auto worker = std::make_unique<Worker> (kelvo::test::toolAt (c.program), temp.folder);
        notices.listenTo (*worker);
        // Two copies of the job keep the batch running, so destruction always comes mid-batch.
        worker->jobs = { c.job, c.job };
        worker->startThread();

        // Wait until the child is certainly working on the job.
        ASSERT_TRUE (kelvo::test::pumpMessagesUntil ([&] { return ! notices.events.empty(); })) << c.what;
        int pid = -1;
        ASSERT_TRUE (kelvo::test::pumpMessagesUntil ([&]
        {
            // For a measure job the child is the serve process. For a check job it is the stub,
            // whose pid stays the same after exec replaces it with sleep.
            pid = c.job.kind == "measure" ? worker->server.processId() : pidFile.loadFileAsString().trim().getIntValue();
            return pid > 0;
        })) << c.what;

        const kelvo::test::ThreadsKilled killed;
        worker.reset();
        EXPECT_EQ (killed.count(), 0) << c.what << ": the thread ended by itself, inside the stop limit";
        EXPECT_TRUE (kelvo::test::processGone (pid)) << c.what;

        const auto seen = notices.events.size();
        // Delivers the messages posted before destruction, to show they change nothing.
        ASSERT_TRUE (kelvo::test::pumpPosted());
        EXPECT_EQ (notices.events.size(), seen) << c.what << ": notices of a destroyed worker do nothing";
    }
}

// Two workers on one base folder share the per-user folder but not instance folders. Both batches
// write identically named result files at the same time, yet each reads back its own plug-in.
TEST (Worker, TwoInstancesUseTheirOwnWorkFolders)
{
    TempFolder temp;
    Worker first (kelvo::test::toolAt (kelvo::test::builtTool()), temp.folder);
    Worker second (kelvo::test::toolAt (kelvo::test::builtTool()), temp.folder);
    Notices firstNotices, secondNotices;
    firstNotices.listenTo (first);
    secondNotices.listenTo (second);

    // Both batches run at once and name their results alike.
    first.jobs = { kelvo::test::measureJob (0, "ref#3"), kelvo::test::checkJob (0, "ref#3") };
    second.jobs = { kelvo::test::measureJob (0, "ref#0"), kelvo::test::checkJob (0, "ref#0") };
    first.startThread();
    second.startThread();
    ASSERT_TRUE (kelvo::test::pumpMessagesUntil ([&] { return firstNotices.idle > 0 && secondNotices.idle > 0; }));

    EXPECT_NE (first.workFolder().folder(), second.workFolder().folder());
    EXPECT_EQ (first.workFolder().privateFolder(), second.workFolder().privateFolder());

    for (auto [notices, plugin] : { std::pair { &firstNotices, "ref.peakeq" }, std::pair { &secondNotices, "ref.gain" } })
    {
        ASSERT_EQ (notices->done.size(), 2u);
        for (const auto& d : notices->done)
        {
            ASSERT_TRUE (d.ok) << d.text;
            EXPECT_EQ (kelvo::test::parsed (d.text)["plugin"].toString(), plugin) << d.job.kind;
        }
    }
}
