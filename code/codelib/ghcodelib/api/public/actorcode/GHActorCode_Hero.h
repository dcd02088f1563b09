// The player's hero: one per hero actor on the machine that owns it (replicas carry no codes). It holds the
// hero prefab's tunables and the run-time state the anim states share, turns the player's translated input
// into move and aim, moves and turns the hero for the anim states, keeps the off-screen teleport and the
// ceiling, plays the hero's effects and writes and sends the player's status. Main thread only.
//
// Play plane: x right, z up, y depth (0). Yaw 0 faces right, -180 left.
#pragma once

#include "Geometry/MXVector2.h"
#include "Geometry/MXVector3.h"
#include "Reflection/MXArray.h"
#include "actor/MXActorCallbacks.h"
#include "actorcomponents/MXActorComponentCode.h"
#include "actortrigger/GHActorTriggers.h"
#include "animstatecode/hero/GHHeroAnimHost.h"
#include "codelib/GHInputCommand.h"
#include "codelib/GHReflection.h"
#include "projectdata/GHPerks.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class MXActorComponent_AnimationGraph;
class MXActorComponent_ControllerVibration;
class MXActorComponent_Effects;
class MXActorComponent_MeshShape;
class MXActorComponent_Motion;
class MXActorComponent_Trigger;
class MXAnimTask;
class MXPhysicsActor;
class MXPlatform_Controller;
class MXProjectData_Core_Raw_ActorPrefab;
class MXProjectData_Core_Raw_Effect;
class MXProjectData_Core_Raw_Texture;
class MXCompiledShaderPass_Ref;
class MXTrailEffect;
class GHProjectData_ShotPattern;
struct GHHeroWeaponPickupRef;
struct GHWorld_ProjectileShotInfo;
struct MXProjectData_Core_Raw_EffectBank_Ref;
class GHActorComponent_HeroEquipment;
class GHActorComponent_Overdrive;
class GHActorComponent_ProjectileShooter;
class GHProjectData_HeroClass;
class GHPlayerRunData;
struct GHActorTrigger_ItemPickupTransaction_Payload;
enum eGHHeroEffects : int32_t;
enum eGHUpgradeActionTrigger : int32_t;

// The command's state on the controller's translator (keyboard and mouse for kind 0, else the pad's):
// 0 up, 1 released, 2 held, 3 pressed. 0 without a controller or translator.
int32_t GHGetCommandState(const MXPlatform_Controller* controller, int32_t command);
// The word shown beside a pickup's price for its currency ("gold" for everything not named).
const char* GHGetCostCurrencyName(int32_t currency);
// Whether the slot's player can pay `cost` in `currency`, with the perk discount in `factor`; a run without
// a class has no perks: factor 1, and only gold is counted.
bool GHCanAffordPickup(uint32_t slot, int32_t currency, int32_t cost, float& factor);

// The command's analogue value; keys give 0.
float GHGetCommandValue(const MXPlatform_Controller* controller, int32_t command);

// The hero is what its player's perks act on: shields, shots, repairs and spawns land on it.
class GHActorCode_Hero final : public GHHeroAnimHost, public GHPerkHero
{
    MX_DECLARE_ACTOR_TYPE(GHActorCode_Hero)

    static constexpr uint32_t kCollisionMask = 0x1500Bu;
    static constexpr float kStatusPeriod = 1.0f;
    // Glow of the hero's instance and back glow, by player slot.
    static constexpr float kPlayerGlow[4] = {0.0f, 1.0f, -0.2f, -0.4f};

    GHActorCode_Hero() = default;
    GHActorCode_Hero(const GHActorCode_Hero&) = delete;
    GHActorCode_Hero& operator=(const GHActorCode_Hero&) = delete;
    // Stops the pad's rumble, removes the ceiling, leaves the input list and stops listening.
    ~GHActorCode_Hero() override;

    void Init_PreComponents(MXProjectData_Core_Raw_ActorEntry*,
                            MXProjectData_Core_Raw_MXObjectTransform*) override;
    void Init_PostComponents(int32_t) override;
    void Update(float dt) override;
    void RefreshEffects() override;
    // The player's input: controller choice, move and aim, drop-through, then the anim graph. True when
    // consumed by the hero or its graph.
    bool HandleInput(MXInputState* input) override;
    // Damage, healing, the invulnerable switch, and the pickups' offers, refusals and goods.
    void HandleTrigger(void* payload, MXReflectedDataType* type) override;

