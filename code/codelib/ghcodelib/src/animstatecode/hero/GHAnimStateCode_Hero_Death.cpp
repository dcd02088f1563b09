// The fallen hero's states: Die (the ragdoll, then the hidden body at the leader) and Revival (the drop pod).
#include "animstatecode/hero/GHAnimStateCode_Hero.h"

#include "Animation/MXAnimTask_Ragdoll.h"
#include "Geometry/MXQuaternion.h"
#include "Physics/MXPhysicsInterface.h"
#include "Physics/MXPhysicsRagdoll.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectedClassType.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/GHActorComponent_HeroEquipment.h"
#include "actorcomponents/MXActorComponent_MeshShape.h"
#include "actorcomponents/MXActorComponent_Motion.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actorcomponents/MXActorComponent_Ragdoll.h"
#include "actorcomponents/MXActorComponent_TriggerShape.h"
#include "codelib/GHReflection.h"
#include "codelib/GHWorldAccess.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "projectdata/GHTags.h"
#include "session/GHGameSession.h"
#include "world/MXWorld.h"

#include <algorithm>

namespace
{
// The leader's transform, unless there is no leader, it is this actor or it has none.
MXActorComponent_Object3D* GHLeaderTransform(const MXActorEntry* self)
{
    // Each link may be missing: no session, no leader, or a leader without the component all give
    // null, so callers need just one null check.
    GHGameSession* session = GHGameSession::GetInstance();
    MXActorEntry* leader = session ? session->GetLeaderPlayer() : nullptr;
    if (!leader || leader == self)
        return nullptr;
    return leader->GetComponent<MXActorComponent_Object3D>();
}

// Goop ends at once, and no dash waits.
void GHEndSlowAndDash(GHHeroAnimHost& hero)
{
    // The time left is passed as the step itself: with 1.5 seconds of goop left, the slow timers
    // are advanced by 1.5 instead of by one frame.
    if (const float goop = hero.GetGoopSlowTimer(); goop > 0.0f)
        hero.UpdateSlowTimers(goop);
    hero.ClearDashRequest();
}

// Clears every bit of the pawn's view mask and leaves the mesh component and its pawn in place.
// GHAnimStateCode_Jackpod_Fall uses the same mask the other way round, setting all bits to show a
// mesh.
void GHHideMesh(MXActorEntry* actor)
{
    auto* mesh = actor ? actor->GetComponent<MXActorComponent_MeshShape>() : nullptr;
    if (mesh && mesh->GetPawn())
        mesh->GetPawn()->m_ulViewMask = 0;
}
} // namespace

// ---- Die -------------------------------------------------------------------------------------------

MX_IMPLEMENT_REFLECTED_CLASS_TYPE(GHAnimStateCode_Hero_Die, "MXAnimStateCode")
GH_IMPLEMENT_REFLECTED_TYPE(GHAnimStateCode_Hero_Die, declaration)
{
    // The host class is requested before the members are declared, because m_pHeroCode refers to
    // it.
    GHHeroAnimHost::GetStaticType();
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    MX_MEMBER(declaration, m_pHeroCode).With<MXAttribute_XRef>();
    MX_MEMBER(declaration, m_pPosition).With<MXAttribute_XRef>();
    MX_MEMBER(declaration, m_pMotion).With<MXAttribute_XRef>();
    MX_MEMBER(declaration, m_pRagdoll).With<MXAttribute_XRef>();
}

// The flag is cleared here and again on entry, so a second death starts with the ragdoll phase and
// not with following the leader.
void GHAnimStateCode_Hero_Die::Reset(MXProjectData_Core_Raw_AnimationState*)
{
    m_bDeathFinished = false;
}

