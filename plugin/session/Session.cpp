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
      planner (*this, lock, host, clock),
      scheduler (*this, lock, planner, clock),
      workerRunner (std::make_unique<WorkerRunner> (worker))
{
    planner.setRunner (*workerRunner);

    // The worker posts the start and idle notices to the message thread, and drops them once
    // it is stopped. A job's document is read on the worker's own thread, so that a large one
    // never holds the message thread; only the finished result is swapped in, under the lock.
    worker.onStart = [this] (const Job& job) { planner.jobStarted (job); };
    worker.onFinished = [this] (const Job& job, bool ok, const juce::String& text) { planner.jobDone (job, ok, text); };
    worker.onIdle = [this] { planner.batchIdle(); };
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
    planner.setRunner (standIn != nullptr ? *standIn : *workerRunner);
}

void Session::startMeasure()
{
    planner.measureAll();
}

void Session::tick()
{
    scheduler.tick();
}

void Session::jobStarted (const Job& job)
{
    planner.jobStarted (job);
}

void Session::jobDone (const Job& job, bool ok, const juce::String& text)
{
    planner.jobDone (job, ok, text);
}

void Session::batchIdle()
{
    planner.batchIdle();
}

WorkFolder& Session::workFolder()
{
    return worker.workFolder();
}

} // namespace kelvo::ui
