// The world's trail service: created by Init and published for the trail users and the trail pass while
// the world lives; ages every streamed trail once per frame after the actors' components. Main thread only.
#pragma once

#include "Reflection/MXReflectedDataType.h"
#include "world/MXWorldCode.h"

#include <memory>

class MXTrailManager;

class MXWorldComponent_TrailManager final : public MXWorldCode
{
    MX_DECLARE_TYPE(MXWorldComponent_TrailManager)
    MX_DECLARE_REFLECTED_TYPE(MXWorldComponent_TrailManager)

    MXWorldComponent_TrailManager();
    ~MXWorldComponent_TrailManager() override;
    // A second Init while the first service is published is fatal (one service at a time).
    void Init() override;
    void Update_PostActorComponents(float fDelta) override;

    MXTrailManager* GetManager() const { return m_pManager.get(); }

private:
    std::unique_ptr<MXTrailManager> m_pManager;
};
