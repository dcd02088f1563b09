// A flying shot: moves along its flight direction at its speed, falls by its gravity, stops its step at
// the end of its range and at distance events, casts a ray ahead for walls (stopping, bouncing as a fresh
// clone, or passing through when ghostly), counts its distance, time and bounce events and despawns when
// its range or speed is used up. Every machine flies its own copy of a replicated shot. Main thread only.
#pragma once

#include "codelib/GHWorldAccess.h"

#include "Geometry/MXMatrix3x3.h"
#include "Geometry/MXVector3.h"
#include "actorcomponents/MXActorComponentCode.h"
#include "codelib/GHReflection.h"
#include "projectdata/GHProjectData_Projectile.h"
#include "world/GHWorldNetworkRecords.h"

#include <limits>
#include <vector>

class GHActorComponent_ProjectileShooter;
class MXActorComponent_Effects;
class MXActorComponent_Motion;
class MXActorComponent_Object3D;
class MXActorComponent_Trigger;
class MXPhysicsInterface;
class MXPhysicsQueryInterface;
class MXProjectData_Core_Raw_ActorPrefab;
class MXWorld;
struct MXPhysicsRaycastHit;

// Effect-mask bits of a projectile.
constexpr uint32_t kGHEffectPierce = 0x2;
constexpr uint32_t kGHEffectBounce = 0x40;
constexpr uint32_t kGHEffectPattern = 0x800;
constexpr uint32_t kGHEffectGhostly = 0x1000;
// Element-mask bits of a projectile: the element index as a bit.
constexpr uint32_t kGHElementBlast = 0x40;
constexpr uint32_t kGHElementProcPierce = 7;
constexpr uint32_t kGHElementProcBounce = 8;
constexpr uint32_t kGHElementProcPattern = 10;

class GHActorCode_Projectile final : public MXActorCode, public MXActorDestroyCallback
{
    MX_DECLARE_ACTOR_TYPE(GHActorCode_Projectile)

    GHActorCode_Projectile() = default;
    GHActorCode_Projectile(const GHActorCode_Projectile&) = delete;
    GHActorCode_Projectile& operator=(const GHActorCode_Projectile&) = delete;
    ~GHActorCode_Projectile() override;

    void Init_PreComponents(MXProjectData_Core_Raw_ActorEntry*,
                            MXProjectData_Core_Raw_MXObjectTransform*) override;
    void Init_PostComponents(int32_t) override;
    // A projectile made without its data (placed by hand, spawned as a prefab) has nothing to fly by.
    void Update(float dt) override;
    void OnActorDestroyed(MXActorEntry* actor) override;
    // Contacts of its trigger shape, pushes and elements.
    void HandleTrigger(void* payload, MXReflectedDataType* payloadType) override;
    // The damage record of a hit on the actor.
    GHActorTrigger_TakeDamage_Payload MakeDamageRecord(const MXActorEntry* other) const;
    MXActorEntry* GetOwnerActor() override { return m_pActorEntry; }

    void SetOwner(MXActorEntry* owner);
    void SetShotInfo(const GHWorld_ProjectileShotInfo* shotInfo);
    const GHWorld_ProjectileShotInfo* GetShotInfo() const { return m_pShotInfo; }
    // Plays the trigger's effect and runs its events (copies of another machine's shot and of replicated
    // ones only).
    void FireShotTrigger(eGHShotTrigger trigger);
    void ExecuteShotEvent(std::size_t index);
    bool HasEventWithTrigger(eGHShotTrigger trigger) const;
    // A new projectile of the same data at the angle (degrees), carrying this one's counts on.
    MXActorEntry* SpawnClone(float angle, bool replicate, bool keepHitSet = false);
    // The weapon's proc patterns from where the projectile is, without the weapon's damage.
    void FireProcPatterns();
    // Whether the proc of the element index fires now; every proc is paced per player and element by the
    // world's arc connector, so a world without one procs nothing.
    bool TryProcElement(uint32_t index) const;
    // After a wall hit, a player's shot that carries fire, goop or lightning scatters a few bits of each
    // off the wall, each paced by the same per-player element cooldown as the procs.
    void SpawnElementBits();
    void SpawnBit(uint32_t element);
    // An actor the projectile started inside: never hit while it stays listed.
    void AddIgnoreFromWithin(MXActorEntry* actor);
    // From now on the projectile moves and turns with the parent, and is destroyed with it.
    void AttachToParent(MXActorEntry* parent);
    // The flying element looks on a wake actor.
    void PlayWakeElementEffects(MXActorEntry* wake, float scale) const;
    bool IsDespawned() const { return m_fDespawned < 0.0f; }

