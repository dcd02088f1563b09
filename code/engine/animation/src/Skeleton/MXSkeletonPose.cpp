/*
 * Stores a skeleton's bone transforms in model and local space, in chains of fixed-size pages
 * drawn from a shared cache. Setting a bone writes one space and marks the other stale;
 * EnsureCached rebuilds the stale space from the other when it is next needed, so both must never
 * be stale at once. Each transform also has a held flag, and single-bone reads pass to the base
 * pose, if there is one, for bones not held. The cache guards its lists and counters with a lock,
 * while a pose has none of its own.
 */
#include "Animation/MXSkeletonPose.h"

#include "Animation/MXSkeleton.h"
#include "Animation/MXSkeletonMapping.h"
#include "Foundation/MXError.h"
#include "MemoryManager/MXMemoryManager.h"

#include <algorithm>
#include <new>

namespace
{
MXSkeletalTransformPageCache* g_pPageCache = nullptr;

// A recycled page still carries old transforms and its free-list link. Clearing the link also
// gives every new chain its null end.
void ResetPage(MXSkeletalTransformPage& page)
{
    for (MXSkeletalTransform& transform : page.m_aTransforms)
        transform.SetIdentity();
    page.m_pNext = nullptr;
}

MXQuaternion ToQuaternion(const MXVector4& v)
{
    return MXQuaternion(v.x, v.y, v.z, v.w);
}
} // namespace

// --- Page cache -------------------------------------------------------------------------------------------

MXSkeletalTransformPageCache* MXSkeletalTransformPageCache::GetInstance()
{
    if (!g_pPageCache)
        g_pPageCache = new MXSkeletalTransformPageCache();
    return g_pPageCache;
}

MXSkeletalTransformPageCache::MXSkeletalTransformPageCache()
{
    // One block for the whole starting pool instead of one allocation per page. Its pages are handed out in
    // order as they are first needed: the block's memory is only touched (and committed) as far as poses
    // ever reach, which at start-up is nowhere.
    void* block = MXMemoryManager::GetInstance()->AllocateSystem(
        static_cast<uint32_t>(kInitialPages * sizeof(MXSkeletalTransformPage)),
        alignof(MXSkeletalTransformPage));
    if (!block)
        MXFatalOn("Animation", "Failed to allocate the skeletal transform page pool");
    // The block is raw memory at this point: a page in it exists only after AllocatePage has
    // constructed it.
    m_pSlab = static_cast<MXSkeletalTransformPage*>(block);
}

// Only pages on the free list are visited, so poses must have given theirs back before this runs.
MXSkeletalTransformPageCache::~MXSkeletalTransformPageCache()
{
    MXMemoryManager* memory = MXMemoryManager::GetInstance();
    while (MXSkeletalTransformPage* page = m_pFreeList)
    {
        m_pFreeList = page->m_pNext;
        // Pages inside the block are not allocations of their own and go with the block below;
        // only pages allocated singly are freed here.
        if (page < m_pSlab || page >= m_pSlab + kInitialPages)
            memory->FreeSystem(page);
    }
    memory->FreeSystem(m_pSlab);
}

// Takes a returned page first, then the next unused page of the block, and only then asks the
// system for one.
MXSkeletalTransformPage* MXSkeletalTransformPageCache::AllocatePage()
{
    MXSkeletalTransformPage* page = nullptr;
    {
        MXScopedLock lock(m_Lock);
        // Counted before the page is found, so a page that comes from the system below is included
        // as well.
        ++m_ulInUse;
        m_ulPeak = std::max(m_ulPeak, m_ulInUse);
        if ((page = m_pFreeList))
            m_pFreeList = page->m_pNext;
        else if (m_ulSlabUsed < kInitialPages)
            page = new (&m_pSlab[m_ulSlabUsed++]) MXSkeletalTransformPage();
    }
    // The system allocation and the reset happen outside the lock; the page belongs to this caller
    // alone by now, so other threads need not wait.
    if (!page)
    {
        void* block = MXMemoryManager::GetInstance()->AllocateSystem(sizeof(MXSkeletalTransformPage),
                                                                     alignof(MXSkeletalTransformPage));
        if (!block)
            MXFatalOn("Animation", "Failed to allocate a skeletal transform page");
        page = new (block) MXSkeletalTransformPage();
    }
    ResetPage(*page);
    return page;
}

