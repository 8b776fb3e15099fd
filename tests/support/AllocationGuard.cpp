/*
 * Replaces the global new and delete operators so that a test can count the heap calls made by its
 * own thread while a guard is alive. The operators lead to a few helpers that use malloc,
 * posix_memalign and free, and bump thread-local counters only while the thread is armed. The
 * counters are never reset; a guard notes them when it is built and reports the difference. A
 * guard must be created, queried and destroyed on the same thread.
 */
#include "support/AllocationGuard.h"

#include <cstdlib>
#include <new>

namespace
{
// A depth, not a flag, so the end of an inner guard doesn't disarm an outer one.
thread_local int tlArmed = 0;
thread_local long tlAllocations = 0;
thread_local long tlDeallocations = 0;

void* allocate (std::size_t size) noexcept
{
    if (tlArmed > 0)
        ++tlAllocations;
    // malloc (0) may return null, which would look like exhausted memory, so an empty request
    // takes one byte.
    return std::malloc (size == 0 ? 1 : size);
}

void* allocateAligned (std::size_t size, std::align_val_t alignment) noexcept
{
    if (tlArmed > 0)
        ++tlAllocations;
    std::size_t align = static_cast<std::size_t> (alignment);
    // posix_memalign rejects alignments below the size of a pointer: with 8-byte pointers, a
    // request for 4 is raised to 8.
    if (align < sizeof (void*))
        align = sizeof (void*);
    void* p = nullptr;
    return posix_memalign (&p, align, size == 0 ? 1 : size) == 0 ? p : nullptr;
}

void release (void* p) noexcept
{
    // Deleting null frees nothing and isn't counted.
    if (p == nullptr)
        return;
    if (tlArmed > 0)
        ++tlDeallocations;
    // free accepts memory from both malloc and posix_memalign, so one function serves the plain
    // and aligned deletes.
    std::free (p);
}

void* allocateOrThrow (std::size_t size)
{
    // The handler may release memory, so the request is tried again until it succeeds, the handler
    // throws, or none is installed. Each try counts as an allocation while armed.
    for (;;)
    {
        if (void* p = allocate (size))
            return p;
        if (auto handler = std::get_new_handler())
            handler();
        else
            throw std::bad_alloc();
    }
}

void* allocateAlignedOrThrow (std::size_t size, std::align_val_t alignment)
{
    for (;;)
    {
        if (void* p = allocateAligned (size, alignment))
            return p;
        if (auto handler = std::get_new_handler())
            handler();
        else
            throw std::bad_alloc();
    }
}
} // namespace

AllocationGuard::AllocationGuard() noexcept : mStartAllocations (tlAllocations), mStartDeallocations (tlDeallocations)
{
    ++tlArmed;
}

AllocationGuard::~AllocationGuard()
{
    --tlArmed;
}

long AllocationGuard::getNumAllocations() const noexcept
{
    // With 5 counted at construction and 8 now, the answer is 3.
    return tlAllocations - mStartAllocations;
}

long AllocationGuard::getNumDeallocations() const noexcept
{
    return tlDeallocations - mStartDeallocations;
}

//==============================================================================
// The replaced global allocation functions.
void* operator new (std::size_t size)
{
    return allocateOrThrow (size);
}

void* operator new[] (std::size_t size)
{
    return allocateOrThrow (size);
}

// Makes a single attempt and returns null on failure, without calling the new-handler.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate (size);
}

void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate (size);
}

void* operator new (std::size_t size, std::align_val_t alignment)
{
    return allocateAlignedOrThrow (size, alignment);
}

void* operator new[] (std::size_t size, std::align_val_t alignment)
{
    return allocateAlignedOrThrow (size, alignment);
}

void* operator new (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocateAligned (size, alignment);
}

void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocateAligned (size, alignment);
}

void operator delete (void* p) noexcept
{
    release (p);
}

void operator delete[] (void* p) noexcept
{
    release (p);
}

// The size is ignored because free needs only the pointer.
void operator delete (void* p, std::size_t) noexcept
{
    release (p);
}

void operator delete[] (void* p, std::size_t) noexcept
{
    release (p);
}

void operator delete (void* p, const std::nothrow_t&) noexcept
{
    release (p);
}

void operator delete[] (void* p, const std::nothrow_t&) noexcept
{
    release (p);
}

void operator delete (void* p, std::align_val_t) noexcept
{
    release (p);
}

void operator delete[] (void* p, std::align_val_t) noexcept
{
    release (p);
}

void operator delete (void* p, std::size_t, std::align_val_t) noexcept
{
    release (p);
}

void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept
{
    release (p);
}

void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    release (p);
}

void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    release (p);
}
