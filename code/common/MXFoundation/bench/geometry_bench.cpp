/*
 * Times three geometry operations with Google Benchmark: testing boxes against a frustum, updating
 * a child transform below a parent, and evaluating a spline. Each benchmark builds its input from
 * fixed values before the timed loop, so setup is not measured and runs stay comparable. Results
 * go through DoNotOptimize, which keeps the compiler from dropping the work. The frustum case
 * counts boxes as items, the other two count calls.
 */
#include "Geometry/MXAABB.h"
#include "Geometry/MXPlane.h"
#include "Geometry/MXSpline3.h"
#include "Geometry/MXTransformSpace.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{

// For row vectors, w becomes z and depth becomes (z * q - q) / z: z = 1 gives 0 and z = 100 gives
// 1. Elements not set here keep the values of the default constructor.
MXMatrix4x4 Perspective()
{
    const float q = 100.0f / 99.0f;
    MXMatrix4x4 m;
    m[2][2] = q;
    m[2][3] = 1.0f;
    m[3][2] = -q;
    m[3][3] = 0.0f;
    return m;
}

// Boxes scattered around the camera, about half of them in view.
std::vector<MXAABB> ScatteredBoxes(int iCount)
{
    std::vector<MXAABB> aBoxes;
    uint32_t ulSeed = 12345;
    auto next = [&ulSeed]
    {
        // Unsigned arithmetic wraps modulo 2^32, which is the modulus of this generator.
        ulSeed = ulSeed * 1664525u + 1013904223u;
        // The upper 24 bits fit a float exactly. Dividing by 2^24 gives [0, 1), which is stretched
        // to [-100, 100): a shifted value of 2^23 gives 0.5 and then 0.
        return static_cast<float>(ulSeed >> 8) / static_cast<float>(1u << 24) * 200.0f - 100.0f;
    };
    for (int i = 0; i < iCount; ++i)
    {
        const MXVector3 c(next(), next(), next());
        aBoxes.emplace_back(c - MXVector3(1, 1, 1), c + MXVector3(1, 1, 1));
    }
    return aBoxes;
}

void BM_FrustumOverlapsAABB(benchmark::State& state)
{
    tFrustum frustum;
    MXMatrix4x4 mView;
    MXMatrix4x4LookAt(mView, {0, 0, -10}, {0, 0, 0}, {0, 1, 0});
    MXFrustumFromViewProjection(frustum, mView, Perspective());
    const std::vector<MXAABB> aBoxes = ScatteredBoxes(1024);
    for (auto _ : state)
    {
        // Summing the results makes each overlap test count towards the value kept below.
        int iVisible = 0;
        for (const MXAABB& box : aBoxes)
            iVisible += MXFrustumOverlapsAABB(frustum.m_aPlanes, box);
        benchmark::DoNotOptimize(iVisible);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(aBoxes.size()));
}
BENCHMARK(BM_FrustumOverlapsAABB);

void BM_UpdateTransformsWithParent(benchmark::State& state)
{
    MXProjectData_Core_Raw_MXObjectTransform parent, child;
    parent.m_LocalTransform->m_vPosition = {10, 0, 0};
    parent.m_LocalTransform->m_vYPR = {90, 10, 0};
    parent.m_LocalTransform->m_fUniformHierarchyScale = 2.0f;
    // The parent is brought up to date once, outside the loop, so only the child's update is
    // timed.
    parent.UpdateTransforms();
    child.m_pParentTransform = &parent;
    child.m_LocalTransform->m_vPosition = {1, 2, 3};
    child.m_LocalTransform->m_vScale = {1, 2, 1};
    for (auto _ : state)
    {
        // Turning the child a little in each iteration gives every update a changed input.
        child.m_LocalTransform->m_vYPR.x += 1.0f;
        child.UpdateTransforms();
        benchmark::DoNotOptimize(child.m_WorldTransform->m_mScaled);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UpdateTransformsWithParent);

// A sweep along a curved spline: each call walks from the cached segment and searches arc length.
void BM_SplineEvalPointSmooth(benchmark::State& state)
{
    std::vector<MXSpline3::tControlPoint> aPoints(8);
    for (int i = 0; i < 8; ++i)
    {
        const float a = static_cast<float>(i);
        aPoints[i].m_vPosition = {a * 10.0f, std::sin(a) * 10.0f, 0.0f};
        aPoints[i].m_vIncoming = aPoints[i].m_vPosition - MXVector3(3, 2, 1);
        aPoints[i].m_vOutgoing = aPoints[i].m_vPosition + MXVector3(3, 2, 1);
    }
    MXSpline3 spline;
    spline.SetControlPoints(std::move(aPoints), false);
    int i = 0;
    for (auto _ : state)
    {
        // The parameter runs from 0 to 0.999 in steps of 0.001 and then jumps back to 0; it never
        // reaches 1.
        float fLocalT;
        int32_t iSegment;
        MXVector3 vPoint;
        spline.EvalPointSmooth(static_cast<float>(i) / 1000.0f, fLocalT, iSegment, vPoint);
        benchmark::DoNotOptimize(vPoint);
        i = (i + 1) % 1000;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SplineEvalPointSmooth);

} // namespace
