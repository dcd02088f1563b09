// One frame of debug lines: 10,000 lines added, handed over to the render pass's copies and aged away.
// The manager keeps one heap node per primitive; the peer is the same work on pooled storage (contiguous
// records whose capacity is kept from frame to frame), under the same kind of lock.
#include "Rendering/MXRenderDebugManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace
{
constexpr int kLinesPerFrame = 10000;
constexpr float kFrameDelta = 1.0f / 60.0f;

struct tPooledLine
{
    MXVector3 m_vStart;
    MXVector3 m_vEnd;
    uint32_t m_ulColor;
    float m_fLifetime;
    float m_fExtra;
    int32_t m_iTag;
};

class PooledLines
{
public:
    void DrawLine(const MXVector3& start, const MXVector3& end, float lifetime, uint32_t color)
    {
        std::lock_guard lock(m_Lock);
        m_aLines.push_back({start, end, color, lifetime, -1.0f, m_iTag});
    }
    void HandOver(std::vector<tPooledLine>& out, float delta)
    {
        std::lock_guard lock(m_Lock);
        out.assign(m_aLines.begin(), m_aLines.end());
        std::erase_if(m_aLines,
                      [delta](tPooledLine& line)
                      {
                          if (line.m_fLifetime < 0.0f)
                              return false;
                          line.m_fLifetime -= delta;
                          return line.m_fLifetime <= 0.0f;
                      });
    }

private:
    std::mutex m_Lock;
    std::vector<tPooledLine> m_aLines;
    int32_t m_iTag = 0;
};

void BM_DebugLines_HeapNodes(benchmark::State& state)
{
    MXRenderDebugManager manager;
    manager.SetMemoryArea(0xFFFFFFFFu); // the area push is measured apart from the lists
    MXRenderDebugManager::tDrawLists lists;
    for (auto _ : state)
    {
        for (int i = 0; i < kLinesPerFrame; ++i)
            manager.DrawLine({float(i), 0, 0}, {float(i), 1, 0}, 0.0f, 0xFFFFFFFFu);
        manager.HandOver(lists, kFrameDelta);
        benchmark::DoNotOptimize(lists.m_Lines.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * kLinesPerFrame);
}
BENCHMARK(BM_DebugLines_HeapNodes)->Unit(benchmark::kMillisecond);

void BM_DebugLines_Pooled(benchmark::State& state)
{
    PooledLines pooled;
    std::vector<tPooledLine> copies;
    for (auto _ : state)
    {
        for (int i = 0; i < kLinesPerFrame; ++i)
            pooled.DrawLine({float(i), 0, 0}, {float(i), 1, 0}, 0.0f, 0xFFFFFFFFu);
        pooled.HandOver(copies, kFrameDelta);
        benchmark::DoNotOptimize(copies.size());
    }
    state.SetItemsProcessed(state.iterations() * kLinesPerFrame);
}
BENCHMARK(BM_DebugLines_Pooled)->Unit(benchmark::kMillisecond);

// The manager as the renderer runs it: the memory area override pushed around each add.
void BM_DebugLines_HeapNodesWithAreaOverride(benchmark::State& state)
{
    MXRenderDebugManager manager;
    MXRenderDebugManager::tDrawLists lists;
    for (auto _ : state)
    {
        for (int i = 0; i < kLinesPerFrame; ++i)
            manager.DrawLine({float(i), 0, 0}, {float(i), 1, 0}, 0.0f, 0xFFFFFFFFu);
        manager.HandOver(lists, kFrameDelta);
        benchmark::DoNotOptimize(lists.m_Lines.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * kLinesPerFrame);
}
BENCHMARK(BM_DebugLines_HeapNodesWithAreaOverride)->Unit(benchmark::kMillisecond);
} // namespace
