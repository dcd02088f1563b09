// The records of a fired projectile (a weapon's shot statistics and the shot itself), the batch in which
// peers replicate shots, the host's arc-connector state and the world data a joining client receives.
#pragma once

#include "Foundation/MXEnumConverter.h"
#include "Geometry/MXVector2.h"
#include "Geometry/MXVector3.h"
#include "Reflection/MXArray.h"
#include "actortrigger/GHActorTriggers.h"
#include "codelib/GHReflection.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "projectdata/GHShotPattern.h"

#include <cstdint>
#include <functional>
#include <string>

class MXProjectData_Core_Raw_ActorPrefab;

enum eProjectileType : int32_t
{
    PROJECTILETYPE_NONE = 0,
    PROJECTILETYPE_BULLET,
    PROJECTILETYPE_ENERGY,
    PROJECTILETYPE_MISSLE,
    PROJECTILETYPE_COUNT,
};
template <> struct MXEnumDeclaration<eProjectileType>
{
    static constexpr int32_t kCount = PROJECTILETYPE_COUNT;
    static void Declare(MXEnumConverterBase& table);
};

// A weapon's statistics as it fires. Copies are made with the reflection system's clone: the record
// owns nothing, but its proc-pattern array must not be shared between copies.
struct GHWorld_ProjectileShotInfo
{
    MX_DECLARE_REFLECTED_TYPE(GHWorld_ProjectileShotInfo)
    float m_fPerkDmgMod = 0.0f;
    float m_fPerkRangeMod = 0.0f;
    float m_fPerkRofMod = 0.0f;
    float m_fDamagePerShot = 0.0f;
    float m_fShotsPerSecond = 0.0f;
    float m_fRange = 0.0f;
    float m_fShotPause = 0.0f;
    float m_fStability = 0.0f;
    float m_fShotSlow = 0.0f;
    float m_fInertiaCarry = 0.0f;
    float m_fPrecision = 0.0f;
    float m_fRecoil = 0.0f;
    float m_fRecoilDampening = 0.0f;
    eGHForceClass m_eForceClass = GH_FORCECLASS_0;
    float m_fForceValue = 0.0f;
    float m_fGravityMod = 0.0f;
    float m_fSpeed = 0.0f;
    float m_fShotSizeCategory = 0.0f;
    float m_fShotScaling = 0.0f;
    bool m_bIsPrimaryWeapon = true;
    GHProjectData_ShotPattern* m_pShotPattern = nullptr;      // not owned
    MXArray<GHProjectData_ShotPattern*> m_apProcShotPatterns; // not owned
    eProjectileType m_eType = PROJECTILETYPE_NONE;
    uint32_t m_ulElementMask = 0;
    uint32_t m_ulElementMask_Engine = 0;
    uint32_t m_ulElementMask_Frame = 0;
    uint32_t m_ulElementMask_Barrel = 0;
    uint32_t m_ulEffectMask = 0;
    uint32_t m_ulInitialEffectMask = 0;
    uint32_t m_uiNumProjectiles = 0;
    float m_fHealthModifier = 1.0f;
    float m_fAmmoRegenManualAddValue = 0.0f;
    float m_fAmmoRegenManualMultiplier = 1.0f;
    float m_fChargeProjectileSpeed = 0.0f;
    float m_fChargeProjectileSpeedMaxTicks = 0.0f;
    float m_fChargeProjectileSize = 0.0f;
    float m_fChargeProjectileSizeMaxTicks = 0.0f;
    float m_fChargeDPS = 0.0f;
    float m_fChargeDPSMaxTicks = 0.0f;
    float m_fChargeRange = 0.0f;
    float m_fChargeRangeMaxTicks = 0.0f;
    float m_fCurrentChargeTicks = 1.0f;
    bool m_bOrdinary = false;
    float m_pfShooterPerkMod[3] = {}; // firestarter, harbinger, bullet master
    uint32_t m_uiPlayerIndex = 0;
    eQVNOverdriveMode m_eOverdriveMode = OD_NONE;
    uint32_t m_uiShotUpgradeMask = 0;
    float m_fAmmoMax = 0.0f;
    float m_fAmmoRegen = 0.0f;
    float m_fProcReadiness_RechargeTickRate = 1.0f;
    float m_fProcReadiness_RechargeTickValue = 1.0f;
    float m_fProcReadiness_RechargeCap = 1.0f;
    bool m_bHasProcableShotEffects = false;
};

// A member-wise copy made through the reflection system; null for null. The caller owns it.
GHWorld_ProjectileShotInfo* GHCloneShotInfo(const GHWorld_ProjectileShotInfo* info);
// Makes the owned `held` the same member-wise copy of `info`, in the record it already holds when there is
// one, else in one a freed copy left; null frees it.
void GHAssignShotInfo(GHWorld_ProjectileShotInfo*& held, const GHWorld_ProjectileShotInfo* info);
// Frees an owned copy (null does nothing); its storage serves the next copy.
void GHReleaseShotInfo(GHWorld_ProjectileShotInfo* info);
class GHActorCode_Projectile;
// A player's shot upgrades: elements and looks for fire, goop, lightning and explosive shots, and the
// rising, cluster and shrapnel patterns (those that are set) among the projectile's proc patterns.
void GHApplyShotUpgrades(const GHWorld_ProjectileShotInfo& info, GHActorCode_Projectile& projectile,
                         GHProjectData_ShotPattern* rising, GHProjectData_ShotPattern* cluster,
                         GHProjectData_ShotPattern* shrapnel);

