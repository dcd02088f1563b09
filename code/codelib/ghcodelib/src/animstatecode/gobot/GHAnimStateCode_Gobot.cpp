/*
 * Runs the Gobot's standing, walking, turning and shooting as animation states that write velocity
 * and rotation into the motion component. Idle is the hub: its Update picks the next state, and
 * the others come back to it when they are done. Walking goes step by step, each finished clip
 * flipping the foot flag on the shared actor code, which then selects the left or right variant of
 * the next clip. Shooting passes through attack phases, with the aim fixed on entering the
 * committed one. A state change is requested through GoTo, and the code around it has to return or
 * clean up by itself.
 */
#include "animstatecode/gobot/GHAnimStateCode_Gobot.h"

#include "Animation/MXAnimTask.h"
#include "Animation/MXAnimationDefinition.h"
#include "Foundation/MXEnumConverter.h"
#include "Foundation/MXError.h"
#include "Foundation/MXSharedMemoryPtr.h"
#include "Framework/MXTime.h"
#include "Geometry/MXMatrix3x3.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_Gobot.h"
#include "actorcomponents/GHActorComponent_ProjectileShooter.h"
#include "actorcomponents/MXActorComponent_Effects.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actortrigger/GHActorTriggers.h"
#include "animstatecode/genericmob/GHGenericMobStateSupport.h"
#include "projectdata/GHProjectData_Projectile.h"
#include "projectdata/GHShotPattern.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#define GH_IMPLEMENT_GOBOT_STATE(Class) MX_IMPLEMENT_REFLECTED_CLASS_TYPE(Class, "MXAnimStateCode")

namespace
{
constexpr float kGobotProbeHeight = 50.0f;
constexpr float kGobotProbeReach = 200.0f;
constexpr float kGobotLedgeDepth = 150.0f;

// Each state's declaration calls this first and then adds the members only that state has.
template <typename T> void GHDeclareGobotStateMembers(MXReflectedTypeDeclaration<T>& declaration)
{
    declaration.template TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    // The members bind by class name: both codes' classes must be known by then.
    GHActorCode_GenericMob::GetStaticType();
    GHActorCode_Gobot::GetStaticType();
    MX_MEMBER(declaration, m_pActorCode).template With<MXAttribute_XRef>();
    MX_MEMBER(declaration, m_pPosition).template With<MXAttribute_XRef>();
    MX_MEMBER(declaration, m_pMotion).template With<MXAttribute_XRef>();
}

const char* GobotPhaseName(eGHAttackPhase phase)
{
    return MXEnumConverter<eGHAttackPhase>::Get().GetString(phase);
}

// A missing Gobot, effect component or effect means no footstep, so callers need no checks of
// their own.
void GobotFootstep(GHActorCode_Gobot* gobot, eGHGobotEffects which)
{
    if (!gobot || !gobot->m_pEffectComponent)
        return;
    if (const MXProjectData_Core_Raw_Effect* effect = GHGetGobotEffect(which))
        gobot->m_pEffectComponent->PlayEffect(effect, true, 1.0f, 0.0f, false, true, false);
}
} // namespace

// ---- shared ------------------------------------------------------------------------------------------

void GHAnimStateCode_GobotBase::HandleTrigger(void*, MXReflectedDataType* payloadType)
{
    // Only the payload's type is looked at. The health comes from the mob, so the damage must
    // already be subtracted when this trigger arrives, or the death is not noticed here.
    GHActorCode_Gobot* gobot = Gobot();
    GHActorCode_GenericMob* mob = gobot ? gobot->Mob() : nullptr;
    if (mob && payloadType == GHActorTrigger_TakeDamage_Payload::GetReflectedDataType() &&
        mob->m_fCurrentHealth <= 0.0f)
        GoTo(GHMobState::Die());
}

// A null state, or a code without an animation state, makes this do nothing.
void GHAnimStateCode_GobotBase::GoTo(MXReflectedDataType* state) const
{
    if (state && GetAnimState())
        GetAnimState()->GoToState(state);
}

// Does not cover m_pGobot; the states that use that pointer test it separately.
bool GHAnimStateCode_GobotBase::Bound() const
{
    return m_pActorCode && m_pPosition && m_pMotion;
}

