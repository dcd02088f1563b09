// The one way anything fires: a shooter keeps a timer record per shot pattern it has fired, decides which
// elements are due, works out where each shot starts and where it flies, and hands every fired element to
// the projectile-shots world code, which creates the projectile at once. Angles are degrees in the play
// plane (direction (cos a, 0, sin a)). Main thread only.
#pragma once

#include "Geometry/MXVector3.h"
#include "actorcomponents/MXActorComponentCode.h"
#include "codelib/GHReflection.h"
#include "projectdata/GHProjectData_Projectile.h"
#include "world/GHWorldNetworkRecords.h"

#include <map>
#include <string>
#include <vector>

class MXActorComponent_MeshShape;
class MXActorComponent_Object3D;
class MXPhysicsQueryInterface;
class MXProjectData_Core_Raw_ActorPrefab;
class GHProjectData_ShotPattern;
struct GHProjectData_ShotPattern_Element;

// The timers of one pattern. An element is due while its timer is below 0; kFired marks an element of a
// salvo that has fired in the running salvo.
struct tShotPatternTimer
{
    static constexpr float kFired = 500000.0f;

    void Init(GHProjectData_ShotPattern* pattern);
    // The first due element from a random start, wrapping; the start itself when none is due. Only for a
    // pattern with elements.
    uint32_t PickRandomElement() const;
    // rateFactor multiplies the shots per second of the shot info; without a shot info the plain delay.
    void RestartElementTimer(uint32_t index, const GHWorld_ProjectileShotInfo* shotInfo, float rateFactor);
    void StartSalvoDelay(bool markAll);
    bool AnyElementDue() const;
    bool AllElementsFired() const;
    float LongestFireDelay() const;

    GHProjectData_ShotPattern* m_pPattern = nullptr;       // not owned
    const tGHShotPatternOverrides* m_pOverrides = nullptr; // the shooter's, for this pattern
    std::vector<float> m_afElementTimers;
    bool m_bSalvoDelayStarted = false;
    float m_fSalvoDelay = -1.0f; // seconds; below 0 when none runs
};

struct tShotPatternRequest
{
    GHProjectData_ShotPattern* m_pPattern = nullptr;
    MXVector3 m_vOrigin{};
    float m_fAngle = 0.0f; // degrees
    bool m_bOverdrive = false;
    MXVector3 m_vAddedVelocity{};
    bool m_bUsePlayer = false; // elements obey their timers and start at the muzzle
    MXVector3 m_vSlowNormal{};
    bool m_bIsInitial = false;
    bool m_bInitialMirror = false;
    float m_fChokeDistance = 0.0f;
    bool m_bIsPlayer = false;
    GHProjectData_ShotPattern_Element* m_pElement = nullptr;
    bool m_bMirrored = false;
    bool m_bAutoSalvoDelay = false;
};

// Brings a finite angle into [0, 360] the way repeated steps of 360 would (a multiple of 360 above 0
// stays 360). False, leaving the angle alone, for an infinite or NaN angle.
[[nodiscard]] bool GHNormaliseShotAngle(float& degrees);

// The muzzle pulled out of a wall between the hand and the muzzle: the hit point one unit back towards the
// hand, or the muzzle itself when nothing is in between (or hand and muzzle agree).
MXVector3 GHKeepMuzzleOutOfWalls(MXPhysicsQueryInterface* query, const MXVector3& hand,
                                 const MXVector3& muzzle);

class GHActorComponent_ProjectileShooter final : public MXActorComponentCode
{
    MX_DECLARE_ACTOR_TYPE(GHActorComponent_ProjectileShooter)

    GHActorComponent_ProjectileShooter() = default;
    GHActorComponent_ProjectileShooter(const GHActorComponent_ProjectileShooter&) = delete;
    GHActorComponent_ProjectileShooter& operator=(const GHActorComponent_ProjectileShooter&) = delete;
    ~GHActorComponent_ProjectileShooter() override;

    // A shooter without a projectile prefab is a broken prefab.
    void Init(MXProjectData_Core_Raw_ActorComponent* componentData,
              MXProjectData_Core_Raw_ActorEntry* entryData, MXProjectData_Core_Raw_ActorPrefab* prefab,
              MXProjectData_Core_Raw_MXObjectTransform* transform) override;
    // Counts the timers down.
    void Update(float dt) override;

