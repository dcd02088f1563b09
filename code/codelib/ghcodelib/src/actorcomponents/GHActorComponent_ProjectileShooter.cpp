/*
 * Fires an actor's shot patterns and keeps a set of timers for each pattern. A request goes
 * through ShootPattern, which normalises the aim, finds or creates the pattern's timer and sends
 * the elements whose turn has come to FireElement; that works out path, muzzle and overdrive bonus
 * and hands the shot to the world's shots code. Update has to run regularly, since the timers
 * count down there and CanShoot and FinishedSalvo read them. Timers and overrides are keyed by
 * pattern pointer within each shooter.
 */
#include "actorcomponents/GHActorComponent_ProjectileShooter.h"

#include "Animation/MXSkeleton.h"
#include "Animation/MXSkeletonPose.h"
#include "Foundation/MXError.h"
#include "Foundation/MXRandom.h"
#include "Physics/MXPhysicsInterface.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXAttributes.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_Projectile.h"
#include "actorcomponents/GHActorComponent_Overdrive.h"
#include "actorcomponents/MXActorComponent_MeshShape.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "projectdata/GHProjectData_Projectile.h"
#include "projectdata/GHShotPattern.h"
#include "world/GHWorldCode_ProjectileShots.h"
#include "world/MXWorld.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
constexpr uint32_t kGHHandToMuzzleFilter = static_cast<uint32_t>(-5);

void GHDeclarePatternLink(MXReflectedTypeDeclaration<GHActorComponent_ProjectileShooter>& declaration,
                          GHProjectData_ShotPattern* GHActorComponent_ProjectileShooter::*member,
                          const char* name)
{
    declaration.Pointer(member, name, GHTypeByName("GHProjectData_ShotPattern"))
        .With<MXAttribute_HideVirtualNode>()
        .With<MXAttribute_ColumnDropDownEditor>("m_strName", "", "", 1)
        .With<MXAttribute_XRef>();
}

// Returns true when the pattern is missing, so callers can test it first in a condition and
// dereference the pattern right behind it.
bool GHWarnWithoutPattern(const GHProjectData_ShotPattern* pattern)
{
    if (pattern)
        return false;
    MXWarningOn("Default", "No shot pattern was provided");
    return true;
}

float GHFireDelayOf(const GHProjectData_ShotPattern_Element* element,
                    const tGHShotPatternOverrides* overrides)
{
    return element ? GHGetFireDelay(*element, overrides) : 0.0f;
}

} // namespace

// Brings an angle into 0 to 360 in place, both ends allowed: -30 becomes 330, 400 becomes 40, and
// 720 becomes 360 rather than 0. NaN and infinity return false and leave the value untouched.
bool GHNormaliseShotAngle(float& degrees)
{
    if (!std::isfinite(degrees))
        return false;
    if (degrees < 0.0f)
    {
        degrees = std::fmod(degrees, 360.0f);
        if (degrees < 0.0f)
            degrees += 360.0f;
    }
    else if (degrees > 360.0f)
    {
        degrees = std::fmod(degrees, 360.0f);
        if (degrees == 0.0f)
            degrees = 360.0f;
    }
    return true;
}

// Casts a ray from the hand to the muzzle and, if something lies between, moves the muzzle to one
// unit before the hit. With the hand at x 0, the muzzle at x 100 and a hit at x 40, the result is
// x 39.
MXVector3 GHKeepMuzzleOutOfWalls(MXPhysicsQueryInterface* query, const MXVector3& hand,
                                 const MXVector3& muzzle)
{
    const MXVector3 delta = muzzle - hand;
    // Two points in the same place have no direction between them, and dividing by a length of
    // zero below would give NaN.
    if (std::fabs(delta.x) <= 1e-5f && std::fabs(delta.y) <= 1e-5f && std::fabs(delta.z) <= 1e-5f)
        return muzzle;
    const float distance = delta.Length();
    const MXVector3 direction = delta / distance;
    MXPhysicsRaycastHit hit;
    if (!query || !query->RaycastNearest(hand, direction, distance, kGHHandToMuzzleFilter, &hit))
        return muzzle;
    return hit.m_vPosition - direction;
}