// Positive when facing +x, negative when facing -x; without a position the mob counts as facing
// +x.
float GHAnimStateCode_GobotBase::ForwardX() const
{
    return m_pPosition ? m_pPosition->m_mRotation.GetRow(0).x : 1.0f;
}

// Gives 1 while the foot flag is clear, and 0 when it is set or there is no Gobot. Callers add the
// result to a task index, so the tasks of a state lie in pairs.
int32_t GHAnimStateCode_GobotBase::FootVariant() const
{
    return Gobot() && !Gobot()->m_bFootFlag ? 1 : 0;
}

// May return null. A spawned task that is neither returned nor played has to be released by the
// caller, as StartStep and SetPhase do.
MXAnimTask* GHAnimStateCode_GobotBase::Spawn(int32_t index, const MXTypeInfo* expectedType) const
{
    MXAnimState* state = GetAnimState();
    return state ? state->SpawnTask(index, expectedType, 0.0f, false, 1.0f) : nullptr;
}

// ---- Idle ----------------------------------------------------------------------------------------------

GH_IMPLEMENT_GOBOT_STATE(GHAnimStateCode_Gobot_Idle)
GH_IMPLEMENT_REFLECTED_TYPE(GHAnimStateCode_Gobot_Idle, declaration)
{
    GHDeclareGobotStateMembers(declaration);
    MX_MEMBER(declaration, m_pGobot).With<MXAttribute_XRef>();
}

MXAnimTask* GHAnimStateCode_Gobot_Idle::OnEnter(MXAnimState*, MXAnimTask*)
{
    return FootVariant() == 1 ? Spawn(1, *MXAnimTask_Simple::GetStaticType()) : nullptr;
}

void GHAnimStateCode_Gobot_Idle::Update(float, MXAnimGraph*, MXActorEntry*)
{
    if (!Bound() || !m_pGobot)
        return;
    GHActorCode_GenericMob& mob = *m_pActorCode;
    mob.m_bRepathRequested = true;
    // The turn is tested before the attack, so a mob that still has to turn does not start
    // shooting.
    if (mob.m_bTurning)
        return GoTo(GHAnimStateCode_Gobot_AnimatedTurn::GetReflectedDataType());
    // Three answers are possible: null for no attack, Idle's own type for "wait", and otherwise
    // the state to enter. The wait case must be caught before GoTo, or Idle would keep re-entering
    // itself.
    MXReflectedDataType* attack = m_pGobot->ChooseAttackState();
    if (attack == GHAnimStateCode_Gobot_Idle::GetReflectedDataType())
    {
        m_pMotion->m_vVelocity.x = 0.0f; // the pattern cools down: stand and wait
        return;
    }
    if (attack)
        return GoTo(attack);
    // With this flag clear the mob does not set out walking; the attack choice above does not
    // depend on it.
    if (!mob.m_bWasDamaged)
        return;
    const float dx = mob.m_vTargetPoint.x - m_pPosition->m_vPosition.x;
    const float dz = mob.m_vTargetPoint.z - m_pPosition->m_vPosition.z;
    // Distance is measured in the x-z plane: offsets of 30 and 40 give 50, which counts as arrived
    // for a radius of 50. Being near is not enough, because a target that is not in front sends
    // the mob on to Move, where a turning step can bring it round.
    const bool arrived = !mob.m_bJumpPending && std::sqrt(dx * dx + dz * dz) <= mob.m_fArrivalRadius &&
                         mob.IsTargetInFront(false);
    // With the target already in melee reach, the mob waits out the cooldown instead of walking on
    // into it.
    const bool waitsInReach = mob.m_fMeleeCooldown > 0.0f && mob.IsTargetInMeleeRange();
    if (arrived || waitsInReach)
    {
        m_pMotion->m_vVelocity.x = 0.0f;
        return;
    }
    GoTo(GHAnimStateCode_Gobot_Move::GetReflectedDataType());
}

// ---- Move ----------------------------------------------------------------------------------------------

