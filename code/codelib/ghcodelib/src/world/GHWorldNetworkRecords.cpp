/*
 * Declares shot and world spawn data to the reflection system and manages the memory of shot
 * records. Each holder owns its own GHWorld_ProjectileShotInfo: GHAssignShotInfo fills it from a
 * per-thread pool or by cloning, and GHReleaseShotInfo takes it back. GHCreateProjectileShotEntry
 * copies a shot into a heap entry with its own record. GHSendProjectileShotQueue sends queued
 * entries in batches and then deletes them, which releases their records on the sending thread.
 */
#include "world/GHWorldNetworkRecords.h"

#include "Foundation/MXError.h"
#include "ProjectData/MXProjectData_Core_Actor.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace
{
constexpr const char* kGHProjectileTypeNames[] = {"none", "bullet", "energy", "missle"};
// Stops the build when a projectile type is added without a name in the table.
static_assert(std::size(kGHProjectileTypeNames) == PROJECTILETYPE_COUNT);

// The most force a projectile can carry, whatever the weapon and bonus add.
constexpr int32_t kGHMaxCombinedForceClass = 5;

template <typename T>
void GHWorldRecordsDeclarePattern(MXReflectedTypeDeclaration<T>& declaration,
                                  GHProjectData_ShotPattern* T::*member, const char* name)
{
    declaration.Pointer(member, name, GHTypeByName("GHProjectData_ShotPattern"))
        .template With<MXAttribute_XRef>();
}

} // namespace

// Makes a new record that the caller must give to GHReleaseShotInfo; null in gives null out.
// GHAssignShotInfo falls back on it when there is no pooled record to reuse.
GHWorld_ProjectileShotInfo* GHCloneShotInfo(const GHWorld_ProjectileShotInfo* info)
{
    if (!info)
        return nullptr;
    return static_cast<GHWorld_ProjectileShotInfo*>(MXReflectionInterface::GetInstance()->Clone(
        info, GHWorld_ProjectileShotInfo::GetReflectedDataType()));
}

namespace
{
// Records given back by the shots that are gone, kept for the next shots: a salvo frees as many as it
// takes, so once warm a shot's copies cost no allocation. Each thread keeps its own, so a record freed
// on a worker needs no lock; bounded so a burst does not hold its peak for the rest of the run.
struct tShotInfoPool
{
    // The limit is per thread, and a record goes to the pool of the thread that frees it, not the
    // one that made it. A thread that only frees keeps 512 and deletes the rest, while one that
    // only takes keeps cloning.
    static constexpr std::size_t kMaxKept = 512;
    // The destructor deletes the kept records, so a copied pool would delete them twice.
    tShotInfoPool(const tShotInfoPool&) = delete;
    tShotInfoPool& operator=(const tShotInfoPool&) = delete;
    tShotInfoPool() = default;
    ~tShotInfoPool();
    std::vector<GHWorld_ProjectileShotInfo*> m_apKept;
};

// Set once the thread's pool is gone: records freed later in the thread's (or the program's) end are
// deleted at once, and copies made then are fresh clones.
thread_local bool t_bShotInfoPoolGone = false;

// Built on a thread's first call. Callers test t_bShotInfoPoolGone beforehand, because the pool
// must not be used once the thread has destroyed it.
tShotInfoPool& GHShotInfoPool()
{
    thread_local tShotInfoPool pool;
    return pool;
}

tShotInfoPool::~tShotInfoPool()
{
    // Raised before the loop, so a release during it would delete its record instead of pushing
    // into the vector being walked. The flag is a plain bool with no destructor, so it can still
    // be read after the pool is gone.
    t_bShotInfoPoolGone = true;
    for (GHWorld_ProjectileShotInfo* record : m_apKept)
        delete record;
}
} // namespace

