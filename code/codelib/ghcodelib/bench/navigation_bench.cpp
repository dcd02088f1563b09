// The nav graph of the sample level (three platforms with two gaps and a wall): built from its geometry,
// beside the bare rays such a walk casts; and 100 path requests per frame batched on the job workers,
// beside a plain A* written here over the same connectors and edges, run on the main thread with the same
// start and goal lookups.
#include "../tests/GHNavTestWorld.h"
#include "StandaloneFramework.h"
#include "world/GHWorldCode_NavigationRequests.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>
#include <vector>

// Heap allocations of the program, counted by the replaced operator new (game_data_bench.cpp).
uint64_t MXBenchHeapAllocations();

namespace
{
constexpr int kRequestsPerFrame = 100;
constexpr float kSpaceXs[3] = {19490.0f, 20830.0f, 22180.0f};

void AddSampleLevel(tNavLevel& level)
{
    for (const float x : kSpaceXs)
        level.AddGround(x - 490.0f, x + 490.0f);
    level.AddWall(22600.0f, 22670.0f, 400.0f);
    level.Settle();
}

void BM_NavGraphBuild(benchmark::State& state)
{
    MXStandaloneFramework();
    for (auto _ : state)
    {
        state.PauseTiming();
        auto level = std::make_unique<tNavLevel>();
        AddSampleLevel(*level);
        GHActorComponent_NavSpace* spaces[3];
        for (int i = 0; i < 3; ++i)
            spaces[i] = level->m_pWorld->NewSpace({kSpaceXs[i], 0.0f, 60.0f});
        state.ResumeTiming();
        for (GHActorComponent_NavSpace* space : spaces)
            space->Update(1.0f / 60.0f);
        state.PauseTiming();
        benchmark::DoNotOptimize(spaces[2]->m_apConnectors.size());
        level.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_NavGraphBuild)->Unit(benchmark::kMicrosecond);

// The floor: per 50-unit step of each walk the wall, headroom and ground rays, nothing else.
void BM_NavGraphBuildRayFloor(benchmark::State& state)
{
    MXStandaloneFramework();
    auto level = std::make_unique<tNavLevel>();
    AddSampleLevel(*level);
    MXPhysicsQueryInterface* query = MXPhysicsInterface::GetInstance()->CreateQuery(0);
    const MXVector3 up(0, 0, 1), down(0, 0, -1);
    MXPhysicsRaycastHit hit;
    for (auto _ : state)
        for (const float x0 : kSpaceXs)
        {
            query->RaycastNearest({x0, 0, 60}, down, 200.0f, 0x19E001, &hit);
            for (const float dx : {-1.0f, 1.0f})
                for (float x = x0; std::fabs(x - x0) < 490.0f; x += dx * 50.0f)
                {
                    const MXVector3 p(x, 0, 100);
                    benchmark::DoNotOptimize(query->RaycastAny(p, {dx, 0, 0}, 50.0f, 0x19E001));
                    benchmark::DoNotOptimize(query->RaycastAny(p, up, 200.0f, 0x19E001));
                    benchmark::DoNotOptimize(query->RaycastAny(p + up * 200.0f, down, 200.0f, 0x19E001));
                    query->RaycastNearest(p + MXVector3(dx * 50.0f, 0, 0), down, 200.0f, 0x19E001, &hit);
                    query->RaycastNearest(p + MXVector3(dx * 50.0f, 0, 0), down, 200.0f, 0x108000, &hit);
                }
        }
}
BENCHMARK(BM_NavGraphBuildRayFloor)->Unit(benchmark::kMicrosecond);

// The sample level built, 100 path finders on the first two platforms, all heading for the third.
struct tBatchLevel
{
    tBatchLevel()
    {
        AddSampleLevel(m_Level);
        for (int i = 0; i < 3; ++i)
            m_apSpaces[i] = m_Level.BuildSpace({kSpaceXs[i], 0.0f, 60.0f});
        for (int i = 0; i < kRequestsPerFrame; ++i)
        {
            const float x = kSpaceXs[i % 2] - 400.0f + static_cast<float>(i / 2) * 16.0f;
            m_apMobs.push_back(m_Level.m_pWorld->NewMob({x, 0.0f, 0.0f}));
        }
        m_Level.Settle();
    }
    MXFramework* m_pFramework = MXStandaloneFramework();
    tNavLevel m_Level;
    GHActorComponent_NavSpace* m_apSpaces[3] = {};
    std::vector<GHActorComponent_Navigation*> m_apMobs;
    const MXVector3 m_vTarget{22180.0f, 0.0f, 0.0f};
};

// Two warm frames (edges cached, pools and map nodes made), then the timed ones with their heap
// allocations; "found" counts the paths found per frame.
template <typename F> void RunFrames(benchmark::State& state, F& frame, const int& found)
{
    frame();
    frame();
    const uint64_t before = MXBenchHeapAllocations();
    for (auto _ : state)
        frame();
    const auto frames = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = static_cast<double>(MXBenchHeapAllocations() - before) / frames;
    state.counters["found"] = static_cast<double>(found) / (frames + 2.0);
}

void BM_NavBatch100(benchmark::State& state)
{
    tBatchLevel level;
    GHWorldCode_NavigationRequests code;
    std::vector<uint64_t> ids(kRequestsPerFrame);
    GHWorldCode_NavigationRequests::tRequestResult result;
    int found = 0;
    auto frame = [&]
    {
        for (int i = 0; i < kRequestsPerFrame; ++i)
            ids[i] = code.QueueRequest(level.m_apMobs[i]->GetActorEntry(), level.m_vTarget, 500.0f, 0, {});
        code.Update_PostActorComponents(1.0f / 60.0f);
        code.PreUpdate(1.0f / 60.0f); // the next world update waits for the batch and files the results
        for (const uint64_t id : ids)
        {
            code.TakeResult(id, result);
            found += result.m_bFound;
        }
    };
    RunFrames(state, frame, found);
}
BENCHMARK(BM_NavBatch100)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A textbook A*: Euclidean costs and heuristic, a binary heap, per-node arrays, over the edges the
// connectors cached during the warm-up.
void BM_PlainAStar100(benchmark::State& state)
{
    tBatchLevel level;
    GHActorComponent_Navigation::tPathResult warm;
    for (GHActorComponent_Navigation* mob : level.m_apMobs)
        mob->FindPath(warm, level.m_vTarget, 500.0f);

    std::vector<GHActorComponent_NavConnector*> nodes;
    std::unordered_map<const GHActorComponent_NavConnector*, int> index;
    for (GHActorComponent_NavSpace* space : level.m_apSpaces)
        for (GHActorComponent_NavConnector* connector : space->m_apConnectors)
        {
            index[connector] = static_cast<int>(nodes.size());
            nodes.push_back(connector);
        }
    std::vector<std::vector<int>> edges(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        for (GHActorComponent_NavConnector* next : nodes[i]->m_apSameSpaceNeighbours)
            edges[i].push_back(index.at(next));
        if (auto links = nodes[i]->m_CrossSpaceLinks.find(500.0f); links != nodes[i]->m_CrossSpaceLinks.end())
            for (GHActorComponent_NavConnector* next : links->second)
                edges[i].push_back(index.at(next));
    }
    std::vector<float> g(nodes.size());
    std::vector<int> parent(nodes.size());
    std::vector<char> closed(nodes.size());
    using tEntry = std::pair<float, int>;
    std::vector<tEntry> heapStorage;
    heapStorage.reserve(256);
    auto distance = [&](int a, int b)
    { return (nodes[a]->GetPosition() - nodes[b]->GetPosition()).Length(); };

    // Each mob's own space is looked up once, as the navigation component keeps it.
    std::vector<GHActorComponent_NavSpace*> spaces;
    for (GHActorComponent_Navigation* mob : level.m_apMobs)
        spaces.push_back(GHFindNavSpaceAt(mob->m_pPositionComponent->m_vPosition, false, true));
    int found = 0;
    auto frame = [&]
    {
        for (size_t m = 0; m < level.m_apMobs.size(); ++m)
        {
            const MXVector3 position = level.m_apMobs[m]->m_pPositionComponent->m_vPosition;
            GHActorComponent_NavSpace* from = spaces[m];
            GHActorComponent_NavSpace* to = GHFindNavSpaceAt(level.m_vTarget, false, true);
            GHActorComponent_NavConnector* a =
                from ? from->FindConnectorAt(position + MXVector3(0, 0, 25)) : nullptr;
            GHActorComponent_NavConnector* b =
                to ? to->FindConnectorAt(level.m_vTarget + MXVector3(0, 0, 25)) : nullptr;
            if (!a || !b)
                continue;
            const int start = index.at(a), goal = index.at(b);
            std::fill(g.begin(), g.end(), 1e30f);
            std::fill(closed.begin(), closed.end(), 0);
            std::vector<tEntry>& open = heapStorage;
            open.clear();
            g[start] = 0.0f;
            parent[start] = -1;
            const auto later = std::greater<tEntry>();
            open.push_back({distance(start, goal), start});
            while (!open.empty())
            {
                std::pop_heap(open.begin(), open.end(), later);
                const int current = open.back().second;
                open.pop_back();
                if (current == goal)
                {
                    ++found;
                    break;
                }
                if (closed[current])
                    continue;
                closed[current] = 1;
                for (const int next : edges[current])
                {
                    const float cost = g[current] + distance(current, next);
                    if (cost < g[next])
                    {
                        g[next] = cost;
                        parent[next] = current;
                        open.push_back({cost + distance(next, goal), next});
                        std::push_heap(open.begin(), open.end(), later);
                    }
                }
            }
        }
    };
    RunFrames(state, frame, found);
}
BENCHMARK(BM_PlainAStar100)->Unit(benchmark::kMicrosecond)->UseRealTime();
} // namespace
