/*
 * Caches, for each pair of target and source skeleton, a table that gives the source bone index
 * for each target bone, or -1 where no name matches. A table is built under the lock at the first
 * request and dropped when either skeleton is removed, so a returned pointer must not be used
 * after that.
 */
#include "Animation/MXSkeletonMapping.h"

#include "Animation/MXSkeleton.h"
#include "MemoryManager/MXMemoryManager.h"

MXSkeletonMapping* MXSkeletonMapping::GetInstance()
{
    static MXSkeletonMapping* s_pInstance = new MXSkeletonMapping(); // lives to the end of the program
    return s_pInstance;
}

const std::vector<int32_t>* MXSkeletonMapping::GetMapping(const MXSkeleton* target, const MXSkeleton* source)
{
    MXScopedLock lock(m_Lock);
    // Tables belong to the process, not to whatever area the caller has pushed.
    MXMemoryManager::AreaOverride area(0, MXMemoryManager::kRootArea);
    // A single call both looks up and inserts; a new table is filled before the lock is released,
    // so no other thread sees it half built.
    auto [it, inserted] = m_Tables.try_emplace({target, source});
    if (!inserted)
        return &it->second;
    std::vector<int32_t>& table = it->second;
    const uint32_t count = target ? target->GetBoneCount() : 0;
    table.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        const MXSkeletonBone* bone = target->GetBoneByIndex(i);
        // An entry is added even when nothing matches, to keep table positions equal to target
        // bone indices.
        table.push_back(bone && source ? source->FindBoneIndex(bone->GetName()) : -1);
    }
    return &table;
}

void MXSkeletonMapping::RemoveSkeleton(const MXSkeleton* skeleton)
{
    MXScopedLock lock(m_Lock);
    std::erase_if(m_Tables, [skeleton](const auto& entry)
                  { return entry.first.first == skeleton || entry.first.second == skeleton; });
}

std::size_t MXSkeletonMapping::GetTableCount()
{
    MXScopedLock lock(m_Lock);
    return m_Tables.size();
}
