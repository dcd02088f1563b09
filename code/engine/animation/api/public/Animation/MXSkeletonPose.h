// Skeleton poses: one transform per bone in two spaces, relative to the parent (local) and to the
// skeleton's object (model), each rebuilt from the other only when it is read after the other was written.
// Transforms live in pages of eight from one process-wide pool, so temporary poses stay off the heap.
// A pose has no lock: one thread writes it at a time, and a read of a stale space writes it.
#pragma once

#include "Animation/MXAnimationData.h"
#include "Foundation/MXCriticalSection.h"
#include "Geometry/MXQuaternion.h"
#include "Geometry/MXVector3.h"
#include "Geometry/MXVector4.h"

#include <cstdint>
#include <vector>

class MXSkeleton;
class MXSkeletonPose;

// The side of a skinned-mesh result (a renderer object, above this module) that the pose it is skinned from
// sees: a pose that goes first tells each result still attached to it. Main thread.
class MXSkeletonPoseListener
{
public:
    virtual void OnSkeletonPoseDestroyed(MXSkeletonPose* pose) = 0;

protected:
    ~MXSkeletonPoseListener() = default;
};

enum eTransformSpace : int32_t
{
    TRANSFORMSPACE_MODEL = 0,
    TRANSFORMSPACE_LOCAL = 1,
};

struct alignas(16) MXSkeletalTransform
{
    MXSkeletalTransform() { SetIdentity(); }
    void SetIdentity()
    {
        m_qRotation = MXQuaternion(0.0f, 0.0f, 0.0f, 1.0f);
        m_vPosition = MXVector3(0.0f, 0.0f, 0.0f);
        m_fScale = 1.0f;
        m_bHeld = false;
    }

    MXQuaternion m_qRotation;
    MXVector3 m_vPosition;
    float m_fScale; // directly after the position: a 4-float load of the position carries it
    bool m_bHeld;   // written by this pose; otherwise the base pose answers
};

inline constexpr uint32_t MX_TRANSFORMS_PER_PAGE = 8;

struct alignas(16) MXSkeletalTransformPage
{
    MXSkeletalTransform m_aTransforms[MX_TRANSFORMS_PER_PAGE];
    MXSkeletalTransformPage* m_pNext = nullptr;
};

class MXSkeletalTransformPageCache
{
public:
    static constexpr uint32_t kInitialPages = 30000;

    // Made on the first call (no lock: the animation process makes it during start-up); lives to the end.
    static MXSkeletalTransformPageCache* GetInstance();

    // Identity transforms, null link.
    MXSkeletalTransformPage* AllocatePage();
    void FreePage(MXSkeletalTransformPage* page);
    // Frees what the head holds, then links ceil(count / 8) new pages to it; 0 leaves it null.
    void AllocatePageChain(MXSkeletalTransformPage*& head, uint32_t boneCount);
    void FreePageChain(MXSkeletalTransformPage*& head);
    void ResetPageChain(MXSkeletalTransformPage* head);

    uint32_t GetPagesInUse();
    uint32_t GetPeakPages();

private:
    MXSkeletalTransformPageCache();
    ~MXSkeletalTransformPageCache();

    uint32_t m_ulPeak = 0;
    uint32_t m_ulInUse = 0;
    MXSkeletalTransformPage* m_pFreeList = nullptr;
    MXCriticalSection m_Lock;
    // The first kInitialPages pages are one block, used from its start as pages are first needed; pages
    // past it come one by one.
    MXSkeletalTransformPage* m_pSlab = nullptr;
    uint32_t m_ulSlabUsed = 0;
};

class MXSkeletonPoseInterface
{
public:
    virtual ~MXSkeletonPoseInterface() = default;
    virtual uint32_t ResetToBindPose() = 0;
    virtual void GetBoneTransform(uint32_t boneIndex, eTransformSpace space, MXVector3& position,
                                  MXQuaternion& rotation, float& scale) = 0;
    virtual void CopyFrom(MXSkeletonPose* other) = 0;
    virtual void SetSkeleton(const MXSkeleton* skeleton) = 0;
    virtual const MXSkeleton* GetSkeleton() const = 0;
    // Per bone: the position with the scale in its fourth lane, the rotation, the scale. No base pose.
    virtual void GetBoneTransformsPacked(eTransformSpace space, MXVector4* positions, MXQuaternion* rotations,
                                         float* scales) = 0;
    // Per bone: the position in a 4-float slot (three written), the rotation, the scale.
    virtual void GetBoneTransforms(eTransformSpace space, MXVector4* positions, MXQuaternion* rotations,
                                   float* scales) = 0;
};

