/*
 * Times the free-list strategy bare, behind its lock and against the C library's allocator, using
 * the same sequence of requests for each. The batch benchmarks hand their allocate and free calls
 * to one shared routine, which fills, half empties, refills and then clears a table of blocks. The
 * pair benchmarks repeat a single allocation and release. Each free-list benchmark builds its own
 * area before the timed loop, whereas the root-area one uses the process-wide manager.
 */
#include "MemoryManager/MXAllocationStrategy_CriticalSectionWrapper.h"
#include "MemoryManager/MXAllocationStrategy_ShearFreelist.h"
#include "MemoryManager/MXMemoryAreaImpl.h"
#include "MemoryManager/MXMemoryManager.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace
{
constexpr uint32_t kAreaSize = 32 * 1024 * 1024;
constexpr int kBatch = 1000;

// Members are initialised in declaration order and each one uses those before it: the area and the
// free list need the memory, the free list needs the area's address and the lock wrapper needs the
// free list. Reordering them would pass on values not yet set.
struct BenchArea
{
    BenchArea()
        : m_pMemory(static_cast<uint8_t*>(std::aligned_alloc(64, kAreaSize))),
          m_Area(m_pMemory, m_pMemory + kAreaSize, "Bench", 1, 0, kAreaSize),
          m_Freelist(m_pMemory, kAreaSize, &m_Area), m_Locked(&m_Freelist)
    {
    }
    ~BenchArea() { std::free(m_pMemory); }
    uint8_t* m_pMemory;
    MXMemoryAreaImpl m_Area;
    MXAllocationStrategy_ShearFreelist m_Freelist;
    MXAllocationStrategy_CriticalSectionWrapper m_Locked;
};

// Sizes cycling through several classes, as a mix of small objects does.
uint32_t SizeFor(int i, uint32_t base)
{
    // A base of 16 steps by 8 and gives 16, 24, 32 up to 64, then starts over; a base of 256 steps
    // by 68, up to 664.
    return base + uint32_t(i % 7) * (base / 4 + 4);
}

template <typename Alloc, typename Free> void RunBatch(benchmark::State& state, Alloc&& alloc, Free&& free)
{
    const uint32_t base = uint32_t(state.range(0));
    std::vector<void*> blocks(kBatch);
    for (auto _ : state)
    {
        for (int i = 0; i < kBatch; ++i)
            blocks[i] = alloc(SizeFor(i, base));
        benchmark::DoNotOptimize(blocks.data());
        // Every other block first, so the rest comes back through the free lists.
        for (int i = 0; i < kBatch; i += 2)
            free(blocks[i]);
        // Slot i gets the same size it had before, so the table is full again and the last loop
        // can free every slot exactly once. Each iteration therefore ends with no block of the
        // batch live.
        for (int i = 0; i < kBatch; i += 2)
            blocks[i] = alloc(SizeFor(i, base));
        for (int i = 0; i < kBatch; ++i)
            free(blocks[i]);
    }
    // One iteration makes 1,000 allocations and then 500 more, each matched by a free, hence 1,500
    // items.
    state.SetItemsProcessed(state.iterations() * kBatch * 3 / 2);
}
} // namespace

static void BM_ShearFreelist_Batch(benchmark::State& state)
{
    BenchArea area;
    RunBatch(
        state, [&](uint32_t size) { return area.m_Freelist.Alloc(size, 16); },
        [&](void* block) { area.m_Freelist.Free(block); });
}
BENCHMARK(BM_ShearFreelist_Batch)->Arg(16)->Arg(256)->Arg(4096);

// Only one thread runs, so the lock is never contended: the gap to the unlocked batch is the price
// of taking a free lock and forwarding the call.
static void BM_ShearFreelistLocked_Batch(benchmark::State& state)
{
    BenchArea area;
    RunBatch(
        state, [&](uint32_t size) { return area.m_Locked.Alloc(size, 16); },
        [&](void* block) { area.m_Locked.Free(block); });
}
BENCHMARK(BM_ShearFreelistLocked_Batch)->Arg(16)->Arg(256)->Arg(4096);

static void BM_Malloc_Batch(benchmark::State& state)
{
    // aligned_alloc is given a multiple of its alignment, so sizes are rounded up to 16: a request
    // for 24 becomes 32.
    RunBatch(
        state, [](uint32_t size) { return std::aligned_alloc(16, (size + 15) & ~15u); },
        [](void* block) { std::free(block); });
}
BENCHMARK(BM_Malloc_Batch)->Arg(16)->Arg(256)->Arg(4096);

// One block allocated and freed while another stays live (the free-list path), against malloc.
static void BM_ShearFreelist_Pair(benchmark::State& state)
{
    BenchArea area;
    void* keep = area.m_Freelist.Alloc(64, 16);
    for (auto _ : state)
    {
        void* block = area.m_Freelist.Alloc(uint32_t(state.range(0)), 16);
        benchmark::DoNotOptimize(block);
        area.m_Freelist.Free(block);
    }
    area.m_Freelist.Free(keep);
}
BENCHMARK(BM_ShearFreelist_Pair)->Arg(64);

static void BM_Malloc_Pair(benchmark::State& state)
{
    for (auto _ : state)
    {
        void* block = std::malloc(size_t(state.range(0)));
        benchmark::DoNotOptimize(block);
        std::free(block);
    }
}
BENCHMARK(BM_Malloc_Pair)->Arg(64);

// The root area as every thread reaches it: behind its lock.
static void BM_RootArea_Pair(benchmark::State& state)
{
    // Fetched outside the loop, so creating the manager on a first call is not timed.
    MXMemoryArea* root = MXMemoryManager::Init()->GetMemoryArea(MXMemoryManager::kRootArea);
    for (auto _ : state)
    {
        void* block = root->Alloc(uint32_t(state.range(0)), 16);
        benchmark::DoNotOptimize(block);
        root->Free(block);
    }
}
BENCHMARK(BM_RootArea_Pair)->Arg(64);
