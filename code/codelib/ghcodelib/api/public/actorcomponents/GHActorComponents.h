// The game's actor components that prefabs store with their data: audio regions, trails, enemy health
// bars and body shields, the elemental-arc beam, aim turrets, the off-screen deleter and the pull toward
// players. Components tagged Network are recreated on clients with their defaults and exchange only the
// few values their Write/Read hooks move through the world's build and update records; the behaviour
// that drives those values (mobs, bosses, the trail manager) lives with the subsystems that own it.
// Main thread only.
#pragma once

#include "Foundation/MXEnumConverter.h"
#include "Geometry/MXVector3.h"
#include "Reflection/MXArray.h"
#include "actor/MXActorCallbacks.h"
#include "actorcomponents/MXActorComponentCode.h"
#include "codelib/GHReflection.h"
#include "playerdata/GHPlayerDataTypes.h"

#include <cstdint>
#include <string>
#include <vector>

class MXActorComponent_MeshShape;
class MXActorComponent_Object3D;
class MXActorComponent_TriggerShape;
class MXCompiledShaderPass_Ref;
class MXTrailEffect;
class MXTrailManager;
class MXProjectData_Core_Raw_AudioSoundEntry;
class MXProjectData_Core_Raw_Texture;
class GHActorCode_GenericBoss;
class GHActorCode_GenericMob;
class GHActorCode_StationaryTurret;
class GHProjectData_TrailInfo;

enum eAttractedToPlayer_Type : int32_t
{
    ATTRACTEDTOPLAYER_STANDARD = 0,
    ATTRACTEDTOPLAYER_UNIQUE = 1,
    ATTRACTEDTOPLAYER_COUNT = 2,
};
template <> struct MXEnumDeclaration<eAttractedToPlayer_Type>
{
    static constexpr int32_t kCount = ATTRACTEDTOPLAYER_COUNT;
    static void Declare(MXEnumConverterBase& table);
};

enum eGHAimTurretHelperState : int32_t
{
    AIMTURRETHELPER_NONE = 0,
    AIMTURRETHELPER_FOLLOW_TARGET = 1,
    AIMTURRETHELPER_INTERPOLE_TO_TARGET = 2,
    AIMTURRETHELPER_INTERPOLE_TO_DEFAULT = 3,
    AIMTURRETHELPER_COUNT = 4,
};
template <> struct MXEnumDeclaration<eGHAimTurretHelperState>
{
    static constexpr int32_t kCount = AIMTURRETHELPER_COUNT;
    static void Declare(MXEnumConverterBase& table);
};

// Components whose behaviour is driven from elsewhere: nothing to do per frame on their own.
class GHActorComponent_Passive : public MXActorComponentCode
{
public:
    void Init(MXProjectData_Core_Raw_ActorComponent*, MXProjectData_Core_Raw_ActorEntry*,
              MXProjectData_Core_Raw_ActorPrefab*, MXProjectData_Core_Raw_MXObjectTransform*) override
    {
    }
    void Update(float) override {}
};

// An editor marker of an ambience: the ambience player takes its regions from the chunk selectors.
class GHActorComponent_AmbientAudioRegion final : public GHActorComponent_Passive
{
    MX_DECLARE_ACTOR_TYPE(GHActorComponent_AmbientAudioRegion)

    // Links the actor's transform when none is set; a replica does the same on its build.
    void Init(MXProjectData_Core_Raw_ActorComponent*, MXProjectData_Core_Raw_ActorEntry*,
              MXProjectData_Core_Raw_ActorPrefab*, MXProjectData_Core_Raw_MXObjectTransform*) override;
    void ReadNetworkBuild(const tNetworkBuild_ActorState&) override;
    void WriteNetworkUpdate(tNetworkUpdate_ActorState& state) override;
    void ReadNetworkUpdate(const tNetworkUpdate_InterpolatedState& state) override;

    MXActorComponent_Object3D* m_pPositionComponent = nullptr;  // link on the same actor
    MXProjectData_Core_Raw_AudioSoundEntry* m_pSound = nullptr; // not owned
};

struct tGHRegionBox
{
    MXVector3 m_vMin;
    MXVector3 m_vMax;
};

