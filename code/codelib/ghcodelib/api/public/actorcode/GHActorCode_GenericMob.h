// The ordinary enemy's behaviour object and the code of the segments of long enemies. The mob code owns
// the mob's state (health and stages, target point, statuses, damage per player, weapon actor); its anim
// states ask it which attack to start and how to react to a hit. Main thread only.
#pragma once

#include "codelib/GHWorldAccess.h"

#include "Geometry/MXVector3.h"
#include "actor/MXActorCallbacks.h"
#include "actorcomponents/MXActorComponentCode.h"
#include "actortrigger/GHActorTriggers.h"
#include "codelib/GHReflection.h"

#include "actorcomponents/GHNavigation.h"

#include <cstdint>
#include <string>
#include <vector>

class MXActorComponent_AnimationGraph;
class MXActorComponent_Effects;
class MXActorComponent_MeshShape;
class MXActorComponent_Motion;
class MXActorComponent_Object3D;
class MXActorComponent_ParticleShape;
class MXActorComponent_Trigger;
class MXProjectData_ContactTag;
class MXWorld;
class MXProjectData_Core_Raw_ActorPrefab;
class MXProjectData_Core_Raw_AnimationClip;
class MXProjectData_Core_Raw_Effect;
class GHActorComponent_HealthBar;
class GHGameSession;
class GHActorComponent_NavConnector;
class GHActorComponent_ProjectileShooter;
class GHItemQualityRollTable;
class GHLootTable;
class GHMobComponent_Body;
class GHMobComponent_Weapon;
struct GHMobComponent_Modifier;
class GHProjectData_ShotPattern;
struct MXActorTrigger_TriggerShapeContact_Payload;
struct MXProjectData_Core_Raw_EffectBank_Ref;

enum eGHGenericMobEffects : int32_t
{
    GENERICMOB_EFFECT_DEATH = 0,
    GENERICMOB_EFFECT_DESPAWN = 1,
    GENERICMOB_EFFECT_HIT = 2,
    GENERICMOB_EFFECT_JUMP = 3,
    GENERICMOB_EFFECT_BACKGROUND = 4,
    GENERICMOB_EFFECT_MELEEATTACK = 5,
    GENERICMOB_EFFECT_RANGEDATTACK = 6,
    GENERICMOB_EFFECT_COUNT = 7,
};
template <> struct MXEnumDeclaration<eGHGenericMobEffects>
{
    static constexpr int32_t kCount = GENERICMOB_EFFECT_COUNT + 1;
    static void Declare(MXEnumConverterBase& table);
};

// The effect resource named like the value, or null when the data has none.
MXProjectData_Core_Raw_Effect* GHGetGenericMobEffect(eGHGenericMobEffects effect);

// The centre of the actor's shape in the world (trigger box, else mesh box, else the actor's bounds); the
// point stays as it is without an actor.
void GHGetActorCenterPoint(MXActorEntry* actor, MXVector3& point);
// The explosion proc an enemy's hit spawned: its shooter's shots count for the hit's player, it rides the
// victim's centre and its barrel code, when it has one, is primed. Shared by mobs and bosses.
void GHPrimeProcExplosion(MXActorEntry& explosion, MXActorEntry* victim,
                          const GHActorTrigger_TakeDamage_Payload& payload);
// A lethal hit's push on the victim's ragdoll: the hit's ragdoll force (its force value when none) times
// the body's multiplier, with the body's variation; held by the ragdoll until it simulates. Nothing
// without a ragdoll.
void GHPushRagdoll(MXActorEntry& victim, const GHMobComponent_Body* body,
                   const GHActorTrigger_TakeDamage_Payload& payload);

// The effect banks a shot pattern plays its fire effects from, added to an enemy's effects component: each
// bank the component does not list yet is told to the peers and appended. `scratch` is the caller's list,
// kept between calls so that its storage is reused. Removing takes the pattern's banks off again.
void GHAddShotPatternEffectBanks(MXActorComponent_Effects& effects, const GHProjectData_ShotPattern& pattern,
                                 std::vector<MXProjectData_Core_Raw_EffectBank_Ref*>& scratch);
void GHRemoveShotPatternEffectBanks(MXActorComponent_Effects& effects,
                                    const GHProjectData_ShotPattern& pattern,
                                    std::vector<MXProjectData_Core_Raw_EffectBank_Ref*>& scratch);

// Where shots that need sight of an actor aim: its centre point.
inline void GHGetActorAimPoint(MXActorEntry* actor, MXVector3& point)
{
    GHGetActorCenterPoint(actor, point);
}

