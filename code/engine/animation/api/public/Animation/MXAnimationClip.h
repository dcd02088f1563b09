// Clip instances: sample one clip's baked frames into a pose. Each instance builds its own skeleton over
// the clip's skeleton data; the clip data must outlive the instance.
#pragma once

#include "Animation/MXAnimationData.h"

class MXSkeleton;
class MXSkeletonPose;

class MXAnimationClip
{
public:
    virtual ~MXAnimationClip() = default;
    virtual const char* GetName() const = 0;
    // Writes the clip at the time (seconds) into the pose's local space.
    virtual void Sample(MXSkeletonPose& pose, float time) = 0;
    virtual float GetLength() const = 0;
    virtual const MXSkeleton* GetSkeleton() const = 0;
    virtual const MXAABB& GetBoundingBox() const = 0;
};

class MXAnimationClipRaw final : public MXAnimationClip
{
public:
    // Null data is allowed (with a warning): no skeleton, empty name, length 0, sampling shows the bind pose.
    explicit MXAnimationClipRaw(MXProjectData_Core_Raw_AnimationClip* data);
    ~MXAnimationClipRaw() override;
    MXAnimationClipRaw(const MXAnimationClipRaw&) = delete;
    MXAnimationClipRaw& operator=(const MXAnimationClipRaw&) = delete;

    const char* GetName() const override;
    void Sample(MXSkeletonPose& pose, float time) override;
    float GetLength() const override;
    const MXSkeleton* GetSkeleton() const override { return m_pSkeleton; }
    const MXAABB& GetBoundingBox() const override;

    const MXProjectData_Core_Raw_AnimationClip* GetData() const { return m_pData; }

private:
    MXProjectData_Core_Raw_AnimationClip* m_pData;
    MXSkeleton* m_pSkeleton = nullptr;
};

// The two frames a time falls between and the fraction from the first to the second: frames are spaced
// evenly over the length, the last one is held for the final 1/n, and no time (negative, past the end,
// NaN) or length (0, negative) reaches outside [0, n - 1]. A length <= 0 reads as a one-frame clip.
struct tClipFrames
{
    uint32_t m_ulFirst = 0;
    uint32_t m_ulSecond = 0;
    float m_fFraction = 0.0f;
};
tClipFrames MXGetClipFrames(float time, float length, uint32_t frameCount);