GH_IMPLEMENT_GOBOT_STATE(GHAnimStateCode_Gobot_Move)
GH_IMPLEMENT_REFLECTED_TYPE(GHAnimStateCode_Gobot_Move, declaration)
{
    GHDeclareGobotStateMembers(declaration);
    MX_MEMBER(declaration, m_pGobot).With<MXAttribute_XRef>();
}

MXAnimTask* GHAnimStateCode_Gobot_Move::OnEnter(MXAnimState*, MXAnimTask*)
{
    // Equal current and target yaw means that no turn is under way; Update relies on this.
    m_fCurrentYaw = ForwardX() > 0.0f ? 0.0f : 180.0f;
    m_fTargetYaw = m_fCurrentYaw;
    m_fYawRate = 0.0f;
    return StartStep();
}

// Runs on entry and after every finished step, so attacks and changes of direction are decided
// between steps, not in the middle of one. Null means there is nothing to play, often because
// another state was requested.
MXAnimTask* GHAnimStateCode_Gobot_Move::StartStep()
{
    if (!Bound() || !m_pGobot)
        return nullptr;
    GHActorCode_GenericMob& mob = *m_pActorCode;
    // Unlike in Idle, the "wait" answer needs no case of its own: it is Idle's type, so GoTo stops
    // the walk.
    if (MXReflectedDataType* attack = m_pGobot->ChooseAttackState())
    {
        GoTo(attack);
        return nullptr;
    }
    const float forwardX = ForwardX();
    // The signed speed is fixed for the whole step, so a turning step keeps moving the old way
    // until the next StartStep.
    m_fStepSpeed = mob.GetMoveSpeed() * forwardX;
    const float ahead = mob.m_vTargetPoint.x - m_pPosition->m_vPosition.x;
    // Facing +x at x = 300 with the target at x = 100, ahead is -200 and the product is negative,
    // so the target is behind.
    const bool behind = ahead * forwardX < 0.0f;
    // Tasks 0 and 1 are the plain steps, 2 and 3 the turning ones. A target behind with the foot
    // flag clear gives 2 + 1 = 3.
    MXAnimTask* task = Spawn((behind ? 2 : 0) + FootVariant(), nullptr);
    if (behind)
    {
        // A turning step: half round over the step's clip, the way the foot leads.
        const auto* simple = dynamic_cast<MXAnimTask_Simple*>(task);
        const float length = simple ? simple->GetClipLength() : 0.0f;
        m_fTargetYaw = forwardX > 0.0f ? 180.0f : 360.0f;
        // A clip of length 0.5 gives 360 degrees per second. Without a length the rate is so large
        // that the yaw reaches its target on the first Update in which time passes.
        m_fYawRate = length > 0.0f ? 180.0f / length : FLT_MAX;
        if (!m_pGobot->m_bFootFlag)
        {
            m_fTargetYaw = -m_fTargetYaw;
            m_fYawRate = -m_fYawRate;
        }
        return task;
    }
    // Only the x distance counts here, while Idle measures x and z together.
    if (std::fabs(ahead) > mob.m_fArrivalRadius)
    {
        GobotFootstep(m_pGobot, GOBOT_EFFECT_FOOTSTEP_START);
        return task;
    }
    // Close enough: stand.
    mob.m_bRepathRequested = true;
    m_pMotion->m_vVelocity.x = 0.0f;
    GoTo(GHAnimStateCode_Gobot_Idle::GetReflectedDataType());
    // The step was spawned before the distance was known and will not be played, so it must be
    // given back here.
    MXReleaseAnimTask(task);
    return nullptr;
}

void GHAnimStateCode_Gobot_Move::OnTaskFinished(MXAnimTask*)
{
    if (!m_pGobot)
        return;
    GobotFootstep(m_pGobot, GOBOT_EFFECT_FOOTSTEP_END);
    // The flip has to come before StartStep, which reads the flag for the clip variant and the
    // turning direction; otherwise the same foot would step twice.
    m_pGobot->m_bFootFlag = !m_pGobot->m_bFootFlag;
    if (MXAnimTask* next = StartStep())
        PlayTaskWithOwnBlend(next);
}

