/*
 * Lets a mob wait, chase, patrol, turn and ride a rail as animation states that hand over to one
 * another. The states share the actor code's flags, timers and move goal, and steer by writing
 * velocity, rotation and step limit on the motion component. Idle is the hub: it weighs attacks
 * and movement, and the other states return to it when they finish or get stuck. The base class
 * holds the guards and facing helpers they rely on. A step limit set while moving has to be lifted
 * on the way out, which AllowStateChange does.
 */
#include "animstatecode/genericmob/GHGenericMobStateSupport.h"

#include "Animation/MXAnimTask.h"
#include "Foundation/MXRandom.h"
#include "Geometry/MXAABB.h"
#include "Geometry/MXMatrix3x3.h"
#include "Rendering/MXProjectData_Core_RenderShape.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/GHNavigation.h"
#include "actorcomponents/MXActorComponent_MeshShape.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "projectdata/GHMobComponents.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
// Factor applied to velocity while goop slows a mob. Without a config or its element it is 0.5, so
// a velocity of 300 becomes 150.
float MobGoopSlowFraction()
{
    const GHProjectData_GlobalConfig* config = GHMobGlobalConfig();
    return config && config->m_pElement ? config->m_pElement->m_fGoopSlowPercentMob : 0.5f;
}

// The patrol probes scale with the mob's drawn size: a slimmer copy of its mesh box, thinner still across
// the walk line so side walls of a corridor are not taken for walls ahead.
MXAABB PatrolProbeBox(const GHActorCode_GenericMob& mob)
{
    const MXActorComponent_MeshShape* shape = mob.m_pMeshComponent;
    if (!shape || !shape->GetMesh())
        return MXAABB(MXVector3(-10.0f, -10.0f, -10.0f), MXVector3(10.0f, 10.0f, 10.0f));
    // With a largest scale of 1, a mesh reaching 100 to each side gives a probe reaching 70 in x
    // and z, and 35 in y after the halving below.
    const float s = 0.7f * shape->GetMaxScale();
    MXAABB box = shape->GetMesh()->GetBounds();
    box.m_vMin = box.m_vMin * s;
    box.m_vMax = box.m_vMax * s;
    box.m_vMin.y *= 0.5f;
    box.m_vMax.y *= 0.5f;
    return box;
}
} // namespace

// ---- shared frame ----------------------------------------------------------------------------------

void GHAnimStateCode_GenericMobBase::HandleTrigger(void* payload, MXReflectedDataType* payloadType)
{
    if (!m_pActorCode)
        return;
    if (MXReflectedDataType* reaction = m_pActorCode->GetDamageReactionState(payload, payloadType))
        GoTo(reaction);
}

// A null state is ignored, so a lookup result can be passed straight in. The caller's own code
// goes on after this returns, which is why most callers return at once.
void GHAnimStateCode_GenericMobBase::GoTo(MXReflectedDataType* state) const
{
    if (state && GetAnimState())
        GetAnimState()->GoToState(state);
}

// Once this holds, an update may use the body, motion and position without testing them again.
bool GHAnimStateCode_GenericMobBase::Bound() const
{
    return m_pActorCode && m_pActorCode->m_pBody && m_pMotion && m_pPosition;
}

// Reads the rotation of the position component, while Face writes that of the motion component. Do
// not count on a new facing showing here straight after Face.
MXVector3 GHAnimStateCode_GenericMobBase::Forward() const
{
    return m_pPosition ? m_pPosition->m_mRotation.GetRow(0) : MXVector3(1.0f, 0.0f, 0.0f);
}

// Snaps to one of two headings: yaw 0 for a positive x, a half turn for zero or a negative x.
// Pitch and roll are cleared.
void GHAnimStateCode_GenericMobBase::Face(float x) const
{
    if (m_pMotion)
        m_pMotion->m_mRotation.SetFromYawPitchRoll(x > 0.0f ? 0.0f : kMobPi, 0.0f, 0.0f);
}

// FLT_MAX stands for no limit. Without this call the cap of a moving state would still hold the
// mob back in the next one.
void GHAnimStateCode_GenericMobBase::ReleaseStepLimit() const
{
    if (m_pMotion)
        m_pMotion->m_fMaxStepLength = FLT_MAX;
}

