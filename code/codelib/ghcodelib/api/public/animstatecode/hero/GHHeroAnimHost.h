// What the hero's anim states ask of the hero's actor code: its locomotion routines, its input and the few
// values of its state they read or change. The hero's actor code derives from this class, so a state's
// hero member binds to it by type; the defaults stand for a hero that neither moves nor has input.
// Main thread only (graph update and input dispatch).
#pragma once

#include "Geometry/MXVector3.h"
#include "actorcode/GHHeroEffects.h"
#include "actorcomponents/MXActorComponentCode.h"
#include "codelib/GHInputCommand.h"
#include "projectdata/GHPerks.h"
#include "projectdata/GHShotPattern.h"
#include "projectdata/GHUpgrades.h"

#include <cstdint>

class MXActorComponent_Effects;
class MXAnimTask;
class MXProjectData_Core_Raw_Effect;
class GHWorldCode_ArcConnector;

class GHHeroAnimHost : public MXActorCode
{
    MX_DECLARE_ACTOR_TYPE(GHHeroAnimHost)

    void Init_PreComponents(MXProjectData_Core_Raw_ActorEntry*,
                            MXProjectData_Core_Raw_MXObjectTransform*) override
    {
    }
    void Init_PostComponents(int32_t) override {}
    void Update(float) override {}

    // Locomotion: steers `velocity` (x horizontal, z up) toward the move input over dt.
    virtual void UpdateHorizontalVelocity(MXVector3& velocity, float dt, bool applyGravity);
    virtual void UpdateFacing(float dt);
    // Feeds the task the move and aim blend inputs; returns the length of its clip in seconds (0: none).
    virtual float UpdateAnimTaskParameters(MXAnimTask* task, bool startOfState);
    // True once a requested dash may start (`now`: the request may skip what is left of its delay).
    virtual bool ConsumeDashRequest(bool now);
    // Starts the dash input delay and marks the dash requested.
    virtual void RequestDash();
    // 0 up, 1 released this frame, 2 held, 3 pressed this frame; 0 without a controller.
    virtual int32_t GetCommandState(eGHInputCommand command) const;
    virtual bool HasController() const { return false; }
    virtual void UpdateWeapons();
    virtual void TriggerUpgradeProcs(eGHUpgradeActionTrigger trigger);
    virtual void OnRevived();

    // Death and revival: what the Die and Revival states change of the hero.
    virtual float GetGoopSlowTimer() const { return 0.0f; }
    // Goop-slow and post-dash timers count down by dt.
    virtual void UpdateSlowTimers(float) {}
    // Dash input delay 0, no dash requested.
    virtual void ClearDashRequest() {}
    // Moves and turns the hero from its input, as the air states do.
    virtual void UpdateMovement(float, bool) {}
    virtual bool IsRevivalPending() const { return false; }
    virtual void SetRevivalPending(bool) {}
    // `hide`: the jetpack, back glow, armour and upgrade effects stop; else they play.
    virtual void SetIdleEffects(bool) {}
    // Empties the weapon's equipment slots and drops both weapons' pattern banks.
    virtual void TakeOffWeaponPieces() {}
    virtual void ListenToTriggers() {}
    virtual void StopListeningToTriggers() {}
    // The few triggers a hidden dead hero still needs: healing, victory, camera zones and salvage.
    virtual void ListenToTriggersWhileDead() {}

    // The hero's effects component, null without one, and its effect of that kind, null when unset.
    virtual MXActorComponent_Effects* GetEffects() const { return nullptr; }
    virtual const MXProjectData_Core_Raw_Effect* GetHeroEffect(eGHHeroEffects effect) const;

    virtual int32_t GetJumpsLeft() const { return 0; }
    virtual void SetJumpsLeft(int32_t) {}
    virtual void SetAirborneFromJump(bool) {}
    virtual bool IsDroppingThrough() const { return false; }
    virtual void SetDroppingThrough(bool) {}
    virtual float GetRecoverTimer() const { return 0.0f; }
    virtual float GetMoveInputX() const { return 0.0f; }
    virtual float GetAimY() const { return 0.0f; }
    virtual bool IsDashAvailable() const { return false; }
    virtual bool HasHoverCharge() const { return false; }
    virtual float GetHoverTimeLeft() const { return 0.0f; }
    virtual bool IsDiveSlamAllowed() const { return false; }
    virtual bool IsDead() const { return false; }
    // The equipment's flight flag; false without equipment.
    virtual bool IsEquipmentFlying() const { return false; }
    // Play times (s) in the run cycle at which the footstep effects fire.
    virtual float GetFootstepTimeL() const { return -1.0f; }
    virtual float GetFootstepTimeR() const { return -1.0f; }

