/*
 * Creates clips, skeletons and graphs from raw data, and reads the root motion of a clip directly
 * from its keyframes. Clips are looked up by name, where a redirect can first rewrite the name to
 * pick a variant. Successful lookups are cached as raw pointers, so OnClipDataDestroyed must run
 * before clip data disappears. The function at the end requests the module's types so that they
 * are set up.
 */
#include "Animation/MXAnimationProcessMX.h"

#include "AnimGraph/MXAnimGraphImpl.h"
#include "Animation/MXAnimTask.h"
#include "Animation/MXAnimTask_Directional.h"
#include "Animation/MXAnimTask_Ragdoll.h"
#include "Animation/MXAnimationClip.h"
#include "Animation/MXAnimationData.h"
#include "Animation/MXSkeleton.h"
#include "Animation/MXSkeletonPose.h"
#include "Foundation/MXSharedMemoryPtr.h"

#include <algorithm>
#include <cmath>

MX_IMPLEMENT_TYPE(MXAnimationProcessMX, MXProcess)

std::string MXBuildRedirectedClipName(const std::string& name, const MXAnimRedirectInterface& redirect)
{
    // With pattern _A, replacement _B, prefix x_ and postfix _low, the name hero\run_A becomes
    // hero\x_run_B_low. Null texts count as empty.
    std::string out = name;
    const std::string pattern = redirect.GetReplacementPattern() ? redirect.GetReplacementPattern() : "";
    if (!pattern.empty())
    {
        // Only the first occurrence is replaced. An empty pattern is skipped above, because find
        // would match it at position 0 and insert the replacement there.
        const std::size_t at = out.find(pattern);
        if (at != std::string::npos)
            out.replace(at, pattern.size(),
                        redirect.GetReplacementText() ? redirect.GetReplacementText() : "");
    }
    const char* prefix = redirect.GetPrefixText();
    if (prefix && *prefix)
    {
        const std::size_t slash = out.rfind('\\');
        // The prefix goes in front of the last path component, or of the whole name when it has no
        // backslash.
        out.insert(slash == std::string::npos ? 0 : slash + 1, prefix);
    }
    if (const char* postfix = redirect.GetPostfixText())
        out += postfix;
    return out;
}

MXAnimationProcessMX::MXAnimationProcessMX()
{
    MXSkeletalTransformPageCache::GetInstance();
}

MXAnimationProcessMX::~MXAnimationProcessMX()
{
    m_ClipCache.clear();
}

MXProjectData_Core_Raw_AnimationClip* MXAnimationProcessMX::FindClipData(const std::string& name)
{
    // While this flag is set the cache is neither read nor filled, and every call searches by
    // name.
    if (MXGetGlobalInfoFlag())
        return MXProjectData_Core_Raw_AnimationClip::FindByName(name.c_str());
    if (auto it = m_ClipCache.find(name); it != m_ClipCache.end())
        return it->second;
    MXProjectData_Core_Raw_AnimationClip* found =
        MXProjectData_Core_Raw_AnimationClip::FindByName(name.c_str());
    // Failed lookups are not stored, so a clip that becomes available later can still be found
    // under the same name.
    if (found)
        m_ClipCache.emplace(name, found);
    return found;
}

MXAnimationClip* MXAnimationProcessMX::CreateAnimationClip(MXProjectData_Core_Raw_AnimationClip* data,
                                                           const MXAnimRedirectInterface* redirect)
{
    // The redirected clip is optional: when none exists under the new name, the original data is
    // used. Null data still gives a clip object, one without data, whereas
    // CreateAnimationClipByName returns null if nothing is found.
    if (redirect && data)
        if (MXProjectData_Core_Raw_AnimationClip* found =
                FindClipData(MXBuildRedirectedClipName(data->m_strName, *redirect)))
            data = found;
    return new MXAnimationClipRaw(data);
}

MXAnimationClip* MXAnimationProcessMX::CreateAnimationClipByName(const char* name)
{
    MXProjectData_Core_Raw_AnimationClip* data = name ? FindClipData(name) : nullptr;
    return data ? new MXAnimationClipRaw(data) : nullptr;
}

MXSkeleton* MXAnimationProcessMX::CreateSkeleton(const MXProjectData_Core_Raw_AnimationSkeleton* data)
{
    return data ? new MXSkeletonMX(data) : nullptr;
}

