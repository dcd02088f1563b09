/*
 * Presents skeleton data and a skeleton pose as rigid transforms, that is, rotation and position
 * without scale. The skeleton side reads bind data straight from the raw bones and does not check
 * bone indices, so callers must stay below the bone count. The pose side forwards to the wrapped
 * pose, dropping scale on a read.
 */
#include "Animation/MXRagdollPose.h"

namespace
{
MXQuaternion RagdollPoseQuaternion(const MXVector4& v)
{
    return {v.x, v.y, v.z, v.w};
}
} // namespace

int32_t MXRagdollSkeletonMX::GetParentIndex(uint32_t bone) const
{
    const MXProjectData_Core_Raw_AnimationSkeletonBone* parent = m_pSkeleton->m_apBones[bone]->m_pParentBone;
    return parent ? static_cast<int32_t>(parent->m_ulBoneIndex) : -1;
}

MXRigidTransform MXRagdollSkeletonMX::GetLocalBind(uint32_t bone) const
{
    const MXProjectData_Core_Raw_AnimationSkeletonBone& data = *m_pSkeleton->m_apBones[bone];
    return {RagdollPoseQuaternion(data.m_quatLocalOrientation), data.m_vLocalTranslation};
}

MXRigidTransform MXRagdollSkeletonMX::GetInverseModelBind(uint32_t bone) const
{
    const MXProjectData_Core_Raw_AnimationSkeletonBone& data = *m_pSkeleton->m_apBones[bone];
    return {RagdollPoseQuaternion(data.m_quatInvObjOrientation), data.m_vInvObjTranslation};
}

MXRigidTransform MXRagdollPoseMX::GetBoneModelTransform(uint32_t bone)
{
    MXRigidTransform transform;
    // The pose call needs a place to write scale; the value is then discarded.
    float scale = 1.0f;
    m_pPose->GetBoneModelTransform(bone, transform.m_vPosition, transform.m_qRotation, scale);
    return transform;
}

void MXRagdollPoseMX::SetBoneTransform(uint32_t bone, bool modelSpace, const MXRigidTransform& transform)
{
    // Scale is written as 1, so setting a bone here replaces any scale it had.
    m_pPose->SetBoneTransform(bone, modelSpace ? TRANSFORMSPACE_MODEL : TRANSFORMSPACE_LOCAL,
                              transform.m_vPosition, transform.m_qRotation, 1.0f);
}
