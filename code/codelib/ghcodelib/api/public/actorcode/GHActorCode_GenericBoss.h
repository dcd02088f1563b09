// The behaviour object of every boss. All that makes one boss differ from another is data: a body record,
// attack records on tracks, named variables and elemental effects. Each frame the boss picks its attack
// target, works out which attacks are available, draws one per free track by weight and runs every drawn
// attack through its delays, trigger and waits; its anim states read the current attack. Damage arrives as
// take-damage triggers. Main thread only.
#pragma once

#include "Geometry/MXQuaternion.h"
#include "Geometry/MXVector2.h"
#include "Geometry/MXVector3.h"
#include "Reflection/MXArray.h"
#include "actor/MXActorCallbacks.h"
#include "actorcode/GHBossAttack.h"
#include "actorcomponents/MXActorComponentCode.h"
#include "actortrigger/GHActorTriggers.h"
#include "codelib/GHReflection.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class GHActorComponent_AimTurret;
class GHActorComponent_HealthBar;
class GHActorComponent_ProjectileShooter;
class GHLootTable;
class GHMobComponent_Body;
class GHMobComponent_Weapon;
class MXActorComponent_AnimationGraph;
class MXActorComponent_Effects;
class MXActorComponent_MeshShape;
class MXActorComponent_Motion;
class MXActorComponent_Object3D;
class MXProjectData_Core_Raw_ActorPrefab;
class MXProjectData_Core_Raw_Effect;
struct MXProjectData_Core_Raw_EffectBank_Ref;

enum eGHGenericBossEffects : int32_t
{
    GENERICBOSS_EFFECT_BACKGROUND = 0,
    GENERICBOSS_EFFECT_DEATH = 1,
    GENERICBOSS_EFFECT_DESPAWN = 2,
    GENERICBOSS_EFFECT_MELEEATTACK = 3,
    GENERICBOSS_EFFECT_RANGEDATTACK = 4,
    GENERICBOSS_EFFECT_HIT = 5,
    GENERICBOSS_EFFECT_COUNT = 6,
};
template <> struct MXEnumDeclaration<eGHGenericBossEffects>
{
    static constexpr int32_t kCount = GENERICBOSS_EFFECT_COUNT + 1;
    static void Declare(MXEnumConverterBase& table);
};

// The effect resource named like the value, or null when the data has none.
MXProjectData_Core_Raw_Effect* GHGetGenericBossEffect(eGHGenericBossEffects effect);

// The boss anim states by their reflected types.
namespace GHBossState
{
MXReflectedDataType* Idle();
MXReflectedDataType* Fall();
MXReflectedDataType* Die();
MXReflectedDataType* AnimatedTurn();
MXReflectedDataType* Move();
MXReflectedDataType* MeleeAttack();
MXReflectedDataType* RangedAttack();
MXReflectedDataType* ChargeAttack();
} // namespace GHBossState

class GHActorCode_GenericBoss final : public MXActorCode, public MXActorDestroyCallback
{
    MX_DECLARE_ACTOR_TYPE(GHActorCode_GenericBoss)

    static constexpr uint32_t kNoPlayer = 4;
    static constexpr float kRetargetPeriod = 20.0f; // seconds a chosen target is kept

    GHActorCode_GenericBoss() = default;
    GHActorCode_GenericBoss(const GHActorCode_GenericBoss&) = delete;
    GHActorCode_GenericBoss& operator=(const GHActorCode_GenericBoss&) = delete;
    ~GHActorCode_GenericBoss() override;

    void Init_PreComponents(MXProjectData_Core_Raw_ActorEntry*,
                            MXProjectData_Core_Raw_MXObjectTransform*) override
    {
    }
    void Init_PostComponents(int32_t) override;
    void Update(float dt) override;
    void HandleTrigger(void* payload, MXReflectedDataType* payloadType) override;
    void OnActorDestroyed(MXActorEntry* actor) override;
    MXActorEntry* GetOwnerActor() override { return m_pActorEntry; }

