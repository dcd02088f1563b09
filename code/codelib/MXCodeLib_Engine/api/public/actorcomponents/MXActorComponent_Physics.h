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

    ~MXActorComponent_Physics() override;

    // Builds a static body (kinematic on actors built from network data) unless m_bSpawnInit is false or
    // the render-shape mesh has no usable collision mesh.
    void Init(MXProjectData_Core_Raw_ActorComponent* componentData,
              MXProjectData_Core_Raw_ActorEntry* entryData, MXProjectData_Core_Raw_ActorPrefab* prefab,
              MXProjectData_Core_Raw_MXObjectTransform* transform) override;
    void Update(float dt) override;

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

    // The geometry view a mesh shape reads; must outlive the body built from it.
    std::unique_ptr<MXPhysicsMeshSource> m_pMeshSource;
};