// Looks the space up from where the mob stands now, for use after it was moved by something other
// than its path.
void GHAnimStateCode_GenericMobBase::RefreshNavSpace() const
{
    MXActorEntry* entry = m_pActorCode ? m_pActorCode->GetActorEntry() : nullptr;
    auto* navigation = entry ? entry->GetComponent<GHActorComponent_Navigation>() : nullptr;
    if (navigation && m_pPosition)
        navigation->SetCurrentSpace(GHFindNavSpaceAt(m_pPosition->m_vPosition, false, true));
}

// ---- Idle ------------------------------------------------------------------------------------------

GH_IMPLEMENT_MOB_STATE(GHAnimStateCode_GenericMob_Idle)
GH_IMPLEMENT_REFLECTED_TYPE(GHAnimStateCode_GenericMob_Idle, declaration)
{
    GHDeclareMobStateMembers(declaration);
}

MXAnimTask* GHAnimStateCode_GenericMob_Idle::OnEnter(MXAnimState*, MXAnimTask*)
{
    // A random wait of up to 0.2 spreads out mobs that become idle together, so they tend not to
    // choose on the same frame. Rail mobs and mobs still in melee cooldown keep the timer they
    // have.
    if (m_pActorCode && m_pActorCode->m_pBody && m_pActorCode->m_pBody->m_eMovementType != MOBMOVEMENT_RAIL &&
        m_pActorCode->m_fMeleeCooldown <= 0.0f)
        m_pActorCode->m_fIdleRetryTimer = MXRandomGeneratorCRT::GetProgramInstance().GetRandom(0.0f, 0.2f);
    return nullptr;
}

// A ladder of tests in order of urgency: falling, an unfinished turn, moving during cooldown, the
// retry wait, attacks, facing, and last the way to move. The first one that applies ends the
// update, so moving a test changes behaviour.
void GHAnimStateCode_GenericMob_Idle::Update(float dt, MXAnimGraph*, MXActorEntry*)
{
    if (!m_pActorCode)
        return;
    GHActorCode_GenericMob& mob = *m_pActorCode;
    mob.m_bRepathRequested = true;
    if (!Bound())
        return;
    const GHMobComponent_Body& body = *mob.m_pBody;
    const bool rail = body.m_eMovementType == MOBMOVEMENT_RAIL;
    const bool spiral = body.m_eMovementType == MOBMOVEMENT_SPIRAL;
    // A mob the level has just placed reports no ground until its motion has run: it waits out its
    // start-up frames, or it would fall from where it stands with the ground snap off, through the floor.
    if (!m_pMotion->m_bOnGround && !rail && !spiral && mob.m_iStartupFrames == 0)
        return GoTo(GHMobState::Fall());
    // The flag outlives a turn that a damage reaction cut short, because AnimatedTurn clears it at
    // the end of the turn. The mob is sent back here to complete it.
    if (mob.m_bTurning)
        return GoTo(GHMobState::AnimatedTurn());
    // A mob that can evade or hit from afar uses its cooldown to reposition. A ranged hitter
    // already within melee reach is left to the tests below.
    if (mob.m_fMeleeCooldown > 0.0f && mob.m_pTarget && (mob.m_bCanEvade || mob.m_bRangedHitter) &&
        !(mob.m_bRangedHitter && mob.IsTargetInMeleeRange()))
        return GoTo(GHMobState::Move());
    if (mob.m_fIdleRetryTimer > 0.0f)
        return;

    bool wallBlocked = false;
    // The answer is read three ways below: another state's type is an attack to start, Idle's own
    // type means hold position, and null means there is nothing to attack, so movement is
    // considered.
    MXReflectedDataType* next = mob.ChooseAttackState(dt, wallBlocked, false);

    if (mob.m_pTarget)
    {
        const MXVector3 forward = Forward();
        const auto* targetPosition = mob.m_pTarget->GetComponent<MXActorComponent_Object3D>();
        const float targetX = targetPosition ? targetPosition->m_vPosition.x : mob.m_vTargetPoint.x;
        const float mobX = m_pPosition->m_vPosition.x;
        if (!body.m_bCanTurn)
        {
            // A mob that cannot turn keeps its facing and has its velocity mirrored to match:
            // facing +x with a velocity of -200, it gets 200.
            if ((m_pMotion->m_vVelocity.x > 0.0f) != (forward.x > 0.0f))
                m_pMotion->m_vVelocity.x = -m_pMotion->m_vVelocity.x;
        }
        else if ((targetX > mobX) != (forward.x > 0.0f))
        {
            // A turning time above zero plays out as a state of its own; otherwise the facing
            // flips on the spot and the update carries on.
            if (body.m_fTurningSpeed > 0.0f)
                return GoTo(GHMobState::AnimatedTurn());
            Face(forward.x >= 0.0f ? -1.0f : 1.0f);
        }
    }

    if (next && next != GHMobState::Idle())
        return GoTo(next);
    // A hold answer given with wallBlocked set sends the mob walking instead of leaving it to
    // wait.
    if (next && wallBlocked)
        return GoTo(GHMobState::Move());
    if (next && !rail && !spiral)
    {
        m_pMotion->m_vVelocity.x = 0.0f;
        return;
    }

    if (rail)
        return GoTo(GHMobState::RailMove());
    // A spiral mob stays in this state, and its velocity is left untouched.
    if (spiral)
        return;
    // Tested before the alarm, so an alarmed mob without a direct path patrols as well. Entering
    // Patrol clears the alarm.
    if (mob.m_bNoDirectPath)
        return GoTo(GHMobState::Patrol());
    if (mob.m_bAlarmed)
    {
        // Being close enough along x means staying put: with the goal at 500, a radius of 20 and
        // the mob at 485, the gap of 15 stops it. A pending jump skips this test, since it is Move
        // that starts the jump.
        if (!mob.m_bJumpPending &&
            std::fabs(mob.m_vMoveGoal.x - m_pPosition->m_vPosition.x) <= mob.m_fArrivalRadius)
        {
            m_pMotion->m_vVelocity.x = 0.0f;
            return;
        }
        if (mob.m_fMeleeCooldown > 0.0f && mob.IsTargetInMeleeRange())
        {
            m_pMotion->m_vVelocity.x = 0.0f;
            return;
        }
        return GoTo(GHMobState::Move());
    }
    if (mob.m_bPatrol)
        GoTo(GHMobState::Patrol());
}