    // Targeting: the nearest living "player_team" actor, "mob"-tagged ones first, kept for 20 s.
    void UpdateAttackTarget(float dt);
    MXActorEntry* GetAttackTarget() const { return m_pAttackTarget; }
    // False without a transform or a target.
    bool IsAttackTargetInFront() const;
    void SetWeaponInHand(bool inHand);
    void DrawDebugText();

    // The scheduler: availability, then the per-track draw and the attacks' state machines.
    void UpdateCooldownsAndConditions(float dt);
    void UpdateAttacks(float dt);
    std::vector<GHActorComponent_ProjectileShooter*>
    CollectProjectileShooters(const GHBossAttack& attack) const;
    std::vector<GHActorComponent_AimTurret*> CollectAimTurrets(const GHBossAttack& attack) const;
    // The same into the caller's list, emptied first: a list kept from frame to frame keeps its storage.
    void CollectProjectileShooters(const GHBossAttack& attack,
                                   std::vector<GHActorComponent_ProjectileShooter*>& out) const;
    void CollectAimTurrets(const GHBossAttack& attack, std::vector<GHActorComponent_AimTurret*>& out) const;
    bool ChooseMovementMarker(const GHBossAttack& attack);
    void ApplyCustomVariableActions(const GHBossAttack& attack);
    void SetBossVisible(bool visible);
    // The current ranged weapon's shot-pattern effect banks join the boss's effects while its attack runs.
    void AddShotPatternEffectBanks();
    void RemoveShotPatternEffectBanks();
    // The value of a variable; a missing name is added with 0.
    int32_t& Variable(const std::string& name) { return m_mapVariables[name]; }
    // The attack (or sequence element) that attack i runs now.
    GHBossAttack* CurrentElement(std::size_t index) const;

    // Damage and statuses.
    void TakeDamage(const GHActorTrigger_TakeDamage_Payload& payload);
    void UpdateStatusTimers(float dt);
    void SpawnElementalBits(uint32_t element, uint32_t count);
    // An element of a player's hit takes hold unless the player's cooldown for it is running.
    bool BossShouldApplyElement(const GHActorTrigger_TakeDamage_Payload& payload, uint32_t element) const;
    void CheckOutOfBoundsKill();

    // Reflected.
    float m_fTargetStickyTimer = 0.0f;
    bool m_bStickToGround = true;
    bool m_bDrawDebug = false;
    MXVector2 m_vDebugLocation = MXVector2(250.0f, 150.0f);
    bool m_bAlwaysActive = false;
    MXActorComponent_Effects* m_pEffectComponent = nullptr; // links on the boss
    MXActorComponent_Object3D* m_pPosition = nullptr;
    MXActorComponent_Motion* m_pMotion = nullptr;
    MXActorComponent_MeshShape* m_pMeshComponent = nullptr;
    MXActorComponent_AnimationGraph* m_pAnimGraph = nullptr;
    GHActorComponent_HealthBar* m_pHealthBar = nullptr;
    MXArray<GHBossAttack*> m_apAttacks;                               // owned
    MXArray<GHBossAttack_CustomVariable*> m_apCustomVariables;        // owned
    GHMobComponent_Body* m_pBody = nullptr;                           // not owned
    GHLootTable* m_pLootTable = nullptr;                              // not owned
    MXProjectData_Core_Raw_Effect* m_pAblazeEffect = nullptr;         // not owned
    MXProjectData_Core_Raw_Effect* m_pGoopyEffect = nullptr;          // not owned
    MXProjectData_Core_Raw_Effect* m_pShockingEffect = nullptr;       // not owned
    MXProjectData_Core_Raw_ActorPrefab* m_pExplosionPrefab = nullptr; // not owned

