/*
 * Runs a generic boss as a set of animation states: idle, falling, turning, moving, dying, and
 * melee, charge and ranged attacks. The graph calls a state on entry, on each update, when a task
 * ends and before it leaves, and the states hand over to one another through GoTo. They share the
 * bound boss code, position and motion components, so a velocity, facing or snap setting that one
 * state leaves behind is seen by the next. The attacks step through preparation, imminent,
 * committed and recovery phases in a common base, which spawns and times the task of each phase.
 * Damage, loot and effects go out through triggers, the world and the effects component.
 */
#include "animstatecode/genericboss/GHAnimStateCode_GenericBoss.h"

#include "Animation/MXAnimTask.h"
#include "Animation/MXAnimTask_Directional.h"
#include "Animation/MXAnimTask_Ragdoll.h"
#include "Animation/MXAnimationDefinition.h"
#include "Foundation/MXEnumConverter.h"
#include "Foundation/MXError.h"
#include "Foundation/MXSharedMemoryPtr.h"
#include "Framework/MXTime.h"
#include "Geometry/MXAABB.h"
#include "Geometry/MXMatrix3x3.h"
#include "Physics/MXPhysicsInterface.h"
#include "ProjectData/MXCurve.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectedClassType.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_GenericBoss.h"
#include "actorcomponents/GHActorComponent_ProjectileShooter.h"
#include "actorcomponents/GHActorComponents.h"
#include "actorcomponents/GHMissionComponents.h"
#include "actorcomponents/GHNavigation.h"
#include "actorcomponents/MXActorComponent_Effects.h"
#include "actorcomponents/MXActorComponent_MeshShape.h"
#include "actorcomponents/MXActorComponent_Motion.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actorcomponents/MXActorComponent_Ragdoll.h"
#include "actorcomponents/MXActorComponent_TriggerShape.h"
#include "actortrigger/GHActorTriggers.h"
#include "actortrigger/MXActorTrigger.h"
#include "actortrigger/MXActorTrigger_WorldGeomContact.h"
#include "animstatecode/genericmob/GHAttackPhases.h"
#include "codelib/GHReflection.h"
#include "codelib/GHWorldAccess.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "projectdata/GHProjectData_Tables.h"
#include "projectdata/GHShotPattern.h"
#include "projectdata/GHTags.h"
#include "session/GHCoopSession.h"
#include "session/GHGameSession.h"
#include "world/MXWorld.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#define GH_IMPLEMENT_BOSS_STATE(Class) MX_IMPLEMENT_REFLECTED_CLASS_TYPE(Class, "MXAnimStateCode")

namespace
{
// As a yaw this is the facing toward negative X; a yaw of zero faces positive X. States that flip
// the boss from side to side pick between these two values.
constexpr float kBossPi = 3.1415927f;
constexpr float kBossToRadians = 0.017453292f;
constexpr float kBossToDegrees = 57.29578f;
// Radius of the sphere that a melee strike searches around the boss's position.
constexpr float kBossStrikeRadius = 200.0f;
// The largest float. It fills all three axes of the damage origin when a boss attack lands.
constexpr float kBossFarAway = 3.4028235e38f;

// Shared by the declarations of all eight states. The word "template" before the member calls is
// required, because the declaration's type depends on T.
template <typename T> void BossStateMembers(MXReflectedTypeDeclaration<T>& declaration)
{
    declaration.template TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    // The boss member binds by class name: the boss's class must be known by then.
    GHActorCode_GenericBoss::GetStaticType();
    // The three pointers are cross-references to objects that the states use but do not own.
    // Bound() checks them before the states rely on them.
    MX_MEMBER(declaration, m_pActorCode).template With<MXAttribute_XRef>();
    MX_MEMBER(declaration, m_pPosition).template With<MXAttribute_XRef>();
    MX_MEMBER(declaration, m_pMotion).template With<MXAttribute_XRef>();
}

float BossGravity()
{
    const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    // Without a global config the fall still works, with a gravity of 6500 units per second
    // squared.
    return config ? config->m_fGravity : 6500.0f;
}

float BossGoopSlowFraction()
{
    const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    // The half speed is used both when there is no config and when the config has no element
    // record.
    return config && config->m_pElement ? config->m_pElement->m_fGoopSlowPercentMob : 0.5f;
}

const tTimeData* BossFrameClock()
{
    // Created on the first call and kept for the life of the program, so later calls reuse the
    // same cell. The caller still has to check the result for null.
    static MXSharedMemoryPtr<tTimeData> s_Clock(tTimeData::kCellTypeKey, tTimeData::kCellGroupKey);
    return s_Clock.Get();
}

void BossPlayAndRelease(MXActorComponent_Effects* effects, eGHGenericBossEffects kind)
{
    const MXProjectData_Core_Raw_Effect* effect = effects ? GHGetGenericBossEffect(kind) : nullptr;
    if (!effect)
        return;
    // Started and released in one go, for effects that nobody needs to stop later. The melee
    // effect does not use this helper, as it is stopped when that state is left.
    effects->PlayEffect(effect, false, 1.0f, 0.0f, false, true, false);
    effects->ReleaseEffect(effect, false, true);
}

float BossCurveValue(const MXCurve* curve, float t)
{
    // A missing curve counts as the straight line y = t, so 0.25 gives 0.25. Callers can leave
    // curves unset and get linear motion.
    return curve ? curve->Evaluate(t).y : t;
}

MXVector3 BossNormalised(MXVector3 v)
{
    // A zero vector comes back unchanged instead of being divided by its length, so callers may
    // get a result that is not of length one.
    if (v.x == 0.0f && v.y == 0.0f && v.z == 0.0f)
        return v;
    v.Normalize();
    return v;
}
} // namespace

// Turns the orientation's forward axis, row 0, by the fraction k of the way to t. The target t
// must have unit length, because it is used as given, while the forward axis is normalised here.
// If t is zero, the cross and dot products are zero too, the arc becomes the identity, and the
// orientation does not turn.
void GHBossTurnToward(MXMatrix3x3& orientation, const MXVector3& t, float k)
{
    const MXVector3 f = BossNormalised(orientation.GetRow(0));
    const MXVector3 axis = f.Cross(t);
    // The cross product with 1 + cos as the scalar part is the shortest arc before normalising.
    // For directions 90 degrees apart the axis has length 1 and the scalar is 1, which normalises
    // to 0.707 each: a quarter turn.
    MXQuaternion arc(axis.x, axis.y, axis.z, 1.0f + f.Dot(t));
    // Written as a negated comparison so that a length that is not a number also takes the
    // replacement.
    if (!(arc.Length() > 1e-6f))
        arc = MXQuaternion(0.0f, 0.0f, 1.0f, 0.0f); // opposite: a half turn about the up axis
    arc.Normalize();
    MXQuaternion step;
    // Blends from no turn to the full arc. With an arc of 90 degrees, k = 0.5 gives a turn of 45
    // degrees; values outside 0 to 1 are clamped.
    MXQuaternion::Slerp(step, MXQuaternion(), arc, std::clamp(k, 0.0f, 1.0f));
    MXMatrix3x3 rotation;
    step.GetMatrix3x3(rotation);
    // The rows are the axes of the orientation, so the rotation is multiplied on the right to turn
    // each of them.
    orientation = orientation * rotation;
}

// ---- shared ---------------------------------------------------------------------------------------------

void GHAnimStateCode_GenericBossBase::HandleTrigger(void* payload, MXReflectedDataType* payloadType)
{
    // This handler only reads the health; it does not subtract the damage. States that override it
    // must pass the trigger on to here, or a fatal hit would not lead to Die.
    if (payload && m_pActorCode && payloadType == GHActorTrigger_TakeDamage_Payload::GetReflectedDataType() &&
        m_pActorCode->m_fHealth <= 0.0f)
        GoTo(GHBossState::Die());
}

void GHAnimStateCode_GenericBossBase::GoTo(MXReflectedDataType* state) const
{
    // Does nothing without a target or a current state. The caller goes on running after the
    // request, so code that must not continue has to return by itself.
    if (state && GetAnimState())
        GetAnimState()->GoToState(state);
}

bool GHAnimStateCode_GenericBossBase::Bound() const
{
    // The methods that pass this test may then dereference the boss, its body, the motion and the
    // position without further checks.
    return m_pActorCode && m_pActorCode->m_pBody && m_pMotion && m_pPosition;
}

MXVector3 GHAnimStateCode_GenericBossBase::Forward() const
{
    // Reads the rotation of the position component, while the states that turn the boss write the
    // rotation of the motion component. The two are separate fields, so a facing written in the
    // same update need not show up here yet.
    return m_pPosition ? m_pPosition->m_mRotation.GetRow(0) : MXVector3(1.0f, 0.0f, 0.0f);
}

void GHAnimStateCode_GenericBossBase::EndAttack() const
{
    MXAnimState* state = GetAnimState();
    MXAnimGraph* graph = state ? state->GetAnimGraph() : nullptr;
    const GHBossAttack* attack = m_pActorCode ? m_pActorCode->m_pCurrentAttack : nullptr;
    // An attack may name its own idle state. If the name is empty, or the graph cannot switch to
    // it, the ordinary Idle is used, so an attack always asks for some state to follow it.
    if (attack && graph && !attack->m_strCustomIdle.empty() &&
        graph->SwitchToStateByName(attack->m_strCustomIdle, false))
        return;
    GoTo(GHBossState::Idle());
}

