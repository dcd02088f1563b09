#include "animstatecode/genericmob/GHGenericMobStateSupport.h"

#include "Animation/MXAnimTask.h"
#include "Foundation/MXRandom.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/GHNavigation.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actortrigger/MXActorTrigger_WorldGeomContact.h"

#include <algorithm>
#include <cmath>

namespace
{
// Jumps and climbs turn a hit stun into a stagger: the mob cannot freeze in the air.
void ReactInTheAir(GHAnimStateCode_GenericMobBase& state, void* payload, MXReflectedDataType* payloadType)
{
    if (!state.m_pActorCode)
        return;
    MXReflectedDataType* reaction = state.m_pActorCode->GetDamageReactionState(payload, payloadType);
    if (reaction == GHMobState::HitStun())
        reaction = GHMobState::Stagger();
    if (reaction && state.GetAnimState())
        state.GetAnimState()->GoToState(reaction);
}

void PlaceMob(MXActorComponent_Motion& motion, MXActorComponent_Object3D& position, const MXVector3& point)
{
    position.m_vPosition = point;
    if (MXPhysicsCharacterController* controller = motion.GetCharacterController())
        controller->Move(point, false, 0, motion.m_uiQueryGroupMask, false);
}
} // namespace

// ---- pre-jump and post-jump ------------------------------------------------------------------------

GH_IMPLEMENT_MOB_STATE(GHAnimStateCode_GenericMob_PreJump)
GH_IMPLEMENT_REFLECTED_TYPE(GHAnimStateCode_GenericMob_PreJump, declaration)
{
    GHDeclareMobStateMembers(declaration);
}

void GHAnimStateCode_GenericMob_PreJump::OnTaskFinished(MXAnimTask*)
{
    GoTo(GHMobState::Jump());
}

GH_IMPLEMENT_MOB_STATE(GHAnimStateCode_GenericMob_PostJump)
GH_IMPLEMENT_REFLECTED_TYPE(GHAnimStateCode_GenericMob_PostJump, declaration)
{
    GHDeclareMobStateMembers(declaration);
}

void GHAnimStateCode_GenericMob_PostJump::OnTaskFinished(MXAnimTask*)
{
    GoTo(GHMobState::Idle());
}

// ---- jump ------------------------------------------------------------------------------------------

GH_IMPLEMENT_MOB_STATE(GHAnimStateCode_GenericMob_Jump)
GH_IMPLEMENT_REFLECTED_TYPE(GHAnimStateCode_GenericMob_Jump, declaration)
{
    GHDeclareMobStateMembers(declaration);
    MX_MEMBER(declaration, m_bHasStartAndLandAnims);
}

MXVector3 GHAnimStateCode_GenericMob_Jump::CalculateJumpVelocity(MXVector3 start, MXVector3 end,
                                                                 float flightTime)
{
    const float dx = end.x - start.x;
    const float dy = end.y - start.y;
    const float distance = std::sqrt(dx * dx + dy * dy);
    const float ux = distance > 0.0f ? dx / distance : 0.0f;
    const float uy = distance > 0.0f ? dy / distance : 0.0f;
    return MXVector3(distance / flightTime * ux, distance / flightTime * uy,
                     GHMobGravity() * 0.5f * flightTime + (end.z - start.z) / flightTime);
}

MXAnimTask* GHAnimStateCode_GenericMob_Jump::OnEnter(MXAnimState*, MXAnimTask*)
{
    if (!Bound())
        return nullptr;
    GHActorCode_GenericMob& mob = *m_pActorCode;
    m_uiSavedQueryMask = m_pMotion->m_uiQueryGroupMask;
    m_pMotion->m_bRaycastControllerFollowGround = false;
    m_pMotion->m_bRaycastControllerSnapToGround = false;
    m_fElapsed = 0.0f;

    m_vStart = m_pPosition->m_vPosition;
    m_vLanding = mob.m_vMoveGoal;
    const float r = MXRandomGeneratorCRT::GetProgramInstance().GetRandom(0.0f, 50.0f) + 50.0f;
    if (const GHActorComponent_NavConnector* landing = mob.m_pPathConnectorAfter)
    {
        if (landing->m_iKind == GHActorComponent_NavConnector::KIND_LEDGE_NEG_X)
            m_vLanding.x += r;
        else if (landing->m_iKind == GHActorComponent_NavConnector::KIND_LEDGE_POS_X)
            m_vLanding.x -= r;
        else if (landing->m_iKind == GHActorComponent_NavConnector::KIND_OTHER)
            m_vLanding.x += MXRandomGeneratorCRT::GetProgramInstance().GetRandom(-2.0f * r, 2.0f * r);
    }
    // A spread that would land the mob beyond its ground (near a lip, the spread reaches into the gap) lands
    // it on the goal itself.
    MXPhysicsRaycastHit ground;
    if (!GHMobRay(*m_pMotion, m_vLanding + MXVector3(0.0f, 0.0f, 50.0f), MXVector3(0.0f, 0.0f, -1.0f), 200.0f,
                  ground))
        m_vLanding = mob.m_vMoveGoal;
    const MXVector3 d = m_vLanding - m_vStart;
    if (mob.m_pBody->m_bCanTurn)
        Face(d.x);
    m_iJumpKind = std::fabs(d.z) < 100.0f ? 0 : (d.z < 0.0f ? 2 : 1);

    // The jump lasts its walking time over the speed multiplier, whatever its height. A mob that cannot
    // move (speed 0) or a jump of no length keeps factor 1 rather than hanging in the air for ever.
    const float distance = d.Length();
    const float speed = mob.GetMoveSpeed();
    const float factor = speed > 0.0f && distance > 0.0f
                             ? mob.m_pBody->m_fJumpSpeedMult * m_fFlightTime / (distance / speed)
                             : 1.0f;
    mob.m_fJumpFactor = std::isfinite(factor) && factor > 0.0f ? factor : 1.0f;
    m_vJumpVelocity = CalculateJumpVelocity(m_vStart, m_vLanding, m_fFlightTime);
    MXAnimState* state = GetAnimState();
    return state ? state->SpawnTask(m_iJumpKind, *MXAnimTask_Simple::GetStaticType(), 0.0f, false, 1.0f)
                 : nullptr;
}