    // Right after the session spawned the hero for its slot.
    void OnSpawned(bool startNewRun);
    void ListenToTriggers() override;
    void StopListeningToTriggers() override;
    void ListenToTriggersWhileDead() override;
    void CreateCeilingPlane();
    // The ragdoll entry made for the run's hero class, rebuilt; nothing while the body is falling.
    void SelectClassRagdoll();
    void UpdateOffscreenTeleport(float dt);
    void NotifyRejoined();
    // Stops the running effects (true) or starts them again (false): the level entry's drop.
    void SuspendEffects(bool suspend) { SetIdleEffects(suspend); }
    // Set by the level entry while it places the heroes: the player steers nothing.
    void SetLevelStartLock(bool locked) { m_bLevelStartLock = locked; }
    bool IsLevelStartLocked() const { return m_bLevelStartLock; }
    // Pickups, zones and the victory that reach the hero from outside as triggers.
    void HandleSalvage(const GHActorTrigger_GainSalvage_Payload& salvage);
    void HandleAmmo(const GHActorTrigger_GetAmmo_Payload& ammo);
    void HandleTutorialTrigger(const GHActorTrigger_Tutorial_Payload& tutorial);
    void HandleStartVictory(const GHActorTrigger_StartVictory_Payload& victory);
    void HandleSpecialSpawnEvent(const GHActorTrigger_SpecialSpawnEvent_Payload& event);
    // The current snippet's text on the HUD when its timer is up, then the next snippet of the chain.
    void UpdateStoryline(float dt);
    // A helmet copy flies from the level's start point to the hero and restores its armour on arrival.
    void HandleFlyInArmor(const GHActorTrigger_FlyInArmor_Payload& flyIn);
    void UpdateArmorFlyIn(float dt);
    bool IsArmorFlyingIn() const { return m_pFlyInPiece && m_fFlyInLeft > 0.0f; }
    // A hero that left the level far below or beside it falls for ever: it is dead instead.
    void CheckOutOfLevel();
    bool IsTutorialZoneActive() const { return m_bTutorialZoneActive; }
    const GHActorTrigger_Tutorial_Payload& GetTutorialZone() const { return m_TutorialZone; }
    const GHProjectData_StorylineSnippet* GetCurrentSnippet() const { return m_pStorySnippet; }
    // The anim states that may shoot call it every frame: charge, scatter, upgrades, the shot and what
    // it costs (recoil, ammunition, precision, procs).
    void UpdateWeapons() override;

    // Locomotion, called by the anim states.
    float GetMaxRunSpeed() const;
    void UpdateHorizontalVelocity(MXVector3& velocity, float dt, bool applyGravity) override;
    void UpdateMovement(float dt, bool applyGravity) override;
    void UpdateFacing(float dt) override;
    float GetFacingYawForAim() const override;
    void UpdateGroundedState(float dt);
    bool TryDropThrough();
    // The clip length of the task (0 for a null or other task) after feeding it the aim and motion.
    float UpdateAnimTaskParameters(MXAnimTask* task, bool flag) override;
    bool ConsumeDashRequest(bool now) override;
    // The current recoil over the most the primary weapon allows (0 without a primary weapon); the
    // aiming animation's recoil layer weight.
    float GetRecoilFraction() const;
    MXVector3& FindFreeSpaceCentre(const MXVector3& point, MXVector3& result) const;

    // Presentation.
    void PlayEffect(eGHHeroEffects effect, bool restart = true);
    void StopEffect(eGHHeroEffects effect, bool immediate);
    void SetIdleEffects(bool hide) override;
    void SetMouseAimMode(bool on);
    void UpdateDebugView();
    // The world point the mouse aims from: the hero's x and y at 10 above the shooter's hand. False
    // without a shooter.
    bool GetMouseAimReference(MXVector3& point) const;
    // Mouse aiming: the cursor (0..1 from the top left) against the hero's point on screen. The cursor steers
    // only once it has moved from where it was first seen.
    void ReadMouseAim(const MXVector2& cursor, const MXVector2& screen, float aspect);

    // Status and co-op records: written to the session's slot and sent to the peers.
    void SendPlayerHealthChanged();
    void SendPlayerWeaponChanged();

    // The prefab's maximum with the equipment's addend and factors, never below its floor.
    float GetMaxHealth() const;