bool GHAnimStateCode_GenericBossBase::Falls() const
{
    // Applies to bosses that stick to the ground. One that does not is never treated as falling,
    // even when it is off the ground.
    return m_pMotion && m_pActorCode && !m_pMotion->m_bOnGround && m_pActorCode->m_bStickToGround;
}

// ---- Idle -----------------------------------------------------------------------------------------------

GH_IMPLEMENT_BOSS_STATE(GHAnimStateCode_GenericBoss_Idle)
GH_IMPLEMENT_REFLECTED_TYPE(GHAnimStateCode_GenericBoss_Idle, declaration)
{
    BossStateMembers(declaration);
}

void GHAnimStateCode_GenericBoss_Idle::Update(float, MXAnimGraph*, MXActorEntry*)
{
    // Idle has one duty of its own: to notice that the ground is gone.
    if (Falls())
        GoTo(GHBossState::Fall());
}

// ---- Fall -----------------------------------------------------------------------------------------------

GH_IMPLEMENT_BOSS_STATE(GHAnimStateCode_GenericBoss_Fall)
GH_IMPLEMENT_REFLECTED_TYPE(GHAnimStateCode_GenericBoss_Fall, declaration)
{
    BossStateMembers(declaration);
}

MXAnimTask* GHAnimStateCode_GenericBoss_Fall::OnEnter(MXAnimState*, MXAnimTask*)
{
    // Snapping to the ground stays off for the length of the fall and is switched on again when
    // the state is left.
    if (m_pMotion)
        m_pMotion->m_bRaycastControllerSnapToGround = false;
    return nullptr;
}

void GHAnimStateCode_GenericBoss_Fall::Update(float dt, MXAnimGraph*, MXActorEntry*)
{
    if (!m_pMotion)
        return;
    // Adds gravity to the vertical speed on each update. With 6500 and a frame of 0.01 seconds the
    // boss gains 65 units per second downward.
    m_pMotion->m_vVelocity.z -= dt * BossGravity();
    if (m_pMotion->m_bOnGround)
    {
        // Clears the speed gathered in the fall, which Idle would otherwise inherit, since it does
        // not touch the velocity.
        m_pMotion->m_vVelocity.z = 0.0f;
        GoTo(GHBossState::Idle());
    }
}

bool GHAnimStateCode_GenericBoss_Fall::AllowStateChange(MXAnimState*)
{
    // The question whether the state may be left doubles as the exit hook: the answer is always
    // yes, and the clean-up is done on the way.
    if (m_pMotion)
        m_pMotion->m_bRaycastControllerSnapToGround = true;
    MXActorEntry* entry = m_pActorCode ? m_pActorCode->GetActorEntry() : nullptr;
    // The fall may have carried the boss out of its navigation space, so the old one is dropped.
    // The melee attack, by contrast, looks up a new space when it ends.
    if (auto* navigation = entry ? entry->GetComponent<GHActorComponent_Navigation>() : nullptr)
        navigation->SetCurrentSpace(nullptr);
    return true;
}

void GHAnimStateCode_GenericBoss_Fall::HandleTrigger(void* payload, MXReflectedDataType* payloadType)
{
    if (payload && payloadType == MXActorTrigger_WorldGeomContact_Payload::GetReflectedDataType() &&
        m_pPosition && m_pMotion)
    {
        const auto& contact = *static_cast<const MXActorTrigger_WorldGeomContact_Payload*>(payload);
        // Only the first contact point is used, and an empty list is skipped before the index is
        // taken.
        if (!contact.m_aContactPoints.empty())
        {
            const MXVector3 n = contact.m_aContactPoints[0].m_vNormal;
            const MXVector3 p = contact.m_aContactPoints[0].m_vPosition;
            const float r = m_pMotion->m_fCharacterControllerCapsuleRadius;
            // The distance is measured from the middle of the capsule, half its height above the
            // position. With a height of 200 that is 100 units up.
            const MXVector3 centre =
                m_pPosition->m_vPosition +
                MXVector3(0.0f, 0.0f, m_pMotion->m_fCharacterControllerCapsuleHeight * 0.5f);
            if ((centre - p).Length() < r)
                m_pPosition->m_vPosition = p + n * r;
        }
    }
    // Called for each trigger, including contacts, so that a hit that empties the health in
    // mid-air still leads to Die.
    GHAnimStateCode_GenericBossBase::HandleTrigger(payload, payloadType);
}

// ---- AnimatedTurn ---------------------------------------------------------------------------------------

GH_IMPLEMENT_BOSS_STATE(GHAnimStateCode_GenericBoss_AnimatedTurn)
GH_IMPLEMENT_REFLECTED_TYPE(GHAnimStateCode_GenericBoss_AnimatedTurn, declaration)
{
    BossStateMembers(declaration);
}

MXAnimTask* GHAnimStateCode_GenericBoss_AnimatedTurn::OnEnter(MXAnimState*, MXAnimTask*)
{
    if (!m_pMotion || !Bound())
        return nullptr;
    // A boss that cannot turn leaves again at once, before its velocity is touched.
    if (!m_pActorCode->m_pBody->m_bCanTurn)
    {
        GoTo(GHBossState::Idle());
        return nullptr;
    }
    m_pMotion->m_vVelocity = MXVector3();
    m_quatTurnStart.SetFromMatrix3x3(m_pMotion->m_mRotation);
    float yaw = 0.0f;
    float pitch = 0.0f;
    float roll = 0.0f;
    m_pMotion->m_mRotation.GetYawPitchRoll(yaw, pitch, roll);
    // With a yaw of exactly zero the half turn could go either way round, as both ways are equally
    // long. Starting from one degree leaves 179 degrees to go and settles the direction.
    if (yaw == 0.0f)
    {
        MXMatrix3x3 nudged;
        nudged.SetFromYawPitchRoll(kBossToRadians, pitch, roll);
        m_quatTurnStart.SetFromMatrix3x3(nudged);
    }
    MXMatrix3x3 target;
    // Picks the side opposite to the present one: a boss facing positive X gets a yaw of pi,
    // otherwise zero. Pitch and roll are zero, so a tilted boss ends the turn level.
    target.SetFromYawPitchRoll(Forward().x >= 0.0f ? kBossPi : 0.0f, 0.0f, 0.0f);
    m_quatTurnTarget.SetFromMatrix3x3(target);
    // Despite its name the value is used as a duration in seconds: the turn takes that long, so a
    // larger value turns more slowly.
    m_fTurnTimeLeft = m_pActorCode->m_pBody->m_fTurningSpeed;
    return nullptr;
}

void GHAnimStateCode_GenericBoss_AnimatedTurn::Update(float dt, MXAnimGraph*, MXActorEntry*)
{
    if (!Bound())
        return;
    const float turning = m_pActorCode->m_pBody->m_fTurningSpeed;
    // No turning time flips at once rather than dividing by it (the scheduler would wait for ever).
    float k = 0.0f;
    if (turning > 0.0f && std::isfinite(turning))
    {
        m_fTurnTimeLeft = std::clamp(m_fTurnTimeLeft - dt, 0.0f, turning);
        // The share of the turn that is still to come, from 1 down to 0. With a turning time of
        // 0.4 and 0.3 left, k is 0.75.
        k = m_fTurnTimeLeft / turning;
    }
    MXQuaternion orientation;
    // The blend runs from the target to the start, which fits a k that counts down: at zero the
    // orientation is exactly the target.
    MXQuaternion::Slerp(orientation, m_quatTurnTarget, m_quatTurnStart, k);
    orientation.GetMatrix3x3(m_pMotion->m_mRotation);
    if (k <= 0.0f)
        GoTo(GHBossState::Idle());
}

// ---- Move -----------------------------------------------------------------------------------------------

GH_IMPLEMENT_BOSS_STATE(GHAnimStateCode_GenericBoss_Move)
GH_IMPLEMENT_REFLECTED_TYPE(GHAnimStateCode_GenericBoss_Move, declaration)
{
    BossStateMembers(declaration);
    // The distance at which the steered move counts as arrived. The timed move along curves does
    // not use it.
    MX_MEMBER(declaration, m_fMovementTolerance);
}

MXAnimTask* GHAnimStateCode_GenericBoss_Move::OnEnter(MXAnimState*, MXAnimTask*)
{
    m_fLastDistance = 0.0f;
    m_fStuckTime = 0.0f;
    m_fStateTime = 0.0f;
    // The start pose is kept because the timed move and the blended facing both work from it and
    // from the elapsed time, not from the previous frame.
    if (m_pPosition)
    {
        m_vStartPosition = m_pPosition->m_vPosition;
        m_quatStartRotation.SetFromMatrix3x3(m_pPosition->m_mRotation);
    }
    return nullptr;
}

bool GHAnimStateCode_GenericBoss_Move::AllowStateChange(MXAnimState*)
{
    // Update limits the step to the remaining distance. The limit is lifted here so that the next
    // state is not held to it.
    if (m_pMotion)
        m_pMotion->m_fMaxStepLength = FLT_MAX;
    return true;
}

void GHAnimStateCode_GenericBoss_Move::EndMove()
{
    EndAttack();
    // The place reached becomes the new target, so the boss code is not left with a target that
    // the move has given up. It is set after EndAttack has asked for the next state.
    if (m_pActorCode && m_pPosition)
        m_pActorCode->m_vMoveTargetPosition = m_pPosition->m_vPosition;
}