void GHAnimStateCode_GenericMob_Jump::Update(float dt, MXAnimGraph* graph, MXActorEntry*)
{
    if (!Bound())
        return;
    if (graph && dynamic_cast<MXAnimTask_Simple*>(graph->GetCurrentTask()))
    {
        GHActorCode_GenericMob& mob = *m_pActorCode;
        m_fElapsed = std::min(m_fElapsed + dt * mob.m_fJumpFactor, m_fFlightTime);
        const float t = m_fElapsed;
        MXVector3 point = m_pPosition->m_vPosition;
        point.x = m_vJumpVelocity.x * t + m_vStart.x;
        point.z = m_vJumpVelocity.z * t + m_vStart.z - GHMobGravity() * 0.5f * t * t;
        if (m_fElapsed >= m_fFlightTime)
        {
            MXActorEntry* entry = mob.GetActorEntry();
            if (auto* navigation = entry ? entry->GetComponent<GHActorComponent_Navigation>() : nullptr)
                navigation->SetCurrentSpace(
                    mob.m_pPathConnectorAfter ? mob.m_pPathConnectorAfter->m_pOwnerSpace : nullptr);
            point = m_vLanding;
            PlaceMob(*m_pMotion, *m_pPosition, point);
            MXReflectedDataType* postJump = GHMobState::PostJump();
            GoTo(graph->FindStateByType(postJump) ? postJump : GHMobState::Idle());
        }
        else
            PlaceMob(*m_pMotion, *m_pPosition, point);
    }
    m_pMotion->m_vVelocity = MXVector3();
}

void GHAnimStateCode_GenericMob_Jump::OnTaskFinished(MXAnimTask*)
{
    if (m_iJumpKind == 2)
        return;
    // The level or rising clip ended before the landing: the falling clip takes over.
    if (MXAnimState* state = GetAnimState())
        PlayTaskWithOwnBlend(state->SpawnTask(2, nullptr, 0.0f, false, 1.0f));
}

bool GHAnimStateCode_GenericMob_Jump::AllowStateChange(MXAnimState*)
{
    if (m_pMotion)
    {
        m_pMotion->m_uiQueryGroupMask = m_uiSavedQueryMask;
        m_pMotion->m_bRaycastControllerFollowGround = true;
        m_pMotion->m_bRaycastControllerSnapToGround = true;
    }
    if (m_pActorCode)
    {
        m_pActorCode->m_bJumpPending = false;
        m_pActorCode->m_fJumpFactor = 1.0f;
    }
    return true;
}

void GHAnimStateCode_GenericMob_Jump::HandleTrigger(void* payload, MXReflectedDataType* payloadType)
{
    ReactInTheAir(*this, payload, payloadType);
}

// ---- fall ------------------------------------------------------------------------------------------

GH_IMPLEMENT_MOB_STATE(GHAnimStateCode_GenericMob_Fall)
GH_IMPLEMENT_REFLECTED_TYPE(GHAnimStateCode_GenericMob_Fall, declaration)
{
    GHDeclareMobStateMembers(declaration);
}

MXAnimTask* GHAnimStateCode_GenericMob_Fall::OnEnter(MXAnimState*, MXAnimTask*)
{
    if (m_pMotion)
        m_pMotion->m_bRaycastControllerSnapToGround = false;
    return nullptr;
}

void GHAnimStateCode_GenericMob_Fall::Update(float dt, MXAnimGraph* graph, MXActorEntry*)
{
    if (!m_pMotion)
        return;
    MXVector3& velocity = m_pMotion->m_vVelocity;
    velocity.z -= dt * GHMobGravity();
    if (!m_pMotion->m_bOnGround)
        return;
    velocity.z = 0.0f;
    MXReflectedDataType* postJump = GHMobState::PostJump();
    if (graph && graph->FindStateByType(postJump))
    {
        velocity.x = 0.0f;
        return GoTo(postJump);
    }
    GoTo(GHMobState::Idle());
}

