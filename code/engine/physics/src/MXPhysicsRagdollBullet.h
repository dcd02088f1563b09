// Ragdolls on Bullet: each start parses the bound collection from a fresh aligned block and builds one
// rigid body per collection body and a cone-twist constraint per joint; stopping removes them and hands
// the block to the physics process, which frees it 16 updates later. Bone mappings are cached per
// (skeleton, collection) by their GUIDs, built at the first start and never moved.
#pragma once

#include "Physics/MXPhysicsInterface.h"
#include "Physics/MXPhysicsRagdoll.h"

#include <vector>

class MXPhysicsActorInterfaceBullet;
class MXPhysicsCollection;

class MXPhysicsActorRagdollBullet final : public MXPhysicsActorRagdoll
{
public:
    MXPhysicsActorRagdollBullet(const MXPhysicsRagdollDescriptor& descriptor,
                                MXPhysicsActorInterfaceBullet& actors);
    ~MXPhysicsActorRagdollBullet() override;

    int32_t GetMovementType() const override { return m_iMovementType; }
    void SetMovementType(int32_t type) override;
    bool StartSimulation(MXPhysicsRagdollPose* pose, const MXRigidTransform& transform) override;
    void StopSimulation() override;
    bool IsSimulating() const override { return m_pBlock != nullptr; }
    void UpdatePhysicsFromAnimation(MXPhysicsRagdollPose* pose, const MXRigidTransform& transform) override;
    void UpdateAnimationFromPhysics(MXPhysicsRagdollPose* pose) override;
    void GetRootTransform(MXVector3& position, MXQuaternion& rotation) const override;
    void SetRootTransform(const MXVector3& position, const MXQuaternion& rotation) override;
    void ApplyImpulse(const MXVector3& impulse, float variation) override;
    const MXRagdollBoneMapping* GetMapping() const override { return m_pMapping; }
    const std::vector<MXPhysicsActor*>& GetBodies() const override { return m_apBodies; }

    // Physics is ending before the ragdoll's owner: stop now; later starts do nothing.
    void Detach();

    // Mappings made so far (they live until the program ends).
    static size_t GetMappingCount();

private:
    void FindMapping(const MXPhysicsCollection& collection);
    MXPhysicsActor* RootBody() const;

    MXPhysicsRagdollDescriptor m_Descriptor;
    MXPhysicsActorInterfaceBullet* m_pActors; // null once detached
    int32_t m_iMovementType = MOVEMENT_HELD;
    void* m_pBlock = nullptr; // non-null exactly while simulating
    std::vector<MXPhysicsActor*> m_apBodies;
    std::vector<MXPhysicsJoint*> m_apJoints;
    MXRagdollBoneMapping* m_pMapping = nullptr;
    MXRigidTransform m_AnimationTransform;
    MXRigidTransform m_RootTransform;
    bool m_bImpulsePending = false;
};