// A box of region music: while a "player" actor's shape overlaps it, the world's music player is told
// of its sound; when the last one has left, or the region goes, the sound is withdrawn. Each peer counts
// the players of its own world.
class GHActorComponent_MusicAudioRegion final : public GHActorComponent_Passive
{
    MX_DECLARE_ACTOR_TYPE(GHActorComponent_MusicAudioRegion)
    GHActorComponent_MusicAudioRegion() = default;
    GHActorComponent_MusicAudioRegion(const GHActorComponent_MusicAudioRegion&) = delete;
    GHActorComponent_MusicAudioRegion& operator=(const GHActorComponent_MusicAudioRegion&) = delete;
    ~GHActorComponent_MusicAudioRegion() override;

    void Init(MXProjectData_Core_Raw_ActorComponent*, MXProjectData_Core_Raw_ActorEntry*,
              MXProjectData_Core_Raw_ActorPrefab*, MXProjectData_Core_Raw_MXObjectTransform*) override;
    void ReadNetworkBuild(const tNetworkBuild_ActorState&) override;
    void Update(float dt) override;
    void WriteNetworkUpdate(tNetworkUpdate_ActorState& state) override;
    void ReadNetworkUpdate(const tNetworkUpdate_InterpolatedState& state) override;

    bool IsRegionOccupied() const { return m_bRegionOccupied; }

    MXActorComponent_Object3D* m_pPositionComponent = nullptr;
    std::string m_strDebugDisplayName = "Music Region";
    MXProjectData_Core_Raw_AudioSoundEntry* m_pSound = nullptr;
    tGHRegionBox m_box{{0.0f, -500.0f, 0.0f}, {200.0f, 500.0f, 200.0f}}; // relative to the actor

private:
    bool m_bRegionOccupied = false; // the sound is announced to the music player
};

// The trail service of the world that built the actor; null without one.
MXTrailManager* GHTrailManagerOfActor(const MXActorEntry* actor);

// A ribbon's four corners (start + side, start - side, end + side, end - side) and its texture repeat.
struct tGHRibbonQuad
{
    MXVector3 m_avCorners[4];
    float m_fRepeat = 0.0f;
};

// One textured ribbon between two points of the actor, drawn through the world's trail manager in the look
// of its trail info. The level's complex-trigger manager gives both actors of a pair the same two points and
// asks them to draw; replicas redraw from the points and look they receive.
class GHActorComponent_Trail final : public GHActorComponent_Passive
{
    MX_DECLARE_ACTOR_TYPE(GHActorComponent_Trail)
    GHActorComponent_Trail() = default;
    GHActorComponent_Trail(const GHActorComponent_Trail&) = delete;
    GHActorComponent_Trail& operator=(const GHActorComponent_Trail&) = delete;
    // Hands the ribbon back to the trail manager.
    ~GHActorComponent_Trail() override;

    // The ribbon from A to B: each edge `width` from the segment, turned a right angle in the x-z plane;
    // one texture repeat per `spacing` of length (the length itself for no spacing).
    static tGHRibbonQuad ComputeQuad(const MXVector3& a, const MXVector3& b, float width, float spacing);

    // Shows the ribbon between the points; coinciding points remove it. Without a trail info it warns.
    void DrawTrail();
    void SetPoints(const MXVector3& a, const MXVector3& b)
    {
        m_vPointA = a;
        m_vPointB = b;
    }
    MXTrailEffect* GetTrailEffect() const { return m_pTrailEffect; }

    // The trail look travels as a cross-reference with the two points as halves; the replica redraws.
    void WriteNetworkUpdate(tNetworkUpdate_ActorState& state) override;
    void ReadNetworkUpdate(const tNetworkUpdate_InterpolatedState& state) override;

    GHProjectData_TrailInfo* m_pTrailInfo = nullptr;     // not owned
    MXArray<GHProjectData_TrailInfo*> m_apTrailTemplate; // owned; stored, read by nothing
    MXVector3 m_vPointA{0.0f, 0.0f, 0.0f};
    MXVector3 m_vPointB{0.0f, 0.0f, 0.0f};

private:
    void RemoveTrail();

    MXTrailEffect* m_pTrailEffect = nullptr; // owned by the trail manager
};

