// Stands in for an allocator's logging slot on Linux: defines malloc and its relatives in the
// executable, forwards each to glibc's own implementation and reports the event to the
// logger in kelvo::alloc::hookSlot. Linked into KelvoCli and the test executables only:
// in a plug-in's shared library it would take over the host's allocator.
//
// Everything here runs inside the allocator, before and after main and on every thread:
// no locks, no allocation, nothing but the forwarded call and one atomic load.

#include "AllocationLogger.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>

extern "C"
{
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void __libc_free (void*);
void* __libc_memalign (size_t, size_t);
void* __libc_valloc (size_t);
void* __libc_pvalloc (size_t);
}

namespace
{
    using namespace kelvo::alloc;

    inline void report (uint32_t type, uintptr_t a, uintptr_t b, uintptr_t result)
    {
        if (auto fn = hookSlot.load (std::memory_order_acquire))
            fn (type | kEventHasZone, 0, a, b, result, 0);
    }

    inline void* reportAllocation (void* result, size_t size, uint32_t extra = 0)
    {
        report (kEventAllocates | extra, (uintptr_t) size, 0, (uintptr_t) result);
        return result;
    }

    inline bool validAlignment (size_t alignment)
    {
        return alignment != 0 && (alignment & (alignment - 1)) == 0;
    }
}

extern "C"
{

void* malloc (size_t size)
{
    return reportAllocation (__libc_malloc (size), size);
}

void* calloc (size_t count, size_t size)
{
    return reportAllocation (__libc_calloc (count, size), count * size, kEventCleared);
}

void* realloc (void* old, size_t size)
{
    void* result = __libc_realloc (old, size);

    if (old == nullptr)
        report (kEventAllocates, (uintptr_t) size, 0, (uintptr_t) result);
    else if (size == 0)
        report (kEventDeallocates, (uintptr_t) old, 0, 0);
    else
        report (kEventAllocates | kEventDeallocates, (uintptr_t) old, (uintptr_t) size, (uintptr_t) result);

    return result;
}

void* reallocarray (void* old, size_t count, size_t size)
{
    size_t total;
    if (__builtin_mul_overflow (count, size, &total))
    {
        errno = ENOMEM;
        return nullptr;
    }
    return realloc (old, total);
}

void free (void* p)
{
    if (p != nullptr)
        report (kEventDeallocates, (uintptr_t) p, 0, 0);
    __libc_free (p);
}

int posix_memalign (void** out, size_t alignment, size_t size)
{
    if (! validAlignment (alignment) || alignment % sizeof (void*) != 0)
        return EINVAL;

    void* p = reportAllocation (__libc_memalign (alignment, size), size);
    if (p == nullptr)
        return ENOMEM;

    *out = p;
    return 0;
}

void* aligned_alloc (size_t alignment, size_t size)
{
    if (! validAlignment (alignment))
    {
        errno = EINVAL;
        return nullptr;
    }
    return reportAllocation (__libc_memalign (alignment, size), size);
}

void* memalign (size_t alignment, size_t size)
{
    return reportAllocation (__libc_memalign (alignment, size), size);
}

void* valloc (size_t size)
{
    return reportAllocation (__libc_valloc (size), size);
}

void* pvalloc (size_t size)
{
    return reportAllocation (__libc_pvalloc (size), size);
}

} // extern "C"
