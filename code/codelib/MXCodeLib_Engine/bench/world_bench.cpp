// World update of 300 actors that carry the transform component, against a floor that updates the same
// components directly: milliseconds per frame and heap allocations per frame (counted over every thread).
// Replication of 500 moving authorities to 3 peers, against writing the same transforms by hand:
// milliseconds per network round on the host and bytes per second per peer.
#include "../tests/NetworkTestSession.h"
#include "Framework/MXFramework.h"
#include "Framework/MXPluginInitContext.h"
#include "Geometry/MXHalfFloat.h"
#include "HeapAllocationCounter.h"
#include "MessageSystem/MXMessageInterface.h"
#include "MessageSystem/MXMessageSystem.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXNetworkTypeTable.h"
#include "Reflection/MXReflectionInterface.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "world/MXWorldImpl.h"
#include "world/MXWorldNetworkMessages.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

namespace
{
constexpr int kActors = 300;

// A running framework (the scheduling job goes to a worker) and a world of kActors transform actors.
struct tBenchWorld
{
    // With a session, the actors are its authorities.
    explicit tBenchWorld(int actors = kActors, MXPlatformNetworkSession* session = nullptr)
    {
        if (!MXReflectionInterface::GetInstance())
            MXReflectionInterface::DoOneTimeInit();
        if (!MXSharedMemoryPtr<MXMessageInterface>("MXMessageInterface", "CORE_FRAMEWORK").Get())
            MXMessageInterface::CreateMessageSystem();
        m_Context.m_pReflection = MXReflectionInterface::GetInstance();
        m_pFramework = MXFramework::Create(m_Context);
        m_pWorldData = std::make_unique<MXProjectData_Core_Raw_ActorWorld>();
        m_pWorldData->m_strName = "worlds\\bench";
        m_pPrefab = std::make_unique<MXProjectData_Core_Raw_ActorPrefab>();
        m_pPrefab->m_apComponents.push_back(
            new MXProjectData_Core_Raw_ActorComponent(*MXActorComponent_Object3D::GetStaticType()));
        m_pWorld = std::make_unique<MXWorldImpl>(m_pWorldData.get(), nullptr);
        if (session)
            m_pWorld->AttachNetworkSession(session);
        const int32_t authority = ACTOR_NETWORK_AUTHORITY;
        for (int i = 0; i < actors; ++i)
        {
            MXProjectData_Core_Raw_MXObjectTransform transform;
            transform.m_LocalTransform->m_vPosition = {float(i) * 10.0f, 0.0f, 0.0f};
            transform.UpdateTransforms();
            m_pWorld->CreateActor(m_pPrefab.get(), &transform, nullptr, session != nullptr,
                                  session ? &authority : nullptr, false);
        }
    }
    ~tBenchWorld()
    {
        m_pWorld.reset();
        auto& registry = MXMessageSystem::tStaticData::EnsureInstancePointer();
        auto* registrations = registry.Get();
        registry.Set(nullptr);
        m_pFramework->Shutdown();
        registry.Set(registrations);
    }

