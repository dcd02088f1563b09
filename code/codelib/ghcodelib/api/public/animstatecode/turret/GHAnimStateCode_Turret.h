// The turrets' anim states: a stationary turret's graph is Inactive while switched off, plays Activate once
// when switched on and then rests in Idle; Turret_Idle is a state that turret-like mobs' graphs name. The
// states only bind their members; the turret's own update never changes the state. Main thread only.
#pragma once

#include "animstatecode/GHNeutralAnimStateCode.h"

class GHActorCode_GenericMob;
class GHActorCode_StationaryTurret;
class MXActorComponent_Motion;
class MXActorComponent_Object3D;

class GHAnimStateCode_StationaryTurretBase : public GHNeutralAnimStateCode
{
public:
    GHActorCode_StationaryTurret* m_pActorCode = nullptr;
    MXActorComponent_Object3D* m_pPosition = nullptr;
};

#define GH_DECLARE_TURRET_STATE(Class)                                                                       \
    MX_DECLARE_TYPE(Class)                                                                                   \
    MX_DECLARE_REFLECTED_TYPE(Class)

class GHAnimStateCode_StationaryTurret_Inactive final : public GHAnimStateCode_StationaryTurretBase
{
    GH_DECLARE_TURRET_STATE(GHAnimStateCode_StationaryTurret_Inactive)
};

class GHAnimStateCode_StationaryTurret_Activate final : public GHAnimStateCode_StationaryTurretBase
{
    GH_DECLARE_TURRET_STATE(GHAnimStateCode_StationaryTurret_Activate)
    // The activation has played once: on to Idle.
    void OnTaskFinished(MXAnimTask* task) override;
};

class GHAnimStateCode_StationaryTurret_Idle final : public GHAnimStateCode_StationaryTurretBase
{
    GH_DECLARE_TURRET_STATE(GHAnimStateCode_StationaryTurret_Idle)
};

class GHAnimStateCode_Turret_Idle final : public GHNeutralAnimStateCode
{
    GH_DECLARE_TURRET_STATE(GHAnimStateCode_Turret_Idle)

    GHActorCode_GenericMob* m_pActorCode = nullptr;
    MXActorComponent_Object3D* m_pPosition = nullptr;
    MXActorComponent_Motion* m_pMotion = nullptr;
};

void GHDeclareTurretAnimStateCodes();
