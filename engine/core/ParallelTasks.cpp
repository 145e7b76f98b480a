/*
 * Runs a batch of closures on helper threads and the caller, each taken in the order added. Before
 * running, a task waits for the earlier tasks it names. A shared cursor, next, guarded by lock,
 * hands each task to one thread only; changed wakes waiters whenever a task finishes. The first
 * exception a task throws is kept and rethrown by finish() once all helpers are joined.
 * parallelFor builds a batch of range pieces on top of this.
 */
#include "ParallelTasks.h"

#include <algorithm>
#include <atomic>

namespace kelvo::detail
{

namespace
{
    constexpr int kDefaultMaxThreads = 4;

    // Zero means no limit was set, so threadLimit() falls back to the core count clamped to 1..4;
    // a hardware_concurrency() of 0 gives 1.
    std::atomic<int> limitSet { 0 };
}

int threadLimit()
{
    const int set = limitSet.load();
    if (set > 0)
        return set;
    const int cores = (int) std::thread::hardware_concurrency();
    return std::clamp (cores, 1, kDefaultMaxThreads);
}

void setThreadLimit (int threads)
{
    limitSet.store (std::max (0, threads));
}

void parallelFor (size_t count, size_t minPiece, const std::function<void (size_t from, size_t to)>& body)
{
    // Example: count 1000 and minPiece 300 give most 3, then pieces is min(3, threadLimit()); a
    // count below minPiece gives 0, raised to 1 and run inline.
    const size_t most = count / std::max<size_t> (1, minPiece);
    const size_t pieces = std::clamp<size_t> (most, 1, (size_t) threadLimit());
    if (pieces == 1)
    {
        body (0, count);
        return;
    }

    ParallelTasks tasks;
    for (size_t p = 0; p < pieces; ++p)
    {
        // Splitting by count*p/pieces covers the range once with no gaps: 10 over 3 pieces gives
        // [0,3), [3,6), [6,10).
        const size_t from = count * p / pieces, to = count * (p + 1) / pieces;
        tasks.add ([&body, from, to] { body (from, to); });
    }
    tasks.finish();
}

ParallelTasks::ParallelTasks() = default;

ParallelTasks::~ParallelTasks()
{
    // A task's exception has nowhere to go from a destructor; finish() is where it surfaces.
    try
    {
        finish();
    }
    catch (...)
    {
    }
}

int ParallelTasks::add (std::function<void()> task, std::vector<int> after)
{
    tasks.push_back ({ std::move (task), std::move (after), false });
    return (int) tasks.size() - 1;
}

void ParallelTasks::start()
{
    if (started)
        return;
    started = true;
    // The caller is the last thread, so a limit of 1 starts no helpers and finish() runs every
    // task itself.
    const size_t helperCount = std::min (tasks.size(), (size_t) std::max (0, threadLimit() - 1));
    for (size_t i = 0; i < helperCount; ++i)
        helpers.emplace_back ([this] { work(); });
}

void ParallelTasks::finish()
{
    if (finished)
        return;
    start();
    work();
    for (auto& t : helpers)
        t.join();
    helpers.clear();
    finished = true;
    if (failure != nullptr)
        std::rethrow_exception (failure);
}

bool ParallelTasks::allDone (const std::vector<int>& ids) const
{
    return std::all_of (ids.begin(), ids.end(), [this] (int i) { return tasks[(size_t) i].done; });
}

void ParallelTasks::runNext (std::unique_lock<std::mutex>& guard)
{
    Task& task = tasks[next++];
    // Tasks are taken in order, so the ones it waits for are already being run.
    changed.wait (guard, [this, &task] { return allDone (task.after); });

    guard.unlock();
    try
    {
        task.work();
    }
    catch (...)
    {
        // The task ran with guard released, so failure is written under lock again; later
        // exceptions are dropped.
        const std::lock_guard<std::mutex> g (lock);
        if (failure == nullptr)
            failure = std::current_exception();
    }
    guard.lock();
    task.done = true;
    changed.notify_all();
}

void ParallelTasks::waitFor (const std::vector<int>& ids)
{
    if (ids.empty())
        return;
    // Tasks past the highest id waited for are never run here; once next passes it, this thread
    // only waits.
    const auto last = (size_t) *std::max_element (ids.begin(), ids.end());
    std::unique_lock<std::mutex> guard (lock);
    while (! allDone (ids))
    {
        if (next <= last)
            runNext (guard);
        else
            changed.wait (guard);
    }
}

void ParallelTasks::work()
{
    std::unique_lock<std::mutex> guard (lock);
    while (next < tasks.size())
        runNext (guard);
}

} // namespace kelvo::detail