// Loads the timers for a fresh run through the pattern. A negative timer means due: a plain
// pattern starts with its elements due, while a salvo starts each element at its own m_fSalvoDelay
// for Update to count down.
void tShotPatternTimer::Init(GHProjectData_ShotPattern* pattern)
{
    if (!pattern)
    {
        MXWarningOn("Default", "Expected to have valid shot pattern for initializing timers");
        return;
    }
    m_pPattern = pattern;
    m_bSalvoDelayStarted = false;
    m_fSalvoDelay = -1.0f;
    // resize fills just the slots it adds. ShootPattern repeats Init for salvos alone, and the
    // loop below overwrites each of their timers.
    m_afElementTimers.resize(pattern->m_apElements.size(), -1.0f);
    if (pattern->m_bIsSalvo)
        for (std::size_t i = 0; i < m_afElementTimers.size(); ++i)
        {
            const GHProjectData_ShotPattern_Element* element = pattern->m_apElements[i];
            m_afElementTimers[i] = element ? element->m_fSalvoDelay : 0.0f;
        }
}

// Starts at a random element and walks round the list once until one is due. With timers 0.4, -1
// and 0.2 and a start at 2, it passes 2 and 0 and returns 1. If none is due it returns the start,
// so the caller must still test the timer. The list must not be empty, as count - 1 would wrap
// around.
uint32_t tShotPatternTimer::PickRandomElement() const
{
    const uint32_t count = static_cast<uint32_t>(m_afElementTimers.size());
    const uint32_t start = MXRandomGeneratorCRT::GetProgramInstance().GetRandom(0u, count - 1);
    uint32_t index = start;
    do
    {
        if (m_afElementTimers[index] < 0.0f)
            return index;
        index = (index + 1) % count;
    } while (index != start);
    return start;
}

void tShotPatternTimer::RestartElementTimer(uint32_t index, const GHWorld_ProjectileShotInfo* shotInfo,
                                            float rateFactor)
{
    if (!m_pPattern)
        return;
    auto delayOf = [&](std::size_t i)
    {
        float delay = GHFireDelayOf(m_pPattern->m_apElements[i], m_pOverrides);
        if (shotInfo)
        {
            const float rate = shotInfo->m_fShotsPerSecond * shotInfo->m_fPerkRofMod * rateFactor;
            // A weapon without a rate of fire would give an endless or NaN delay: the plain delay stands.
            if (rate > 0.0f && std::isfinite(rate))
                delay /= rate;
        }
        return delay;
    };
    // A random pattern fires one element per call, so all timers restart together; otherwise the
    // next call could find another element still due and fire at once.
    if (m_pPattern->m_bRandom)
    {
        for (std::size_t i = 0; i < m_afElementTimers.size(); ++i)
            m_afElementTimers[i] = delayOf(i);
        return;
    }
    if (index >= m_afElementTimers.size())
        return;
    // In a salvo each element fires once: kFired parks its timer, which Update then leaves alone
    // until Init reloads the pattern.
    m_afElementTimers[index] = m_pPattern->m_bIsSalvo ? kFired : delayOf(index);
}

float tShotPatternTimer::LongestFireDelay() const
{
    float longest = 0.0f;
    if (m_pPattern)
        for (const GHProjectData_ShotPattern_Element* element : m_pPattern->m_apElements)
            longest = std::max(longest, GHFireDelayOf(element, m_pOverrides));
    return longest;
}

// Starts the pause between two salvos, as long as the longest fire delay among the elements.
// markAll also drops elements that have not fired yet, so that ShootPattern can reload the salvo
// after the pause.
void tShotPatternTimer::StartSalvoDelay(bool markAll)
{
    m_fSalvoDelay = LongestFireDelay();
    m_bSalvoDelayStarted = true;
    if (markAll)
        std::fill(m_afElementTimers.begin(), m_afElementTimers.end(), kFired);
}

bool tShotPatternTimer::AnyElementDue() const
{
    return std::any_of(m_afElementTimers.begin(), m_afElementTimers.end(), [](float t) { return t < 0.0f; });
}

bool tShotPatternTimer::AllElementsFired() const
{
    return std::none_of(m_afElementTimers.begin(), m_afElementTimers.end(),
                        [](float t) { return t < kFired; });
}

