/*
 * Describes raw skeletons, clips and keyframe payloads to the reflection system, frees what they
 * own, and checks them before use. The validators first put ownership right, so that even a
 * refused object can be destroyed without freeing a bone or keyframe twice, and then test
 * structure and numbers, warning with the resource name at the first failure. Validating a clip
 * validates its skeleton too, and a payload is measured against the skeleton of its clip.
 * Keyframes live apart from the clip, so a replaceable callback, held in one global, is used to
 * ask for a missing payload.
 */
#include "Animation/MXAnimationData.h"

#include "Animation/MXAnimationInterface.h"
#include "Animation/MXSkeleton.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"

#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <set>

namespace
{
// T must have an MXAABB member called m_bbox. The members are added through the builder because a
// dotted name is no direct member of T; each offset is that of the box in T plus that of the
// vector in the box.
template <typename T> void DeclareBox(MXReflectedTypeDeclaration<T>& declaration)
{
    // The box is stored as two plain vectors under dotted names.
    const uint32_t box = static_cast<uint32_t>(MXGetMemberOffset<T>(&T::m_bbox));
    declaration.GetBuilder().AddMember(REFLECTED_VECTOR3, 0, nullptr, "m_bbox.m_vMin",
                                       box + static_cast<uint32_t>(offsetof(MXAABB, m_vMin)),
                                       sizeof(MXVector3), nullptr);
    declaration.GetBuilder().AddMember(REFLECTED_VECTOR3, 0, nullptr, "m_bbox.m_vMax",
                                       box + static_cast<uint32_t>(offsetof(MXAABB, m_vMax)),
                                       sizeof(MXVector3), nullptr);
}

bool IsFinite(const MXVector4& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}
bool IsFinite(const MXVector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Cuts second and later mentions of one object from an owning list, so it is freed once.
template <typename T> uint32_t CutRepeats(MXArray<T*>& list)
{
    // For the list A, B, A the result is A, B, null and a return value of 1. Null entries are
    // passed over and not counted, and the list keeps its length, so the other positions do not
    // shift.
    std::set<const T*> seen;
    uint32_t cuts = 0;
    for (T*& entry : list)
        if (entry && !seen.insert(entry).second)
        {
            entry = nullptr;
            ++cuts;
        }
    return cuts;
}

// Formats and logs the reason for a refusal. Refuse returns false, so a validator can log and
// leave in one return statement. Both strings are kept as plain pointers and must outlive the
// object.
class tRefusal
{
public:
    tRefusal(const char* what, const char* resourceName)
        : m_szWhat(what), m_szResource(resourceName ? resourceName : "")
    {
    }
    // Checked like printf, so a reason without arguments is no format of unknown origin.
    [[gnu::format(printf, 2, 3)]] bool Refuse(const char* format, ...)
    {
        // vsnprintf cuts longer reasons to 255 characters plus the terminator, so a long bone name
        // shortens the message and cannot overrun the buffer.
        char reason[256];
        va_list args;
        va_start(args, format);
        std::vsnprintf(reason, sizeof(reason), format, args);
        va_end(args);
        MXWarningOn("Animation", "%s '%s' refused: %s", m_szWhat, m_szResource, reason);
        return false;
    }

private:
    const char* m_szWhat;
    const char* m_szResource;
};

// Shared by all clips. While it is null, MXRequestAnimationPayload returns false and nothing is
// requested.
MXAnimationPayloadRequest g_pfnPayloadRequest = nullptr;
} // namespace

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_AnimationSkeletonBone, declaration)
{
    declaration.TypeAttribute<MXAttribute_Icon>("icon_animation_bone");
    MX_MEMBER(declaration, m_strName).With<MXAttribute_DisplayNameFromMember>("%s");
    MX_MEMBER(declaration, m_ulBoneIndex);
    MX_MEMBER(declaration, m_quatLocalOrientation);
    MX_MEMBER(declaration, m_vLocalTranslation);
    MX_MEMBER(declaration, m_quatInvObjOrientation);
    MX_MEMBER(declaration, m_vInvObjTranslation);
    // The skeleton's bone list owns every bone, parents included. Treating this link as owning too
    // would free a parent once for the list and again for each child.
    MX_MEMBER(declaration, m_pParentBone).With<MXAttribute_MemberDataNotOwned>();
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_AnimationSkeleton, declaration)
{
    MX_MEMBER(declaration, m_strName)
        .With<MXAttribute_XRefKey>()
        .With<MXAttribute_DisplayName>("Skeleton name");
    MX_MEMBER(declaration, m_XRefGUID).With<MXAttribute_XRefKey>();
    MX_MEMBER(declaration, m_ulLocalIndex)
        .With<MXAttribute_XRefKey>()
        .With<MXAttribute_NoSerialize>()
        .With<MXAttribute_ReadOnly>()
        .With<MXAttribute_HideInPropertyGrid>();
    MX_MEMBER(declaration, m_apBones).With<MXAttribute_DisplayName>("Bones");
    DeclareBox(declaration);
}