// Takes ownership: the caller must drop its pointer, since the record may be deleted here or
// handed to the next shot. Null is accepted. A pooled record keeps its old contents until
// GHAssignShotInfo overwrites them.
void GHReleaseShotInfo(GHWorld_ProjectileShotInfo* info)
{
    if (!info)
        return;
    if (t_bShotInfoPoolGone)
    {
        delete info;
        return;
    }
    tShotInfoPool& pool = GHShotInfoPool();
    if (pool.m_apKept.size() >= tShotInfoPool::kMaxKept)
    {
        delete info;
        return;
    }
    // Reserving the full limit on the first release means later pushes do not reallocate, as the
    // size check above stops at 512.
    if (pool.m_apKept.capacity() == 0)
        pool.m_apKept.reserve(tShotInfoPool::kMaxKept);
    pool.m_apKept.push_back(info);
}

// Makes held its own copy of info, reusing the record it already has. On entry held must be null
// or a record it owns, as the old pointer is read and may be released; a null info empties it.
void GHAssignShotInfo(GHWorld_ProjectileShotInfo*& held, const GHWorld_ProjectileShotInfo* info)
{
    if (info == held)
        return;
    if (!info)
    {
        GHReleaseShotInfo(held);
        held = nullptr;
        return;
    }
    // Every member is reflected, so the plain copy is the clone's member-wise copy. A record taken from
    // the pool keeps its proc-pattern array's storage, as the held one does: neither a weapon set every
    // frame nor a shot's copies allocate.
    if (!held)
    {
        if (t_bShotInfoPoolGone)
        {
            held = GHCloneShotInfo(info);
            return;
        }
        tShotInfoPool& pool = GHShotInfoPool();
        if (pool.m_apKept.empty())
        {
            held = GHCloneShotInfo(info);
            return;
        }
        held = pool.m_apKept.back();
        pool.m_apKept.pop_back();
    }
    *held = *info;
}

void MXEnumDeclaration<eProjectileType>::Declare(MXEnumConverterBase& table)
{
    GHAddEnumNames(table, kGHProjectileTypeNames);
}