void GHAnimStateCode_Gobot_Move::Update(float dt, MXAnimGraph*, MXActorEntry*)
{
    if (!Bound())
        return;
    GHActorCode_GenericMob& mob = *m_pActorCode;
    MXVector3& velocity = m_pMotion->m_vVelocity;
    if (!mob.m_pTarget)
    {
        velocity.x = 0.0f;
        return GoTo(GHAnimStateCode_Gobot_Idle::GetReflectedDataType());
    }
    velocity.x = m_fStepSpeed;
    const MXVector3 d(m_fStepSpeed > 0.0f ? 1.0f : -1.0f, 0.0f, 0.0f);
    // The ledge ray starts 50 above the mob's position and 200 ahead, and reaches down 150, so
    // ground up to 100 below the mob still counts as walkable. The wall ray is cast only once
    // ground is found. If no ray can be cast at all, that reads as no ground and the mob stops.
    const MXVector3 a = m_pPosition->m_vPosition + MXVector3(0.0f, 0.0f, kGobotProbeHeight);
    const MXVector3 b = a + d * kGobotProbeReach;
    MXPhysicsRaycastHit hit;
    if (!GHMobRay(*m_pMotion, b, MXVector3(0.0f, 0.0f, -1.0f), kGobotLedgeDepth, hit))
        velocity.x = 0.0f; // no ground ahead
    else if (GHMobRay(*m_pMotion, a, d, kGobotProbeReach, hit))
        velocity.x = 0.0f; // a wall
    // Slowing is tested first, so a mob with both flags set still creeps forward. Without a config
    // or its element the factor is 0.5, turning a speed of 300 into 150.
    if (mob.m_bGoopSlowed)
    {
        const GHProjectData_GlobalConfig* config = GHMobGlobalConfig();
        velocity *= config && config->m_pElement ? config->m_pElement->m_fGoopSlowPercentMob : 0.5f;
    }
    else if (mob.m_bGoopImmobilized)
        velocity = MXVector3();
    if (m_fCurrentYaw == m_fTargetYaw)
        return;
    m_fCurrentYaw += m_fYawRate * dt;
    // The yaw may run up or down, so the sign of the rate decides which side of the target counts
    // as past it.
    if (m_fYawRate > 0.0f ? m_fCurrentYaw >= m_fTargetYaw : m_fTargetYaw >= m_fCurrentYaw)
    {
        // A finished turn is brought back to 0 or 180: -180 becomes 180 and 360 becomes 0. The
        // next turning step counts on starting from one of these.
        m_fYawRate = 0.0f;
        m_fCurrentYaw = std::fabs(m_fTargetYaw);
        m_fTargetYaw = std::fabs(m_fTargetYaw);
        if (m_fCurrentYaw == 360.0f)
            m_fCurrentYaw = m_fTargetYaw = 0.0f;
    }
    // The yaw is written to the motion component, whereas ForwardX reads the rotation of the
    // position component.
    if (MXActorComponent_Motion* motion = mob.m_pMotion ? mob.m_pMotion : m_pMotion)
        motion->m_mRotation.SetFromYawPitchRoll(m_fCurrentYaw * kMobDegrees, 0.0f, 0.0f);
}

bool GHAnimStateCode_Gobot_Move::AllowStateChange(MXAnimState*)
{
    // Uses the question as an exit hook to lift the step length limit; the change itself is never
    // refused.
    if (m_pMotion)
        m_pMotion->m_fMaxStepLength = FLT_MAX;
    return true;
}

// ---- AnimatedTurn --------------------------------------------------------------------------------------

GH_IMPLEMENT_GOBOT_STATE(GHAnimStateCode_Gobot_AnimatedTurn)
GH_IMPLEMENT_REFLECTED_TYPE(GHAnimStateCode_Gobot_AnimatedTurn, declaration)
{
    GHDeclareGobotStateMembers(declaration);
    MX_MEMBER(declaration, m_pGobot).With<MXAttribute_XRef>();
}