// Memory is kept for reuse, not released, whether the page came from the block or from the system.
// The page's link is overwritten, so anyone walking a chain must read the next page before freeing
// this one.
void MXSkeletalTransformPageCache::FreePage(MXSkeletalTransformPage* page)
{
    if (!page)
        return;
    MXScopedLock lock(m_Lock);
    --m_ulInUse;
    page->m_pNext = m_pFreeList;
    m_pFreeList = page;
}

// Replaces whatever chain the head held. The page count is rounded up: if a page held 16
// transforms, 33 bones would need (33 + 15) / 16 = 3 pages. Zero bones leave the head null.
void MXSkeletalTransformPageCache::AllocatePageChain(MXSkeletalTransformPage*& head, uint32_t boneCount)
{
    FreePageChain(head);
    // Points at the pointer to be filled next, first the caller's head and then each page's link,
    // so the first page needs no special case.
    MXSkeletalTransformPage** link = &head;
    for (uint32_t i = 0; i < (boneCount + MX_TRANSFORMS_PER_PAGE - 1) / MX_TRANSFORMS_PER_PAGE; ++i)
    {
        *link = AllocatePage();
        link = &(*link)->m_pNext;
    }
}

void MXSkeletalTransformPageCache::FreePageChain(MXSkeletalTransformPage*& head)
{
    while (MXSkeletalTransformPage* page = head)
    {
        // The head moves on before the page is freed, because FreePage reuses the link. It ends up
        // null, so a second call does nothing.
        head = page->m_pNext;
        FreePage(page);
    }
}

// Resets the transforms only; ResetPage would also clear the links and cut the chain after its
// first page.
void MXSkeletalTransformPageCache::ResetPageChain(MXSkeletalTransformPage* head)
{
    for (MXSkeletalTransformPage* page = head; page; page = page->m_pNext)
        for (MXSkeletalTransform& transform : page->m_aTransforms)
            transform.SetIdentity();
}

uint32_t MXSkeletalTransformPageCache::GetPagesInUse()
{
    MXScopedLock lock(m_Lock);
    return m_ulInUse;
}

uint32_t MXSkeletalTransformPageCache::GetPeakPages()
{
    MXScopedLock lock(m_Lock);
    return m_ulPeak;
}

// The quotient picks the page and the remainder the slot: with 16 transforms to a page, bone 35 is
// slot 3 of the third page. The walk starts at the head each time, so later bones take more steps.
MXSkeletalTransform& _GetTransform(uint32_t boneIndex, MXSkeletalTransformPage* head)
{
    MXSkeletalTransformPage* page = head;
    for (uint32_t i = 0; page && i < boneIndex / MX_TRANSFORMS_PER_PAGE; ++i)
        page = page->m_pNext;
    if (!page)
        MXFatalOn("Animation", "Internal error! Number of bone pages inconsistent with internal bone count");
    return page->m_aTransforms[boneIndex % MX_TRANSFORMS_PER_PAGE];
}

// --- Pose
// ---------------------------------------------------------------------------------------------------

MXSkeletonPose::MXSkeletonPose(const MXSkeleton* skeleton, MXSkeletonPoseInterface* basePose)
    : m_pBasePose(basePose), m_ulBoneCount(skeleton ? skeleton->GetBoneCount() : 0), m_pSkeleton(skeleton)
{
}

MXSkeletonPose::~MXSkeletonPose()
{
    // Each result drops its link, so it never reads a freed pose.
    for (MXSkeletonPoseListener* result : m_apSkinnedMeshResults)
    {
        MXWarning("Skeleton pose was deleted while skinned mesh results are still active");
        // The list is being looped over, so the callback must not call RemoveSkinnedMeshResult on
        // this pose, which would erase from it.
        result->OnSkeletonPoseDestroyed(this);
    }
    m_apSkinnedMeshResults.clear();
    FreePages();
}

// Null and repeated listeners are ignored, so each listener is told once when the pose goes.
void MXSkeletonPose::AddSkinnedMeshResult(MXSkeletonPoseListener* result)
{
    if (result && std::find(m_apSkinnedMeshResults.begin(), m_apSkinnedMeshResults.end(), result) ==
                      m_apSkinnedMeshResults.end())
        m_apSkinnedMeshResults.push_back(result);
}

void MXSkeletonPose::RemoveSkinnedMeshResult(MXSkeletonPoseListener* result)
{
    std::erase(m_apSkinnedMeshResults, result);
}