    bool Shoot(GHProjectData_ShotPattern* pattern, const MXVector3& origin, float angle, bool autoSalvoDelay,
               bool overdrive, const MXVector3& addedVelocity, bool usePlayer, const MXVector3& slowNormal,
               bool isInitial, bool initialMirror);
    // Fires the due elements; true when one fired. The request's angle, overdrive and mirrored flags are
    // rewritten in place.
    bool ShootPattern(tShotPatternRequest& request);
    // Fires the request's element; the created projectile, or null.
    MXActorEntry* FireElement(tShotPatternRequest& request, bool replicate);
    bool CanShoot(GHProjectData_ShotPattern* pattern);
    bool FinishedSalvo(GHProjectData_ShotPattern* pattern);
    void StartSalvoFireDelay(GHProjectData_ShotPattern* pattern);
    void GetMuzzlePosition(MXVector3& position, const GHProjectData_ShotPattern* pattern,
                           bool mirrored) const;
    void GetHandPosition(MXVector3& position) const;
    // Keeps a copy made through the reflection system; null leaves the shooter without one.
    void SetShotInfo(const GHWorld_ProjectileShotInfo* shotInfo);
    const GHWorld_ProjectileShotInfo* GetShotInfo() const { return m_pShotInfo; }
    // The shooter's own copy, for its owner to change between shots (charge, upgrades, perks).
    GHWorld_ProjectileShotInfo* GetShotInfo() { return m_pShotInfo; }
    const tShotPatternTimer* FindTimer(const GHProjectData_ShotPattern* pattern) const;
    // What this shooter's weapon upgrades change on the pattern when it fires it (projectile, fire delay,
    // effect banks); the shared pattern keeps its own data. Null when nothing is overridden.
    void SetPatternOverrides(const GHProjectData_ShotPattern* pattern,
                             const tGHShotPatternOverrides& overrides);
    const tGHShotPatternOverrides* FindPatternOverrides(const GHProjectData_ShotPattern* pattern) const;

    MXActorComponent_Object3D* m_pPositionComponent = nullptr; // the live sibling
    MXActorComponent_MeshShape* m_pMeshComponent = nullptr;    // the live sibling
    MXProjectData_Core_Raw_ActorPrefab* m_pProjectilePrefab = nullptr;
    GHProjectData_ShotPattern* m_pShotPatternRising = nullptr;
    GHProjectData_ShotPattern* m_pShotPatternCluster = nullptr;
    GHProjectData_ShotPattern* m_pShotPatternShrapnel = nullptr;
    std::string m_strBone;
    std::string m_strPlayerHand;
    MXVector3 m_vOffset{0.0f, 0.0f, 0.0f};
    std::string m_strShooterName;

    // Written by the hero and by the projectile-shots world code for shooters on projectiles.
    tOverdriveBonusData m_OverdriveBonus;
    bool m_bIsPlayer = false;
    bool m_b3DMuzzle = false; // shots keep their depth
    bool m_bUseOwnOverdrive = false;

private:
    // The bonus of an overdrive request; clears the request's flag (neutral bonus) when none applies.
    tOverdriveBonusData ResolveOverdrive(tShotPatternRequest& request) const;
    bool FindBoneOnOwnMesh(const std::string& bone, MXVector3& position) const;
    void FlattenUnless3D(MXVector3& position) const;

    std::map<const GHProjectData_ShotPattern*, tShotPatternTimer> m_Timers;
    // Node-based: the timers keep pointers to their entries.
    std::map<const GHProjectData_ShotPattern*, tGHShotPatternOverrides> m_PatternOverrides;
    GHWorld_ProjectileShotInfo* m_pShotInfo = nullptr; // owned
};

// The bone's world position on the actor or, depth first, on the actors attached to it; the carrier is the
// actor that has the bone (null when none has).
bool GHFindBoneWorldPosition(const char* bone, MXActorEntry* actor, MXVector3& position,
                             MXActorEntry*& carrier);
