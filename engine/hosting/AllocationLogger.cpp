#include "AllocationLogger.h"

#include <cstdlib>
#include <pthread.h>

namespace kelvo::alloc
{

std::atomic<LoggerFunction> hookSlot { nullptr };
std::atomic<uintptr_t> armedThread { 0 };
std::atomic<uint64_t> count { 0 };

uintptr_t currentThread()
{
    return (uintptr_t) pthread_self();
}

void logger (uint32_t type, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uint32_t)
{
    // Called for every allocation of the whole process: the disarmed path is one load.
    const uintptr_t armed = armedThread.load();
    if (armed == 0)
        return;

    if ((type & kEventAllocates) == 0)
        return;

    if (! pthread_equal (pthread_self(), (pthread_t) armed))
        return;

    count.fetch_add (1);
}

namespace
{
    // Proves that allocation events reach the logger: an allocator that is not ours
    // (a sanitizer's, valgrind's, a preloaded one) never calls the slot.
    bool eventsArrive()
    {
        void* (*volatile allocate) (size_t) = &std::malloc;

        const uint64_t before = count.load();
        armedThread.exchange (currentThread());
        void* probe = allocate (16);
        armedThread.exchange (0);
        const uint64_t after = count.load();

        std::free (probe);
        return after > before;
    }
}

bool available()
{
    static const bool ok = []
    {
        LoggerFunction current = nullptr;
        if (! hookSlot.compare_exchange_strong (current, &logger) && current != &logger)
            return false; // another logger holds the slot: leave it alone

        return eventsArrive();
    }();

    return ok;
}

} // namespace kelvo::alloc
