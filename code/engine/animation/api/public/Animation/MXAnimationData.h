// The stored animation records: skeletons with their bones, clips and the baked keyframe payload.
// Archives of these come from outside: the binder of each resource runs the matching MXValidate...
// function after reading and drops the data when it returns false.
#pragma once

#include "Geometry/MXAABB.h"
#include "Geometry/MXVector3.h"
#include "Geometry/MXVector4.h"
#include "Reflection/MXArray.h"
#include "Reflection/MXReflectedDataType.h"
#include "Reflection/MXReflectionInterface.h"

#include <cstdint>
#include <string>

class MXSkeleton;
class MXProjectData_Core_Raw_RenderShapeMesh;

// Masks and the poses' bone walks are sized for at most this many bones.
inline constexpr uint32_t MX_MAX_SKELETON_BONES = 512;

class MXProjectData_Core_Raw_AnimationSkeletonBone
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_AnimationSkeletonBone)

    virtual ~MXProjectData_Core_Raw_AnimationSkeletonBone() = default;

    std::string m_strName;
    uint32_t m_ulBoneIndex = 0;                   // position in the skeleton's m_apBones
    MXVector4 m_quatLocalOrientation{0, 0, 0, 1}; // bind rotation relative to the parent (x, y, z, w)
    MXVector3 m_vLocalTranslation;
    MXVector4 m_quatInvObjOrientation{0, 0, 0, 1}; // inverse bind transform in model space (skinning)
    MXVector3 m_vInvObjTranslation;
    MXProjectData_Core_Raw_AnimationSkeletonBone* m_pParentBone = nullptr; // not owned; null for a root
};

class MXProjectData_Core_Raw_AnimationSkeleton : public MXXRefObject<MXProjectData_Core_Raw_AnimationSkeleton>
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_AnimationSkeleton)

    MXProjectData_Core_Raw_AnimationSkeleton() = default;
    // Frees the bones and the cached run-time skeleton: neither may outlive the data.
    ~MXProjectData_Core_Raw_AnimationSkeleton() override;
    MXProjectData_Core_Raw_AnimationSkeleton(const MXProjectData_Core_Raw_AnimationSkeleton&) = delete;
    MXProjectData_Core_Raw_AnimationSkeleton&
    operator=(const MXProjectData_Core_Raw_AnimationSkeleton&) = delete;

    std::string m_strName;
    MXArray<MXProjectData_Core_Raw_AnimationSkeletonBone*> m_apBones; // owned, in bone-index order
    MXAABB m_bbox;

    // The skeleton made for this data by the first mesh that needed one; owned, never archived.
    MXSkeleton* m_pRunSkeleton = nullptr;
};

struct MXProjectData_Core_Raw_AnimationClip_Keyframe
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_AnimationClip_Keyframe)

    MXArray<MXVector4> m_aLocalPositionTrack;   // per bone x, y, z; w unused
    MXArray<MXVector4> m_aLocalOrienationTrack; // per bone quaternion x, y, z, w
    MXArray<float> m_aLocalScaleTrack;          // per bone, or empty for scale 1
};

struct MXProjectData_Core_Raw_AnimationClip_Payload
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_AnimationClip_Payload)

    MXProjectData_Core_Raw_AnimationClip_Payload() = default;
    ~MXProjectData_Core_Raw_AnimationClip_Payload(); // frees its keyframes
    MXProjectData_Core_Raw_AnimationClip_Payload(const MXProjectData_Core_Raw_AnimationClip_Payload&) =
        delete;
    MXProjectData_Core_Raw_AnimationClip_Payload&
    operator=(const MXProjectData_Core_Raw_AnimationClip_Payload&) = delete;

    uint32_t m_ulBakedFramerate = 0; // carried, not used at run time
    MXArray<MXProjectData_Core_Raw_AnimationClip_Keyframe*> m_aKeysFrame;
};

class MXProjectData_Core_Raw_AnimationClip : public MXXRefObject<MXProjectData_Core_Raw_AnimationClip>
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_AnimationClip)

    MXProjectData_Core_Raw_AnimationClip() = default;
    // Tells the animation service, whose name cache may point here, and frees the skeleton.
    ~MXProjectData_Core_Raw_AnimationClip() override;
    MXProjectData_Core_Raw_AnimationClip(const MXProjectData_Core_Raw_AnimationClip&) = delete;
    MXProjectData_Core_Raw_AnimationClip& operator=(const MXProjectData_Core_Raw_AnimationClip&) = delete;

    std::string m_strName; // a path: folders and the file part separated by '\'
    MXProjectData_Core_Raw_AnimationSkeleton* m_pSkeleton = nullptr; // owned: the skeleton baked for
    MXAABB m_bbox;
    float m_fAnimLength = 0.0f; // seconds
    // Handles the resource system fills: the loaded payload (null until loaded) and the owning resource.
    MXProjectData_Core_Raw_AnimationClip_Payload* m_pPayloadData = nullptr;
    void* m_pRunResource = nullptr;
    MXProjectData_Core_Raw_RenderShapeMesh* m_pPreviewModel = nullptr;
    float m_fPreviewSpeed = 1.0f;
    bool m_bDrawSkeleton = false;
};

// Load-time checks of outside data. Each logs one warning on "Animation" naming the resource and the
// reason, and returns false when the data must not be used. Objects that a damaged archive lists twice in
// an owning list are cut from the list first, and parents from outside the skeleton (which a parent pointer
// does not own) are unlinked and freed, so destroying a refused record stays safe. Meant for freshly read
// archives: a bone shared with other data in memory would be freed.
[[nodiscard]] bool MXValidateAnimationSkeleton(MXProjectData_Core_Raw_AnimationSkeleton& skeleton,
                                               const char* resourceName);
// A clip is checked with its skeleton.
[[nodiscard]] bool MXValidateAnimationClip(MXProjectData_Core_Raw_AnimationClip& clip,
                                           const char* resourceName);
// The clip, when given, supplies the skeleton whose bone count bounds the tracks.
[[nodiscard]] bool MXValidateAnimationClipPayload(MXProjectData_Core_Raw_AnimationClip_Payload& payload,
                                                  const MXProjectData_Core_Raw_AnimationClip* clip,
                                                  const char* resourceName);

// How sampling asks for a missing payload: the resource binder installs a function that queues a payload
// load (raw off, cooked off, payload on) of the resource behind m_pRunResource. Null: nothing is asked.
// The one installed before is returned, for whoever stands in for it a while to put it back.
using MXAnimationPayloadRequest = void (*)(void* runResource);
MXAnimationPayloadRequest MXSetAnimationPayloadRequest(MXAnimationPayloadRequest request);
// Asks for the clip's payload when it has a resource; false when nothing could be asked.
bool MXRequestAnimationPayload(const MXProjectData_Core_Raw_AnimationClip& clip);
