/*
 * Turns keyed curves into lookup tables and registers the curve types with the reflection system.
 * Editing calls change the key list and mark the largest key x as stale; Bake then recomputes it,
 * samples the curve and fills the table. A group curve bakes one curve per component, all with the
 * same multiplier source, and merges the results into a single table of colours or vectors. Table
 * readers see the state of the last Bake, so a change to keys or multiplier needs a new one.
 */
#include "ProjectData/MXCurve.h"

#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
void AddCurveIcon(std::vector<std::string>& out, const MXReflectedDataType*, const void*)
{
    out.emplace_back("icon_curve");
}

float& Component(MXColorF& value, int c)
{
    // An index outside 0 to 2 falls through to the last component, so callers must keep c below
    // the component count.
    return c == 0 ? value.r : c == 1 ? value.g : c == 2 ? value.b : value.a;
}

float& Component(MXVector3& value, int c)
{
    return c == 0 ? value.x : c == 1 ? value.y : value.z;
}

template <typename T> T AllOnes();
template <> MXColorF AllOnes<MXColorF>()
{
    return {1.0f, 1.0f, 1.0f, 1.0f};
}
template <> MXVector3 AllOnes<MXVector3>()
{
    return {1.0f, 1.0f, 1.0f};
}

} // namespace

MX_IMPLEMENT_REFLECTED_TYPE(MXCurvePoint, declaration)
{
    MX_MEMBER(declaration, m_vPoint);
    MX_MEMBER(declaration, m_vTangentIn);
    MX_MEMBER(declaration, m_vTangentOut);
}

MX_IMPLEMENT_REFLECTED_TYPE(MXCurve, declaration)
{
    declaration.TypeAttribute<MXAttribute_Editor>("MXToolComponent_CurveEditor");
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    declaration.TypeAttribute<MXAttribute_Icon>(&AddCurveIcon);
    MX_MEMBER(declaration, m_avPoints)
        .With<MXAttribute_HideInPropertyGrid>()
        .With<MXAttribute_HideVirtualNode>();
}

MXCurve::MXCurve(uint32_t pointCount)
{
    m_avPoints.resize(pointCount);
}

void MXCurve::UpdateLargestKeyX()
{
    // Starting at zero means the result is never negative: a curve without keys, or with keys at
    // negative x only, gives 0, which Bake treats as nothing to bake.
    float largest = 0.0f;
    for (const MXCurvePoint& key : m_avPoints)
        largest = std::max(largest, key.m_vPoint.x);
    m_fLargestKeyX = largest;
}

void MXCurve::Bake(uint32_t entryCount, const float* pMultiplierSource)
{
    // The pointer is kept, not just the value, so a later call with null still reads the earlier
    // source. The float must therefore outlive this curve or its last Bake.
    if (pMultiplierSource)
        m_pMultiplierSource = pMultiplierSource;
    const float multiplier = m_pMultiplierSource ? *m_pMultiplierSource : 1.0f;
    UpdateLargestKeyX();
    const float largest = m_fLargestKeyX;
    // Cleared before the early return, so a curve that can't be baked ends with an empty table.
    // The group Bake recognises that by the table size.
    m_afBaked.clear();
    if (largest == 0.0f || entryCount == 0)
        return;
    m_afBaked.resize(entryCount);
    m_fBakedEntryCount = static_cast<float>(entryCount);

    std::vector<MXVector2> samples(entryCount);
    // The step divides by the entry count, so the largest x itself is not sampled. With a largest
    // key at 2 and 4 entries, Evaluate is called for 0, 0.5, 1 and 1.5.
    const float sampleStep = largest / static_cast<float>(entryCount);
    float x = 0.0f;
    for (uint32_t k = 0; k < entryCount; ++k)
    {
        samples[k] = Evaluate(x);
        x += sampleStep;
    }
    // Each entry takes the last sample at or left of its place on the normalised axis.
    const float positionStep = 1.0f / static_cast<float>(entryCount - 1);
    float position = 0.0f;
    for (uint32_t j = 0; j < entryCount; ++j)
    {
        uint32_t k = 0;
        // The search restarts at sample 0 for each entry, so the cost grows with the square of the
        // entry count. If no pair of samples encloses the position, it stops on the last sample,
        // which also keeps k + 1 within the array.
        while (k != entryCount - 1 && !(samples[k].x <= position && position < samples[k + 1].x))
            ++k;
        m_afBaked[j] = multiplier * samples[k].y;
        position += positionStep;
    }
}

void MXCurve::ResetToLine(bool bRising)
{
    m_avPoints.clear();
    MXCurvePoint key;
    key.m_vPoint = MXVector2(0.0f, bRising ? 0.0f : 1.0f);
    AppendKey(key);
    key.m_vPoint = MXVector2(1.0f, 1.0f);
    AppendKey(key);
    // Null keeps a multiplier source set by an earlier Bake.
    Bake(128, nullptr);
}

void MXCurve::Resize(uint32_t pointCount)
{
    m_avPoints.resize(pointCount);
    // UpdateLargestKeyX can't produce a negative value, so -1 is distinct from every computed one.
    m_fLargestKeyX = -1.0f;
}

void MXCurve::AppendKey(const MXCurvePoint& key)
{
    m_avPoints.push_back(key);
    m_fLargestKeyX = -1.0f;
}