MXProjectData_Core_Raw_AnimationSkeleton::~MXProjectData_Core_Raw_AnimationSkeleton()
{
    // The run-time skeleton is not among the reflected members above, yet it belongs to this
    // object and goes with it. Deleting null is harmless, both here and for bones that validation
    // cut from the list.
    delete m_pRunSkeleton;
    for (MXProjectData_Core_Raw_AnimationSkeletonBone* bone : m_apBones)
        delete bone;
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_AnimationClip_Keyframe, declaration)
{
    MX_MEMBER(declaration, m_aLocalPositionTrack);
    MX_MEMBER(declaration, m_aLocalOrienationTrack);
    MX_MEMBER(declaration, m_aLocalScaleTrack);
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_AnimationClip_Payload, declaration)
{
    MX_MEMBER(declaration, m_ulBakedFramerate);
    MX_MEMBER(declaration, m_aKeysFrame);
}

MXProjectData_Core_Raw_AnimationClip_Payload::~MXProjectData_Core_Raw_AnimationClip_Payload()
{
    for (MXProjectData_Core_Raw_AnimationClip_Keyframe* keyframe : m_aKeysFrame)
        delete keyframe;
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_AnimationClip, declaration)
{
    using tClass = MXProjectData_Core_Raw_AnimationClip;
    declaration.TypeAttribute<MXAttribute_Network>();
    declaration.TypeAttribute<MXAttribute_Editor>("MXToolComponent_RenderView");
    declaration.TypeAttribute<MXAttribute_Icon>("icon_animation");
    MX_MEMBER(declaration, m_strName).With<MXAttribute_XRefKey>().With<MXAttribute_SetFromResourceName>();
    MX_MEMBER(declaration, m_XRefGUID).With<MXAttribute_XRefKey>().With<MXAttribute_SetFromResourceName>();
    MX_MEMBER(declaration, m_ulLocalIndex)
        .With<MXAttribute_XRefKey>()
        .With<MXAttribute_NoSerialize>()
        .With<MXAttribute_ReadOnly>()
        .With<MXAttribute_HideInPropertyGrid>();
    // Owned: a clip's archive carries the skeleton it was baked for.
    MX_MEMBER(declaration, m_pSkeleton);
    DeclareBox(declaration);
    MX_MEMBER(declaration, m_fAnimLength);
    // Neither this pointer nor m_pRunResource is freed by the clip's destructor. The payload
    // pointer stays null until the keyframes are there, and m_pRunResource is the handle passed on
    // when they are requested.
    declaration.Member(&tClass::m_pPayloadData, "m_pPayloadData", REFLECTED_OPAQUE_POINTER)
        .With<MXAttribute_SetPayloadHandle>();
    declaration.Member(&tClass::m_pRunResource, "m_pRunResource", REFLECTED_OPAQUE_POINTER)
        .With<MXAttribute_SetResourceHandle>();
    declaration
        .Pointer(&tClass::m_pPreviewModel, "m_pPreviewModel",
                 MXForwardDeclareReflectedDataType("MXProjectData_Core_Raw_RenderShapeMesh"))
        .With<MXAttribute_HideVirtualNode>()
        .With<MXAttribute_ColumnDropDownEditor>("m_strName", "", "", 1)
        .With<MXAttribute_XRef>();
    MX_MEMBER(declaration, m_fPreviewSpeed);
    MX_MEMBER(declaration, m_bDrawSkeleton);
}

MXProjectData_Core_Raw_AnimationClip::~MXProjectData_Core_Raw_AnimationClip()
{
    // The animation interface is told first, while the address still identifies this clip, so that
    // it can drop cached pointers to it. There may be no interface instance, in which case there
    // is nobody to tell.
    if (MXAnimationInterface* animation = MXAnimationInterface::GetInstance())
        animation->OnClipDataDestroyed(this);
    delete m_pSkeleton;
}

