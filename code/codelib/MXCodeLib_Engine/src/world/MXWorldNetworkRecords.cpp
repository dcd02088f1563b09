/*
 * Describes to the reflection system the records and messages with which a world replicates its
 * actors, and gives the build record and the initial world state message the code that manages the
 * heap objects they own. Small records come first, then the update and build records that describe
 * one actor, then the messages that carry lists of them, ids or frame numbers. A field without an
 * entry in its type's declaration is unknown to reflection and stays local. One function at the
 * end touches every type, so that a single call gets them all declared.
 */
#include "world/MXWorldNetworkRecords.h"

#include "Animation/MXAnimationData.h"
#include "Animation/MXAnimationDefinition.h"
#include "Audio/MXProjectData_Core_AudioDatabase.h"
#include "Particles/MXProjectData_Core_EffectBank.h"
#include "Particles/MXProjectData_Core_ParticleSystem.h"
#include "Physics/MXProjectData_Core_Raw_PhysicsCollection.h"
#include "ProjectData/MXAttachmentTemplates.h"
#include "ProjectData/MXProjectData_ContactTags.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionInterface.h"
#include "Rendering/MXProjectData_Core_Mesh.h"
#include "Rendering/MXProjectData_Core_RenderShape.h"
#include "world/MXWorldNetworkMessages.h"

// Each axis of position and scale, and each angle, is a member of its own instead of part of a
// vector. To reflection, a move along X alone therefore changes just m_usPosX and leaves the other
// eight members equal.
MX_IMPLEMENT_REFLECTED_TYPE(tNetwork_TransformQuantized, declaration)
{
    MX_MEMBER(declaration, m_usPosX);
    MX_MEMBER(declaration, m_usPosY);
    MX_MEMBER(declaration, m_usPosZ);
    MX_MEMBER(declaration, m_usScaleX);
    MX_MEMBER(declaration, m_usScaleY);
    MX_MEMBER(declaration, m_usScaleZ);
    MX_MEMBER(declaration, m_cYaw);
    MX_MEMBER(declaration, m_cPitch);
    MX_MEMBER(declaration, m_cRoll);
    declaration.TypeAttribute<MXAttribute_Network>();
    declaration.TypeAttribute<MXAttribute_SparseNetwork>();
}

// Unlike the transform and the two actor records, this one is marked for the network but not as
// sparse. The two slots are cross references: the record points at slots it does not own.
MX_IMPLEMENT_REFLECTED_TYPE(tNetworkUpdate_AttachmentInfo, declaration)
{
    MX_MEMBER(declaration, m_usChild);
    MX_MEMBER(declaration, m_pParentSlot).With<MXAttribute_XRef>();
    MX_MEMBER(declaration, m_pChildSlot).With<MXAttribute_XRef>();
    declaration.TypeAttribute<MXAttribute_Network>();
}

MX_IMPLEMENT_REFLECTED_TYPE(tNetworkUpdate_ActorState, declaration)
{
    MX_MEMBER(declaration, m_transform);
    MX_MEMBER(declaration, m_pMeshShape).With<MXAttribute_XRef>();
    MX_MEMBER(declaration, m_pParticleData).With<MXAttribute_XRef>();
    MX_MEMBER(declaration, m_usActorNetworkId);
    // The attribute sets this field apart from the state around it: it is the record's own mask,
    // not a property of the actor.
    MX_MEMBER(declaration, m_ulDirtyMask).With<MXAttribute_DirtyMaskMember>();
    MX_MEMBER(declaration, m_ucFlags);
    MX_MEMBER(declaration, m_usSharedPoseActor);
    MX_MEMBER(declaration, m_usExposedParamX);
    MX_MEMBER(declaration, m_usExposedParamY);
    MX_MEMBER(declaration, m_usExposedParamZ);
    MX_MEMBER(declaration, m_usExposedParamW);
    MX_MEMBER(declaration, m_animationData);
    // Spelled out instead of using MX_MEMBER because the pointed-to type is given by name through
    // a forward declaration, which spares this code a header for it. The string has to match the
    // name that type is declared under.
    declaration
        .Pointer(&tNetworkUpdate_ActorState::m_pTrailInfo, "m_pTrailInfo",
                 MXForwardDeclareReflectedDataType("GHProjectData_TrailInfo"))
        .With<MXAttribute_XRef>();
    MX_MEMBER(declaration, m_pSoundSample).With<MXAttribute_XRef>();
    MX_MEMBER(declaration, m_usSoundFadeOutTimePacked);
    MX_MEMBER(declaration, m_aAttachedActors);
    MX_MEMBER(declaration, m_ucHealthbarPackedData);
    MX_MEMBER(declaration, m_ucBodyShieldHealthPacked);
    MX_MEMBER(declaration, m_ucElementalArcFlags);
    MX_MEMBER(declaration, m_usElementalArcTargetX);
    MX_MEMBER(declaration, m_usElementalArcTargetY);
    MX_MEMBER(declaration, m_usElementalArcTargetZ);
    MX_MEMBER(declaration, m_usAttachParent).With<MXAttribute_NoParticialUpdateCheck>();
    MX_MEMBER(declaration, m_usRotationAroundObjectTargetX);
    MX_MEMBER(declaration, m_usRotationAroundObjectTargetY);
    MX_MEMBER(declaration, m_usRotationAroundObjectTargetZ);
    MX_MEMBER(declaration, m_usRotationAroundObjectTargetW);
    MX_MEMBER(declaration, m_fAimTurretDegree);
    MX_MEMBER(declaration, m_ulBoneID);
    MX_MEMBER(declaration, m_bYAxis);
    declaration.TypeAttribute<MXAttribute_Network>();
    declaration.TypeAttribute<MXAttribute_SparseNetwork>();
}