// ---- Move ------------------------------------------------------------------------------------------

GH_IMPLEMENT_MOB_STATE(GHAnimStateCode_GenericMob_Move)
GH_IMPLEMENT_REFLECTED_TYPE(GHAnimStateCode_GenericMob_Move, declaration)
{
    GHDeclareMobStateMembers(declaration);
}

MXAnimTask* GHAnimStateCode_GenericMob_Move::OnEnter(MXAnimState*, MXAnimTask*)
{
    m_fPreviousDistance = 0.0f;
    m_fStuckTimer = 0.0f;
    return nullptr;
}

// Lifts the cap Update may have set, and never refuses the change.
bool GHAnimStateCode_GenericMob_Move::AllowStateChange(MXAnimState*)
{
    ReleaseStepLimit();
    return true;
}

// Settles first whether the mob should be moving at all, then works out a direction and a distance
// to the goal, lets the cooldown rules replace them, and at the end turns them into facing,
// velocity and step limit. Goop is applied last so that it scales the final velocity.
void GHAnimStateCode_GenericMob_Move::Update(float dt, MXAnimGraph* graph, MXActorEntry*)
{
    if (!Bound())
        return;
    GHActorCode_GenericMob& mob = *m_pActorCode;
    const GHMobComponent_Body& body = *mob.m_pBody;
    MXVector3& velocity = m_pMotion->m_vVelocity;
    const MXVector3 position = m_pPosition->m_vPosition;

    // The pending jump is dropped here and below, so that a jump planned from this spot does not
    // start from another one later.
    if (!m_pMotion->m_bOnGround)
    {
        GoTo(GHMobState::Fall());
        mob.m_bJumpPending = false;
        return;
    }
    if (!mob.m_bAlarmed)
    {
        velocity.x = 0.0f;
        GoTo(GHMobState::Idle());
        mob.m_bJumpPending = false;
        return;
    }
    bool wallBlocked = false;
    MXReflectedDataType* attack = mob.ChooseAttackState(dt, wallBlocked, false);
    // Attacks wait for the cooldown to run out. Should the answer be Idle's type, it passes this
    // test too and the mob goes back to wait there.
    if (mob.m_fMeleeCooldown <= 0.0f && attack && !wallBlocked)
    {
        mob.m_bJumpPending = false;
        return GoTo(attack);
    }
    if (mob.m_bJumpPending && mob.m_pPathConnectorNext && mob.m_pPathConnectorAfter)
    {
        // The wind-up is optional: a graph without a PreJump state goes straight to the jump.
        MXReflectedDataType* preJump = GHMobState::PreJump();
        if (graph && graph->FindStateByType(preJump))
            return GoTo(preJump);
        return GoTo(GHMobState::Jump());
    }

    // Direction to the goal in three dimensions, distance along x only.
    float dx = 0.0f;
    float offsetY = 0.0f;
    float offsetZ = 0.0f;
    MXVector3 direction;
    // Captures by reference, so calling it again after changing the goal refreshes all the values.
    // When the path leaves the current space the direction aims at the first path point, while the
    // offsets still refer to the goal.
    auto measure = [&]
    {
        dx = mob.m_vMoveGoal.x - position.x;
        offsetY = mob.m_vMoveGoal.y - position.y;
        offsetZ = mob.m_vMoveGoal.z - position.z;
        direction = (mob.m_bPathLeavesSpace ? mob.m_vPathPointFirst : mob.m_vMoveGoal) - position;
    };
    measure();
    // With both offsets cleared the step limit further down comes from x alone: a dx of 30 gives
    // 30. A second call of measure in the evade branch fills them in again.
    offsetY = 0.0f;
    offsetZ = 0.0f;
    float distance = std::fabs(dx);

    if (mob.m_fMeleeCooldown > 0.0f)
    {
        if (mob.m_bCanEvade)
        {
            if (mob.m_pTarget)
                if (const auto* target = mob.m_pTarget->GetComponent<MXActorComponent_Object3D>())
                {
                    // An evade is measured against the target itself, not the path goal; the
                    // direction is reversed below.
                    mob.m_vMoveGoal = target->m_vPosition;
                    measure();
                }
            // The wall that ends an evade lies the way the mob will run: away from the goal.
            const MXVector3 away(direction.x > 0.0f ? -1.0f : 1.0f, 0.0f, 0.0f);
            MXPhysicsRaycastHit hit;
            // The ray starts 50 above the mob's position and is 50 long. A normal with z below 0.5
            // belongs to a surface steeper than 60 degrees and counts as a wall; gentler slopes do
            // not end the evade.
            if (GHMobRay(*m_pMotion, position + MXVector3(0.0f, 0.0f, 50.0f), away, 50.0f, hit) &&
                hit.m_vNormal.z < 0.5f)
            {
                // Cornered: the cooldown is dropped so that the mob can attack again, and it faces
                // the target. The goal moves onto the mob and the distance becomes 0, so the
                // arrival test below returns before a new velocity is set, given a radius of zero
                // or more.
                mob.m_fMeleeCooldown = 0.0f;
                m_fPreviousDistance = 1.0f;
                mob.m_vMoveGoal = position;
                velocity.x = 0.0f;
                if (body.m_bCanTurn)
                {
                    Face(direction.x);
                    direction = MXVector3(direction.x > 0.0f ? 1.0f : -1.0f, 0.0f, 0.0f);
                }
                GoTo(GHMobState::Idle());
                mob.m_vMoveGoal = position;
                distance = 0.0f;
            }
            else
            {
                direction.x = -direction.x;
                // An evade has no real goal, so its distance is the run left in the cooldown plus
                // 100. At speed 200, scale 1 and 1.5 seconds left that is 400, which keeps the
                // arrival test from ending it while the radius is under 100.
                distance = body.m_fMoveSpeed_Idle * mob.m_fSpeedScale * mob.m_fMeleeCooldown + 100.0f;
                m_fPreviousDistance = distance - 1.0f;
            }
        }
        else if (body.m_bMeleeAttack)
        {
            if (mob.IsTargetInMeleeRange())
            {
                velocity.x = 0.0f;
                return GoTo(GHMobState::Idle());
            }
            // A ranged hitter out of melee reach heads for the target itself. The distance now
            // counts height too: dx 300 and dz 400 give 500.
            if (mob.m_bRangedHitter && mob.m_pTarget)
                if (const auto* target = mob.m_pTarget->GetComponent<MXActorComponent_Object3D>())
                {
                    mob.m_vMoveGoal = target->m_vPosition;
                    dx = mob.m_vMoveGoal.x - position.x;
                    const float dz = mob.m_vMoveGoal.z - position.z;
                    direction = MXVector3(dx, 0.0f, dz);
                    distance = std::sqrt(dx * dx + dz * dz);
                    m_fPreviousDistance = distance - 1.0f;
                }
        }
    }
    if (body.m_bMeleeAttack && mob.m_pWeapon && mob.m_pTarget && mob.IsTargetInMeleeRange())
        return GoTo(GHMobState::Idle());
    m_fPreviousDistance = distance;

    // On arrival a new path is requested. The mob rests only if the goal was also the next path
    // point; otherwise it keeps its velocity while the path is renewed.
    if (distance <= mob.m_fArrivalRadius)
    {
        mob.m_bRepathRequested = true;
        if (mob.m_vPathPointNext == mob.m_vMoveGoal && !wallBlocked)
        {
            velocity.x = 0.0f;
            GoTo(GHMobState::Idle());
        }
        return;
    }

    // Without a turning time the facing snaps, and a mob that can turn moves purely along x. One
    // that cannot turn keeps the slanted direction.
    if (body.m_fTurningSpeed == 0.0f)
    {
        if (body.m_bCanTurn)
        {
            Face(direction.x);
            direction = MXVector3(direction.x > 0.0f ? 1.0f : -1.0f, 0.0f, 0.0f);
        }
        direction.Normalize();
        velocity = direction * mob.GetMoveSpeed();
        // The step is capped at the distance left, so a long frame does not carry the mob past its
        // goal.
        m_pMotion->m_fMaxStepLength = std::sqrt(dx * dx + offsetY * offsetY + offsetZ * offsetZ);
    }
    else
    {
        // The product is negative only when facing and direction point opposite ways along x. A
        // goal straight above gives 0 and starts no turn.
        if (Forward().x * direction.x < 0.0f)
        {
            velocity = MXVector3();
            return GoTo(GHMobState::AnimatedTurn());
        }
        direction.Normalize();
        velocity = direction * mob.GetMoveSpeed();
    }
    // Slowing wins when both flags are set: the mob is then slowed, not stopped.
    if (mob.m_bGoopSlowed)
        velocity *= MobGoopSlowFraction();
    else if (mob.m_bGoopImmobilized)
        velocity = MXVector3();
}

