/*
 * Tests the allocation counter: while alloc::armedThread holds the calling thread's id, each
 * allocating call made by that thread adds one to alloc::count, and releases add nothing.
 * countAllocations arms the current thread, runs a body, disarms and returns how far the count
 * moved. Tests that need counting skip themselves when available() reports it off.
 */
#include "AllocationLogger.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace alloc = kelvo::alloc;

namespace
{
    // Counts the allocation events the calling thread makes while running `body`.
    template <typename Body>
    uint64_t countAllocations (Body&& body)
    {
        const uint64_t before = alloc::count.load();
        // Storing 0 at the end disarms the counter, so allocations made by the test harness
        // between bodies are not counted.
        alloc::armedThread.exchange (alloc::currentThread());
        body();
        alloc::armedThread.exchange (0);
        return alloc::count.load() - before;
    }

    // Keeps the optimiser from eliding an allocation whose result is unused.
    void* volatile sink;
}

TEST (AllocationLogger, AvailableInstallsOnceAndGivesTheSameAnswer)
{
    // With the interposer linked the self-probe sees its allocation; without it (sanitizer
    // builds) nothing calls the slot and counting is unavailable.
    EXPECT_EQ (alloc::available(), (bool) KELVO_COUNTS_ALLOCATIONS);
    // A second call must give the same answer, and afterwards the hook slot holds the logger.
    EXPECT_EQ (alloc::available(), (bool) KELVO_COUNTS_ALLOCATIONS);
    EXPECT_EQ (alloc::hookSlot.load(), &alloc::logger);
}

TEST (AllocationLogger, CountsEachAllocatingEventOfTheArmedThread)
{
    if (! alloc::available())
        GTEST_SKIP() << "allocations are not counted in this build";

    // realloc expects two events, the first malloc and the growing realloc; the free calls count
    // nothing.
    struct Case { const char* what; uint64_t expected; void (*body)(); };
    const Case cases[] = {
        { "malloc", 1, [] { void* p = std::malloc (100); sink = p; std::free (p); } },
        { "calloc", 1, [] { void* p = std::calloc (10, 10); sink = p; std::free (p); } },
        { "realloc grows once", 2, [] { void* p = std::malloc (8); p = std::realloc (p, 1 << 20); sink = p; std::free (p); } },
        { "new/delete", 1, [] { auto* p = new int[64]; sink = p; delete[] p; } },
        { "aligned_alloc", 1, [] { void* p = aligned_alloc (64, 128); sink = p; std::free (p); } },
        { "posix_memalign", 1, [] { void* p = nullptr; (void) posix_memalign (&p, 64, 128); sink = p; std::free (p); } },
        { "free alone", 0, [] {} },
    };

    for (const auto& c : cases)
        EXPECT_EQ (countAllocations (c.body), c.expected) << c.what;

    // The block is allocated while the counter is disarmed, so only its release falls inside the
    // armed body.
    void* p = std::malloc (32);
    EXPECT_EQ (countAllocations ([&] { std::free (p); }), 0u) << "releases are not counted";
}

TEST (AllocationLogger, OtherThreadsAreNotCounted)
{
    if (! alloc::available())
        GTEST_SKIP() << "allocations are not counted in this build";

    std::thread other;
    // The other thread's 100 mallocs run under its own id, so only what std::thread itself
    // allocates on the armed thread can be counted.
    const uint64_t n = countAllocations ([&]
    {
        other = std::thread ([]
        {
            for (int i = 0; i < 100; ++i)
            {
                void* p = std::malloc (64);
                sink = p;
                std::free (p);
            }
        });
        other.join();
    });

    // std::thread's own start-up state is allocated by the armed (starting) thread.
    EXPECT_LE (n, 2u);

    // After the join, an armed empty body must count zero.
    EXPECT_EQ (countAllocations ([] {}), 0u);
}

TEST (AllocationLogger, DisarmedCountsNothing)
{
    if (! alloc::available())
        GTEST_SKIP() << "allocations are not counted in this build";
    // No thread is armed here, since every countAllocations call disarms before it returns.
    const uint64_t before = alloc::count.load();
    void* p = std::malloc (64);
    sink = p;
    std::free (p);
    EXPECT_EQ (alloc::count.load(), before);
}
