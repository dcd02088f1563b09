// Counts the program's heap allocations for the benchmarks' allocations-per-step figures.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace
{
std::atomic<uint64_t> g_uqNews{0};
}

uint64_t MXBenchHeapAllocations()
{
    return g_uqNews.load(std::memory_order_relaxed);
}

void* operator new(std::size_t size)
{
    g_uqNews.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
