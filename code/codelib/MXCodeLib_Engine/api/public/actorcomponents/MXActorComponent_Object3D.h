// The transform of an actor: world position, orientation (3x3, without scale), scale and a value game
// code keeps for rotating around an object. Until a mesh shape takes over, it also keeps the actor's
// bounds at the point of its position.
#pragma once

#include "Geometry/MXMatrix3x3.h"
#include "Geometry/MXVector3.h"
#include "Geometry/MXVector4.h"
#include "actorcomponents/MXActorComponentCode.h"

class MXActorComponent_MeshShape;

class MXActorComponent_Object3D : public MXActorComponentCode
{
    MX_DECLARE_ACTOR_TYPE(MXActorComponent_Object3D)

    // Takes position, orientation and scale from the transform's world part.
    void Init(MXProjectData_Core_Raw_ActorComponent* componentData,
              MXProjectData_Core_Raw_ActorEntry* entryData, MXProjectData_Core_Raw_ActorPrefab* prefab,
              MXProjectData_Core_Raw_MXObjectTransform* transform) override;
    // Keeps the bounds at the position; stops updating for good once a mesh shape is linked.
    void Update(float dt) override;
    // The quantised transform to the peers, and back on a replica.
    void WriteNetworkBuild(tNetworkBuild_ActorState& record) override;
    void ReadNetworkBuild(const tNetworkBuild_ActorState& record) override;
    void WriteNetworkUpdate(tNetworkUpdate_ActorState& record) override;
    // An attached replica keeps its position: its parent places it.
    void ReadNetworkUpdate(const tNetworkUpdate_InterpolatedState& state) override;

    MXVector3 m_vPosition;
    MXMatrix3x3 m_mRotation;
    MXVector3 m_vScale{0.0f, 0.0f, 0.0f};
    MXVector4 m_vRotationAroundObject{0.0f, 0.0f, 0.0f, 0.0f};
    MXActorComponent_MeshShape* m_pComponent_MeshShape = nullptr; // the live sibling, rebound by the actor
};
