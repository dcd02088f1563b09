// Two small codes that pass an effect on to what their actor's trigger shape touches. A push area shoves the
// projectiles entering it and changes their damage rate, range, speed, gravity, elements and remaining life.
// A zap beam, armed by the code that creates it, damages (and may stagger) every mob it touches during the
// one frame it is live; its creator removes it once spent. Main thread only.
#pragma once

#include "Geometry/MXVector3.h"
#include "actorcomponents/MXActorComponentCode.h"
#include "actortrigger/GHActorTriggers.h"
#include "codelib/GHReflection.h"
#include "projectdata/GHProjectData_Projectile.h"

class MXActorComponent_Trigger;
class MXProjectData_Core_Raw_ParticleSystem;

class GHActorCode_PushArea final : public MXActorCode
{
    MX_DECLARE_ACTOR_TYPE(GHActorCode_PushArea)

    // Element bits a push adds to a projectile.
    static constexpr uint32_t kGoop = 0x2;
    static constexpr uint32_t kFire = 0x4;

    GHActorCode_PushArea() = default;
    GHActorCode_PushArea(const GHActorCode_PushArea&) = delete;
    GHActorCode_PushArea& operator=(const GHActorCode_PushArea&) = delete;
    ~GHActorCode_PushArea() override;

    // Only an area that expires needs its update.
    void Init_PreComponents(MXProjectData_Core_Raw_ActorEntry*,
                            MXProjectData_Core_Raw_MXObjectTransform*) override;
    void Init_PostComponents(int32_t) override;
    // Counts a positive duration down once; at 0 or below the area's actor goes.
    void Update(float dt) override;
    // A projectile entering the area is pushed.
    void HandleTrigger(void* payload, MXReflectedDataType* payloadType) override;

    // What a projectile entering the area is given.
    GHActorTrigger_GetPushed_Payload MakePushPayload() const;

    MXActorComponent_Trigger* m_pTriggerComponent = nullptr;               // link on the same actor
    MXProjectData_Core_Raw_ParticleSystem* m_pTriggeredParticle = nullptr; // edited data only
    bool m_bPushProjectiles = true;                                        // never reflected
    bool m_bEffectPlayerShot = true;
    bool m_bEffectNPCShot = true;
    float m_fDuration = 0.0f; // seconds until the area goes; 0: lives on
    MXVector3 m_vPushVector{0.0f, 0.0f, 0.0f};
    float m_fDPSMod = 1.0f;
    float m_fRangeMod = 1.0f;
    float m_fSpeedMod = 1.0f;
    float m_fGravityMod = 1.0f;
    GHProjectData_ElementDropDown m_eElementAdd; // only goopy and flaming are used
    float m_fProjectileMaxLifeTimeAfterContact = 1.5f;
};

class GHActorCode_ZapBeam final : public MXActorCode
{
    MX_DECLARE_ACTOR_TYPE(GHActorCode_ZapBeam)

    GHActorCode_ZapBeam() = default;
    GHActorCode_ZapBeam(const GHActorCode_ZapBeam&) = delete;
    GHActorCode_ZapBeam& operator=(const GHActorCode_ZapBeam&) = delete;
    ~GHActorCode_ZapBeam() override;

    void Init_PreComponents(MXProjectData_Core_Raw_ActorEntry*,
                            MXProjectData_Core_Raw_MXObjectTransform*) override
    {
    }
    void Init_PostComponents(int32_t) override;
    // The hand-over: a live beam is spent, an armed one goes live.
    void Update(float dt) override;
    // A live beam hurts the mobs whose contact begins or stays.
    void HandleTrigger(void* payload, MXReflectedDataType* payloadType) override;

    // The creator's set-up: the beam goes live at its next update.
    void Arm(float damage, bool push);
    // The hit a mob takes; with the push, a stagger two classes above the mob's weight.
    GHActorTrigger_TakeDamage_Payload MakeDamagePayload(MXActorEntry* mob) const;

    bool IsLive() const { return m_bLive; }
    bool IsSpent() const { return m_bSpent; }

    bool m_bLive = false;
    bool m_bPush = false;
    float m_fDamage = 0.0f;
    bool m_bSpent = false;
    bool m_bArmed = false;
    MXActorComponent_Trigger* m_pTriggerComponent = nullptr; // link on the same actor
    float m_fPushMultiplier = 1.0f;                          // push force per unit of the mob's weight value
};