// Each step checks its own component, so a hero without a trigger shape, equipment or a ragdoll
// still goes through the others. The ragdoll runs on the task the state is entered with: if that
// is not an MXAnimTask_Ragdoll_Simulate, no simulation starts.
MXAnimTask* GHAnimStateCode_Hero_Die::OnEnter(MXAnimState*, MXAnimTask* entryTask)
{
    m_bDeathFinished = false;
    if (m_pHeroCode)
        GHEndSlowAndDash(*m_pHeroCode);
    if (m_pMotion)
        m_pMotion->m_vVelocity = MXVector3(0.0f, 0.0f, 0.0f);
    PlayHeroEffect(GHHEROEFFECT_DEATH, true);
    MXActorEntry* actor = m_pHeroCode ? m_pHeroCode->GetActorEntry() : nullptr;
    if (auto* shape = actor ? actor->GetComponent<MXActorComponent_TriggerShape>() : nullptr)
        if (MXProjectData_ContactTag* tag = GHGetContactTag(GH_TAG_RECEIVE_MOB_PROJECTILE_DAMAGE))
            shape->RemoveContactTag(tag);
    // The weapon's parts fly apart as debris, then the pieces leave the hero.
    if (auto* equipment = actor ? actor->GetComponent<GHActorComponent_HeroEquipment>() : nullptr;
        equipment && m_pHeroCode)
    {
        // The frame and the engine go opposite ways along x, the barrel the other way along z.
        // With y at 0 in all three, the parts start out in the x-z plane.
        const std::pair<eGHItemType, MXVector3> throws[] = {
            {ITEMTYPE_WEAPON_FRAME, MXVector3(1000.0f, 0.0f, 500.0f)},
            {ITEMTYPE_WEAPON_ENGINE, MXVector3(-1000.0f, 0.0f, 500.0f)},
            {ITEMTYPE_WEAPON_BARREL, MXVector3(500.0f, 0.0f, -1000.0f)}};
        for (const auto& [type, velocity] : throws)
            equipment->SpawnSlotDebris(type, velocity, false);
        // SpawnSlotDebris is told only the item type, so it has to run while the pieces are still
        // on the hero. Taking them off comes last.
        m_pHeroCode->TakeOffWeaponPieces();
    }
    auto* ragdollTask = MXTypedCast<MXAnimTask_Ragdoll_Simulate>(entryTask);
    if (m_pRagdoll && ragdollTask && m_pRagdoll->GetRagdollActor())
    {
        // Seven floats: the rotation as a quaternion x, y, z, w, then the position x, y, z. The
        // default has w = 1, which is no rotation, at the origin; it is used when there is no
        // position component.
        float start[7] = {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f};
        if (m_pPosition)
        {
            MXQuaternion rotation;
            rotation.SetFromMatrix3x3(m_pPosition->m_mRotation);
            const MXVector3& at = m_pPosition->m_vPosition;
            const float transform[7] = {rotation.x, rotation.y, rotation.z, rotation.w, at.x, at.y, at.z};
            std::copy(transform, transform + 7, start);
        }
        ragdollTask->StartSimulation(m_pRagdoll->GetRagdollActor(), start, m_pRagdoll->m_fMaxRagdollDuration,
                                     MXPhysicsActorRagdoll::MOVEMENT_HELD);
    }
    return nullptr;
}

// Runs in two phases, switched by m_bDeathFinished. Until OnTaskFinished sets it, a body on the
// ground is stopped and one in the air keeps moving through UpdateMovement. After that the body is
// placed at the leader on each update.
void GHAnimStateCode_Hero_Die::Update(float dt, MXAnimGraph*, MXActorEntry* entry)
{
    // m_pMotion is used below without a check of its own, so this test has to stay first.
    if (MotionSkips())
        return;
    if (!m_bDeathFinished)
    {
        if (m_pMotion->m_bOnGround)
            m_pMotion->m_vVelocity = MXVector3(0.0f, 0.0f, 0.0f);
        else if (m_pHeroCode)
            m_pHeroCode->UpdateMovement(dt, true);
        return;
    }
    // The hidden body keeps with the leader; a leader at exactly the origin counts as none.
    MXActorComponent_Object3D* leader = GHLeaderTransform(entry);
    const MXVector3 origin(0.0f, 0.0f, 0.0f);
    if (leader && !(leader->m_vPosition == origin))
    {
        const MXVector3 target = leader->m_vPosition;
        // The new place goes to the position component, the character controller and the actor
        // entry. Leaving one out would let them disagree about where the body is.
        if (m_pMotion->m_pPositionComponent)
            m_pMotion->m_pPositionComponent->m_vPosition = target;
        if (MXPhysicsCharacterController* controller = m_pMotion->GetCharacterController())
            controller->Move(target, false, 0, m_pMotion->m_uiQueryGroupMask, false);
        if (entry)
            entry->SetPosition(target, false);
    }
    // Without a velocity, and with the next motion update skipped, the motion component does not
    // carry the body away from the place just set. This also runs without a leader; the body then
    // stays where it is.
    m_pMotion->m_vVelocity = origin;
    m_pMotion->m_bSkipNextUpdate = true;
}