// The anim states the mob code switches its graph to or names as answers, by their reflected types.
namespace GHMobState
{
MXReflectedDataType* Die();
MXReflectedDataType* HitStun();
MXReflectedDataType* Stagger();
MXReflectedDataType* Idle();
MXReflectedDataType* Move();
MXReflectedDataType* RailMove();
MXReflectedDataType* AnimatedTurn();
MXReflectedDataType* MeleeAttack();
MXReflectedDataType* RangedAttack();
MXReflectedDataType* ChargeAttack();
MXReflectedDataType* Fall();
MXReflectedDataType* Patrol();
MXReflectedDataType* PreJump();
MXReflectedDataType* Jump();
MXReflectedDataType* PostJump();
} // namespace GHMobState

class GHActorCode_GenericMob final : public MXActorCode, public MXActorDestroyCallback
{
    MX_DECLARE_ACTOR_TYPE(GHActorCode_GenericMob)

    static constexpr uint32_t kNoPlayer = 4;

    GHActorCode_GenericMob() = default;
    GHActorCode_GenericMob(const GHActorCode_GenericMob&) = delete;
    GHActorCode_GenericMob& operator=(const GHActorCode_GenericMob&) = delete;
    ~GHActorCode_GenericMob() override;

    void Init_PreComponents(MXProjectData_Core_Raw_ActorEntry* entryData,
                            MXProjectData_Core_Raw_MXObjectTransform* transform) override;
    void Init_PostComponents(int32_t) override;
    // The out-of-level kill, kill credit, hit flash, status timers, target choice and the movement of the
    // mob's movement type (paths asked for in batches, spiral steps).
    void Update(float dt) override;
    void HandleTrigger(void* payload, MXReflectedDataType* payloadType) override;
    void OnActorDestroyed(MXActorEntry* actor) override;
    MXActorEntry* GetOwnerActor() override { return m_pActorEntry; }

    // Attack choice and the queries of the anim states.
    MXReflectedDataType* ChooseAttackState(float dt, bool& tooCloseToWall, bool allowMeleeWithoutPath);
    MXReflectedDataType* GetDamageReactionState(void* payload, MXReflectedDataType* payloadType);
    bool IsTargetInFront(bool requireTargetActor) const;
    bool IsTargetInMeleeRange() const;
    float GetMoveSpeed() const;
    void GetTargetPoint(MXVector3& point) const;
    void GetCenterPoint(MXVector3& point) const;
    // Where shots that need sight of the mob aim: its centre point.
    void GetAimPoint(MXVector3& point) const { GetCenterPoint(point); }
    void SetWeaponInHand(bool inHand);
    void DestroyWeapon();
    void SetTarget(MXActorEntry* target);
    void SetOwner(MXActorEntry* owner);
    // The weapon's shot pattern's effect banks join the mob's effects, so its fire effects can play.
    void AddShotPatternEffectBanks();
    // The rail clip's point at the time (reversed while riding back); false without a loaded rail.
    bool GetRailPoint(float time, MXVector3& point) const;

    // Damage and statuses.
    void TakeDamage(const GHActorTrigger_TakeDamage_Payload& payload);
    void HandleShapeContact(const MXActorTrigger_TriggerShapeContact_Payload& payload);
    void AddHealth(float amount);
    // Whether a hit from this point strikes the body shield's front.
    bool ShieldCovers(const MXVector3& origin) const;
    void ForceKill();
    bool ShouldApplyElement(const GHActorTrigger_TakeDamage_Payload& payload, uint32_t element) const;
    void SpawnElementalBits(uint32_t element, uint32_t count);

