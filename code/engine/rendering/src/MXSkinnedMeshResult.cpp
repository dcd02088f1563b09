#include "Rendering/MXSkinnedMeshResult.h"

#include "Animation/MXAnimationData.h"
#include "Animation/MXSkeleton.h"
#include "Foundation/MXError.h"
#include "Rendering/MXProjectData_Core_Mesh.h"
#include "ResourceSystem/MXResource.h"
#include "ResourceSystem/MXResourceSystem.h"

#include <algorithm>

namespace
{
struct tBoneTransform
{
    MXQuaternion m_qRotation;
    MXVector3 m_vTranslation;
    float m_fScale = 1.0f;
};

MXQuaternion ToQuaternion(const MXVector4& v)
{
    return {v.x, v.y, v.z, v.w};
}

MXVector3 ToVector3(const MXVector4& v)
{
    return {v.x, v.y, v.z};
}
} // namespace

MXSkinnedMeshResult::~MXSkinnedMeshResult()
{
    if (m_pPoseSource)
        m_pPoseSource->RemoveSkinnedMeshResult(this);
}

void MXSkinnedMeshResult::SetSource(MXSkeletonPose* pose, MXProjectData_Core_Raw_Mesh* mesh,
                                    const MXMatrix4x4& world)
{
    MXScopedLock lock(m_Lock);
    // The positions become the previous ones; emptied, they are computed again on the next request.
    m_aDisplacements.swap(m_aPositions);
    m_aPositions.clear();
    if (pose != m_pPoseSource)
    {
        if (m_pPoseSource)
            m_pPoseSource->RemoveSkinnedMeshResult(this);
        if (pose)
            pose->AddSkinnedMeshResult(this);
        m_pPoseSource = pose;
    }
    m_pMesh = mesh;
    m_mWorld = world;
    CopyPose(pose, mesh);
}

void MXSkinnedMeshResult::CopyPose(MXSkeletonPose* pose, const MXProjectData_Core_Raw_Mesh* mesh)
{
    m_aBones.clear();
    m_ulBoneCount = 0;
    m_bPoseAcceptsMesh = false;
    const MXSkeleton* skeleton = pose ? pose->GetSkeleton() : nullptr;
    // A pose that was never written answers nothing: there are no bones to skin with.
    if (!skeleton || !pose->IsValid() || !mesh)
        return;
    m_ulBoneCount = skeleton->GetBoneCount();
    // The mesh's bone indices must mean this skeleton's bones.
    const MXProjectData_Core_Raw_AnimationSkeleton* meshSkeleton = mesh->m_pSkeleton;
    m_bPoseAcceptsMesh =
        m_ulBoneCount > 0 && (!meshSkeleton || meshSkeleton->m_apBones.size() == m_ulBoneCount);
    if (!m_bPoseAcceptsMesh)
        return;
    const uint32_t copied = std::min(m_ulBoneCount, kMaxBones);
    m_aBones.resize(copied);
    for (uint32_t i = 0; i < copied; ++i)
    {
        tBoneSource& bone = m_aBones[i];
        pose->GetBoneTransform(i, TRANSFORMSPACE_LOCAL, bone.m_vTranslation, bone.m_qRotation, bone.m_fScale);
        if (const MXSkeletonBone* data = skeleton->GetBoneByIndex(i))
        {
            // Parents come first; anything else is taken as a root so no unset transform is read.
            const int32_t parent = data->GetParentIndex();
            bone.m_iParent = parent >= 0 && static_cast<uint32_t>(parent) < i ? parent : -1;
            bone.m_vInvBindTranslation = *data->GetInvObjTranslation();
            bone.m_qInvBindRotation = ToQuaternion(*data->GetInvObjOrientation());
        }
    }
}

void MXSkinnedMeshResult::OnSkeletonPoseDestroyed(MXSkeletonPose* pose)
{
    MXScopedLock lock(m_Lock);
    if (m_pPoseSource != pose)
        return;
    m_pPoseSource = nullptr;
    m_bPoseAcceptsMesh = false;
}

