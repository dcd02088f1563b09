/*
 * Runs a fixed shooter as a timed cycle: find a target, wait out the cooldown, count down the
 * activation delay with an optional telegraph effect, then fire. Update owns that order and calls
 * SearchTarget and Shoot, which share the firing angle, the timers and the active and spent flags
 * with it. Init_PostComponents must run first, as it resolves the component links, registers the
 * listeners and loads the first delay. Damage arrives through HandleTrigger, while
 * ToggleComplexTrigger and ActivateFromSensor switch the turret on or off from outside.
 */
#include "actorcode/GHActorCode_StationaryTurret.h"

#include "Reflection/MXAttributes.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/GHActorComponent_ComplexTrigger.h"
#include "actorcomponents/GHActorComponent_ProjectileShooter.h"
#include "actorcomponents/GHActorComponents.h"
#include "actorcomponents/MXActorComponent_AnimationGraph.h"
#include "actorcomponents/MXActorComponent_Effects.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actorcomponents/MXActorComponent_TriggerShape.h"
#include "actortrigger/GHActorTriggers.h"
#include "actortrigger/MXActorTrigger.h"
#include "actortrigger/MXActorTrigger_TriggerShapeContact.h"
#include "animstatecode/turret/GHAnimStateCode_Turret.h"
#include "codelib/GHWorldAccess.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "projectdata/GHShotPattern.h"
#include "projectdata/GHTags.h"
#include "world/GHWorldCode_ComplexTriggerManager.h"
#include "world/MXWorld.h"

#include <cmath>
#include <vector>

namespace
{
// Largest finite float, used as the starting distance so that any nearer candidate replaces it. If
// it is still there after the search, no candidate was measured.
constexpr float kTurretNoTarget = 3.4028235e38f;
} // namespace

MX_IMPLEMENT_ACTOR_CODE(GHActorCode_StationaryTurret)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorCode_StationaryTurret, declaration)
{
    using T = GHActorCode_StationaryTurret;
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    GHDeclareActorLink(declaration, &T::m_pTriggerComponent, "m_pTriggerComponent",
                       "MXActorComponent_Trigger");
    GHDeclareAssetReference(declaration, &T::m_pPrimedEffect, "m_pPrimedEffect",
                            "MXProjectData_Core_Raw_ParticleSystem");
    GHDeclareAssetReference(declaration, &T::m_pTelegraphEffect, "m_pTelegraphEffect",
                            "MXProjectData_Core_Raw_Effect");
    GHDeclareActorLink(declaration, &T::m_pShootComponent, "m_pShootComponent",
                       "GHActorComponent_ProjectileShooter");
    GHDeclareAssetReference(declaration, &T::m_pShotPattern, "m_pShotPattern", "GHProjectData_ShotPattern");
    // The timers and the active, spent, listening and telegraph flags are run-time state and are
    // not declared here.
    MX_MEMBER(declaration, m_fHealth);
    MX_MEMBER(declaration, m_bTriggered);
    MX_MEMBER(declaration, m_vShotOffset);
    MX_MEMBER(declaration, m_bAimAtTarget);
    MX_MEMBER(declaration, m_fDefaultFiringAngle);
    MX_MEMBER(declaration, m_fActivationDelay);
    MX_MEMBER(declaration, m_fAftershotCooldown);
    MX_MEMBER(declaration, m_fTelegraphTime);
    MX_MEMBER(declaration, m_bComplexTriggerDisable);
    MX_MEMBER(declaration, m_bPlayerTeam);
}

// Undoes the two registrations made in Init_PostComponents, and only if they were made, so the
// triggers keep no pointer to a destroyed turret.
GHActorCode_StationaryTurret::~GHActorCode_StationaryTurret()
{
    if (!m_bListening || !m_pTriggerComponent)
        return;
    m_pTriggerComponent->GetTrigger<MXActorTrigger_TriggerShapeContact>()->RemoveListener(this);
    m_pTriggerComponent->GetTrigger<GHActorTrigger_TakeDamage>()->RemoveListener(this);
}

void GHActorCode_StationaryTurret::Init_PostComponents(int32_t)
{
    // Prefab data may leave the links to the actor's own components.
    if (m_pActorEntry && !m_pTriggerComponent)
        m_pTriggerComponent = m_pActorEntry->GetComponent<MXActorComponent_Trigger>();
    if (m_pActorEntry && !m_pShootComponent)
        m_pShootComponent = m_pActorEntry->GetComponent<GHActorComponent_ProjectileShooter>();
    // The flag keeps a second call from registering twice and tells the destructor that there is
    // something to remove.
    if (m_pTriggerComponent && !m_bListening)
    {
        m_pTriggerComponent->GetTrigger<MXActorTrigger_TriggerShapeContact>()->AddListener(this);
        m_pTriggerComponent->GetTrigger<GHActorTrigger_TakeDamage>()->AddListener(this);
        m_bListening = true;
    }
    // A triggered turret starts dormant and waits for ActivateFromSensor; any other starts its
    // countdown at once.
    m_bActive = !m_bTriggered;
    if (m_bActive)
        m_fActivationTimer = m_fActivationDelay;
    // Comes after the timer is loaded, so an untriggered turret that starts disabled still has its
    // full delay waiting when it is toggled on.
    if (m_bComplexTriggerDisable)
        m_bActive = false;
    m_fFiringAngle = m_fDefaultFiringAngle;
}

