// Replaces the plain operator new and delete of the test executable with counting forms over malloc.
#include "HeapCounter.h"

#include <cstdlib>
#include <new>

namespace {
thread_local int t_depth = 0;
thread_local int t_allocations = 0;
} // namespace

CHeapCounter::CHeapCounter()
{
    if (t_depth++ == 0)
        t_allocations = 0;
}

CHeapCounter::~CHeapCounter()
{
    --t_depth;
}

int CHeapCounter::GetAllocations() const
{
    return t_allocations;
}

namespace {
// Every form allocates and frees here, out of line: where a unity build inlines the operators into a test, the
// compiler would otherwise pair a free it sees with the caller's operator new and warn of a mismatch.
__attribute__((noinline)) void* Allocate(std::size_t bytes) noexcept
{
    if (t_depth > 0)
        ++t_allocations;
    return std::malloc(bytes == 0 ? 1 : bytes);
}

void* AllocateOrThrow(std::size_t bytes)
{
    if (void* p = Allocate(bytes))
        return p;
    throw std::bad_alloc();
}

__attribute__((noinline)) void Release(void* p) noexcept
{
    std::free(p);
}
} // namespace

void* operator new(std::size_t bytes)
{
    return AllocateOrThrow(bytes);
}
void* operator new[](std::size_t bytes)
{
    return AllocateOrThrow(bytes);
}
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept
{
    return Allocate(bytes);
}
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept
{
    return Allocate(bytes);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    Release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    Release(p);
}
void operator delete(void* p) noexcept
{
    Release(p);
}
void operator delete[](void* p) noexcept
{
    Release(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    Release(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    Release(p);
}
