#pragma once

#include "CheckChild.h"
#include "Job.h"
#include "Notices.h"
#include "ServeClient.h"
#include "ToolSettings.h"
#include "WorkFolder.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace kelvo::ui
{

/** The plug-in's background thread for measurements: runs one batch of jobs, one after
    another, through KelvoCli.

    Measure jobs go to one long-lived serve child (`server`), kept between jobs and batches;
    check jobs start a one-shot child each. Each job's result file, "<tag>-<kind>.json" in
    this instance's work folder, is removed before the job starts, so that only the job's own
    document can count as its result.

    How to use it: set the callbacks once, fill `jobs` while the thread is not running, then
    startThread(). The worker posts a start notice before each job, a done notice after it
    and an idle notice when the batch ends (also after a stop request), each to the message
    thread, each holding its own copies. It never waits on the message thread. Before a job's
    done notice it calls `onFinished` on its own thread, with the same outcome: the place to
    read a result document, which may take a while, without holding the message thread.

    shutDown() (also run by the destructor) asks the thread to exit (a serve request in
    progress ends as "cancelled", a check child is killed as "timeout"), waits for it at most
    4000 ms, then kills the serve child. Notices still queued at that point do nothing.
*/
class Worker : public juce::Thread
{
public:
    explicit Worker (ToolSettings tool = {},
                     juce::File temporaryFolder = juce::File::getSpecialLocation (juce::File::tempDirectory));
    ~Worker() override;

    void run() override;

    /** Stops the thread and the serve child as the destructor does; from then on no callback
        runs. An owner whose callbacks use members it destroys before this worker calls it
        first. Harmless when called again. */
    void shutDown();

    /** This instance's work folder, where result and state files go. */
    WorkFolder& workFolder() { return folder; }

    std::function<void (const Job&)> onStart;
    std::function<void (const Job&, bool ok, const juce::String& text)> onFinished;  // on the worker thread
    std::function<void (const Job&, bool ok, const juce::String& text)> onDone;
    std::function<void()> onIdle;
    std::vector<Job> jobs;  // the batch; written only while the thread is not running
    ServeClient server;     // the serve child

private:
    JobOutcome runJob (const Job& job);

    ToolSettings tool;
    WorkFolder folder;
    Notices notices;  // closed before the thread stops: no callback runs once we are going
};

} // namespace kelvo::ui
