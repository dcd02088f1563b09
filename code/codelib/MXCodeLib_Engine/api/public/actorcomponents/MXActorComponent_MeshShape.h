// Draws a mesh for its actor: owns the actor's render pawn (registered with the reflection system so the
// visibility pass finds it), keeps the pawn's world matrix on the actor's transform and the actor's bounds
// on the mesh's box, resolves the skeleton of a skinned mesh and keeps the skinned-mesh result particles
// spawn on. Networked actors send their mesh, transform, parameters and shared-pose actor; replicas rebuild
// their pawn from them. Main thread only.
#pragma once

#include "actorcomponents/MXActorComponentCode.h"
#include "world/MXWorldNetworkRecords.h"

#include <cstdint>

class MXActorComponent_Object3D;
class MXProjectData_Core_Raw_RenderShapeMesh;
class MXSkeletonPose;

class MXSkeleton;

class MXActorComponent_MeshShape : public MXActorComponentCode, public MXActorDestroyCallback
{
    MX_DECLARE_ACTOR_TYPE(MXActorComponent_MeshShape)

    static constexpr uint8_t kAllSubMeshes = 255;

    MXActorComponent_MeshShape() = default;
    ~MXActorComponent_MeshShape() override;
    MXActorComponent_MeshShape(const MXActorComponent_MeshShape&) = delete;
    MXActorComponent_MeshShape& operator=(const MXActorComponent_MeshShape&) = delete;

    // Takes the entry's editor shape (else the prefab's) and makes the pawn at the transform's world part.
    void Init(MXProjectData_Core_Raw_ActorComponent* componentData,
              MXProjectData_Core_Raw_ActorEntry* entryData, MXProjectData_Core_Raw_ActorPrefab* prefab,
              MXProjectData_Core_Raw_MXObjectTransform* transform) override;
    // Follows the position component and keeps the actor's box: the mesh's box times the largest scale,
    // moved to the position (never rotated).
    void Update(float dt) override;
    void UpdateReplica(float dt) override { Update(dt); }
    // A hibernating actor's pawn leaves the registry, so no pass sees it; waking brings it back.
    void OnHibernate(bool hibernating) override;
    // Actors whose transform travels through a position component send none here.
    void WriteNetworkBuild(tNetworkBuild_ActorState& record) override;
    void WriteNetworkUpdate(tNetworkUpdate_ActorState& record) override;
    // Replicas: a new or removed mesh rebuilds or deletes the pawn; the pawn takes the record's
    // parameters, transform and shared pose.
    void ReadNetworkUpdate(const tNetworkUpdate_InterpolatedState& state) override;

    // The shared-pose actor went: the pawn loses the pose it borrowed.
    void OnActorDestroyed(MXActorEntry* actor) override;
    MXActorEntry* GetOwnerActor() override { return m_pActorEntry; }

    // Nothing when the mesh is the current one (not even the selector).
    void SetMesh(MXProjectData_Core_Raw_RenderShapeMesh* mesh, uint8_t subMeshSelector);
    // Multiplies the pawn transform's uniform hierarchy scale and recomputes its matrices.
    void ScaleMesh(float factor);
    // The largest of the pawn's three world scales; 1 without a pawn.
    float GetMaxScale() const;

    // The pose the pawn is skinned with (not owned; null: drawn with identity bones). Nothing without a pawn.
    void SetSkeletonPose(MXSkeletonPose* pose);
    MXSkeletonPose* GetSkeletonPose() const;

    MXProjectData_Core_Raw_RenderShapeMesh* GetMesh() const { return m_pMesh; }
    MXProjectData_Core_Raw_EditorPawn* GetPawn() const { return m_pPawn; }
    // Whether the renderer draws the pawn (a hibernating actor's is taken out).
    bool IsPawnRegistered() const { return m_bPawnRegistered; }
    MXSkeleton* GetSkeleton() const { return m_pSkeleton; }
    MXActorEntry* GetSharedPoseActor() const { return m_pSharedPoseActor; }

    MXActorComponent_Object3D* m_pPositionComponent = nullptr; // the live sibling, bound by the actor

private:
    void CreatePawn(const MXProjectData_Core_Raw_MXObjectTransform& transform, bool excludeFromShadows);
    void DeletePawn();
    // The skeleton made for the first LOD's skeleton data, once, and kept on that data.
    void ResolveSkeleton();
    // Points the skinned-mesh result at the pawn's pose and placement; it reskins when asked.
    void RefreshSkinnedMeshResult();
    void WriteTransform(tNetwork_TransformQuantized& transform, bool withRotation) const;
    void StopWatchingSharedPoseActor();

    MXActorEntry* m_pSharedPoseActor = nullptr; // watched through the destroy callback
    MXProjectData_Core_Raw_RenderShapeMesh* m_pMesh = nullptr;
    MXProjectData_Core_Raw_EditorPawn* m_pPawn = nullptr; // owned
    MXSkeleton* m_pSkeleton = nullptr;                    // the skeleton data's, not owned
    uint8_t m_ucSubMesh = kAllSubMeshes;
    bool m_bOwnsPose = false;
    bool m_bPawnRegistered = false;
};