    // Run time.
    float m_fHealth = 0.0f;
    uint32_t m_ulHealthStages = 1;
    bool m_bKillCredited = false;
    bool m_bSetUp = false; // body and motion were there at set-up
    MXVector3 m_vAimOrigin;
    MXVector3 m_vAttackTargetAimPoint;
    MXActorEntry* m_pAttackTarget = nullptr; // watched
    MXActorEntry* m_pWeaponActor = nullptr;  // watched
    GHMobComponent_Weapon* m_pCurrentRangedWeapon = nullptr;
    GHMobComponent_Body* m_pCurrentMeleeWeapon = nullptr;
    GHBossAttack* m_pCurrentAttack = nullptr;
    std::vector<GHActorComponent_ProjectileShooter*> m_apCurrentShooters;
    std::vector<GHActorComponent_AimTurret*> m_apCurrentAimTurrets;
    MXVector3 m_vMoveTargetPosition;
    MXQuaternion m_qMoveTargetRotation;
    GHBossAttack_MovementMarkerRef* m_pMovementPoint = nullptr;
    // Track number to the index of the attack holding it, -1 when free. Ordered: the draw goes track by
    // track, and every peer must draw in the same order.
    std::map<uint32_t, int32_t> m_mapTracks;
    int32_t m_iFullBodyAttack = -1;
    std::map<std::string, int32_t> m_mapVariables;
    std::vector<GHBossAttack_Runtime> m_aRuntime;
    float m_afDamageShares[kNoPlayer + 1] = {};
    uint32_t m_uiLastDamager = kNoPlayer;
    bool m_bFlashActive = false;
    float m_fFlashTimer = 0.0f;
    float m_fBurnTimer = 0.0f;
    uint32_t m_ulBurnTicks = 0;
    bool m_bGoopSlowed = false;
    bool m_bGoopImmobilized = false;
    float m_fGoopTimer = 0.0f;
    float m_fShockTimer = 0.0f;
    float m_fExplosionCooldown = 0.0f;
    std::vector<MXActorEntry*> m_apCandidates; // reused every frame
    std::vector<MXProjectData_Core_Raw_EffectBank_Ref*> m_apBankScratch; // reused by every attack

    // The frame's draw, one entry per track in track order, made at set-up and refilled every frame: the
    // scheduler allocates nothing once its lists have grown.
    struct tTrackDraw
    {
        uint32_t m_ulTrack = 0;
        std::vector<GHBossAttack*> m_apAttacks;
        float m_fTotal = 0.0f;
        GHBossAttack* m_pChosen = nullptr;
    };
    std::vector<tTrackDraw> m_aDraws;
    std::vector<GHActorComponent_ProjectileShooter*> m_apShooterScratch;
    struct tMarkerCandidate
    {
        MXVector3 m_vPosition;
        MXQuaternion m_qRotation;
        GHBossAttack_MovementMarkerRef* m_pPoint = nullptr;
    };
    std::vector<MXActorEntry*> m_apMarkerScratch;
    std::vector<tMarkerCandidate> m_aMarkerCandidates;

private:
    MXActorComponent_Effects* Effects() const;
    void GoToState(MXReflectedDataType* state);
    bool IsInState(MXReflectedDataType* state) const;
    void Watch(MXActorEntry*& slot, MXActorEntry* actor);
    void ResetScheduler();
    void UpdateAlwaysActive();
    void UpdateDeath();
    void EndAttack(std::size_t index);
    // The frame's draw entry of the track; null for a track no attack of the list is on.
    tTrackDraw* FindDraw(uint32_t track);
    // Whether a step of this kind can run on what the element and the boss have now.
    bool HasWhatItNeeds(const GHBossAttack& element) const;
    void TriggerAttack(std::size_t index, GHBossAttack& element);
    void UpdateShotPattern(GHBossAttack_Runtime& runtime, const GHBossAttack& element, float dt, bool salvo);
    void SetShotPhase(GHBossAttack_Runtime& runtime, const GHBossAttack& element, int32_t phase);
    bool AimShooter(GHBossAttack_Runtime& runtime, const GHBossAttack& element,
                    GHActorComponent_ProjectileShooter& shooter);
    bool FireShooter(GHBossAttack_Runtime& runtime, const GHBossAttack& element,
                     GHActorComponent_ProjectileShooter& shooter);
    void ApplyShotMovement(const GHBossAttack& element, int32_t phase);
};

void GHDeclareGenericBossTypes();