    // Hover, dive slam, dash and kick: what those states read and change of the hero.
    // The equipment's statistics; null without equipment.
    virtual const GHEquipmentStats* GetEquipmentStats() const { return nullptr; }
    virtual bool IsHoverAllowed() const { return false; }
    virtual void SetHoverCharge(bool) {}
    virtual void SetHoverTimeLeft(float) {}
    virtual float GetMoveInputY() const { return 0.0f; }
    virtual void SetMoveInput(float, float) {}
    virtual float GetAimX() const { return 0.0f; }
    virtual void SetDiveSlamAllowed(bool) {}
    virtual bool IsDiveSlamDash() const { return false; }
    virtual void SetDiveSlamDash(bool) {}
    virtual bool IsLevelEntry() const { return false; }
    virtual void SetLevelEntry(bool) {}
    virtual bool IsFacingRight() const { return true; }
    // 0 or 180: the way the aim points, straight up or down keeping the facing.
    virtual float GetFacingYawForAim() const { return 0.0f; }
    virtual void SetRecoverTimer(float) {}
    virtual void SetDashAvailable(bool) {}
    virtual void SetDashCooldown(float) {}
    virtual float GetPostDashTimer() const { return 0.0f; }
    virtual void SetPostDashTimer(float) {}
    // While clear, the next contact of a dash fires the dash pattern.
    virtual bool IsDashPatternSpent() const { return true; }
    virtual void SetDashPatternSpent(bool) {}
    // The evade-damage and bounce-bullets flags the player's status carries.
    virtual bool IsEvadingDamage() const { return false; }
    virtual bool IsBouncingBullets() const { return false; }
    virtual void SetEvadingDamage(bool) {}
    virtual void SetBouncingBullets(bool) {}
    virtual void SendStatus() {}
    // The player's class defends by deflecting.
    virtual bool IsDeflectClass() const { return false; }
    // The player's value of the perk; 0 when the player's class does not hold it.
    virtual float GetHeroPerkValue(eGHPerk) const { return 0.0f; }
    // The player data's perks of the trigger fire, or end with `end`.
    virtual void TriggerHeroPerks(eGHPerkTrigger, bool) {}
    // 0 without an overdrive component.
    virtual int32_t GetOverdriveTier() const { return 0; }
    virtual GHProjectData_ShotPattern* GetDashPattern() const { return nullptr; }
    // Fires from the hero's position on its shooter: not overdrive, no added velocity, not for the player,
    // initial. False without a shooter or when nothing fired.
    virtual bool ShootFromHero(GHProjectData_ShotPattern*, float, bool) { return false; }
    virtual void PlayHeroVibration(eGHVibration) {}

    // Pull: what the flight through the arc connector reads and changes of the hero.
    virtual bool IsPullRequested() const { return false; }
    virtual void SetPullRequested(bool) {}
    virtual bool IsPulling() const { return false; }
    virtual void SetPulling(bool) {}
    virtual MXVector3 GetPullTarget() const { return MXVector3(0.0f, 0.0f, 0.0f); }
    virtual void SetPullTarget(const MXVector3&) {}
    virtual float GetPullSpeed() const { return 0.0f; }
    virtual void SetPullSpeed(float) {}
    virtual float GetPullTimer() const { return 0.0f; }
    virtual void SetPullTimer(float) {}
    // While set the hero ignores damage.
    virtual bool IsPulled() const { return false; }
    virtual void SetPulled(bool) {}
    // The overdrive's arc-pull cooldown factor: 1 without an overdrive and at tier 0.
    virtual float GetArcPullCooldownReduction() const { return 1.0f; }
    // The arc connector of the hero's world; null when the world has none.
    virtual GHWorldCode_ArcConnector* GetArcConnector() const { return nullptr; }

    // The rocket drag: above 0 while a taxi drags the hero; the point the hero is held 90 below while it
    // is not carried by the taxi itself.
    virtual float GetDragTimer() const { return 0.0f; }
    virtual MXVector3 GetDragTarget() const { return MXVector3(0.0f, 0.0f, 0.0f); }
};