MX_IMPLEMENT_ACTOR_COMPONENT(GHActorComponent_ProjectileShooter)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorComponent_ProjectileShooter, declaration)
{
    using T = GHActorComponent_ProjectileShooter;
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    declaration.TypeAttribute<MXAttribute_Icon>("icon_projectileshooter");
    GHDeclareActorLink(declaration, &T::m_pPositionComponent, "m_pPositionComponent",
                       "MXActorComponent_Object3D");
    GHDeclareActorLink(declaration, &T::m_pMeshComponent, "m_pMeshComponent", "MXActorComponent_MeshShape");
    declaration
        .Pointer(&T::m_pProjectilePrefab, "m_pProjectilePrefab",
                 GHTypeByName("MXProjectData_Core_Raw_ActorPrefab"))
        .With<MXAttribute_HideVirtualNode>()
        .With<MXAttribute_ColumnDropDownEditor>("m_strName", "", "", 1)
        .With<MXAttribute_XRef>();
    GHDeclarePatternLink(declaration, &T::m_pShotPatternRising, "m_pShotPatternRising");
    GHDeclarePatternLink(declaration, &T::m_pShotPatternCluster, "m_pShotPatternCluster");
    GHDeclarePatternLink(declaration, &T::m_pShotPatternShrapnel, "m_pShotPatternShrapnel");
    MX_MEMBER(declaration, m_strBone);
    MX_MEMBER(declaration, m_strPlayerHand);
    MX_MEMBER(declaration, m_vOffset);
    MX_MEMBER(declaration, m_strShooterName);
}

GHActorComponent_ProjectileShooter::~GHActorComponent_ProjectileShooter()
{
    GHReleaseShotInfo(m_pShotInfo);
}

void GHActorComponent_ProjectileShooter::Init(MXProjectData_Core_Raw_ActorComponent* componentData,
                                              MXProjectData_Core_Raw_ActorEntry*,
                                              MXProjectData_Core_Raw_ActorPrefab*,
                                              MXProjectData_Core_Raw_MXObjectTransform*)
{
    if (!m_pProjectilePrefab)
        MXFatal("m_pProjectilePrefab not selected for ProjectileShooter %s, please define one now.",
                componentData ? componentData->m_strName.c_str() : "");
    if (!m_pPositionComponent && m_pActorEntry)
        m_pPositionComponent = m_pActorEntry->GetComponent<MXActorComponent_Object3D>();
    if (!m_pMeshComponent && m_pActorEntry)
        m_pMeshComponent = m_pActorEntry->GetComponent<MXActorComponent_MeshShape>();
}

void GHActorComponent_ProjectileShooter::Update(float dt)
{
    for (auto& [pattern, timer] : m_Timers)
    {
        if (!timer.m_pPattern)
            continue;
        // While the pause between salvos runs, the element timers stand still. A pause of 0.5 with
        // steps of 0.2 goes 0.3, 0.1, -0.1, and the elements move again on the Update after that.
        if (timer.m_fSalvoDelay >= 0.0f)
        {
            timer.m_fSalvoDelay -= dt;
            continue;
        }
        // Timers stop once negative, as that already means due. Parked salvo timers are skipped,
        // since counting them down would make a fired element due a second time.
        for (float& t : timer.m_afElementTimers)
            if (t >= 0.0f && !(timer.m_pPattern->m_bIsSalvo && t >= tShotPatternTimer::kFired))
                t -= dt;
    }
}

void GHActorComponent_ProjectileShooter::SetShotInfo(const GHWorld_ProjectileShotInfo* shotInfo)
{
    GHAssignShotInfo(m_pShotInfo, shotInfo);
}

// Timers point at the entry in m_PatternOverrides instead of holding the values, so its entries
// must not move when others are added. A timer made before the overrides is linked here; one made
// later looks them up in ShootPattern.
void GHActorComponent_ProjectileShooter::SetPatternOverrides(const GHProjectData_ShotPattern* pattern,
                                                             const tGHShotPatternOverrides& overrides)
{
    if (!pattern)
        return;
    tGHShotPatternOverrides& kept = m_PatternOverrides[pattern];
    kept = overrides;
    if (auto found = m_Timers.find(pattern); found != m_Timers.end())
        found->second.m_pOverrides = &kept;
}

const tGHShotPatternOverrides*
GHActorComponent_ProjectileShooter::FindPatternOverrides(const GHProjectData_ShotPattern* pattern) const
{
    const auto found = m_PatternOverrides.find(pattern);
    return found == m_PatternOverrides.end() ? nullptr : &found->second;
}