// An enemy's health as a bar on the dynamic displays: created once the enemy is damaged and on screen,
// following it there, removed when it leaves the view or dies. Bosses and battle gates get a pinned bar
// the movie places itself. With a body shield beside it, the shield shows as a second bar.
class GHActorComponent_HealthBar final : public MXActorComponentCode
{
    MX_DECLARE_ACTOR_TYPE(GHActorComponent_HealthBar)
    GHActorComponent_HealthBar() = default;
    GHActorComponent_HealthBar(const GHActorComponent_HealthBar&) = delete;
    GHActorComponent_HealthBar& operator=(const GHActorComponent_HealthBar&) = delete;
    ~GHActorComponent_HealthBar() override;

    // Ids the movie knows the bars by: the actor's network id, and that plus this for the shield's.
    static constexpr uint32_t kShieldIdOffset = 10000;

    void Init(MXProjectData_Core_Raw_ActorComponent*, MXProjectData_Core_Raw_ActorEntry*,
              MXProjectData_Core_Raw_ActorPrefab*, MXProjectData_Core_Raw_MXObjectTransform*) override;
    // Removes the bars while the actor still has its shield to name the second one.
    void Shutdown() override { Hide(); }
    void Update(float dt) override;
    void WriteNetworkBuild(tNetworkBuild_ActorState& state) override;
    void ReadNetworkBuild(const tNetworkBuild_ActorState& state) override;
    void WriteNetworkUpdate(tNetworkUpdate_ActorState& state) override;
    void ReadNetworkUpdate(const tNetworkUpdate_InterpolatedState& state) override;

    // Reads the maximum, current health and kill category from the health source; the enemy calls it
    // again once it has linked itself.
    void ReadHealthSource();
    float GetMaximumHealth() const;
    float GetCurrentHealth() const;
    void Show();
    void UpdateValue();
    void UpdatePosition();
    void Hide();
    void ShowOrUpdate();
    // "fodder", "grunt", "boss", or empty for the class-less category.
    void HealthClass(std::string& out) const;
    bool IsShown() const { return m_bShown; }

    MXActorComponent_Object3D* m_pPositionComponent = nullptr;
    MXActorComponent_MeshShape* m_pMeshComponent = nullptr;
    GHActorCode_GenericMob* m_pGenericMobCode = nullptr;
    GHActorCode_GenericBoss* m_pGenericBossCode = nullptr;
    MXVector3 m_vOffset{0.0f, 0.0f, 0.0f};
    std::string m_strName;
    eKillCategory m_eGenericMobKillCategory = static_cast<eKillCategory>(1);

    // Run time, never declared: what the bar shows, read from the health source on the owner and
    // received on replicas.
    float m_fCurrentHealth = 0.0f;
    float m_fMaximumHealth = 0.0f;
    bool m_bShown = false;

private:
    bool IsPinned() const;
    // The bar's anchor over the actor and its place in the 1920x1080 frame; false without a transform.
    bool Anchor(MXVector3& anchor) const;
    bool ShieldAnchor(const MXVector3& anchor, MXVector3& shield) const;
    std::string BarId(uint32_t offset) const;
};

// A frontal shield with its own health; the enemy's damage intake decides which hits it takes.
class GHActorComponent_BodyShield final : public GHActorComponent_Passive
{
    MX_DECLARE_ACTOR_TYPE(GHActorComponent_BodyShield)

    void WriteNetworkBuild(tNetworkBuild_ActorState& state) override;
    void ReadNetworkBuild(const tNetworkBuild_ActorState& state) override;
    void WriteNetworkUpdate(tNetworkUpdate_ActorState& state) override;
    void ReadNetworkUpdate(const tNetworkUpdate_InterpolatedState& state) override;

    // Takes the hit and refreshes the actor's bars; whether the shield still holds.
    bool ApplyDamage(float amount);

    MXActorComponent_Object3D* m_pPosition = nullptr;
    bool m_bShieldFront = true; // stored, read by nothing
    float m_fFrontPercent = 0.7f;
    MXVector3 m_vHealthBarOffset{100.0f, 0.0f, 40.0f};
    float m_fHealth = 500.0f;
};

// The lightning arc's body: a convex trigger hull along the arc for its hazard, the standard and the damage
// ribbon through the world's trail manager, and the arc's end point and look for the replicas.
class GHActorComponent_ElementalArc final : public MXActorComponentCode
{
    MX_DECLARE_ACTOR_TYPE(GHActorComponent_ElementalArc)

