// The states of pickups that are machines or characters: a dispenser idles until bought and then opens
// (or is removed at once), a caged prisoner escapes when freed, a delivered jackpod shows itself and falls.
// The graph's data chooses the animations; these codes only act on entering. Main thread only.
#pragma once

#include "animstatecode/GHNeutralAnimStateCode.h"
#include "codelib/GHReflection.h"

#include <cstdint>

class GHActorCode_ItemPickup;
class MXActorComponent_Object3D;

class GHAnimStateCode_PickupBase : public GHNeutralAnimStateCode
{
public:
    GHActorCode_ItemPickup* m_pPickup = nullptr;      // bound to the owning actor, not owned
    MXActorComponent_Object3D* m_pPosition = nullptr; // bound to the owning actor, not owned

protected:
    // Task 1 of the state, to replace the entry task; null when the data has none.
    MXAnimTask* SpawnSecondTask() const;
    // Queues the owning actor's destruction.
    void RemoveActor() const;
};

#define GH_DECLARE_PICKUP_STATE(Class)                                                                       \
    MX_DECLARE_TYPE(Class)                                                                                   \
    MX_DECLARE_REFLECTED_TYPE(Class)

class GHAnimStateCode_Dispensor_Idle final : public GHAnimStateCode_PickupBase
{
    GH_DECLARE_PICKUP_STATE(GHAnimStateCode_Dispensor_Idle)
};

class GHAnimStateCode_Dispensor_Active final : public GHAnimStateCode_PickupBase
{
    GH_DECLARE_PICKUP_STATE(GHAnimStateCode_Dispensor_Active)
    static constexpr uint32_t kEntered = 1;
    static constexpr uint32_t kOpening = 2;
    static constexpr uint32_t kRemoving = 3;
    // A bought dispenser goes at once, unless its data keeps it: then it opens, without physics when
    // asked. Entered again later, it does nothing more.
    MXAnimTask* OnEnter(MXAnimState* previous, MXAnimTask* entryTask) override;
    uint32_t m_uiPhase = 0;
};

class GHAnimStateCode_Prisoner_Caged final : public GHAnimStateCode_PickupBase
{
    GH_DECLARE_PICKUP_STATE(GHAnimStateCode_Prisoner_Caged)
};

class GHAnimStateCode_Prisoner_Escape final : public GHAnimStateCode_PickupBase
{
    GH_DECLARE_PICKUP_STATE(GHAnimStateCode_Prisoner_Escape)
    MXAnimTask* OnEnter(MXAnimState* previous, MXAnimTask* entryTask) override;
};

class GHAnimStateCode_Jackpod_Fall final : public GHAnimStateCode_PickupBase
{
    GH_DECLARE_PICKUP_STATE(GHAnimStateCode_Jackpod_Fall)
    // The delivery hid the mesh: shown from the first update on.
    void Update(float dt, MXAnimGraph* graph, MXActorEntry* entry) override;
    MXAnimTask* OnEnter(MXAnimState* previous, MXAnimTask* entryTask) override;
    bool m_bShowMesh = true;
};