void GHActorCode_StationaryTurret::Update(float dt)
{
    if (m_bComplexTriggerDisable)
        return;
    if (!m_bActive)
    {
        // A spent turret reports its pair on every update until something makes it active again.
        if (m_bSpent)
            ReportPair();
        return;
    }
    // With no target the update ends before the timers, so cooldown and countdown stand still
    // until one appears.
    if (m_bAimAtTarget && !SearchTarget())
        return;
    if (m_fCooldownTimer > 0.0f)
    {
        // On the update where the cooldown runs out, control falls through and the activation
        // timer loses the same full dt.
        m_fCooldownTimer -= dt;
        if (m_fCooldownTimer > 0.0f)
            return;
    }
    // Zero still counts as running, so a delay of 0 drops below zero and can fire within the same
    // update. Once negative, the timer is left alone.
    if (m_fActivationTimer >= 0.0f)
    {
        m_fActivationTimer -= dt;
        // Starts the telegraph when the remaining time falls below its length: with a delay of 2
        // and a telegraph time of 0.5, it begins once less than 0.5 is left. The flag stops it
        // from restarting on later updates.
        if (m_pTelegraphEffect && !m_bTelegraphPlaying && m_fTelegraphTime > m_fActivationTimer)
        {
            m_bTelegraphPlaying = true;
            if (auto* effects =
                    m_pActorEntry ? m_pActorEntry->GetComponent<MXActorComponent_Effects>() : nullptr)
                effects->PlayEffect(m_pTelegraphEffect, true, 1.0f, 0.0f, false, true, false);
        }
    }
    // If the pattern cannot fire yet, the timer stays negative and the shot is tried again on the
    // next update.
    if (m_fActivationTimer < 0.0f && m_pShotPattern && m_pShootComponent &&
        m_pShootComponent->CanShoot(m_pShotPattern))
        Shoot();
}

// Picks the nearest candidate, stores its position and, unless an aim component is present, turns
// the firing angle towards it. Returns false when the actor has no position or the tag lookup
// finds nobody, which makes Update hold fire.
bool GHActorCode_StationaryTurret::SearchTarget()
{
    const bool aimedByComponent =
        m_pActorEntry && m_pActorEntry->GetComponent<GHActorComponent_AimTurret>() != nullptr;
    const auto* own = m_pActorEntry ? m_pActorEntry->GetComponent<MXActorComponent_Object3D>() : nullptr;
    if (!own)
        return false;
    std::vector<MXActorEntry*> candidates;
    if (m_bPlayerTeam)
    {
        MXActorComponent_TriggerShape::GetActorsWithContactTag(GHGetContactTag(GH_TAG_MOB), candidates);
        // The wider tag is a fallback, consulted only when there is no mob at all.
        if (candidates.empty())
            MXActorComponent_TriggerShape::GetActorsWithContactTag(
                GHGetContactTag(GH_TAG_RECEIVE_PLAYER_PROJECTILE_DAMAGE), candidates);
    }
    else
        MXActorComponent_TriggerShape::GetActorsWithContactTag(GHGetContactTag(GH_TAG_PLAYER_TEAM),
                                                               candidates);
    if (candidates.empty())
        return false;
    const MXProjectData_ContactTag* playerTeam = GHGetContactTag(GH_TAG_PLAYER_TEAM);
    float best = kTurretNoTarget;
    float dx = 0.0f;
    float dz = 0.0f;
    for (MXActorEntry* candidate : candidates)
    {
        // The tags can overlap, so a player-side turret drops candidates that also carry the
        // player team tag.
        if (m_bPlayerTeam)
            if (auto* shape = candidate->GetComponent<MXActorComponent_TriggerShape>();
                shape && playerTeam && shape->HasContactTag(playerTeam))
                continue;
        const auto* its = candidate->GetComponent<MXActorComponent_Object3D>();
        if (!its)
            continue;
        const MXVector3 d = its->m_vPosition - own->m_vPosition;
        // The squared distance is enough for comparing, so no root is taken. On a tie the earlier
        // candidate stays.
        const float distance = d.x * d.x + d.y * d.y + d.z * d.z;
        if (distance < best)
        {
            best = distance;
            m_vTargetPosition = its->m_vPosition;
            dx = d.x;
            dz = d.z;
        }
    }
    if (!aimedByComponent && best < kTurretNoTarget)
        m_fFiringAngle = -57.29578f * std::atan2(-dz, dx);
    return true;
}

