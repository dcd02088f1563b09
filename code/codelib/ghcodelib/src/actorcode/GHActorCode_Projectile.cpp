#include "actorcode/GHActorCode_Projectile.h"

#include "Geometry/MXMatrix3x3.h"
#include "Physics/MXPhysicsInterface.h"
#include "Reflection/MXAttributes.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/GHActorComponent_ProjectileShooter.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actortrigger/MXActorTrigger_TriggerShapeContact.h"
#include "process/MXGameLogicInterface.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "projectdata/GHTags.h"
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
    if (m_pTriggerComponent)
    {
        m_pTriggerComponent->GetTrigger<MXActorTrigger_TriggerShapeContact>()->RemoveListener(this);
        m_pTriggerComponent->GetTrigger<GHActorTrigger_Element>()->RemoveListener(this);
        m_pTriggerComponent->GetTrigger<GHActorTrigger_GetPushed>()->RemoveListener(this);
    }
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
    m_pTriggerComponent = m_pActorEntry->GetComponent<MXActorComponent_Trigger>();
    if (m_pTriggerComponent)
    {
        m_pTriggerComponent->GetTrigger<MXActorTrigger_TriggerShapeContact>()->AddListener(this);
        m_pTriggerComponent->GetTrigger<GHActorTrigger_Element>()->AddListener(this);
        m_pTriggerComponent->GetTrigger<GHActorTrigger_GetPushed>()->AddListener(this);
    }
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
    if (m_bLifetimeLimited)
        m_fLifetimeLeft -= dt;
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
    if (m_bLifetimeLimited && m_fLifetimeLeft < 0.0f)
        m_fRange = kGHDespawnRange;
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

void GHActorCode_Projectile::HandleTrigger(void* payload, MXReflectedDataType* payloadType)
{
    if (!payload || (IsDespawned() && !(m_ulElementMask & 0x40)))
        return;
    if (payloadType == GHActorTrigger_GetPushed_Payload::GetReflectedDataType())
    {
        const auto& push = *static_cast<const GHActorTrigger_GetPushed_Payload*>(payload);
        if (m_bIsPlayer != push.m_bEffectPlayerShot && !m_bIsPlayer != push.m_bEffectNPCShot)
            return;
        const MXVector3 velocity = m_vFlightDirection * m_fSpeed + push.m_vShoveVector;
        m_fSpeed = velocity.Length();
        m_vFlightDirection = velocity;
        m_vFlightDirection.Normalize();
        m_fSpeed *= push.m_fSpeedMod;
        m_fRange *= push.m_fSpeedMod * push.m_fRangeMod;
        if (push.m_fProjectileMaxLifeTime > 0.0f)
        {
            m_fLifetimeLeft = m_bLifetimeLimited ? std::min(m_fLifetimeLeft, push.m_fProjectileMaxLifeTime)
                                                 : push.m_fProjectileMaxLifeTime;
            m_bLifetimeLimited = true;
        }
        if (m_pShotInfo)
        {
            m_pShotInfo->m_fDamagePerShot *= push.m_fDPSMod;
            m_pShotInfo->m_fGravityMod *= push.m_fGravityMod;
            m_ulElementMask |= static_cast<uint32_t>(push.m_ulElementAdd);
        }
        return;
    }
    if (payloadType == GHActorTrigger_Element_Payload::GetReflectedDataType())
    {
        const auto& element = *static_cast<const GHActorTrigger_Element_Payload*>(payload);
        if (element.m_fGoopProc > 0.0f)
            m_ulElementMask |= 0x2, m_ulEffectMask |= 0x20;
        if (element.m_fLightingProc > 0.0f)
            m_ulElementMask |= 0x8, m_ulEffectMask |= 0x10;
        if (element.m_fFireProc > 0.0f)
            m_ulElementMask |= 0x4, m_ulEffectMask |= 0x4;
        return;
    }
    if (payloadType == MXActorTrigger_TriggerShapeContact_Payload::GetReflectedDataType())
    {
        const auto& contact = *static_cast<const MXActorTrigger_TriggerShapeContact_Payload*>(payload);
        HandleContact(contact.m_pActorB, contact.m_ulData, payload);
    }
}