// Both chains are allocated together, so one flag covers them. Without a skeleton the pose stays
// without pages, and the readers have to cope with that.
void MXSkeletonPose::EnsurePages()
{
    if (m_bPagesAllocated || !m_pSkeleton)
        return;
    MXSkeletalTransformPageCache* cache = MXSkeletalTransformPageCache::GetInstance();
    cache->AllocatePageChain(m_aSpaces[TRANSFORMSPACE_MODEL].m_pHead, m_ulBoneCount);
    cache->AllocatePageChain(m_aSpaces[TRANSFORMSPACE_LOCAL].m_pHead, m_ulBoneCount);
    m_bPagesAllocated = true;
}

// The allocated flag is not touched here; a caller that goes on using the pose must clear it, as
// SetSkeleton does.
void MXSkeletonPose::FreePages()
{
    MXSkeletalTransformPageCache* cache = MXSkeletalTransformPageCache::GetInstance();
    cache->FreePageChain(m_aSpaces[TRANSFORMSPACE_MODEL].m_pHead);
    cache->FreePageChain(m_aSpaces[TRANSFORMSPACE_LOCAL].m_pHead);
}

MXSkeletalTransform& MXSkeletonPose::Transform(uint32_t boneIndex, eTransformSpace space)
{
    return _GetTransform(boneIndex, m_aSpaces[space].m_pHead);
}

void MXSkeletonPose::SetBoneTransform(uint32_t boneIndex, eTransformSpace space, const MXVector3& position,
                                      const MXQuaternion& rotation, float scale)
{
    if (boneIndex >= m_ulBoneCount)
        return;
    EnsurePages();
    // The space being written becomes the only valid one, so it must be current first. If a hand
    // was set in local space and the root is now set in model space, skipping this would lose the
    // hand's change when local space is rebuilt.
    if (m_aSpaces[space].m_bStale)
        EnsureCached(space);
    const eTransformSpace other = space == TRANSFORMSPACE_MODEL ? TRANSFORMSPACE_LOCAL : TRANSFORMSPACE_MODEL;
    m_aSpaces[other].m_bStale = true;
    MXSkeletalTransform& transform = Transform(boneIndex, space);
    transform.m_vPosition = position;
    transform.m_qRotation = rotation;
    transform.m_fScale = scale;
    transform.m_bHeld = true;
    // The flag is kept per space and EnsureCached does not copy it, so it is set in both;
    // otherwise a read in the other space would go to the base pose.
    Transform(boneIndex, other).m_bHeld = true;
}

// Rebuilds one space from the other if it is stale. A pose without pages has nothing to compute
// and only has its flag cleared.
void MXSkeletonPose::EnsureCached(eTransformSpace space)
{
    if (space != TRANSFORMSPACE_MODEL && space != TRANSFORMSPACE_LOCAL)
        MXFatalOn("Animation", "Unknown transform space!");
    if (!m_aSpaces[space].m_bStale)
        return;
    const eTransformSpace other = space == TRANSFORMSPACE_MODEL ? TRANSFORMSPACE_LOCAL : TRANSFORMSPACE_MODEL;
    if (m_aSpaces[other].m_bStale)
        MXWarningOn("Animation", "INTERNAL ERROR - Both spaces were marked as dirty!");
    if (m_bPagesAllocated)
    {
        for (uint32_t i = 0; i < m_ulBoneCount; ++i)
        {
            const MXSkeletonBone* bone = m_pSkeleton->GetBoneByIndex(i);
            const int32_t p = bone ? bone->GetParentIndex() : -1;
            const MXSkeletalTransform& s = Transform(i, other);
            MXSkeletalTransform& d = Transform(i, space);
            // Parents come before their children, so a parent's model transform is already rebuilt.
            if (p < 0 || static_cast<uint32_t>(p) >= i ||
                !m_pSkeleton->GetBoneByIndex(static_cast<uint32_t>(p)))
            {
                // A root has the same transform in both spaces. A bone whose parent is missing or
                // does not come before it is treated as a root too.
                d.m_vPosition = s.m_vPosition;
                d.m_qRotation = s.m_qRotation;
                d.m_fScale = s.m_fScale;
                continue;
            }
            // The parent is read in model space for both directions: it is either the one just
            // rebuilt or part of the source space.
            const MXSkeletalTransform& parent = Transform(static_cast<uint32_t>(p), TRANSFORMSPACE_MODEL);
            if (space == TRANSFORMSPACE_MODEL)
            {
                // With the parent at (10, 0, 0) turned 180 degrees about Z, a child at local (1,
                // 0, 0) lands at (-1, 0, 0) + (10, 0, 0) = (9, 0, 0). The parent's scale
                // multiplies the child's scale but not its offset.
                d.m_vPosition = parent.m_qRotation.RotateVector(s.m_vPosition) + parent.m_vPosition;
                d.m_qRotation = parent.m_qRotation * s.m_qRotation;
                d.m_fScale = parent.m_fScale * s.m_fScale;
            }
            else
            {
                // Undoes the step above: 9 - 10 = -1 turns back to 1. The conjugate is the inverse
                // only for unit rotations, and the parent's scale must not be zero for the
                // division.
                const MXQuaternion inverse = parent.m_qRotation.GetConjugate();
                d.m_vPosition = inverse.RotateVector(s.m_vPosition - parent.m_vPosition);
                d.m_qRotation = inverse * s.m_qRotation;
                d.m_fScale = s.m_fScale / parent.m_fScale;
            }
        }
    }
    m_aSpaces[space].m_bStale = false;
}