const tShotPatternTimer*
GHActorComponent_ProjectileShooter::FindTimer(const GHProjectData_ShotPattern* pattern) const
{
    const auto found = m_Timers.find(pattern);
    return found == m_Timers.end() ? nullptr : &found->second;
}

bool GHActorComponent_ProjectileShooter::Shoot(GHProjectData_ShotPattern* pattern, const MXVector3& origin,
                                               float angle, bool autoSalvoDelay, bool overdrive,
                                               const MXVector3& addedVelocity, bool usePlayer,
                                               const MXVector3& slowNormal, bool isInitial,
                                               bool initialMirror)
{
    tShotPatternRequest request;
    request.m_pPattern = pattern;
    request.m_vOrigin = origin;
    request.m_fAngle = angle;
    request.m_bAutoSalvoDelay = autoSalvoDelay;
    request.m_bOverdrive = overdrive;
    request.m_vAddedVelocity = addedVelocity;
    request.m_bUsePlayer = usePlayer;
    request.m_vSlowNormal = slowNormal;
    request.m_bIsInitial = isInitial;
    request.m_bInitialMirror = initialMirror;
    return ShootPattern(request);
}

// An active overdrive component on the actor comes first, then the shooter's own bonus if
// m_bUseOwnOverdrive is set. If neither applies, m_bOverdrive is cleared in the request, so the
// shot is not marked as overdriven.
tOverdriveBonusData GHActorComponent_ProjectileShooter::ResolveOverdrive(tShotPatternRequest& request) const
{
    if (!request.m_bOverdrive)
        return tOverdriveBonusData{};
    const auto* overdrive =
        m_pActorEntry ? m_pActorEntry->GetComponent<GHActorComponent_Overdrive>() : nullptr;
    if (overdrive && overdrive->GetTier() != 0)
    {
        tOverdriveBonusData bonus;
        overdrive->GetBonusData(bonus);
        return bonus;
    }
    if (m_bUseOwnOverdrive)
        return m_OverdriveBonus;
    request.m_bOverdrive = false;
    return tOverdriveBonusData{};
}

// Returns true once at least one element's timer has been restarted, even where the element was
// null or no shot came of it. The request is changed on the way, for instance its angle is
// normalised.
bool GHActorComponent_ProjectileShooter::ShootPattern(tShotPatternRequest& request)
{
    GHProjectData_ShotPattern* pattern = request.m_pPattern;
    if (GHWarnWithoutPattern(pattern) || !m_pProjectilePrefab)
        return false;
    if (!GHNormaliseShotAngle(request.m_fAngle))
    {
        MXWarning("ShootPattern: the aim angle of pattern '%s' is not a finite number",
                  pattern->m_strName.c_str());
        return false;
    }
    // Mirrored means aiming towards negative X, strictly between 90 and 270. This needs the
    // normalised angle: an aim of -120 has become 240 by now and counts as mirrored.
    request.m_bMirrored = pattern->m_bMirroring && request.m_fAngle > 90.0f && request.m_fAngle < 270.0f;

    auto [found, created] = m_Timers.try_emplace(pattern);
    tShotPatternTimer& timer = found->second;
    if (created)
    {
        timer.Init(pattern);
        timer.m_pOverrides = FindPatternOverrides(pattern);
    }
    // The timers' count also indexes m_apElements below, so a pattern's element list must not
    // shrink while its timer exists.
    const std::size_t count = timer.m_afElementTimers.size();
    // A random choice over nothing is undefined: a pattern without elements fires nothing.
    if (count == 0)
        return false;
    const uint32_t start = pattern->m_bRandom ? timer.PickRandomElement() : 0u;

    // A salvo is reloaded here once its pause has run out. Init clears m_bSalvoDelayStarted, so
    // from now on each element waits for its own timer again.
    if (pattern->m_bIsSalvo && !(timer.m_fSalvoDelay > 0.0f) &&
        (timer.m_bSalvoDelayStarted || timer.AnyElementDue()) && timer.AllElementsFired())
        timer.Init(pattern);

    const float rateFactor = ResolveOverdrive(request).m_fRateOfFire;

    bool fired = false;
    const float aim = request.m_fAngle;
    for (std::size_t i = start; i < count; ++i)
    {
        const bool due = !(timer.m_fSalvoDelay > 0.0f) &&
                         (timer.m_bSalvoDelayStarted || timer.m_afElementTimers[i] < 0.0f);
        // Timers hold back only requests with m_bUsePlayer; others fire their elements whether due
        // or not, yet still restart the timers.
        if (!due && request.m_bUsePlayer)
            continue;
        GHProjectData_ShotPattern_Element* element = pattern->m_apElements[i];
        timer.RestartElementTimer(static_cast<uint32_t>(i), m_pShotInfo, rateFactor);
        if (element)
        {
            // Mirroring flips the element's own angle. An element at 10 with an aim of 180 in
            // local space goes out at 170; without local space the aim is ignored and it goes out
            // at -10, which FireElement turns into 350.
            float angle = request.m_bMirrored ? -element->m_fProjAngle : element->m_fProjAngle;
            if (element->m_bShootInLocalSpace)
                angle += aim;
            request.m_fAngle = angle;
            request.m_pElement = element;
            FireElement(request, true);
            request.m_fAngle = aim;
        }
        fired = true;
        // Effects meant for one shot are used up by it.
        if (m_pShotInfo)
        {
            // Done inside the loop, so when one call fires several elements, the first alone
            // carries the one-shot effects. The element mask has to follow the effect mask.
            m_pShotInfo->m_ulEffectMask = m_pShotInfo->m_ulInitialEffectMask;
            GHElementMaskFromEffectMask(m_pShotInfo->m_ulElementMask, m_pShotInfo->m_ulEffectMask);
        }
        if (pattern->m_bRandom)
            break;
    }
    request.m_pElement = nullptr;
    if (!fired)
        return false;
    // Without the automatic delay a finished salvo stays finished: no timer is due and no pause
    // has started, so CanShoot refuses until StartSalvoFireDelay is called.
    if (pattern->m_bIsSalvo && timer.AllElementsFired() && request.m_bAutoSalvoDelay)
        timer.StartSalvoDelay(false);
    return true;
}