MXAnimTask* GHAnimStateCode_Gobot_AnimatedTurn::OnEnter(MXAnimState*, MXAnimTask*)
{
    if (!Bound())
        return nullptr;
    m_pMotion->m_vVelocity = MXVector3();
    m_qStart.SetFromMatrix3x3(m_pMotion->m_mRotation);
    MXVector3 forward = m_pPosition->m_mRotation.GetRow(0);
    forward.Normalize();
    // The end pose is a clean facing along the x axis, opposite to the present one: half a turn of
    // yaw when facing +x, no rotation when facing -x.
    if (forward.x >= 0.0f)
    {
        MXMatrix3x3 back;
        back.SetFromYawPitchRoll(kMobPi, 0.0f, 0.0f);
        m_qEnd.SetFromMatrix3x3(back);
    }
    else
        m_qEnd = MXQuaternion(0.0f, 0.0f, 0.0f, 1.0f);
    // Despite its name, m_fTurningSpeed serves as a duration that is counted down by dt, so a
    // larger value makes a slower turn.
    m_fTimeLeft = m_pActorCode->m_pBody ? m_pActorCode->m_pBody->m_fTurningSpeed : 0.0f;
    m_pActorCode->m_bTurning = true;
    return nullptr;
}

void GHAnimStateCode_Gobot_AnimatedTurn::Update(float dt, MXAnimGraph*, MXActorEntry*)
{
    if (!Bound())
        return;
    const float turning = m_pActorCode->m_pBody ? m_pActorCode->m_pBody->m_fTurningSpeed : 0.0f;
    // The upper bound keeps t within 1 even if the body's value shrinks during the turn. With a
    // duration of 0.4 and 0.1 elapsed, 0.3 is left and t is 0.75.
    m_fTimeLeft = std::min(std::max(m_fTimeLeft - dt, 0.0f), turning);
    // A turn of no length ends at once instead of dividing by it.
    const float t = turning > 0.0f ? m_fTimeLeft / turning : 0.0f;
    MXQuaternion orientation;
    // t is the share of time left and falls from 1 to 0, which is why the end pose is passed
    // before the start pose.
    MXQuaternion::Slerp(orientation, m_qEnd, m_qStart, t);
    orientation.GetMatrix3x3(m_pMotion->m_mRotation);
    if (t > 0.0f)
        return;
    // Must be cleared before going to Idle, whose Update would otherwise send the mob straight
    // back into this turn.
    m_pActorCode->m_bTurning = false;
    GoTo(GHAnimStateCode_Gobot_Idle::GetReflectedDataType());
}

// ---- RangedAttack --------------------------------------------------------------------------------------

GH_IMPLEMENT_GOBOT_STATE(GHAnimStateCode_Gobot_RangedAttack)
GH_IMPLEMENT_REFLECTED_TYPE(GHAnimStateCode_Gobot_RangedAttack, declaration)
{
    GHDeclareGobotStateMembers(declaration);
    MX_MEMBER(declaration, m_pShooter).With<MXAttribute_XRef>();
    MX_MEMBER(declaration, m_pEffectsComponent).With<MXAttribute_XRef>();
    MX_MEMBER(declaration, m_pGobot).With<MXAttribute_XRef>();
}

// Null without a mob or a weapon, so callers have to test the result.
const tGhAttackTiming* GHAnimStateCode_Gobot_RangedAttack::Timing() const
{
    return m_pActorCode && m_pActorCode->m_pWeapon ? &m_pActorCode->m_pWeapon->m_RangedTiming : nullptr;
}

void GHAnimStateCode_Gobot_RangedAttack::Reset(MXProjectData_Core_Raw_AnimationState*)
{
    m_pFireEffect = GHGetProjectileEffect(GH_PROJECTILEEFFECT_SHOTPATTERN_FIRE);
    // A negative value means no fire effect is waiting to be stopped.
    m_fFireEffectTimer = -1.0f;
}

MXAnimTask* GHAnimStateCode_Gobot_RangedAttack::OnEnter(MXAnimState*, MXAnimTask* entryTask)
{
    // Sets the phase without spawning, because the first task is chosen right below. It has to
    // come first, since UpdateAnimTime reads m_ePhase.
    SetPhase(ATTACK_PREPARATION, false);
    MXAnimTask* task = FootVariant() == 1 ? Spawn(1, *MXAnimTask_Simple::GetStaticType()) : entryTask;
    UpdateAnimTime(task);
    return task != entryTask ? task : nullptr;
}