    static constexpr uint8_t kActiveFlag = 1;
    static constexpr uint8_t kDamageStripFlag = 2;
    static constexpr uint8_t kStandardStripFlag = 4;
    // The shortest arc drawn and the hull's depth either side of the arc.
    static constexpr float kMinimumLength = 25.0f;
    static constexpr float kHullHalfDepth = 100.0f;
    // Hull points moving less than this (squared) keep the trigger as it is.
    static constexpr float kRebuildDistanceSquared = 250.0f;

    GHActorComponent_ElementalArc() = default;
    GHActorComponent_ElementalArc(const GHActorComponent_ElementalArc&) = delete;
    GHActorComponent_ElementalArc& operator=(const GHActorComponent_ElementalArc&) = delete;
    ~GHActorComponent_ElementalArc() override;

    void Init(MXProjectData_Core_Raw_ActorComponent*, MXProjectData_Core_Raw_ActorEntry*,
              MXProjectData_Core_Raw_ActorPrefab*, MXProjectData_Core_Raw_MXObjectTransform*) override;
    // While active: the hull follows the ends, the ribbons are redrawn.
    void Update(float dt) override;
    void ReadNetworkBuild(const tNetworkBuild_ActorState& state) override;
    void WriteNetworkUpdate(tNetworkUpdate_ActorState& state) override;
    void ReadNetworkUpdate(const tNetworkUpdate_InterpolatedState& state) override;

    // The far end moved at least the shortest length away from the start in the x-z plane (start + (25, 0,
    // 25) for ends in one place), keeping the start's height.
    static MXVector3 ExtendToMinimum(const MXVector3& start, const MXVector3& end);
    // The hull's eight points relative to the start: a slab `logicWidth` wide and 200 deep along the arc.
    static void ComputeHullPoints(const MXVector3& start, const MXVector3& end, float logicWidth,
                                  std::vector<MXVector3>& out);
    // The ribbon's corners (start + side, start - side, end + side, end - side) and its texture repeat,
    // from the arc's real length.
    static tGHRibbonQuad ComputeArcQuad(const MXVector3& start, const MXVector3& end, float width,
                                        float spacing);

    void EnsureDamageTrail();
    void EnsureStandardTrail();
    void RemoveTrailEffect(MXTrailEffect*& trail);
    void RemoveTrails();
    void UpdateTrailQuad(MXTrailEffect* trail, float width, float spacing);
    void BuildTrigger();
    void ComputeTriggerPoints(std::vector<MXVector3>& out) const;

    MXTrailEffect* GetDamageTrail() const { return m_pDamageTrail; }
    MXTrailEffect* GetStandardTrail() const { return m_pStandardTrail; }
    void SetTargetPoint(const MXVector3& point) { m_vTargetPoint = point; }
    const MXVector3& GetTargetPoint() const { return m_vTargetPoint; }
    void SetActive(bool active) { m_bActive = active; }
    bool IsActive() const { return m_bActive; }
    bool IsHullBuilt() const { return m_bHullBuilt; }

    MXActorComponent_Object3D* m_pPositionComponent = nullptr;
    MXActorComponent_TriggerShape* m_pTriggerShapeComponent = nullptr;
    float m_fDamageFXDisplayDuration = 2.0f;
    MXProjectData_Core_Raw_Texture* m_pDamageTexture = nullptr;
    MXCompiledShaderPass_Ref* m_pDamageShader = nullptr;
    // Prefab data always fills the strip measures; a new beam starts without strips.
    float m_fDamageTrailWidth = 0.0f;
    float m_fDamageTrailWorldSpacing = 0.0f;
    float m_fDamageTrailLogicWidth = 0.0f;
    MXProjectData_Core_Raw_Texture* m_pStandardTexture = nullptr;
    MXCompiledShaderPass_Ref* m_pStandardShader = nullptr;
    float m_fStandardTrailWidth = 0.0f;
    float m_fStandardTrailWorldSpacing = 0.0f;

private:
    MXTrailEffect* CreateTrailEffect(MXProjectData_Core_Raw_Texture* texture,
                                     MXCompiledShaderPass_Ref* shader, float width, float spacing);