    // Weapons.
    bool FireShotPattern(GHProjectData_ShotPattern* pattern, const MXVector3& offset, bool aim);
    void TriggerUpgradeProcs(eGHUpgradeActionTrigger trigger) override;
    void ReleaseFireEffects();
    bool HasSecondaryWeapon() const;
    void StartManualReloadBuff();
    void DamageWeapon(float amount);
    void HealWeapon(float amount);
    void UpdateSecondaryAmmo(float dt);
    void UpdateProcReadiness(float dt);
    // Shows or stops the secondary weapon's charged effect at the hand; nothing when it already is so.
    void SetChargedEffect(bool charged);
    void UpdatePrecision(float dt);
    void UpdatePerkTimers(float dt);
    void UpdateManualReloadBuff(float dt);
    void RecomputePerkModifiers();
    void ApplyPatternEffectBanks(GHProjectData_ShotPattern* pattern);
    void AddTemporaryEffectBanks(GHProjectData_ShotPattern* pattern);
    void UpdateTemporaryEffectBanks(float dt);
    void RemovePatternEffectBanks(GHProjectData_ShotPattern* pattern);
    GHWorld_ProjectileShotInfo* GetPrimaryShotInfo() const { return m_pPrimaryShotInfo.get(); }
    GHWorld_ProjectileShotInfo* GetSecondaryShotInfo() const { return m_pSecondaryShotInfo.get(); }

    // Loadout.
    void SetupForHeroClass(GHProjectData_HeroClass* heroClass, bool clearSelection, bool force);
    void RefreshEquipmentStats() override;
    // The refresh without the armour pieces: stats, both shot records and the health they allow.
    void RefreshEquipmentNumbers();

    // What a perk's activation asks of the hero.
    uint32_t GetPlayerSlot() const override { return m_ulPlayerIndex; }
    MXActorEntry* GetPerkActor() const override { return m_pActorEntry; }
    void SpawnAtHero(MXProjectData_Core_Raw_ActorPrefab* prefab) override;
    void FireShotPattern(GHProjectData_ShotPattern* pattern) override;
    void RepairSecondWeapon(float amount) override;
    // Spent on the next update, never past three shields.
    void AddOrbitalShields(uint32_t count) override { m_ulPendingOrbitalShields += count; }
    void UpdateEquipmentChanged();
    void TakeOffArmorPieces();
    void TakeOffWeaponPieces() override;
    void PutOnArmorPieces();
    int32_t GetArmorLevel() const;
    void SetupSecondaryWeapon(const GHActorTrigger_ItemPickupTransaction_Payload* payload);
    // A bought equipment variant: pieces off and on again around it; a weapon category replaces the
    // secondary weapon's, the held one dropped first as a pickup at the hero.
    void TakeEquipmentVariant(const GHActorTrigger_ItemPickupTransaction_Payload& goods);
    // The held secondary weapon as an item pickup at the hero: its category, mods, health and ammunition.
    // The drop prefab is the first droppable pickup of the same category, else the variant drop prefab.
    MXActorEntry* DropSecondaryWeapon();
    void RebuildCompanions();
    void UpdateCompanions(float dt);
    // The fire walk's trail of hazards and the orbital shields the equipment allows, circling the hero.
    void UpdateFireWalkAndShields(float dt);
    // Drops a flame behind the hero at the equipment's interval while the fire walk is on.
    void UpdateFireWalk(GHActorComponent_HeroEquipment* equipment, float dt);
    void SpawnOrbitalShield();
    const std::vector<MXActorEntry*>& GetOrbitalShields() const { return m_apOrbitalShields; }
    GHActorComponent_HeroEquipment* GetEquipment() const;
    GHActorComponent_Overdrive* GetOverdrive() const;
    GHPlayerRunData* GetRunData() const;

    // One companion per upgrade prefab.
    struct tCompanion
    {
        MXProjectData_Core_Raw_ActorPrefab* m_pPrefab = nullptr;
        MXActorEntry* m_pActor = nullptr; // watched; null while none lives
        float m_fDelay = 0.0f;            // -1: spawned once
        float m_fTimer = 0.0f;
        bool m_bShootAlong = false;
    };
    const std::vector<tCompanion>& GetCompanions() const { return m_aCompanions; }