// A member added to the record must be declared here too: an empty pool goes through the
// reflection clone and a reused record through plain assignment, and both must give the same copy.
GH_IMPLEMENT_REFLECTED_TYPE(GHWorld_ProjectileShotInfo, declaration)
{
    using T = GHWorld_ProjectileShotInfo;
    declaration.TypeAttribute<MXAttribute_Network>();
    MX_MEMBER(declaration, m_fPerkDmgMod);
    MX_MEMBER(declaration, m_fPerkRangeMod);
    MX_MEMBER(declaration, m_fPerkRofMod);
    MX_MEMBER(declaration, m_fDamagePerShot);
    MX_MEMBER(declaration, m_fShotsPerSecond);
    MX_MEMBER(declaration, m_fRange);
    MX_MEMBER(declaration, m_fShotPause);
    MX_MEMBER(declaration, m_fStability);
    MX_MEMBER(declaration, m_fShotSlow);
    MX_MEMBER(declaration, m_fInertiaCarry);
    MX_MEMBER(declaration, m_fPrecision);
    MX_MEMBER(declaration, m_fRecoil);
    MX_MEMBER(declaration, m_fRecoilDampening);
    MX_MEMBER(declaration, m_eForceClass);
    MX_MEMBER(declaration, m_fForceValue);
    MX_MEMBER(declaration, m_fGravityMod);
    MX_MEMBER(declaration, m_fSpeed);
    MX_MEMBER(declaration, m_fShotSizeCategory);
    MX_MEMBER(declaration, m_fShotScaling);
    MX_MEMBER(declaration, m_bIsPrimaryWeapon);
    GHWorldRecordsDeclarePattern(declaration, &T::m_pShotPattern, "m_pShotPattern");
    declaration
        .PointerArray(&T::m_apProcShotPatterns, "m_apProcShotPatterns",
                      GHTypeByName("GHProjectData_ShotPattern"))
        .With<MXAttribute_XRef>();
    MX_MEMBER(declaration, m_eType);
    MX_MEMBER(declaration, m_ulElementMask);
    MX_MEMBER(declaration, m_ulElementMask_Engine);
    MX_MEMBER(declaration, m_ulElementMask_Frame);
    MX_MEMBER(declaration, m_ulElementMask_Barrel);
    MX_MEMBER(declaration, m_ulEffectMask);
    MX_MEMBER(declaration, m_ulInitialEffectMask);
    MX_MEMBER(declaration, m_uiNumProjectiles);
    MX_MEMBER(declaration, m_fHealthModifier);
    MX_MEMBER(declaration, m_fAmmoRegenManualAddValue);
    MX_MEMBER(declaration, m_fAmmoRegenManualMultiplier);
    MX_MEMBER(declaration, m_fChargeProjectileSpeed);
    MX_MEMBER(declaration, m_fChargeProjectileSpeedMaxTicks);
    MX_MEMBER(declaration, m_fChargeProjectileSize);
    MX_MEMBER(declaration, m_fChargeProjectileSizeMaxTicks);
    MX_MEMBER(declaration, m_fChargeDPS);
    MX_MEMBER(declaration, m_fChargeDPSMaxTicks);
    MX_MEMBER(declaration, m_fChargeRange);
    MX_MEMBER(declaration, m_fChargeRangeMaxTicks);
    MX_MEMBER(declaration, m_fCurrentChargeTicks);
    MX_MEMBER(declaration, m_bOrdinary);
    GHDeclareElements(declaration, &T::m_pfShooterPerkMod, "m_pfShooterPerkMod");
    MX_MEMBER(declaration, m_uiPlayerIndex);
    MX_MEMBER(declaration, m_eOverdriveMode);
    MX_MEMBER(declaration, m_uiShotUpgradeMask);
    MX_MEMBER(declaration, m_fAmmoMax);
    MX_MEMBER(declaration, m_fAmmoRegen);
    MX_MEMBER(declaration, m_fProcReadiness_RechargeTickRate);
    MX_MEMBER(declaration, m_fProcReadiness_RechargeTickValue);
    MX_MEMBER(declaration, m_fProcReadiness_RechargeCap);
    MX_MEMBER(declaration, m_bHasProcableShotEffects);
}

GH_IMPLEMENT_REFLECTED_TYPE(tOverdriveBonusData, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    MX_MEMBER(declaration, m_fRateOfFire);
    MX_MEMBER(declaration, m_fProjectileSpeed);
    MX_MEMBER(declaration, m_fEffectProcChanceMult);
    MX_MEMBER(declaration, m_fForceValue);
    MX_MEMBER(declaration, m_fArcPullCooldownReduction);
    MX_MEMBER(declaration, m_fProjectileSize);
    MX_MEMBER(declaration, m_fForceClass);
    MX_MEMBER(declaration, m_bPiercing);
}

// The bonus loses its fraction before the addition, and only the top of the sum is bounded. Weapon
// class 2, projectile 1 and a bonus of 1.9 give 2 + 1 + 1 = 4; with a bonus of 3.0 the sum of 6
// becomes 5.
int32_t GHGetCombinedForceClass(eGHForceClass weapon, int32_t projectile, const tOverdriveBonusData& bonus)
{
    const int32_t sum = static_cast<int32_t>(weapon) + projectile + static_cast<int32_t>(bonus.m_fForceClass);
    return std::min(sum, kGHMaxCombinedForceClass);
}

// The shot owns its information record, so two shots must not hold the same pointer. The patterns
// and the prefab are only referred to and are not freed here.
GHWorld_ProjectileShotData::~GHWorld_ProjectileShotData()
{
    GHReleaseShotInfo(m_pProjectileShotInfo);
}

