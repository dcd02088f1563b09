#include "actorcode/GHActorCode_Projectile.h"

#include "Geometry/MXMatrix3x3.h"
#include "Physics/MXPhysicsInterface.h"
#include "Reflection/MXAttributes.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/GHActorComponent_ProjectileShooter.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "process/MXGameLogicInterface.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "world/MXWorld.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
constexpr uint32_t kGHWallFilter = 1;
constexpr float kGHDespawnRange = 0.01f;

float GHFlightAngle(const MXVector3& direction)
{
    return std::atan2(direction.z, direction.x) * 180.0f / std::numbers::pi_v<float>;
}

bool GHFiresShotTriggers(const MXActorEntry* actor)
{
    return actor && (actor->m_eNetworkMode == ACTOR_NETWORK_EFFECT_NETWORKED ||
                     actor->m_eNetworkMode == ACTOR_NETWORK_EFFECT_LOCAL);
}
} // namespace

MXWorld* GHGetActorWorld(const MXActorEntry* actor)
{
    MXWorld* world = actor ? actor->GetWorld() : nullptr;
    if (!world)
        if (MXGameLogicInterface* logic = MXGameLogicInterface::GetInstance())
            world = logic->GetWorld();
    return world;
}

MX_IMPLEMENT_ACTOR_CODE(GHActorCode_Projectile)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorCode_Projectile, declaration)
{
    using T = GHActorCode_Projectile;
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    GHDeclareActorLink(declaration, &T::m_pPositionComponent, "m_pPositionComponent",
                       "MXActorComponent_Object3D");
    GHDeclareActorLink(declaration, &T::m_pShootComponent, "m_pShootComponent",
                       "GHActorComponent_ProjectileShooter");
    MX_MEMBER(declaration, m_bDrawDebugSpheres);
}

GHActorCode_Projectile::~GHActorCode_Projectile()
{
    delete m_pShotInfo;
    if (m_pOwner)
        m_pOwner->RemoveDestroyCallback(this);
}

void GHActorCode_Projectile::Init_PreComponents(MXProjectData_Core_Raw_ActorEntry*,
                                                MXProjectData_Core_Raw_MXObjectTransform*)
{
    m_fElapsed = 0.0f;
    m_ulEffectMask = 0;
}

void GHActorCode_Projectile::Init_PostComponents(int32_t)
{
    m_fSpeed = 0.0f;
    if (!m_pActorEntry)
        return;
    if (!m_pPositionComponent)
        m_pPositionComponent = m_pActorEntry->GetComponent<MXActorComponent_Object3D>();
    if (!m_pShootComponent)
        m_pShootComponent = m_pActorEntry->GetComponent<GHActorComponent_ProjectileShooter>();
    // Projectiles fly wherever they are: they never sleep outside the update windows.
    m_pActorEntry->m_bNoUpdateRegion = true;
    m_pActorEntry->m_ulUpdateRegionMask = ~0ull;
}

void GHActorCode_Projectile::SetOwner(MXActorEntry* owner)
{
    if (m_pOwner)
        m_pOwner->RemoveDestroyCallback(this);
    m_pOwner = owner;
    if (m_pOwner)
        m_pOwner->AddDestroyCallback(this);
}

void GHActorCode_Projectile::SetShotInfo(const GHWorld_ProjectileShotInfo* shotInfo)
{
    delete m_pShotInfo;
    m_pShotInfo = GHCloneShotInfo(shotInfo);
}

void GHActorCode_Projectile::OnActorDestroyed(MXActorEntry* actor)
{
    if (actor == m_pOwner)
        m_pOwner = nullptr;
}

bool GHActorCode_Projectile::HasEventWithTrigger(eGHShotTrigger trigger) const
{
    return std::any_of(m_aEvents.begin(), m_aEvents.end(),
                       [trigger](const GHProjectData_ProjectileEvent& e)
                       { return e.m_eShotTrigger == trigger; });
}

