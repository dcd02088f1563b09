/*
 * Flies one shot from spawn to despawn. Each Update ages it, checks whether it is over, works out
 * a step from speed, gravity and remaining range, casts a ray along that step and then moves.
 * Walls, contacts, bounces, distance and time run the shot events, which end or redirect the shot
 * or fire patterns through the shooter component. Contacts, pushes and elements arrive between
 * updates through HandleTrigger. A hit ends the shot indirectly, by zeroing speed or range for
 * DespawnCheck to find on a later Update. Without m_pData and a position component Update does
 * nothing.
 */
#include "actorcode/GHActorCode_Projectile.h"
#include "actorcode/abilities/GHActorCode_SpawnAbility.h"

#include "Foundation/MXError.h"
#include "Foundation/MXRandom.h"
#include "Geometry/MXMatrix3x3.h"
#include "Physics/MXPhysicsInterface.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXAttributes.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_GenericMob.h"
#include "actorcode/hazards/GHActorCode_FireHazard.h"
#include "actorcomponents/GHActorComponent_ForceWeight.h"
#include "actorcomponents/GHActorComponent_ProjectileShooter.h"
#include "actorcomponents/MXActorComponent_Effects.h"
#include "actorcomponents/MXActorComponent_Motion.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actorcomponents/MXActorComponent_TriggerShape.h"
#include "actortrigger/MXActorTrigger_TriggerShapeContact.h"
#include "process/MXGameLogicInterface.h"
#include "projectdata/GHMobComponents.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "projectdata/GHTags.h"
#include "session/GHGameSession.h"
#include "world/GHWorldCode_ArcConnector.h"
#include "world/MXWorld.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace
{
// Shared by the flight ray and the line-of-sight ray, so the geometry that stops a shot is also
// the geometry that hides a target from it.
constexpr uint32_t kGHWallFilter = 1;
// A remaining range at or below this counts as used up. DespawnCheck compares with a strict
// "greater than", so setting the range to exactly this value ends the flight.
constexpr float kGHDespawnRange = 0.01f;

// The angle in degrees in the x-z plane, with y ignored: (1, 0, 0) gives 0 and (0, 0, 1) gives 90.
// Shot patterns and clones take their angles in this form.
float GHFlightAngle(const MXVector3& direction)
{
    return std::atan2(direction.z, direction.x) * 180.0f / std::numbers::pi_v<float>;
}

// Gates the hit, wall and despawn events to the two effect modes. Bounce, distance and time events
// do not pass through here and run in every mode.
bool GHFiresShotTriggers(const MXActorEntry* actor)
{
    return actor && (actor->m_eNetworkMode == ACTOR_NETWORK_EFFECT_NETWORKED ||
                     actor->m_eNetworkMode == ACTOR_NETWORK_EFFECT_LOCAL);
}

bool GHIsListed(const std::vector<MXActorEntry*>& list, const MXActorEntry* actor)
{
    return std::find(list.begin(), list.end(), actor) != list.end();
}

// The effects a shot trigger plays where the projectile is; the count marks none.
eGHProjectileEffects GHShotTriggerEffect(eGHShotTrigger trigger)
{
    switch (trigger)
    {
    case GHST_ONHIT_OBJ:
        return GH_PROJECTILEEFFECT_ONHIT_OBJECT;
    case GHST_ONHIT_WALL:
        return GH_PROJECTILEEFFECT_ONHIT_WALL;
    case GHST_ONDIST:
        return GH_PROJECTILEEFFECT_ONDISTANCE;
    case GHST_ONTIME:
        return GH_PROJECTILEEFFECT_ONTIME;
    default:
        return GH_PROJECTILEEFFECT_COUNT;
    }
}

// Pairs one bit of the effect mask with the effect that shows while the bit is set.
struct tGHFlightLook
{
    uint32_t m_ulBit;
    eGHProjectileEffects m_eEffect;
};
constexpr tGHFlightLook kGHFlightLooks[] = {
    {0x4, GH_PROJECTILEEFFECT_ONFLYING_FIRE},
    {0x20, GH_PROJECTILEEFFECT_ONFLYING_GOOP},
    {0x10, GH_PROJECTILEEFFECT_ONFLYING_SHOCK},
    {0x8, GH_PROJECTILEEFFECT_ONFLYING_EXPLOSIVE},
    {kGHEffectPattern, GH_PROJECTILEEFFECT_ONFLYING_PATTERN},
};
// Has to name the same bits as the table above. A bit left out here would show its own look
// together with the plain flying effect instead of the special one.
constexpr uint32_t kGHSpecialLooks = 0x4 | 0x20 | 0x10 | kGHEffectPattern | 0x8;
} // namespace

MX_IMPLEMENT_ACTOR_CODE(GHActorCode_Projectile)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorCode_Projectile, declaration)
{
    using T = GHActorCode_Projectile;
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    GHDeclareActorLink(declaration, &T::m_pMotionComponent, "m_pMotionComponent", "MXActorComponent_Motion");
    GHDeclareActorLink(declaration, &T::m_pTriggerComponent, "m_pTriggerComponent",
                       "MXActorComponent_Trigger");
    GHDeclareActorLink(declaration, &T::m_pPositionComponent, "m_pPositionComponent",
                       "MXActorComponent_Object3D");
    GHDeclareActorLink(declaration, &T::m_pShootComponent, "m_pShootComponent",
                       "GHActorComponent_ProjectileShooter");
    GHDeclareActorLink(declaration, &T::m_pEffectsComponent, "m_pEffectsComponent",
                       "MXActorComponent_Effects");
    GHDeclareAssetReference(declaration, &T::m_pWakePrefab, "m_pWakePrefab",
                            "MXProjectData_Core_Raw_ActorPrefab");
    MX_MEMBER(declaration, m_bDrawDebugSpheres);
}

GHActorCode_Projectile::~GHActorCode_Projectile()
{
    GHReleaseShotInfo(m_pShotInfo);
    if (m_pTriggerComponent)
    {
        m_pTriggerComponent->GetTrigger<MXActorTrigger_TriggerShapeContact>()->RemoveListener(this);
        m_pTriggerComponent->GetTrigger<GHActorTrigger_Element>()->RemoveListener(this);
        m_pTriggerComponent->GetTrigger<GHActorTrigger_GetPushed>()->RemoveListener(this);
    }
    if (m_pOwner)
        m_pOwner->RemoveDestroyCallback(this);
    // The owner may be on this list too, but it was registered only once and its callback is
    // already gone.
    for (MXActorEntry* actor : m_apIgnoreFromWithin)
        if (actor != m_pOwner)
            actor->RemoveDestroyCallback(this);
}

void GHActorCode_Projectile::Init_PreComponents(MXProjectData_Core_Raw_ActorEntry*,
                                                MXProjectData_Core_Raw_MXObjectTransform*)
{
    m_fElapsed = 0.0f;
    m_ulEffectMask = 0;
    m_bFlightEffectOn = false;
}