GH_IMPLEMENT_REFLECTED_TYPE(GHWorld_ProjectileShotData, declaration)
{
    using T = GHWorld_ProjectileShotData;
    declaration.TypeAttribute<MXAttribute_Network>();
    GHWorldRecordsDeclarePattern(declaration, &T::m_pShotPattern, "m_pShotPattern");
    MX_MEMBER(declaration, m_shotData);
    MX_MEMBER(declaration, m_bMirrored);
    MX_MEMBER(declaration, m_vPosition);
    MX_MEMBER(declaration, m_vIntendedPath);
    MX_MEMBER(declaration, m_fAngle);
    MX_MEMBER(declaration, m_bOverdrive);
    MX_MEMBER(declaration, m_vVelocity);
    MX_MEMBER(declaration, m_bUsePlayer);
    MX_MEMBER(declaration, m_vSlowNormal);
    MX_MEMBER(declaration, m_bIsInitial);
    MX_MEMBER(declaration, m_bInitialMirror);
    MX_MEMBER(declaration, m_fChokeDistance);
    GHWorldRecordsDeclarePattern(declaration, &T::m_pShotPatternRising, "m_pShotPatternRising");
    GHWorldRecordsDeclarePattern(declaration, &T::m_pShotPatternCluster, "m_pShotPatternCluster");
    GHWorldRecordsDeclarePattern(declaration, &T::m_pShotPatternShrapnel, "m_pShotPatternShrapnel");
    declaration
        .Pointer(&T::m_pProjectilePrefab, "m_pProjectilePrefab",
                 GHTypeByName("MXProjectData_Core_Raw_ActorPrefab"))
        .With<MXAttribute_XRef>();
    MX_MEMBER(declaration, m_bIsPlayer);
    // By name: the shot information is declared in its own place at start-up, after the shot.
    declaration.Pointer(&T::m_pProjectileShotInfo, "m_pProjectileShotInfo",
                        GHTypeByName("GHWorld_ProjectileShotInfo"));
    MX_MEMBER(declaration, m_overdriveData);
}

GH_IMPLEMENT_REFLECTED_TYPE(GHNetwork_CreateProjectileShot_Entry, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    MX_MEMBER(declaration, m_usActorNetworkId);
    MX_MEMBER(declaration, m_shotData);
}

// A batch deletes the entries it still lists, so code that only lends it entries must clear
// m_apRequests before the batch ends.
GHNetwork_CreateProjectileShot_P2P::~GHNetwork_CreateProjectileShot_P2P()
{
    for (GHNetwork_CreateProjectileShot_Entry* entry : m_apRequests)
        delete entry;
}

GH_IMPLEMENT_REFLECTED_TYPE(GHNetwork_CreateProjectileShot_P2P, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    MX_MEMBER(declaration, m_apRequests);
}

// The caller owns the returned entry until it queues it for GHSendProjectileShotQueue. Members are
// copied one by one, so a member added to GHWorld_ProjectileShotData needs a line here to reach
// the entry.
GHNetwork_CreateProjectileShot_Entry* GHCreateProjectileShotEntry(uint16_t actorNetworkId,
                                                                  const GHWorld_ProjectileShotData& shot)
{
    auto* entry = new GHNetwork_CreateProjectileShot_Entry;
    entry->m_usActorNetworkId = actorNetworkId;
    GHWorld_ProjectileShotData& copy = entry->m_shotData;
    copy.m_pShotPattern = shot.m_pShotPattern;
    copy.m_shotData = shot.m_shotData;
    copy.m_bMirrored = shot.m_bMirrored;
    copy.m_vPosition = shot.m_vPosition;
    copy.m_vIntendedPath = shot.m_vIntendedPath;
    copy.m_fAngle = shot.m_fAngle;
    copy.m_bOverdrive = shot.m_bOverdrive;
    copy.m_vVelocity = shot.m_vVelocity;
    copy.m_bUsePlayer = shot.m_bUsePlayer;
    copy.m_vSlowNormal = shot.m_vSlowNormal;
    copy.m_bIsInitial = shot.m_bIsInitial;
    copy.m_bInitialMirror = shot.m_bInitialMirror;
    copy.m_fChokeDistance = shot.m_fChokeDistance;
    copy.m_pShotPatternRising = shot.m_pShotPatternRising;
    copy.m_pShotPatternCluster = shot.m_pShotPatternCluster;
    copy.m_pShotPatternShrapnel = shot.m_pShotPatternShrapnel;
    copy.m_pProjectilePrefab = shot.m_pProjectilePrefab;
    copy.m_bIsPlayer = shot.m_bIsPlayer;
    // Copying the pointer, as is done for the patterns, would leave two shots releasing one
    // record. With its own copy the entry does not depend on the source shot staying alive until
    // the queue is sent.
    GHAssignShotInfo(copy.m_pProjectileShotInfo, shot.m_pProjectileShotInfo);
    copy.m_overdriveData = shot.m_overdriveData;
    return entry;
}