bool GHActorComponent_ProjectileShooter::CanShoot(GHProjectData_ShotPattern* pattern)
{
    if (GHWarnWithoutPattern(pattern) || !m_pProjectilePrefab)
        return false;
    const tShotPatternTimer* timer = FindTimer(pattern);
    if (!timer)
        return true;
    // After a salvo pause the timers still stand at kFired, and it is m_bSalvoDelayStarted that
    // tells that the next shot may go; ShootPattern then reloads them.
    return !(timer->m_fSalvoDelay > 0.0f) && (timer->m_bSalvoDelayStarted || timer->AnyElementDue());
}

// A salvo that has never been fired has no timer and counts as finished.
bool GHActorComponent_ProjectileShooter::FinishedSalvo(GHProjectData_ShotPattern* pattern)
{
    if (GHWarnWithoutPattern(pattern) || !pattern->m_bIsSalvo)
        return false;
    const tShotPatternTimer* timer = FindTimer(pattern);
    return !timer || timer->AllElementsFired();
}

void GHActorComponent_ProjectileShooter::StartSalvoFireDelay(GHProjectData_ShotPattern* pattern)
{
    if (GHWarnWithoutPattern(pattern) || !pattern->m_bIsSalvo)
        return;
    const auto found = m_Timers.find(pattern);
    if (found != m_Timers.end())
        found->second.StartSalvoDelay(true);
}

void GHActorComponent_ProjectileShooter::FlattenUnless3D(MXVector3& position) const
{
    if (!m_b3DMuzzle)
        position.y = 0.0f;
}

// GHFindBoneWorldPosition also searches child actors, so the carrier is compared to accept bones
// of the actor's own skeleton alone.
bool GHActorComponent_ProjectileShooter::FindBoneOnOwnMesh(const std::string& bone, MXVector3& position) const
{
    if (bone.empty() || !m_pMeshComponent || !m_pMeshComponent->GetSkeleton())
        return false;
    MXActorEntry* carrier = nullptr;
    return m_pActorEntry && GHFindBoneWorldPosition(bone.c_str(), m_pActorEntry, position, carrier) &&
           carrier == m_pActorEntry;
}