    bool m_bHullBuilt = false;
    MXVector3 m_vTargetPoint{0.0f, 0.0f, 0.0f};
    MXTrailEffect* m_pStandardTrail = nullptr; // owned by the trail manager
    MXTrailEffect* m_pDamageTrail = nullptr;   // owned by the trail manager
    std::vector<MXVector3> m_avHullPoints;     // relative to the start
    std::vector<MXVector3> m_avNewHullPoints;  // scratch of Update, kept between updates
    bool m_bActive = true;
};

// The angle controller of an aim turret: follows a goal at a limited angular velocity, eases onto it or
// back to the rest angle over a fixed time, and keeps within an arc from the minimum up to the maximum.
// Angles in degrees; the current angle stays in [-180, 180].
struct GHAimTurretHelper
{
    MX_DECLARE_REFLECTED_TYPE(GHAimTurretHelper)

    float m_fMinAngle = 0.0f;
    float m_fMaxAngle = 180.0f;
    float m_fRequestedAngle = 0.0f;
    float m_fAngleTarget = 0.0f;
    float m_fCurrentAngle = 0.0f;
    float m_fAngleGradient = 0.0f;
    eGHAimTurretHelperState m_eState = AIMTURRETHELPER_NONE;
    float m_fMaxVelocity = 180.0f;
    float m_fInterpoleDuration = 2.0f;
    float m_fCurrentInterpoleTime = 0.0f;
    float m_fDefaultAngle = 0.0f;

    // Both ends brought into [-180, 180]; an arc crossing 180 gets one end moved by 360 so that it runs
    // upwards from the minimum to the maximum.
    void GetNormalizedLimits(float& minimum, float& maximum) const;
    // The signed turn from one angle to the other that never crosses the arc's minimum.
    float GetAngleDelta(float from, float to) const;
    // The angle itself inside the arc, else the nearer end.
    float ClampToLimits(float angle) const;
    // Advances the state machine by dt seconds; the new current angle.
    float Update(float dt);

    // The raw angle toward the target and its goal within the arc.
    void SetRequestedAngle(float angle);
    // A target given: ease onto it over `duration` unless already on it. The duration is replaced either
    // way; the clock restarts only when the state changes.
    void AssignTarget(float duration);
    // The target taken away: ease back to the rest angle, likewise.
    void ReleaseTarget(float duration);
    bool IsInRange(float angle) const;
};

// Turns one bone of its actor's skeleton toward a target. In boss mode the boss's attacks hand it a target
// and take it away, and the controller eases on and back, switching the component off once at rest. In
// direct mode it aims every frame at its mob's target point or its stationary turret's target and, for a
// turret, writes the firing angle back, limited to a turning rate when one is set.
class GHActorComponent_AimTurret final : public MXActorComponentCode, public MXActorDestroyCallback
{
    MX_DECLARE_ACTOR_TYPE(GHActorComponent_AimTurret)

    static constexpr uint32_t kNoBone = 0xFFFFFFFFu;

    GHActorComponent_AimTurret() = default;
    GHActorComponent_AimTurret(const GHActorComponent_AimTurret&) = delete;
    GHActorComponent_AimTurret& operator=(const GHActorComponent_AimTurret&) = delete;
    // Leaves the target's destroy callbacks.
    ~GHActorComponent_AimTurret() override;

    // Copies the arc and speed to the controller and finds the bone.
    void Init(MXProjectData_Core_Raw_ActorComponent*, MXProjectData_Core_Raw_ActorEntry*,
              MXProjectData_Core_Raw_ActorPrefab*, MXProjectData_Core_Raw_MXObjectTransform*) override;
    void Update(float dt) override;
    // Boss mode: the target (or null) with its easing on or back.
    void SetTarget(MXActorEntry* target);
    MXActorEntry* GetTarget() const { return m_pTarget; }
    // A destroyed target is dropped; the controller keeps its state and goal.
    void OnActorDestroyed(MXActorEntry* actor) override;
    MXActorEntry* GetOwnerActor() override { return m_pActorEntry; }
    void WriteNetworkUpdate(tNetworkUpdate_ActorState& state) override;
    void ReadNetworkUpdate(const tNetworkUpdate_InterpolatedState& state) override;

    // Direct mode: applies the angle (degrees) to the bone, and for a turret its firing angle.
    void ApplyAngle(float angle);