// ---- Patrol ----------------------------------------------------------------------------------------

GH_IMPLEMENT_MOB_STATE(GHAnimStateCode_GenericMob_Patrol)
GH_IMPLEMENT_REFLECTED_TYPE(GHAnimStateCode_GenericMob_Patrol, declaration)
{
    GHDeclareMobStateMembers(declaration);
}

MXAnimTask* GHAnimStateCode_GenericMob_Patrol::OnEnter(MXAnimState*, MXAnimTask*)
{
    // Another state may have left ground snapping off; a patrol has to follow the floor.
    if (m_pMotion)
        m_pMotion->m_bRaycastControllerSnapToGround = true;
    if (m_pActorCode)
    {
        m_pActorCode->m_bAlarmed = false;
        m_pActorCode->m_bJumpPending = false;
    }
    m_bFirstFrame = true;
    return nullptr;
}

// Update caps the step on grounded frames, so the cap must go before another state moves the mob.
bool GHAnimStateCode_GenericMob_Patrol::AllowStateChange(MXAnimState*)
{
    ReleaseStepLimit();
    return true;
}

// Walks the way the mob faces and probes for walls and floor ahead each grounded frame. An open
// way returns early; an obstacle or ledge turns the mob round, and being shut in on both sides
// sends it to Idle.
void GHAnimStateCode_GenericMob_Patrol::Update(float dt, MXAnimGraph*, MXActorEntry*)
{
    if (!Bound())
        return;
    GHActorCode_GenericMob& mob = *m_pActorCode;
    const GHMobComponent_Body& body = *mob.m_pBody;
    MXVector3& velocity = m_pMotion->m_vVelocity;
    const MXVector3 position = m_pPosition->m_vPosition;

    bool wallBlocked = false;
    MXReflectedDataType* attack = mob.ChooseAttackState(dt, wallBlocked, false);
    if (attack && !wallBlocked)
        return GoTo(attack);
    // With the cooldown spent, a second query is made with its last flag set. An attack from
    // either query is dropped if wallBlocked is set.
    if (mob.m_fMeleeCooldown <= 0.0f)
    {
        attack = mob.ChooseAttackState(dt, wallBlocked, true);
        if (attack && !wallBlocked)
            return GoTo(attack);
    }
    if (mob.m_bAlarmed && !mob.m_bNoDirectPath)
    {
        if (!(mob.m_vMoveGoal == position))
            return GoTo(GHMobState::Move());
    }
    else if (m_fPauseTimer <= 0.0f)
    {
        // The timer does not halt the walk; it spaces out the path requests. With a pause length
        // of 2, a new path is asked for about every two seconds while no direct chase is possible.
        mob.m_bRepathRequested = true;
        mob.CancelPathRequest();
        m_fPauseTimer = m_fPauseLength;
    }
    else
        m_fPauseTimer -= dt;

    // The mob stays in this state while airborne and adds gravity itself. The walking cap is
    // lifted first, as it would hold back the fall.
    if (!m_pMotion->m_bOnGround)
    {
        m_pMotion->m_fMaxStepLength = FLT_MAX;
        velocity.z -= dt * GHMobGravity();
        return;
    }

    const MXVector3 forward = Forward();
    const float speed = body.m_fMoveSpeed_Idle * mob.m_fSpeedScale;
    velocity.x = forward.x * speed;
    // The cap equals one second of walking, far above a normal frame: at speed 150 and 60 frames a
    // second a step is 2.5.
    m_pMotion->m_fMaxStepLength = speed;

    const MXAABB box = PatrolProbeBox(mob);
    const float width = box.m_vMax.x - box.m_vMin.x;
    const float stepHeight = (box.m_vMax.z - box.m_vMin.z) * 0.6f;
    const float free = m_pMotion->SweepDistance(box, dt, false, stepHeight);
    bool blocked = false;
    // A blocked sweep is ignored until one has come out free, so a mob that enters the state
    // touching something does not turn at once. Until then the rays below decide.
    if (free > 0.0f)
        m_bFirstFrame = false;
    else if (!m_bFirstFrame)
        blocked = true;

    const float travel = std::fabs(velocity.x) * dt;
    const float reach = width + travel;
    const float downLength = 1.5f * body.m_fPhysicsClearanceHeight;
    const MXVector3 down(0.0f, 0.0f, -1.0f);
    MXPhysicsRaycastHit hit;
    MXVector3 normal;
    if (!blocked)
    {
        if (!GHMobRay(*m_pMotion, mob.m_vEyePoint, forward, reach, hit))
        {
            // The floor is probed slightly beyond this frame's step: at speed 150 and 60 frames a
            // second, 1.67 + 2.5 = 4.17 ahead of the eye point.
            const float e = dt * 100.0f + travel;
            if (GHMobRay(*m_pMotion, mob.m_vEyePoint + forward * e, down, downLength, hit))
                return;
            // With no floor behind either, turning would not help, so the mob stops.
            if (!GHMobRay(*m_pMotion, mob.m_vEyePoint - forward * e, down, downLength, hit))
            {
                velocity.x = 0.0f;
                return GoTo(GHMobState::Idle());
            }
            // A ledge: creep up to within 5 of the edge, then turn.
            velocity.x = 0.0f;
            if (travel > 5.0f)
                for (float d = 5.0f; d < travel; d += 5.0f)
                    if (!GHMobRay(*m_pMotion, mob.m_vEyePoint + forward * d, down, downLength, hit))
                    {
                        m_pMotion->m_fMaxStepLength = d - 5.0f;
                        velocity.x = dt > 0.0f ? (d - 5.0f) * forward.x / dt : 0.0f;
                        break;
                    }
            return TurnAround(forward);
        }
        normal = hit.m_vNormal;
    }
    if (!blocked)
    {
        const MXVector3 axis(forward.x > 0.0f ? 1.0f : (forward.x < 0.0f ? -1.0f : 0.0f), 0.0f, 0.0f);
        // A zero-length normal or axis gives a cosine of 0, which reads as 90 degrees and lets the
        // mob walk on. The clamp keeps rounding from pushing acos out of its domain.
        const float length = normal.Length() * axis.Length();
        const float cosine = length > 0.0f ? std::clamp(normal.Dot(axis) / length, -1.0f, 1.0f) : 0.0f;
        // Facing a sheer wall the normal is at 180 degrees, and 180 - 90 = 90 is over the limit of
        // 65, so the mob turns. A ramp rising at 30 degrees gives 120, so 30, and is walked up.
        const float angle = std::acos(cosine) / kMobDegrees;
        if (angle - 90.0f <= 65.0f)
            return;
    }
    // A wall behind as well means a gap too tight to patrol; turning would just repeat from side
    // to side.
    if (GHMobRay(*m_pMotion, mob.m_vEyePoint, forward * -1.0f, reach, hit))
    {
        velocity.x = 0.0f;
        return GoTo(GHMobState::Idle());
    }
    TurnAround(forward);
}