// Leaves the queue empty in each case; without a sender the entries are deleted unsent. If
// kMaxEntries is N, 2N + 1 entries go out in queue order as N, N and 1, and an empty queue sends
// nothing. The entries die after the last send, so send must not keep pointers to them.
void GHSendProjectileShotQueue(MXArray<GHNetwork_CreateProjectileShot_Entry*>& queue,
                               const GHProjectileShotBatchSender& send)
{
    if (send)
    {
        GHNetwork_CreateProjectileShot_P2P batch;
        for (GHNetwork_CreateProjectileShot_Entry* entry : queue)
        {
            batch.m_apRequests.push_back(entry);
            if (batch.m_apRequests.size() == GHNetwork_CreateProjectileShot_P2P::kMaxEntries)
            {
                send(batch);
                // Without this the size would pass kMaxEntries, the equality test would not match
                // again, and the rest would go out in one oversized batch.
                batch.m_apRequests.clear();
            }
        }
        if (!batch.m_apRequests.empty())
            send(batch);
        // The queue owns the entries; the batch only lent them out.
        batch.m_apRequests.clear();
    }
    for (GHNetwork_CreateProjectileShot_Entry* entry : queue)
        delete entry;
    queue.clear();
}

GH_IMPLEMENT_REFLECTED_TYPE(GHWorldComponent_ArcConnectorDatagram_S2P, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    MX_MEMBER(declaration, m_vPosition);
    MX_MEMBER(declaration, m_vTrueCenter);
    MX_MEMBER(declaration, m_usActorId);
    MX_MEMBER(declaration, m_vClosestPlayer);
    MX_MEMBER(declaration, m_bHasClosestPlayer);
}

// Compares only the two lengths, so two empty arrays pass. Three seeds with two prefabs log a
// warning and return false; discarding the data is left to the caller.
bool tInitalData_ClientWorldSpawn::IsConsistent() const
{
    if (m_aSeed.size() == m_apPrefabs.size())
        return true;
    MXWarning(
        "Client world data with %u seeds and %u chunk prefabs refused: the seeds and prefabs must pair up",
        static_cast<unsigned>(m_aSeed.size()), static_cast<unsigned>(m_apPrefabs.size()));
    return false;
}

GH_IMPLEMENT_REFLECTED_TYPE(tInitalData_ClientWorldSpawn, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    MX_MEMBER(declaration, m_ulStartingSeed);
    // Seeds and prefabs are declared as two separate arrays, so the declaration does not keep
    // their lengths equal; IsConsistent tests that.
    MX_MEMBER(declaration, m_aSeed);
    declaration
        .PointerArray(&tInitalData_ClientWorldSpawn::m_apPrefabs, "m_apPrefabs",
                      GHTypeByName("MXProjectData_Core_Raw_ActorPrefab"))
        .With<MXAttribute_XRef>();
    MX_MEMBER(declaration, m_strMood);
    MX_MEMBER(declaration, m_iLifetimeDifficulty);
    MX_MEMBER(declaration, m_ulNumPlayers);
}
