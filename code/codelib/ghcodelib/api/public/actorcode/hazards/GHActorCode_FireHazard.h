// An elemental hazard on the ground: fire, goop or lightning (or a mix) that hurts what enters it and, at
// each damage tick, what stays in it. It may alternate active and resting phases with a telegraph before
// each active one, last a limited time, fall and lie flat on the ground it lands on, take on the elements
// that projectiles and hazards pass it, pass its own on, and scatter elemental bits of itself when a shot
// blows through. It runs where the actor is the authority. Main thread only.
#pragma once

#include "Geometry/MXVector3.h"
#include "actorcomponents/MXActorComponentCode.h"
#include "actortrigger/GHActorTriggers.h"
#include "codelib/GHReflection.h"
#include "projectdata/GHProjectData_Projectile.h"

#include <cstdint>

class MXActorComponent_Trigger;
class MXActorEntry;
struct MXMatrix3x3;
class MXProjectData_ContactTag;
class MXProjectData_Core_Raw_Effect;
struct MXActorTrigger_TriggerShapeContact_Payload;

class GHActorCode_FireHazard final : public MXActorCode
{
    MX_DECLARE_ACTOR_TYPE(GHActorCode_FireHazard)

    static constexpr uint32_t kGoop = 0x2;
    static constexpr uint32_t kFire = 0x4;
    static constexpr uint32_t kLightning = 0x8;
    static constexpr uint32_t kInert = 0x10;
    static constexpr uint32_t kPrimed = 0x20;
    static constexpr uint32_t kBlast = 0x40;
    static constexpr uint32_t kMotionFilter = 0x19E001u;

    GHActorCode_FireHazard() = default;
    GHActorCode_FireHazard(const GHActorCode_FireHazard&) = delete;
    GHActorCode_FireHazard& operator=(const GHActorCode_FireHazard&) = delete;
    ~GHActorCode_FireHazard() override;

    void Init_PreComponents(MXProjectData_Core_Raw_ActorEntry*,
                            MXProjectData_Core_Raw_MXObjectTransform*) override;
    void Init_PostComponents(int32_t) override;
    // Lifetime, phases, blow cooldown, carried motion and settling, the damage tick.
    void Update(float dt) override;
    // Contacts, element procs and blows; nothing while resting.
    void HandleTrigger(void* payload, MXReflectedDataType* payloadType) override;

    void SpawnElementalBits(const MXVector3& spawnPosition, const MXVector3& forceVector);
    // Brings the loops in line with the phase and the element mask.
    void RefreshEffects() override;
    void ApplyContact(const MXActorTrigger_TriggerShapeContact_Payload& contact);

    // The turn of a patch lying on ground with that normal: the normal as its z axis. On flat ground (a
    // normal along z) the cross product that gives the x axis vanishes: the patch keeps the identity.
    static MXMatrix3x3 FlatOnGround(const MXVector3& normal);

    MXActorComponent_Trigger* m_pTriggerComponent = nullptr; // link on the same actor
    bool m_bInitiallyActive = true;
    float m_fMaxActiveRange = 6000.0f; // kept in the data; nothing reads it
    bool m_bIgnoreGravity = false;
    bool m_bPeriodicHazard = false;
    float m_fActiveDuration = 5.0f;
    float m_fRestingDuration = 5.0f;
    bool m_bUsePause = true;
    bool m_bForceRestart = true;
    float m_fFadeOutTimeSound = 0.0f;
    float m_fTimeInterval = 0.0f;
    bool m_bCanHitPlayer = true;
    float m_fDamage = 0.0f;
    float m_fMaxBlowTimer = 0.0f;
    float m_fLightningPushModifier = 3.0f;
    float m_fDuration = 0.0f; // seconds of life left; 0 or less: for ever
    float m_fTelegraphTime = 0.0f;
    MXProjectData_Core_Raw_Effect* m_pFireEffect = nullptr;
    MXProjectData_Core_Raw_Effect* m_pGoopEffect = nullptr;
    MXProjectData_Core_Raw_Effect* m_pLightningEffect = nullptr;
    MXProjectData_Core_Raw_Effect* m_pRestingEffect = nullptr;
    MXProjectData_Core_Raw_Effect* m_pActiveEffect = nullptr;
    MXProjectData_Core_Raw_Effect* m_pTelegraphFireEffect = nullptr;
    MXProjectData_Core_Raw_Effect* m_pTelegraphGoopEffect = nullptr;
    MXProjectData_Core_Raw_Effect* m_pTelegraphLightingEffect = nullptr;
    GHProjectData_ElementDropDown m_elementDropDown;

    // Run time.
    uint32_t m_uiElements = kFire;
    bool m_bPhaseActive = false;
    float m_fPhaseTimer = 0.0f;
    bool m_bTelegraphPlayed = false;
    bool m_bDamageTick = false;
    float m_fTickTimer = 0.0f;
    float m_fBlowCooldown = 0.0f;
    MXProjectData_ContactTag* m_pHazardTag = nullptr;

private:
    void UpdateCarriedMotion();
    // Paused (fading) with m_bUsePause, else stopped at once; replicated.
    void PauseOrStop(MXProjectData_Core_Raw_Effect* effect);
};

// Fires the actor's take-damage trigger with the payload when the actor has a trigger component.
void GHSendTakeDamage(MXActorEntry* actor, GHActorTrigger_TakeDamage_Payload& payload);

// A hazard harmless to players marks its particles: their first custom value 1.
void GHMarkHazardParticles(MXActorEntry* actor);