    // Health: the one writer of health (x = 0 does nothing; below 1 is 0, above the maximum the maximum),
    // with death, revival, the floating number, procs, perks and the status that follow.
    void ChangeHealth(float delta);
    // A hit, unless the hero is pulled, invulnerable, in its ghost time, dead, entering the level or frozen.
    void HandleTakeDamage(const GHActorTrigger_TakeDamage_Payload& damage);
    void HandleHealed(const GHActorTrigger_GetHealed_Payload& heal);
    // Hit-freeze and ghost timers and the ghost's blink; first of the hero's update.
    void UpdateGhost(float dt);
    void UpdateHealthRegeneration(float dt);
    void UpdateSlowTimers(float dt) override;
    // Standing up after a revival (or a victory): tags, effects, visibility, then no longer dead.
    void OnRevived() override;
    // The emergency repair's debris: up to five bonus-armour pieces beside the hero.
    void ThrowBonusArmor();
    // Steps of a fifth of the maximum health still above 0: 0 at no health, 5 at full health.
    static int32_t ComputeArmorLevel(float health, float maxHealth);
    float GetGoopSlowTimer() const override { return m_fGoopSlowTimer; }
    void ClearDashRequest() override
    {
        m_fDashInputDelayLeft = 0.0f;
        m_bDashRequested = false;
    }
    bool IsRevivalPending() const override { return m_bRevivalPending; }
    void SetRevivalPending(bool pending) override { m_bRevivalPending = pending; }

    // What the anim states read and change of the hero between their own updates.
    void RequestDash() override
    {
        m_bDashRequested = true;
        m_fDashInputDelayLeft = m_fDashInputDelay;
    }
    int32_t GetCommandState(eGHInputCommand command) const override
    {
        return GHGetCommandState(m_pController, command);
    }
    bool HasController() const override { return m_pController != nullptr; }
    MXActorComponent_Effects* GetEffects() const override { return m_pEffects; }
    int32_t GetJumpsLeft() const override { return m_iJumpsLeft; }
    void SetJumpsLeft(int32_t jumps) override { m_iJumpsLeft = jumps; }
    void SetAirborneFromJump(bool airborne) override { m_bAirborneFromJump = airborne; }
    bool IsDroppingThrough() const override { return m_bDropThroughInProgress; }
    void SetDroppingThrough(bool dropping) override { m_bDropThroughInProgress = dropping; }
    float GetRecoverTimer() const override { return m_fRecoverTimer; }
    float GetMoveInputX() const override { return m_vMoveInput.x; }
    float GetAimY() const override { return m_vAimDirection.y; }
    bool IsDashAvailable() const override { return m_bDashAvailable; }
    bool HasHoverCharge() const override { return m_bHoverChargeAvailable; }
    float GetHoverTimeLeft() const override { return m_fHoverTimeLeft; }
    bool IsDiveSlamAllowed() const override { return m_bDiveSlamAllowed; }
    bool IsDead() const override { return m_bIsDead != 0; }
    float GetFootstepTimeL() const override { return m_fAnimEventTime_FootstepL; }
    float GetFootstepTimeR() const override { return m_fAnimEventTime_FootstepR; }
    const MXProjectData_Core_Raw_Effect* GetHeroEffect(eGHHeroEffects effect) const override
    {
        return GHGetHeroEffect(effect);
    }
    bool IsEquipmentFlying() const override;
    const GHEquipmentStats* GetEquipmentStats() const override;
    bool IsHoverAllowed() const override { return m_bHoverAllowed; }
    void SetHoverCharge(bool available) override { m_bHoverChargeAvailable = available; }
    void SetHoverTimeLeft(float seconds) override { m_fHoverTimeLeft = seconds; }
    float GetMoveInputY() const override { return m_vMoveInput.y; }
    void SetMoveInput(float x, float y) override { m_vMoveInput = MXVector2(x, y); }
    float GetAimX() const override { return m_vAimDirection.x; }
    void SetDiveSlamAllowed(bool allowed) override { m_bDiveSlamAllowed = allowed; }
    bool IsDiveSlamDash() const override { return m_bDiveSlamDash; }
    void SetDiveSlamDash(bool dash) override { m_bDiveSlamDash = dash; }
    bool IsLevelEntry() const override { return m_bLevelEntry; }
    void SetLevelEntry(bool entry) override { m_bLevelEntry = entry; }
    bool IsFacingRight() const override { return m_bFacingRight; }
    void SetRecoverTimer(float seconds) override { m_fRecoverTimer = seconds; }
    void SetDashAvailable(bool available) override { m_bDashAvailable = available; }
    bool IsPullRequested() const override { return m_bPullRequest; }
    void SetPullRequested(bool requested) override { m_bPullRequest = requested; }
    bool IsPulling() const override { return m_bPulling; }
    void SetPulling(bool pulling) override { m_bPulling = pulling; }
    MXVector3 GetPullTarget() const override { return m_vPullTarget; }
    void SetPullTarget(const MXVector3& target) override { m_vPullTarget = target; }
    float GetPullSpeed() const override { return m_fPullSpeed; }
    void SetPullSpeed(float speed) override { m_fPullSpeed = speed; }
    float GetPullTimer() const override { return m_fPullTimer; }
    void SetPullTimer(float seconds) override { m_fPullTimer = seconds; }
    bool IsPulled() const override { return m_bPulled; }
    void SetPulled(bool pulled) override { m_bPulled = pulled; }
    float GetArcPullCooldownReduction() const override;
    GHWorldCode_ArcConnector* GetArcConnector() const override;
    void SetDashCooldown(float seconds) override { m_fDashCooldown = seconds; }
    float GetPostDashTimer() const override { return m_fPostDashTimer; }
    void SetPostDashTimer(float seconds) override { m_fPostDashTimer = seconds; }
    bool IsDashPatternSpent() const override { return m_bDashPatternSpent; }
    void SetDashPatternSpent(bool spent) override { m_bDashPatternSpent = spent; }
    bool IsEvadingDamage() const override { return m_bEvadeDamage; }
    bool IsBouncingBullets() const override { return m_bBounceBullets; }
    void SetEvadingDamage(bool on) override { m_bEvadeDamage = on; }
    void SetBouncingBullets(bool on) override { m_bBounceBullets = on; }
    void SendStatus() override { SendPlayerHealthChanged(); }
    bool IsDeflectClass() const override;
    float GetHeroPerkValue(eGHPerk perk) const override;
    void TriggerHeroPerks(eGHPerkTrigger trigger, bool end) override;
    int32_t GetOverdriveTier() const override;
    GHProjectData_ShotPattern* GetDashPattern() const override { return m_pDashPattern; }
    bool ShootFromHero(GHProjectData_ShotPattern* pattern, float angle, bool autoSalvoDelay) override;
    void PlayHeroVibration(eGHVibration vibration) override;

