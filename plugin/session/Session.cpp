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
    // The worker posts these to the message thread, and drops them once it is destroyed.
    worker.onStart = [this] (const Job& job) { jobStarted (job); };
    worker.onDone = [this] (const Job& job, bool ok, const juce::String& text) { jobDone (job, ok, text); };
    worker.onIdle = [this] { batchIdle(); };
}

// The worker is destroyed before the lock and the State (members go in reverse): it stops its
// thread and its serve child, and no notice of it runs afterwards.
Session::~Session() = default;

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