// Holds what a replica is built from, where the update record holds what changes afterwards.
// Resources such as meshes, tags, effect banks and the ragdoll are marked as cross references, so
// they are pointed at and not owned.
MX_IMPLEMENT_REFLECTED_TYPE(tNetworkBuild_ActorState, declaration)
{
    MX_MEMBER(declaration, m_pConvexMeshShape).With<MXAttribute_XRef>();
    MX_MEMBER(declaration, m_ausComponentTable);
    MX_MEMBER(declaration, m_usActorNetworkId);
    MX_MEMBER(declaration, m_ucPhysicsGroup);
    MX_MEMBER(declaration, m_bHasTrigger);
    MX_MEMBER(declaration, m_bInheritOrientation);
    MX_MEMBER(declaration, m_apTags).With<MXAttribute_XRef>();
    MX_MEMBER(declaration, m_usTriggerBoxMinX);
    MX_MEMBER(declaration, m_usTriggerBoxMinY);
    MX_MEMBER(declaration, m_usTriggerBoxMinZ);
    MX_MEMBER(declaration, m_usTriggerBoxMaxX);
    MX_MEMBER(declaration, m_usTriggerBoxMaxY);
    MX_MEMBER(declaration, m_usTriggerBoxMaxZ);
    MX_MEMBER(declaration, m_fTriggerRadius);
    MX_MEMBER(declaration, m_pGraphResource).With<MXAttribute_XRef>();
    MX_MEMBER(declaration, m_strAnimationReplacementText);
    MX_MEMBER(declaration, m_strAnimationPrefixText);
    MX_MEMBER(declaration, m_strAnimationPostfixText);
    MX_MEMBER(declaration, m_pRagdoll).With<MXAttribute_XRef>();
    // The one pointer list here without the cross reference attribute: the record owns its slots,
    // which is why copying clones them and the destructor deletes them.
    MX_MEMBER(declaration, m_apAttachmentSlots);
    MX_MEMBER(declaration, m_transform);
    MX_MEMBER(declaration, m_usHealthbarMaximumHealth);
    MX_MEMBER(declaration, m_ucHealthbarGenericMobKillCategory);
    MX_MEMBER(declaration, m_strUIBossName);
    MX_MEMBER(declaration, m_uiShowOnMinimapAs);
    MX_MEMBER(declaration, m_usBodyShieldBarOffsetX);
    MX_MEMBER(declaration, m_usBodyShieldBarOffsetY);
    MX_MEMBER(declaration, m_usBodyShieldBarOffsetZ);
    MX_MEMBER(declaration, m_apEffectBanks).With<MXAttribute_XRef>();
    MX_MEMBER(declaration, m_avEffectOffsets);
    MX_MEMBER(declaration, m_pSimpleAnimation).With<MXAttribute_XRef>();
    declaration.TypeAttribute<MXAttribute_Network>();
    declaration.TypeAttribute<MXAttribute_SparseNetwork>();
}

// The members are default constructed before the body runs, so the assignment finds an empty slot
// list and has nothing to delete. Sharing the operator keeps the field list in one place.
tNetworkBuild_ActorState::tNetworkBuild_ActorState(const tNetworkBuild_ActorState& other)
{
    *this = other;
}

