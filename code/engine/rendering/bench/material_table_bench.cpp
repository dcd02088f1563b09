// The deferred material table's per-frame rebuild over 5,000 materials (200 distinct parameter sets),
// against the floor of a plain loop making the same texels for every material without sharing entries.
// The figure that matters is the ratio of the two times.
#include "Reflection/MXReflectionInterface.h"
#include "Rendering/Handlers/MXRenderNodeHandlers_Geometry.h"
#include "Rendering/MXProjectData_Core_Material.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
// Times two routes from one shared list of materials to texels. BM_MaterialTableRebuild hands the
// whole list to BuildTable, while BM_PlainTexelLoop calls MakeEntry on each object and appends
// what comes back. Both get the list from Materials(), which builds it on the first call, ahead of
// the timed loops, so set-up stays out of the figures.
constexpr uint32_t kMaterials = 5000;
constexpr uint32_t kDistinct = 200;
constexpr uint32_t kTexels = 64 * 12;

struct tMaterials
{
    tMaterials()
    {
        if (!MXReflectionInterface::GetInstance())
            MXReflectionInterface::DoOneTimeInit();
        for (uint32_t i = 0; i < kMaterials; ++i)
        {
            auto material = std::make_unique<MXProjectData_Core_Raw_Material>();
            // Parameters repeat every 200 materials: numbers 5, 205 and 405 all get 5 here, so
            // each set occurs 25 times.
            material->m_props.m_colMaterialAmbient[0] = static_cast<uint8_t>(i % kDistinct);
            material->m_props.m_colMaterialAmbient[1] = static_cast<uint8_t>((i % kDistinct) >> 8);
            // The raw pointer is taken first because the move below leaves material null; the
            // object itself stays put when either vector grows.
            m_apObjects.push_back(material.get());
            m_apMaterials.push_back(std::move(material));
        }
    }
    std::vector<std::unique_ptr<MXProjectData_Core_Raw_Material>> m_apMaterials;
    std::vector<void*> m_apObjects;
};

tMaterials& Materials()
{
    static tMaterials s_Materials;
    return s_Materials;
}

void BM_MaterialTableRebuild(benchmark::State& state)
{
    tMaterials& materials = Materials();
    MXRenderNodeHandler_LPP_Materials table;
    for (auto _ : state)
        benchmark::DoNotOptimize(table.BuildTable(materials.m_apObjects, kTexels));
}
BENCHMARK(BM_MaterialTableRebuild)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_PlainTexelLoop(benchmark::State& state)
{
    tMaterials& materials = Materials();
    std::vector<MXRenderNodeHandler_LPP_Materials::tTexel> texels;
    texels.reserve(3 * kMaterials);
    for (auto _ : state)
    {
        // Clearing keeps the capacity, so later iterations refill the same storage.
        texels.clear();
        for (void* object : materials.m_apObjects)
        {
            const auto key = MXRenderNodeHandler_LPP_Materials::MakeEntry(
                *static_cast<MXProjectData_Core_Raw_Material*>(object));
            texels.insert(texels.end(), key.begin(), key.end());
        }
        benchmark::DoNotOptimize(texels.data());
    }
}
BENCHMARK(BM_PlainTexelLoop)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
} // namespace