// Speed is zero when this returns, and DespawnCheck takes zero for a finished flight. Whoever
// spawns the shot must therefore set the speed afterwards and before the first Update, unless a
// speed curve supplies it.
void GHActorCode_Projectile::Init_PostComponents(int32_t)
{
    m_fSpeed = 0.0f;
    if (!m_pActorEntry)
        return;
    // Component links that are already set are kept, and only the empty ones are looked up on the
    // actor. The trigger component below is the exception: it is taken from the actor in any case.
    if (!m_pPositionComponent)
        m_pPositionComponent = m_pActorEntry->GetComponent<MXActorComponent_Object3D>();
    if (!m_pShootComponent)
        m_pShootComponent = m_pActorEntry->GetComponent<GHActorComponent_ProjectileShooter>();
    if (!m_pEffectsComponent)
        m_pEffectsComponent = m_pActorEntry->GetComponent<MXActorComponent_Effects>();
    if (!m_pMotionComponent)
        m_pMotionComponent = m_pActorEntry->GetComponent<MXActorComponent_Motion>();
    m_pTriggerComponent = m_pActorEntry->GetComponent<MXActorComponent_Trigger>();
    if (m_pTriggerComponent)
    {
        // All three triggers end up in HandleTrigger, which tells them apart by payload type.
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
    // The parent and the actors listed stay watched.
    if (m_pOwner && (!m_pActorEntry || m_pOwner != m_pActorEntry->m_pParent) &&
        !GHIsListed(m_apIgnoreFromWithin, m_pOwner))
        m_pOwner->RemoveDestroyCallback(this);
    m_pOwner = owner;
    if (m_pOwner)
        m_pOwner->AddDestroyCallback(this);
}

void GHActorCode_Projectile::SetShotInfo(const GHWorld_ProjectileShotInfo* shotInfo)
{
    GHAssignShotInfo(m_pShotInfo, shotInfo);
}

// One destroy callback stands for all the roles an actor may have: owner, parent, ignored or
// already hit. Every role is checked here, and erasing from a list the actor is not on does
// nothing.
void GHActorCode_Projectile::OnActorDestroyed(MXActorEntry* actor)
{
    std::erase(m_apIgnoreFromWithin, actor);
    std::erase(m_apIgnoreThisFrame, actor);
    std::erase(m_apHitSet, actor);
    if (actor == m_pOwner)
        m_pOwner = nullptr;
    // A projectile goes down with its parent. The link is cut before the destruction is queued, so
    // the actor does not keep a pointer to the dead parent. Despawn is not called, so neither the
    // despawn effect nor the despawn events run.
    if (m_pActorEntry && actor == m_pActorEntry->m_pParent)
    {
        actor->RemoveChild(m_pActorEntry, false);
        m_pActorEntry->m_ulAttachmentValue = 0;
        m_pActorEntry->m_pParent = nullptr;
        if (MXWorld* world = GHGetActorWorld(m_pActorEntry))
            world->QueueActorDestruction(m_pActorEntry);
    }
}

void GHActorCode_Projectile::AttachToParent(MXActorEntry* parent)
{
    // Attaching to the present parent again is a no-op, which keeps the child entry and the
    // recorded reference pose as they are.
    if (!m_pActorEntry || !parent || m_pActorEntry->m_pParent == parent)
        return;
    if (MXActorEntry* previous = m_pActorEntry->m_pParent)
    {
        previous->RemoveChild(m_pActorEntry, false);
        // The old parent stays watched if it is still the owner or on the ignore list, since those
        // roles rely on the same callback.
        if (previous != m_pOwner && !GHIsListed(m_apIgnoreFromWithin, previous))
            previous->RemoveDestroyCallback(this);
    }
    m_pActorEntry->m_ulAttachmentValue = 0;
    m_pActorEntry->m_pParent = parent;
    parent->AddChild(m_pActorEntry);
    parent->AddDestroyCallback(this);
    // The largest float in x marks "no reference pose yet". FollowParent then only records the new
    // parent's pose on its first call, so the shot does not jump by the difference between two
    // parents.
    m_vParentReferencePosition.x = std::numeric_limits<float>::max();
}

void GHActorCode_Projectile::AddIgnoreFromWithin(MXActorEntry* actor)
{
    // Null and duplicates are dropped. With one entry per actor, a single erase and a single
    // callback removal are enough when the actor is left.
    if (!actor || GHIsListed(m_apIgnoreFromWithin, actor))
        return;
    m_apIgnoreFromWithin.push_back(actor);
    // The owner is watched already; one callback per actor.
    if (actor != m_pOwner)
        actor->AddDestroyCallback(this);
}

eGHProjectileEffects GHActorCode_Projectile::Variant(eGHProjectileEffects effect) const
{
    // Effects with an overdrive variant list it right after the plain one.
    switch (effect)
    {
    case GH_PROJECTILEEFFECT_SHOTPATTERN_FIRE:
    case GH_PROJECTILEEFFECT_ONBOUNCE:
    case GH_PROJECTILEEFFECT_ONDISTANCE:
    case GH_PROJECTILEEFFECT_ONTIME:
    case GH_PROJECTILEEFFECT_ONHIT_OBJECT:
    case GH_PROJECTILEEFFECT_ONHIT_WALL:
    case GH_PROJECTILEEFFECT_ONFLYING:
    case GH_PROJECTILEEFFECT_ONFLYING_GOOP:
    case GH_PROJECTILEEFFECT_ONFLYING_FIRE:
    case GH_PROJECTILEEFFECT_ONFLYING_SHOCK:
    case GH_PROJECTILEEFFECT_ONFLYING_EXPLOSIVE:
    case GH_PROJECTILEEFFECT_ONFLYING_PATTERN:
        // Rests on the order of the enum: each effect listed above must be followed directly by
        // its overdrive variant. The spawn, despawn and special flying effects are not listed and
        // stay the same in overdrive.
        return m_bOverdrive ? static_cast<eGHProjectileEffects>(effect + 1) : effect;
    default:
        return effect;
    }
}

// Plays at the shot's visual scale. A missing effects component or an effect that is not
// configured simply plays nothing.
void GHActorCode_Projectile::PlayOwnEffect(eGHProjectileEffects effect, bool restart)
{
    if (m_pEffectsComponent)
        if (const MXProjectData_Core_Raw_Effect* found = GHGetProjectileEffect(Variant(effect)))
            m_pEffectsComponent->PlayEffect(found, restart, m_fVisualScale, 0.0f, false, false, false);
}

// For impacts and event flashes: the current position and rotation are handed over explicitly, and
// the visual scale is not applied.
void GHActorCode_Projectile::PlayEffectHere(eGHProjectileEffects effect)
{
    if (!m_pEffectsComponent || !m_pPositionComponent)
        return;
    if (const MXProjectData_Core_Raw_Effect* found = GHGetProjectileEffect(Variant(effect)))
        m_pEffectsComponent->PlayEffectAtPosition(m_pPositionComponent->m_vPosition, found,
                                                  m_pPositionComponent->m_mRotation, true);
}

void GHActorCode_Projectile::UpdateFlightEffects(bool stopAll)
{
    // A shot standing still keeps its looks as they are. They are taken off by Despawn, whose call
    // with stopAll gets past the speed test.
    if (!m_pEffectsComponent || (!stopAll && m_fSpeed <= 0.0f))
        return;
    const bool active = !stopAll && !IsDespawned();
    // Looks the effect up through Variant just as the playing side does. Both must agree on
    // overdrive, or the stop would address a different effect from the one running.
    auto stop = [this](eGHProjectileEffects effect)
    {
        if (const MXProjectData_Core_Raw_Effect* found = GHGetProjectileEffect(Variant(effect)))
        {
            m_pEffectsComponent->PauseEffect(found, true, false, 0.0f);
            m_pEffectsComponent->ReleaseEffect(found, false, false);
        }
    };
    // Run on every moving frame, because the bits change in flight: a hazard can add fire, and
    // firing the proc patterns takes the pattern bit away.
    for (const tGHFlightLook& look : kGHFlightLooks)
    {
        if (active && (m_ulEffectMask & look.m_ulBit))
            PlayOwnEffect(look.m_eEffect, false);
        else
            stop(look.m_eEffect);
    }
    // The base flying effect is touched only when its state changes. stopAll goes on regardless,
    // so a despawn also stops an effect whose flag is already off.
    if (m_bFlightEffectOn == active && !stopAll)
        return;
    // Any special bit swaps the base effect. A mask of 0x4, for example, gives ONFLYING_SPECIAL
    // here on top of ONFLYING_FIRE from the table.
    const eGHProjectileEffects flying = (m_ulEffectMask & kGHSpecialLooks)
                                            ? GH_PROJECTILEEFFECT_ONFLYING_SPECIAL
                                            : GH_PROJECTILEEFFECT_ONFLYING;
    if (active)
        PlayOwnEffect(flying, false);
    else
        stop(flying);
    m_bFlightEffectOn = active;
}

// Gives a wake actor the same looks as the shot, but with the plain effects, as Variant is not
// applied. A null wake or one without an effects component is ignored.
void GHActorCode_Projectile::PlayWakeElementEffects(MXActorEntry* wake, float scale) const
{
    auto* effects = wake ? wake->GetComponent<MXActorComponent_Effects>() : nullptr;
    if (!effects)
        return;
    for (const tGHFlightLook& look : kGHFlightLooks)
        if (m_ulEffectMask & look.m_ulBit)
            if (const MXProjectData_Core_Raw_Effect* found = GHGetProjectileEffect(look.m_eEffect))
                effects->PlayEffect(found, false, scale, 0.0f, false, false, false);
}

// Looks at the trigger alone. An event that has been used up and turned into GHSE_NO_ACTION still
// counts as present.
bool GHActorCode_Projectile::HasEventWithTrigger(eGHShotTrigger trigger) const
{
    return std::any_of(m_aEvents.begin(), m_aEvents.end(),
                       [trigger](const GHProjectData_ProjectileEvent& e)
                       { return e.m_eShotTrigger == trigger; });
}

// Distance thresholds stretch with the weapon's range when the projectile may be modified: 200
// with a range factor of 1.5 and a perk factor of 1.2 becomes 360. Every other threshold is the
// plain event value.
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
    // Advanced before DespawnCheck and ApplyMovement, because the speed and rotation curves are
    // both read at this time.
    m_fElapsed += dt;
    if (m_bLifetimeLimited)
        m_fLifetimeLeft -= dt;
    if (m_bSpawnEffectPending)
    {
        m_bSpawnEffectPending = false;
        PlayOwnEffect(GH_PROJECTILEEFFECT_ONSPAWN, false);
    }
    // These entries last until the next Update only. SpawnClone fills the list so that a clone's
    // first contacts, with whatever its parent was touching, do not count.
    if (!m_apIgnoreThisFrame.empty())
        m_apIgnoreThisFrame.clear();
    // Comes before any movement, so a shot whose range ran out in the last frame ends where it is
    // rather than taking another step.
    if (DespawnCheck())
        return;

    MXVector3 step = m_vFlightDirection * (dt * m_fSpeed);
    if (m_pData->m_fGravity > 0.0f)
    {
        // The fall speed is updated before it is used. With gravity 10 and dt 0.1 the first step
        // drops by 0.1 and the second by 0.2. The model turns along the arc, while
        // m_vFlightDirection keeps the direction without the fall.
        m_fFallSpeed -= m_pData->m_fGravity * dt;
        step.z += m_fFallSpeed * dt;
        m_pPositionComponent->m_mRotation.SetFromXAxisAndUp(MXVector3(step.x, 0.0f, step.z),
                                                            MXVector3(0.0f, 0.0f, 1.0f));
    }
    // What the step costs: this is taken off the range and added to the distance events. It starts
    // out equal to the length of the step vector.
    float distance = step.Length();
    // The length of the step as it stands; measured again only after a cut.
    float length = distance;
    // The last step is shortened to the range that is left. A step of 10 with 4 remaining is
    // scaled by 0.4, and the next DespawnCheck finds the range used up.
    if (m_fRange < distance)
    {
        if (distance > 0.0f)
        {
            step = step * (m_fRange / distance);
            length = step.Length();
        }
        distance = m_fRange;
    }
    // Cuts the step so that it ends exactly on a distance threshold, and the event fires at that
    // point instead of past it. With a limit of 100, 95 flown and a step of 10, the step becomes
    // 5. With several events each cut works on the already shortened step, so the nearest
    // threshold decides.
    for (const GHProjectData_ProjectileEvent& event : m_aEvents)
    {
        if (event.m_eShotTrigger != GHST_ONDIST)
            continue;
        const float limit = EventThreshold(event);
        if (limit < event.m_fEventAccumulator + distance && length > 0.0f)
        {
            step = step * ((limit - event.m_fEventAccumulator) / length);
            distance = limit - event.m_fEventAccumulator;
            length = step.Length();
        }
    }
    // A zero step is kept as it is instead of being divided by zero. SweepMove casts no ray for a
    // length of zero.
    const MXVector3 direction = length > 0.0f ? step / length : step;
    MXVector3 position = m_pPositionComponent->m_vPosition;
    // True means the final bounce was reached. The position is then not written, and no range or
    // event timer is advanced.
    if (SweepMove(position, direction, length, step))
        return;
    // A shot that a wall has just stopped also comes through here, which is how its resting place
    // at the wall gets written.
    ApplyMovement(position, distance);
    // Most shots carry no events and no effects: their calls are skipped outright.
    if (!m_aEvents.empty())
        AdvanceEventTimers(distance, dt);
    if (m_pEffectsComponent)
        UpdateFlightEffects(false);
}