// Written by hand because a memberwise copy would leave two records owning the same slots and
// deleting them twice. Each field is therefore listed, and a new field must be added here too, or
// copies silently lose it.
tNetworkBuild_ActorState& tNetworkBuild_ActorState::operator=(const tNetworkBuild_ActorState& other)
{
    // Without this check a self-assignment would delete the slots first and then clone from the
    // freed memory.
    if (this == &other)
        return *this;
    // The old slots are owned, so they go before their pointers are overwritten. The list still
    // holds the dead pointers until the clear further down; nothing in between may read them.
    for (MXAttachmentSlot* slot : m_apAttachmentSlots)
        delete slot;
    // Resource pointers are copied as they are, so both records refer to the same shared object.
    m_pConvexMeshShape = other.m_pConvexMeshShape;
    m_ausComponentTable = other.m_ausComponentTable;
    m_usActorNetworkId = other.m_usActorNetworkId;
    m_ucPhysicsGroup = other.m_ucPhysicsGroup;
    m_bHasTrigger = other.m_bHasTrigger;
    m_bInheritOrientation = other.m_bInheritOrientation;
    m_apTags = other.m_apTags;
    m_usTriggerBoxMinX = other.m_usTriggerBoxMinX;
    m_usTriggerBoxMinY = other.m_usTriggerBoxMinY;
    m_usTriggerBoxMinZ = other.m_usTriggerBoxMinZ;
    m_usTriggerBoxMaxX = other.m_usTriggerBoxMaxX;
    m_usTriggerBoxMaxY = other.m_usTriggerBoxMaxY;
    m_usTriggerBoxMaxZ = other.m_usTriggerBoxMaxZ;
    m_fTriggerRadius = other.m_fTriggerRadius;
    m_pGraphResource = other.m_pGraphResource;
    m_strAnimationReplacementText = other.m_strAnimationReplacementText;
    m_strAnimationPrefixText = other.m_strAnimationPrefixText;
    m_strAnimationPostfixText = other.m_strAnimationPostfixText;
    m_pRagdoll = other.m_pRagdoll;
    // Drops the pointers deleted above. If they stayed, the clones would be appended behind them
    // and the destructor would delete the old slots again.
    m_apAttachmentSlots.clear();
    // Null entries are kept as null, so count and positions match the source: a list of A, null, B
    // becomes a clone of A, null, a clone of B.
    for (const MXAttachmentSlot* slot : other.m_apAttachmentSlots)
        m_apAttachmentSlots.push_back(slot ? new MXAttachmentSlot(*slot) : nullptr);
    m_transform = other.m_transform;
    m_usHealthbarMaximumHealth = other.m_usHealthbarMaximumHealth;
    m_ucHealthbarGenericMobKillCategory = other.m_ucHealthbarGenericMobKillCategory;
    m_strUIBossName = other.m_strUIBossName;
    m_uiShowOnMinimapAs = other.m_uiShowOnMinimapAs;
    m_usBodyShieldBarOffsetX = other.m_usBodyShieldBarOffsetX;
    m_usBodyShieldBarOffsetY = other.m_usBodyShieldBarOffsetY;
    m_usBodyShieldBarOffsetZ = other.m_usBodyShieldBarOffsetZ;
    m_apEffectBanks = other.m_apEffectBanks;
    m_avEffectOffsets = other.m_avEffectOffsets;
    m_pSimpleAnimation = other.m_pSimpleAnimation;
    // Copied although the declaration above has no entry for it: the flag is local bookkeeping
    // that must survive a copy between lists but is not part of the reflected record.
    m_bReannounced = other.m_bReannounced;
    return *this;
}

// Frees only the slots, null entries included, since deleting null does nothing. The other
// pointers refer to resources owned elsewhere.
tNetworkBuild_ActorState::~tNetworkBuild_ActorState()
{
    for (MXAttachmentSlot* slot : m_apAttachmentSlots)
        delete slot;
}

// Has no members: the arrival of this type is the whole request.
MX_IMPLEMENT_REFLECTED_TYPE(MXWorldDatagram_P2S_RequestInitialWorldState, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
}

// An entry pairs an object with its type, because the static type of m_pData does not tell what it
// points to. The last argument of DynamicPointer names the member holding that type, so renaming
// m_pDataType means changing both strings.
MX_IMPLEMENT_REFLECTED_TYPE(MXNetworkMessage_S2P_InitialWorldState_WorldCodeEntry, declaration)
{
    using tClass = MXNetworkMessage_S2P_InitialWorldState_WorldCodeEntry;
    declaration.Pointer(&tClass::m_pDataType, "m_pDataType",
                        MXReflectionInterface::GetInstance()->GetCoreType());
    declaration.DynamicPointer(&tClass::m_pData, "m_pData", "m_pDataType");
}

