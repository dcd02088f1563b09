// An actor's physics ragdoll, made from a physics collection and the skeleton of the actor's mesh. The
// animation decides when it simulates (it starts it and switches its movement type); the component keeps
// the actor's transform and the ragdoll's root in step: a simulated ragdoll places the actor, a
// root-driven one follows it. An actor may list several (mesh, collection) pairs and pick one at random.
// Main thread only.
#pragma once

#include "Reflection/MXArray.h"
#include "actorcomponents/MXActorComponentCode.h"
#include "Animation/MXRagdollPose.h"

#include <memory>

class MXActorComponent_Object3D;
class MXPhysicsActorRagdoll;
class MXProjectData_Core_Raw_PhysicsCollection;
class MXProjectData_Core_Raw_RenderShapeMesh;
class GHProjectData_HeroClass;

// One (mesh, physics collection) pair a ragdoll component may pick, and the hero class it is made for (the
// game picks a hero's by its class). The game's ragdoll-mesh resource lists such entries too.
class GHProjectData_RagdollMesh_Ref
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_RagdollMesh_Ref)

    MXProjectData_Core_Raw_RenderShapeMesh* m_pMesh = nullptr;      // not owned
    MXProjectData_Core_Raw_PhysicsCollection* m_pPhysics = nullptr; // not owned
    GHProjectData_HeroClass* m_pHeroClass = nullptr; // not owned; a game type, known here by name only
};

class MXActorComponent_Ragdoll : public MXActorComponentCode
{
    MX_DECLARE_ACTOR_TYPE(MXActorComponent_Ragdoll)

    ~MXActorComponent_Ragdoll() override;

    void Init(MXProjectData_Core_Raw_ActorComponent* componentData,
              MXProjectData_Core_Raw_ActorEntry* entryData, MXProjectData_Core_Raw_ActorPrefab* prefab,
              MXProjectData_Core_Raw_MXObjectTransform* transform) override;
    void Update(float dt) override;
    void WriteNetworkBuild(tNetworkBuild_ActorState& record) override;
    void ReadNetworkBuild(const tNetworkBuild_ActorState& record) override;
    void WriteNetworkUpdate(tNetworkUpdate_ActorState& record) override;
    // The replica makes its ragdoll and falls when the authority's does, while its graph runs a ragdoll
    // task.
    void ReadNetworkUpdate(const tNetworkUpdate_InterpolatedState& state) override;
    // Bit of the update record's flags: the authority's ragdoll simulates.
    static constexpr uint8_t kNetworkSimulated = 0x10;

    // Ragdoll tasks of the actor's graph stop driving the ragdoll before it can go.
    void Shutdown() override;

    // Nothing without a collection or a mesh, with a ragdoll already made, or before the collection is
    // bound.
    void CreateRagdollActor(MXProjectData_Core_Raw_RenderShapeMesh* mesh);
    // With m_pRagdollShape; warns when it is not set.
    void CreateRagdollActor();
    // Takes the pair at the index (nothing for an index out of range); with recreate, remakes the ragdoll.
    void SelectRagdollShape(uint32_t index, bool recreate);
    MXPhysicsActorRagdoll* GetRagdollActor() const { return m_pRagdollActor; }
    // The skeleton the ragdoll follows, for the animation that drives it; null without a ragdoll.
    const MXPhysicsRagdollSkeleton* GetRagdollSkeleton() const { return m_pSkeleton.get(); }

    MXProjectData_Core_Raw_PhysicsCollection* m_pPhysicsCollection = nullptr;
    MXPhysicsActorRagdoll* m_pRagdollActor = nullptr; // owned
    MXActorComponent_Object3D* m_pPosition = nullptr;
    MXProjectData_Core_Raw_RenderShapeMesh* m_pRagdollShape = nullptr;
    MXArray<GHProjectData_RagdollMesh_Ref*> m_ppPotentialRagdollShapes; // owned
    float m_fMaxRagdollDuration = 5.0f;
    bool m_bRagdollShapeRandom = true;

private:
    void RemoveRagdoll();
    // Stops every task of the actor's graph that holds this ragdoll, so none keeps a dangling pointer.
    void ReleaseRagdollFromTasks();

    std::unique_ptr<MXRagdollSkeletonMX> m_pSkeleton;
};