    // Reflected settings.
    GHMobComponent_Body* m_pBody = nullptr;                           // not owned
    GHMobComponent_Weapon* m_pWeapon = nullptr;                       // not owned
    GHMobComponent_Modifier* m_pModifier = nullptr;                   // not owned
    GHLootTable* m_pLootTable = nullptr;                              // not owned; dropped on death
    GHItemQualityRollTable* m_pQualityTable = nullptr;                // not owned
    MXProjectData_Core_Raw_ActorPrefab* m_pExplosionPrefab = nullptr; // not owned
    GHMobComponent_Weapon* m_pWeapon_TriggerOnDeath = nullptr;        // not owned
    bool m_bOnlyTriggerAtMissionStart = false;
    MXActorComponent_Object3D* m_pPosition = nullptr; // links on the mob
    MXActorComponent_Motion* m_pMotion = nullptr;
    MXActorComponent_MeshShape* m_pMeshComponent = nullptr;
    MXActorComponent_ParticleShape* m_pParticleComponent = nullptr;
    GHActorComponent_ProjectileShooter* m_pProjectileShooter = nullptr;
    MXActorComponent_AnimationGraph* m_pAnimGraph = nullptr;
    GHActorComponent_HealthBar* m_pHealthBar = nullptr;
    bool m_bPatrol = true;
    float m_fMaxRandom = 20.0f; // percent
    bool m_bCanEvade = false;
    bool m_bRangedHitter = false;
    bool m_bClockwise = true;
    bool m_bRandomClockwise = true;
    bool m_bPlayerShotLinked = false;
    float m_fShootIntoWallDistanceCheckLength = 50.0f;
    MXProjectData_Core_Raw_AnimationClip* m_pRailClip = nullptr; // not owned
    MXProjectData_Core_Raw_Effect* m_pAblazeEffect = nullptr;    // not owned
    MXProjectData_Core_Raw_Effect* m_pGoopyEffect = nullptr;     // not owned
    MXProjectData_Core_Raw_Effect* m_pShockingEffect = nullptr;  // not owned
    GHProjectData_ShotPattern* m_pTouchPattern = nullptr;        // not owned
    bool m_bIsRailClosed = false;
    float m_fRailTimeMultiplier = 1.0f;
    float m_fHueShiftMin = -0.1f;
    float m_fHueShiftMax = 0.1f;
    bool m_bPlayerTeam = false;
    float m_fSizeVariance = 0.1f;
    float m_fTargetStickiness = 20.0f; // seconds

    // Run time.
    MXVector3 m_vEyePoint;
    MXVector3 m_vTargetPoint;
    float m_fCurrentHealth = 300.0f;
    bool m_bKillCredited = false;
    MXVector3 m_vMoveGoal;
    MXVector3 m_vPathPointNext;
    MXVector3 m_vPathPointFirst;
    bool m_bJumpPending = false;
    float m_fArrivalRadius = 50.0f;
    bool m_bHasTarget = false;
    int32_t m_iHealthStages = 1;
    bool m_bPathLeavesSpace = false;
    bool m_bStunned = false;
    float m_fRailTime = 0.0f;
    bool m_bRailReversed = false;
    MXVector3 m_vRailVelocity;
    bool m_bRailHalted = false;
    bool m_bWasDamaged = false;
    float m_fStickinessTimer = 0.0f;
    int32_t m_iAblazeTicks = 0;
    float m_fAblazeTimer = 0.0f;
    bool m_bAblazeByPlayerFriendly = false;
    float m_fExplosionCooldown = 0.0f;
    float m_fGoopTimer = 0.0f;
    bool m_bGoopSlowed = false;
    bool m_bGoopImmobilized = false;
    bool m_bGoopByPlayerFriendly = false;
    float m_fShockTimer = 0.0f;
    bool m_bRepathRequested = false;
    bool m_bPathRequestPending = false;
    uint64_t m_uiPathRequestId = ~uint64_t{0};
    float m_fFlashTimer = 0.0f;
    bool m_bFlashActive = false;
    float m_fSpeedScale = 1.0f;
    float m_fChargeDelayTimer = 0.0f;
    float m_fRailFadeTimer = 0.0f;
    MXVector3 m_vPathFallbackGoal;
    float m_fIdleRetryTimer = 0.0f;
    float m_fMinPerceptionRange = 0.0f;
    bool m_bObjectiveReported = false; // its quest objective counted the death
    GHActorComponent_NavConnector* m_pPathConnectorNext = nullptr;
    GHActorComponent_NavConnector* m_pPathConnectorAfter = nullptr;
    float m_fMeleeCooldown = 0.0f;
    int32_t m_iLastForceLevel = 0;
    MXVector3 m_vLastHitForce;
    float m_afDamageByPlayer[kNoPlayer + 1] = {};
    uint32_t m_uiLastDamagingPlayer = kNoPlayer;
    int32_t m_iStartupFrames = 5;
    bool m_bSpiralPhaseFlag = true;
    float m_fSpiralRadius = 0.0f;
    float m_fCompanionValue = 0.0f;
    float m_fJumpFactor = 1.0f;
    bool m_bPlayerShotFire = false;
    bool m_bShootAlways = false;
    bool m_bNoDirectPath = false;
    float m_fHitStunDuration = 0.0f;
    bool m_bHarpooned = false;
    float m_fHarpoonDepth = 0.0f;
    bool m_bAlarmed = false;
    bool m_bTurning = false; // an animated turn is under way; idle resumes one that was cut short
    float m_fRangedDelayTimer = 0.0f;
    MXProjectData_ContactTag* m_pPhysicsTag = nullptr;
    MXActorEntry* m_pTarget = nullptr;         // watched
    MXActorEntry* m_pOwner = nullptr;          // watched
    MXActorEntry* m_pWeaponActor = nullptr;    // watched
    std::vector<MXActorEntry*> m_apCandidates; // reused every frame

