/*
 * Wraps raw skeleton data so that bones can be found by index or name, and fills per-bone weight
 * masks from the hierarchy. Bones keep the order of the data, so a position in the bone list is
 * the bone index used everywhere else. The wrapper points into the data, which must outlive it.
 * Exact name lookup compares normalised names on both sides, and the mask builder relies on it to
 * find its root.
 */
#include "Animation/MXSkeleton.h"

#include "Animation/MXSkeletonMapping.h"
#include "Foundation/MXError.h"

#include <array>
#include <cstring>

// Null gives an empty string, and only ASCII capitals and spaces change: "Left Arm" becomes
// "left_arm".
std::string MXNormaliseBoneName(const char* name)
{
    std::string out = name ? name : "";
    for (char& c : out)
    {
        if (c == ' ')
            c = '_';
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

int32_t MXSkeletonBoneMX::GetParentIndex() const
{
    return m_pData->m_pParentBone ? static_cast<int32_t>(m_pData->m_pParentBone->m_ulBoneIndex) : -1;
}

MXSkeletonMX::MXSkeletonMX(const MXProjectData_Core_Raw_AnimationSkeleton* data) : m_pData(data)
{
    if (!data)
        return;
    m_aBones.reserve(data->m_apBones.size());
    for (const MXProjectData_Core_Raw_AnimationSkeletonBone* bone : data->m_apBones)
        m_aBones.emplace_back(bone);
}

MXSkeletonMX::~MXSkeletonMX()
{
    // Mapping tables are keyed by skeleton address, so a later skeleton placed at this address
    // would otherwise pick up a table built for this one.
    MXSkeletonMapping::GetInstance()->RemoveSkeleton(this);
}

const char* MXSkeletonMX::GetName() const
{
    return m_pData ? m_pData->m_strName.c_str() : "[NONE]";
}

// Scans all names in bone order, so the first of several equal names wins. A null or empty name
// gives -1.
int32_t MXSkeletonMX::FindBoneIndex(const char* name) const
{
    const std::string query = MXNormaliseBoneName(name);
    if (query.empty())
        return -1;
    for (std::size_t i = 0; i < m_aBones.size(); ++i)
        if (MXNormaliseBoneName(m_aBones[i].GetName()) == query)
            return static_cast<int32_t>(i);
    return -1;
}

int32_t MXSkeletonMX::FindBoneIndexFuzzy(const char* name) const
{
    const std::string query = MXNormaliseBoneName(name);
    if (query.empty())
        return -1;
    for (std::size_t i = 0; i < m_aBones.size(); ++i)
    {
        const std::string_view bone = m_aBones[i].GetName();
        const std::size_t difference =
            bone.size() > query.size() ? bone.size() - query.size() : query.size() - bone.size();
        // Names may differ in length by at most two characters, and one must contain the other.
        // The query "hand" finds "hand_l" (difference 2) but not "hand_end" (difference 4).
        if (difference > 2)
            continue;
        if (bone.find(query) != std::string_view::npos || query.find(bone) != std::string::npos)
            return static_cast<int32_t>(i);
    }
    return -1;
}

const MXSkeletonBone* MXSkeletonMX::GetBoneByIndex(uint32_t index) const
{
    if (index < m_aBones.size())
        return &m_aBones[index];
    MXWarningOn("Animation", "Requested bone index:%u is out of range (bone count:%u).", index,
                GetBoneCount());
    return nullptr;
}

const MXAABB& MXSkeletonMX::GetBoundingBox() const
{
    // The method returns a reference, so the empty box must outlive the call.
    static const MXAABB s_Empty;
    return m_pData ? m_pData->m_bbox : s_Empty;
}

// Writes 1 for the named bone and everything below it and leaves the other weights alone. The
// caller therefore sets the starting values, and several calls can add branches to one mask. An
// unknown name changes nothing.
void MXSkeletonMX::BuildBoneMask(float* weights, const char* boneName) const
{
    const int32_t root = FindBoneIndex(boneName);
    if (root < 0)
        return;
    if (m_aBones.size() > MX_MAX_SKELETON_BONES)
    {
        // Loading refuses such skeletons; a skeleton built over unchecked data must not write past the mask.
        MXWarningOn("Animation", "Skeleton '%s' has %u bones; masks cover at most %u", GetName(),
                    GetBoneCount(), MX_MAX_SKELETON_BONES);
        return;
    }
    std::array<bool, MX_MAX_SKELETON_BONES> inside{};
    for (std::size_t i = 0; i < m_aBones.size(); ++i)
    {
        const int32_t parent = m_aBones[i].GetParentIndex();
        // One forward pass is enough because parents come before children. With arm 1, hand 2
        // under 1, finger 3 under 2 and leg 4 under 0, root 1 marks 1, 2 and 3, the finger through
        // the hand's flag. The test against i keeps the pass from relying on a flag not yet worked
        // out.
        inside[i] =
            static_cast<int32_t>(i) == root || parent == root ||
            (parent >= 0 && static_cast<std::size_t>(parent) < i && inside[static_cast<std::size_t>(parent)]);
        if (inside[i])
            weights[i] = 1.0f;
    }
}