    float GetDragTimer() const override { return m_fDragTimer; }
    MXVector3 GetDragTarget() const override { return m_vDragTarget; }

    // The rocket drag of a squid taxi: the hero flies onto the rocket in 0.4 s, rides it for the travel
    // time, is let go and placed at its landing point over 0.1 s. Tether trails are redrawn first.
    void StartRocketDrag(const GHActorTrigger_RocketDrag_Payload& drag);
    void UpdateRocketDrag(float dt);
    // One trail per taxi the hero is tethered to; a repeated message changes nothing.
    void HandleTaxiTether(const GHActorTrigger_TaxiTether_Payload& tether);
    void RedrawTaxiTethers();
    void RemoveTaxiTethers();
    size_t GetTaxiTetherCount() const { return m_TaxiTethers.size(); }
    int32_t GetDragState() const { return m_iDragState; }

    uint32_t GetPlayerIndex() const { return m_ulPlayerIndex; }
    // The pickup this hero's last bid went to, until its answer came; kNoNetworkId when none is waited for.
    // Only the owner of that pickup may answer, and only once.
    void NoteBidSent(uint16_t pickupNetworkId) { m_usBidPickupId = pickupNetworkId; }
    uint16_t GetOutstandingBid() const { return m_usBidPickupId; }
    MXPlatform_Controller* GetController() const { return m_pController; }
    void SetController(MXPlatform_Controller* controller) { m_pController = controller; }
    // The session's summon: teleport at the next update whatever the camera sees.
    void RequestTeleportToLeader()
    {
        m_bTeleportToLeaderRequest = true;
        m_fOffscreenTimer = -1.0f;
    }