// Expects Update to have passed Bound, since it uses the pointers untested. A mob that cannot turn
// keeps its facing and its velocity.
void GHAnimStateCode_GenericMob_Patrol::TurnAround(const MXVector3& forward)
{
    const GHMobComponent_Body& body = *m_pActorCode->m_pBody;
    if (!body.m_bCanTurn)
        return;
    MXVector3& velocity = m_pMotion->m_vVelocity;
    // The velocity is brought in line with the old facing, so the short creep towards a ledge
    // still goes forward after a snap turn. The next update takes its velocity from the new
    // facing.
    if ((velocity.x > 0.0f) != (forward.x > 0.0f) && velocity.x != 0.0f)
        velocity.x = -velocity.x;
    if (body.m_fTurningSpeed == 0.0f)
        Face(forward.x >= 0.0f ? -1.0f : 1.0f);
    else
        GoTo(GHMobState::AnimatedTurn());
}

// ---- AnimatedTurn ----------------------------------------------------------------------------------

GH_IMPLEMENT_MOB_STATE(GHAnimStateCode_GenericMob_AnimatedTurn)
GH_IMPLEMENT_REFLECTED_TYPE(GHAnimStateCode_GenericMob_AnimatedTurn, declaration)
{
    GHDeclareMobStateMembers(declaration);
}

