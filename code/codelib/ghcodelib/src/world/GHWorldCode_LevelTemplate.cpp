#include "world/GHWorldCode_LevelTemplate.h"

#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"

#include <iterator>

namespace
{
constexpr const char* kGHMissionIconNames[] = {
    "missiontype_none",  "missiontype_kill", "missiontype_collect", "missiontype_boss",
    "missiontype_gobot", "missiontype_fuel", "missiontype_defend"};
static_assert(std::size(kGHMissionIconNames) == MISSIONTYPE_COUNT);

template <typename U> void GHLevelTemplateDestroyAll(MXArray<U*>& objects, const char* typeName)
{
    for (U*& object : objects)
        GHDestroyOwned(object, typeName);
}

void GHLevelTemplateDeclareAmbience(
    MXReflectedTypeDeclaration<GHWorldCode_LevelTemplate>& declaration,
    MXProjectData_Core_Raw_AudioSoundEntry* GHWorldCode_LevelTemplate::*member, const char* name)
{
    declaration.Pointer(member, name, GHTypeByName("MXProjectData_Core_Raw_AudioSoundEntry"))
        .With<MXAttribute_HideVirtualNode>()
        .With<MXAttribute_ColumnDropDownEditor>("m_strName", "", "", 1)
        .With<MXAttribute_XRef>();
}
} // namespace

void MXEnumDeclaration<eMissionIcon>::Declare(MXEnumConverterBase& table)
{
    GHAddEnumNames(table, kGHMissionIconNames);
}

MX_IMPLEMENT_TYPE(GHWorldCode_LevelTemplate, MXWorldCode)

GHWorldCode_LevelTemplate::~GHWorldCode_LevelTemplate()
{
    GHLevelTemplateDestroyAll(m_apTags, "GHProjectData_TagRef");
    GHLevelTemplateDestroyAll(m_apPreReqWorldRefs, "MXProjectData_Core_Raw_ActorWorldRef");
    GHLevelTemplateDestroyAll(m_apWorldSpawnQuotas, "GHProjectData_ChunkSpawnQuota");
}

GH_IMPLEMENT_REFLECTED_TYPE(GHWorldCode_LevelTemplate, declaration)
{
    using T = GHWorldCode_LevelTemplate;
    declaration.PointerArray(&T::m_apTags, "m_apTags", GHTypeByName("GHProjectData_TagRef"));
    declaration.PointerArray(&T::m_apPreReqWorldRefs, "m_apPreReqWorldRefs",
                             GHTypeByName("MXProjectData_Core_Raw_ActorWorldRef"));
    MX_MEMBER(declaration, m_strName);
    MX_MEMBER(declaration, m_bIsGateMission);
    MX_MEMBER(declaration, m_ulMinDifficulty);
    MX_MEMBER(declaration, m_ulMaxDifficulty);
    MX_MEMBER(declaration, m_bIsTutorialLevel);
    MX_MEMBER(declaration, m_fFrequencyWeight);
    MX_MEMBER(declaration, m_strInterfacePrimaryMissionTextLabel);
    MX_MEMBER(declaration, m_strInterfacePrimaryMissionText);
    MX_MEMBER(declaration, m_strInterfaceExtrasLabel);
    MX_MEMBER(declaration, m_strInterfaceExtrasText);
    MX_MEMBER(declaration, m_strInterfaceRewardsLabel);
    MX_MEMBER(declaration, m_strInterfaceRewardsText);
    MX_MEMBER(declaration, m_eMissionIcon);
    MX_MEMBER(declaration, m_fPrimaryMissionData);
    MX_MEMBER(declaration, m_fSecondaryMissionData1);
    MX_MEMBER(declaration, m_fSecondaryMissionData2);
    GHLevelTemplateDeclareAmbience(declaration, &T::m_pAmbientOverride_AboveGround,
                                   "m_pAmbientOverride_AboveGround");
    GHLevelTemplateDeclareAmbience(declaration, &T::m_pAmbientOverride_BelowGround,
                                   "m_pAmbientOverride_BelowGround");
    declaration.PointerArray(&T::m_apWorldSpawnQuotas, "m_apWorldSpawnQuotas",
                             GHTypeByName("GHProjectData_ChunkSpawnQuota"));
}