// Expects the shot pattern and shoot component to be non-null, which Update checks before calling.
// A refused shot returns before any state changes, so the telegraph keeps playing and Update tries
// again.
void GHActorCode_StationaryTurret::Shoot()
{
    const auto* own = m_pActorEntry ? m_pActorEntry->GetComponent<MXActorComponent_Object3D>() : nullptr;
    if (!own)
        return;
    // The offset is added along world axes and does not turn with the actor.
    const MXVector3 origin = own->m_vPosition + m_vShotOffset;
    const MXVector3 zero(0.0f, 0.0f, 0.0f);
    if (!m_pShootComponent->Shoot(m_pShotPattern, origin, m_fFiringAngle, true, false, zero, true, zero, true,
                                  false))
        return;
    bool finished = true;
    if (m_pShotPattern->m_bIsSalvo)
        finished = m_pShootComponent->FinishedSalvo(m_pShotPattern);
    if (m_pTelegraphEffect)
    {
        if (auto* effects = m_pActorEntry->GetComponent<MXActorComponent_Effects>())
            effects->StopEffect(m_pTelegraphEffect, true, true);
        m_bTelegraphPlaying = false;
    }
    // Set before the salvo check so that it also spaces the shots within a salvo. The activation
    // timer stays negative until the salvo is finished, so those shots need no new delay or
    // telegraph.
    m_fCooldownTimer = m_fAftershotCooldown;
    if (!finished)
        return;
    // A triggered turret fires one shot or salvo and then goes dormant. Any other rearms: a
    // cooldown of 1 and a delay of 2 put about 3 between shots.
    if (m_bTriggered)
    {
        m_bActive = false;
        m_bSpent = true;
        m_fActivationTimer = -1.0f;
    }
    else
        m_fActivationTimer = m_fActivationDelay;
}

void GHActorCode_StationaryTurret::ReportPair()
{
    const auto* pairing =
        m_pActorEntry ? m_pActorEntry->GetComponent<GHActorComponent_ComplexTrigger>() : nullptr;
    // A pair id of 0 means the actor belongs to no pair.
    if (!pairing || pairing->m_uiPairId == 0)
        return;
    if (auto* manager = GHWorldCode_ComplexTriggerManager::Find(GHGetActorWorld(m_pActorEntry)))
        manager->ResetPair(pairing->m_uiPairId);
}

// Both registered triggers end up here, and the payload type tells them apart: anything but a
// damage payload is dropped.
void GHActorCode_StationaryTurret::HandleTrigger(void* payload, MXReflectedDataType* payloadType)
{
    if (!payload || payloadType != GHActorTrigger_TakeDamage_Payload::GetReflectedDataType())
        return;
    // A turret without health ignores damage; only a hit that took its health down destroys it.
    if (m_fHealth <= 0.0f)
        return;
    const float amount = static_cast<GHActorTrigger_TakeDamage_Payload*>(payload)->m_fAmount;
    // A NaN amount would turn health into NaN, fail the "still alive" comparison below and destroy
    // the turret.
    if (!std::isfinite(amount))
        return;
    float reduction = 1.0f;
    if (const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
        config && config->m_pPlayer)
        reduction = config->m_pPlayer->GetMultiplayerDamageReduction();
    // Written as a negated comparison so that NaN is caught along with zero and negative values. A
    // valid divisor scales the hit: 60 damage with a reduction of 2 takes health from 100 to 70.
    if (!(reduction > 0.0f))
        reduction = 1.0f;
    m_fHealth -= amount / reduction;
    if (m_fHealth > 0.0f)
        return;
    // Health is now zero or less, so later hits return early and this handler queues the
    // destruction once.
    if (MXWorld* world = GHGetActorWorld(m_pActorEntry))
        world->QueueActorDestruction(m_pActorEntry);
}

// Switching on activates the turret even if it is a triggered one. The timers are untouched, so a
// countdown cut off by disabling carries on from where it stopped.
void GHActorCode_StationaryTurret::ToggleComplexTrigger()
{
    m_bComplexTriggerDisable = !m_bComplexTriggerDisable;
    m_bActive = !m_bComplexTriggerDisable;
    auto* component =
        m_pActorEntry ? m_pActorEntry->GetComponent<MXActorComponent_AnimationGraph>() : nullptr;
    if (MXAnimGraph* graph = component ? component->GetGraph() : nullptr)
        graph->SwitchToStateByType(m_bComplexTriggerDisable
                                       ? GHAnimStateCode_StationaryTurret_Inactive::GetReflectedDataType()
                                       : GHAnimStateCode_StationaryTurret_Activate::GetReflectedDataType(),
                                   true);
}

// A running cooldown keeps the old activation timer. A spent turret, whose timer is -1, can
// therefore fire as soon as the cooldown ends, while one with no cooldown waits the full delay.
// The complex-trigger disable still holds, because Update tests it first.
void GHActorCode_StationaryTurret::ActivateFromSensor()
{
    m_bActive = true;
    if (m_fCooldownTimer <= 0.0f)
        m_fActivationTimer = m_fActivationDelay;
}

void GHDeclareStationaryTurretTypes()
{
    GHDeclareTurretAnimStateCodes();
}