float GHActorCode_Projectile::EventThreshold(const GHProjectData_ProjectileEvent& event) const
{
    float limit = event.m_fEventData;
    if (event.m_eShotTrigger == GHST_ONDIST && m_pData && m_pData->m_bOkToModify && m_pShotInfo)
        limit *= m_pShotInfo->m_fRange * m_pShotInfo->m_fPerkRangeMod;
    return limit;
}

void GHActorCode_Projectile::Update(float dt)
{
    if (!m_pData || !m_pPositionComponent || IsDespawned())
        return;
    m_fElapsed += dt;
    if (DespawnCheck())
        return;

    MXVector3 step = m_vFlightDirection * (dt * m_fSpeed);
    if (m_pData->m_fGravity > 0.0f)
    {
        m_fFallSpeed -= m_pData->m_fGravity * dt;
        step.z += m_fFallSpeed * dt;
        m_pPositionComponent->m_mRotation.SetFromXAxisAndUp(MXVector3(step.x, 0.0f, step.z),
                                                            MXVector3(0.0f, 0.0f, 1.0f));
    }
    float distance = step.Length();
    if (m_fRange < distance)
    {
        if (distance > 0.0f)
            step = step * (m_fRange / distance);
        distance = m_fRange;
    }
    for (const GHProjectData_ProjectileEvent& event : m_aEvents)
    {
        if (event.m_eShotTrigger != GHST_ONDIST)
            continue;
        const float limit = EventThreshold(event);
        const float length = step.Length();
        if (limit < event.m_fEventAccumulator + distance && length > 0.0f)
        {
            step = step * ((limit - event.m_fEventAccumulator) / length);
            distance = limit - event.m_fEventAccumulator;
        }
    }
    const float length = step.Length();
    const MXVector3 direction = length > 0.0f ? step / length : step;
    MXVector3 position = m_pPositionComponent->m_vPosition;
    if (SweepMove(position, direction, length, step))
        return;
    m_pPositionComponent->m_vPosition = position;
    if (m_pActorEntry)
        m_pActorEntry->SetPosition(position, false);
    m_fRange -= distance;
    AdvanceEventTimers(distance, dt);
}

bool GHActorCode_Projectile::DespawnCheck()
{
    if (!m_pData->m_apSpeedCurve.empty() && m_pData->m_apSpeedCurve[0])
    {
        m_fSpeed = m_pData->m_apSpeedCurve[0]->Evaluate(m_fElapsed);
        if (m_pData->m_bOkToModify && m_pShotInfo)
            m_fSpeed *= m_pShotInfo->m_fSpeed;
        if (m_fSpeed == 0.0f)
            m_fSpeed = 0.01f;
    }
    if (m_fRange > kGHDespawnRange && m_fSpeed != 0.0f)
        return false;
    if (GHFiresShotTriggers(m_pActorEntry))
        for (std::size_t i = 0; i < m_aEvents.size(); ++i)
            if (m_aEvents[i].m_eShotTrigger == GHST_ON_DESPAWN)
                ExecuteShotEvent(i);
    if (MXWorld* world = GHGetActorWorld(m_pActorEntry))
        world->QueueActorDestruction(m_pActorEntry);
    m_fDespawned = -1.0f;
    return true;
}