// Builds the shot for request.m_pElement and lets the world create it, or returns null. It tests
// no timers, which is ShootPattern's part.
MXActorEntry* GHActorComponent_ProjectileShooter::FireElement(tShotPatternRequest& request, bool replicate)
{
    GHProjectData_ShotPattern_Element* element = request.m_pElement;
    const tGHShotPatternOverrides* overrides = FindPatternOverrides(request.m_pPattern);
    GHProjectData_Projectile* projectile = element ? GHGetFiredProjectile(*element, overrides) : nullptr;
    if (!m_pProjectilePrefab || !projectile)
        return nullptr;
    if (!GHNormaliseShotAngle(request.m_fAngle))
        return nullptr;
    const float radians = request.m_fAngle * std::numbers::pi_v<float> / 180.0f;
    MXVector3 direction(std::cos(radians), 0.0f, std::sin(radians));
    // Added velocity bends the path but not m_fAngle. With an aim of 0, a speed of 100 and an
    // added velocity of 100 along Z, the path becomes about (0.71, 0, 0.71). If both cancel out,
    // the direction is zero instead of NaN.
    if (request.m_vAddedVelocity.x != 0.0f || request.m_vAddedVelocity.y != 0.0f ||
        request.m_vAddedVelocity.z != 0.0f)
    {
        const MXVector3 sum = request.m_vAddedVelocity + direction * projectile->m_fSpeed;
        const float length = sum.Length();
        direction = length > 0.0f ? sum / length : MXVector3(0.0f, 0.0f, 0.0f);
    }

    GHProjectData_ShotPattern* pattern = request.m_pPattern;
    MXVector3 position = request.m_vOrigin;
    if (request.m_bUsePlayer)
        GetMuzzlePosition(position, pattern, request.m_bMirrored);
    else if (pattern && !pattern->m_strOverrideBone.empty() &&
             FindBoneOnOwnMesh(pattern->m_strOverrideBone, position))
        FlattenUnless3D(position);
    // Must come before the shot takes over m_bOverdrive, since this call may clear the flag.
    const tOverdriveBonusData bonus = ResolveOverdrive(request);
    FlattenUnless3D(position);

    GHWorld_ProjectileShotData shot;
    shot.m_pShotPattern = pattern;
    shot.m_shotData = *element;
    shot.m_shotData.m_pProjectileOverride = projectile == element->m_pProjectile ? nullptr : projectile;
    shot.m_bMirrored = request.m_bMirrored;
    shot.m_vPosition = position;
    shot.m_vIntendedPath = direction;
    shot.m_fAngle = request.m_fAngle;
    shot.m_bOverdrive = request.m_bOverdrive;
    shot.m_vVelocity = MXVector3(0.0f, 0.0f, 0.0f);
    shot.m_bUsePlayer = request.m_bUsePlayer;
    shot.m_vSlowNormal = request.m_vSlowNormal;
    shot.m_bIsInitial = request.m_bIsInitial;
    shot.m_bInitialMirror = request.m_bInitialMirror;
    shot.m_pShotPatternRising = m_pShotPatternRising;
    shot.m_pShotPatternCluster = m_pShotPatternCluster;
    shot.m_pShotPatternShrapnel = m_pShotPatternShrapnel;
    shot.m_pProjectilePrefab = pattern && pattern->m_pOverrideProjectilePrefab
                                   ? pattern->m_pOverrideProjectilePrefab
                                   : m_pProjectilePrefab;
    shot.m_bIsPlayer = m_bIsPlayer || request.m_bIsPlayer;
    shot.m_fChokeDistance = request.m_fChokeDistance;
    // Lent, not copied: creating the shot only reads it, and the projectile and the network entry take
    // their own copies.
    shot.m_pProjectileShotInfo = m_pShotInfo;
    shot.m_overdriveData = bonus;

    MXWorld* world = GHGetActorWorld(m_pActorEntry);
    auto* shots = world ? static_cast<GHWorldCode_ProjectileShots*>(
                              world->GetWorldCode(*GHWorldCode_ProjectileShots::GetStaticType()))
                        : nullptr;
    // A world without the shots code has nobody to hand the shot to: it is not fired.
    MXActorEntry* fired = shots ? shots->CreateShot(m_pActorEntry, shot, replicate) : nullptr;
    shot.m_pProjectileShotInfo = nullptr; // the shooter's, not the shot's to free
    return fired;
}