    // Drops the request that is out, in the world code too.
    void CancelPathRequest();
    // What the anim debug draw shows over the mob for the graph's current state ("RAIL_MOVE"; "UNKNOWN"
    // for a state of no mob class, or without a graph).
    const char* GetDebugStateLabel() const;

private:
    // The network id and state label over the mob, while the global configuration asks for anim debug.
    void DrawDebugStateLabel() const;
    MXActorComponent_Trigger* Triggers() const;
    MXActorComponent_Effects* Effects() const;
    void GoToState(MXReflectedDataType* state, bool restart);
    bool IsInState(MXReflectedDataType* state) const;
    void UpdateEyePoint();
    // True (the update ends) when the mob is 800 beyond the level's bounds.
    bool LeftTheLevel();
    // False (the update ends) when there is no candidate at all.
    bool SelectTarget(float dt);
    // Without a target in a defense, the nearest targeted defend target becomes its goal.
    void HeadForDefendTarget();
    bool IsDeadPlayer(GHGameSession& session, MXActorEntry* candidate) const;
    void UpdatePath(bool wasAlarmed);
    void ApplyPath(bool found, const GHActorComponent_Navigation::tPathResult& path);
    void UpdateSpiral(float dt);
    // Moves a rail mob by its rail's point at the rail time and takes that point as its goal.
    void PlaceOnRail();
    void AdvanceRailTime(float dt);
    void UpdateRailMovement(float dt);
    // A push or a bit flying off: a fresh path next time, the earlier request dropped.
    void RequestRepath();
    // False when the tether is dropped (not passed to the anim states).
    bool HandleHarpoon(const GHActorTrigger_HarpoonTether_Payload& tether);
    void CreditKill();
    // Once, when its health is gone: the quest objective of its actor counts the kill.
    void ReportObjectiveDeath();
    void UpdateFlash(float dt);
    // False when a burn tick killed the mob (the update ends).
    bool UpdateBurn(float dt);
    void UpdateGoopAndShock(float dt);
    void Watch(MXActorEntry*& slot, MXActorEntry* actor);
    void SetInstanceAlpha(float alpha);
};

// The code of one segment of a long enemy: passes player damage on to the head once per hit.
class GHActorCode_ExtraBody final : public MXActorCode
{
    MX_DECLARE_ACTOR_TYPE(GHActorCode_ExtraBody)

    GHActorCode_ExtraBody() = default;
    GHActorCode_ExtraBody(const GHActorCode_ExtraBody&) = delete;
    GHActorCode_ExtraBody& operator=(const GHActorCode_ExtraBody&) = delete;
    ~GHActorCode_ExtraBody() override;

    void Init_PreComponents(MXProjectData_Core_Raw_ActorEntry*,
                            MXProjectData_Core_Raw_MXObjectTransform*) override;
    void Init_PostComponents(int32_t) override;
    void Update(float) override {}
    void HandleTrigger(void* payload, MXReflectedDataType* payloadType) override;
    // The shot bone's world position (y 0) when the mesh's skeleton has it; else the point stays.
    void GetShotBonePosition(MXVector3& point) const;

    MXActorComponent_Trigger* m_pTriggerComponent = nullptr; // links on the segment
    GHActorComponent_ProjectileShooter* m_pShootComponent = nullptr;
    GHProjectData_ShotPattern* m_pShotPattern = nullptr; // not owned; loaded, not used
    MXActorComponent_MeshShape* m_pMeshComponent = nullptr;
    MXActorComponent_Object3D* m_pPositionComponent = nullptr;
    GHProjectData_ShotPattern* m_pTouchPattern = nullptr; // not owned
    std::string m_strAimBone = "cannon";
    std::string m_strShotBone;
    float m_fSeperateHealth = 0.0f;
    MXProjectData_Core_Raw_Effect* m_pDeathEffect = nullptr; // not owned

    class GHActorComponent_ExtendedBody* m_pOwner = nullptr; // set by the head's body
    float m_fCurrentSeperateHealth = 0.0f;
};