// Sets the facing from the elapsed state time, so the frame time is not needed. Update must have
// checked Bound() first, since the pointers are used unchecked. Without a movement point, or with
// the default style, the facing is left to the steering in Update.
void GHAnimStateCode_GenericBoss_Move::Face(float)
{
    const GHActorCode_GenericBoss& boss = *m_pActorCode;
    const GHBossAttack_MovementMarkerRef* point = boss.m_pMovementPoint;
    if (!point || point->m_eFaceStyle == BOSSMOVEMENT_DEFAULT)
        return;
    const MXVector3& position = m_pPosition->m_vPosition;
    MXVector3 m = BossNormalised(boss.m_vMoveTargetPosition - position);
    MXVector3 a = BossNormalised(boss.m_vAttackTargetAimPoint - position);
    MXMatrix3x3& orientation = m_pMotion->m_mRotation;
    // Starts from the identity on each call. The turn multiplied in further down would otherwise
    // pile up from frame to frame.
    orientation = MXMatrix3x3();
    // Dropping the vertical part from both directions keeps the look level.
    if (!point->m_bAllowPitchLookat)
        m.z = a.z = 0.0f;
    // Progress of the whole move, used as the blend factor for the target point's orientation. A
    // movement time of zero counts as finished, which also avoids the division.
    float k =
        point->m_fMovementTime == 0.0f ? 1.0f : std::clamp(m_fStateTime / point->m_fMovementTime, 0.0f, 1.0f);
    float yaw = 0.0f;
    float pitch = 0.0f;
    float roll = 0.0f;
    const MXVector3 up(0.0f, 0.0f, 1.0f);
    switch (point->m_eFaceStyle)
    {
    case BOSSMOVEMENT_AIM_AT_MOVE_TARGET:
    case BOSSMOVEMENT_AIM_AT_ATTACK_TARGET:
    {
        MXVector3 d = point->m_eFaceStyle == BOSSMOVEMENT_AIM_AT_MOVE_TARGET ? m : a;
        // When the boss stands exactly on its target there is no direction to take, so positive X
        // is used.
        if (d.x == 0.0f && d.y == 0.0f && d.z == 0.0f)
            d = MXVector3(1.0f, 0.0f, 0.0f);
        orientation.SetFromXAxisAndUp(d + point->m_vLookatOffset, up);
        break;
    }
    default:
    {
        const float period = point->m_fAimCurveTime;
        float t = 1.0f; // no curve time: the curve's end
        // A period that is zero, negative or not finite is left out of the divisions below.
        if (period > 0.0f && std::isfinite(period))
        {
            // Looping restarts after each period: with a period of 2, a state time of 5 leaves 1
            // and gives t = 0.5.
            if (point->m_eFaceStyle == BOSSMOVEMENT_CURVE_LOOPING)
                t = std::fmod(m_fStateTime, period) / period;
            else if (point->m_eFaceStyle == BOSSMOVEMENT_CURVE_PING_PONG)
            {
                // Runs over two periods and mirrors the second. With a period of 2, a state time
                // of 3 gives 1.5, which becomes 0.5 on the way back.
                t = std::fmod(m_fStateTime, 2.0f * period) / period;
                if (t >= 1.0f)
                    t = 2.0f - t;
            }
            else
                t = std::clamp(m_fStateTime / period, 0.0f, 1.0f);
        }
        // In this mode the yaw curve is not an angle but the blend factor for the slerp below, and
        // it replaces the time-based k. The pitch and roll curves are not read.
        if (point->m_bInterpolateToTargetPointOrientation)
            k = BossCurveValue(point->m_pAimCurve_Yaw, t);
        else
        {
            // A curve value from 0 to 1 maps to an angle from -180 to 180 degrees: 0.5 is no turn
            // and 0.75 is 90 degrees.
            yaw = (BossCurveValue(point->m_pAimCurve_Yaw, t) * 2.0f - 1.0f) * 180.0f;
            pitch = (BossCurveValue(point->m_pAimCurve_Pitch, t) * 2.0f - 1.0f) * 180.0f;
            roll = (BossCurveValue(point->m_pAimCurve_Roll, t) * 2.0f - 1.0f) * 180.0f;
        }
        break;
    }
    }
    if (!point->m_bInterpolateToTargetPointOrientation)
    {
        MXMatrix3x3 turn;
        // The constant offset is given in degrees, with x as yaw, y as pitch and z as roll. For
        // the aiming styles the three angles are still zero, so the offset alone applies.
        turn.SetFromYawPitchRoll((yaw + point->m_vConstantAngleOffset.x) * kBossToRadians,
                                 (pitch + point->m_vConstantAngleOffset.y) * kBossToRadians,
                                 (roll + point->m_vConstantAngleOffset.z) * kBossToRadians);
        orientation = orientation * turn;
    }
    else
    {
        MXQuaternion blended;
        // Overwrites what the style has worked out above: the orientation goes from the pose at
        // entry to that of the movement target.
        MXQuaternion::Slerp(blended, m_quatStartRotation, boss.m_qMoveTargetRotation, k);
        blended.GetMatrix3x3(orientation);
    }
}

void GHAnimStateCode_GenericBoss_Move::Update(float dt, MXAnimGraph* graph, MXActorEntry*)
{
    if (!Bound())
        return;
    GHActorCode_GenericBoss& boss = *m_pActorCode;
    // Falling is tested first, so a boss that has lost the ground neither turns nor moves further.
    // Just the sideways speed is cleared.
    if (Falls())
    {
        m_pMotion->m_vVelocity.x = 0.0f;
        GoTo(GHBossState::Fall());
        return;
    }
    // Advanced before Face, which reads it for its curves and its progress.
    m_fStateTime += dt;
    Face(dt);
    const GHBossAttack_MovementMarkerRef* point = boss.m_pMovementPoint;
    const MXVector3 target = boss.m_vMoveTargetPosition;
    // Timed move: the position follows from the elapsed time and the curves, and is written
    // directly. It needs an attack target and a movement time other than zero; in other cases the
    // boss is steered by velocity further down.
    if (point && boss.GetAttackTarget() && point->m_fMovementTime != 0.0f)
    {
        const float k = std::clamp(m_fStateTime / point->m_fMovementTime, 0.0f, 1.0f);
        // The position is set by hand below, so no velocity may be left to move the boss as well.
        m_pMotion->m_vVelocity = MXVector3();
        const MXCurve* curves[3] = {point->m_pMovementCurve_X, point->m_pMovementCurve_Y,
                                    point->m_pMovementCurve_Z};
        const bool offsets[3] = {point->m_bTreatMovementX_Offset, point->m_bTreatMovementY_Offset,
                                 point->m_bTreatMovementZ_Offset};
        const float mults[3] = {point->m_vMovementCurveOffsetMult.x, point->m_vMovementCurveOffsetMult.y,
                                point->m_vMovementCurveOffsetMult.z};
        const float start[3] = {m_vStartPosition.x, m_vStartPosition.y, m_vStartPosition.z};
        const float goal[3] = {target.x, target.y, target.z};
        float placed[3];
        for (int axis = 0; axis < 3; ++axis)
        {
            // Without an offset the curve is the progress along this axis. From 100 to 300 a curve
            // value of 0.5 gives 200.
            float c = BossCurveValue(curves[axis], k);
            float offset = 0.0f;
            // As an offset the curve swings around the straight line instead. A value of 0.5 adds
            // nothing, 1 adds the multiplier and 0 subtracts it, while the progress itself stays
            // linear in time.
            if (offsets[axis])
            {
                offset = (c * 2.0f - 1.0f) * mults[axis];
                c = k;
            }
            placed[axis] = (goal[axis] - start[axis]) * c + start[axis] + offset;
        }
        const MXVector3 next(placed[0], placed[1], placed[2]);
        if (MXAnimTask* task = graph ? graph->GetCurrentTask() : nullptr)
        {
            // The direction of the animation is judged against the start of the move and not
            // against the last frame, so it does not flicker with small steps.
            if (auto* twoWay = dynamic_cast<MXAnimTask_Simple2Way*>(task))
                twoWay->m_bForward = next.x >= m_vStartPosition.x;
            else if (auto* fourWay = dynamic_cast<MXAnimTask_Simple4Way*>(task))
            {
                MXVector3 d(next.x - m_vStartPosition.x, 0.0f, next.z - m_vStartPosition.z);
                d = BossNormalised(d);
                // The larger of the two parts decides: 1 for positive X, 0 for negative X, 2 for
                // positive Z, 3 for negative Z. With no movement at all the result is 3.
                fourWay->m_iDirection =
                    std::fabs(d.x) > std::fabs(d.z) ? (d.x > 0.0f ? 1 : 0) : (d.z > 0.0f ? 2 : 3);
            }
        }
        // Written both to the position component and to the actor entry, so that the two agree
        // within the frame.
        m_pPosition->m_vPosition = next;
        if (MXActorEntry* entry = boss.GetActorEntry())
            entry->SetPosition(next, false);
        // The exact comparison works because the clamp returns 1 itself once the time is up. The
        // final position has been set by then.
        if (k == 1.0f)
            EndMove();
        return;
    }
    const MXVector3& position = m_pPosition->m_vPosition;
    const float dx = target.x - position.x;
    // A boss on the ground cannot climb to its target, so the height is left out of the distance
    // and cannot keep it from arriving.
    const float dz = boss.m_bStickToGround ? 0.0f : target.z - position.z;
    const float distance = std::sqrt(dx * dx + dz * dz);
    // Catches a boss that is held up: updates in which the distance changes by less than 0.1 add
    // to the stuck time, and beyond half a second the move ends. Until then the update returns
    // early and the velocity stays as it was.
    if (std::fabs(distance - m_fLastDistance) < 0.1f)
    {
        m_fStuckTime += dt;
        if (m_fStuckTime > 0.5f)
        {
            m_fStuckTime = 0.0f;
            return EndMove();
        }
        return;
    }
    m_fLastDistance = distance;
    // Arrival within the tolerance stops the sideways movement and ends the move, rather than
    // waiting for an exact hit.
    if (distance <= m_fMovementTolerance)
    {
        m_pMotion->m_vVelocity.x = 0.0f;
        return EndMove();
    }
    const GHMobComponent_Body& body = *boss.m_pBody;
    const float speed = body.m_fMoveSpeed_Alarmed;
    const MXVector3 offset = target - position;
    MXVector3 velocity;
    // A turning time of zero means there is no turn animation: the boss flips to face its target
    // in the same update.
    if (body.m_fTurningSpeed == 0.0f)
    {
        MXVector3 direction = BossNormalised(offset);
        if (body.m_bCanTurn)
        {
            m_pMotion->m_mRotation.SetFromYawPitchRoll(dx <= 0.0f ? kBossPi : 0.0f, 0.0f, 0.0f);
            direction = MXVector3(dx <= 0.0f ? -1.0f : 1.0f, 0.0f, 0.0f);
        }
        velocity =
            boss.m_bStickToGround ? direction * speed : BossNormalised(MXVector3(dx, 0.0f, dz)) * speed;
        // Limits the step to what is left of the way, so a fast boss does not shoot past its
        // target.
        m_pMotion->m_fMaxStepLength = distance;
    }
    else
    {
        // The product is negative when the target lies behind. Facing negative X with the target
        // 120 units to the right gives a negative value, so the turn is played first.
        if (Forward().x * dx < 0.0f)
        {
            m_pMotion->m_vVelocity = MXVector3();
            GoTo(GHBossState::AnimatedTurn());
            return;
        }
        velocity = BossNormalised(offset) * speed;
    }
    // The slow flag is tested first, so with both flags set the boss is slowed and not stopped.
    if (boss.m_bGoopSlowed)
        velocity = velocity * BossGoopSlowFraction();
    else if (boss.m_bGoopImmobilized)
        velocity = MXVector3();
    m_pMotion->m_vVelocity = velocity;
}