bool GHAnimStateCode_GenericMob_Fall::AllowStateChange(MXAnimState*)
{
    if (m_pMotion)
        m_pMotion->m_bRaycastControllerSnapToGround = true;
    MXActorEntry* entry = m_pActorCode ? m_pActorCode->GetActorEntry() : nullptr;
    if (auto* navigation = entry ? entry->GetComponent<GHActorComponent_Navigation>() : nullptr)
        navigation->SetCurrentSpace(nullptr);
    return true;
}

void GHAnimStateCode_GenericMob_Fall::HandleTrigger(void* payload, MXReflectedDataType* payloadType)
{
    if (payloadType == MXActorTrigger_WorldGeomContact_Payload::GetReflectedDataType() && payload &&
        m_pMotion && m_pPosition)
    {
        const auto& contact = *static_cast<const MXActorTrigger_WorldGeomContact_Payload*>(payload);
        if (!contact.m_aContactPoints.empty())
        {
            const tPhysicsControllerContact& first = contact.m_aContactPoints.front();
            const float radius = m_pMotion->m_fCharacterControllerCapsuleRadius;
            const MXVector3 centre =
                m_pPosition->m_vPosition +
                MXVector3(0.0f, 0.0f, 0.5f * m_pMotion->m_fCharacterControllerCapsuleHeight);
            if ((centre - first.m_vPosition).Length() < radius)
                m_pPosition->m_vPosition = first.m_vPosition + first.m_vNormal * radius;
        }
    }
    GHAnimStateCode_GenericMobBase::HandleTrigger(payload, payloadType);
}

// ---- climb ledge -----------------------------------------------------------------------------------

GH_IMPLEMENT_MOB_STATE(GHAnimStateCode_GenericMob_ClimbLedge)
GH_IMPLEMENT_REFLECTED_TYPE(GHAnimStateCode_GenericMob_ClimbLedge, declaration)
{
    GHDeclareMobStateMembers(declaration);
}

MXAnimTask* GHAnimStateCode_GenericMob_ClimbLedge::OnEnter(MXAnimState*, MXAnimTask*)
{
    if (!m_pMotion || !m_pPosition || !m_pActorCode)
        return nullptr;
    // The climb passes through the ledge's edge: nothing may stop it. The filter comes back on leaving.
    m_uiSavedQueryMask = m_pMotion->m_uiQueryGroupMask;
    m_pMotion->m_uiQueryGroupMask = 0;
    m_pMotion->m_bRaycastControllerFollowGround = false;
    m_vStart = m_pPosition->m_vPosition;
    m_vLedge = m_pActorCode->m_vMoveGoal;
    return nullptr;
}

void GHAnimStateCode_GenericMob_ClimbLedge::Update(float, MXAnimGraph* graph, MXActorEntry*)
{
    if (!m_pMotion || !m_pPosition)
        return;
    if (graph && dynamic_cast<MXAnimTask_Simple*>(graph->GetCurrentTask()))
        PlaceMob(*m_pMotion, *m_pPosition, m_vLedge);
    m_pMotion->m_vVelocity = MXVector3();
}

void GHAnimStateCode_GenericMob_ClimbLedge::OnTaskFinished(MXAnimTask*)
{
    GoTo(GHMobState::Idle());
}

bool GHAnimStateCode_GenericMob_ClimbLedge::AllowStateChange(MXAnimState*)
{
    if (m_pMotion)
    {
        // A climb the graph starts in was entered before the mob's set-up gave the motion its filter: a
        // filter set since is the mob's own, and the one saved before it is stale.
        if (m_pMotion->m_uiQueryGroupMask == 0)
            m_pMotion->m_uiQueryGroupMask = m_uiSavedQueryMask;
        m_pMotion->m_bRaycastControllerFollowGround = true;
    }
    if (m_pActorCode)
        m_pActorCode->m_bJumpPending = false;
    return true;
}

void GHAnimStateCode_GenericMob_ClimbLedge::HandleTrigger(void* payload, MXReflectedDataType* payloadType)
{
    ReactInTheAir(*this, payload, payloadType);
}

// ---- launch ----------------------------------------------------------------------------------------

GH_IMPLEMENT_MOB_STATE(GHAnimStateCode_GenericMob_Launch)
GH_IMPLEMENT_REFLECTED_TYPE(GHAnimStateCode_GenericMob_Launch, declaration)
{
    GHDeclareMobStateMembers(declaration);
}

void GHAnimStateCode_GenericMob_Launch::HandleTrigger(void* payload, MXReflectedDataType* payloadType)
{
    if (!m_pActorCode)
        return;
    MXReflectedDataType* reaction = m_pActorCode->GetDamageReactionState(payload, payloadType);
    if (reaction != GHMobState::HitStun())
        GoTo(reaction);
}
