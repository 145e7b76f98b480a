#include "Session.h"

namespace kelvo::ui
{

namespace
{
    /** Hands batches to the Session's own worker thread. */
    class WorkerRunner : public JobRunner
    {
    public:
        explicit WorkerRunner (Worker& w) : worker (w) {}

        bool isRunning() override { return worker.isThreadRunning(); }

        void start (std::vector<Job> batch) override
        {
            worker.jobs = std::move (batch);
            worker.startThread();
        }

    private:
        Worker& worker;
    };
}

Session::Session (ToolSettings tool, juce::File temporaryFolder)
    : clock ([] { return juce::Time::getMillisecondCounterHiRes(); }),
      worker (std::move (tool), std::move (temporaryFolder)),
      workerRunner (std::make_unique<WorkerRunner> (worker)),
      runner (workerRunner.get())
{
    // The worker posts the start and idle notices to the message thread, and drops them once
    // it is stopped. A job's document is read on the worker's own thread, so that a large one
    // never holds the message thread; only the finished result is swapped in, under the lock.
    worker.onStart = [this] (const Job& job) { jobStarted (job); };
    worker.onFinished = [this] (const Job& job, bool ok, const juce::String& text) { jobDone (job, ok, text); };
    worker.onIdle = [this] { batchIdle(); };
}

// The worker's thread reads results into the bookkeeping declared after it, so it is stopped
// (with its serve child, and no notice of it running afterwards) before any member goes.
Session::~Session()
{
    worker.shutDown();
}

State Session::snapshot() const
{
    const juce::ScopedLock guard (lock);
    return static_cast<const State&> (*this);
}

Slot Session::refSlot (int n)
{
    Slot slot;
    slot.path = kBuiltin;
    slot.ref = n;
    slot.label = refLabel (n);
    return slot;
}

void Session::setRunner (JobRunner* standIn)
{
    runner = standIn != nullptr ? standIn : workerRunner.get();
}

void Session::startBatch (std::vector<Job> jobs)
{
    if (jobs.empty())
        return;

    {
        // A failure stays in view until the next batch starts, which is now.
        const juce::ScopedLock guard (lock);
        lastError = {};
    }

    busy = true;
    runner->start (std::move (jobs));
}

} // namespace kelvo::ui