// The outputs are left as they were for a bone out of range or a pose without pages, so callers
// should give them starting values.
void MXSkeletonPose::GetBoneTransform(uint32_t boneIndex, eTransformSpace space, MXVector3& position,
                                      MXQuaternion& rotation, float& scale)
{
    if (boneIndex >= m_ulBoneCount || !m_bPagesAllocated)
        return;
    EnsureCached(space);
    const MXSkeletalTransform& transform = Transform(boneIndex, space);
    if (transform.m_bHeld || !m_pBasePose)
    {
        position = transform.m_vPosition;
        rotation = transform.m_qRotation;
        scale = transform.m_fScale;
        return;
    }
    m_pBasePose->GetBoneTransform(boneIndex, space, position, rotation, scale);
}

// The arrays need room for every bone. Without pages the base pose fills them by its own bone
// count, so they must be large enough for that as well.
void MXSkeletonPose::GetBoneTransforms(eTransformSpace space, MXVector4* positions, MXQuaternion* rotations,
                                       float* scales)
{
    EnsureCached(space);
    if (!m_aSpaces[space].m_pHead)
    {
        if (m_pBasePose)
            m_pBasePose->GetBoneTransforms(space, positions, rotations, scales);
        return;
    }
    for (uint32_t i = 0; i < m_ulBoneCount; ++i)
    {
        const MXSkeletalTransform& transform = Transform(i, space);
        // Only x, y and z are written; the w of each position keeps what the caller had there.
        positions[i].x = transform.m_vPosition.x;
        positions[i].y = transform.m_vPosition.y;
        positions[i].z = transform.m_vPosition.z;
        rotations[i] = transform.m_qRotation;
        scales[i] = transform.m_fScale;
    }
}

// Puts the scale into the w of each position as well as into the scale array. A pose without pages
// writes nothing, and the base pose is not asked.
void MXSkeletonPose::GetBoneTransformsPacked(eTransformSpace space, MXVector4* positions,
                                             MXQuaternion* rotations, float* scales)
{
    EnsureCached(space);
    if (!m_aSpaces[space].m_pHead)
        return;
    for (uint32_t i = 0; i < m_ulBoneCount; ++i)
    {
        const MXSkeletalTransform& transform = Transform(i, space);
        positions[i] = MXVector4(transform.m_vPosition, transform.m_fScale);
        rotations[i] = transform.m_qRotation;
        scales[i] = transform.m_fScale;
    }
}

// Returns the bone count, or 0 without a skeleton. The bones are written in local space and become
// held, so the base pose no longer shows through, and model space is rebuilt at the next read.
uint32_t MXSkeletonPose::ResetToBindPose()
{
    if (!m_pSkeleton)
        return 0;
    EnsurePages();
    for (uint32_t i = 0; i < m_ulBoneCount; ++i)
        if (const MXSkeletonBone* bone = m_pSkeleton->GetBoneByIndex(i))
            SetBoneTransform(i, TRANSFORMSPACE_LOCAL, *bone->GetLocalTranslation(),
                             ToQuaternion(*bone->GetLocalOrientation()), 1.0f);
    return m_ulBoneCount;
}

