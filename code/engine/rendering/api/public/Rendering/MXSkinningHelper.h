// The bone rows the mesh draw passes bind for a skinned mesh (buffer type 8): rows 0-255 the skinned
// translation of each bone, 256-511 its skinned rotation (quaternion), 512-767 its model-space position
// with the accumulated uniform scale in w. Computed on the CPU from a skeleton pose; any thread that owns
// the buffer.
#pragma once

#include <cstdint>

class MXConstantBuffer;
class MXRenderInterface;
class MXSkeletonPoseInterface;

class MXSkinningHelper
{
public:
    static constexpr uint32_t kMaxBones = 256;
    static constexpr uint32_t kRegisterCount = 3 * kMaxBones;

    // A new buffer in the neutral state (identity bones); the caller owns it.
    static MXConstantBuffer* CreateBoneBuffer(MXRenderInterface* pInterface);
    // Every row neutral: translation 0, rotation (0, 0, 0, 1), position 0 with scale 1.
    static void ResetToIdentity(MXConstantBuffer& buffer);
    // Fills the rows of every bone of the pose's skeleton; nothing without a pose or skeleton. A skeleton
    // of 256 or more bones cannot be carried: the buffer is left neutral with a warning.
    static void UpdateSkinningFor(MXConstantBuffer& buffer, MXSkeletonPoseInterface* pPose);
};
