/*
 * Keeps the hero hanging below a moving drag target until the drag timer runs out, then releases
 * him with a hop into the fall loop. Update turns the distance to the hanging point into a
 * velocity and leaves the moving to the motion component. When the animation task ends, a new one
 * is spawned and played, and input handling keeps the weapons updated during the ride.
 */
#include "Animation/MXAnimTask.h"
#include "Animation/MXAnimTask_Directional.h"
#include "Animation/MXAnimationDefinition.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectedClassType.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/MXActorComponent_Motion.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "animstatecode/hero/GHAnimStateCode_Hero.h"
#include "codelib/GHReflection.h"

MX_IMPLEMENT_REFLECTED_CLASS_TYPE(GHAnimStateCode_Hero_TaxiDrag, "MXAnimStateCode")
GH_IMPLEMENT_REFLECTED_TYPE(GHAnimStateCode_Hero_TaxiDrag, declaration)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    GHHeroAnimHost::GetStaticType();
    MX_MEMBER(declaration, m_pMotion).With<MXAttribute_XRef>();
    MX_MEMBER(declaration, m_pPosition).With<MXAttribute_XRef>();
    MX_MEMBER(declaration, m_pHeroCode).With<MXAttribute_XRef>();
}

MXAnimTask* GHAnimStateCode_Hero_TaxiDrag::OnEnter(MXAnimState*, MXAnimTask* entryTask)
{
    if (m_pHeroCode)
        m_pHeroCode->UpdateAnimTaskParameters(entryTask, false);
    ApplyDropThroughBoost();
    return nullptr;
}

void GHAnimStateCode_Hero_TaxiDrag::Update(float dt, MXAnimGraph* graph, MXActorEntry* entry)
{
    if (MotionSkips() || !m_pHeroCode)
        return;
    if (!(m_pHeroCode->GetDragTimer() > 0.0f))
    {
        // The old velocity is replaced, not added to, so the speed of the ride is not carried into
        // the fall.
        m_pMotion->m_vVelocity = MXVector3(0.0f, 0.0f, kReleaseHopSpeed);
        GoTo<GHAnimStateCode_Hero_FallLoop>();
        return;
    }
    // Carried by the rocket: the rocket moves it. A frame without time has no speed to place it with.
    if ((entry && entry->m_pParent) || !(dt > 0.0f) || !m_pMotion->m_pPositionComponent)
        return;
    const MXVector3 hang = m_pHeroCode->GetDragTarget() - MXVector3(0.0f, 0.0f, kHangBelowTarget);
    // Distance over time gives the speed that closes the gap within this frame: 30 units at a dt
    // of 0.02 make 1500 units per second. This is why a dt of 0 has to leave earlier.
    m_pMotion->m_vVelocity = (hang - m_pMotion->m_pPositionComponent->m_vPosition) * (1.0f / dt);
    m_pHeroCode->UpdateFacing(dt);
    if (graph)
        m_pHeroCode->UpdateAnimTaskParameters(graph->GetCurrentTask(), false);
}

void GHAnimStateCode_Hero_TaxiDrag::OnTaskFinished(MXAnimTask*)
{
    // The drag loops.
    MXAnimState* state = GetAnimState();
    MXAnimTask* task =
        state ? state->SpawnTask(0, *MXAnimTask_Base1Layered3Directional::GetStaticType(), 0.0f, false, 1.0f)
              : nullptr;
    if (!task)
        return;
    float blend = task->GetBlendTime();
    // A blend time of -1 means that the task brings none of its own. The state's default is used
    // then, or 0 without state data.
    if (blend == -1.0f)
    {
        const MXProjectData_Core_Raw_AnimationState* data = state->GetStateData();
        blend = data ? data->m_fDefaultBlendTime : 0.0f;
    }
    state->GetAnimGraph()->PlayTask(task, blend);
}

bool GHAnimStateCode_Hero_TaxiDrag::HandleInput(MXInputState*)
{
    if (m_pHeroCode)
        m_pHeroCode->UpdateWeapons();
    return false;
}
