/*
 * Declares the turret animation states with their members and moves an activated turret on to
 * idle. The three stationary turret states share one declaration helper, since they bind the same
 * two members. GHAnimStateCode_Turret_Idle is set up separately because it belongs to a mob and
 * also needs motion. GHDeclareTurretAnimStateCodes requests them all in one call.
 */
#include "animstatecode/turret/GHAnimStateCode_Turret.h"

#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectedClassType.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_GenericMob.h"
#include "actorcode/GHActorCode_StationaryTurret.h"
#include "actorcomponents/MXActorComponent_AnimationGraph.h"
#include "actorcomponents/MXActorComponent_Motion.h"
#include "codelib/GHReflection.h"

#define GH_IMPLEMENT_TURRET_STATE(Class) MX_IMPLEMENT_REFLECTED_CLASS_TYPE(Class, "MXAnimStateCode")

namespace
{
// A template, because each state has a declaration type of its own while the member names are the
// same in all three.
template <typename T> void GHDeclareStationaryTurretStateMembers(MXReflectedTypeDeclaration<T>& declaration)
{
    declaration.template TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    // The turret member binds by class name: the turret's class must be known by then.
    GHActorCode_StationaryTurret::GetStaticType();
    MX_MEMBER(declaration, m_pActorCode).template With<MXAttribute_XRef>();
    MX_MEMBER(declaration, m_pPosition).template With<MXAttribute_XRef>();
}
} // namespace

GH_IMPLEMENT_TURRET_STATE(GHAnimStateCode_StationaryTurret_Inactive)
GH_IMPLEMENT_REFLECTED_TYPE(GHAnimStateCode_StationaryTurret_Inactive, declaration)
{
    GHDeclareStationaryTurretStateMembers(declaration);
}

GH_IMPLEMENT_TURRET_STATE(GHAnimStateCode_StationaryTurret_Activate)
GH_IMPLEMENT_REFLECTED_TYPE(GHAnimStateCode_StationaryTurret_Activate, declaration)
{
    GHDeclareStationaryTurretStateMembers(declaration);
}

// The end of the activation task is what leads to the idle state. The graph is reached through the
// turret's actor, and a missing link anywhere on the way leaves the turret in its current state.
void GHAnimStateCode_StationaryTurret_Activate::OnTaskFinished(MXAnimTask*)
{
    MXActorEntry* actor = m_pActorCode ? m_pActorCode->GetActorEntry() : nullptr;
    auto* component = actor ? actor->GetComponent<MXActorComponent_AnimationGraph>() : nullptr;
    if (MXAnimGraph* graph = component ? component->GetGraph() : nullptr)
        graph->SwitchToStateByType(GHAnimStateCode_StationaryTurret_Idle::GetReflectedDataType(), true);
}

GH_IMPLEMENT_TURRET_STATE(GHAnimStateCode_StationaryTurret_Idle)
GH_IMPLEMENT_REFLECTED_TYPE(GHAnimStateCode_StationaryTurret_Idle, declaration)
{
    GHDeclareStationaryTurretStateMembers(declaration);
}

GH_IMPLEMENT_TURRET_STATE(GHAnimStateCode_Turret_Idle)
GH_IMPLEMENT_REFLECTED_TYPE(GHAnimStateCode_Turret_Idle, declaration)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    // The member is again called m_pActorCode but refers to the generic mob here, so this is the
    // class that must be known first.
    GHActorCode_GenericMob::GetStaticType();
    MX_MEMBER(declaration, m_pActorCode).With<MXAttribute_XRef>();
    MX_MEMBER(declaration, m_pPosition).With<MXAttribute_XRef>();
    MX_MEMBER(declaration, m_pMotion).With<MXAttribute_XRef>();
}

// The turret class is requested before the states that bind to it. Each state's declaration
// requests its class as well, so a state asked for alone still works.
void GHDeclareTurretAnimStateCodes()
{
    GHActorCode_StationaryTurret::GetStaticType();
    GHAnimStateCode_StationaryTurret_Inactive::GetStaticType();
    GHAnimStateCode_StationaryTurret_Activate::GetStaticType();
    GHAnimStateCode_StationaryTurret_Idle::GetStaticType();
    GHAnimStateCode_Turret_Idle::GetStaticType();
}