// ---- Die ------------------------------------------------------------------------------------------------

GH_IMPLEMENT_BOSS_STATE(GHAnimStateCode_GenericBoss_Die)
GH_IMPLEMENT_REFLECTED_TYPE(GHAnimStateCode_GenericBoss_Die, declaration)
{
    BossStateMembers(declaration);
    // The ragdoll is a fourth binding, needed by this state alone. It may be missing; the death
    // then goes on without a simulation.
    MX_MEMBER(declaration, m_pRagdoll).With<MXAttribute_XRef>();
}

// Needs a valid boss, which OnEnter has checked. Without a loot table, a position or an
// authoritative world nothing is dropped.
void GHAnimStateCode_GenericBoss_Die::SpawnLoot()
{
    GHActorCode_GenericBoss& boss = *m_pActorCode;
    MXWorld* world = GHGetActorWorld(boss.GetActorEntry());
    // A client's world gets the host's drops by replication; dropping there too would double them.
    if (!boss.m_pLootTable || !m_pPosition || !world || !world->HasAuthority())
        return;
    std::vector<GHLootItem*> drawn;
    boss.m_pLootTable->RollLoot(drawn, GHLootRollDifficulty());
    for (size_t i = 0; i < drawn.size(); ++i)
    {
        // An empty draw is left out without closing the gap: if entry 1 is empty, entry 2 still
        // gets the offset for 2.
        if (!drawn[i] || !drawn[i]->m_pPrefab)
            continue; // the index stays used: offsets belong to player numbers
        const MXVector3 offset = GHLootPlayerOffset(i);
        MXProjectData_Core_Raw_MXObjectTransform transform;
        // The drop goes to the boss's X and Z plus the offset, with Y set to zero, since the fight
        // takes place in the X-Z plane.
        transform.m_LocalTransform->m_vPosition =
            MXVector3(m_pPosition->m_vPosition.x + offset.x, 0.0f, m_pPosition->m_vPosition.z + offset.z);
        // The transform is updated after the local position has been written and before the actor
        // is created from it.
        transform.UpdateTransforms();
        world->CreateActor(drawn[i]->m_pPrefab, &transform, nullptr, true, nullptr, false);
    }
}

MXAnimTask* GHAnimStateCode_GenericBoss_Die::OnEnter(MXAnimState*, MXAnimTask* entryTask)
{
    if (!m_pActorCode)
        return nullptr;
    GHActorCode_GenericBoss& boss = *m_pActorCode;
    MXActorEntry* entry = boss.GetActorEntry();
    GHGameSession* session = GHGameSession::GetInstance();
    // Perks run where the fight is simulated: a client hears of the death from the host.
    if (session && !session->GetCoopSession().IsOnlineClient())
        session->OnEnemyDeadForLivingHeroes();
    // Allows Update to act. It is set after the check for the boss, so an entry that returned
    // early does not set it.
    m_bEntered = true;
    m_bDespawnPlayed = false;
    // The trigger shape is shut down as the death begins and not when the actor is finally
    // removed, because the animation in between can take a while.
    if (auto* shape = entry ? entry->GetComponent<MXActorComponent_TriggerShape>() : nullptr)
        shape->Shutdown();
    if (m_pMotion)
        m_pMotion->m_vVelocity = MXVector3();
    BossPlayAndRelease(entry ? entry->GetComponent<MXActorComponent_Effects>() : nullptr,
                       GENERICBOSS_EFFECT_DEATH);
    SpawnLoot();
    if (auto* objective = entry ? entry->GetComponent<GHActorComponent_QuestObjective>() : nullptr)
        objective->CompleteObjective();
    if (session)
    {
        const tTimeData* clock = BossFrameClock();
        // Passes the damage shares of four players. Without a clock the time is zero, and without
        // a body the kill category is zero.
        session->RecordMobDeath(boss.m_afDamageShares[0], boss.m_afDamageShares[1], boss.m_afDamageShares[2],
                                boss.m_afDamageShares[3], clock ? clock->m_fTotal : 0.0f,
                                boss.m_pBody ? static_cast<uint32_t>(boss.m_pBody->m_eKillCategory) : 0u);
    }
    // The simulation starts only if the task that came with the state is a ragdoll task. With
    // another kind of task the death is a plain animation.
    auto* ragdollTask = dynamic_cast<MXAnimTask_Ragdoll_Simulate*>(entryTask);
    if (m_pRagdoll && ragdollTask && m_pPosition)
    {
        // The mesh is swapped for the ragdoll's own shape, if it has one, before the simulation is
        // started.
        if (m_pRagdoll->m_pRagdollShape && entry)
            if (auto* mesh = entry->GetComponent<MXActorComponent_MeshShape>())
                mesh->SetMesh(m_pRagdoll->m_pRagdollShape, 255);
        MXQuaternion rotation;
        rotation.SetFromMatrix3x3(m_pPosition->m_mRotation);
        const MXVector3& p = m_pPosition->m_vPosition;
        // The start pose is seven floats in fixed order: the quaternion as x, y, z, w, then the
        // position.
        const float start[7] = {rotation.x, rotation.y, rotation.z, rotation.w, p.x, p.y, p.z};
        ragdollTask->StartSimulation(m_pRagdoll->GetRagdollActor(), start, m_pRagdoll->m_fMaxRagdollDuration,
                                     3);
    }
    // Stage 0 is the entry task, 1 an optional second task, and 3 means that the removal has been
    // queued.
    m_eDeathStage = 0;
    return nullptr;
}

void GHAnimStateCode_GenericBoss_Die::Update(float, MXAnimGraph* graph, MXActorEntry*)
{
    // Once, not on every frame of the ragdoll's last second: each play is a new instance and a network event.
    if (!m_bEntered || !m_pRagdoll || m_bDespawnPlayed || !graph || !m_pActorCode)
        return;
    const auto* task = dynamic_cast<const MXAnimTask_Ragdoll_Simulate*>(graph->GetCurrentTask());
    // Waits for the last second of the ragdoll task: with a duration of 3 the effect plays once
    // the time has passed 2.
    if (!task || task->GetDuration() - task->GetTime(false) >= 1.0f)
        return;
    MXActorEntry* entry = m_pActorCode->GetActorEntry();
    BossPlayAndRelease(entry ? entry->GetComponent<MXActorComponent_Effects>() : nullptr,
                       GENERICBOSS_EFFECT_DESPAWN);
    m_bDespawnPlayed = true;
}

