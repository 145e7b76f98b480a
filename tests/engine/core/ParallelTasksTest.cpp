/*
 * Tests ParallelTasks, parallelFor and the thread limit. Tasks are added with the ids they wait
 * for; start() lets helper threads take them, and finish() returns once all have run, rethrowing a
 * task's exception after the other tasks are done. waitFor() returns only when its tasks are done
 * and may be called by a task itself. ThreadLimit sets the process-wide limit for one test, and
 * Log records the finishing order from any thread.
 */
#include "ParallelTasks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace kelvo::detail;

namespace
{
    /** Sets the thread limit for one test and restores the default after it. */
    struct ThreadLimit
    {
        explicit ThreadLimit (int threads) { setThreadLimit (threads); }
        // Passing 0 restores the default limit, as the last test checks, so the next test does not
        // inherit this count.
        ~ThreadLimit() { setThreadLimit (0); }
    };

    /** The order in which tasks finished, written from any thread. */
    struct Log
    {
        void add (int task)
        {
            // Tasks finish on several threads at once, so each append is serialised.
            const std::lock_guard<std::mutex> guard (lock);
            order.push_back (task);
        }

        // Returns −1 for a task that never ran. It is read without the lock, only after finish(),
        // when no task is running.
        int position (int task) const
        {
            for (size_t i = 0; i < order.size(); ++i)
                if (order[i] == task)
                    return (int) i;
            return -1;
        }

        std::mutex lock;
        std::vector<int> order;
    };
}

TEST (ParallelTasks, EveryTaskRunsOnceAfterTheTasksItWaitsFor)
{
    for (int threads : { 1, 2, 4, 8 })
    {
        SCOPED_TRACE ("threads " + std::to_string (threads));
        // Built inside the loop, so each thread count is restored before the next is set.
        const ThreadLimit limit (threads);
        Log log;
        ParallelTasks tasks;

        // Three independent tasks, one after the first two, one after that and the third.
        // The second ends only after the third (which it waits for, or runs itself when no
        // other thread took it), so the fourth is taken while one it waits for still runs.
        int c = -1;
        const int a = tasks.add ([&] { log.add (0); });
        // c is captured by reference and is read only when b runs after start(), by which time it
        // holds the third task's id.
        const int b = tasks.add ([&] { tasks.waitFor ({ c }); log.add (1); });
        c = tasks.add ([&] { log.add (2); });
        const int d = tasks.add ([&] { log.add (3); }, { a, b });
        tasks.add ([&] { log.add (4); }, { d, c });
        tasks.start();
        tasks.finish();

        ASSERT_EQ (log.order.size(), 5u);
        for (int t = 0; t < 5; ++t)
            EXPECT_GE (log.position (t), 0) << "task " << t;
        EXPECT_GT (log.position (3), log.position (0));
        EXPECT_GT (log.position (3), log.position (1));
        EXPECT_GT (log.position (4), log.position (3));
        EXPECT_GT (log.position (4), log.position (2));
        // b logs only after waitFor ({ c }) returns, so task 2 is always logged first.
        EXPECT_GT (log.position (1), log.position (2));
    }
}

TEST (ParallelTasks, OneThreadRunsEverythingOnTheCallerInOrder)
{
    const ThreadLimit limit (1);
    Log log;
    // Counts tasks that ran on any thread other than the caller.
    std::atomic<int> elsewhere { 0 };
    const auto caller = std::this_thread::get_id();
    ParallelTasks tasks;
    for (int t = 0; t < 6; ++t)
        tasks.add ([&, t]
        {
            if (std::this_thread::get_id() != caller)
                ++elsewhere;
            log.add (t);
        });
    tasks.start();
    // With a limit of 1 there are no helper threads, so start() runs nothing.
    EXPECT_TRUE (log.order.empty()); // nothing runs before finish() without helpers
    tasks.finish();
    EXPECT_EQ (log.order, (std::vector<int> { 0, 1, 2, 3, 4, 5 }));
    EXPECT_EQ (elsewhere.load(), 0);
}

TEST (ParallelTasks, WaitForReturnsWithItsTasksDone)
{
    for (int threads : { 1, 3 })
    {
        SCOPED_TRACE ("threads " + std::to_string (threads));
        const ThreadLimit limit (threads);
        std::atomic<int> firstDone { 0 }, laterDone { 0 };
        ParallelTasks tasks;
        std::vector<int> first;
        for (int t = 0; t < 4; ++t)
            first.push_back (tasks.add ([&] { ++firstDone; }));
        // A task may wait for earlier ones itself.
        tasks.add ([&] { tasks.waitFor (first); laterDone += firstDone.load(); });
        tasks.start();
        // With one thread nothing has run yet, so this waitFor() must run the four tasks on the
        // caller.
        tasks.waitFor (first);
        EXPECT_EQ (firstDone.load(), 4);
        tasks.finish();
        // The later task saw all four earlier tasks done when its own waitFor() returned.
        EXPECT_EQ (laterDone.load(), 4);
    }
}

TEST (ParallelTasks, AnExceptionComesOutOfFinishAfterTheOtherTasks)
{
    const ThreadLimit limit (3);
    std::atomic<int> ran { 0 };
    ParallelTasks tasks;
    tasks.add ([&] { ++ran; });
    tasks.add ([] { throw std::runtime_error ("task failed"); });
    for (int t = 0; t < 4; ++t)
        tasks.add ([&] { ++ran; });
    tasks.start();
    EXPECT_THROW (tasks.finish(), std::runtime_error);
    // Every other task still ran, 1 before the throw and 4 after it, even though one task threw.
    EXPECT_EQ (ran.load(), 5);
}

TEST (ParallelTasks, ParallelForCoversTheRangeOnce)
{
    for (int threads : { 1, 4 })
        for (size_t count : { 0u, 1u, 7u, 1000u, 100000u })
        {
            const ThreadLimit limit (threads);
            std::vector<int> hits (count, 0);
            // Each call covers the half-open range [from, to); every index must be hit by exactly
            // one range, and a count of 0 must touch nothing.
            parallelFor (count, 100, [&hits] (size_t from, size_t to)
            {
                for (size_t i = from; i < to; ++i)
                    ++hits[i];
            });
            EXPECT_EQ (hits, std::vector<int> (count, 1)) << "threads " << threads << ", count " << count;
        }
}

TEST (ParallelTasks, TheLimitIsAtLeastOneAndZeroRestoresTheDefault)
{
    const int fallback = threadLimit();
    EXPECT_GE (fallback, 1);
    // The default limit lies between 1 and 4.
    EXPECT_LE (fallback, 4);
    setThreadLimit (7);
    EXPECT_EQ (threadLimit(), 7);
    setThreadLimit (0);
    EXPECT_EQ (threadLimit(), fallback);
}
