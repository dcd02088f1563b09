// Arbitrary bytes as a reflection archive whose root should be a box: every input must end in a graph or
// a refusal, never in a crash, a leak, a sanitizer report or a fatal stop.
#include "../tests/ArchiveTestSupport.h"
#include "Reflection/MXReflectionDeclaration.h"

#include <cstddef>
#include <cstdint>
#include <vector>

enum eFuzzArcMode : int32_t
{
    FUZZARC_OFF,
    FUZZARC_ON,
};

template <> struct MXEnumDeclaration<eFuzzArcMode>
{
    static constexpr int32_t kCount = 2;
    static void Declare(MXEnumConverterBase& table)
    {
        table.AddString(FUZZARC_OFF, "FUZZARC_OFF");
        table.AddString(FUZZARC_ON, "FUZZARC_ON");
    }
};

class FuzzArc_Target : public MXXRefObject<FuzzArc_Target>
{
    MX_DECLARE_REFLECTED_TYPE(FuzzArc_Target)
    // Targets register themselves, so the leak check cannot see one leak: they are counted instead.
    FuzzArc_Target() { ++s_iLive; }
    ~FuzzArc_Target() { --s_iLive; }
    static inline int32_t s_iLive = 0;
    std::string m_strName;
    float m_fWeight = 0.0f;
};
MX_IMPLEMENT_REFLECTED_TYPE(FuzzArc_Target, declaration)
{
    declaration.XRefKeys();
    MX_MEMBER(declaration, m_fWeight);
}

struct FuzzArc_Leaf
{
    MX_DECLARE_REFLECTED_TYPE(FuzzArc_Leaf)
    void PostLoad() { ++m_iPostLoads; }
    std::string m_strLabel;
    int32_t m_iValue = 0;
    eFuzzArcMode m_eMode = FUZZARC_OFF;
    MXArray<float> m_afSamples;
    MXArray<std::string> m_astrWords;
    int32_t m_iPostLoads = 0;
};
MX_IMPLEMENT_REFLECTED_TYPE_WITH_POSTLOAD(FuzzArc_Leaf, declaration)
{
    MX_MEMBER(declaration, m_strLabel);
    MX_MEMBER(declaration, m_iValue);
    MX_MEMBER(declaration, m_eMode);
    MX_MEMBER(declaration, m_afSamples);
    MX_MEMBER(declaration, m_astrWords);
}

struct FuzzArc_Box
{
    MX_DECLARE_REFLECTED_TYPE(FuzzArc_Box)
    uint32_t m_ulMagic = 0;
    FuzzArc_Leaf m_Inner;
    FuzzArc_Leaf* m_pLeaf = nullptr;
    MXArray<FuzzArc_Leaf> m_aLeaves;
    MXArray<FuzzArc_Leaf*> m_apLeaves;
    std::string m_strText;
    char m_szTag[8] = {};
    MXGuid m_Guid;
    double m_dValue = 0.0;
    MXVector4 m_vColour;
    MXArray<MXVector3> m_avPoints;
    FuzzArc_Target* m_pRef = nullptr;
    MXArray<FuzzArc_Target*> m_apRefs;
    FuzzArc_Target* m_pOwnedTarget = nullptr;
    FuzzArc_Box* m_pNext = nullptr;
};
MX_IMPLEMENT_REFLECTED_TYPE(FuzzArc_Box, declaration)
{
    MX_MEMBER(declaration, m_ulMagic);
    MX_MEMBER(declaration, m_Inner);
    MX_MEMBER(declaration, m_pLeaf);
    MX_MEMBER(declaration, m_aLeaves);
    MX_MEMBER(declaration, m_apLeaves);
    MX_MEMBER(declaration, m_strText);
    MX_MEMBER(declaration, m_szTag);
    MX_MEMBER(declaration, m_Guid);
    MX_MEMBER(declaration, m_dValue);
    MX_MEMBER(declaration, m_vColour);
    MX_MEMBER(declaration, m_avPoints);
    MX_MEMBER(declaration, m_pRef).With<MXAttribute_XRef>();
    MX_MEMBER(declaration, m_apRefs).With<MXAttribute_XRef>();
    MX_MEMBER(declaration, m_pOwnedTarget);
    MX_MEMBER(declaration, m_pNext);
}

namespace
{
// Registered for the whole run: the targets damaged references may resolve to.
const std::set<const void*>& KeptTargets()
{
    static FuzzArc_Target* alpha = []
    {
        auto* target = new FuzzArc_Target();
        target->m_strName = "alpha";
        return target;
    }();
    static const std::set<const void*> kept{alpha};
    return kept;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::set<const void*>& kept = KeptTargets();
    MXReflectedDataType* type = FuzzArc_Box::GetReflectedDataType();
    // Both ways of settling references: at once, and later through the reflection system.
    const bool resolveNow = size % 2 == 0;
    void* root =
        archive_test::Read(std::vector<uint8_t>(data, data + size), &type, size % 3 == 0, resolveNow);
    archive_test::Reflection()->ResolvePendingXRefs(false);
    archive_test::DestroyGraph(root, type, kept);
    if (FuzzArc_Target::s_iLive != static_cast<int32_t>(kept.size()))
        __builtin_trap(); // an object of the read outlived the graph it was read for
    return 0;
}
