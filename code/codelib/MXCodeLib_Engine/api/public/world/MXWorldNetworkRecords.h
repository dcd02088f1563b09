// The records an actor's components fill for replication: the build record (what a peer needs to make the
// replica) and the update record (the actor's state in one round), with the world's decoded view of a
// received update. All travel through the reflection system's network encoding: members in declaration
// order, sparse records behind a change mask.
#pragma once

#include "Animation/MXAnimGraph.h"
#include "Geometry/MXQuaternion.h"
#include "Geometry/MXVector3.h"
#include "Reflection/MXArray.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "world/MXNetworkTransform.h"

#include <cstdint>
#include <string>

class GHProjectData_TrailInfo;
class MXAttachmentSlot;
class MXAttachmentSlotTemplate;
class MXProjectData_ContactTag;
class MXProjectData_Core_Raw_AnimationClip;
class MXProjectData_Core_Raw_AnimationGraph;
class MXProjectData_Core_Raw_AudioSoundEntry;
class MXProjectData_Core_Raw_EffectBank;
class MXProjectData_Core_Raw_Mesh;
class MXProjectData_Core_Raw_ParticleSystem;
class MXProjectData_Core_Raw_PhysicsCollection;
class MXProjectData_Core_Raw_RenderShapeMesh;

struct tNetworkUpdate_AttachmentInfo
{
    MX_DECLARE_REFLECTED_TYPE(tNetworkUpdate_AttachmentInfo)
    uint16_t m_usChild = 0;
    MXAttachmentSlotTemplate* m_pParentSlot = nullptr; // XRef
    MXAttachmentSlotTemplate* m_pChildSlot = nullptr;  // XRef
};

struct tNetworkUpdate_ActorState
{
    MX_DECLARE_REFLECTED_TYPE(tNetworkUpdate_ActorState)
    static constexpr uint16_t kNoActor = 0xFFFF;
    static constexpr uint16_t kNoParent = 0xFFFE;
    static constexpr uint8_t kAttachedFlag = 0x80;
    static constexpr uint8_t kTriggerFlag = 0x20;
    // The particle shape's flags: no effect (its emitters stop), paused, drawn.
    static constexpr uint8_t kParticleNoEffectFlag = 0x01;
    static constexpr uint8_t kParticlePausedFlag = 0x02;
    static constexpr uint8_t kParticleDrawFlag = 0x04;

    // Never travels: seconds until the sender forces a full record of this id.
    float m_fKeyframeCountdown = 0.0f;

    tNetwork_TransformQuantized m_transform;
    MXProjectData_Core_Raw_RenderShapeMesh* m_pMeshShape = nullptr;   // XRef
    MXProjectData_Core_Raw_ParticleSystem* m_pParticleData = nullptr; // XRef
    uint16_t m_usActorNetworkId = kNoActor;
    uint32_t m_ulDirtyMask = 0; // never travels: which members the record carries
    uint8_t m_ucFlags = 0;
    uint16_t m_usSharedPoseActor = kNoActor; // the actor whose skeleton pose this one shares
    uint16_t m_usExposedParamX = 0;          // half floats
    uint16_t m_usExposedParamY = 0;
    uint16_t m_usExposedParamZ = 0;
    uint16_t m_usExposedParamW = 0;
    tNetworkUpdate_AnimationData m_animationData;
    // The trail look is the game's type: declared by name here, completed by the game's declaration.
    GHProjectData_TrailInfo* m_pTrailInfo = nullptr;                  // XRef
    MXProjectData_Core_Raw_AudioSoundEntry* m_pSoundSample = nullptr; // XRef
    uint16_t m_usSoundFadeOutTimePacked = 0xBC00;                     // half, -1
    MXArray<tNetworkUpdate_AttachmentInfo> m_aAttachedActors;
    uint8_t m_ucHealthbarPackedData = 0;
    uint16_t m_ucBodyShieldHealthPacked = 0; // half
    uint8_t m_ucElementalArcFlags = 0;
    uint16_t m_usElementalArcTargetX = 0;
    uint16_t m_usElementalArcTargetY = 0;
    uint16_t m_usElementalArcTargetZ = 0;
    uint16_t m_usAttachParent = kNoParent; // 0xFFFE and 0xFFFF: none
    uint16_t m_usRotationAroundObjectTargetX = 0;
    uint16_t m_usRotationAroundObjectTargetY = 0;
    uint16_t m_usRotationAroundObjectTargetZ = 0;
    uint16_t m_usRotationAroundObjectTargetW = 0;
    float m_fAimTurretDegree = 0.0f;
    uint32_t m_ulBoneID = 0;
    bool m_bYAxis = false;
};

struct tNetworkBuild_ActorState
{
    MX_DECLARE_REFLECTED_TYPE(tNetworkBuild_ActorState)
    tNetworkBuild_ActorState() = default;
    // The attachment slots travel whole: each record owns its copies.
    tNetworkBuild_ActorState(const tNetworkBuild_ActorState& other);
    tNetworkBuild_ActorState& operator=(const tNetworkBuild_ActorState& other);
    ~tNetworkBuild_ActorState();

    MXProjectData_Core_Raw_Mesh* m_pConvexMeshShape = nullptr; // XRef
    MXArray<uint16_t> m_ausComponentTable;                     // network type ids of the components
    uint16_t m_usActorNetworkId = 0;
    uint8_t m_ucPhysicsGroup = 0;
    bool m_bHasTrigger = false;
    bool m_bInheritOrientation = false;
    MXArray<MXProjectData_ContactTag*> m_apTags; // XRef
    uint16_t m_usTriggerBoxMinX = 0;
    uint16_t m_usTriggerBoxMinY = 0;
    uint16_t m_usTriggerBoxMinZ = 0;
    uint16_t m_usTriggerBoxMaxX = 0;
    uint16_t m_usTriggerBoxMaxY = 0;
    uint16_t m_usTriggerBoxMaxZ = 0;
    float m_fTriggerRadius = 0.0f;
    MXProjectData_Core_Raw_AnimationGraph* m_pGraphResource = nullptr; // XRef
    std::string m_strAnimationReplacementText;
    std::string m_strAnimationPrefixText;
    std::string m_strAnimationPostfixText;
    MXProjectData_Core_Raw_PhysicsCollection* m_pRagdoll = nullptr; // XRef
    MXArray<MXAttachmentSlot*> m_apAttachmentSlots;                 // owned while the record lives
    tNetwork_TransformQuantized m_transform;
    uint16_t m_usHealthbarMaximumHealth = 0;
    uint8_t m_ucHealthbarGenericMobKillCategory = 255;
    std::string m_strUIBossName;
    uint16_t m_uiShowOnMinimapAs = 0;
    uint16_t m_usBodyShieldBarOffsetX = 0;
    uint16_t m_usBodyShieldBarOffsetY = 0;
    uint16_t m_usBodyShieldBarOffsetZ = 0;
    MXArray<MXProjectData_Core_Raw_EffectBank*> m_apEffectBanks; // XRef
    MXArray<MXVector3> m_avEffectOffsets;
    MXProjectData_Core_Raw_AnimationClip* m_pSimpleAnimation = nullptr; // XRef

    // Never travels: the actor is announced again after leaving every peer's relevance.
    bool m_bReannounced = false;
};

// A received update with the transform the world decoded and interpolated for the replica.
struct tNetworkUpdate_InterpolatedState
{
    tNetworkUpdate_ActorState m_State;
    MXVector3 m_vPosition;
    MXQuaternion m_qRotation;
    MXVector3 m_vVelocity;
};