// The message owns the objects its entries point to, so whoever fills an entry hands its data over
// and must not free it as well. The world pointer is only a cross reference and is left alone.
MXNetworkMessage_S2P_InitialWorldState::~MXNetworkMessage_S2P_InitialWorldState()
{
    // Destruction goes through the constructor object of the entry's own type. An entry lacking a
    // type, data or such a constructor is skipped, so a partly filled message can be destroyed
    // too.
    for (MXNetworkMessage_S2P_InitialWorldState_WorldCodeEntry& entry : m_aWorldCode)
        if (entry.m_pDataType && entry.m_pData && entry.m_pDataType->GetObjectConstructor())
            entry.m_pDataType->GetObjectConstructor()->Destroy(entry.m_pData);
}

MX_IMPLEMENT_REFLECTED_TYPE(MXNetworkMessage_S2P_InitialWorldState, declaration)
{
    MX_MEMBER(declaration, m_pWorld).With<MXAttribute_XRef>();
    MX_MEMBER(declaration, m_aWorldCode);
    declaration.TypeAttribute<MXAttribute_Network>();
}

MX_IMPLEMENT_REFLECTED_TYPE(MXNetworkMessage_S2P_WorldDestroyed, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
}

// The frame number here acknowledges frames received from the other side. It belongs to a
// different stream than the numbers in updates, keyframes and snapshots, which count the sender's
// own frames, so the two must not be compared.
MX_IMPLEMENT_REFLECTED_TYPE(MXNetworkMessage_S2P_Heartbeat, declaration)
{
    MX_MEMBER(declaration, m_ulFrameIndex);
    declaration.TypeAttribute<MXAttribute_Network>();
}

MX_IMPLEMENT_REFLECTED_TYPE(MXNetworkMessage_P2P_Heartbeat_Discovery, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
}

// One round of updates can span several of these messages; the world keeps them as a list of
// batches.
MX_IMPLEMENT_REFLECTED_TYPE(MXNetworkMessage_UpdateWorldState, declaration)
{
    MX_MEMBER(declaration, m_aUpdateActors);
    MX_MEMBER(declaration, m_ulFrameIndex);
    MX_MEMBER(declaration, m_bIsLastUpdate);
    declaration.TypeAttribute<MXAttribute_Network>();
}

MX_IMPLEMENT_REFLECTED_TYPE(MXNetworkMessage_UpdateNetworkFinished, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
}

// Carries whole build records for actors along with the bare ids of those destroyed, so a receiver
// can both create and remove replicas from one message.
MX_IMPLEMENT_REFLECTED_TYPE(MXNetworkMessage_Keyframe_UpdateWorldState, declaration)
{
    MX_MEMBER(declaration, m_aActiveActors);
    MX_MEMBER(declaration, m_ausDeletedActors);
    MX_MEMBER(declaration, m_ulFrameIndex);
    declaration.TypeAttribute<MXAttribute_Network>();
}

// Lists ids only, where the keyframe above lists full records. The frame index lets a receiver
// recognise a snapshot older than what it already has.
MX_IMPLEMENT_REFLECTED_TYPE(MXNetworkMessage_Keyframe_UpdateWorldStateSnapshot, declaration)
{
    MX_MEMBER(declaration, m_ausActiveActors);
    MX_MEMBER(declaration, m_ulFrameIndex);
    declaration.TypeAttribute<MXAttribute_Network>();
}

// The returned descriptions are dropped; the calls matter for getting each type declared. Records
// are listed ahead of the messages that contain them, and a new network type needs its own line
// here.
void MXDeclareWorldNetworkTypes()
{
    tNetwork_TransformQuantized::GetReflectedDataType();
    tNetworkUpdate_AnimationData::GetReflectedDataType(); // declared by the animation module
    tNetworkUpdate_AttachmentInfo::GetReflectedDataType();
    tNetworkUpdate_ActorState::GetReflectedDataType();
    tNetworkBuild_ActorState::GetReflectedDataType();
    MXWorldDatagram_P2S_RequestInitialWorldState::GetReflectedDataType();
    MXNetworkMessage_S2P_InitialWorldState_WorldCodeEntry::GetReflectedDataType();
    MXNetworkMessage_S2P_InitialWorldState::GetReflectedDataType();
    MXNetworkMessage_S2P_WorldDestroyed::GetReflectedDataType();
    MXNetworkMessage_S2P_Heartbeat::GetReflectedDataType();
    MXNetworkMessage_P2P_Heartbeat_Discovery::GetReflectedDataType();
    MXNetworkMessage_UpdateWorldState::GetReflectedDataType();
    MXNetworkMessage_UpdateNetworkFinished::GetReflectedDataType();
    MXNetworkMessage_Keyframe_UpdateWorldState::GetReflectedDataType();
    MXNetworkMessage_Keyframe_UpdateWorldStateSnapshot::GetReflectedDataType();
}