inline void GHActorCode_Projectile::ApplyMovement(MXVector3 position, float distance)
{
    // The parent's motion is added after the wall ray, so the ray covers the shot's own step only.
    if (MXActorEntry* parent = m_pActorEntry ? m_pActorEntry->m_pParent : nullptr)
        FollowParent(*parent, position);
    m_pPositionComponent->m_vPosition = position;
    if (m_pActorEntry)
        m_pActorEntry->SetPosition(position, false);
    m_fRange -= distance;
    // Turned after the move, so a new angle takes effect from the next step on.
    if (!m_pData->m_apRotationCurve.empty() && m_pData->m_apRotationCurve[0])
        ApplyRotationCurve();
}

// Carries the shot along with its parent: the parent's shift and turn since the previous call are
// applied on top of the shot's own step. A parent without a position component moves nothing.
void GHActorCode_Projectile::FollowParent(MXActorEntry& parent, MXVector3& position)
{
    const auto* parentPosition = parent.GetComponent<MXActorComponent_Object3D>();
    if (!parentPosition)
        return;
    // Skipped on the first call after attaching, when there is no earlier pose to compare with. If
    // an unrotated parent then goes from x = 0 to x = 1, the shot is shifted by 1 in x as well.
    if (m_vParentReferencePosition.x != std::numeric_limits<float>::max())
    {
        MXMatrix3x3 inverse = m_mParentReferenceRotation;
        inverse.Invert();
        const MXMatrix3x3 turn = parentPosition->m_mRotation * inverse;
        position = (position - m_vParentReferencePosition) * turn + parentPosition->m_vPosition;
        m_pPositionComponent->m_mRotation *= turn;
    }
    // Renewed on each call, so the next one applies only the change since now and not the whole
    // way since attaching.
    m_vParentReferencePosition = parentPosition->m_vPosition;
    m_mParentReferenceRotation = parentPosition->m_mRotation;
}

void GHActorCode_Projectile::ApplyRotationCurve()
{
    // The curve holds the total angle at a given time, and only the difference from the last angle
    // is applied. Readings of 10 and then 25 degrees turn the shot by 15.
    const float angle = m_pData->m_apRotationCurve[0]->Evaluate(m_fElapsed);
    if (angle == m_fLastRotationAngle)
        return;
    MXMatrix3x3 turn;
    turn.SetFromYawPitchRoll(0.0f, 0.0f, (angle - m_fLastRotationAngle) * MX_DEG_TO_RAD);
    // Swapping the entries across the diagonal transposes the matrix. For a rotation that is the
    // inverse, so the same curve bends the other way.
    if (m_pData->m_bForceInvertRotation || (m_bMirrored && m_pData->m_bMirrorInvertsRotation))
        for (int row = 0; row < 3; ++row)
            for (int column = row + 1; column < 3; ++column)
                std::swap(turn[row][column], turn[column][row]);
    m_fLastRotationAngle = angle;
    m_pPositionComponent->m_mRotation *= turn;
    // The flight direction turns too, so the path curves and not only the model.
    m_vFlightDirection = m_vFlightDirection * turn;
}

inline bool GHActorCode_Projectile::DespawnCheck()
{
    // A push that limits the lifetime also set the speed: the curve no longer drives it.
    if (!m_bLifetimeLimited && !m_pData->m_apSpeedCurve.empty() && m_pData->m_apSpeedCurve[0])
        ApplySpeedCurve();
    // An expired lifetime is expressed as a spent range, so the one test below covers it along
    // with range and speed.
    if (m_bLifetimeLimited && m_fLifetimeLeft < 0.0f)
        m_fRange = kGHDespawnRange;
    if (m_fRange > kGHDespawnRange && m_fSpeed != 0.0f)
        return false;
    Despawn();
    return true;
}

void GHActorCode_Projectile::ApplySpeedCurve()
{
    // Replaces the speed on every call instead of adding to it, then applies the weapon's factor
    // where the projectile may be modified.
    m_fSpeed = m_pData->m_apSpeedCurve[0]->Evaluate(m_fElapsed);
    if (m_pData->m_bOkToModify && m_pShotInfo)
        m_fSpeed *= m_pShotInfo->m_fSpeed;
    // A curve passing through zero must not end the flight, so zero becomes a crawl that
    // DespawnCheck does not take for a stop.
    if (m_fSpeed == 0.0f)
        m_fSpeed = 0.01f;
}

void GHActorCode_Projectile::Despawn()
{
    UpdateFlightEffects(true);
    // The despawn effect is for shots that ran out on their own, by range or time. One stopped by
    // a hit has m_bStopped set and leaves it out.
    if (!m_bStopped && m_pEffectsComponent)
        if (const MXProjectData_Core_Raw_Effect* despawn = GHGetProjectileEffect(GH_PROJECTILEEFFECT_DESPAWN))
        {
            m_pEffectsComponent->PlayEffect(despawn, false, m_fVisualScale, 0.0f, false, false, false);
            m_pEffectsComponent->ReleaseEffect(despawn, false, false);
        }
    // Despawn events run while the actor and its components still stand, because a pattern or
    // prefab needs their position. Destruction is only queued after that.
    if (GHFiresShotTriggers(m_pActorEntry))
        for (std::size_t i = 0; i < m_aEvents.size(); ++i)
            if (m_aEvents[i].m_eShotTrigger == GHST_ON_DESPAWN)
                ExecuteShotEvent(i);
    if (MXWorld* world = GHGetActorWorld(m_pActorEntry))
        world->QueueActorDestruction(m_pActorEntry);
    m_fDespawned = -1.0f;
}

