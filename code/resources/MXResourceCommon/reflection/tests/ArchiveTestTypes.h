// Reflected classes the archive and clone tests store: a graph of nodes with embedded, shared and owned
// objects, arrays of every stored kind and cross-references to registered targets. None of them owns what
// its pointers point at; tests free read graphs with archive_test::DestroyGraph.
#pragma once

#include "Reflection/MXReflectionDeclaration.h"

#include <string>

enum eArcTestKind : int32_t
{
    ARCKIND_NONE,
    ARCKIND_ROCK,
    ARCKIND_TREE,
};

template <> struct MXEnumDeclaration<eArcTestKind>
{
    static constexpr int32_t kCount = 3;
    static void Declare(MXEnumConverterBase& table)
    {
        table.AddString(ARCKIND_NONE, "ARCKIND_NONE");
        table.AddString(ARCKIND_ROCK, "ARCKIND_ROCK");
        table.AddString(ARCKIND_TREE, "ARCKIND_TREE");
    }
};

class MXArcTest_Target : public MXXRefObject<MXArcTest_Target>
{
    MX_DECLARE_REFLECTED_TYPE(MXArcTest_Target)
    explicit MXArcTest_Target(const char* name = "") : m_strName(name) {}
    std::string m_strName;
    float m_fWeight = 0.0f;
};

struct MXArcTest_Leaf
{
    MX_DECLARE_REFLECTED_TYPE(MXArcTest_Leaf)
    void PostLoad() { ++m_iPostLoads; }
    std::string m_strLabel;
    int32_t m_iValue = 0;
    MXArray<float> m_afSamples;
    int32_t m_iPostLoads = 0; // not reflected
};

struct MXArcTest_Node
{
    MX_DECLARE_REFLECTED_TYPE(MXArcTest_Node)
    uint32_t m_ulId = 0; // embedded members must not sit at offset 0
    std::string m_strName;
    char m_szTag[8] = {};
    eArcTestKind m_eKind = ARCKIND_NONE;
    int16_t m_sSmall = 0;
    uint8_t m_ucFlags = 0;
    double m_dPrecise = 0.0;
    int64_t m_iqBig = 0;
    MXVector3 m_vPosition;
    uint32_t m_ulColour = 0;
    MXGuid m_Guid;
    uint32_t m_ulNotStored = 5;
    MXArcTest_Leaf m_Embedded;
    MXArcTest_Leaf* m_pShared = nullptr;
    MXArcTest_Leaf* m_pSharedAgain = nullptr;
    MXArray<MXArcTest_Leaf*> m_apLeaves;
    MXArray<MXArcTest_Leaf> m_aInline;
    MXArray<std::string> m_astrTags;
    MXArray<MXVector3> m_avPoints;
    MXArray<uint8_t> m_aucBytes;
    MXArcTest_Target* m_pTarget = nullptr;
    MXArcTest_Target* m_pOwnedTarget = nullptr;
    MXArray<MXArcTest_Target*> m_apTargets;
    MXArcTest_Node* m_pChild = nullptr;
    void* m_pOpaque = nullptr;
};
