#include "actorcode/GHActorCodes.h"

#include "Reflection/MXAttributes.h"
#include "projectdata/GHTags.h"

MX_IMPLEMENT_ACTOR_CODE(GHActorCode_ElementalArc)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorCode_ElementalArc, declaration)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
}

MX_IMPLEMENT_ACTOR_CODE(GHActorCode_ElementalArcTarget)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorCode_ElementalArcTarget, declaration)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    MX_MEMBER(declaration, m_fStartInactiveDuration).With<MXAttribute_CategoryName>("Activation");
    MX_MEMBER(declaration, m_bElementLightning).With<MXAttribute_CategoryName>("Elements");
}

MX_IMPLEMENT_ACTOR_CODE(GHActorCode_SubChunkPrefab)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorCode_SubChunkPrefab, declaration)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    declaration.PointerArray(&GHActorCode_SubChunkPrefab::m_apTags, "m_apTags",
                             GHTypeByName("GHProjectData_TagRef"));
    MX_MEMBER(declaration, m_iDifficultyMin);
    MX_MEMBER(declaration, m_iDifficultyMax);
    MX_MEMBER(declaration, m_iLifetimeDifficultyMin);
}

GHActorCode_SubChunkPrefab::~GHActorCode_SubChunkPrefab()
{
    for (GHProjectData_TagRef* tag : m_apTags)
        delete tag;
}

bool GHActorCode_SubChunkPrefab::IsCandidate(int32_t difficulty, int32_t lifetimeDifficulty) const
{
    if (difficulty >= 0)
    {
        if (m_iDifficultyMin >= 0 && difficulty < m_iDifficultyMin)
            return false;
        if (m_iDifficultyMax >= 0 && difficulty > m_iDifficultyMax)
            return false;
    }
    return lifetimeDifficulty >= m_iLifetimeDifficultyMin;
}

MX_IMPLEMENT_ACTOR_CODE(GHActorCode_BonusPickup)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorCode_BonusPickup, declaration)
{
    using T = GHActorCode_BonusPickup;
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    declaration
        .Pointer(&T::m_pTriggerComponent, "m_pTriggerComponent", GHTypeByName("MXActorComponent_Trigger"))
        .With<MXAttribute_HideInPropertyGrid>()
        .With<MXAttribute_HideVirtualNode>()
        .With<MXAttribute_XRef>();
    MX_MEMBER(declaration, m_fHeightOffset);
    MX_MEMBER(declaration, m_fLocalGravity);
    MX_MEMBER(declaration, m_fLocalGravityMax);
    MX_MEMBER(declaration, m_fInitialGravity);
    MX_MEMBER(declaration, m_ePickupType).With<MXAttribute_CategoryName>("Bonus Pickup");
    MX_MEMBER(declaration, m_fDespawnTime).With<MXAttribute_CategoryName>("Bonus Pickup");
    MX_MEMBER(declaration, m_fSeenDistance).With<MXAttribute_CategoryName>("Bonus Pickup");
    MX_MEMBER(declaration, m_fDespawnDistance).With<MXAttribute_CategoryName>("Bonus Pickup");
    MX_MEMBER(declaration, m_fChannelTime).With<MXAttribute_CategoryName>("Bonus Pickup");
    GHDeclareAssetReference(declaration, &T::m_pShotPattern, "m_pShotPattern", "GHProjectData_ShotPattern")
        .With<MXAttribute_CategoryName>("Bonus Pickup");
    MX_MEMBER(declaration, m_fPrimaryData).With<MXAttribute_CategoryName>("Payload");
    MX_MEMBER(declaration, m_fSecondaryData).With<MXAttribute_CategoryName>("Payload");
    GHDeclareAssetReference(declaration, &T::m_pOnPickupEffect, "m_pOnPickupEffect",
                            "MXProjectData_Core_Raw_Effect")
        .With<MXAttribute_CategoryName>("Effects");
    GHDeclareAssetReference(declaration, &T::m_pActiveEffect, "m_pActiveEffect",
                            "MXProjectData_Core_Raw_Effect")
        .With<MXAttribute_CategoryName>("Effects");
    GHDeclareAssetReference(declaration, &T::m_pInProgressEffect, "m_pInProgressEffect",
                            "MXProjectData_Core_Raw_Effect")
        .With<MXAttribute_CategoryName>("Effects");
    MX_MEMBER(declaration, m_bNoSpecialEvent).With<MXAttribute_CategoryName>("Special");
    GHDeclareAssetReference(declaration, &T::m_pExtraPickupPrefab, "m_pExtraPickupPrefab",
                            "MXProjectData_Core_Raw_ActorPrefab")
        .With<MXAttribute_CategoryName>("Special");
}