// The bonus a running overdrive gives to shots; the defaults are "no bonus".
struct tOverdriveBonusData
{
    MX_DECLARE_REFLECTED_TYPE(tOverdriveBonusData)
    float m_fRateOfFire = 1.0f;
    float m_fProjectileSpeed = 1.0f;
    float m_fEffectProcChanceMult = 1.0f;
    float m_fForceValue = 1.0f;
    float m_fArcPullCooldownReduction = 1.0f;
    float m_fProjectileSize = 0.0f;
    float m_fForceClass = 0.0f;
    bool m_bPiercing = false;
};

// The force class of a projectile: the weapon's, the projectile's own and the bonus's, at most 5.
int32_t GHGetCombinedForceClass(eGHForceClass weapon, int32_t projectile, const tOverdriveBonusData& bonus);

// One shot. It owns its copy of the shot information.
struct GHWorld_ProjectileShotData
{
    MX_DECLARE_REFLECTED_TYPE(GHWorld_ProjectileShotData)
    GHWorld_ProjectileShotData() = default;
    GHWorld_ProjectileShotData(const GHWorld_ProjectileShotData&) = delete;
    GHWorld_ProjectileShotData& operator=(const GHWorld_ProjectileShotData&) = delete;
    ~GHWorld_ProjectileShotData();

    GHProjectData_ShotPattern* m_pShotPattern = nullptr; // not owned
    GHProjectData_ShotPattern_Element m_shotData;
    bool m_bMirrored = true;
    MXVector3 m_vPosition{};
    MXVector3 m_vIntendedPath{};
    float m_fAngle = 0.0f; // degrees
    bool m_bOverdrive = false;
    MXVector3 m_vVelocity{};
    bool m_bUsePlayer = false;
    MXVector3 m_vSlowNormal{};
    bool m_bIsInitial = false;
    bool m_bInitialMirror = false;
    float m_fChokeDistance = 0.0f;
    GHProjectData_ShotPattern* m_pShotPatternRising = nullptr;         // not owned
    GHProjectData_ShotPattern* m_pShotPatternCluster = nullptr;        // not owned
    GHProjectData_ShotPattern* m_pShotPatternShrapnel = nullptr;       // not owned
    MXProjectData_Core_Raw_ActorPrefab* m_pProjectilePrefab = nullptr; // not owned
    bool m_bIsPlayer = false;
    GHWorld_ProjectileShotInfo* m_pProjectileShotInfo = nullptr; // owned
    tOverdriveBonusData m_overdriveData;
};

// One replicated shot: the firing actor's network id and a copy of the shot.
struct GHNetwork_CreateProjectileShot_Entry
{
    MX_DECLARE_REFLECTED_TYPE(GHNetwork_CreateProjectileShot_Entry)
    uint16_t m_usActorNetworkId = 0xFFFF;
    GHWorld_ProjectileShotData m_shotData;
};

// A batch of replicated shots, any peer to all peers, unreliably.
struct GHNetwork_CreateProjectileShot_P2P
{
    MX_DECLARE_REFLECTED_TYPE(GHNetwork_CreateProjectileShot_P2P)
    static constexpr uint32_t kMaxEntries = 16; // keeps one batch inside a datagram
    GHNetwork_CreateProjectileShot_P2P() = default;
    GHNetwork_CreateProjectileShot_P2P(const GHNetwork_CreateProjectileShot_P2P&) = delete;
    GHNetwork_CreateProjectileShot_P2P& operator=(const GHNetwork_CreateProjectileShot_P2P&) = delete;
    ~GHNetwork_CreateProjectileShot_P2P();

    MXArray<GHNetwork_CreateProjectileShot_Entry*> m_apRequests; // owned, in creation order
};

// A queued shot entry for replication: the shot copied member for member, with a fresh clone of its shot
// information (or none).
GHNetwork_CreateProjectileShot_Entry* GHCreateProjectileShotEntry(uint16_t actorNetworkId,
                                                                  const GHWorld_ProjectileShotData& shot);

// Sends a frame's queue in batches of at most kMaxEntries, in queue order, then destroys every entry and
// empties the queue. Without a sender (no network session) nothing is sent, and the queue is still emptied.
using GHProjectileShotBatchSender = std::function<void(const GHNetwork_CreateProjectileShot_P2P&)>;
void GHSendProjectileShotQueue(MXArray<GHNetwork_CreateProjectileShot_Entry*>& queue,
                               const GHProjectileShotBatchSender& send);

// The host's arc-connector state; positions hold the world's x and z.
struct GHWorldComponent_ArcConnectorDatagram_S2P
{
    MX_DECLARE_REFLECTED_TYPE(GHWorldComponent_ArcConnectorDatagram_S2P)
    static constexpr uint16_t kNoActor = 0xFFFF; // the farewell datagram's id
    MXVector2 m_vPosition{};
    MXVector2 m_vTrueCenter{};
    uint16_t m_usActorId = 0;
    MXVector2 m_vClosestPlayer{};
    bool m_bHasClosestPlayer = false;
};

// The world data a host gives a joining client: its random seed, the chunk prefab each seed chose, the mood.
struct tInitalData_ClientWorldSpawn
{
    MX_DECLARE_REFLECTED_TYPE(tInitalData_ClientWorldSpawn)
    uint32_t m_ulStartingSeed = 0;
    MXArray<uint32_t> m_aSeed;
    MXArray<MXProjectData_Core_Raw_ActorPrefab*> m_apPrefabs; // not owned, one per seed
    std::string m_strMood;
    // The host's lifetime difficulty and player count when it built the level: a client filters its
    // chunk choices with these, not its own.
    int32_t m_iLifetimeDifficulty = 0;
    uint32_t m_ulNumPlayers = 1;

    // Whether a client can take the record: every seed needs its prefab. A peer's record that fails is
    // refused with a warning instead of ending the program.
    bool IsConsistent() const;
};