void GHAnimStateCode_Gobot_RangedAttack::UpdateAnimTime(MXAnimTask* task)
{
    auto* simple = dynamic_cast<MXAnimTask_Simple*>(task);
    const tGhAttackTiming* timing = Timing();
    if (!simple || !timing)
        return;
    if (!simple->GetClip() || !simple->GetClip()->m_pClip)
    {
        MXWarning("Animation clip was not specified for ranged attack phase %i '%s'",
                  static_cast<int32_t>(m_ePhase), GobotPhaseName(m_ePhase));
        return;
    }
    // The committed phase is timed by this countdown in Update instead of by the clip's speed. A
    // clip that ends sooner still moves the attack on through OnTaskFinished.
    if (m_ePhase == ATTACK_COMMITTED)
        m_fCommittedTimer = timing->m_pfTimes[ATTACK_COMMITTED]; // the clip keeps its own speed
    else if (m_ePhase < ATTACK_PHASE_COUNT)
        simple->SetSpeed(simple->GetClipLength() / std::max(timing->m_pfTimes[m_ePhase], 0.001f));
}

void GHAnimStateCode_Gobot_RangedAttack::SetPhase(eGHAttackPhase phase, bool spawn)
{
    m_ePhase = phase;
    if (spawn)
    {
        const int32_t variant = FootVariant();
        MXAnimTask* task = nullptr;
        for (;;)
        {
            // Each phase owns two neighbouring tasks, one per foot: phase value 2 with variant 1
            // gives index 5.
            task = Spawn(2 * static_cast<int32_t>(m_ePhase) + variant, *MXAnimTask_Simple::GetStaticType());
            if (!task)
            {
                MXWarning("Animation task %i '%s' not found for ranged attack",
                          static_cast<int32_t>(m_ePhase), GobotPhaseName(m_ePhase));
                break;
            }
            const auto* simple = static_cast<MXAnimTask_Simple*>(task);
            // Recovery is accepted even without a clip, which gives the skipping an end.
            if ((simple->GetClip() && simple->GetClip()->m_pClip) || m_ePhase >= ATTACK_RECOVERY)
                break;
            MXReleaseAnimTask(task); // a phase without a clip is skipped
            task = nullptr;
            m_ePhase = static_cast<eGHAttackPhase>(m_ePhase + 1);
        }
        if (task)
        {
            UpdateAnimTime(task);
            PlayTaskWithOwnBlend(task);
        }
    }
    // Tests m_ePhase rather than the argument, because the loop above may have skipped ahead.
    if (m_ePhase != ATTACK_COMMITTED || !m_pActorCode || !m_pActorCode->m_pWeapon)
        return;
    const GHMobComponent_Weapon& weapon = *m_pActorCode->m_pWeapon;
    // A weapon that must face its target gives up the attack if the target is missing or behind.
    // Facing -x with the target 200 towards +x, the product is negative and the mob returns to
    // Idle.
    if (weapon.m_bMustFaceTarget &&
        (!m_pActorCode->m_pPosition || !m_pActorCode->m_pTarget ||
         m_pActorCode->m_pPosition->m_mRotation.GetRow(0).x *
                 (m_pActorCode->m_vTargetPoint.x - m_pActorCode->m_pPosition->m_vPosition.x) <
             0.0f))
        return GoTo(GHAnimStateCode_Gobot_Idle::GetReflectedDataType());
    if (!m_pPosition)
        return;
    MXVector3 origin = m_pPosition->m_vPosition;
    MXActorEntry* actor = m_pActorCode->GetActorEntry();
    if (auto* shooter = actor ? actor->GetComponent<GHActorComponent_ProjectileShooter>() : nullptr)
        shooter->GetMuzzlePosition(origin, weapon.m_pShotPattern, false);
    // Aims 75 above the target point. With that point 100 to the right of the origin and 25 above
    // it, the direction is 100 by 100 and the angle 45 degrees. It is worked out only here, so
    // shots in this phase do not follow a moving target.
    MXVector3 direction = m_pActorCode->m_vTargetPoint - origin + MXVector3(0.0f, 0.0f, 75.0f);
    direction.Normalize();
    m_fAimAngle = std::atan2(direction.z, direction.x) * 57.29578f;
}

