// Which source bone feeds each target bone when a pose copies from a pose on another skeleton: one table
// per (target, source) skeleton pair, matched by normalised bone name, made once and kept until either
// skeleton is destroyed. Any thread may ask; a returned table never changes.
#pragma once

#include "Foundation/MXCriticalSection.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

class MXSkeleton;

class MXSkeletonMapping
{
public:
    static MXSkeletonMapping* GetInstance();

    // Entry i is the source bone of target bone i, or -1. Valid until either skeleton is destroyed.
    const std::vector<int32_t>* GetMapping(const MXSkeleton* target, const MXSkeleton* source);
    // Every table that names the skeleton; skeletons call this as they are destroyed.
    void RemoveSkeleton(const MXSkeleton* skeleton);
    std::size_t GetTableCount();

private:
    MXSkeletonMapping() = default;

    std::map<std::pair<const MXSkeleton*, const MXSkeleton*>, std::vector<int32_t>> m_Tables;
    MXCriticalSection m_Lock;
};