MXAnimTask* GHAnimStateCode_GenericMob_AnimatedTurn::OnEnter(MXAnimState*, MXAnimTask*)
{
    if (!m_pMotion || !m_pActorCode || !m_pActorCode->m_pBody)
        return nullptr;
    const GHMobComponent_Body& body = *m_pActorCode->m_pBody;
    if (!body.m_bCanTurn)
    {
        // The flag must be cleared before going back, or Idle would send the mob here again
        // without end.
        m_pActorCode->m_bTurning = false;
        GoTo(GHMobState::Idle());
        return nullptr;
    }
    m_pMotion->m_vVelocity = MXVector3();
    m_qStart.SetFromMatrix3x3(m_pMotion->m_mRotation);
    float yaw = 0.0f;
    float pitch = 0.0f;
    float roll = 0.0f;
    m_pMotion->m_mRotation.GetYawPitchRoll(yaw, pitch, roll);
    // Yaw 0 to a half turn is exactly 180 degrees, where a slerp has no single shortest way round.
    // Starting one degree in leaves 179 degrees and fixes the side the mob turns through.
    if (yaw == 0.0f)
    {
        MXMatrix3x3 nudged;
        nudged.SetFromYawPitchRoll(kMobDegrees, pitch, roll);
        m_qStart.SetFromMatrix3x3(nudged);
    }
    MXVector3 forward = Forward();
    forward.Normalize();
    MXMatrix3x3 end;
    // The end is the pure left or right heading opposite to the half the mob faces now.
    end.SetFromYawPitchRoll(forward.x >= 0.0f ? kMobPi : 0.0f, 0.0f, 0.0f);
    m_qEnd.SetFromMatrix3x3(end);
    m_fTimeLeft = body.m_fTurningSpeed;
    m_pActorCode->m_bTurning = true;
    return nullptr;
}

