// Loops one animation clip on the actor's skinned mesh without an animation graph: keeps a play time
// (held at the start while a start delay runs down), samples the clip into its own pose every frame and
// hands the pose to the mesh shape. Replicas learn the clip from the build record. Main thread only.
#pragma once

#include "actorcomponents/MXActorComponentCode.h"

class MXActorComponent_MeshShape;
class MXActorComponent_Object3D;
class MXAnimationClip;
class MXProjectData_Core_Raw_AnimationClip;
class MXSkeletonPose;

class MXActorComponent_SimpleSkeletalAnimation : public MXActorComponentCode
{
    MX_DECLARE_ACTOR_TYPE(MXActorComponent_SimpleSkeletalAnimation)

    MXActorComponent_SimpleSkeletalAnimation() = default;
    ~MXActorComponent_SimpleSkeletalAnimation() override;
    MXActorComponent_SimpleSkeletalAnimation(const MXActorComponent_SimpleSkeletalAnimation&) = delete;
    MXActorComponent_SimpleSkeletalAnimation&
    operator=(const MXActorComponent_SimpleSkeletalAnimation&) = delete;

    // Siblings that the data left unbound are looked up on the actor.
    void Init(MXProjectData_Core_Raw_ActorComponent* componentData,
              MXProjectData_Core_Raw_ActorEntry* entryData, MXProjectData_Core_Raw_ActorPrefab* prefab,
              MXProjectData_Core_Raw_MXObjectTransform* transform) override;
    // The mesh shape stops drawing with the pose before the pose goes.
    void Shutdown() override;
    void Update(float dt) override;
    void UpdateReplica(float dt) override { Update(dt); }
    void WriteNetworkBuild(tNetworkBuild_ActorState& record) override;
    void ReadNetworkBuild(const tNetworkBuild_ActorState& record) override;

    MXSkeletonPose* GetPose() const { return m_pPose; }
    float GetTime() const { return m_fTime; }

    MXActorComponent_MeshShape* m_pMeshComponent = nullptr;       // the live sibling
    MXActorComponent_Object3D* m_pPositionComponent = nullptr;    // the live sibling
    MXProjectData_Core_Raw_AnimationClip* m_pAnimation = nullptr; // XRef
    MXSkeletonPose* m_pPose = nullptr;                            // owned
    MXAnimationClip* m_pClip = nullptr;                           // owned
    float m_fTime = 0.0f;                                         // seconds
    float m_fStartDelay = 0.0f; // seconds still held at the start; game code sets it

private:
    void MakeClip();
    void DestroyClip();
};