// Tries a bone on the actor's own mesh, then the same bone on a child actor, then the actor's
// position plus m_vOffset. A bone named by the pattern takes the place of m_strBone. position is
// also read: its y survives when there is no bone to look up.
void GHActorComponent_ProjectileShooter::GetMuzzlePosition(MXVector3& position,
                                                           const GHProjectData_ShotPattern* pattern,
                                                           bool mirrored) const
{
    const std::string& bone =
        pattern && !pattern->m_strOverrideBone.empty() ? pattern->m_strOverrideBone : m_strBone;
    const MXVector3 actorPosition = m_pPositionComponent ? m_pPositionComponent->m_vPosition
                                    : m_pActorEntry      ? m_pActorEntry->m_vPosition
                                                         : MXVector3(0.0f, 0.0f, 0.0f);
    auto offsetPosition = [&]
    {
        // With an actor at x 10 and an offset of x 5, a mirrored shot starts at x 5 instead of 15.
        MXVector3 offset = m_vOffset;
        if (mirrored)
            offset.x = -offset.x;
        return actorPosition + offset;
    };
    if (!m_pMeshComponent || bone.empty() || !m_pMeshComponent->GetSkeleton())
    {
        const float depth = position.y;
        position = offsetPosition();
        position.y = depth;
        return;
    }
    if (FindBoneOnOwnMesh(bone, position))
    {
        FlattenUnless3D(position);
        return;
    }
    MXVector3 muzzle;
    MXActorEntry* carrier = nullptr;
    if (!m_pActorEntry || !GHFindBoneWorldPosition(bone.c_str(), m_pActorEntry, muzzle, carrier))
    {
        // A bone nobody carries would start the shot at the origin of the world: the actor's own muzzle
        // offset is the nearest defined place.
        position = offsetPosition();
        FlattenUnless3D(position);
        return;
    }
    position = muzzle;
    MXVector3 hand;
    // A muzzle on a child actor can reach past a wall the actor stands against, so it is checked
    // from the hand. That needs shot info and a hand bone on the actor's own mesh.
    if (m_pShotInfo && FindBoneOnOwnMesh(m_strPlayerHand, hand))
    {
        FlattenUnless3D(hand);
        MXPhysicsInterface* physics = MXPhysicsInterface::GetInstance();
        position = GHKeepMuzzleOutOfWalls(physics ? physics->CreateQuery(0) : nullptr, hand, muzzle);
    }
    FlattenUnless3D(position);
}

void GHActorComponent_ProjectileShooter::GetHandPosition(MXVector3& position) const
{
    if (FindBoneOnOwnMesh(m_strPlayerHand, position))
    {
        FlattenUnless3D(position);
        return;
    }
    const MXVector3 actorPosition = m_pPositionComponent ? m_pPositionComponent->m_vPosition
                                    : m_pActorEntry      ? m_pActorEntry->m_vPosition
                                                         : MXVector3(0.0f, 0.0f, 0.0f);
    position = actorPosition + m_vOffset;
}

// Searches the actor first and then its children, depth first, and stops at the first one that
// yields the bone. carrier names that actor and is null whenever false is returned.
bool GHFindBoneWorldPosition(const char* bone, MXActorEntry* actor, MXVector3& position,
                             MXActorEntry*& carrier)
{
    carrier = nullptr;
    if (!actor)
        return false;
    const auto* mesh = actor->GetComponent<MXActorComponent_MeshShape>();
    MXSkeleton* skeleton = mesh ? mesh->GetSkeleton() : nullptr;
    const int32_t index = skeleton ? skeleton->FindBoneIndex(bone) : -1;
    if (index >= 0)
    {
        const auto* transform = actor->GetComponent<MXActorComponent_Object3D>();
        MXSkeletonPose* pose = mesh->GetSkeletonPose();
        // An actor whose skeleton has the bone but which lacks a transform or pose ends its branch
        // here; its children are not searched.
        if (!transform || !pose)
            return false;
        MXVector3 model;
        MXQuaternion rotation;
        float scale = 1.0f;
        pose->GetBoneModelTransform(static_cast<uint32_t>(index), model, rotation, scale);
        // One uniform scale is used, the average of the axes: (1, 2, 3) gives 2, and a bone 10
        // units out in model space lands 20 from the actor's position.
        const float average = (transform->m_vScale.x + transform->m_vScale.y + transform->m_vScale.z) / 3.0f;
        position = transform->m_vPosition + (model * average) * transform->m_mRotation;
        carrier = actor;
        return true;
    }
    for (MXActorEntry* child : actor->m_apChildEntries)
        if (GHFindBoneWorldPosition(bone, child, position, carrier))
            return true;
    return false;
}
