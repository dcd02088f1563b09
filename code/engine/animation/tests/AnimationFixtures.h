// Skeletons, clips and payloads built in code for the animation tests.
#pragma once

#include "Animation/MXAnimationData.h"
#include "Geometry/MXQuaternion.h"
#include "Reflection/MXReflectionInterface.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

// Can be called any number of times; the skeleton and clip builders call it before they create
// reflected data.
inline void EnsureReflection()
{
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
}

// A bone's place in the list becomes its index, and parents are given by that index. The defaults
// leave the bone unmoved and unturned from its parent.
struct tBoneSpec
{
    const char* m_szName;
    int m_iParent; // -1 for a root
    MXVector3 m_vTranslation{0.0f, 0.0f, 0.0f};
    MXVector4 m_qOrientation{0.0f, 0.0f, 0.0f, 1.0f};
};

inline std::unique_ptr<MXProjectData_Core_Raw_AnimationSkeleton>
MakeSkeleton(const std::vector<tBoneSpec>& bones, const char* name = "test_skeleton")
{
    EnsureReflection();
    auto skeleton = std::make_unique<MXProjectData_Core_Raw_AnimationSkeleton>();
    skeleton->m_strName = name;
    for (std::size_t i = 0; i < bones.size(); ++i)
    {
        auto* bone = new MXProjectData_Core_Raw_AnimationSkeletonBone;
        bone->m_strName = bones[i].m_szName;
        bone->m_ulBoneIndex = static_cast<uint32_t>(i);
        bone->m_vLocalTranslation = bones[i].m_vTranslation;
        bone->m_quatLocalOrientation = bones[i].m_qOrientation;
        skeleton->m_apBones.push_back(bone);
    }
    // Parents are linked in a second pass, once all bones exist, so a list may name a parent that
    // comes later. Any negative parent leaves the bone a root.
    for (std::size_t i = 0; i < bones.size(); ++i)
        if (bones[i].m_iParent >= 0)
            skeleton->m_apBones[i]->m_pParentBone =
                skeleton->m_apBones[static_cast<std::size_t>(bones[i].m_iParent)];
    return skeleton;
}

// A quaternion about Z.
inline MXVector4 AboutZ(float degrees)
{
    // A quaternion uses half the angle, hence 360 and not 180: 90 degrees gives 0.785 radians and
    // about (0, 0, 0.707, 0.707).
    const float half = degrees * 3.14159265f / 360.0f;
    return {0.0f, 0.0f, std::sin(half), std::cos(half)};
}

// Frame k puts every bone at (offset + k, 0, 0) turned k * 10 degrees about Z with scale 1 + k.
inline MXProjectData_Core_Raw_AnimationClip_Keyframe* MakeKeyframe(uint32_t bones, float k,
                                                                   bool scaled = true)
{
    // The offset is 100 per bone, so a wrong bone and a wrong frame show up as different errors:
    // bone 2 in frame 3 is at x = 203, turned 30 degrees, with scale 4. With scaled false the
    // scale track stays empty, which ApplyKeyframe reads as scale 1.
    auto* keyframe = new MXProjectData_Core_Raw_AnimationClip_Keyframe;
    for (uint32_t j = 0; j < bones; ++j)
    {
        keyframe->m_aLocalPositionTrack.push_back(
            MXVector4(static_cast<float>(j) * 100.0f + k, 0.0f, 0.0f, 0.0f));
        keyframe->m_aLocalOrienationTrack.push_back(AboutZ(k * 10.0f));
        if (scaled)
            keyframe->m_aLocalScaleTrack.push_back(1.0f + k);
    }
    return keyframe;
}

inline std::unique_ptr<MXProjectData_Core_Raw_AnimationClip_Payload> MakePayload(uint32_t bones,
                                                                                 uint32_t frames)
{
    auto payload = std::make_unique<MXProjectData_Core_Raw_AnimationClip_Payload>();
    payload->m_ulBakedFramerate = 30;
    // The frame number is passed on as k, so values grow evenly from frame to frame and a position
    // halfway between frames 1 and 2 has k = 1.5.
    for (uint32_t k = 0; k < frames; ++k)
        payload->m_aKeysFrame.push_back(MakeKeyframe(bones, static_cast<float>(k)));
    return payload;
}

// A clip owns its skeleton; clips made here borrow the test's and hand it back before they go, so one
// skeleton serves several clips.
struct tReturnSkeleton
{
    void operator()(MXProjectData_Core_Raw_AnimationClip* clip) const
    {
        // Cleared before the delete, so the clip's destructor has no skeleton to free.
        clip->m_pSkeleton = nullptr;
        delete clip;
    }
};
using tTestClip = std::unique_ptr<MXProjectData_Core_Raw_AnimationClip, tReturnSkeleton>;

// The skeleton is only borrowed, so the test must keep it alive for as long as it uses the clip.
// The length is stored as given and is not matched to any payload.
inline tTestClip MakeClip(const char* name, MXProjectData_Core_Raw_AnimationSkeleton* skeleton, float length)
{
    EnsureReflection();
    tTestClip clip(new MXProjectData_Core_Raw_AnimationClip);
    clip->m_strName = name;
    clip->m_pSkeleton = skeleton;
    clip->m_fAnimLength = length;
    return clip;
}