// Parents that are not bones of the skeleton came with the archive and belong to no one (a parent pointer
// does not own): they are unlinked and freed, and their number returned.
uint32_t ReleaseForeignParents(MXProjectData_Core_Raw_AnimationSkeleton& skeleton)
{
    const std::set<const MXProjectData_Core_Raw_AnimationSkeletonBone*> listed(skeleton.m_apBones.begin(),
                                                                               skeleton.m_apBones.end());
    std::set<MXProjectData_Core_Raw_AnimationSkeletonBone*> foreign;
    // The walk starts from the listed bones and follows parent links through unlisted ones. If
    // listed bone B has parent X, X has parent Y, and neither X nor Y is listed, both are
    // collected, B loses its parent and the result is 2.
    std::vector<MXProjectData_Core_Raw_AnimationSkeletonBone*> work(skeleton.m_apBones.begin(),
                                                                    skeleton.m_apBones.end());
    while (!work.empty())
    {
        MXProjectData_Core_Raw_AnimationSkeletonBone* bone = work.back();
        work.pop_back();
        MXProjectData_Core_Raw_AnimationSkeletonBone* parent = bone ? bone->m_pParentBone : nullptr;
        // A parent is queued only when newly inserted, so a loop among unlisted bones ends and a
        // parent shared by several children is freed once.
        if (parent && !listed.count(parent) && foreign.insert(parent).second)
            work.push_back(parent);
    }
    // The links are cut before the bones are deleted; otherwise listed bones would keep pointers
    // to freed memory. Unlisted bones need no unlinking, as they are all about to go.
    for (MXProjectData_Core_Raw_AnimationSkeletonBone* bone : skeleton.m_apBones)
        if (bone && foreign.count(bone->m_pParentBone))
            bone->m_pParentBone = nullptr;
    for (MXProjectData_Core_Raw_AnimationSkeletonBone* bone : foreign)
        delete bone;
    return static_cast<uint32_t>(foreign.size());
}

// Returns true when the skeleton can be used as it stands. The skeleton may be changed even when
// the answer is false: repeated entries become null and links to unlisted parents are removed.
bool MXValidateAnimationSkeleton(MXProjectData_Core_Raw_AnimationSkeleton& skeleton, const char* resourceName)
{
    tRefusal check("Animation skeleton", resourceName);
    const uint32_t repeats = CutRepeats(skeleton.m_apBones);
    // Both repairs run before either is reported. Returning after the first would leave unlisted
    // parents unfreed and still linked.
    const uint32_t foreign = ReleaseForeignParents(skeleton);
    if (repeats)
        return check.Refuse("%u bones are listed more than once", repeats);
    if (foreign)
        return check.Refuse("%u parents are not bones of the skeleton", foreign);
    const std::size_t count = skeleton.m_apBones.size();
    if (count > MX_MAX_SKELETON_BONES)
        return check.Refuse("%zu bones, at most %u are supported", count, MX_MAX_SKELETON_BONES);
    for (std::size_t i = 0; i < count; ++i)
    {
        const MXProjectData_Core_Raw_AnimationSkeletonBone* bone = skeleton.m_apBones[i];
        if (!bone)
            return check.Refuse("bone %zu is missing", i);
        // A bone's stored index must equal its position in the list, so either one can be used to
        // look it up.
        if (bone->m_ulBoneIndex != i)
            return check.Refuse("bone %zu ('%s') says it has index %u", i, bone->m_strName.c_str(),
                                bone->m_ulBoneIndex);
        if (!IsFinite(bone->m_quatLocalOrientation) || !IsFinite(bone->m_vLocalTranslation) ||
            !IsFinite(bone->m_quatInvObjOrientation) || !IsFinite(bone->m_vInvObjTranslation))
            return check.Refuse("bone '%s' has a transform that is not finite", bone->m_strName.c_str());
        if (const MXProjectData_Core_Raw_AnimationSkeletonBone* parent = bone->m_pParentBone)
        {
            // Poses rebuild model space in index order, so a parent must come first.
            std::size_t p = 0;
            // Unlisted parents are already gone, so a parent not found among the earlier bones is
            // a later one or the bone itself. If bone 1 names bone 2 as parent, p stops at 1,
            // equal to i, and the skeleton is refused. This also rules out loops.
            while (p < i && skeleton.m_apBones[p] != parent)
                ++p;
            if (p == i)
                return check.Refuse("bone '%s' comes before its parent", bone->m_strName.c_str());
        }
    }
    return true;
}