// Keeps one query per projectile instead of creating one for each ray. It is replaced when the
// physics instance changes, and without physics it becomes null.
inline MXPhysicsQueryInterface* GHActorCode_Projectile::WallQuery()
{
    MXPhysicsInterface* physics = MXPhysicsInterface::GetInstance();
    if (physics != m_pWallPhysics)
    {
        m_pWallPhysics = physics;
        m_pWallQuery = physics ? physics->CreateQuery(0) : nullptr;
    }
    return m_pWallQuery;
}

inline bool GHActorCode_Projectile::SweepMove(MXVector3& position, const MXVector3& direction, float length,
                                              const MXVector3& step)
{
    // With no query or a zero step the shot moves on unhindered.
    MXPhysicsQueryInterface* query = length > 0.0f ? WallQuery() : nullptr;
    MXPhysicsRaycastHit hit;
    // The ray covers the whole step, not just its end. At a speed of 600 and 60 frames a second a
    // step is 10 units long, and a thinner wall would otherwise be jumped over.
    if (!query || !query->RaycastNearest(position, direction, length, kGHWallFilter, &hit))
    {
        position = position + step;
        return false;
    }
    return HitWall(position, direction, step, hit);
}

bool GHActorCode_Projectile::HitWall(MXVector3& position, const MXVector3& direction, const MXVector3& step,
                                     const MXPhysicsRaycastHit& hit)
{
    // Stored first, because both calls below use it: wall events pass it on to their pattern, and
    // the elemental bits fly off along it.
    m_vLastWallNormal = hit.m_vNormal;
    FireShotTrigger(GHST_ONHIT_WALL);
    SpawnElementBits();
    // A ghostly shot goes through with its full step, after the wall trigger and the elemental
    // bits have had their turn. Each further wall sets them off again.
    if (m_ulEffectMask & kGHEffectGhostly)
    {
        position = position + step;
        return false;
    }
    // The proc is asked only if the bounce bit is missing, so a shot that bounces anyway does not
    // use up the player's cooldown.
    if ((m_ulEffectMask & kGHEffectBounce) || TryProcElement(kGHElementProcBounce))
    {
        ++m_iBounceCount;
        if (HasEventWithTrigger(GHST_ONBOUNCE))
            PlayOwnEffect(GH_PROJECTILEEFFECT_ONBOUNCE, true);
        // Bounce events count bounces. With event data 3 the event runs on the third bounce and
        // the count starts over. The count survives the change of projectile because SpawnClone
        // copies the accumulators.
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
        // Zero means no limit. With a final bounce of 3 the third wall ends the shot and no clone
        // is made; the count carries over from clone to clone like the event counts.
        if (m_pData->m_iFinalBounce != 0 && m_iBounceCount >= m_pData->m_iFinalBounce)
        {
            m_bStopped = true;
            m_fRange = 0.0f;
            return true;
        }
        // Mirrors the direction at the wall within the x-z plane. Direction (0.6, 0, -0.8) on a
        // floor with normal (0, 0, 1) has a dot product of -0.8 and comes out as (0.6, 0, 0.8).
        MXVector3 normal(hit.m_vNormal.x, 0.0f, hit.m_vNormal.z);
        normal.Normalize();
        const MXVector3 reflected = direction - normal * (2.0f * normal.Dot(direction));
        // The bounce goes on as a new projectile from where this one stands.
        SpawnClone(GHFlightAngle(reflected), true);
    }
    // Reached with or without a bounce: a clone takes over the flight, and this projectile still
    // fires its proc patterns.
    if (!m_apProcPatterns.empty() && TryProcElement(kGHElementProcPattern))
        FireProcPatterns();
    // This projectile comes to rest at the hit point, in the plane y = 0. A bounce clone has
    // already started from the position before the step, on the near side of the wall.
    position = MXVector3(hit.m_vPosition.x, 0.0f, hit.m_vPosition.z);
    m_fSpeed = 0.0f;
    m_bStopped = true;
    return false;
}

void GHActorCode_Projectile::AdvanceEventTimers(float distance, float dt)
{
    // Distance events go before time events when both fall due in the same frame.
    for (eGHShotTrigger trigger : {GHST_ONDIST, GHST_ONTIME})
        for (std::size_t i = 0; i < m_aEvents.size(); ++i)
        {
            GHProjectData_ProjectileEvent& event = m_aEvents[i];
            if (event.m_eShotTrigger != trigger)
                continue;
            // After firing, the count restarts at zero and the overshoot is dropped. A time event
            // of 0.5 with frames of 0.2 fires at 0.6, and then again three frames later.
            event.m_fEventAccumulator += trigger == GHST_ONDIST ? distance : dt;
            // The same threshold as the step cut: with a smaller one the shot could never reach it.
            if (EventThreshold(event) <= event.m_fEventAccumulator)
            {
                event.m_fEventAccumulator = 0.0f;
                ExecuteShotEvent(i);
            }
        }
}

// Plays the trigger's effect once at the shot's position, then runs each event that waits for it.
// Triggers without an effect of their own, such as ONHIT_PC, only run events.
void GHActorCode_Projectile::FireShotTrigger(eGHShotTrigger trigger)
{
    if (!GHFiresShotTriggers(m_pActorEntry))
        return;
    if (const eGHProjectileEffects effect = GHShotTriggerEffect(trigger); effect != GH_PROJECTILEEFFECT_COUNT)
        PlayEffectHere(effect);
    for (std::size_t i = 0; i < m_aEvents.size(); ++i)
        if (m_aEvents[i].m_eShotTrigger == trigger)
            ExecuteShotEvent(i);
}