void GHAnimStateCode_GenericBoss_Die::OnTaskFinished(MXAnimTask* task)
{
    // The simulation is stopped for the ragdoll task before the second task is played or the actor
    // is queued for destruction.
    if (auto* ragdoll = dynamic_cast<MXAnimTask_Ragdoll_Simulate*>(task); ragdoll && m_pRagdoll)
        ragdoll->StopSimulation();
    if (!m_pActorCode)
        return;
    if (m_eDeathStage == 0)
    {
        MXAnimState* state = GetAnimState();
        // The second task is optional. If the state has none, control falls through and the actor
        // is removed straight after the first.
        if (MXAnimTask* second = state ? state->SpawnTask(1, nullptr, 0.0f, true, 0.0f) : nullptr)
        {
            m_eDeathStage = 1;
            PlayTaskWithOwnBlend(second);
            return;
        }
    }
    if (m_eDeathStage == 0 || m_eDeathStage == 1)
    {
        // Set before the removal is queued, so that a further finished task finds neither stage 0
        // nor 1 and does not queue it twice.
        m_eDeathStage = 3;
        if (MXWorld* world = GHGetActorWorld(m_pActorCode->GetActorEntry()))
            world->QueueActorDestruction(m_pActorCode->GetActorEntry());
    }
}

void GHAnimStateCode_GenericBoss_Die::OnTaskBlendOut(MXAnimTask* task)
{
    // A task can also blend out without having finished, so the simulation is stopped here as
    // well.
    if (auto* ragdoll = dynamic_cast<MXAnimTask_Ragdoll_Simulate*>(task); ragdoll && m_pRagdoll)
        ragdoll->StopSimulation();
}

// ---- attacks --------------------------------------------------------------------------------------------

void GHAnimStateCode_GenericBossAttack::SetPhase(eGHAttackPhase phase, bool spawn)
{
    // The phase and its timer are set before OnPhase runs, so the hook already sees the new state.
    // The spawn flag is false on entry, when the graph has supplied the first task.
    m_fPhaseTime = 0.0f;
    m_ePhase = phase;
    OnPhase(phase);
    if (!spawn)
        return;
    MXAnimState* state = GetAnimState();
    // The phase number is also the index of the task in the state, so the tasks must be laid out
    // in the order of the phases.
    MXAnimTask* task =
        state ? state->SpawnTask(static_cast<int32_t>(phase), nullptr, 0.0f, false, 1.0f) : nullptr;
    if (!task)
    {
        // The phase has already changed at this point; a missing task gives a warning, and the
        // attack stays in the new phase without an animation of its own.
        MXWarning("Animation task %i '%s' not found for %s attack", static_cast<int32_t>(phase),
                  MXEnumConverter<eGHAttackPhase>::Get().GetString(phase), AttackName());
        return;
    }
    OnTaskSpawned(task);
    const tGhAttackTiming* timing = Timing();
    // Normally the task is fitted to the time of its phase. It is left alone where the attack ends
    // the committed phase by its own timer.
    if (timing && !(TimesCommitted() && phase == ATTACK_COMMITTED))
        GHFitAttackPhaseTask(task, *timing, phase, AttackName());
    PlayTaskWithOwnBlend(task);
}

float GHAnimStateCode_GenericBossAttack::PhaseSpeed() const
{
    const tGhAttackTiming* timing = Timing();
    // The range check protects the array, which has one speed for each phase. Without timing data
    // the attack stands still.
    return timing && m_ePhase < ATTACK_PHASE_COUNT ? timing->m_pfMoveSpeed[m_ePhase] : 0.0f;
}

MXVector3 GHAnimStateCode_GenericBossAttack::TargetPosition() const
{
    // The aim point kept by the boss code; this method does not look at the target actor itself.
    return m_pActorCode ? m_pActorCode->m_vAttackTargetAimPoint : MXVector3();
}

void GHAnimStateCode_GenericBossAttack::AimAtTarget(const MXVector3& startForward,
                                                    const MXQuaternion* entryOrientation)
{
    const GHBossAttack* attack = m_pActorCode->m_pCurrentAttack;
    const tGhAttackTiming* timing = Timing();
    if (!attack || !attack->m_bAimAtTarget || !timing)
        return;
    // The direction is taken afresh on each call, so the aim follows a moving target.
    const MXVector3 t = BossNormalised(TargetPosition() - m_pPosition->m_vPosition);
    // Turns in during the delay, and the share grows with time: with a delay of 0.5 it is half of
    // the remaining angle at 0.25 seconds. A delay of zero does not get in here, so nothing is
    // divided by it.
    if (m_fStateTime < attack->m_fPreAimToTagetDelay)
        return GHBossTurnToward(m_pMotion->m_mRotation, t, m_fStateTime / attack->m_fPreAimToTagetDelay);
    const float post = attack->m_fPostAimToTagetDelay;
    // Seconds since the start of the turn back, which fills the end of the recovery. With a
    // recovery of 1 and a delay of 0.25 it starts at 0.75, and at 0.875 the blend is one half.
    const float p = m_fPhaseTime - (timing->m_pfTimes[ATTACK_RECOVERY] - post);
    if (post > 0.0f && m_ePhase == ATTACK_RECOVERY && p > 0.0f)
    {
        // The charge passes its full orientation at entry and returns to that. The ranged attack
        // passes none and turns back to its first forward direction.
        if (entryOrientation)
        {
            MXQuaternion current;
            current.SetFromMatrix3x3(m_pMotion->m_mRotation);
            MXQuaternion blended;
            MXQuaternion::Slerp(blended, current, *entryOrientation, std::min(p / post, 1.0f));
            blended.GetMatrix3x3(m_pMotion->m_mRotation);
        }
        else
            GHBossTurnToward(m_pMotion->m_mRotation, startForward, std::min(p / post, 1.0f));
        return;
    }
    // The charge keeps its facing once aimed; the ranged attack stays on the target.
    if (!entryOrientation)
        GHBossTurnToward(m_pMotion->m_mRotation, t, 1.0f);
}

void GHAnimStateCode_GenericBossAttack::DamagePlayerTeam(const std::vector<MXActorEntry*>& victims,
                                                         float amount) const
{
    for (MXActorEntry* victim : victims)
    {
        // Victims without a trigger component cannot receive damage and are passed over, as are
        // null entries.
        auto* triggers = victim ? victim->GetComponent<MXActorComponent_Trigger>() : nullptr;
        if (!triggers)
            continue;
        GHActorTrigger_TakeDamage_Payload hit;
        hit.m_fAmount = amount;
        // The hit is not credited to a player, and the origin is set far away instead of to the
        // boss's position.
        hit.m_uiPlayerIndex = GHActorCode_GenericBoss::kNoPlayer;
        hit.m_vDamageOrigin = MXVector3(kBossFarAway, kBossFarAway, kBossFarAway);
        triggers->GetTrigger<GHActorTrigger_TakeDamage>()->Fire(
            &hit, GHActorTrigger_TakeDamage_Payload::GetReflectedDataType());
    }
}

// ---- Melee ----------------------------------------------------------------------------------------------

GH_IMPLEMENT_BOSS_STATE(GHAnimStateCode_GenericBoss_MeleeAttack)
GH_IMPLEMENT_REFLECTED_TYPE(GHAnimStateCode_GenericBoss_MeleeAttack, declaration)
{
    BossStateMembers(declaration);
}

const tGhAttackTiming* GHAnimStateCode_GenericBoss_MeleeAttack::Timing() const
{
    // The melee weapon is a body record of its own, chosen for the current attack, and need not be
    // the boss's own body.
    const GHMobComponent_Body* weapon = m_pActorCode ? m_pActorCode->m_pCurrentMeleeWeapon : nullptr;
    return weapon ? &weapon->m_MeleeTiming : nullptr;
}

void GHAnimStateCode_GenericBoss_MeleeAttack::OnPhase(eGHAttackPhase phase)
{
    if (m_pMotion)
        m_pMotion->m_bRaycastControllerSnapToGround = phase == ATTACK_PREPARATION;
    MXActorEntry* entry = m_pActorCode ? m_pActorCode->GetActorEntry() : nullptr;
    auto* effects = entry ? entry->GetComponent<MXActorComponent_Effects>() : nullptr;
    // The effect starts in the imminent phase and is kept running; AllowStateChange stops it, even
    // if the attack is cut short.
    if (effects && phase == ATTACK_IMINNENT)
        if (const MXProjectData_Core_Raw_Effect* effect =
                GHGetGenericBossEffect(GENERICBOSS_EFFECT_MELEEATTACK))
            effects->PlayEffect(effect, false, 1.0f, 0.0f, false, true, false);
}

MXAnimTask* GHAnimStateCode_GenericBoss_MeleeAttack::OnEnter(MXAnimState*, MXAnimTask* entryTask)
{
    m_bStopApproach = false;
    m_bWeaponInHand = false;
    m_fStateTime = 0.0f;
    m_bDamageDealt = false;
    // Without its melee record the attack cannot run: it ends at once.
    if (!Bound() || !m_pActorCode->m_pCurrentMeleeWeapon)
    {
        EndAttack();
        return nullptr;
    }
    // Faces the target once, at the start. With equal X the boss looks toward negative X.
    m_pMotion->m_mRotation.SetFromYawPitchRoll(
        TargetPosition().x - m_pPosition->m_vPosition.x > 0.0f ? 0.0f : kBossPi, 0.0f, 0.0f);
    // The entry task is already playing, so no task is spawned and the fitting that SetPhase would
    // do follows by hand.
    SetPhase(ATTACK_PREPARATION, false);
    if (const tGhAttackTiming* timing = Timing())
        GHFitAttackPhaseTask(entryTask, *timing, ATTACK_PREPARATION, AttackName());
    // The delay runs from the start of the attack and across phase changes, not from the start of
    // the strike phase.
    m_fDamageDelay = m_pActorCode->m_pCurrentMeleeWeapon->m_fMeleeDamageDelay;
    return nullptr;
}

