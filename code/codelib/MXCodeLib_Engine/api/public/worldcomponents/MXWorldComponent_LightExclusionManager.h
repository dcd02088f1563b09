// The world's light-exclusion service: the registry of boxes the light pre-pass leaves unlit. Created by
// Init, published for the volume actors and the exclusion pass while the world lives; destroying it
// clears every box. Main thread only.
#pragma once

#include "Reflection/MXReflectedDataType.h"
#include "world/MXWorldCode.h"

#include <memory>

class MXLightExclusionInterface;

class MXWorldComponent_LightExclusionManager final : public MXWorldCode
{
    MX_DECLARE_TYPE(MXWorldComponent_LightExclusionManager)
    MX_DECLARE_REFLECTED_TYPE(MXWorldComponent_LightExclusionManager)

    MXWorldComponent_LightExclusionManager();
    ~MXWorldComponent_LightExclusionManager() override;
    // A second Init while the first service is published is fatal (one service at a time).
    void Init() override;

    MXLightExclusionInterface* GetManager() const { return m_pManager.get(); }

private:
    std::unique_ptr<MXLightExclusionInterface> m_pManager;
};