class MXSkeletonPose : public MXSkeletonPoseInterface
{
public:
    // Both may be null; no pages are taken until the first write.
    explicit MXSkeletonPose(const MXSkeleton* skeleton = nullptr,
                            MXSkeletonPoseInterface* basePose = nullptr);
    ~MXSkeletonPose() override;
    MXSkeletonPose(const MXSkeletonPose&) = delete;
    MXSkeletonPose& operator=(const MXSkeletonPose&) = delete;

    // Results skinned from this pose add and remove themselves; main thread. Adding twice keeps one entry.
    void AddSkinnedMeshResult(MXSkeletonPoseListener* result);
    void RemoveSkinnedMeshResult(MXSkeletonPoseListener* result);
    const std::vector<MXSkeletonPoseListener*>& GetSkinnedMeshResults() const
    {
        return m_apSkinnedMeshResults;
    }

    uint32_t ResetToBindPose() override;
    void GetBoneTransform(uint32_t boneIndex, eTransformSpace space, MXVector3& position,
                          MXQuaternion& rotation, float& scale) override;
    void CopyFrom(MXSkeletonPose* other) override;
    void SetSkeleton(const MXSkeleton* skeleton) override;
    const MXSkeleton* GetSkeleton() const override { return m_pSkeleton; }
    void GetBoneTransformsPacked(eTransformSpace space, MXVector4* positions, MXQuaternion* rotations,
                                 float* scales) override;
    void GetBoneTransforms(eTransformSpace space, MXVector4* positions, MXQuaternion* rotations,
                           float* scales) override;
    virtual bool IsValid() const { return m_pSkeleton && m_bPagesAllocated; }

    // Indices not below the bone count are ignored.
    void SetBoneTransform(uint32_t boneIndex, eTransformSpace space, const MXVector3& position,
                          const MXQuaternion& rotation, float scale);
    void EnsureCached(eTransformSpace space);
    // Local transforms move towards the other pose's by t (slerp, lerp, lerp), page by page.
    void BlendTowards(MXSkeletonPose& other, float t);
    // Writes bones 0 .. track length - 1 in local space.
    void ApplyKeyframe(const MXProjectData_Core_Raw_AnimationClip_Keyframe& keyframe);
    void ResetToIdentity();
    void GetBoneModelTransform(uint32_t boneIndex, MXVector3& position, MXQuaternion& rotation, float& scale);
    // The model transform placed by the object transform; the scale output is the object's scale.
    void GetBoneWorldTransform(uint32_t boneIndex, MXVector3& position, MXQuaternion& rotation, float& scale,
                               const MXSkeletalTransform& object);

    uint32_t GetBoneCount() const { return m_ulBoneCount; }
    MXSkeletonPoseInterface* GetBasePose() const { return m_pBasePose; }

private:
    struct tSpace
    {
        MXSkeletalTransformPage* m_pHead = nullptr;
        bool m_bStale = false;
    };

    void EnsurePages();
    void FreePages();
    MXSkeletalTransform& Transform(uint32_t boneIndex, eTransformSpace space);
    // Bone i of the other pose's local space, walking down base poses while the bone is not held.
    static const MXSkeletalTransform& HeldLocal(MXSkeletonPose& other, uint32_t boneIndex);

    std::vector<MXSkeletonPoseListener*> m_apSkinnedMeshResults;
    bool m_bPagesAllocated = false;
    MXSkeletonPoseInterface* m_pBasePose;
    tSpace m_aSpaces[2];
    uint32_t m_ulBoneCount = 0;
    const MXSkeleton* m_pSkeleton = nullptr;
};

// The transform of a bone in a chain; fatal when the chain is shorter than the index needs.
MXSkeletalTransform& _GetTransform(uint32_t boneIndex, MXSkeletalTransformPage* head);