void GHAnimStateCode_GenericBoss_MeleeAttack::Update(float dt, MXAnimGraph*, MXActorEntry*)
{
    if (!Bound() || !m_pActorCode->GetAttackTarget() || !m_pActorCode->m_pCurrentMeleeWeapon)
        return;
    GHActorCode_GenericBoss& boss = *m_pActorCode;
    const GHMobComponent_Body& weapon = *boss.m_pCurrentMeleeWeapon;
    // Taken before the time advances, so the frame that crosses the draw time still gets into the
    // branch. With a draw time of 0.3 and a step from 0.29 to 0.31 the weapon is drawn in that
    // frame.
    const bool drawPending = weapon.m_fDrawWeaponTime > 0.0f && m_fStateTime < weapon.m_fDrawWeaponTime;
    m_fStateTime += dt;
    if (!m_bWeaponInHand && drawPending)
    {
        if (m_fStateTime >= weapon.m_fDrawWeaponTime)
        {
            boss.SetWeaponInHand(true);
            m_bWeaponInHand = true;
        }
    }
    else if (weapon.m_fSheathWeaponTime > 0.0f && m_fStateTime > weapon.m_fSheathWeaponTime)
    {
        boss.SetWeaponInHand(false);
        m_bWeaponInHand = false;
    }
    m_pMotion->m_vVelocity.x = Forward().x * PhaseSpeed();
    if (m_ePhase != ATTACK_RECOVERY)
    {
        // The strike starts when the delay has run out, and stays off during recovery. The search
        // is repeated on each update until it finds someone, and then stops, so one attack lands
        // once.
        if (m_fDamageDelay > 0.0f)
            m_fDamageDelay -= dt;
        else if (!m_bDamageDealt)
        {
            std::vector<MXActorEntry*> victims;
            MXActorComponent_TriggerShape::GetActorsInSphereWithContactTag(
                GHGetContactTag(GH_TAG_PLAYER_TEAM), m_pPosition->m_vPosition, kBossStrikeRadius, victims);
            DamagePlayerTeam(victims, weapon.m_fMeleeDamage);
            m_bDamageDealt = !victims.empty();
        }
        const MXVector3 target = TargetPosition();
        // Compares the side of the target with the direction of travel. Once the boss has passed
        // its target it stops moving sideways.
        if ((target.x > m_pPosition->m_vPosition.x) != (m_pMotion->m_vVelocity.x > 0.0f))
        {
            m_bStopApproach = true;
            m_pMotion->m_vVelocity.x = 0.0f;
        }
        if (!m_bStopApproach && dt > 0.0f)
        {
            const float d = (target - m_pPosition->m_vPosition).Length();
            const float step = (m_pMotion->m_vVelocity * dt).Length();
            // Shortens the last step so that it ends at the target. With 10 units left, a speed of
            // 900 and a frame of 1/60 the step would be 15, so the speed drops to 600. The check
            // for dt above keeps the division valid.
            if (d < step)
                m_pMotion->m_vVelocity = BossNormalised(m_pMotion->m_vVelocity) * (d / dt);
        }
    }
    if (Falls())
    {
        m_pMotion->m_vVelocity.z = 0.0f;
        GoTo(GHBossState::Fall());
    }
}

void GHAnimStateCode_GenericBoss_MeleeAttack::OnTaskFinished(MXAnimTask*)
{
    if (!Bound())
        return;
    // Counting the phase up by one depends on the enumerators being in the order in which they are
    // played.
    if (m_ePhase < ATTACK_RECOVERY)
        return SetPhase(static_cast<eGHAttackPhase>(m_ePhase + 1), true);
    GHActorCode_GenericBoss& boss = *m_pActorCode;
    // A boss that does not stick to the ground needs no landing and no turn; it stops and goes
    // idle.
    if (!boss.m_bStickToGround)
    {
        m_pMotion->m_vVelocity = MXVector3();
        return GoTo(GHBossState::Idle());
    }
    if (!m_pMotion->m_bOnGround)
    {
        m_pMotion->m_bRaycastControllerSnapToGround = false;
        return GoTo(GHBossState::Fall());
    }
    // Switched back on here because the phases after the preparation have turned it off.
    m_pMotion->m_bRaycastControllerSnapToGround = true;
    const float dx = TargetPosition().x - m_pPosition->m_vPosition.x;
    // The target may have got behind the boss during the attack. With a turning time the turn is
    // played as its own state, otherwise the boss flips on the spot and goes idle.
    if (Forward().x * dx < 0.0f)
    {
        if (boss.m_pBody->m_fTurningSpeed != 0.0f)
        {
            m_pMotion->m_vVelocity = MXVector3();
            return GoTo(GHBossState::AnimatedTurn());
        }
        m_pMotion->m_mRotation.SetFromYawPitchRoll(dx <= 0.0f ? kBossPi : 0.0f, 0.0f, 0.0f);
    }
    GoTo(GHBossState::Idle());
}

bool GHAnimStateCode_GenericBoss_MeleeAttack::AllowStateChange(MXAnimState*)
{
    MXActorEntry* entry = m_pActorCode ? m_pActorCode->GetActorEntry() : nullptr;
    // The attack moves the boss by velocity, so the navigation space is looked up again for the
    // place where it ended.
    if (auto* navigation = entry ? entry->GetComponent<GHActorComponent_Navigation>() : nullptr;
        navigation && m_pPosition)
        navigation->SetCurrentSpace(GHFindNavSpaceAt(m_pPosition->m_vPosition, false, true));
    if (auto* effects = entry ? entry->GetComponent<MXActorComponent_Effects>() : nullptr)
        if (const MXProjectData_Core_Raw_Effect* effect =
                GHGetGenericBossEffect(GENERICBOSS_EFFECT_MELEEATTACK))
            effects->StopEffect(effect, false, true);
    const GHMobComponent_Body* weapon = m_pActorCode ? m_pActorCode->m_pCurrentMeleeWeapon : nullptr;
    // Covers an attack that is left before its sheath time. A weapon with no sheath time stays in
    // the hand.
    if (m_bWeaponInHand && weapon && weapon->m_fSheathWeaponTime > 0.0f)
    {
        m_pActorCode->SetWeaponInHand(false);
        m_bWeaponInHand = false;
    }
    return true;
}

// ---- Charge ---------------------------------------------------------------------------------------------

GH_IMPLEMENT_BOSS_STATE(GHAnimStateCode_GenericBoss_ChargeAttack)
GH_IMPLEMENT_REFLECTED_TYPE(GHAnimStateCode_GenericBoss_ChargeAttack, declaration)
{
    BossStateMembers(declaration);
}

const tGhAttackTiming* GHAnimStateCode_GenericBoss_ChargeAttack::Timing() const
{
    // The timing comes from the boss's body and not from a weapon record, so the charge works
    // without a current weapon.
    return m_pActorCode && m_pActorCode->m_pBody ? &m_pActorCode->m_pBody->m_ChargerTiming : nullptr;
}

void GHAnimStateCode_GenericBoss_ChargeAttack::OnPhase(eGHAttackPhase phase)
{
    // The timer is loaded on entry to the committed phase. Outside it the value is -1, which
    // Update takes as not running.
    if (phase == ATTACK_COMMITTED)
        if (const tGhAttackTiming* timing = Timing())
            m_fCommittedTimer = timing->m_pfTimes[ATTACK_COMMITTED];
}

MXAnimTask* GHAnimStateCode_GenericBoss_ChargeAttack::OnEnter(MXAnimState*, MXAnimTask* entryTask)
{
    m_fStateTime = 0.0f;
    m_fCommittedTimer = -1.0f;
    if (!Bound())
        return nullptr;
    const GHBossAttack* attack = m_pActorCode->m_pCurrentAttack;
    // Two kinds of charge: an aimed one keeps its orientation at entry to return to, and a
    // straight one fixes its side now and holds it to the end.
    if (attack && attack->m_bAimAtTarget)
        m_quatEntryOrientation.SetFromMatrix3x3(m_pMotion->m_mRotation);
    else
    {
        m_bChargePositiveX = TargetPosition().x - m_pPosition->m_vPosition.x > 0.0f;
        m_pMotion->m_mRotation.SetFromYawPitchRoll(m_bChargePositiveX ? 0.0f : kBossPi, 0.0f, 0.0f);
    }
    // Sets the phase without SetPhase; the hook would have nothing to do for the preparation, and
    // the entry task is already there.
    m_fPhaseTime = 0.0f;
    m_ePhase = ATTACK_PREPARATION;
    if (const tGhAttackTiming* timing = Timing())
        GHFitAttackPhaseTask(entryTask, *timing, ATTACK_PREPARATION, AttackName());
    return nullptr;
}

