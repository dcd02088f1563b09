/*
 * Keeps boxes under ids that count upwards and appends them to a caller's list; Clear restarts the
 * count at 0, so old ids come up again.
 */
#include "Rendering/MXLightExclusion.h"

uint32_t MXLightExclusionManager::AddVolume(const MXAABB& box)
{
    const uint32_t id = m_ulNextId++;
    m_Volumes[id] = box;
    return id;
}

void MXLightExclusionManager::Clear()
{
    m_Volumes.clear();
    m_ulNextId = 0;
}

void MXLightExclusionManager::GetVolumes(std::vector<MXAABB>& out) const
{
    out.reserve(out.size() + m_Volumes.size());
    for (const auto& [id, box] : m_Volumes)
        out.push_back(box);
}