void MXCurve::InsertKeys(uint32_t position, uint32_t count, const MXCurvePoint& key)
{
    // Clamping turns a position past the end into an append: position 9 in a list of 3 keys
    // becomes 3.
    position = std::min<uint32_t>(position, static_cast<uint32_t>(m_avPoints.size()));
    for (uint32_t i = 0; i < count; ++i)
        m_avPoints.insert(m_avPoints.begin() + position, key);
    m_fLargestKeyX = -1.0f;
}

template <typename T, int N> void MXGroupCurve<T, N>::ResizeTable(uint32_t entryCount)
{
    const size_t old = m_aTable.size();
    m_aTable.resize(entryCount);
    // Only new entries are set to one. Entries that were already there keep their values until
    // Bake overwrites them.
    for (size_t i = old; i < entryCount; ++i)
        m_aTable[i] = AllOnes<T>();
}

template <typename T, int N> void MXGroupCurve<T, N>::Bake(uint32_t entryCount)
{
    if (m_pMultiplierSource)
        m_fLastMultiplier = *m_pMultiplierSource;
    // Scales a position from 0 to 1 to a table index. With 128 entries the factor is 127, so
    // position 1 lands on the last entry.
    m_fTableScale = static_cast<float>(entryCount) - 1.0f;
    ResizeTable(entryCount);
    for (int c = 0; c < N; ++c)
    {
        m_pCurve[c].Bake(entryCount, m_pMultiplierSource);
        const MXArray<float>& table = m_pCurve[c].GetTable();
        // An empty curve leaves its component as it was: one in new entries, the former value in
        // old ones.
        if (table.size() < entryCount)
            continue;
        for (uint32_t i = 0; i < entryCount; ++i)
            Component(m_aTable[i], c) = table[i];
    }
}

template <typename T, int N> T MXGroupCurve<T, N>::EmptyLookup()
{
    return AllOnes<T>();
}

namespace
{
// Group curves print their template spelling but register under a name archives can hold.
template <typename G, int N> void DeclareGroupMembers(MXReflectedTypeDeclaration<G>& declaration);

template <typename G, int N>
MXReflectedDataType* DeclareGroupCurve(MXReflectedDataType*& cache, const char* printed, const char* name)
{
    if (cache)
        return cache;
    std::fputs(printed, stdout);
    std::fputs("\n", stdout);
    MXReflectedDataTypeBuilder builder(name, static_cast<uint32_t>(sizeof(G)),
                                       new MXReflectedDataTypeBuilder::ObjectConstructor<G>());
    // The cache is filled before the members are declared, so a request for the same type during
    // the declaration gets this object back instead of starting again.
    cache = builder.FetchDataType();
    if (!builder.IsDeclarationSealed())
    {
        MXReflectedTypeDeclaration<G> declaration(builder);
        DeclareGroupMembers<G, N>(declaration);
    }
    builder.SealDeclaration();
    MXReflectionInterface::GetInstance()->RegisterDataType(cache);
    return cache;
}

template <typename G, int N> void DeclareGroupMembers(MXReflectedTypeDeclaration<G>& declaration)
{
    // The table has four names, so N must not exceed 4.
    static const char* const kNames[] = {"m_pCurve[0]", "m_pCurve[1]", "m_pCurve[2]", "m_pCurve[3]"};
    declaration.template TypeAttribute<MXAttribute_Editor>("MXToolComponent_CurveEditor");
    declaration.template TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    MXReflectedDataType* curveType = MXCurve::GetReflectedDataType();
    const uint32_t first = static_cast<uint32_t>(MXGetMemberOffset<G>(&G::m_pCurve));
    for (int i = 0; i < N; ++i)
    {
        // The curves lie side by side in the array, so curve i starts i times the curve size after
        // the first. Each one becomes a nested member with its own name.
        const uint32_t offset = first + static_cast<uint32_t>(i * sizeof(MXCurve));
        declaration.GetBuilder().AddMember(REFLECTED_NESTED, 0, curveType, kNames[i], offset,
                                           static_cast<uint32_t>(sizeof(MXCurve)), nullptr);
        MXMemberDeclaration(declaration.GetBuilder(), kNames[i], offset)
            .With<MXAttribute_HideInPropertyGrid>()
            .With<MXAttribute_HideVirtualNode>();
    }
}
} // namespace

template <> MXReflectedDataType* MXGroupCurve<MXColorF, 4>::GetReflectedDataType()
{
    static MXReflectedDataType* s_pType = nullptr;
    return DeclareGroupCurve<MXGroupCurve<MXColorF, 4>, 4>(s_pType, "MXGroupCurve<MXColorF>",
                                                           "MXGroupCurve_MXColorF");
}

template <> MXReflectedDataType* MXGroupCurve<MXVector3, 3>::GetReflectedDataType()
{
    static MXReflectedDataType* s_pType = nullptr;
    return DeclareGroupCurve<MXGroupCurve<MXVector3, 3>, 3>(s_pType, "MXGroupCurve<MXVector3>",
                                                            "MXGroupCurve_MXVector3");
}

// The instantiations have to follow the GetReflectedDataType specialisations above, as C++ wants a
// specialisation declared before its first use.
template class MXGroupCurve<MXColorF, 4>;
template class MXGroupCurve<MXVector3, 3>;