bool GHActorCode_Projectile::SweepMove(MXVector3& position, const MXVector3& direction, float length,
                                       const MXVector3& step)
{
    MXPhysicsInterface* physics = MXPhysicsInterface::GetInstance();
    MXPhysicsQueryInterface* query = physics ? physics->CreateQuery(0) : nullptr;
    MXPhysicsRaycastHit hit;
    if (!query || length <= 0.0f || !query->RaycastNearest(position, direction, length, kGHWallFilter, &hit))
    {
        position = position + step;
        return false;
    }
    m_vLastWallNormal = hit.m_vNormal;
    FireShotTrigger(GHST_ONHIT_WALL);
    if (m_ulEffectMask & kGHEffectGhostly)
    {
        position = position + step;
        return false;
    }
    if (m_ulEffectMask & kGHEffectBounce)
    {
        ++m_iBounceCount;
        for (std::size_t i = 0; i < m_aEvents.size(); ++i)
        {
            GHProjectData_ProjectileEvent& event = m_aEvents[i];
            if (event.m_eShotTrigger != GHST_ONBOUNCE)
                continue;
            event.m_fEventAccumulator += 1.0f;
            if (event.m_fEventData <= event.m_fEventAccumulator)
            {
                event.m_fEventAccumulator = 0.0f;
                ExecuteShotEvent(i);
            }
        }
        if (m_pData->m_iFinalBounce != 0 && m_iBounceCount >= m_pData->m_iFinalBounce)
        {
            m_bStopped = true;
            m_fRange = 0.0f;
            return true;
        }
        MXVector3 normal(hit.m_vNormal.x, 0.0f, hit.m_vNormal.z);
        normal.Normalize();
        const MXVector3 reflected = direction - normal * (2.0f * normal.Dot(direction));
        // The bounce goes on as a new projectile from where this one stands.
        SpawnClone(GHFlightAngle(reflected), true);
    }
    position = MXVector3(hit.m_vPosition.x, 0.0f, hit.m_vPosition.z);
    m_fSpeed = 0.0f;
    m_bStopped = true;
    return false;
}

void GHActorCode_Projectile::AdvanceEventTimers(float distance, float dt)
{
    for (eGHShotTrigger trigger : {GHST_ONDIST, GHST_ONTIME})
        for (std::size_t i = 0; i < m_aEvents.size(); ++i)
        {
            GHProjectData_ProjectileEvent& event = m_aEvents[i];
            if (event.m_eShotTrigger != trigger)
                continue;
            event.m_fEventAccumulator += trigger == GHST_ONDIST ? distance : dt;
            // The same threshold as the step cut: with a smaller one the shot could never reach it.
            if (EventThreshold(event) <= event.m_fEventAccumulator)
            {
                event.m_fEventAccumulator = 0.0f;
                ExecuteShotEvent(i);
            }
        }
}

void GHActorCode_Projectile::FireShotTrigger(eGHShotTrigger trigger)
{
    if (!GHFiresShotTriggers(m_pActorEntry))
        return;
    for (std::size_t i = 0; i < m_aEvents.size(); ++i)
        if (m_aEvents[i].m_eShotTrigger == trigger)
            ExecuteShotEvent(i);
}

void GHActorCode_Projectile::ExecuteShotEvent(std::size_t index)
{
    if (index >= m_aEvents.size())
        return;
    GHProjectData_ProjectileEvent& event = m_aEvents[index];
    auto despawn = [&]
    {
        m_fRange = 0.0f;
        if (event.m_eShotTrigger == GHST_ONHIT_OBJ || event.m_eShotTrigger == GHST_ONHIT_WALL ||
            event.m_eShotTrigger == GHST_ONHIT_OTHER)
            m_bStopped = true;
    };
    switch (event.m_eShotEvent)
    {
    case GHSE_DESPAWN:
        despawn();
        break;
    case GHSE_ADD_PATTERN:
        FirePatternFromEvent(index);
        break;
    case GHSE_TO_PATTERN:
        despawn();
        event.m_eShotEvent = GHSE_NO_ACTION;
        FirePatternFromEvent(index);
        break;
    case GHSE_ADD_PATTERN_ONCE:
        event.m_eShotEvent = GHSE_NO_ACTION;
        FirePatternFromEvent(index);
        break;
    case GHSE_REDIRECT:
    {
        const bool invert = m_bInitial ? m_bMirrored : (m_bMirrorOnStart != m_bMirrored);
        const float a =
            (invert ? -event.m_fTriggerData : event.m_fTriggerData) * std::numbers::pi_v<float> / 180.0f;
        const MXVector3 d = m_vFlightDirection;
        m_vFlightDirection =
            MXVector3(d.x * std::cos(a) - d.z * std::sin(a), d.y, d.x * std::sin(a) + d.z * std::cos(a));
        if (m_pPositionComponent)
            m_pPositionComponent->m_mRotation.SetFromXAxisAndUp(
                MXVector3(m_vFlightDirection.x, 0.0f, m_vFlightDirection.z), MXVector3(0.0f, 0.0f, 1.0f));
        break;
    }
    default:
        break;
    }
}