// A clip without a skeleton passes this step. The length need only be finite: zero and negative
// values are accepted here, and MXGetClipFrames handles them by returning its default frames.
bool MXValidateAnimationClip(MXProjectData_Core_Raw_AnimationClip& clip, const char* resourceName)
{
    tRefusal check("Animation clip", resourceName);
    // The skeleton's own checks name the resource; a refused one is not kept.
    if (clip.m_pSkeleton && !MXValidateAnimationSkeleton(*clip.m_pSkeleton, resourceName))
        return false;
    if (!std::isfinite(clip.m_fAnimLength))
        return check.Refuse("its length is not finite");
    if (!std::isfinite(clip.m_fPreviewSpeed))
        return check.Refuse("its preview speed is not finite");
    return true;
}

bool MXValidateAnimationClipPayload(MXProjectData_Core_Raw_AnimationClip_Payload& payload,
                                    const MXProjectData_Core_Raw_AnimationClip* clip,
                                    const char* resourceName)
{
    tRefusal check("Animation clip payload", resourceName);
    // The repeated entries are already null when this returns, so the payload's destructor deletes
    // each keyframe once.
    if (const uint32_t cuts = CutRepeats(payload.m_aKeysFrame))
        return check.Refuse("%u keyframes are listed more than once", cuts);
    // Without a clip or skeleton to compare with, the general bone limit is the bound. A keyframe
    // may carry fewer bones than the skeleton, but not more. A payload with no keyframes at all
    // passes, and Sample answers that with the bind pose.
    const std::size_t bones =
        clip && clip->m_pSkeleton ? clip->m_pSkeleton->m_apBones.size() : MX_MAX_SKELETON_BONES;
    for (std::size_t k = 0; k < payload.m_aKeysFrame.size(); ++k)
    {
        const MXProjectData_Core_Raw_AnimationClip_Keyframe* keyframe = payload.m_aKeysFrame[k];
        if (!keyframe)
            return check.Refuse("keyframe %zu is missing", k);
        // The orientation count sets the size of the keyframe. Positions must match it exactly,
        // while scales may match it or be absent altogether.
        const std::size_t orientations = keyframe->m_aLocalOrienationTrack.size();
        if (keyframe->m_aLocalPositionTrack.size() != orientations)
            return check.Refuse("keyframe %zu has %zu positions for %zu orientations", k,
                                keyframe->m_aLocalPositionTrack.size(), orientations);
        if (!keyframe->m_aLocalScaleTrack.empty() && keyframe->m_aLocalScaleTrack.size() != orientations)
            return check.Refuse("keyframe %zu has %zu scales for %zu orientations", k,
                                keyframe->m_aLocalScaleTrack.size(), orientations);
        if (orientations > bones)
            return check.Refuse("keyframe %zu has %zu bones, the skeleton %zu", k, orientations, bones);
        // The size checks above make index j valid in every track read here; the scale track is
        // read only when it is not empty.
        for (std::size_t j = 0; j < orientations; ++j)
            if (!IsFinite(keyframe->m_aLocalPositionTrack[j]) ||
                !IsFinite(keyframe->m_aLocalOrienationTrack[j]) ||
                (!keyframe->m_aLocalScaleTrack.empty() && !std::isfinite(keyframe->m_aLocalScaleTrack[j])))
                return check.Refuse("keyframe %zu has a value that is not finite for bone %zu", k, j);
    }
    return true;
}

// Returns the previous callback so that a caller can put it back later. Passing null turns
// requests off.
MXAnimationPayloadRequest MXSetAnimationPayloadRequest(MXAnimationPayloadRequest request)
{
    const MXAnimationPayloadRequest before = g_pfnPayloadRequest;
    g_pfnPayloadRequest = request;
    return before;
}

// True means that the request was handed to the callback, not that the keyframes have arrived.
// Callers must look at m_pPayloadData again later. Nothing is remembered here, so repeated calls
// for one clip repeat the request.
bool MXRequestAnimationPayload(const MXProjectData_Core_Raw_AnimationClip& clip)
{
    if (!clip.m_pRunResource || !g_pfnPayloadRequest)
        return false;
    g_pfnPayloadRequest(clip.m_pRunResource);
    return true;
}