void GHAnimStateCode_GenericBoss_ChargeAttack::Update(float dt, MXAnimGraph*, MXActorEntry*)
{
    if (!Bound())
        return;
    GHActorCode_GenericBoss& boss = *m_pActorCode;
    m_fStateTime += dt;
    m_fPhaseTime += dt;
    if (Falls())
    {
        // Lifts any limit on the step before the fall, and adds this frame's gravity, since Fall
        // does not start until afterwards.
        m_pMotion->m_fMaxStepLength = FLT_MAX;
        m_pMotion->m_vVelocity.z -= dt * BossGravity();
        return GoTo(GHBossState::Fall());
    }
    const float speed = PhaseSpeed();
    const GHBossAttack* attack = boss.m_pCurrentAttack;
    MXVector3 travel;
    // The straight charge is also used for a boss that cannot turn. It ignores the present facing
    // and runs to the side chosen at entry.
    if (!attack || !attack->m_bAimAtTarget || !boss.m_pBody->m_bCanTurn)
    {
        travel = MXVector3(m_bChargePositiveX ? 1.0f : -1.0f, 0.0f, 0.0f);
        m_pMotion->m_vVelocity.x = travel.x * speed;
        m_pMotion->m_vVelocity.z = 0.0f;
    }
    else
    {
        AimAtTarget(Forward(), &m_quatEntryOrientation);
        const MXVector3 forward = m_pMotion->m_mRotation.GetRow(0);
        // The Y part is dropped and the rest normalised, so a tilted forward axis does not slow
        // the charge.
        travel = BossNormalised(MXVector3(forward.x, 0.0f, forward.z));
        m_pMotion->m_vVelocity = travel * speed;
    }
    if (speed > 0.0f)
    {
        MXPhysicsInterface* physics = MXPhysicsInterface::GetInstance();
        MXPhysicsQueryInterface* query = physics ? physics->CreateQuery(0) : nullptr;
        MXPhysicsRaycastHit hit;
        // Looks ahead for a wall along the direction of travel, by one frame's distance plus 200
        // units. At a speed of 1200 and a frame of 0.05 that is 260.
        if (query &&
            query->RaycastNearest(boss.m_vAimOrigin, travel, m_pMotion->m_vVelocity.Length() * dt + 200.0f,
                                  m_pMotion->m_uiQueryGroupMask, &hit))
        {
            m_pMotion->m_vVelocity = MXVector3();
            // What a wall does depends on the phase: it ends a committed charge with the recovery,
            // sends an earlier phase to Idle, and leaves a running recovery to finish standing
            // still.
            if (m_ePhase == ATTACK_COMMITTED)
                return SetPhase(ATTACK_RECOVERY, true);
            if (m_ePhase != ATTACK_RECOVERY)
                GoTo(GHBossState::Idle());
            return;
        }
    }
    if (m_ePhase == ATTACK_COMMITTED)
    {
        // The box reaches 10 percent beyond the attack radius on each side: a radius of 100 gives
        // 110. It is searched on each update of the committed phase.
        const float reach = boss.m_pBody->m_fChargeAttackRadius * 1.1f;
        MXAABB box;
        box.m_vMin = m_pPosition->m_vPosition - MXVector3(reach, reach, reach);
        box.m_vMax = m_pPosition->m_vPosition + MXVector3(reach, reach, reach);
        std::vector<MXActorEntry*> victims;
        MXActorComponent_TriggerShape::GetActorsInBoxWithContactTags({GHGetContactTag(GH_TAG_PLAYER_TEAM)},
                                                                     box, victims);
        DamagePlayerTeam(victims, boss.m_pBody->m_fMeleeDamage);
        if (m_fCommittedTimer > 0.0f)
        {
            m_fCommittedTimer -= dt;
            // Ends the phase when less than one more frame is left. With 0.03 on the timer and a
            // frame of 0.02 the rest is 0.01, so the recovery starts now.
            if (m_fCommittedTimer < dt)
                SetPhase(ATTACK_RECOVERY, true);
        }
    }
}

void GHAnimStateCode_GenericBoss_ChargeAttack::OnTaskFinished(MXAnimTask*)
{
    // The end of the recovery goes to the plain Idle and not through EndAttack, so a custom idle
    // of the attack is not used here.
    if (m_ePhase == ATTACK_RECOVERY)
        return GoTo(GHBossState::Idle());
    if (m_ePhase == ATTACK_COMMITTED)
        return; // the timer, a wall or a fall ends it
    SetPhase(static_cast<eGHAttackPhase>(m_ePhase + 1), true);
}

bool GHAnimStateCode_GenericBoss_ChargeAttack::AllowStateChange(MXAnimState*)
{
    // Stops the timer on leaving, so no old countdown is carried into the next charge.
    m_fCommittedTimer = -1.0f;
    return true;
}

// ---- Ranged ---------------------------------------------------------------------------------------------

GH_IMPLEMENT_BOSS_STATE(GHAnimStateCode_GenericBoss_RangedAttack)
GH_IMPLEMENT_REFLECTED_TYPE(GHAnimStateCode_GenericBoss_RangedAttack, declaration)
{
    BossStateMembers(declaration);
    GHActorComponent_ProjectileShooter::GetStaticType();
    MX_MEMBER(declaration, m_pEffectsComponent).With<MXAttribute_XRef>();
}

const tGhAttackTiming* GHAnimStateCode_GenericBoss_RangedAttack::Timing() const
{
    const GHMobComponent_Weapon* weapon = m_pActorCode ? m_pActorCode->m_pCurrentRangedWeapon : nullptr;
    return weapon ? &weapon->m_RangedTiming : nullptr;
}

bool GHAnimStateCode_GenericBoss_RangedAttack::IsSalvo() const
{
    const GHMobComponent_Weapon* weapon = m_pActorCode ? m_pActorCode->m_pCurrentRangedWeapon : nullptr;
    // True only if the whole chain of weapon and pattern exists and the pattern is marked as a
    // salvo.
    return weapon && weapon->m_pShotPattern && weapon->m_pShotPattern->m_bIsSalvo;
}

bool GHAnimStateCode_GenericBoss_RangedAttack::TimesCommitted() const
{
    // A single shot pattern ends its committed phase by the countdown in Update. A salvo lets its
    // animation set the pace, so that task is fitted to the phase time.
    return !IsSalvo();
}

void GHAnimStateCode_GenericBoss_RangedAttack::OnPhase(eGHAttackPhase phase)
{
    if (phase != ATTACK_COMMITTED || !m_pActorCode)
        return;
    const tGhAttackTiming* timing = Timing();
    m_fCommittedTimer = timing ? timing->m_pfTimes[ATTACK_COMMITTED] : 0.0f;
    if (IsSalvo())
    {
        // Update enters the committed phase again for each volley. Only the first entry starts the
        // salvo and asks for a new aim; later ones leave both flags alone.
        if (!m_bSalvoActive)
            m_bSalvoActive = m_bRetargetSalvo = true;
    }
    else
    {
        m_bSalvoActive = false;
        m_bRetargetSalvo = true;
    }
    // Shooters are aimed as the phase starts, before the first shot is tried in Update.
    for (GHActorComponent_ProjectileShooter* shooter : m_pActorCode->m_apCurrentShooters)
        AimShooter(*shooter);
}

MXAnimTask* GHAnimStateCode_GenericBoss_RangedAttack::OnEnter(MXAnimState*, MXAnimTask* entryTask)
{
    m_fStateTime = 0.0f;
    m_mapShooterAngles.clear();
    // Without a weapon and pattern the attack has nothing to fire: it ends at once.
    if (!Bound() || !m_pActorCode->m_pCurrentRangedWeapon ||
        !m_pActorCode->m_pCurrentRangedWeapon->m_pShotPattern)
    {
        EndAttack();
        return nullptr;
    }
    // Gives each shooter an entry with angle zero, so the aimed animation has a value before the
    // first real aim.
    for (GHActorComponent_ProjectileShooter* shooter : m_pActorCode->m_apCurrentShooters)
        ShooterAngle(shooter) = 0.0f;
    // Kept for the turn back to the original direction at the end of the recovery.
    m_vStartForward = BossNormalised(m_pMotion->m_mRotation.GetRow(0));
    SetPhase(ATTACK_PREPARATION, false);
    if (const tGhAttackTiming* timing = Timing())
        GHFitAttackPhaseTask(entryTask, *timing, ATTACK_PREPARATION, AttackName());
    return nullptr;
}

void GHAnimStateCode_GenericBoss_RangedAttack::FaceAndMove(bool aim)
{
    GHActorCode_GenericBoss& boss = *m_pActorCode;
    float facing = 0.0f;
    if (boss.m_pBody->m_bCanTurn)
    {
        // The facing is read before the aim changes it. Just its X part counts, so a boss looking
        // half upward moves more slowly: 0.5 at a phase speed of 400 gives 200. One that cannot
        // turn keeps zero and does not move.
        facing = BossNormalised(m_pMotion->m_mRotation.GetRow(0)).x;
        if (aim)
            AimAtTarget(m_vStartForward, nullptr);
    }
    m_pMotion->m_vVelocity.x = facing * PhaseSpeed();
    if (m_pMotion->m_bOnGround)
        m_pMotion->m_vVelocity.z = 0.0f;
}