void GHAnimStateCode_GenericMob_AnimatedTurn::Update(float dt, MXAnimGraph*, MXActorEntry*)
{
    if (!Bound())
        return;
    const float turning = m_pActorCode->m_pBody->m_fTurningSpeed;
    // No turning time (or one gone non-finite) ends the turn at once instead of dividing by it.
    float t = 0.0f;
    if (turning > 0.0f && std::isfinite(turning))
    {
        // Runs t from 1 down to 0. With a turning time of 0.5 and 0.2 left, t is 0.4 and 60
        // percent of the turn is done. The upper clamp holds t at 1 if the turning time has become
        // shorter than the time left.
        m_fTimeLeft = std::min(std::max(m_fTimeLeft - dt, 0.0f), turning);
        t = m_fTimeLeft / turning;
    }
    MXQuaternion orientation;
    // The end comes first because t counts down: at 1 the result is the start, at 0 the end.
    MXQuaternion::Slerp(orientation, m_qEnd, m_qStart, t);
    orientation.GetMatrix3x3(m_pMotion->m_mRotation);
    if (t <= 0.0f)
    {
        m_pActorCode->m_bTurning = false;
        GoTo(GHMobState::Idle());
    }
}

// ---- RailMove --------------------------------------------------------------------------------------

GH_IMPLEMENT_MOB_STATE(GHAnimStateCode_GenericMob_RailMove)
GH_IMPLEMENT_REFLECTED_TYPE(GHAnimStateCode_GenericMob_RailMove, declaration)
{
    GHDeclareMobStateMembers(declaration);
}