void GHActorCode_Projectile::FirePatternFromEvent(std::size_t index)
{
    if (!m_pShootComponent || !m_pActorEntry || m_pActorEntry->m_eNetworkMode == ACTOR_NETWORK_EFFECT_LOCAL ||
        !m_pPositionComponent)
        return;
    const GHProjectData_ProjectileEvent& event = m_aEvents[index];
    m_pShootComponent->SetShotInfo(m_pShotInfo);
    tShotPatternRequest request;
    request.m_pPattern = event.m_pShotPattern;
    request.m_vOrigin = m_pPositionComponent->m_vPosition;
    request.m_fAngle = GHFlightAngle(m_vFlightDirection);
    request.m_bOverdrive = m_bOverdrive;
    if (event.m_eShotTrigger == GHST_ONDIST || event.m_eShotTrigger == GHST_ONTIME)
        request.m_vAddedVelocity = m_vExtraVelocity;
    if (event.m_eShotTrigger == GHST_ONHIT_WALL)
        request.m_vSlowNormal = m_vLastWallNormal;
    request.m_bUsePlayer = true;
    request.m_bInitialMirror = m_bMirrorOnStart;
    request.m_bIsPlayer = m_bIsPlayer;
    request.m_bAutoSalvoDelay = true;
    m_pShootComponent->ShootPattern(request);
}

MXActorEntry* GHActorCode_Projectile::SpawnClone(float angle, bool replicate)
{
    const GHProjectData_ConfigProjectile* config =
        GHProjectData_GlobalConfig::GetGlobalConfig()
            ? GHProjectData_GlobalConfig::GetGlobalConfig()->m_pProjectile
            : nullptr;
    const uint32_t maxRecursion = config ? config->m_uiProjectileMaxRecursion : 5;
    if (!m_pShootComponent || !m_pPositionComponent || m_uiRecursionDepth >= maxRecursion ||
        (replicate && m_pActorEntry && m_pActorEntry->m_eNetworkMode == ACTOR_NETWORK_EFFECT_LOCAL))
        return nullptr;
    GHProjectData_ShotPattern_Element element;
    element.m_fProjAngle = 0.0f;
    element.m_fSalvoDelay = 0.0f;
    element.m_bShootInLocalSpace = true;
    element.m_pProjectile = m_pData;
    tShotPatternRequest request;
    request.m_pPattern = m_pShotPattern;
    request.m_vOrigin = m_pPositionComponent->m_vPosition;
    request.m_fAngle = angle;
    request.m_bUsePlayer = true;
    request.m_bMirrored = m_bMirrored;
    request.m_bAutoSalvoDelay = true;
    request.m_pElement = &element;
    MXActorEntry* clone = m_pShootComponent->FireElement(request, replicate);
    auto* code = clone ? clone->GetActorCode<GHActorCode_Projectile>() : nullptr;
    if (code)
    {
        code->m_uiRecursionDepth = m_uiRecursionDepth + 1;
        code->m_iBounceCount = m_iBounceCount;
        code->m_bInitial = m_bInitial;
        code->m_bMirrorOnStart = m_bMirrorOnStart;
        code->m_bIsPlayer = m_bIsPlayer;
        for (std::size_t i = 0; i < code->m_aEvents.size() && i < m_aEvents.size(); ++i)
            code->m_aEvents[i].m_fEventAccumulator = m_aEvents[i].m_fEventAccumulator;
        m_ulEffectMask &= ~kGHEffectBounce;
        m_ulElementMask &= ~0x100u;
    }
    return clone;
}