void MXSkeletonPose::SetSkeleton(const MXSkeleton* skeleton)
{
    if (m_pSkeleton)
        FreePages();
    // Cleared before EnsurePages, which would otherwise return early and leave the pose without
    // pages for the new skeleton.
    m_bPagesAllocated = false;
    m_pSkeleton = skeleton;
    m_ulBoneCount = skeleton ? skeleton->GetBoneCount() : 0;
    // New pages hold identity in both spaces, so the two agree and neither needs a rebuild.
    m_aSpaces[0].m_bStale = m_aSpaces[1].m_bStale = false;
    EnsurePages();
}

void MXSkeletonPose::ApplyKeyframe(const MXProjectData_Core_Raw_AnimationClip_Keyframe& keyframe)
{
    const std::size_t count = keyframe.m_aLocalOrienationTrack.size();
    // Loading refuses short tracks; a keyframe built in code still must not be read past its end.
    const std::size_t positions = keyframe.m_aLocalPositionTrack.size();
    // An empty scale track means scale 1 for all bones, while one that is too short ends the loop.
    // With 5 orientations and 4 positions, 3 scales give 3 bones and no scales give 4. Indices
    // past the skeleton's bone count are dropped by SetBoneTransform.
    const bool scaled = !keyframe.m_aLocalScaleTrack.empty();
    for (std::size_t j = 0; j < count && j < positions; ++j)
    {
        if (scaled && j >= keyframe.m_aLocalScaleTrack.size())
            break;
        const MXVector4& p = keyframe.m_aLocalPositionTrack[j];
        SetBoneTransform(static_cast<uint32_t>(j), TRANSFORMSPACE_LOCAL, MXVector3(p.x, p.y, p.z),
                         ToQuaternion(keyframe.m_aLocalOrienationTrack[j]),
                         scaled ? keyframe.m_aLocalScaleTrack[j] : 1.0f);
    }
}

void MXSkeletonPose::BlendTowards(MXSkeletonPose& other, float t)
{
    other.EnsureCached(TRANSFORMSPACE_LOCAL);
    EnsureCached(TRANSFORMSPACE_LOCAL);
    MXSkeletalTransformPage* mine = m_aSpaces[TRANSFORMSPACE_LOCAL].m_pHead;
    const MXSkeletalTransformPage* theirs = other.m_aSpaces[TRANSFORMSPACE_LOCAL].m_pHead;
    for (; mine && theirs; mine = mine->m_pNext, theirs = theirs->m_pNext)
        for (uint32_t slot = 0; slot < MX_TRANSFORMS_PER_PAGE; ++slot)
        {
            MXSkeletalTransform& a = mine->m_aTransforms[slot];
            const MXSkeletalTransform& b = theirs->m_aTransforms[slot];
            MXQuaternion rotation;
            MXQuaternion::Slerp(rotation, a.m_qRotation, b.m_qRotation, t);
            a.m_qRotation = rotation;
            a.m_vPosition = a.m_vPosition + (b.m_vPosition - a.m_vPosition) * t;
            a.m_fScale = a.m_fScale + (b.m_fScale - a.m_fScale) * t;
        }
    m_aSpaces[TRANSFORMSPACE_LOCAL].m_bStale = false;
    // The slots were changed directly and not through SetBoneTransform, so model space has to be
    // marked stale by hand.
    m_aSpaces[TRANSFORMSPACE_MODEL].m_bStale = true;
}

// Follows the base poses until one holds the bone, and otherwise returns the value of the last
// pose reached. The caller must have made the first pose's local space current. The index is used
// unchanged all the way, so the bases must number their bones alike.
const MXSkeletalTransform& MXSkeletonPose::HeldLocal(MXSkeletonPose& other, uint32_t boneIndex)
{
    MXSkeletonPose* source = &other;
    const MXSkeletalTransform* transform =
        &_GetTransform(boneIndex, source->m_aSpaces[TRANSFORMSPACE_LOCAL].m_pHead);
    while (!transform->m_bHeld)
    {
        auto* base = dynamic_cast<MXSkeletonPose*>(source->m_pBasePose);
        // A base of another class, without pages or with too few bones ends the walk, since its
        // transform cannot be read here.
        if (!base || !base->m_bPagesAllocated || boneIndex >= base->m_ulBoneCount)
            break;
        source = base;
        source->EnsureCached(TRANSFORMSPACE_LOCAL);
        transform = &_GetTransform(boneIndex, source->m_aSpaces[TRANSFORMSPACE_LOCAL].m_pHead);
    }
    return *transform;
}