    // Reflected tunables and links (the prefab's data overwrites them).
    MXActorComponent_AnimationGraph* m_pGraphComponent = nullptr;
    MXActorComponent_Motion* m_pMotionComponent = nullptr;
    MXActorComponent_Trigger* m_pTriggerComponent = nullptr;
    MXActorComponentCode* m_pShootComponent = nullptr;
    MXActorComponentCode* m_pEquipment = nullptr;
    MXActorComponent_MeshShape* m_pMeshShape = nullptr;
    MXActorComponent_Effects* m_pEffects = nullptr;
    MXActorComponent_ControllerVibration* m_pVibration = nullptr;
    MXActorComponentCode* m_pOverdrive = nullptr;
    float m_fMoveSpeed = 800.0f;
    float m_fMaxAcceleration = 4000.0f;
    float m_fDeceleration = 6000.0f;
    float m_fDeadSlowdownFactor = 0.8f;
    float m_fDefaultMaxHealth = 0.0f;
    float m_fLowestMaxHealth = 0.0f;
    float m_fOnHitGhostDuration = 2.0f;
    float m_fGhostBlinkTime = 0.01f;
    float m_fHitFreezeDuration = 0.3f;
    GHProjectData_ShotPattern* m_pChunkExplosion = nullptr;
    GHProjectData_ShotPattern* m_pShotPattern = nullptr;
    GHProjectData_ShotPattern* m_pShotPattern_Coop1 = nullptr;
    GHProjectData_ShotPattern* m_pShotPattern_Coop2 = nullptr;
    GHProjectData_ShotPattern* m_pShotPattern_Coop3 = nullptr;
    GHProjectData_ShotPattern* m_pDashPattern = nullptr;
    GHProjectData_ShotPattern* m_pClearPattern = nullptr;
    float m_fAimThreshold = 0.0f;
    bool m_bMouseAimMode = false;
    float m_fMaxTurnSpeed = 1000.0f; // degrees per second
    float m_fDashInputDelay = 0.1f;
    float m_fAnimEventTime_FootstepL = 0.0f;
    float m_fAnimEventTime_FootstepR = 0.0f;
    MXProjectData_Core_Raw_ActorPrefab* m_pBonusArmorPrefab = nullptr;
    MXProjectData_Core_Raw_ActorPrefab* m_pDropWeaponVariantPrefab = nullptr;
    MXProjectData_Core_Raw_ActorPrefab* m_pDropArmorVariantPrefab = nullptr;
    MXProjectData_Core_Raw_ActorPrefab* m_pOrbitPrefab = nullptr;
    MXProjectData_Core_Raw_ActorPrefab* m_pFlameExhaustPrefab = nullptr;
    MXArray<GHHeroWeaponPickupRef*> m_aDropableWeaponPickups;
    bool m_bDrawGraphDebug = false;
    bool m_bDebugHeroInvuln = false;
    MXProjectData_Core_Raw_Texture* m_pTaxiTrailTexture = nullptr;
    MXCompiledShaderPass_Ref* m_pTaxiTrailShader = nullptr;
    float m_fTaxiTrailWidth = 0.0f;
    float m_fTaxiTrailSpacing = 0.0f;
    MXProjectData_Core_Raw_Effect* m_pEffect_LevelExit = nullptr;
    MXProjectData_Core_Raw_Effect* m_pEffect_LevelUp = nullptr;
    uint8_t m_bIsDead = 0;
    float m_fOrbitalShieldDistanceToPlayer = 150.0f;
    float m_fOrbitShieldSingleOrbitDuration = 1.0f;