    // What a flight step reads and writes sits together right after the bases, in the order the step uses
    // it: a shot without a parent, curves or events reads no other part of this object. What hits, events
    // and spawns read follows apart.
    MXActorComponent_Object3D* m_pPositionComponent = nullptr;
    GHProjectData_Projectile* m_pData = nullptr; // not owned; set from the shot by the shots world code
    float m_fElapsed = 0.0f;
    float m_fLifetimeLeft = -1.0f;
    float m_fRange = 0.0f;
    float m_fSpeed = 0.0f;
    MXVector3 m_vFlightDirection{};
    float m_fFallSpeed = 0.0f;
    std::vector<GHProjectData_ProjectileEvent> m_aEvents;
    std::vector<MXActorEntry*> m_apIgnoreThisFrame;
    MXActorComponent_Effects* m_pEffectsComponent = nullptr;
    uint32_t m_ulEffectMask = 0;
    bool m_bLifetimeLimited = false;
    bool m_bSpawnEffectPending = true;
    bool m_bStopped = false;
    bool m_bFlightEffectOn = false;

private:
    float m_fDespawned = 0.0f; // -1 once despawned
    // The wall query of the physics the step last cast into, kept while that physics runs: the query
    // lives as long as its physics, and looking it up is a search by scene.
    MXPhysicsInterface* m_pWallPhysics = nullptr;
    MXPhysicsQueryInterface* m_pWallQuery = nullptr;

public:
    MXActorComponent_Motion* m_pMotionComponent = nullptr;
    MXActorComponent_Trigger* m_pTriggerComponent = nullptr;
    GHActorComponent_ProjectileShooter* m_pShootComponent = nullptr;
    MXProjectData_Core_Raw_ActorPrefab* m_pWakePrefab = nullptr;
    bool m_bDrawDebugSpheres = false;

    // Set from the shot by the shots world code.
    GHProjectData_ShotPattern* m_pShotPattern = nullptr;
    bool m_bOverdrive = false;
    bool m_bMirrored = false;
    bool m_bMirrorOnStart = false;
    bool m_bInitial = false;
    bool m_bIsPlayer = false;
    MXVector3 m_vExtraVelocity{};
    float m_fHitRadius = 0.0f;
    uint32_t m_ulElementMask = 0;
    int32_t m_iForceClass = 0;
    float m_fForceValue = 0.0f;
    float m_fRagdollForce = 0.0f;
    tOverdriveBonusData m_OverdriveBonus;

    int32_t m_iBounceCount = 0;
    uint32_t m_uiRecursionDepth = 0;
    MXVector3 m_vLastWallNormal{};
    MXActorEntry* m_pOwner = nullptr;
    std::vector<MXActorEntry*> m_apHitSet;           // damaged once, never again
    std::vector<MXActorEntry*> m_apIgnoreFromWithin; // watched while listed
    std::vector<GHProjectData_ShotPattern*> m_apProcPatterns;
    bool m_bReflected = false;
    float m_fVisualScale = 1.0f;

private:
    void HandleContact(MXActorEntry* other, uint32_t phase, const void* payload);
    // The step's cheap test; the rare work (a speed curve, the despawn itself) is out of line.
    bool DespawnCheck();
    void ApplySpeedCurve();
    void Despawn();
    // True when the projectile stopped for good at a wall (final bounce).
    bool SweepMove(MXVector3& position, const MXVector3& direction, float length, const MXVector3& step);
    bool HitWall(MXVector3& position, const MXVector3& direction, const MXVector3& step,
                 const MXPhysicsRaycastHit& hit);
    // Null without physics.
    MXPhysicsQueryInterface* WallQuery();
    void AdvanceEventTimers(float distance, float dt);
    // Places the projectile at the position carried along by its parent's motion since the last update,
    // uses up the distance of its range and turns it by its rotation curve.
    void ApplyMovement(MXVector3 position, float distance);
    void FollowParent(MXActorEntry& parent, MXVector3& position);
    void ApplyRotationCurve();
    // The distance at which an event of the trigger fires; one threshold for the step cut and the count.
    float EventThreshold(const GHProjectData_ProjectileEvent& event) const;
    // offset: degrees added to the flight angle.
    void FirePatternFromEvent(std::size_t index, float offset);
    void FireAimedPattern(std::size_t index);
    void SpawnPrefabFromEvent(const GHProjectData_ProjectileEvent& event);
    // Effects: the overdrive variant for overdrive shots where the effect has one.
    void PlayOwnEffect(eGHProjectileEffects effect, bool restart);
    void PlayEffectHere(eGHProjectileEffects effect);
    void UpdateFlightEffects(bool stopAll);
    eGHProjectileEffects Variant(eGHProjectileEffects effect) const;
    // Whether a wall between the projectile and the target's aim point keeps the damage off; a generic mob,
    // or an actor tagged "mob", is aimed at at its centre.
    bool IsSightBlocked(MXActorEntry* other, bool taggedMob) const;
    // A player who bounces or evades shots: true when the contact ends there.
    bool ReflectOrEvade(MXActorEntry* other);
    void BlowChunks(MXActorEntry* other, const MXVector3& force);

    float m_fLastRotationAngle = 0.0f;
    // The parent as seen in the last update; not taken yet while x is the largest float.
    MXVector3 m_vParentReferencePosition{std::numeric_limits<float>::max(), 0.0f, 0.0f};
    MXMatrix3x3 m_mParentReferenceRotation;
    GHWorld_ProjectileShotInfo* m_pShotInfo = nullptr; // owned
};