void MXSkinnedMeshResult::EnsureReady()
{
    MXScopedLock lock(m_Lock);
    if (!m_pMesh || !m_aPositions.empty())
        return;

    const MXProjectData_Core_Mesh_Payload* payload = m_pMesh->GetPayload();
    if (!payload)
    {
        // Asked again on a later call; requests from a worker wait for the resource system's next update.
        MXResourceSystem_RefImpl* resources = MXResourceSystem_RefImpl::GetInstance();
        if (resources && m_pMesh->m_pRunResource)
            resources->RequestResourceLoad(static_cast<MXResource*>(m_pMesh->m_pRunResource), false, false,
                                           true);
        m_aDisplacements = m_aPositions;
        return;
    }

    const std::size_t vertexCount = payload->m_aPositionStream.size();
    if (payload->IsSkinned() && m_bPoseAcceptsMesh)
    {
        if (m_ulBoneCount >= kMaxBones)
            MXFatal("object had too many bones: %d (max: %lu)", static_cast<int>(m_ulBoneCount),
                    static_cast<unsigned long>(kMaxBones));
        Skin(payload->m_aPositionStream.data(), vertexCount, payload->m_aBoneIndexStream.data(),
             payload->m_aBoneIndexStream.size());
        ++m_iComputationCount;
    }
    else
        TransformStatic(payload->m_aPositionStream.data(), vertexCount);
}

void MXSkinnedMeshResult::BeginDisplacements(std::size_t vertexCount, bool& hasPrevious)
{
    // Previous positions of another vertex count (the mesh changed) say nothing about these vertices.
    hasPrevious = vertexCount != 0 && m_aDisplacements.size() == vertexCount;
    if (!hasPrevious)
        m_aDisplacements.assign(vertexCount, MXVector3(0.0f, 0.0f, 0.0f));
    m_aPositions.resize(vertexCount);
}

void MXSkinnedMeshResult::Skin(const MXVector4* vertices, std::size_t vertexCount,
                               const MXVector4* boneIndices, std::size_t boneIndexCount)
{
    // Private to the call: two results may be skinned on two workers at once.
    tBoneTransform skin[kMaxBones];
    const uint32_t boneCount = static_cast<uint32_t>(m_aBones.size());
    for (uint32_t i = 0; i < boneCount; ++i)
    {
        const tBoneSource& local = m_aBones[i];
        tBoneTransform& global = skin[i];
        if (local.m_iParent < 0)
        {
            global.m_qRotation = local.m_qRotation;
            global.m_vTranslation = local.m_vTranslation;
            global.m_fScale = local.m_fScale;
        }
        else
        {
            // The parent's scale does not scale the child's offset.
            const tBoneTransform& parent = skin[local.m_iParent];
            global.m_vTranslation =
                parent.m_vTranslation + parent.m_qRotation.RotateVector(local.m_vTranslation);
            global.m_qRotation = parent.m_qRotation * local.m_qRotation;
            global.m_fScale = parent.m_fScale * local.m_fScale;
        }
    }
    // Every global transform is known: each becomes its skinning transform in place.
    for (uint32_t i = 0; i < boneCount; ++i)
    {
        tBoneTransform& bone = skin[i];
        bone.m_vTranslation =
            bone.m_vTranslation + bone.m_qRotation.RotateVector(m_aBones[i].m_vInvBindTranslation);
        bone.m_qRotation = bone.m_qRotation * m_aBones[i].m_qInvBindRotation;
    }

    bool hasPrevious = false;
    BeginDisplacements(vertexCount, hasPrevious);
    const float boneLimit = static_cast<float>(boneCount);
    for (std::size_t i = 0; i < vertexCount; ++i)
    {
        const MXVector3 vertex = ToVector3(vertices[i]);
        // Negative, NaN and too large indices (and a short index stream) leave the vertex where it is.
        const float index = i < boneIndexCount ? boneIndices[i].x : -1.0f;
        if (!(index >= 0.0f && index < boneLimit))
        {
            m_aPositions[i] = vertex;
            m_aDisplacements[i] = MXVector3(0.0f, 0.0f, 0.0f);
            continue;
        }
        const tBoneTransform& bone = skin[static_cast<uint32_t>(index)];
        const MXVector3 position = m_mWorld.TransformPoint(
            (bone.m_vTranslation + bone.m_qRotation.RotateVector(vertex)) * bone.m_fScale);
        m_aPositions[i] = position;
        if (hasPrevious)
            m_aDisplacements[i] = position - m_aDisplacements[i];
    }
}

void MXSkinnedMeshResult::TransformStatic(const MXVector4* vertices, std::size_t vertexCount)
{
    bool hasPrevious = false;
    BeginDisplacements(vertexCount, hasPrevious);
    for (std::size_t i = 0; i < vertexCount; ++i)
    {
        const MXVector3 position = m_mWorld.TransformPoint(ToVector3(vertices[i]));
        m_aPositions[i] = position;
        if (hasPrevious)
            m_aDisplacements[i] = position - m_aDisplacements[i];
    }
}