    MXActorComponent_MeshShape* m_pMeshComponent = nullptr;
    MXActorComponent_Object3D* m_pPositionComponent = nullptr;
    std::string m_strBoneName;
    GHActorCode_GenericBoss* m_pBoss = nullptr;
    GHActorCode_GenericMob* m_pMob = nullptr;
    GHActorCode_StationaryTurret* m_pStationaryTurret = nullptr;
    std::string m_strName;
    float m_fMinFireAngle = -180.0f;
    float m_fMaxFireAngle = 180.0f;
    bool m_bYAxis = false;
    float m_fSecondsForFullRotation = 0.0f;
    float m_fPreAttackTime = 0.0f;
    float m_fPostAttackTime = 0.0f;
    float m_fAngularVelocity = 180.0f;
    bool m_bActivated = true;

    // Run time, never declared.
    GHAimTurretHelper m_Helper;
    uint32_t m_ulBoneID = kNoBone; // the bone's index in the skeleton
    float m_fAppliedAngle = 0.0f;  // the last angle written in direct mode

private:
    // Finds the bone once the mesh has a skeleton; true when it is known.
    bool ResolveBone();
    void UpdateBossMode(float dt);
    void UpdateDirectMode(float dt);

    MXActorEntry* m_pTarget = nullptr; // watched
    bool m_bBoneResolved = false;
};

class GHActorComponent_DeleteOffscreen final : public GHActorComponent_Passive
{
    MX_DECLARE_ACTOR_TYPE(GHActorComponent_DeleteOffscreen)

    // Prefab data leaves the links to the actor's own mesh and transform unnamed: they are the actor's.
    void Init(MXProjectData_Core_Raw_ActorComponent*, MXProjectData_Core_Raw_ActorEntry*,
              MXProjectData_Core_Raw_ActorPrefab*, MXProjectData_Core_Raw_MXObjectTransform*) override;
    // Off screen (no render pawn, or not seen by the last visibility pass): the actor goes. With the timer
    // kill, once the timer runs out a mob dies by its own damage, anything else goes.
    void Update(float dt) override;

    MXActorComponent_MeshShape* m_pMeshComponent = nullptr;
    MXActorComponent_Object3D* m_pPositionComponent = nullptr;
    bool m_bUseOffScreenKill = true;
    bool m_bUseTimerKill = false;
    float m_fTimer = 0.0f;
};

// Flies a pickup to the nearest hero within its radius until the hero touches its trigger shape. A
// "Unique" pickup is drawn by one hero at a time and lets go when its hero leaves the radius.
class GHActorComponent_AttractedToPlayer final : public MXActorComponentCode
{
    MX_DECLARE_ACTOR_TYPE(GHActorComponent_AttractedToPlayer)

    GHActorComponent_AttractedToPlayer() = default;
    GHActorComponent_AttractedToPlayer(const GHActorComponent_AttractedToPlayer&) = delete;
    GHActorComponent_AttractedToPlayer& operator=(const GHActorComponent_AttractedToPlayer&) = delete;
    // Leaves its hero's attracted list.
    ~GHActorComponent_AttractedToPlayer() override;
    // Prefab data leaves the links to the actor's own transform and trigger shape unnamed: they are the
    // actor's.
    void Init(MXProjectData_Core_Raw_ActorComponent*, MXProjectData_Core_Raw_ActorEntry*,
              MXProjectData_Core_Raw_ActorPrefab*, MXProjectData_Core_Raw_MXObjectTransform*) override;
    void Update(float dt) override;
    void FindAttraction();
    void Attract(float dt);
    void Release();

    MXActorComponent_Object3D* m_pPositionComponent = nullptr;
    MXActorComponent_TriggerShape* m_pTriggerShapeComponent = nullptr;
    eAttractedToPlayer_Type m_eAttractionType = ATTRACTEDTOPLAYER_STANDARD;
    float m_fRadius = 1000.0f;
    float m_fAcceleration = 1000.0f;
    float m_fMaxSpeed = 1000.0f;

    // Run time.
    int32_t m_iAttractedPlayer = -1; // the slot flown to, -1 for none
    float m_fFlightSpeed = 0.0f;
    std::vector<uint32_t> m_auiReleasedPlayers; // slots let go of, until they leave the radius
};

// Declares every component above and registers its class with the type manager.
void GHDeclareActorComponentTypes();