// Returns the transform of bone 0 at the given time. Both outputs are written only when the result
// is true; a false result may simply mean that the payload is still missing, in which case it has
// been requested and a later call can succeed.
bool MXAnimationProcessMX::SampleRootTransform(MXVector3* position, MXQuaternion* rotation,
                                               MXProjectData_Core_Raw_AnimationClip* data, float time)
{
    if (!data || !position || !rotation)
        return false;
    const MXProjectData_Core_Raw_AnimationClip_Payload* payload = data->m_pPayloadData;
    if (!payload)
    {
        MXRequestAnimationPayload(*data);
        return false;
    }
    const auto count = static_cast<uint32_t>(payload->m_aKeysFrame.size());
    if (count == 0)
        return false;
    // Same frame choice as sampling, so the root and the pose agree.
    const float length = data->m_fAnimLength;
    const float clamped = length > 0.0f && time > 0.0f ? std::min(time, length) : 0.0f; // NaN reads as 0
    tClipFrames frames;
    if (length > 0.0f && count > 1)
    {
        // With 5 keys, length 2 and time 0.75, s is 1.5, giving keys 1 and 2 and fraction 0.5. At
        // time 2, s is 4 and both indices are 4, so the last key is used alone.
        const float s = (clamped / length) * static_cast<float>(count - 1);
        // s is NaN when time and length are both infinite; it is replaced before the cast, since
        // converting NaN to an integer is undefined.
        frames.m_ulFirst = std::min(static_cast<uint32_t>(std::floor(std::isnan(s) ? 0.0f : s)), count - 1);
        frames.m_ulSecond = std::min(frames.m_ulFirst + 1, count - 1);
        frames.m_fFraction = std::clamp(s - static_cast<float>(frames.m_ulFirst), 0.0f, 1.0f);
    }
    const MXProjectData_Core_Raw_AnimationClip_Keyframe* a = payload->m_aKeysFrame[frames.m_ulFirst];
    const MXProjectData_Core_Raw_AnimationClip_Keyframe* b = payload->m_aKeysFrame[frames.m_ulSecond];
    // Both keys must carry bone 0, not only the first.
    for (const MXProjectData_Core_Raw_AnimationClip_Keyframe* key : {a, b})
        if (!key || key->m_aLocalPositionTrack.empty() || key->m_aLocalOrienationTrack.empty())
            return false;
    const MXVector4& pa = a->m_aLocalPositionTrack[0];
    const MXVector4& pb = b->m_aLocalPositionTrack[0];
    // Positions are mixed linearly, so 2 and 6 with fraction 0.25 give 3; their w is ignored.
    // Rotations go through Slerp, which follows the arc between the two orientations.
    const float f = frames.m_fFraction;
    *position = MXVector3(pa.x + (pb.x - pa.x) * f, pa.y + (pb.y - pa.y) * f, pa.z + (pb.z - pa.z) * f);
    const MXVector4& qa = a->m_aLocalOrienationTrack[0];
    const MXVector4& qb = b->m_aLocalOrienationTrack[0];
    MXQuaternion::Slerp(*rotation, MXQuaternion(qa.x, qa.y, qa.z, qa.w), MXQuaternion(qb.x, qb.y, qb.z, qb.w),
                        f);
    return true;
}

MXAnimGraph* MXAnimationProcessMX::CreateAnimGraph(MXProjectData_Core_Raw_AnimationGraph* data, MXActorEntry* owner)
{
    return data ? new MXAnimGraphImpl(data, owner) : nullptr;
}

void MXAnimationProcessMX::OnClipDataDestroyed(const MXProjectData_Core_Raw_AnimationClip* data)
{
    // Entries are matched by address, not by name, so the clip is dropped whatever name it was
    // cached under, and its data is not read. This matters because the call comes from the clip's
    // destructor.
    std::erase_if(m_ClipCache, [data](const auto& entry) { return entry.second == data; });
}

void MXRegisterAnimationTypes()
{
    // The results of these calls are not used; each is made so that the type behind it gets set
    // up.
    MXAnimationProcessMX::GetStaticType();
    MXProjectData_Core_Raw_AnimationSkeletonBone::GetReflectedDataType();
    MXProjectData_Core_Raw_AnimationSkeleton::GetReflectedDataType();
    MXProjectData_Core_Raw_AnimationClip_Keyframe::GetReflectedDataType();
    MXProjectData_Core_Raw_AnimationClip_Payload::GetReflectedDataType();
    MXProjectData_Core_Raw_AnimationClip::GetReflectedDataType();
    MXTouchDirectionalAnimationTypes();
    MXTouchRagdollAnimationTypes();
    MXTouchAnimationTypes();
}
