// The records an actor's components fill for replication: the build record (what a peer needs to make the
// replica) and the update record (the actor's state in one round), with the world's decoded view of a
// received update. Only the members today's components write are here; the world's replication adds the
// rest of each record with its serialisation.
#pragma once

#include "Geometry/MXQuaternion.h"
#include "Geometry/MXVector3.h"
#include "world/MXNetworkTransform.h"

#include <cstdint>
#include <vector>

class MXAttachmentSlot;
class MXAttachmentSlotTemplate;
class MXProjectData_Core_Raw_AnimationClip;
class MXProjectData_Core_Raw_ParticleSystem;
class MXProjectData_Core_Raw_RenderShapeMesh;

// One child on one attachment point: the child by network id, the parent's slot template and the child's.
struct tNetworkUpdate_AttachmentInfo
{
    uint16_t m_usChild = 0xFFFF;
    MXAttachmentSlotTemplate* m_pParentSlot = nullptr; // XRef
    MXAttachmentSlotTemplate* m_pChildSlot = nullptr;  // XRef
};

struct tNetworkUpdate_ActorState
{
    static constexpr uint16_t kNoActor = 0xFFFF;

    tNetwork_TransformQuantized m_transform;
    MXProjectData_Core_Raw_RenderShapeMesh* m_pMeshShape = nullptr;   // XRef
    MXProjectData_Core_Raw_ParticleSystem* m_pParticleData = nullptr; // XRef
    uint16_t m_usActorNetworkId = kNoActor;
    uint32_t m_ulDirtyMask = 0;
    uint8_t m_ucFlags = 0;
    uint16_t m_usSharedPoseActor = kNoActor; // the actor whose skeleton pose this one shares
    uint16_t m_usExposedParamX = 0;          // half floats
    uint16_t m_usExposedParamY = 0;
    uint16_t m_usExposedParamZ = 0;
    uint16_t m_usExposedParamW = 0;
    uint16_t m_usAttachParent = 0xFFFE; // 0xFFFE and 0xFFFF: none
    std::vector<tNetworkUpdate_AttachmentInfo> m_aAttachedActors;
};

struct tNetworkBuild_ActorState
{
    std::vector<uint16_t> m_ausComponentTable;
    uint16_t m_usActorNetworkId = 0;
    tNetwork_TransformQuantized m_transform;
    MXProjectData_Core_Raw_AnimationClip* m_pSimpleAnimation = nullptr; // XRef
    std::vector<MXAttachmentSlot*> m_apAttachmentSlots;                 // not owned
};

// A received update with the transform the world decoded and interpolated for the replica.
struct tNetworkUpdate_InterpolatedState
{
    tNetworkUpdate_ActorState m_State;
    MXVector3 m_vPosition;
    MXQuaternion m_qRotation;
    MXVector3 m_vVelocity;
};