void GHAnimStateCode_Hero_Die::OnTaskFinished(MXAnimTask* task)
{
    // The cast gives null for a task of another kind, so only the simulation is left alone then.
    // Hiding the body and setting the flag happen for whichever task finishes.
    if (auto* ragdollTask = m_pRagdoll ? MXTypedCast<MXAnimTask_Ragdoll_Simulate>(task) : nullptr)
        ragdollTask->StopSimulation();
    MXActorEntry* actor = m_pHeroCode ? m_pHeroCode->GetActorEntry() : nullptr;
    GHHideMesh(actor);
    if (auto* equipment = actor ? actor->GetComponent<GHActorComponent_HeroEquipment>() : nullptr)
        equipment->SetEquipmentVisible(false);
    if (m_pHeroCode)
        m_pHeroCode->SetIdleEffects(true);
    m_bDeathFinished = true;
    if (m_pHeroCode)
    {
        // The living hero's listeners go first, so that they do not stay active beside the dead
        // hero's. AllowStateChange makes the opposite exchange.
        m_pHeroCode->StopListeningToTriggers();
        m_pHeroCode->ListenToTriggersWhileDead();
    }
}

// Never refuses a change. It serves as the way out of the state, where the listeners of a living
// hero are put back.
bool GHAnimStateCode_Hero_Die::AllowStateChange(MXAnimState*)
{
    if (m_pHeroCode)
    {
        m_pHeroCode->StopListeningToTriggers();
        m_pHeroCode->ListenToTriggers();
    }
    return true;
}

// ---- Revival ---------------------------------------------------------------------------------------

MX_IMPLEMENT_REFLECTED_CLASS_TYPE(GHAnimStateCode_Hero_Revival, "MXAnimStateCode")
GH_IMPLEMENT_REFLECTED_TYPE(GHAnimStateCode_Hero_Revival, declaration)
{
    GHHeroAnimHost::GetStaticType();
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    MX_MEMBER(declaration, m_pHeroCode).With<MXAttribute_XRef>();
}

// A pending revival brings a drop pod and waits for its timer. Otherwise the wait is 0 and the
// first Update already revives the hero.
MXAnimTask* GHAnimStateCode_Hero_Revival::OnEnter(MXAnimState*, MXAnimTask*)
{
    if (!m_pHeroCode)
        return nullptr;
    GHEndSlowAndDash(*m_pHeroCode);
    if (m_pHeroCode->IsRevivalPending())
        SpawnDropPod();
    else
        m_fRevivalWait = 0.0f;
    return nullptr;
}

void GHAnimStateCode_Hero_Revival::SpawnDropPod()
{
    // Passing null switches off the test for being the leader oneself, so a hero who is the leader
    // gets the pod at his own position.
    MXActorComponent_Object3D* leader = GHLeaderTransform(nullptr);
    if (!leader)
        return;
    const GHProjectData_ConfigPlayer* player = GHProjectData_GlobalConfig::GetPlayerConfig();
    MXWorld* world = GHGetActiveWorld();
    if (!player || !player->m_pDropPodPrefab || !world)
        return;
    MXProjectData_Core_Raw_MXObjectTransform transform;
    // A leader at (10, 20, 30) gives a pod at (10, 95, 30). UpdateTransforms follows the write, so
    // that it works from the new local position.
    transform.m_LocalTransform->m_vPosition = leader->m_vPosition + MXVector3(0.0f, 75.0f, 0.0f);
    transform.UpdateTransforms();
    world->CreateActor(player->m_pDropPodPrefab, &transform, nullptr, true, nullptr, false);
    // Set only after the pod has been requested; the early returns above leave the wait as it was.
    m_fRevivalWait = player->m_fDropPodTimer;
}

void GHAnimStateCode_Hero_Revival::Update(float dt, MXAnimGraph*, MXActorEntry*)
{
    // A wait of 2.0 with steps of 0.5 ends on the fourth update, when it reaches 0 and is no
    // longer above it.
    m_fRevivalWait -= dt;
    if (m_fRevivalWait > 0.0f || !m_pHeroCode)
        return;
    // OnRevived still sees the revival as pending. The flag is cleared after it and before Idle is
    // entered, so the next entry into this state does not call a pod by itself.
    m_pHeroCode->OnRevived();
    m_pHeroCode->SetRevivalPending(false);
    GoTo<GHAnimStateCode_Hero_Idle>();
}
