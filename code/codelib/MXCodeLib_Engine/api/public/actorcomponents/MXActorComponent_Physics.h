// A rigid body for the actor, built from the collision mesh of its render-shape mesh (or a box around it).
// While the transform drives the body the component pushes the transform's pose into it every update;
// once turned into debris (MakeDynamicBox) the simulated body drives the transform instead. The component
// owns the body and removes it when it goes. Main thread only.
#pragma once

#include "Geometry/MXVector3.h"
#include "Physics/MXPhysicsTypes.h"
#include "actorcomponents/MXActorComponentCode.h"

#include <memory>

class MXPhysicsActor;
class MXProjectData_Core_Raw_Mesh;
class MXProjectData_Core_Raw_RenderShapeMesh;

class MXActorComponent_Physics : public MXActorComponentCode
{
    MX_DECLARE_ACTOR_TYPE(MXActorComponent_Physics)

    static constexpr uint8_t kWholeMesh = 255;
    // Bits of the update record's flags.
    static constexpr uint8_t kNetworkHasBody = 0x08;
    static constexpr uint8_t kNetworkBoxShape = 0x40;

    ~MXActorComponent_Physics() override;

    // Builds a static body (kinematic on actors built from network data) unless m_bSpawnInit is false or
    // the render-shape mesh has no usable collision mesh.
    void Init(MXProjectData_Core_Raw_ActorComponent* componentData,
              MXProjectData_Core_Raw_ActorEntry* entryData, MXProjectData_Core_Raw_ActorPrefab* prefab,
              MXProjectData_Core_Raw_MXObjectTransform* transform) override;
    void Update(float dt) override;
    void WriteNetworkBuild(tNetworkBuild_ActorState& record) override;
    // A group the physics layer cannot filter keeps the one we have.
    void ReadNetworkBuild(const tNetworkBuild_ActorState& record) override;
    void WriteNetworkUpdate(tNetworkUpdate_ActorState& record) override;
    // The replica makes, moves and removes a kinematic body as the authority's updates say.
    void ReadNetworkUpdate(const tNetworkUpdate_InterpolatedState& state) override;

    // Removes the body, if any; the component keeps running without one.
    void RemovePhysicsActor();
    // Replaces any body with a simulated box around the mesh (or one of its sub-meshes) that then drives
    // the transform. The launch velocity is scaled by a random factor in [0.5, 1).
    virtual void MakeDynamicBox(MXProjectData_Core_Raw_RenderShapeMesh* mesh, uint8_t subMeshIndex,
                                const MXVector3& velocity, const MXVector3& angularVelocity);

    // The usable collision mesh of a render-shape mesh: the primary one when registered, else the
    // fallback, else null.
    static MXProjectData_Core_Raw_Mesh*
    ChooseCollisionMesh(const MXProjectData_Core_Raw_RenderShapeMesh* mesh);

    MXPhysicsActor* GetPhysicsActor() const { return m_pPhysicsActor; }
    bool IsPhysicsDrivingTransform() const { return m_bPhysicsDrivesTransform; }

    MXProjectData_Core_Raw_RenderShapeMesh* m_pRenderShapeMesh = nullptr;
    MXPhysicsActor* m_pPhysicsActor = nullptr;
    tPhysicsGroup m_eGroup = PHYSICSGROUP_WORLDGEOM;
    bool m_bPhysicsDrivesTransform = false;
    bool m_bUseBoxShape = false;
    bool m_bSpawnInit = true;
    MXVector3 m_vShapeScale{1.0f, 1.0f, 1.0f};

private:
    void CreateBody(const MXPhysicsActorDescriptor& descriptor);
    // The box around the collision mesh, or the mesh itself at the scale.
    void AddShape(MXPhysicsActorDescriptor& descriptor, MXProjectData_Core_Raw_Mesh* collision,
                  const MXVector3& scale);
    void CreateReplicaBody(const tNetworkUpdate_InterpolatedState& state);

    // The geometry view a mesh shape reads; must outlive the body built from it.
    std::unique_ptr<MXPhysicsMeshSource> m_pMeshSource;
};