    // Run-time state shared with the anim states.
    uint32_t m_ulPlayerIndex = 0;
    MXPlatform_Controller* m_pController = nullptr; // borrowed
    float m_fParticleValue = 0.0f;
    MXVector2 m_vMoveInput{0.0f, 0.0f};
    MXVector2 m_vRawStickMove{0.0f, 0.0f};
    MXVector2 m_vMoveDirection{0.0f, 0.0f};
    MXVector2 m_vAimDirection{0.0f, 0.0f};
    MXVector2 m_vAimScreenPoint{0.0f, 0.0f}; // 0..1 from the top left
    bool m_bAimStickActive = false;
    bool m_bPrevAimStickActive = false;
    bool m_bDownHeld = false;
    bool m_bShootHeld = false;
    bool m_bMouseFirstSample = true;
    bool m_bCursorMoved = false;
    MXVector2 m_vFirstCursor{0.0f, 0.0f};
    MXVector2 m_vLastCursor{0.0f, 0.0f};
    MXVector2 m_vLastMouseAim{1.0f, 0.0f};
    float m_fInputLockTimer = 0.0f;
    float m_fCurrentYaw = 0.0f;
    float m_fTargetYaw = 0.0f;
    bool m_bFacingRight = true;
    float m_fGravity = 0.0f;
    float m_fTerminalFallSpeed = 0.0f;
    bool m_bHoverChargeAvailable = false;
    float m_fHoverTimeLeft = 0.0f;
    int32_t m_iJumpsLeft = 0;
    bool m_bAirborneFromJump = false;
    bool m_bDashRequested = false;
    bool m_bDashAvailable = false;
    float m_fDashInputDelayLeft = 0.0f;
    float m_fDashCooldown = 0.0f;
    float m_fSteeringLock = 0.0f;
    float m_fShotPauseTimer = 0.0f;
    float m_fShotSlowTimer = 0.0f;
    float m_fGoopSlowTimer = 0.0f;
    float m_fPostDashTimer = 0.0f;
    float m_fPullTimer = 0.0f;
    bool m_bPullRequest = false;
    bool m_bPulling = false;
    MXVector3 m_vPullTarget{0.0f, 0.0f, 0.0f};
    float m_fPullSpeed = 0.0f;
    bool m_bHoverAllowed = false;
    bool m_bDiveSlamAllowed = false;
    bool m_bDiveSlamDash = false;
    bool m_bDropThroughInProgress = false;
    float m_fRecoverTimer = 0.0f;
    bool m_bLevelEntry = false;
    bool m_bLevelStartLock = false;
    bool m_bTutorialZoneActive = false;
    GHActorTrigger_Tutorial_Payload m_TutorialZone;
    GHProjectData_StorylineSnippet* m_pStorySnippet = nullptr; // data, not owned
    float m_fStoryTimer = 0.0f;
    // Kept while a custom camera zone holds the camera; the follow camera reads them.
    bool m_bCameraOverride = false;
    MXVector3 m_vCameraOverride{0.0f, 0.0f, 0.0f};
    bool m_bDashPatternSpent = false;
    bool m_bEvadeDamage = false;
    bool m_bBounceBullets = false;
    float m_fPerkSpeedMultiplier = 1.0f;
    float m_fHealth = 0.0f;
    int32_t m_iArmorLevel = 0;
    float m_fHitFreezeTimer = 0.0f;
    float m_fGhostTimer = 0.0f;
    float m_fHealthRegenDelay = 0.0f;
    MXVector3 m_vLastHitForce{0.0f, 0.0f, 0.0f};
    bool m_bInvulnerable = false;
    bool m_bPulled = false;        // held by the Pull state
    bool m_bRocketCarried = false; // carried by a rocket drag
    // Rocket drag: 0 none, 1 flying onto the rocket, 2 carried, 3 let go, 4 ending.
    int32_t m_iDragState = 0;
    float m_fDragTimer = 0.0f;
    float m_fDragTravelTime = 0.0f;
    uint16_t m_usDragRocketId = 0;
    std::string m_strDragAttachBone;
    MXVector3 m_vRocketStartPos{0.0f, 0.0f, 0.0f};
    MXVector3 m_vRocketEndPos{0.0f, 0.0f, 0.0f};
    MXVector3 m_vPlayerEndPos{0.0f, 0.0f, 0.0f};
    MXVector3 m_vDragStartPos{0.0f, 0.0f, 0.0f};
    MXVector3 m_vDragTarget{0.0f, 0.0f, 0.0f};
    std::map<uint16_t, MXTrailEffect*> m_TaxiTethers; // taxi network id -> its trail (owned by the manager)
    bool m_bRevivalPending = false;
    float m_fTimeSinceLastShot = 0.0f;
    float m_fCurrentRecoil = 0.0f;
    float m_fOffscreenTimer = 0.0f;
    bool m_bTeleportToLeaderRequest = false;
    bool m_bOffscreenEffectPlaying = false;
    MXPhysicsActor* m_pCeilingPlane = nullptr; // owned, in the physics scene
    // Item pickups: the pickup in contact (network id, 0 for none) and its currency; holding Interact
    // for the hold time sends one bid.
    bool HandlePickupTrigger(void* payload, MXReflectedDataType* payloadType);
    void UpdatePickupBid(float dt);
    // Interact pressed: the bid timer starts at the pickup's hold time.
    void StartPickupBid();
    // Interact let go before the hold time was up: no bid, the progress gone.
    void CancelPickupBid();
    void ClearPickupContact();
    // The HUD hid this player's offer: the pickup in contact is forgotten, and with it the bid.
    void ForgetPromptTarget()
    {
        m_usPickupNetworkId = 0;
        m_iPickupCurrency = 0;
    }
    // Interface triggers in reach, watched: one destroyed while in reach sends no leave.
    bool HandleInterfaceContact(void* payload, MXReflectedDataType* payloadType);
    // Interact pressed: each interface trigger in reach hears that this hero activates it.
    void ActivateInterfaces();
    std::vector<MXActorEntry*> m_apInterfaceTriggers;
    uint16_t m_usPickupNetworkId = 0;
    uint16_t m_usBidPickupId = MXActorEntry::kNoNetworkId;
    float m_fPickupHoldCountdown = -1.0f;
    int32_t m_iPickupCurrency = 0;
    float m_fPickupHoldTime = 0.0f;
    float m_fStatusTimer = 0.0f;
    float m_fStatusPeriod = kStatusPeriod;