void MXSkeletonPose::CopyFrom(MXSkeletonPose* other)
{
    if (!other)
        return;
    EnsurePages();
    other->EnsureCached(TRANSFORMSPACE_LOCAL);
    if (!other->m_aSpaces[TRANSFORMSPACE_LOCAL].m_pHead)
    {
        // A pose without pages has nothing of its own, so its base is copied in its place; with no
        // such base this pose keeps its transforms.
        if (auto* base = dynamic_cast<MXSkeletonPose*>(other->m_pBasePose))
            CopyFrom(base);
        return;
    }
    if (!m_bPagesAllocated)
        return;
    // Every bone is overwritten below, but this call also clears the local stale flag. Without it
    // both spaces could be stale once model space is marked at the end.
    EnsureCached(TRANSFORMSPACE_LOCAL);
    const std::vector<int32_t>* table =
        other->m_pSkeleton == m_pSkeleton
            ? nullptr
            : MXSkeletonMapping::GetInstance()->GetMapping(m_pSkeleton, other->m_pSkeleton);
    for (uint32_t i = 0; i < m_ulBoneCount; ++i)
    {
        MXSkeletalTransform& d = Transform(i, TRANSFORMSPACE_LOCAL);
        // Without a table the skeletons are the same and indices match. With the table {0, -1, 1},
        // bone 2 copies source bone 1 and bone 1 falls to the bind pose.
        const int32_t source = table ? (i < table->size() ? (*table)[i] : -1) : static_cast<int32_t>(i);
        if (source < 0 || static_cast<uint32_t>(source) >= other->m_ulBoneCount)
        {
            // Bones with no counterpart take this skeleton's own bind pose, so nothing of the
            // earlier pose remains.
            const MXSkeletonBone* bone = m_pSkeleton->GetBoneByIndex(i);
            d.m_vPosition = bone ? *bone->GetLocalTranslation() : MXVector3(0.0f, 0.0f, 0.0f);
            d.m_qRotation =
                bone ? ToQuaternion(*bone->GetLocalOrientation()) : MXQuaternion(0.0f, 0.0f, 0.0f, 1.0f);
            d.m_fScale = 1.0f;
        }
        else
        {
            // Values are looked up through the source's base poses, so the copy no longer depends
            // on them.
            const MXSkeletalTransform& s = HeldLocal(*other, static_cast<uint32_t>(source));
            d.m_vPosition = s.m_vPosition;
            d.m_qRotation = s.m_qRotation;
            d.m_fScale = s.m_fScale;
        }
        d.m_bHeld = true;
        Transform(i, TRANSFORMSPACE_MODEL).m_bHeld = true;
    }
    m_aSpaces[TRANSFORMSPACE_MODEL].m_bStale = true;
}

// Identity is the same in both spaces, so the stale flags can stay: a rebuild from either one
// gives identity again. A pose without pages is left as it is.
void MXSkeletonPose::ResetToIdentity()
{
    MXSkeletalTransformPageCache* cache = MXSkeletalTransformPageCache::GetInstance();
    cache->ResetPageChain(m_aSpaces[TRANSFORMSPACE_MODEL].m_pHead);
    cache->ResetPageChain(m_aSpaces[TRANSFORMSPACE_LOCAL].m_pHead);
}

void MXSkeletonPose::GetBoneModelTransform(uint32_t boneIndex, MXVector3& position, MXQuaternion& rotation,
                                           float& scale)
{
    if (boneIndex < m_ulBoneCount)
        GetBoneTransform(boneIndex, TRANSFORMSPACE_MODEL, position, rotation, scale);
}

void MXSkeletonPose::GetBoneWorldTransform(uint32_t boneIndex, MXVector3& position, MXQuaternion& rotation,
                                           float& scale, const MXSkeletalTransform& object)
{
    if (boneIndex >= m_ulBoneCount)
        return;
    GetBoneTransform(boneIndex, TRANSFORMSPACE_MODEL, position, rotation, scale);
    // Scale and rotation apply before the object's position is added: a bone at (1, 0, 0) under an
    // unrotated object of scale 2 at (5, 0, 0) ends at (7, 0, 0). If the pose has no pages, the
    // values transformed here are the ones the caller passed in.
    position = object.m_qRotation.RotateVector(position) * object.m_fScale + object.m_vPosition;
    rotation = object.m_qRotation * rotation;
    scale = object.m_fScale;
}