float& GHAnimStateCode_GenericBoss_RangedAttack::ShooterAngle(GHActorComponent_ProjectileShooter* shooter)
{
    // The entries are a plain list searched from the front. A shooter that is not found is added
    // with angle zero. Use the reference at once, as adding another entry may move the existing
    // ones.
    for (auto& [listed, angle] : m_mapShooterAngles)
        if (listed == shooter)
            return angle;
    return m_mapShooterAngles.emplace_back(shooter, 0.0f).second;
}

void GHAnimStateCode_GenericBoss_RangedAttack::SetThreeDirectionalAim(MXAnimTask* task)
{
    auto* aimed = dynamic_cast<MXAnimTask_3Directional*>(task);
    if (!aimed || m_mapShooterAngles.empty() || !m_pPosition)
        return;
    // The animation has one aim, so the angle of the first shooter stands for all of them.
    aimed->SetAim(m_mapShooterAngles.front().second, m_pPosition->m_mRotation.GetRow(0).x > 0.0f);
}

void GHAnimStateCode_GenericBoss_RangedAttack::Update(float dt, MXAnimGraph* graph, MXActorEntry*)
{
    if (!Bound() || !m_pActorCode->m_pCurrentRangedWeapon)
        return;
    GHActorCode_GenericBoss& boss = *m_pActorCode;
    m_fStateTime += dt;
    m_fPhaseTime += dt;
    // Without a target the attack is given up at once, in whatever phase it is.
    if (!boss.GetAttackTarget())
        return EndAttack();
    if (Falls())
    {
        m_pMotion->m_vVelocity.z -= dt * BossGravity();
        return GoTo(GHBossState::Fall());
    }
    if (!graph && GetAnimState())
        graph = GetAnimState()->GetAnimGraph();
    if (graph)
        SetThreeDirectionalAim(graph->GetCurrentTask());
    // Both are asked, so a salvo that has begun is still handled as one if the current weapon
    // changes.
    if (!(m_bSalvoActive || IsSalvo()))
    {
        if (m_ePhase == ATTACK_COMMITTED)
        {
            m_bRetargetSalvo = false;
            m_fCommittedTimer -= dt;
            if (m_fCommittedTimer <= 0.0f)
                return SetPhase(ATTACK_RECOVERY, true);
        }
        FaceAndMove(false);
        // The shooters are tried on each update of the phase; the result of ShootPattern tells
        // whether a shot was actually made.
        if (m_ePhase == ATTACK_COMMITTED)
            for (GHActorComponent_ProjectileShooter* shooter : boss.m_apCurrentShooters)
                FireShooter(*shooter);
        return;
    }
    FaceAndMove(true);
    if (!m_bSalvoActive || boss.m_apCurrentShooters.empty())
        return;
    bool fired = false;
    GHProjectData_ShotPattern* pattern = boss.m_pCurrentRangedWeapon->m_pShotPattern;
    for (GHActorComponent_ProjectileShooter* shooter : boss.m_apCurrentShooters)
    {
        if (!shooter->CanShoot(pattern))
            continue;
        // Aiming can end the attack when the target is no longer in front. Returning here keeps
        // the rest of the loop from firing in a state that is being left.
        if (!AimShooter(*shooter))
            return; // the attack ended
        // FireShooter stands on the left of the "or" so that it runs for each shooter. The other
        // way round, the first shot would keep the rest from firing.
        fired = FireShooter(*shooter) || fired;
    }
    // A volley restarts the committed phase together with its task, however many shooters took
    // part in it.
    if (fired)
        SetPhase(ATTACK_COMMITTED, true);
    // Holds the aim for the rest of the salvo, unless the body asks for a new aim with each shot.
    m_bRetargetSalvo = false;
}

void GHAnimStateCode_GenericBoss_RangedAttack::OnTaskFinished(MXAnimTask*)
{
    if (!Bound())
        return;
    if (m_ePhase == ATTACK_RECOVERY)
        return EndAttack();
    GHActorCode_GenericBoss& boss = *m_pActorCode;
    if ((m_ePhase == ATTACK_IMINNENT || m_ePhase == ATTACK_COMMITTED) && m_bSalvoActive &&
        !boss.m_apCurrentShooters.empty() && boss.m_pCurrentRangedWeapon)
    {
        bool finished = true;
        // The call comes first in the "and" so that each shooter is asked even after one has
        // answered no.
        for (GHActorComponent_ProjectileShooter* shooter : boss.m_apCurrentShooters)
            finished = shooter->FinishedSalvo(boss.m_pCurrentRangedWeapon->m_pShotPattern) && finished;
        // While shots remain the attack goes back to the imminent phase for the next volley; when
        // all shooters are done it moves on to the recovery.
        return SetPhase(finished ? ATTACK_RECOVERY : ATTACK_IMINNENT, true);
    }
    SetPhase(static_cast<eGHAttackPhase>(m_ePhase + 1), true);
}

bool GHAnimStateCode_GenericBoss_RangedAttack::AllowStateChange(MXAnimState*)
{
    const GHMobComponent_Weapon* weapon = m_pActorCode ? m_pActorCode->m_pCurrentRangedWeapon : nullptr;
    // A salvo that is broken off still starts the fire delay of its shooters, so leaving and
    // coming back does not skip the wait.
    if (m_bSalvoActive && weapon && weapon->m_pShotPattern)
        for (GHActorComponent_ProjectileShooter* shooter : m_pActorCode->m_apCurrentShooters)
            shooter->StartSalvoFireDelay(weapon->m_pShotPattern);
    m_bSalvoActive = false;
    return true;
}

bool GHAnimStateCode_GenericBoss_RangedAttack::AimShooter(GHActorComponent_ProjectileShooter& shooter)
{
    GHActorCode_GenericBoss& boss = *m_pActorCode;
    // Keeping the old angle counts as success, so the caller goes on to fire.
    if (!boss.m_pBody->m_bRangedSalvoRetargetsAttack && !m_bRetargetSalvo)
        return true;
    const GHMobComponent_Weapon& weapon = *boss.m_pCurrentRangedWeapon;
    if (weapon.m_bMustFaceTarget && !boss.IsAttackTargetInFront())
    {
        EndAttack();
        return false;
    }
    // The boss's own position is the starting value, which GetMuzzlePosition can replace with the
    // real muzzle.
    MXVector3 muzzle = m_pPosition->m_vPosition;
    shooter.GetMuzzlePosition(muzzle, weapon.m_pShotPattern, false);
    const MXVector3 d = BossNormalised(TargetPosition() - muzzle);
    const MXVector3 forward = m_pPosition->m_mRotation.GetRow(0);
    const float fx = forward.x;
    const float fz = forward.z;
    // The signed angle from the facing to the target in the X-Z plane, in degrees. Facing (1, 0)
    // with the target at (0, 1) gives atan2(1, 0), which is 90.
    const float relative = std::atan2(fx * d.z - fz * d.x, fx * d.x + fz * d.z) * kBossToDegrees;
    GHAimTurretHelper limits;
    limits.m_fMinAngle = weapon.m_fMinFireAngle;
    limits.m_fMaxAngle = weapon.m_fMaxFireAngle;
    // The limits apply to the angle relative to the facing, so they turn with the boss.
    const float r = limits.ClampToLimits(relative) * kBossToRadians;
    // Adds the limited angle to the facing and gives the result as a world angle. Facing (-1, 0)
    // with 30 degrees leads to atan2(-0.5, -0.866), which is -150.
    ShooterAngle(&shooter) =
        std::atan2(fx * std::sin(r) + fz * std::cos(r), fx * std::cos(r) - fz * std::sin(r)) * kBossToDegrees;
    return true;
}

bool GHAnimStateCode_GenericBoss_RangedAttack::FireShooter(GHActorComponent_ProjectileShooter& shooter)
{
    tShotPatternRequest request;
    request.m_pPattern = m_pActorCode->m_pCurrentRangedWeapon->m_pShotPattern;
    request.m_vOrigin = m_pPosition->m_vPosition;
    request.m_fAngle = ShooterAngle(&shooter);
    request.m_bUsePlayer = true;
    // The missing pattern is tested first, so the shooter is not called without one.
    const bool fired = request.m_pPattern && shooter.ShootPattern(request);
    // The effect belongs to a shot that was made; a refused one stays without it.
    if (fired && m_pEffectsComponent)
        if (const MXProjectData_Core_Raw_Effect* effect =
                GHGetGenericBossEffect(GENERICBOSS_EFFECT_RANGEDATTACK))
            m_pEffectsComponent->PlayEffectAtPosition(m_pPosition->m_vPosition, effect, MXMatrix3x3(), true);
    return fired;
}

void GHDeclareGenericBossAnimStateCodes()
{
    // The boss class comes first because the states bind a member to it by name. The returned
    // types are not used: the calls are made so that the types exist. A new state has to be added
    // to this list too.
    GHActorCode_GenericBoss::GetStaticType();
    GHAnimStateCode_GenericBoss_Idle::GetStaticType();
    GHAnimStateCode_GenericBoss_Fall::GetStaticType();
    GHAnimStateCode_GenericBoss_AnimatedTurn::GetStaticType();
    GHAnimStateCode_GenericBoss_Move::GetStaticType();
    GHAnimStateCode_GenericBoss_Die::GetStaticType();
    GHAnimStateCode_GenericBoss_MeleeAttack::GetStaticType();
    GHAnimStateCode_GenericBoss_ChargeAttack::GetStaticType();
    GHAnimStateCode_GenericBoss_RangedAttack::GetStaticType();
}