void GHAnimStateCode_GenericMob_RailMove::Update(float dt, MXAnimGraph*, MXActorEntry*)
{
    if (!m_pActorCode || !m_pMotion)
        return;
    // The velocity is copied before any switch: the rail keeps carrying the mob into its attack.
    m_pMotion->m_vVelocity = m_pActorCode->m_vRailVelocity;
    bool wallBlocked = false;
    // Null keeps the mob on its rail; another answer, Idle's type included, leaves this state.
    if (MXReflectedDataType* next = m_pActorCode->ChooseAttackState(dt, wallBlocked, false))
        GoTo(next);
}

// Requests the reflected types of the actor code and the mob states from one place. A state added
// to the family needs its line here as well.
void GHDeclareGenericMobAnimStateCodes()
{
    GHActorCode_GenericMob::GetStaticType();
    GHAnimStateCode_GenericMob_Idle::GetStaticType();
    GHAnimStateCode_GenericMob_Move::GetStaticType();
    GHAnimStateCode_GenericMob_Patrol::GetStaticType();
    GHAnimStateCode_GenericMob_AnimatedTurn::GetStaticType();
    GHAnimStateCode_GenericMob_RailMove::GetStaticType();
    GHAnimStateCode_GenericMob_MeleeAttack::GetStaticType();
    GHAnimStateCode_GenericMob_RangedAttack::GetStaticType();
    GHAnimStateCode_GenericMob_ChargeAttack::GetStaticType();
    GHAnimStateCode_GenericMob_HitStun::GetStaticType();
    GHAnimStateCode_GenericMob_Stagger::GetStaticType();
    GHAnimStateCode_GenericMob_Die::GetStaticType();
    GHAnimStateCode_GenericMob_PreJump::GetStaticType();
    GHAnimStateCode_GenericMob_Jump::GetStaticType();
    GHAnimStateCode_GenericMob_PostJump::GetStaticType();
    GHAnimStateCode_GenericMob_Fall::GetStaticType();
    GHAnimStateCode_GenericMob_ClimbLedge::GetStaticType();
    GHAnimStateCode_GenericMob_Launch::GetStaticType();
}
