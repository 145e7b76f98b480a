#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kelvo::detail
{

/** A batch of pieces of work run by a few threads, the caller's among them.

    Tasks are added first, then start() sets helper threads going while the caller may do
    work of its own, and finish() has the caller take on whatever is left and waits for the
    rest. Tasks are taken in the order they were added; a task can be made to wait for
    earlier ones. Each task must write only results of its own, so that the outcome is the
    same whichever thread runs it, in whatever order, with any number of threads; with a
    limit of one thread the caller runs every task itself, in order, inside finish().

    An exception thrown by a task is passed on by finish(), after every thread has stopped.
    Destroying the batch finishes it as finish() does (an exception then goes unreported), so
    that no thread outlives what its tasks refer to.
*/
class ParallelTasks
{
public:
    ParallelTasks();
    ~ParallelTasks();

    ParallelTasks (const ParallelTasks&) = delete;
    ParallelTasks& operator= (const ParallelTasks&) = delete;

    /** Adds a task that starts only after the tasks numbered in `after` (earlier ones) have
        finished; returns its number. Only before start(). */
    int add (std::function<void()> task, std::vector<int> after = {});

    /** Starts up to threadLimit() - 1 helper threads (none for fewer tasks). */
    void start();

    /** Returns once the tasks numbered in `ids` have finished. Meanwhile the calling thread
        (the caller's or a task's) runs those of them, and of the tasks before them, that
        nobody has taken yet; a task may therefore wait only for tasks that neither wait for
        it nor come after tasks that do. */
    void waitFor (const std::vector<int>& ids);

    /** Runs the tasks nobody has taken yet on the calling thread, waits for all of them and
        stops the helpers. Passes on the first exception a task threw. */
    void finish();

private:
    struct Task
    {
        std::function<void()> work;
        std::vector<int> after;
        bool done = false;
    };

    bool allDone (const std::vector<int>& ids) const;

    /** Takes the next task, waits for those it depends on and runs it; `guard` holds `lock`
        before and after. */
    void runNext (std::unique_lock<std::mutex>& guard);

    void work();

    std::vector<Task> tasks;
    std::vector<std::thread> helpers;
    std::mutex lock;
    std::condition_variable changed;
    size_t next = 0;
    std::exception_ptr failure;
    bool started = false, finished = false;
};

/** Runs body (from, to) over consecutive pieces of [0, count) that together cover it once,
    in parallel: as many pieces as threads may run (fewer when a piece would be shorter than
    minPiece, a single one for small counts, run on the caller). For loops whose iterations
    are independent and write only their own elements. */
void parallelFor (size_t count, size_t minPiece, const std::function<void (size_t from, size_t to)>& body);

/** How many threads, the caller included, a measurement may keep busy: by default the
    machine's cores, at most 4 (beyond that the large transforms share memory bandwidth and
    each thread's work area adds to the peak memory). */
int threadLimit();

/** Sets threadLimit() (at least 1); 0 restores the default. */
void setThreadLimit (int threads);

} // namespace kelvo::detail
