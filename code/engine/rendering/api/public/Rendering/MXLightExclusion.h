// The registry of light-exclusion boxes: world-space boxes inside which the deferred lighting must not
// light the scene. Volume actors add and remove their boxes; the lighting pass reads them all each frame.
// One registry at a time, reached through GetInstance (null when none exists). Main thread only.
#pragma once

#include "Foundation/MXAutoSingleton_ProcessShared.h"
#include "Geometry/MXAABB.h"

#include <cstdint>
#include <map>
#include <vector>

class MXLightExclusionInterface : public MXAutoSingleton<MXLightExclusionInterface>
{
public:
    ~MXLightExclusionInterface() override = default;
    // Stores the box under the next id and returns it; ids are not reused until Clear.
    virtual uint32_t AddVolume(const MXAABB& box) = 0;
    // An id that is not stored does nothing.
    virtual void RemoveVolume(uint32_t ulId) = 0;
    virtual void Clear() = 0;
    // Appends every box in ascending id order.
    virtual void GetVolumes(std::vector<MXAABB>& out) const = 0;
};

class MXLightExclusionManager final : public MXLightExclusionInterface
{
public:
    uint32_t AddVolume(const MXAABB& box) override;
    void RemoveVolume(uint32_t ulId) override { m_Volumes.erase(ulId); }
    void Clear() override;
    void GetVolumes(std::vector<MXAABB>& out) const override;

private:
    std::map<uint32_t, MXAABB> m_Volumes;
    uint32_t m_ulNextId = 0;
};
