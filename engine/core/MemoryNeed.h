#pragma once

#include <cstddef>
#include <cstdint>

/** What a measurement's buffers cost, in bytes, worked out from its arguments before it runs,
    so that a caller can refuse a measurement that would not fit instead of finding out by
    running out of memory halfway.

    Every routine whose buffers grow with its arguments (the sample rate, the signal's length,
    the block size) has a ...MemoryNeed() beside it that mirrors its own allocations: the
    largest sum of buffers alive at one moment. Work spread over helper threads counts as if
    every thread held its largest buffers at the same moment, so the figure is an upper bound
    and does not depend on timing. The transforms' factor tables, which a process builds once
    per size and keeps, are counted where a routine may be the first to build them. What a
    hosted plug-in allocates for itself is no part of it; nor is the process's own footprint.
*/
namespace kelvo
{

/** The memory one measurement routine needs. */
struct MemoryNeed
{
    uint64_t peak = 0; // bytes alive at once at most while it runs, the tables it builds included
    uint64_t kept = 0; // bytes of factor tables it leaves built for the rest of the process
};

/** `first`, then `second`: what the first keeps is still held while the second runs. */
constexpr MemoryNeed then (MemoryNeed first, MemoryNeed second)
{
    return { first.peak > first.kept + second.peak ? first.peak : first.kept + second.peak, first.kept + second.kept };
}

/** `need` while `held` more bytes are held beside it. */
constexpr MemoryNeed plus (MemoryNeed need, uint64_t held)
{
    return { need.peak + held, need.kept };
}

/** `count` values of T. */
template <typename T>
constexpr uint64_t bytesOf (uint64_t count)
{
    return count * (uint64_t) sizeof (T);
}

/** `count` values of T in a vector that grew by push_back without a reservation: its capacity
    reaches up to twice the size, and while it moves the old block (half the new one) is still
    held. */
template <typename T>
constexpr uint64_t grownBytesOf (uint64_t count)
{
    return 3 * bytesOf<T> (count);
}

/** Each routine's records, small tables and bookkeeping besides its buffers: counted once per
    routine, generously, rather than item by item. */
inline constexpr uint64_t kSmallRecordsBytes = uint64_t (1) << 20;

} // namespace kelvo
