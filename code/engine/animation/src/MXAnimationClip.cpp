/*
 * Plays a raw clip into a skeleton pose. MXGetClipFrames turns a time into two neighbouring
 * keyframes and a fraction; Sample applies the first to the pose and blends towards the second. A
 * clip without data still answers its getters with empty values, and a missing payload is
 * requested while the pose falls back to the bind pose.
 */
#include "Animation/MXAnimationClip.h"

#include "Animation/MXSkeleton.h"
#include "Animation/MXSkeletonPose.h"
#include "Foundation/MXError.h"

#include <cmath>

tClipFrames MXGetClipFrames(float time, float length, uint32_t frameCount)
{
    tClipFrames frames;
    // The negated test also rejects a NaN length. With one frame or none there is nothing to
    // blend, and the default frames are returned.
    if (frameCount <= 1 || !(length > 0.0f))
        return frames;
    const float last = static_cast<float>(frameCount - 1);
    float c = time / length * static_cast<float>(frameCount);
    // Also catches NaN: comparisons with it are false.
    if (!(c > 0.0f))
        c = 0.0f;
    // With 4 frames, length 2 and time 1.25, c is 2.5, giving frames 2 and 3 and fraction 0.5. At
    // time 2, c is 4 and is capped to 3, so the last frame is held with fraction 0.
    const float first = std::floor(std::min(c, last));
    frames.m_ulFirst = static_cast<uint32_t>(first);
    frames.m_ulSecond = std::min(frames.m_ulFirst + 1, frameCount - 1);
    frames.m_fFraction = frames.m_ulSecond == frames.m_ulFirst ? 0.0f : std::min(c - first, 1.0f);
    return frames;
}

MXAnimationClipRaw::MXAnimationClipRaw(MXProjectData_Core_Raw_AnimationClip* data) : m_pData(data)
{
    if (!data)
    {
        MXWarningOn("Animation",
                    "No animation data object passed - possibly caused by missing animation data reference.");
        return;
    }
    // The clip owns this skeleton but not the data, which must outlive it.
    m_pSkeleton = new MXSkeletonMX(data->m_pSkeleton);
}

MXAnimationClipRaw::~MXAnimationClipRaw()
{
    delete m_pSkeleton;
}

const char* MXAnimationClipRaw::GetName() const
{
    return m_pData ? m_pData->m_strName.c_str() : "";
}

float MXAnimationClipRaw::GetLength() const
{
    return m_pData ? m_pData->m_fAnimLength : 0.0f;
}

const MXAABB& MXAnimationClipRaw::GetBoundingBox() const
{
    static const MXAABB s_Empty;
    return m_pData ? m_pData->m_bbox : s_Empty;
}

void MXAnimationClipRaw::Sample(MXSkeletonPose& pose, float time)
{
    if (!m_pData)
    {
        pose.ResetToBindPose();
        return;
    }
    const MXProjectData_Core_Raw_AnimationClip_Payload* payload = m_pData->m_pPayloadData;
    if (!payload)
    {
        // With no resource to request from, the pose is left untouched.
        if (m_pData->m_pRunResource)
        {
            MXRequestAnimationPayload(*m_pData);
            pose.ResetToBindPose();
        }
        return;
    }
    const auto count = static_cast<uint32_t>(payload->m_aKeysFrame.size());
    if (count == 0)
    {
        pose.ResetToBindPose();
        return;
    }
    const tClipFrames frames = MXGetClipFrames(time, m_pData->m_fAnimLength, count);
    const MXProjectData_Core_Raw_AnimationClip_Keyframe* first = payload->m_aKeysFrame[frames.m_ulFirst];
    if (!first)
        return;
    pose.ApplyKeyframe(*first);
    const MXProjectData_Core_Raw_AnimationClip_Keyframe* second = payload->m_aKeysFrame[frames.m_ulSecond];
    if (frames.m_ulSecond == frames.m_ulFirst || !second)
        return;
    // The second key needs a pose of its own, as applying it to the output would overwrite the
    // first.
    MXSkeletonPose next(m_pSkeleton);
    next.ApplyKeyframe(*second);
    pose.BlendTowards(next, frames.m_fFraction);
}