    MXPluginInitContext m_Context{};
    MXFramework* m_pFramework = nullptr;
    std::unique_ptr<MXProjectData_Core_Raw_ActorWorld> m_pWorldData;
    std::unique_ptr<MXProjectData_Core_Raw_ActorPrefab> m_pPrefab;
    std::unique_ptr<MXWorldImpl> m_pWorld;
};

void Report(benchmark::State& state, uint64_t allocationsBefore)
{
    const double frames = double(state.iterations());
    state.counters["allocs_per_frame"] = double(MXBenchHeapAllocations() - allocationsBefore) / frames;
    state.counters["frame_ms"] =
        benchmark::Counter(frames * 1e-3, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

static void BM_WorldUpdate300TransformActors(benchmark::State& state)
{
    tBenchWorld bench;
    // Steady state: the lists have grown to their size.
    for (int i = 0; i < 10; ++i)
        bench.m_pWorld->Update(1.0f / 60.0f);
    const uint64_t before = MXBenchHeapAllocations();
    for (auto _ : state)
        bench.m_pWorld->Update(1.0f / 60.0f);
    Report(state, before);
}
BENCHMARK(BM_WorldUpdate300TransformActors);

// The floor: the same components updated straight from the actor list.
static void BM_Floor300TransformComponents(benchmark::State& state)
{
    tBenchWorld bench;
    const uint64_t before = MXBenchHeapAllocations();
    for (auto _ : state)
        for (MXActorEntry* actor : bench.m_pWorld->GetAllActors())
            actor->UpdateComponents(1.0f / 60.0f);
    Report(state, before);
}
BENCHMARK(BM_Floor300TransformComponents);

namespace
{
constexpr int kReplicatedActors = 500;
constexpr uint32_t kReplicationPeers = 3;
// Just over the world's 0.1 s network interval: every frame is a network round.
constexpr float kReplicationFrame = 0.11f;

// Every networked type numbered, as a session does before play.
void ReplicationBenchTypeTable()
{
    MXDeclareWorldNetworkTypes();
    NumberEveryNetworkType();
}

void ReplicationBenchMove(MXWorldImpl& world)
{
    for (MXActorEntry* actor : world.GetAllActors())
        actor->SetPosition(actor->m_vPosition + MXVector3(40.0f * kReplicationFrame, 0.0f, 0.0f), false);
}

void ReportReplication(benchmark::State& state, uint64_t bytes)
{
    const double rounds = double(state.iterations());
    state.counters["sync_ms"] =
        benchmark::Counter(rounds * 1e-3, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["bytes_per_s_per_peer"] = double(bytes) / kReplicationPeers / (rounds * kReplicationFrame);
}
} // namespace

static void BM_Replication500ActorsTo3Peers(benchmark::State& state)
{
    ReplicationBenchTypeTable();
    NetworkTestSession session;
    session.m_bHost = true;
    session.m_uiCountedPeers = kReplicationPeers;
    tBenchWorld bench(kReplicatedActors, &session);
    std::vector<std::unique_ptr<NetworkTestHandle>> peers;
    for (uint32_t i = 0; i < kReplicationPeers; ++i)
        peers.push_back(
            std::make_unique<NetworkTestHandle>("peer", static_cast<uint16_t>(0x4000 + 0x800 * i)));
    // Each peer has seen every round: updates never wait for an acknowledgement.
    MXNetworkMessage_S2P_Heartbeat heartbeat;
    heartbeat.m_ulFrameIndex = 0xFFFFFFFFu;
    const auto beat = [&]()
    {
        for (auto& peer : peers)
            bench.m_pWorld->OnNetworkDatagram(peer.get(), &heartbeat,
                                              MXNetworkMessage_S2P_Heartbeat::GetReflectedDataType());
    };
    for (int i = 0; i < 30; ++i) // past the first keyframes
    {
        beat();
        ReplicationBenchMove(*bench.m_pWorld);
        bench.m_pWorld->Update(kReplicationFrame);
    }
    session.m_uqBytesSent = 0;
    for (auto _ : state)
    {
        beat();
        ReplicationBenchMove(*bench.m_pWorld);
        bench.m_pWorld->Update(kReplicationFrame);
    }
    ReportReplication(state, session.m_uqBytesSent);
    MXReflectionInterface::GetInstance()->SetNetworkTypeTable({});
}
BENCHMARK(BM_Replication500ActorsTo3Peers);

// The floor: each peer gets every actor's id and position halves, written by hand.
static void BM_FloorSerialise500TransformsByHand(benchmark::State& state)
{
    std::vector<MXVector3> positions(kReplicatedActors);
    for (int i = 0; i < kReplicatedActors; ++i)
        positions[i] = {float(i) * 10.0f, 0.0f, 0.0f};
    std::vector<uint8_t> buffer;
    buffer.reserve(kReplicatedActors * 8);
    uint64_t bytes = 0;
    for (auto _ : state)
    {
        for (MXVector3& position : positions)
            position.x += 40.0f * kReplicationFrame;
        for (uint32_t peer = 0; peer < kReplicationPeers; ++peer)
        {
            buffer.clear();
            for (int i = 0; i < kReplicatedActors; ++i)
            {
                const uint16_t values[4] = {static_cast<uint16_t>(i), MXConvertFloatToHalf(positions[i].x),
                                            MXConvertFloatToHalf(positions[i].y),
                                            MXConvertFloatToHalf(positions[i].z)};
                for (const uint16_t value : values)
                {
                    buffer.push_back(static_cast<uint8_t>(value));
                    buffer.push_back(static_cast<uint8_t>(value >> 8));
                }
            }
            benchmark::DoNotOptimize(buffer.data());
            bytes += buffer.size();
        }
    }
    ReportReplication(state, bytes);
}
BENCHMARK(BM_FloorSerialise500TransformsByHand);
