// The skeleton and pose a physics ragdoll works on, over the animation system's raw skeletons and
// skeleton poses. Both only point at what they adapt, which must outlive them.
#pragma once

#include "Animation/MXAnimationData.h"
#include "Animation/MXSkeletonPose.h"
#include "Physics/MXPhysicsRagdoll.h"

// Lets ragdoll code read bones and read or write a pose through the physics interfaces, with calls
// forwarded to the animation objects behind them. Neither adapter keeps a copy, so a change to the
// skeleton record or the pose shows at the next call.
class MXRagdollSkeletonMX final : public MXPhysicsRagdollSkeleton
{
public:
    // Null must be kept out by the caller: the getters dereference the pointer unchecked.
    explicit MXRagdollSkeletonMX(const MXProjectData_Core_Raw_AnimationSkeleton* skeleton)
        : m_pSkeleton(skeleton)
    {
    }

    MXGuid GetGuid() const override { return m_pSkeleton->m_XRefGUID; }
    uint32_t GetBoneCount() const override { return static_cast<uint32_t>(m_pSkeleton->m_apBones.size()); }
    const char* GetBoneName(uint32_t bone) const override
    {
        // No range check here: bone must be below GetBoneCount(). The text belongs to the bone's
        // record and lasts only as long as that string is unchanged.
        return m_pSkeleton->m_apBones[bone]->m_strName.c_str();
    }
    // Records link to their parent by pointer, null for a root, so the index has to be derived.
    int32_t GetParentIndex(uint32_t bone) const override;
    MXRigidTransform GetLocalBind(uint32_t bone) const override;
    MXRigidTransform GetInverseModelBind(uint32_t bone) const override;

private:
    const MXProjectData_Core_Raw_AnimationSkeleton* m_pSkeleton;
};

class MXRagdollPoseMX final : public MXPhysicsRagdollPose
{
public:
    explicit MXRagdollPoseMX(MXSkeletonPose* pose) : m_pPose(pose) {}

    bool IsValid() const override { return m_pPose->IsValid(); }
    void ResetToIdentity() override { m_pPose->ResetToIdentity(); }
    void ResetToBindPose() override { m_pPose->ResetToBindPose(); }
    MXRigidTransform GetBoneModelTransform(uint32_t bone) override;
    void SetBoneTransform(uint32_t bone, bool modelSpace, const MXRigidTransform& transform) override;

private:
    // Not owned: destroying the adapter leaves the pose as last written.
    MXSkeletonPose* m_pPose;
};
