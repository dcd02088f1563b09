// Cross-reference lookups over 100,000 registered objects: by name and by GUID (linear scans, as in
// normal operation) and the resolution of pending references (one hashed index per container and run).
#include "Reflection/MXReflectionDeclaration.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
struct tBenchRecord
{
    std::string m_strName;
    MXGuid m_Guid;
    uint32_t m_ulIndex = 0xFFFFFFFF;
};

constexpr int kObjects = 100000;

struct tBenchWorld
{
    tBenchWorld()
    {
        if (!MXReflectionInterface::GetInstance())
            MXReflectionInterface::DoOneTimeInit();
        // The steps depend on each other: the builder creates the type, the declaration fills it
        // in, sealing ends that, and only then is the type registered and used to register
        // objects.
        MXReflectedDataTypeBuilder builder("MXBench_Record", sizeof(tBenchRecord),
                                           new MXReflectedDataTypeBuilder::ObjectConstructor<tBenchRecord>());
        m_pType = builder.FetchDataType();
        MXReflectedTypeDeclaration<tBenchRecord> declaration(builder);
        MX_MEMBER(declaration, m_strName).With<MXAttribute_XRefKey>();
        MX_MEMBER(declaration, m_Guid).With<MXAttribute_XRefKey>();
        MX_MEMBER(declaration, m_ulIndex).With<MXAttribute_XRefKey>().With<MXAttribute_NoSerialize>();
        builder.SealDeclaration();
        MXReflectionInterface::GetInstance()->RegisterDataType(m_pType);

        // The vector gets its final size before the first record is registered. Registration
        // passes element addresses, and later growth would move the records and leave those
        // addresses dangling.
        m_aRecords.resize(kObjects);
        for (int i = 0; i < kObjects; ++i)
        {
            m_aRecords[i].m_strName = "ProjectData_Object_" + std::to_string(i);
            MXGuid::GenerateNew(m_aRecords[i].m_Guid);
            MXReflectionInterface::GetInstance()->RegisterXRefObject(&m_aRecords[i], m_pType);
        }
    }

    // Spread over the whole container: on average half of it is scanned.
    const tBenchRecord& Pick(int64_t n) const
    {
        // 7919 and 100,000 have no common factor, so 100,000 successive values of n reach each
        // record exactly once. n = 1 gives 7919, n = 13 gives 102,947 % 100,000 = 2947.
        return m_aRecords[static_cast<std::size_t>((n * 7919) % kObjects)];
    }

    MXReflectedDataType* m_pType;
    std::vector<tBenchRecord> m_aRecords;
};

tBenchWorld& World()
{
    // Built at first use and shared by the three benchmarks, so the records are registered once.
    // It is never deleted, so the registered addresses stay valid until the program ends.
    static tBenchWorld* s_pWorld = new tBenchWorld();
    return *s_pWorld;
}

void BM_FindXRefObjectByName(benchmark::State& state)
{
    tBenchWorld& world = World();
    MXReflectionInterface* reflection = MXReflectionInterface::GetInstance();
    // n carries on across iterations, so each lookup takes a different record from the one before.
    int64_t n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            reflection->FindXRefObjectByName(world.Pick(n++).m_strName.c_str(), world.m_pType));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindXRefObjectByName);

void BM_FindXRefObjectByGUID(benchmark::State& state)
{
    tBenchWorld& world = World();
    MXReflectionInterface* reflection = MXReflectionInterface::GetInstance();
    int64_t n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(reflection->FindXRefObjectByGUID(world.Pick(n++).m_Guid, world.m_pType));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindXRefObjectByGUID);

// Pending references resolved half by GUID, half by name; the indexes are built once per run.
void BM_ResolvePendingXRefs(benchmark::State& state)
{
    tBenchWorld& world = World();
    MXReflectionInterface* reflection = MXReflectionInterface::GetInstance();
    const int64_t count = state.range(0);
    // Each queued reference names a slot by address, so the slots are allocated at full size once
    // and outlive the resolve call in every iteration.
    std::vector<void*> slots(static_cast<std::size_t>(count));
    for (auto _ : state)
    {
        for (int64_t i = 0; i < count; ++i)
        {
            // An odd i passes name and GUID, an even i the name with a default GUID, so 1000
            // references split into 500 of each kind.
            const tBenchRecord& record = world.Pick(i);
            reflection->QueuePendingXRef(&slots[static_cast<std::size_t>(i)], record.m_strName.c_str(),
                                         i % 2 ? record.m_Guid : MXGuid{}, world.m_pType);
        }
        reflection->ResolvePendingXRefs(false);
        benchmark::DoNotOptimize(slots.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ResolvePendingXRefs)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
} // namespace
