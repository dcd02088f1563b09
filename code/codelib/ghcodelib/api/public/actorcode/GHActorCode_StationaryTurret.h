// A fixed gun placed in a level: it picks the nearest actor of the other side, counts down its activation
// delay with a telegraph effect over the last part, fires its shot pattern and pauses after every shot. It
// aims by itself or leaves the angle to an aim-turret component on its actor. A one-shot turret fires one
// salvo once switched on and then re-arms its complex-trigger pair every frame. The level's advanced
// trigger and the pair's sensor switch it on and off. Main thread only.
#pragma once

#include "Geometry/MXVector3.h"
#include "actorcomponents/MXActorComponentCode.h"
#include "codelib/GHReflection.h"

class MXActorComponent_Trigger;
class MXProjectData_Core_Raw_Effect;
class MXProjectData_Core_Raw_ParticleSystem;
class GHActorComponent_ProjectileShooter;
class GHProjectData_ShotPattern;

class GHActorCode_StationaryTurret final : public MXActorCode
{
    MX_DECLARE_ACTOR_TYPE(GHActorCode_StationaryTurret)

    GHActorCode_StationaryTurret() = default;
    GHActorCode_StationaryTurret(const GHActorCode_StationaryTurret&) = delete;
    GHActorCode_StationaryTurret& operator=(const GHActorCode_StationaryTurret&) = delete;
    // Stops listening to the trigger component.
    ~GHActorCode_StationaryTurret() override;

    void Init_PreComponents(MXProjectData_Core_Raw_ActorEntry*,
                            MXProjectData_Core_Raw_MXObjectTransform*) override
    {
    }
    void Init_PostComponents(int32_t) override;
    void Update(float dt) override;
    // Damage only; a turret without health ignores it.
    void HandleTrigger(void* payload, MXReflectedDataType* payloadType) override;

    // The advanced trigger's switch: inverts the disable flag, activates exactly when no longer disabled
    // and moves the graph to the inactive or activating state. Timers stay as they were.
    void ToggleComplexTrigger();
    // The pair's sensor went off: active, and the countdown starts unless an after-shot pause runs.
    void ActivateFromSensor();

    MXActorComponent_Trigger* m_pTriggerComponent = nullptr;
    MXProjectData_Core_Raw_ParticleSystem* m_pPrimedEffect = nullptr; // stored, read by nothing
    MXProjectData_Core_Raw_Effect* m_pTelegraphEffect = nullptr;
    GHActorComponent_ProjectileShooter* m_pShootComponent = nullptr;
    GHProjectData_ShotPattern* m_pShotPattern = nullptr;
    float m_fHealth = 0.0f; // 0 or less: damage is ignored
    bool m_bTriggered = false;
    MXVector3 m_vShotOffset{0.0f, 0.0f, 0.0f};
    bool m_bAimAtTarget = false;
    float m_fDefaultFiringAngle = 0.0f;
    float m_fActivationDelay = -1.0f;
    float m_fAftershotCooldown = 0.0f;
    float m_fTelegraphTime = 0.0f;
    bool m_bComplexTriggerDisable = false;
    bool m_bPlayerTeam = false;

    // Run time.
    bool m_bSpent = false;
    float m_fFiringAngle = 0.0f; // degrees, written by the search or by the aim-turret component
    MXVector3 m_vTargetPosition{0.0f, 0.0f, 0.0f};
    float m_fActivationTimer = 0.0f;
    float m_fCooldownTimer = 0.0f;
    bool m_bTelegraphPlaying = false;
    bool m_bActive = false;

private:
    // False when the update ends here (no transform, or no candidate at all).
    bool SearchTarget();
    void Shoot();
    void ReportPair();

    bool m_bListening = false;
};

void GHDeclareStationaryTurretTypes();
