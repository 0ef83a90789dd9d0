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

CHeapCounter::~CHeapCounter() { --t_depth; }

int CHeapCounter::GetAllocations() const { return t_allocations; }

void* operator new(std::size_t bytes)
{
    if (t_depth > 0)
        ++t_allocations;
    if (void* p = std::malloc(bytes == 0 ? 1 : bytes))
        return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t bytes) { return operator new(bytes); }
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept
{
    if (t_depth > 0)
        ++t_allocations;
    return std::malloc(bytes == 0 ? 1 : bytes);
}
void* operator new[](std::size_t bytes, const std::nothrow_t& tag) noexcept { return operator new(bytes, tag); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
