#pragma once

#include "AllocationLogger.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>

namespace kelvo::test
{

/** The largest sum of large heap blocks (kMinBytes and up) alive at once while a piece of code
    runs, on every thread: what a measurement's buffers cost, read from the allocator itself.

    While measuring it holds the allocator's logging slot (AllocationLogger.h) and keeps the
    blocks allocated since start() in a fixed table, so the logger itself allocates nothing;
    a block allocated before start() and freed meanwhile does not count. Smaller blocks (records,
    short vectors) are left out. Without the interposer (sanitizer builds) nothing is seen:
    works() says so. One at a time.
*/
class LargeAllocations
{
public:
    static constexpr uint64_t kMinBytes = 64 * 1024;

    LargeAllocations()
    {
        previous = alloc::hookSlot.exchange (&record);
        live().store (0);
        peakBytes().store (0);
        for (auto& slot : table())
            slot.address = 0;
    }

    ~LargeAllocations() { alloc::hookSlot.store (previous); }

    LargeAllocations (const LargeAllocations&) = delete;
    LargeAllocations& operator= (const LargeAllocations&) = delete;

    /** The peak since construction (or since the last reset()), in bytes, beyond what was
        alive then. */
    uint64_t peak() const { return peakBytes().load() - baseline; }

    /** The large blocks alive now, allocated since construction, in bytes: what a piece of
        code run after a reset() holds beside what the peak counts from. */
    uint64_t alive() const { return live().load(); }

    /** Starts the peak afresh from what is alive now. */
    void reset()
    {
        baseline = live().load();
        peakBytes().store (baseline);
    }

    /** True when the allocator reports to the slot here: a probe block is seen. */
    bool works()
    {
        void* (*volatile allocate) (size_t) = &std::malloc;
        const uint64_t before = peak();
        void* probe = allocate (kMinBytes);
        const bool seen = peak() > before;
        std::free (probe);
        reset();
        return seen;
    }

private:
    struct Slot
    {
        uintptr_t address;
        uint64_t bytes;
    };

    static constexpr size_t kSlots = 1 << 16;

    static Slot (&table())[kSlots]
    {
        static Slot slots[kSlots];
        return slots;
    }

    static std::atomic<uint64_t>& live()
    {
        static std::atomic<uint64_t> bytes { 0 };
        return bytes;
    }

    static std::atomic<uint64_t>& peakBytes()
    {
        static std::atomic<uint64_t> bytes { 0 };
        return bytes;
    }

    static std::atomic_flag& busy()
    {
        static std::atomic_flag flag = ATOMIC_FLAG_INIT;
        return flag;
    }

    static void add (uintptr_t address, uint64_t bytes)
    {
        if (address == 0 || bytes < kMinBytes)
            return;
        auto& slots = table();
        for (size_t i = (address >> 4) % kSlots, n = 0; n < kSlots; ++n, i = (i + 1) % kSlots)
            if (slots[i].address == 0)
            {
                slots[i] = { address, bytes };
                const uint64_t now = live().fetch_add (bytes) + bytes;
                uint64_t seen = peakBytes().load();
                while (now > seen && ! peakBytes().compare_exchange_weak (seen, now)) {}
                return;
            }
    }

    static void remove (uintptr_t address)
    {
        if (address == 0)
            return;
        auto& slots = table();
        for (size_t i = (address >> 4) % kSlots, n = 0; n < kSlots && slots[i].address != 0; ++n, i = (i + 1) % kSlots)
            if (slots[i].address == address)
            {
                live().fetch_sub (slots[i].bytes);
                // Backward-shift deletion keeps every other entry reachable from its home slot.
                size_t hole = i;
                for (size_t j = (i + 1) % kSlots; slots[j].address != 0; j = (j + 1) % kSlots)
                {
                    const size_t home = (slots[j].address >> 4) % kSlots;
                    const bool movable = hole <= j ? (home <= hole || home > j) : (home <= hole && home > j);
                    if (movable)
                    {
                        slots[hole] = slots[j];
                        hole = j;
                    }
                }
                slots[hole].address = 0;
                return;
            }
    }

    /** The logger: allocations (malloc: the size, then the block; realloc: the old block, the
        size, the new block) and releases (the block), as the interposer reports them. */
    static void record (uint32_t type, uintptr_t, uintptr_t arg2, uintptr_t arg3, uintptr_t result, uint32_t)
    {
        while (busy().test_and_set (std::memory_order_acquire)) {}
        const bool allocates = (type & alloc::kEventAllocates) != 0, releases = (type & alloc::kEventDeallocates) != 0;
        if (allocates && releases)
        {
            remove (arg2);
            add (result, arg3);
        }
        else if (allocates)
            add (result, arg2);
        else if (releases)
            remove (arg2);
        busy().clear (std::memory_order_release);
    }

    alloc::LoggerFunction previous = nullptr;
    uint64_t baseline = 0;
};

} // namespace kelvo::test
