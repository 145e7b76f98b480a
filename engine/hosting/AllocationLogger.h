#pragma once

#include <atomic>
#include <cstdint>

/** A process-wide counter of the heap allocations made by one chosen thread, for the check
    that a plug-in does not allocate on its audio thread.

    The allocator reports every allocation and release event to the function held in
    `hookSlot` (on Linux an interposer of malloc and its relatives, linked into the
    executables only, plays the allocator's part). `available()` installs `logger` there once
    and proves that events arrive; where another logger holds the slot, or nothing calls it
    (a sanitizer or valgrind owns malloc), counting is unavailable.

    Arming protocol: read `count`, exchange `armedThread` with the calling thread's id, run the
    code under test, exchange `armedThread` with 0, read `count` again; the difference is the
    number of allocations the armed thread made in between.
*/
namespace kelvo::alloc
{

/** Bits of an event's type, as an allocator's logging slot reports them. */
enum EventType : uint32_t
{
    kEventAllocates = 2,    // the event allocates memory (malloc, calloc, realloc, ...)
    kEventDeallocates = 4,  // the event releases memory (free, realloc)
    kEventHasZone = 8,
    kEventCleared = 64,     // the memory was zeroed (calloc)
};

/** The signature of an allocation logger: event type, four words describing the event
    (zone, sizes or addresses, result) and a count of stack frames to skip. */
using LoggerFunction = void (*) (uint32_t type, uintptr_t arg1, uintptr_t arg2, uintptr_t arg3,
                                 uintptr_t result, uint32_t framesToSkip);

/** The slot the allocator calls for every event; empty until a logger is installed. */
extern std::atomic<LoggerFunction> hookSlot;

/** The thread whose allocations are counted (its pthread id as an integer); 0 = disarmed. */
extern std::atomic<uintptr_t> armedThread;

/** Allocation events of the armed thread since process start; never reset. */
extern std::atomic<uint64_t> count;

/** The logger: counts allocating events of the armed thread. Takes no lock, allocates nothing. */
void logger (uint32_t type, uintptr_t arg1, uintptr_t arg2, uintptr_t arg3, uintptr_t result, uint32_t framesToSkip);

/** Installs the logger on first use and tells whether allocation counting works here. */
bool available();

/** The calling thread's id in the form `armedThread` holds. */
uintptr_t currentThread();

} // namespace kelvo::alloc