void GHActorCode_Projectile::ExecuteShotEvent(std::size_t index)
{
    if (index >= m_aEvents.size())
        return;
    GHProjectData_ProjectileEvent& event = m_aEvents[index];
    // Ends the shot by its range, leaving the real work to the next DespawnCheck. For hit triggers
    // it also sets m_bStopped, so the impact effect is not followed by a despawn effect.
    auto despawn = [&]
    {
        m_fRange = 0.0f;
        if (event.m_eShotTrigger == GHST_ONHIT_OBJ || event.m_eShotTrigger == GHST_ONHIT_WALL ||
            event.m_eShotTrigger == GHST_ONHIT_OTHER)
            m_bStopped = true;
    };
    // One-time events are changed to GHSE_NO_ACTION before they act, so they cannot run a second
    // time. The pattern and trigger stay in the entry, and the functions called here read those
    // and not the action.
    switch (event.m_eShotEvent)
    {
    case GHSE_DESPAWN:
        despawn();
        break;
    case GHSE_ADD_PATTERN:
        FirePatternFromEvent(index, 0.0f);
        break;
    case GHSE_TO_PATTERN:
        despawn();
        event.m_eShotEvent = GHSE_NO_ACTION;
        FirePatternFromEvent(index, 0.0f);
        break;
    case GHSE_ADD_PATTERN_ONCE:
        event.m_eShotEvent = GHSE_NO_ACTION;
        FirePatternFromEvent(index, 0.0f);
        break;
    case GHSE_TO_CHOKE:
    {
        event.m_eShotEvent = GHSE_NO_ACTION;
        // A copy of another machine's shot gets the choke pattern from that machine, as every other pattern.
        if (m_pShootComponent && m_pPositionComponent && m_pActorEntry &&
            m_pActorEntry->m_eNetworkMode != ACTOR_NETWORK_EFFECT_LOCAL)
        {
            tShotPatternRequest request;
            request.m_pPattern = event.m_pShotPattern;
            request.m_vOrigin = m_pPositionComponent->m_vPosition;
            request.m_fAngle = GHFlightAngle(m_vFlightDirection);
            // The pattern receives the remaining range as its choke distance, so it must be fired
            // before the range is zeroed below.
            request.m_fChokeDistance = m_fRange;
            request.m_bIsPlayer = m_bIsPlayer;
            request.m_bInitialMirror = m_bMirrorOnStart;
            request.m_bAutoSalvoDelay = true;
            m_pShootComponent->ShootPattern(request);
        }
        // Outside the condition, so a copy of another machine's shot ends here too, although it
        // fires nothing.
        m_fRange = 0.0f;
        break;
    }
    case GHSE_SPAWN_PREFAB:
        event.m_eShotEvent = GHSE_NO_ACTION;
        SpawnPrefabFromEvent(event);
        break;
    case GHSE_ADD_PATTERN_AIMED:
        FireAimedPattern(index);
        break;
    case GHSE_ADD_PATTERN_AIMED_ONCE:
        event.m_eShotEvent = GHSE_NO_ACTION;
        FireAimedPattern(index);
        break;
    case GHSE_REDIRECT:
    {
        // Decides the turning side. For a shot that is not initial the mirror flag it started with
        // cancels the present one: both set means no inversion.
        const bool invert = m_bInitial ? m_bMirrored : (m_bMirrorOnStart != m_bMirrored);
        const float a =
            (invert ? -event.m_fTriggerData : event.m_fTriggerData) * std::numbers::pi_v<float> / 180.0f;
        const MXVector3 d = m_vFlightDirection;
        // Turns the direction in the x-z plane by the event's angle. At 90 degrees (1, 0, 0)
        // becomes (0, 0, 1), and (0, 0, -1) when inverted.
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

void GHActorCode_Projectile::SpawnPrefabFromEvent(const GHProjectData_ProjectileEvent& event)
{
    MXWorld* world = GHGetActorWorld(m_pActorEntry);
    // A copy of another machine's shot builds nothing, like the patterns it leaves to that
    // machine.
    if (!event.m_pPrefab || !world || !m_pPositionComponent ||
        m_pActorEntry->m_eNetworkMode == ACTOR_NETWORK_EFFECT_LOCAL)
        return;
    MXProjectData_Core_Raw_MXObjectTransform transform;
    transform.m_LocalTransform->m_vPosition = m_pPositionComponent->m_vPosition;
    // The prefab faces only one of two ways, by the sign of x. A shot going straight up, with x at
    // zero, gets -180.
    transform.m_LocalTransform->m_vYPR = MXVector3(m_vFlightDirection.x > 0.0f ? 0.0f : -180.0f, 0.0f, 0.0f);
    transform.UpdateTransforms();
    std::vector<MXActorEntry*> built;
    MXActorEntry* root =
        world->CreateActorHierarchy(built, event.m_pPrefab, &transform, nullptr, true, nullptr, false);
    // Goes over the built list and not just the root, so a shooter on any actor in it receives the
    // shot's weapon record.
    for (MXActorEntry* actor : built)
        if (auto* shooter = actor ? actor->GetComponent<GHActorComponent_ProjectileShooter>() : nullptr)
        {
            shooter->SetShotInfo(m_pShotInfo);
            // What a player's shot leaves shoots for that player.
            shooter->m_bIsPlayer = shooter->m_bIsPlayer || m_bIsPlayer;
            // The weapon's shot, not the weapon: it must not count as the primary's.
            if (m_pShotInfo)
                if (auto* copy = shooter->GetShotInfo())
                    copy->m_bIsPrimaryWeapon = false;
        }
    // A thrown ability object flies on as the shot did.
    GHLaunchSpawnAbility(root, m_vFlightDirection, m_fSpeed, kGHThrownAbilityLifetime);
    // The prefab hangs on the shot's owner, not on the projectile, and only when the event names
    // an attachment point.
    if (root && event.m_pShooterAttachment && m_pOwner)
        root->SetParent(m_pOwner, event.m_pShooterAttachment, event.m_pPrefabAttachment, true, nullptr);
}

// Finds the nearest living actor of the player team and fires the event's pattern turned towards
// it. Without a team tag, a position or any tagged actor it does nothing.
void GHActorCode_Projectile::FireAimedPattern(std::size_t index)
{
    std::vector<MXActorEntry*> candidates;
    const MXProjectData_ContactTag* team = GHGetContactTag(GH_TAG_PLAYER_TEAM);
    if (!team || !m_pPositionComponent ||
        MXActorComponent_TriggerShape::GetActorsWithContactTag(team, candidates) == 0)
        return;
    GHGameSession* session = GHGameSession::GetInstance();
    const MXVector3 position = m_pPositionComponent->m_vPosition;
    MXVector3 target(0.0f, 0.0f, 0.0f);
    float nearest = std::numeric_limits<float>::max();
    for (MXActorEntry* candidate : candidates)
    {
        if (!candidate || candidate->m_bDestructionQueued)
            continue;
        bool down = false;
        // Health is read from the session's player slots, matched by network id. Without a session
        // nobody counts as down.
        if (session)
            for (uint32_t slot = 0; slot < GHGameSession::kPlayerSlots; ++slot)
            {
                const auto& status = session->GetCoopSession().GetPlayerStatus(slot);
                if (status.m_usNetworkId == candidate->m_usNetworkId && status.m_fHealth <= 0.0f)
                    down = true;
            }
        if (down)
            continue;
        const auto* where = candidate->GetComponent<MXActorComponent_Object3D>();
        if (!where)
            continue;
        // Aims at the middle of the trigger box, turned with the actor: corners (-1, -1, 0) and
        // (1, 1, 4) give (0, 0, 2) above its position. Without a shape a fixed offset stands in.
        const auto* shape = candidate->GetComponent<MXActorComponent_TriggerShape>();
        const MXVector3 centre = shape ? (shape->m_vTriggerBox.m_vMin + shape->m_vTriggerBox.m_vMax) * 0.5f
                                       : MXVector3(0.0f, 0.0f, 0.75f);
        const MXVector3 aim = where->m_vPosition + centre * where->m_mRotation;
        const float dx = aim.x - position.x, dz = aim.z - position.z;
        // Squared distances are enough for a comparison and save the root. On a tie the first
        // candidate stays.
        if (dx * dx + dz * dz < nearest)
        {
            nearest = dx * dx + dz * dz;
            target = aim;
        }
    }
    MXVector3 t(target.x - position.x, 0.0f, target.z - position.z);
    MXVector3 d(m_vFlightDirection.x, 0.0f, m_vFlightDirection.z);
    t.Normalize();
    d.Normalize();
    // The length of the cross product gives an angle without a sign, and its y gives the side.
    // From (1, 0, 0) to (0, 0, 1) y is -1 and the angle stays +90; to (0, 0, -1) it becomes -90.
    // That matches the direction of GHFlightAngle, to which the offset is added.
    const MXVector3 cross = d.Cross(t);
    float angle = std::atan2(cross.Length(), d.Dot(t));
    if (cross.y > 0.0f)
        angle = -angle;
    FirePatternFromEvent(index, angle * 180.0f / std::numbers::pi_v<float>);
}

void GHActorCode_Projectile::FirePatternFromEvent(std::size_t index, float offset)
{
    // A shot whose lifetime was limited by a push no longer fires event patterns, and a copy of
    // another machine's shot never does.
    if (m_bLifetimeLimited || !m_pShootComponent || !m_pActorEntry ||
        m_pActorEntry->m_eNetworkMode == ACTOR_NETWORK_EFFECT_LOCAL || !m_pPositionComponent)
        return;
    // Not checked against the list size here; ExecuteShotEvent has done that before any call
    // reaches this point.
    const GHProjectData_ProjectileEvent& event = m_aEvents[index];
    m_pShootComponent->SetShotInfo(m_pShotInfo);
    tShotPatternRequest request;
    request.m_pPattern = event.m_pShotPattern;
    request.m_vOrigin = m_pPositionComponent->m_vPosition;
    request.m_fAngle = GHFlightAngle(m_vFlightDirection) + offset;
    request.m_bOverdrive = m_bOverdrive;
    // Patterns let go in mid-flight inherit the shot's extra velocity. Those fired at a wall get
    // the wall's normal instead.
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

// Fires a single projectile with this one's data through the shooter and hands it the flight's
// state. It serves wall bounces, bounces off targets and reflections. The result is null if no
// actor was made or the recursion limit is reached.
MXActorEntry* GHActorCode_Projectile::SpawnClone(float angle, bool replicate, bool keepHitSet)
{
    const GHProjectData_ConfigProjectile* config =
        GHProjectData_GlobalConfig::GetGlobalConfig()
            ? GHProjectData_GlobalConfig::GetGlobalConfig()->m_pProjectile
            : nullptr;
    // Each clone is one level deeper than its maker. With the fallback of 5 the original at depth
    // 0 can lead to clones at depths 1 to 5, and the one at depth 5 makes no more.
    const uint32_t maxRecursion = config ? config->m_uiProjectileMaxRecursion : 5;
    if (!m_pShootComponent || !m_pPositionComponent || m_uiRecursionDepth >= maxRecursion ||
        (replicate && m_pActorEntry && m_pActorEntry->m_eNetworkMode == ACTOR_NETWORK_EFFECT_LOCAL))
        return nullptr;
    // Lives on the stack for this one call: the request points at it only until FireElement
    // returns.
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
        // A clone made at a target starts on top of it. With the hit set copied, that target is
        // not damaged again.
        if (keepHitSet)
            code->m_apHitSet = m_apHitSet;
        code->m_uiRecursionDepth = m_uiRecursionDepth + 1;
        code->m_iBounceCount = m_iBounceCount;
        code->m_bInitial = m_bInitial;
        code->m_bMirrorOnStart = m_bMirrorOnStart;
        code->m_bIsPlayer = m_bIsPlayer;
        // Bounded by both lists, since the clone's own event list need not be as long as this one.
        for (std::size_t i = 0; i < code->m_aEvents.size() && i < m_aEvents.size(); ++i)
            code->m_aEvents[i].m_fEventAccumulator = m_aEvents[i].m_fEventAccumulator;
        // What touches this one now would touch the clone at once.
        if (const auto* shape =
                m_pActorEntry ? m_pActorEntry->GetComponent<MXActorComponent_TriggerShape>() : nullptr)
            for (MXActorEntry* touching : shape->GetOverlappingActors())
                code->m_apIgnoreThisFrame.push_back(touching);
        // The bounce has passed to the clone. With its bounce bit gone, this projectile is not
        // treated as a bouncing shot on a further contact.
        m_ulEffectMask &= ~kGHEffectBounce;
        m_ulElementMask &= ~0x100u;
    }
    return clone;
}

void GHActorCode_Projectile::FireProcPatterns()
{
    if (!m_pData || !m_pData->m_bActivatesProcs || !m_pActorEntry ||
        m_pActorEntry->m_eNetworkMode == ACTOR_NETWORK_EFFECT_LOCAL || !m_pPositionComponent)
        return;
    // Cleared before anything is fired, so the pattern proc is spent after one use, even if there
    // is no shooter to fire it.
    m_ulEffectMask &= ~kGHEffectPattern;
    m_ulElementMask &= ~(1u << kGHElementProcPattern);
    if (!m_pShootComponent)
        return;
    m_pShootComponent->SetShotInfo(m_pShotInfo);
    auto* info = m_pShootComponent->GetShotInfo();
    float damage = 0.0f;
    // The shooter's record is altered for the patterns only. Without the pattern bit and the proc
    // list, their shots cannot set off the same patterns again. The loop below reads
    // m_apProcPatterns, not the list cleared here.
    if (info)
    {
        info->m_ulEffectMask &= ~kGHEffectPattern;
        info->m_apProcShotPatterns.clear();
        damage = info->m_fDamagePerShot;
        // The patterns go out with a damage factor of zero, and the old value is put back once
        // they are fired.
        info->m_fDamagePerShot = 0.0f;
    }
    const MXVector3 zero(0.0f, 0.0f, 0.0f);
    for (GHProjectData_ShotPattern* pattern : m_apProcPatterns)
        m_pShootComponent->Shoot(pattern, m_pPositionComponent->m_vPosition,
                                 GHFlightAngle(m_vFlightDirection), true, m_bOverdrive, zero, false, zero,
                                 false, m_bMirrorOnStart);
    if (info)
        info->m_fDamagePerShot = damage;
}

// Every cheap condition is tested before the cooldown, so a shot that cannot proc does not touch
// it. A successful ask starts the cooldown, so callers must ask once and keep the answer.
bool GHActorCode_Projectile::TryProcElement(uint32_t index) const
{
    if (!m_pShotInfo || !m_pData || !m_pData->m_bOkToModify || m_pShotInfo->m_uiPlayerIndex >= 4 ||
        !(m_ulElementMask & (1u << index)) || !m_pOwner || !m_pActorEntry)
        return false;
    const int32_t mode = m_pActorEntry->m_eNetworkMode;
    if (mode != ACTOR_NETWORK_LOCAL && mode != ACTOR_NETWORK_AUTHORITY &&
        mode != ACTOR_NETWORK_EFFECT_NETWORKED)
        return false;
    // The per-player, per-element proc delay lives with the arc connector; without it nothing procs.
    GHWorldCode_ArcConnector* arc = GHWorldCode_ArcConnector::Find(GHGetActorWorld(m_pActorEntry));
    return arc && !arc->CheckElementCooldown(m_pShotInfo->m_uiPlayerIndex, index);
}

void GHActorCode_Projectile::SpawnElementBits()
{
    if (!m_pShotInfo || m_pShotInfo->m_uiPlayerIndex >= 4 || !m_pOwner || !m_pActorEntry)
        return;
    const int32_t mode = m_pActorEntry->m_eNetworkMode;
    if (mode != ACTOR_NETWORK_LOCAL && mode != ACTOR_NETWORK_AUTHORITY &&
        mode != ACTOR_NETWORK_EFFECT_NETWORKED)
        return;
    GHWorldCode_ArcConnector* arc = GHWorldCode_ArcConnector::Find(GHGetActorWorld(m_pActorEntry));
    MXRandomGeneratorCRT& random = MXRandomGeneratorCRT::GetProgramInstance();
    // Each element has its own cooldown, so one that is still waiting does not hold back the
    // others.
    for (const uint32_t element : {GH_ELEMENT_FIRE, GH_ELEMENT_GOOP, GH_ELEMENT_LIGHTNING})
    {
        if (!(m_ulElementMask & (1u << element)))
            continue;
        // Without an arc connector no cooldown is running.
        if (arc && arc->CheckElementCooldown(m_pShotInfo->m_uiPlayerIndex, element))
            continue;
        const uint32_t count = random.GetRandom(1u, 3u);
        for (uint32_t i = 0; i < count; ++i)
            SpawnBit(element);
    }
}

void GHActorCode_Projectile::SpawnBit(uint32_t element)
{
    const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    const GHProjectData_ConfigElement* elements = config ? config->m_pElement : nullptr;
    // A prefab found here also proves that the config and its element table exist; the distance
    // and gravity code below relies on that.
    MXProjectData_Core_Raw_ActorPrefab* prefab =
        elements && element < GH_ELEMENT_SLOTS ? elements->m_apElementalBitPrefab[element] : nullptr;
    if (!prefab)
    {
        MXWarning("Projectile::SpawnBit - Elemental bit not defined in Global Config.\n");
        return;
    }
    MXWorld* world = GHGetActorWorld(m_pActorEntry);
    if (!world || !m_pPositionComponent)
        return;
    MXProjectData_Core_Raw_MXObjectTransform transform;
    transform.m_LocalTransform->m_vPosition = m_pPositionComponent->m_vPosition;
    transform.UpdateTransforms();
    MXActorEntry* bit = world->CreateActor(prefab, &transform, nullptr, true, nullptr, false);
    if (!bit)
        return;
    MXRandomGeneratorCRT& random = MXRandomGeneratorCRT::GetProgramInstance();
    // Spreads the bits up to 10 degrees to either side of the wall's normal. At 10 degrees a
    // normal of (1, 0, 0) gives about (0.985, 0, 0.174), so they fly away from the wall.
    const float angle = random.GetRandom(-10.0f, 10.0f) * std::numbers::pi_v<float> / 180.0f;
    const MXVector3& n = m_vLastWallNormal;
    const MXVector3 away(n.x * std::cos(angle) - n.z * std::sin(angle), 0.0f,
                         n.x * std::sin(angle) + n.z * std::cos(angle));
    // An empty range draws its minimum rather than spinning on it.
    float distance = elements->m_fBitDistMax > elements->m_fBitDistMin
                         ? random.GetRandom(elements->m_fBitDistMin, elements->m_fBitDistMax)
                         : elements->m_fBitDistMin;
    if (auto* weight = bit->GetComponent<GHActorComponent_ForceWeight>())
    {
        // Rescales the distance for a bit with its own gravity: 4 with global gravity 10 and local
        // gravity 5 becomes 2. If either is zero the distance stays, which also avoids dividing by
        // zero.
        if (weight->m_fLocalGravity != 0.0f && config->m_fGravity != 0.0f)
            distance = distance / config->m_fGravity * weight->m_fLocalGravity;
        weight->Launch(away * distance, 0.25f);
    }
    // A player's bits burn mobs, never the players.
    if (auto* hazard = bit->GetActorCode<GHActorCode_FireHazard>())
    {
        hazard->m_bCanHitPlayer = false;
        GHMarkHazardParticles(bit);
    }
}

void GHActorCode_Projectile::HandleTrigger(void* payload, MXReflectedDataType* payloadType)
{
    // A reflected shot is only waiting for its destruction and ignores everything. A despawned one
    // still listens if it carries the blast element.
    if (!payload || m_bReflected || (IsDespawned() && !(m_ulElementMask & kGHElementBlast)))
        return;
    if (payloadType == GHActorTrigger_GetPushed_Payload::GetReflectedDataType())
    {
        const auto& push = *static_cast<const GHActorTrigger_GetPushed_Payload*>(payload);
        if (m_bIsPlayer != push.m_bEffectPlayerShot && !m_bIsPlayer != push.m_bEffectNPCShot)
            return;
        // The shove is added to the present velocity, which is then split back into speed and
        // direction. Speed 100 along x with a shove of 100 along z gives about 141.4 at 45
        // degrees, and the speed factor is applied after that.
        const MXVector3 velocity = m_vFlightDirection * m_fSpeed + push.m_vShoveVector;
        m_fSpeed = velocity.Length();
        m_vFlightDirection = velocity;
        m_vFlightDirection.Normalize();
        m_fSpeed *= push.m_fSpeedMod;
        m_fRange *= push.m_fSpeedMod * push.m_fRangeMod;
        if (push.m_fProjectileMaxLifeTime > 0.0f)
        {
            // Repeated pushes can only shorten the time left. Once a lifetime is set, the speed
            // curve and the event patterns are off for the rest of the flight.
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
        // Each element goes into two masks: the element mask travels with the damage, and the
        // effect mask brings up the matching look on the next moving frame.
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

// Tells a target to burst into chunks from the projectile's position with the given force. A
// target without a trigger component is skipped.
void GHActorCode_Projectile::BlowChunks(MXActorEntry* other, const MXVector3& force)
{
    auto* triggers = other ? other->GetComponent<MXActorComponent_Trigger>() : nullptr;
    if (!triggers || !m_pPositionComponent)
        return;
    GHActorTrigger_BlowChunks_Payload chunks;
    chunks.m_vForceVector = force;
    chunks.m_vSpawnPos = m_pPositionComponent->m_vPosition;
    triggers->GetTrigger<GHActorTrigger_BlowChunks>()->Fire(
        &chunks, GHActorTrigger_BlowChunks_Payload::GetReflectedDataType());
}

bool GHActorCode_Projectile::IsSightBlocked(MXActorEntry* other, bool taggedMob) const
{
    const auto* where = other->GetComponent<MXActorComponent_Object3D>();
    MXPhysicsInterface* physics = MXPhysicsInterface::GetInstance();
    MXPhysicsQueryInterface* query = physics ? physics->CreateQuery(0) : nullptr;
    // Whatever is missing counts as a clear view, so the damage is not withheld for lack of a
    // position or of physics.
    if (!where || !query || !m_pPositionComponent)
        return false;
    const auto* mob = other->GetActorCode<GHActorCode_GenericMob>();
    const float height = mob && mob->m_pBody ? mob->m_pBody->m_fPhysicsClearanceHeight : 20.0f;
    MXVector3 aim = where->m_vPosition + MXVector3(0.0f, 0.0f, 1.0f) * where->m_mRotation * height;
    // A mob's centre, not a fixed height above its feet: a low wall before a tall mob hides only its legs.
    MXVector3 centre(0.0f, 0.0f, 0.0f);
    if (mob)
        mob->GetAimPoint(centre);
    else if (taggedMob)
        GHGetActorAimPoint(other, centre);
    // An aim point of exactly zero means none was found, and the height above the target's
    // position stays in use.
    if (centre.x != 0.0f || centre.y != 0.0f || centre.z != 0.0f)
        aim = centre;
    const MXVector3 from = m_pPositionComponent->m_vPosition;
    MXVector3 direction = aim - from;
    const float distance = direction.Length();
    // A shot right at the aim point sees it, and the division below needs a length.
    if (distance <= 0.0f)
        return false;
    direction = direction / distance;
    MXPhysicsRaycastHit hit;
    return query->RaycastNearest(from, direction, distance, kGHWallFilter, &hit);
}

// Handles players who reflect or evade. True tells HandleContact that the contact is settled, with
// no damage and no hit events. Without a session, or for an actor that matches no player slot, the
// answer is false and the hit goes on as usual.
bool GHActorCode_Projectile::ReflectOrEvade(MXActorEntry* other)
{
    GHGameSession* session = GHGameSession::GetInstance();
    if (!session)
        return false;
    const GHGameSession_Datagram_P2S_PlayerHealthChanged* status = nullptr;
    for (uint32_t slot = 0; slot < GHGameSession::kPlayerSlots && !status; ++slot)
        if (session->GetCoopSession().GetPlayerStatus(slot).m_usNetworkId == other->m_usNetworkId)
            status = &session->GetCoopSession().GetPlayerStatus(slot);
    if (!status)
        return false;
    auto evaded = [other](bool reflection)
    {
        if (auto* triggers = other->GetComponent<MXActorComponent_Trigger>())
        {
            GHActorTrigger_BulletEvaded_Payload payload;
            payload.m_bReflection = reflection;
            triggers->GetTrigger<GHActorTrigger_BulletEvaded>()->Fire(
                &payload, GHActorTrigger_BulletEvaded_Payload::GetReflectedDataType());
        }
    };
    if (status->m_bBounceBullets && !(m_ulElementMask & kGHElementBlast) && m_fSpeed > 10.0f)
    {
        // Set first: from here on HandleTrigger drops every message, so the old shot cannot hit
        // anything while its destruction is still queued.
        m_bReflected = true;
        SetOwner(other);
        // Changed before cloning, because SpawnClone copies this flag and the returned shot must
        // count as a player's.
        m_bIsPlayer = true;
        auto* fallback = MXProjectData_Core_Raw_ActorPrefab::FindByName("projectiles\\projectile_default");
        if (!fallback)
            MXFatal("Fatal Error: projectiles\\projectile_default prefab not found!");
        if (m_pShootComponent)
            m_pShootComponent->m_pProjectilePrefab = fallback;
        // Sends the shot back the way it came, so 30 degrees becomes 210. It is not replicated,
        // which lets copies of another machine's shot make their own clone as well. The hit set is
        // kept.
        SpawnClone(GHFlightAngle(m_vFlightDirection) + 180.0f, false, true);
        evaded(true);
        if (MXWorld* world = GHGetActorWorld(m_pActorEntry))
            world->QueueActorDestruction(m_pActorEntry);
        return true;
    }
    // On an evade the projectile is left untouched and flies on; only the target is told.
    if (status->m_bEvadeDamage)
    {
        evaded(false);
        return true;
    }
    return false;
}

void GHActorCode_Projectile::HandleContact(MXActorEntry* other, uint32_t phase, const void* payload)
{
    if (!other || !m_pData)
        return;
    const auto& contact = *static_cast<const MXActorTrigger_TriggerShapeContact_Payload*>(payload);
    // A tag that is not configured counts as not present, in both helpers.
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
    if (phase == MXActorTrigger_TriggerShapeContact_Payload::kLeave)
    {
        // Ends the grace for an actor the shot started inside. Once it has left, entering again is
        // an ordinary hit.
        if (hasGame(GH_TAG_IGNORE_FROM_WITHIN) && GHIsListed(m_apIgnoreFromWithin, other))
        {
            std::erase(m_apIgnoreFromWithin, other);
            if (other != m_pOwner)
                other->RemoveDestroyCallback(this);
        }
        if (has(GH_PROJECTILETAG_HAZARD) && (m_ulElementMask & kGHElementBlast))
        {
            MXRandomGeneratorCRT& random = MXRandomGeneratorCRT::GetProgramInstance();
            // Keeps the chunks' speed in a sensible band: above 400 it is drawn between 300 and
            // 400, below 100 between 80 and 150, and anything between is kept. A value from the
            // first draw cannot fall into the second.
            float speed = m_fSpeed;
            if (speed > 400.0f)
                speed = random.GetRandom(300.0f, 400.0f);
            if (speed < 100.0f)
                speed = random.GetRandom(80.0f, 150.0f);
            BlowChunks(other, m_vFlightDirection * speed);
        }
        return;
    }
    // Only a fresh entry counts, and not from an actor that is ignored or was hit before. The hit
    // set is never emptied in flight, so a target is damaged at most once.
    if (phase != MXActorTrigger_TriggerShapeContact_Payload::kEnter ||
        GHIsListed(m_apIgnoreFromWithin, other) || GHIsListed(m_apIgnoreThisFrame, other) ||
        GHIsListed(m_apHitSet, other))
        return;
    // Shields are one-sided: one kind stops only the shots of mobs, the other only those of
    // players. A shield acts as a wall for the events, and a bouncing shot is not stopped by it.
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
    // Hazards take the shot's elements but no damage. They neither stop the shot nor enter the hit
    // set.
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
        // A blast that has nearly come to rest has no useful flight direction, so chunks are
        // pushed away from its centre and never downwards. Force class 2 gives a strength of (2 +
        // 1) * 100 = 300.
        if (m_fSpeed < 10.0f && (m_ulElementMask & kGHElementBlast))
        {
            MXVector3 push = m_vFlightDirection;
            if (const auto* where = other->GetComponent<MXActorComponent_Object3D>();
                where && m_pPositionComponent)
            {
                push = where->m_vPosition - m_pPositionComponent->m_vPosition;
                push.z = std::max(push.z, 0.0f);
                push.Normalize();
            }
            BlowChunks(other, push * (static_cast<float>(m_iForceClass + 1) * 100.0f));
        }
        return;
    }
    const bool receivesPlayer = has(GH_PROJECTILETAG_RECEIVE_PLAYER_DAMAGE);
    const bool receivesMob = has(GH_PROJECTILETAG_RECEIVE_MOB_DAMAGE);
    if (!receivesPlayer && !receivesMob)
    {
        if (has(GH_PROJECTILETAG_BLOCK_PLAYER))
            PlayEffectHere(GH_PROJECTILEEFFECT_ONHIT_OBJECT);
        return;
    }
    // The owner is spared unless the data says otherwise. A shot that is not a player's passes
    // over targets without the mob-damage tag unless it hits all.
    if ((other == m_pOwner && !m_pData->m_bHitSelf) || (!receivesMob && !m_bIsPlayer && !m_pData->m_bHitAll))
        return;
    const bool passes = has(GH_PROJECTILETAG_PASS);
    // The ray is cast last, only for projectiles that need a clear view and for targets of the
    // listed kinds.
    const bool blocked = m_pData->m_bRequiresLineOfSightForDamage &&
                         (passes || hasGame(GH_TAG_PLAYER_TEAM) || hasGame(GH_TAG_MOB)) &&
                         IsSightBlocked(other, hasGame(GH_TAG_MOB));
    // Remembers that the ONHIT_OBJ trigger has run, so the impact effect is not asked for again at
    // the end.
    bool counted = false;
    if (blocked)
        PlayEffectHere(GH_PROJECTILEEFFECT_ONHIT_OBJECT);
    else
    {
        const bool isPlayer = hasGame(GH_TAG_PLAYER);
        // Must come before the hit events and the damage, because a reflected or evaded shot
        // causes neither.
        if (isPlayer && ReflectOrEvade(other))
            return;
        if (!passes)
        {
            counted = true;
            FireShotTrigger(GHST_ONHIT_OBJ);
            if (!m_apProcPatterns.empty() && TryProcElement(kGHElementProcPattern))
                FireProcPatterns();
            // One of three follow-up triggers runs, and the player team is tested before mobs.
            FireShotTrigger(hasGame(GH_TAG_PLAYER_TEAM) ? GHST_ONHIT_PC
                            : hasGame(GH_TAG_MOB)       ? GHST_ONHIT_NPC
                                                        : GHST_ONHIT_OTHER);
        }
        GHActorTrigger_TakeDamage_Payload damage = MakeDamageRecord(other);
        // Entered even if this machine delivers no damage, so a later contact with the same target
        // is skipped as well.
        m_apHitSet.push_back(other);
        // Every machine flies a copy: the firing one damages all but the other players' heroes, a copy of
        // another player's shot only this machine's own heroes.
        const int32_t mode = m_pActorEntry ? m_pActorEntry->m_eNetworkMode : ACTOR_NETWORK_LOCAL;
        bool deliver = true;
        if (mode == ACTOR_NETWORK_EFFECT_NETWORKED)
            deliver = !(other->IsReplica() && isPlayer);
        else if (mode == ACTOR_NETWORK_EFFECT_LOCAL)
            deliver = !other->IsReplica() && isPlayer;
        if (deliver)
            if (auto* triggers = other->GetComponent<MXActorComponent_Trigger>())
                triggers->GetTrigger<GHActorTrigger_TakeDamage>()->Fire(
                    &damage, GHActorTrigger_TakeDamage_Payload::GetReflectedDataType());
    }
    // A target that lets shots pass takes its damage but does not stop, bounce or use up the shot.
    // One hidden behind a wall is spared the damage, yet still stops the shot if it is not of this
    // kind.
    if (passes)
        return;
    // The pierce proc is asked once per hit: a second ask would find its own cooldown running.
    bool pierceAsked = false, pierced = false;
    auto pierce = [&]
    {
        if (!pierceAsked)
            pierced = TryProcElement(kGHElementProcPierce);
        pierceAsked = true;
        return pierced;
    };
    if (TryProcElement(kGHElementProcBounce))
    {
        const GHProjectData_ConfigProjectile* config =
            GHProjectData_GlobalConfig::GetGlobalConfig()
                ? GHProjectData_GlobalConfig::GetGlobalConfig()->m_pProjectile
                : nullptr;
        // The shot bounces upwards off a target: a spread of 30 draws an angle between 60 and 120
        // degrees, around straight up.
        const float spread = config ? config->m_fProjectileNPCUpBounceDegrees : 30.0f;
        const float angle =
            MXRandomGeneratorCRT::GetProgramInstance().GetRandom(90.0f - spread, 90.0f + spread);
        // Piercing or ghostly shots fly on by themselves, so no clone is made for them.
        if (!(m_ulEffectMask & (kGHEffectPierce | kGHEffectGhostly)) && !pierce())
            SpawnClone(angle, true, true);
    }
    if (!(m_ulEffectMask & (kGHEffectPierce | kGHEffectGhostly)) &&
        (hasGame(GH_TAG_PROJECTILE_BLOCK_GHOST) || !pierce()))
    {
        m_fSpeed = 0.0f;
        m_bStopped = true;
    }
    if (!counted)
        PlayEffectHere(GH_PROJECTILEEFFECT_ONHIT_OBJECT);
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
    // With this bit the push goes from the shot's position to the target, as from a centre,
    // instead of along the flight.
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
        // Charge adds to the base damage up to its tick limit, then the weapon's factors multiply
        // the sum. Damage 10, charge 2, at most 5 ticks, 8 ticks held and factors 1.5 and 1.2 give
        // (10 + 2 * 5) * 1.5 * 1.2 = 36.
        damage.m_fAmount = (m_pData->m_fDamage + info.m_fChargeDPS * std::min(info.m_fChargeDPSMaxTicks,
                                                                              info.m_fCurrentChargeTicks)) *
                           info.m_fDamagePerShot * info.m_fPerkDmgMod;
        damage.m_fFirestarterMod = info.m_pfShooterPerkMod[0];
        damage.m_fHarbingerMod = info.m_pfShooterPerkMod[1];
    }
    damage.m_vDamageOrigin = position;
    damage.m_bPlayerFriendly = m_pShotInfo || !(m_pData && m_pData->m_bHitSelf);
    // Player indices run from 0 to 3, so 4 stands for no player.
    damage.m_uiPlayerIndex = m_pShotInfo ? m_pShotInfo->m_uiPlayerIndex : 4;
    damage.m_bIsPrimaryWeapon = m_pShotInfo && m_pShotInfo->m_bIsPrimaryWeapon;
    // Both values are divisors below.
    if (m_pData && m_pData->m_fSpeed != 0.0f && m_pData->m_fRange != 0.0f)
    {
        // The stun fades with the distance flown. Range 600 at speed 300 is a flight of 2; with
        // 150 left the remaining share is 0.25, so DIST_STUN gives 2 * 2 * 0.25 = 1.
        const float flight = m_pData->m_fRange / m_pData->m_fSpeed;
        const float left = m_fRange / m_pData->m_fRange;
        if (HasEventWithTrigger(GHST_DIST_STUN))
            damage.m_fStunTime = flight * 2.0f * left;
        // Placed after the distance stun on purpose of order: with both events present the push's
        // stun time, half as long, replaces the other.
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
