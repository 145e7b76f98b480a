#include "Worker.h"

#include "ResultFile.h"
#include "ToolProtocol.h"

namespace kelvo::ui
{

Worker::Worker (ToolSettings toolSettings, juce::File temporaryFolder)
    : juce::Thread ("KelvoWorker"),
      server (toolSettings),
      tool (std::move (toolSettings)),
      folder (std::move (temporaryFolder))
{
}

Worker::~Worker()
{
    shutDown();
}

void Worker::shutDown()
{
    // Whoever the callbacks refer to is going away: the notices still to come, and those
    // already queued, must do nothing.
    notices.close();

    // Every wait of the thread is one step long at most, and reading a result document within
    // the readers' bounds takes about a second at worst, so it ends well inside the limit.
    stopThread (4000);
    server.stop();
}

void Worker::run()
{
    juce::String folderError;
    const bool folderReady = folder.prepare (folderError);

    for (const Job& job : jobs)
    {
        if (threadShouldExit())
            break;

        notices.post ([this, job] { if (onStart) onStart (job); });

        const JobOutcome outcome = folderReady ? runJob (job) : JobOutcome { false, folderError };

        if (onFinished)
            onFinished (job, outcome.ok, outcome.text);
        // The outcome's text (a whole document) goes to the message thread only when someone
        // there wants it.
        if (onDone)
            notices.post ([this, job, outcome] { onDone (job, outcome.ok, outcome.text); });
    }

    notices.post ([this] { if (onIdle) onIdle(); });
}

JobOutcome Worker::runJob (const Job& job)
{
    if (job.error.isNotEmpty())
        return { false, job.error };

    const juce::File out = folder.resultFile (job);

    // An earlier document must never pass for this job's result.
    if (! out.deleteFile() || out.exists())
        return { false, "cannot remove the old result " + out.getFullPathName() };

    const auto shouldStop = [this] { return threadShouldExit(); };

    if (job.kind != tool::command::kMeasure)
        return runCheckChild (tool, job.args, out, shouldStop);

    juce::String error;
    const bool answered = server.run (job.args, out, error, shouldStop);
    if (! answered)
        return { false, error };
    if (auto result = readResultFile (out))
        return *result;
    return { false, "KelvoCli left no result file" };
}

} // namespace kelvo::ui
