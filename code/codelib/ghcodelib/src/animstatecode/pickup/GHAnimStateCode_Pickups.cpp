/*
 * Drives the animation states of pickup actors. On entry, a dispenser or prisoner whose pickup may
 * despawn is queued for destruction, while a dispenser that stays drops its physics and map marker
 * and plays a second task. The jackpod's fall shows its mesh on an update and needs that second
 * task to go on. The states share the base class's helpers for spawning the task and removing the
 * actor.
 */
#include "animstatecode/pickup/GHAnimStateCode_Pickups.h"

#include "Animation/MXAnimTask.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectedClassType.h"
#include "actor/MXActorEntry.h"
#include "actorcode/interactable/GHActorCode_ItemPickup.h"
#include "actorcomponents/GHMissionComponents.h"
#include "actorcomponents/MXActorComponent_MeshShape.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actorcomponents/MXActorComponent_Physics.h"
#include "codelib/GHWorldAccess.h"
#include "world/MXWorld.h"

namespace
{
#define GH_IMPLEMENT_PICKUP_STATE(Class) MX_IMPLEMENT_REFLECTED_CLASS_TYPE(Class, "MXAnimStateCode")

// The template keyword is needed because the type of declaration depends on T. With pickup false
// only the position is bound, as for the jackpod.
template <typename T> void DeclarePickupStateMembers(MXReflectedTypeDeclaration<T>& declaration, bool pickup)
{
    declaration.template TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    if (pickup)
    {
        // Binds by class name: the pickup's class must be known by then.
        GHActorCode_ItemPickup::GetStaticType();
        MX_MEMBER(declaration, m_pPickup).template With<MXAttribute_XRef>();
    }
    MX_MEMBER(declaration, m_pPosition).template With<MXAttribute_XRef>();
}

// The pickup's actor comes first. The position component is the fallback for states that bind no
// pickup.
MXActorEntry* GHStateActor(const GHActorCode_ItemPickup* pickup, const MXActorComponent_Object3D* position)
{
    if (pickup && pickup->GetActorEntry())
        return pickup->GetActorEntry();
    return position ? position->GetActorEntry() : nullptr;
}
} // namespace

MXAnimTask* GHAnimStateCode_PickupBase::SpawnSecondTask() const
{
    MXAnimState* state = GetAnimState();
    return state ? state->SpawnTask(1, nullptr, 0.0f, false, 0.0f) : nullptr;
}

// The destruction is only queued, so the actor and this state still exist when the call returns.
void GHAnimStateCode_PickupBase::RemoveActor() const
{
    MXActorEntry* actor = GHStateActor(m_pPickup, m_pPosition);
    if (MXWorld* world = actor ? GHGetActorWorld(actor) : nullptr)
        world->QueueActorDestruction(actor);
}

GH_IMPLEMENT_PICKUP_STATE(GHAnimStateCode_Dispensor_Idle)
GH_IMPLEMENT_REFLECTED_TYPE(GHAnimStateCode_Dispensor_Idle, declaration)
{
    DeclarePickupStateMembers(declaration, true);
}

GH_IMPLEMENT_PICKUP_STATE(GHAnimStateCode_Dispensor_Active)
GH_IMPLEMENT_REFLECTED_TYPE(GHAnimStateCode_Dispensor_Active, declaration)
{
    DeclarePickupStateMembers(declaration, true);
}

MXAnimTask* GHAnimStateCode_Dispensor_Active::OnEnter(MXAnimState*, MXAnimTask*)
{
    // Entering again while the dispenser is opening or being removed does nothing, so physics,
    // marker and task are handled once.
    if (!m_pPickup || m_uiPhase == kOpening || m_uiPhase == kRemoving)
        return nullptr;
    m_uiPhase = kEntered;
    if (!m_pPickup->m_bDoNotDespawnWhenPicked)
    {
        // The phase is set before the actor is queued. Should the state be entered again before
        // the actor is gone, the test at the top stops it.
        m_uiPhase = kRemoving;
        RemoveActor();
        return nullptr;
    }
    m_uiPhase = kOpening;
    MXActorEntry* actor = m_pPickup->GetActorEntry();
    if (m_pPickup->m_bDisablePhysicsWhenPicked && actor)
        if (auto* physics = actor->GetComponent<MXActorComponent_Physics>())
            physics->RemovePhysicsActor();
    // A used-up dispenser that stays in the level offers nothing more: hidden, its marker is not shown
    // again the next time it is in view.
    if (auto* marker = actor ? actor->GetComponent<GHActorComponent_ShowOnMinimap>() : nullptr)
        if (marker->IsOnMinimap())
        {
            marker->m_bVisible = false;
            marker->RemoveFromMinimap();
        }
    return SpawnSecondTask();
}

GH_IMPLEMENT_PICKUP_STATE(GHAnimStateCode_Prisoner_Caged)
GH_IMPLEMENT_REFLECTED_TYPE(GHAnimStateCode_Prisoner_Caged, declaration)
{
    DeclarePickupStateMembers(declaration, true);
}

GH_IMPLEMENT_PICKUP_STATE(GHAnimStateCode_Prisoner_Escape)
GH_IMPLEMENT_REFLECTED_TYPE(GHAnimStateCode_Prisoner_Escape, declaration)
{
    DeclarePickupStateMembers(declaration, true);
}

// A prisoner who may despawn is removed at once on entry; one marked to stay is left to the
// state's own animation.
MXAnimTask* GHAnimStateCode_Prisoner_Escape::OnEnter(MXAnimState*, MXAnimTask*)
{
    if (m_pPickup && !m_pPickup->m_bDoNotDespawnWhenPicked)
        RemoveActor();
    return nullptr;
}

GH_IMPLEMENT_PICKUP_STATE(GHAnimStateCode_Jackpod_Fall)
GH_IMPLEMENT_REFLECTED_TYPE(GHAnimStateCode_Jackpod_Fall, declaration)
{
    DeclarePickupStateMembers(declaration, false);
}

void GHAnimStateCode_Jackpod_Fall::Update(float, MXAnimGraph*, MXActorEntry*)
{
    if (!m_bShowMesh || !m_pPosition)
        return;
    MXActorEntry* actor = m_pPosition->GetActorEntry();
    auto* mesh = actor ? actor->GetComponent<MXActorComponent_MeshShape>() : nullptr;
    if (mesh && mesh->GetPawn())
        mesh->GetPawn()->m_ulViewMask = ~0u;
    // Cleared even when no mesh or pawn was found, so showing the mesh is tried only once.
    m_bShowMesh = false;
}

MXAnimTask* GHAnimStateCode_Jackpod_Fall::OnEnter(MXAnimState*, MXAnimTask*)
{
    if (!m_pPosition)
        return nullptr;
    MXAnimTask* task = SpawnSecondTask();
    // Without a second task there is nothing to play the fall, so the pod is removed instead of
    // being left in the level.
    if (!task)
        RemoveActor();
    return task;
}