    // Weapon state.
    std::unique_ptr<GHWorld_ProjectileShotInfo> m_pPrimaryShotInfo;
    std::unique_ptr<GHWorld_ProjectileShotInfo> m_pSecondaryShotInfo;
    float m_fRecoilRecoverDelay = 0.0f;
    float m_fHudChargeTicks = 0.0f;
    bool m_bContinueSalvo = false;
    float m_fManualReloadBuffTimer = 0.0f;
    float m_fManualReloadAccumulator = 0.0f;
    bool m_bChargedEffectOn = false;
    float m_fRechargeTickTimer = 0.0f;
    float m_fAmbushTimer = 0.0f;
    float m_fOverloadTimer = 0.0f;
    float m_fAmbushIdleThreshold = 999999.0f;
    float m_fGunAndRunThreshold = 999999.0f;
    GHProjectData_ShotPattern* m_pBankPattern = nullptr; // the pattern whose banks are active
    std::vector<MXProjectData_Core_Raw_EffectBank_Ref*> m_apActiveBanks;
    std::vector<std::pair<MXProjectData_Core_Raw_EffectBank_Ref*, float>> m_aTemporaryBanks;
    std::vector<tCompanion> m_aCompanions;
    float m_fGunAndRunIdle = 0.0f;
    std::vector<MXActorEntry*> m_apOrbitalShields; // watched
    float m_fOrbitalShieldSpawnTimer = 999.0f;     // the first shield comes on the first update
    float m_fFireWalkTimer = 0.0f;                 // seconds to the fire walk's next hazard
    float m_fOrbitPhase = 0.0f;
    uint32_t m_ulPendingOrbitalShields = 0;

private:
    // Tells the hero, through `m_pForget`, of a watched actor the world tears down.
    struct tActorWatch final : public MXActorDestroyCallback
    {
        tActorWatch(GHActorCode_Hero* hero, void (GHActorCode_Hero::*forget)(MXActorEntry*))
            : m_pHero(hero), m_pForget(forget)
        {
        }
        void OnActorDestroyed(MXActorEntry* actor) override { (m_pHero->*m_pForget)(actor); }
        MXActorEntry* GetOwnerActor() override;
        GHActorCode_Hero* m_pHero;
        void (GHActorCode_Hero::*m_pForget)(MXActorEntry*);
    };
    void ForgetCompanion(MXActorEntry* actor);
    void ForgetOrbitalShield(MXActorEntry* actor);
    // Builds the prefab 90 above the hero, always updated and watched through `watch`; null on failure.
    MXActorEntry* SpawnAboveHero(MXProjectData_Core_Raw_ActorPrefab* prefab, tActorWatch& watch);
    void ForgetInterfaceTrigger(MXActorEntry* actor);
    void ForgetFlyInPiece(MXActorEntry* actor);
    tActorWatch m_CompanionWatch{this, &GHActorCode_Hero::ForgetCompanion};
    tActorWatch m_ShieldWatch{this, &GHActorCode_Hero::ForgetOrbitalShield};
    tActorWatch m_InterfaceWatch{this, &GHActorCode_Hero::ForgetInterfaceTrigger};
    tActorWatch m_FlyInWatch{this, &GHActorCode_Hero::ForgetFlyInPiece};
    MXActorEntry* m_pFlyInPiece = nullptr; // watched while it flies
    float m_fFlyInDelay = 0.0f;
    float m_fFlyInLeft = 0.0f;
    float m_fFlyInTotal = 0.0f;

public:
private:
    // Fills the links the actor build left empty from the actor's own components.
    void BindComponents();
    // At initialisation: weapon pieces, shot records, stats, the class's set-up and the companions.
    void SetUpLoadout();
    // At initialisation: the health the run brings into this mission, or the one a rejoin left (dead at 0).
    void SetUpStartingHealth();
    bool IsOnInputList() const { return m_bOnInputList; }
    bool m_bOnInputList = false;
    bool m_bListening = false;
    bool m_bListeningWhileDead = false;

public:
    // Test access: whether the hero put itself on the world's input list / listens to its triggers.
    bool IsRegisteredForInput() const { return IsOnInputList(); }
    bool IsListeningToTriggers() const { return m_bListening; }
};