void GHActorCode_Projectile::HandleContact(MXActorEntry* other, uint32_t phase, const void* payload)
{
    if (!other || !m_pData || phase != MXActorTrigger_TriggerShapeContact_Payload::kEnter ||
        std::find(m_apHitSet.begin(), m_apHitSet.end(), other) != m_apHitSet.end())
        return;
    const auto& contact = *static_cast<const MXActorTrigger_TriggerShapeContact_Payload*>(payload);
    auto has = [&](eGHProjectileTags tag)
    {
        const MXProjectData_ContactTag* found = GHGetProjectileTag(tag);
        return found && contact.DoesOtherActorHaveTag(found);
    };
    auto hasGame = [&](eGHTags tag)
    {
        const MXProjectData_ContactTag* found = GHGetContactTag(tag);
        return found && contact.DoesOtherActorHaveTag(found);
    };
    if (!m_pData->m_bIgnoreBlockingShields && ((has(GH_PROJECTILETAG_BLOCK_MOB) && !m_bIsPlayer) ||
                                               (has(GH_PROJECTILETAG_BLOCK_PLAYER) && m_bIsPlayer)))
    {
        FireShotTrigger(GHST_ONHIT_WALL);
        if (!(m_ulEffectMask & kGHEffectBounce))
        {
            m_fSpeed = 0.0f;
            m_bStopped = true;
        }
        return;
    }
    if (has(GH_PROJECTILETAG_HAZARD))
    {
        if (auto* triggers = other->GetComponent<MXActorComponent_Trigger>())
        {
            GHActorTrigger_Element_Payload element;
            element.m_fGoopProc = (m_ulElementMask & 0x2) ? 1.0f : 0.0f;
            element.m_fFireProc = (m_ulElementMask & 0x4) ? 1.0f : 0.0f;
            element.m_fLightingProc = (m_ulElementMask & 0x8) ? 1.0f : 0.0f;
            triggers->GetTrigger<GHActorTrigger_Element>()->Fire(
                &element, GHActorTrigger_Element_Payload::GetReflectedDataType());
        }
        return;
    }
    const bool receivesPlayer = has(GH_PROJECTILETAG_RECEIVE_PLAYER_DAMAGE);
    const bool receivesMob = has(GH_PROJECTILETAG_RECEIVE_MOB_DAMAGE);
    if (!receivesPlayer && !receivesMob)
        return;
    if ((other == m_pOwner && !m_pData->m_bHitSelf) || (!receivesMob && !m_bIsPlayer && !m_pData->m_bHitAll))
        return;
    const bool passes = has(GH_PROJECTILETAG_PASS);
    if (!passes)
    {
        FireShotTrigger(GHST_ONHIT_OBJ);
        FireShotTrigger(hasGame(GH_TAG_PLAYER_TEAM) ? GHST_ONHIT_PC
                        : hasGame(GH_TAG_MOB)       ? GHST_ONHIT_NPC
                                                    : GHST_ONHIT_OTHER);
    }
    GHActorTrigger_TakeDamage_Payload damage = MakeDamageRecord(other);
    m_apHitSet.push_back(other);
    // Every machine flies a copy: the firing one damages all but the other players' heroes, a copy of
    // another player's shot only this machine's own heroes.
    const int32_t mode = m_pActorEntry ? m_pActorEntry->m_eNetworkMode : ACTOR_NETWORK_LOCAL;
    const bool isPlayer = hasGame(GH_TAG_PLAYER);
    bool deliver = true;
    if (mode == ACTOR_NETWORK_EFFECT_NETWORKED)
        deliver = !(other->IsReplica() && isPlayer);
    else if (mode == ACTOR_NETWORK_EFFECT_LOCAL)
        deliver = !other->IsReplica() && isPlayer;
    if (deliver)
        if (auto* triggers = other->GetComponent<MXActorComponent_Trigger>())
            triggers->GetTrigger<GHActorTrigger_TakeDamage>()->Fire(
                &damage, GHActorTrigger_TakeDamage_Payload::GetReflectedDataType());
    if (passes || (m_ulEffectMask & (kGHEffectPierce | kGHEffectGhostly)))
        return;
    m_fSpeed = 0.0f;
    m_bStopped = true;
}

GHActorTrigger_TakeDamage_Payload GHActorCode_Projectile::MakeDamageRecord(const MXActorEntry* other) const
{
    GHActorTrigger_TakeDamage_Payload damage;
    damage.m_eForceClass = static_cast<eGHForceClass>(m_iForceClass);
    damage.m_fForceValue = m_fForceValue;
    damage.m_fRagdollForce = m_fRagdollForce;
    const MXVector3 position =
        m_pPositionComponent ? m_pPositionComponent->m_vPosition : MXVector3(0.0f, 0.0f, 0.0f);
    MXVector3 push(m_vFlightDirection.x, 0.0f, m_vFlightDirection.z);
    if (m_ulElementMask & 0x40)
        if (const auto* where = other ? other->GetComponent<MXActorComponent_Object3D>() : nullptr)
            push = MXVector3(where->m_vPosition.x - position.x, 0.0f, where->m_vPosition.z - position.z);
    push.Normalize();
    damage.m_vForceVec = push;
    damage.m_uiElementMask = m_ulElementMask;
    damage.m_fAmount = m_pData ? m_pData->m_fDamage : 0.0f;
    if (m_pShotInfo && m_pData && m_pData->m_bOkToModify)
    {
        const GHWorld_ProjectileShotInfo& info = *m_pShotInfo;
        damage.m_fAmount = (m_pData->m_fDamage + info.m_fChargeDPS * std::min(info.m_fChargeDPSMaxTicks,
                                                                              info.m_fCurrentChargeTicks)) *
                           info.m_fDamagePerShot * info.m_fPerkDmgMod;
        damage.m_fFirestarterMod = info.m_pfShooterPerkMod[0];
        damage.m_fHarbingerMod = info.m_pfShooterPerkMod[1];
    }
    damage.m_vDamageOrigin = position;
    damage.m_bPlayerFriendly = m_pShotInfo || !(m_pData && m_pData->m_bHitSelf);
    damage.m_uiPlayerIndex = m_pShotInfo ? m_pShotInfo->m_uiPlayerIndex : 4;
    damage.m_bIsPrimaryWeapon = m_pShotInfo && m_pShotInfo->m_bIsPrimaryWeapon;
    if (m_pData && m_pData->m_fSpeed != 0.0f && m_pData->m_fRange != 0.0f)
    {
        const float flight = m_pData->m_fRange / m_pData->m_fSpeed;
        const float left = m_fRange / m_pData->m_fRange;
        if (HasEventWithTrigger(GHST_DIST_STUN))
            damage.m_fStunTime = flight * 2.0f * left;
        if (HasEventWithTrigger(GHST_PUSH))
        {
            damage.m_fStunTime = flight * left;
            damage.m_fForceValue = damage.m_fStunTime;
            damage.m_bTrueForce = true;
            damage.m_vForceVec =
                MXVector3(m_vFlightDirection.x, m_vFlightDirection.y, 0.0f) * m_pData->m_fSpeed;
        }
    }
    return damage;
}