void GHAnimStateCode_Gobot_RangedAttack::OnTaskFinished(MXAnimTask*)
{
    if (m_ePhase < ATTACK_RECOVERY)
        return SetPhase(static_cast<eGHAttackPhase>(m_ePhase + 1), true);
    GoTo(GHAnimStateCode_Gobot_Idle::GetReflectedDataType());
}

void GHAnimStateCode_Gobot_RangedAttack::Update(float dt, MXAnimGraph*, MXActorEntry*)
{
    if (!Bound() || !m_pActorCode->m_pTarget)
        return;
    GHActorCode_GenericMob& mob = *m_pActorCode;
    MXVector3& velocity = m_pMotion->m_vVelocity;
    // Losing the ground ends the attack before any phase timing or shooting takes place.
    if (!m_pMotion->m_bOnGround)
    {
        velocity.z -= dt * GHMobGravity();
        return GoTo(GHMobState::Fall());
    }
    if (m_ePhase == ATTACK_COMMITTED)
    {
        m_fCommittedTimer -= dt;
        if (m_fCommittedTimer <= 0.0f)
            return SetPhase(ATTACK_RECOVERY, true);
    }
    const tGhAttackTiming* timing = Timing();
    if (m_ePhase < ATTACK_PHASE_COUNT && timing)
    {
        // The table holds a speed for each phase, and the facing gives it its sign.
        velocity.x = m_pMotion->m_mRotation.GetRow(0).x * timing->m_pfMoveSpeed[m_ePhase];
        velocity.z = 0.0f;
    }
    else
        velocity = MXVector3();
    // Comes after the phase speed because a rail mob's velocity replaces it completely.
    if (mob.m_pBody && mob.m_pBody->m_eMovementType == MOBMOVEMENT_RAIL)
        velocity = mob.m_vRailVelocity;
    bool shot = false;
    // Shoot is called on every Update of the committed phase, and its result tells whether the
    // fire effect is due.
    if (m_ePhase == ATTACK_COMMITTED && m_pShooter && mob.m_pWeapon && m_pMotion->m_pPositionComponent)
    {
        const MXVector3 zero(0.0f, 0.0f, 0.0f);
        shot = m_pShooter->Shoot(mob.m_pWeapon->m_pShotPattern, m_pPosition->m_vPosition, m_fAimAngle, true,
                                 false, zero, true, zero, true, false);
    }
    if (!m_pEffectsComponent || !m_pFireEffect)
        return;
    if (shot)
    {
        const GHProjectData_ShotPattern* pattern = mob.m_pWeapon->m_pShotPattern;
        m_pEffectsComponent->PlayEffect(m_pFireEffect, pattern && pattern->m_bRestartFireEffectWithShot, 1.0f,
                                        0.0f, false, true, false);
        // Each shot restarts this countdown, so shots less than 0.1 apart keep the effect running,
        // and it stops once they cease.
        m_fFireEffectTimer = 0.1f;
    }
    else if (m_fFireEffectTimer > 0.0f)
    {
        MXSharedMemoryPtr<tTimeData> clock(tTimeData::kCellTypeKey, tTimeData::kCellGroupKey);
        // Counts on the shared clock's delta, not on dt; without a clock the countdown stands
        // still.
        m_fFireEffectTimer -= clock.Get() ? clock.Get()->m_fDelta : 0.0f;
        if (m_fFireEffectTimer <= 0.0f)
            m_pEffectsComponent->StopEffect(m_pFireEffect, false, true);
    }
}

void GHDeclareGobotAnimStateCodes()
{
    // The actor code comes first, as the states bind members to it by class name.
    GHActorCode_Gobot::GetStaticType();
    GHAnimStateCode_Gobot_Idle::GetStaticType();
    GHAnimStateCode_Gobot_Move::GetStaticType();
    GHAnimStateCode_Gobot_AnimatedTurn::GetStaticType();
    GHAnimStateCode_Gobot_RangedAttack::GetStaticType();
}
