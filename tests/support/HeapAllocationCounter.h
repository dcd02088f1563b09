// Counts the process's heap allocations, on every thread, for the benchmarks' allocations-per-frame
// figures. It replaces the global allocation functions, so include it from exactly one source file of a
// benchmark binary.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace
{
std::atomic<uint64_t> g_uqHeapAllocations{0};

void* CountedAllocate(std::size_t size)
{
    g_uqHeapAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
} // namespace

uint64_t MXBenchHeapAllocations()
{
    return g_uqHeapAllocations.load(std::memory_order_relaxed);
}

// Every plain form is replaced, so each release matches its allocation (the aligned forms stay stock).
// All out of line: inlined, GCC would see malloc paired with delete and warn of a mismatch.
[[gnu::noinline]] void* operator new(std::size_t size)
{
    if (void* p = CountedAllocate(size))
        return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t size)
{
    if (void* p = CountedAllocate(size))
        return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return CountedAllocate(size);
}
[[gnu::noinline]] void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return CountedAllocate(size);
}
[[gnu::noinline]] void operator delete(void* p) noexcept
{
    std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p) noexcept
{
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
