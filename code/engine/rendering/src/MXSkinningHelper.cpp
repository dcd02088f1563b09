/*
 * Fills the constant buffer that carries a skeleton's pose to the skinning shaders. The registers
 * form three tables of kMaxBones rows: skinning translation, skinning rotation as a quaternion,
 * and the bone's model position with its scale in w. A buffer starts as identity; each update then
 * composes the local bone transforms down the hierarchy, joins them with the inverse bind
 * transform and writes one row per table. The run fields and m_bDirty describe which rows await
 * upload, so they must be kept in step with the data.
 */
#include "Rendering/MXSkinningHelper.h"

#include "Animation/MXSkeleton.h"
#include "Animation/MXSkeletonPose.h"
#include "Foundation/MXError.h"
#include "Geometry/MXQuaternion.h"
#include "Rendering/MXConstantBuffer.h"
#include "Rendering/MXRenderInterface.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace
{
void SetRow(MXConstantBuffer& buffer, uint32_t row, float x, float y, float z, float w)
{
    const float values[4] = {x, y, z, w};
    std::memcpy(buffer.m_aRegisters[row].m_aulValues, values, sizeof(values));
}
} // namespace

// Returns null if the interface creates no buffer. Otherwise the rows already hold identity, so
// the buffer has usable contents before the first UpdateSkinningFor.
MXConstantBuffer* MXSkinningHelper::CreateBoneBuffer(MXRenderInterface* pInterface)
{
    auto builder = std::make_unique<MXConstantBufferBuilder>(MXRenderInterface::g_GlobalSkinning);
    builder->InternalSetParameter(0, nullptr, static_cast<int32_t>(kRegisterCount));
    MXConstantBuffer* buffer = pInterface->CreateConstantBuffer(*builder);
    if (buffer)
        ResetToIdentity(*buffer);
    return buffer;
}

void MXSkinningHelper::ResetToIdentity(MXConstantBuffer& buffer)
{
    if (buffer.m_aRegisters.size() < kRegisterCount)
        buffer.m_aRegisters.resize(kRegisterCount);
    for (uint32_t i = 0; i < kMaxBones; ++i)
    {
        SetRow(buffer, i, 0.0f, 0.0f, 0.0f, 0.0f);
        SetRow(buffer, kMaxBones + i, 0.0f, 0.0f, 0.0f, 1.0f);
        SetRow(buffer, 2 * kMaxBones + i, 0.0f, 0.0f, 0.0f, 1.0f);
    }
    buffer.m_ulFirstRegister = 0;
    // A dirty buffer with a run of zero counts as changed in full; UpdateSkinningFor tests for
    // this before it narrows the range.
    buffer.m_ulRunRegisters = 0;
    buffer.m_bDirty = true;
}

void MXSkinningHelper::UpdateSkinningFor(MXConstantBuffer& buffer, MXSkeletonPoseInterface* pPose)
{
    const MXSkeleton* skeleton = pPose ? pPose->GetSkeleton() : nullptr;
    // Without a pose or skeleton the buffer keeps its last contents and flags.
    if (!skeleton)
        return;
    const uint32_t bones = skeleton->GetBoneCount();
    // A skeleton of exactly kMaxBones is refused too.
    if (bones >= kMaxBones)
    {
        // Called on a render worker: a skeleton from data must not stop the program.
        MXWarning("object had too many bones: %d (max: %lu); drawn in its bind pose", static_cast<int>(bones),
                  static_cast<unsigned long>(kMaxBones));
        ResetToIdentity(buffer);
        return;
    }
    if (buffer.m_aRegisters.size() < kRegisterCount)
        buffer.m_aRegisters.resize(kRegisterCount);
    // Parents come before children, so one pass builds the model transforms.
    MXVector3 positions[kMaxBones];
    MXQuaternion rotations[kMaxBones];
    float scales[kMaxBones];
    for (uint32_t j = 0; j < bones; ++j)
    {
        MXVector3 p;
        MXQuaternion r;
        float s = 1.0f;
        pPose->GetBoneTransform(j, TRANSFORMSPACE_LOCAL, p, r, s);
        const MXSkeletonBone* bone = skeleton->GetBoneByIndex(j);
        const int32_t parent = bone ? bone->GetParentIndex() : -1;
        // A parent index at or past j would read a slot that is not filled yet, so such a bone is
        // treated as a root.
        if (parent >= 0 && static_cast<uint32_t>(parent) < j)
        {
            const uint32_t k = static_cast<uint32_t>(parent);
            // With an unrotated parent at (1, 0, 0), a local offset of (0, 2, 0) lands at (1, 2,
            // 0); scales of 2 and 0.5 multiply to 1.
            positions[j] = positions[k] + rotations[k].RotateVector(p);
            rotations[j] = rotations[k] * r;
            scales[j] = scales[k] * s;
        }
        else
        {
            positions[j] = p;
            rotations[j] = r;
            scales[j] = s;
        }
        MXVector3 bindPosition{0.0f, 0.0f, 0.0f};
        MXQuaternion bindRotation{0.0f, 0.0f, 0.0f, 1.0f};
        if (bone)
        {
            bindPosition = *bone->GetInvObjTranslation();
            const MXVector4& q = *bone->GetInvObjOrientation();
            bindRotation = MXQuaternion(q.x, q.y, q.z, q.w);
        }
        // The inverse bind transform is applied first and the current pose second, so a bone still
        // in its bind pose gives no net movement.
        const MXVector3 translation = positions[j] + rotations[j].RotateVector(bindPosition);
        const MXQuaternion rotation = rotations[j] * bindRotation;
        SetRow(buffer, j, translation.x, translation.y, translation.z, 0.0f);
        SetRow(buffer, kMaxBones + j, rotation.x, rotation.y, rotation.z, rotation.w);
        SetRow(buffer, 2 * kMaxBones + j, positions[j].x, positions[j].y, positions[j].z, scales[j]);
    }
    // Only the skeleton's rows of each table changed: the rows past it still hold what was uploaded last.
    // Rows still waiting from an earlier fill (or the whole buffer) stay in the range.
    const bool whole = buffer.m_bDirty && buffer.m_ulRunRegisters == 0;
    if (!whole && bones > 0)
    {
        // The larger count wins: with 40 rows pending and 25 bones now, 40 rows of each table stay
        // in the range.
        buffer.m_ulRunRegisters = std::max(buffer.m_ulRunRegisters, bones);
        buffer.m_ulRunCount = 3;
        buffer.m_ulRunStride = kMaxBones;
    }
    buffer.m_ulFirstRegister = 0;
    buffer.m_bDirty = true;
}
