/*
 * Runs the hero's standing, running, landing, jumping, falling and victory as states of an
 * animation graph that steer the hero's velocity and keep the playing task's parameters fresh. The
 * states meet in two shared objects: the hero host, which holds timers, jumps and commands, and
 * the motion, which holds velocity and ground contact. OnEnter sets a state up, Update moves the
 * hero and looks for a way out, HandleInput turns commands into switches, and AllowStateChange
 * undoes what the entry set. GoTo returns to its caller, so a branch that must do nothing more
 * after a switch has to return by itself.
 */
#include "animstatecode/hero/GHAnimStateCode_Hero.h"

#include "Animation/MXAnimTask.h"
#include "Animation/MXAnimTask_Directional.h"
#include "Foundation/MXError.h"
#include "Framework/MXSimulationTime.h"
#include "Framework/MXTime.h"
#include "Geometry/MXMatrix3x3.h"
#include "Input/MXInputTranslator.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectedClassType.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/MXActorComponent_Effects.h"
#include "actorcomponents/MXActorComponent_MeshShape.h"
#include "actorcomponents/MXActorComponent_Motion.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "codelib/GHReflection.h"
#include "projectdata/GHProjectData_GlobalConfig.h"

#include <algorithm>
#include <cmath>

namespace
{
// Every hero state is registered with the type manager under its class name as a kind of state code.
#define GH_IMPLEMENT_HERO_STATE(Class) MX_IMPLEMENT_REFLECTED_CLASS_TYPE(Class, "MXAnimStateCode")

// The jump calls this directly and so goes without the attribute that DeclareGroundState adds.
template <typename T> void DeclareHeroAndMotion(MXReflectedTypeDeclaration<T>& declaration)
{
    GHDeclareHeroStateMembers(declaration);
}

template <typename T> void DeclareGroundState(MXReflectedTypeDeclaration<T>& declaration)
{
    // The `template` keyword is needed because the declaration's type depends on T; without it the
    // angle bracket would be read as a less-than sign.
    declaration.template TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    DeclareHeroAndMotion(declaration);
}

// Plays the task with its own blend time, or `fallback` when it has none.
void PlayWithOwnBlend(MXAnimGraph* graph, MXAnimTask* task, float fallback)
{
    if (!graph || !task)
        return;
    // Exactly -1 marks a task with no blend time of its own. With a fallback of 0.2, a task set to
    // -1 blends for 0.2, while one set to 0 keeps its 0.
    const float blend = task->GetBlendTime();
    graph->PlayTask(task, blend == -1.0f ? fallback : blend);
}
} // namespace

// ---- shared frame ----------------------------------------------------------------------------------

bool GHAnimStateCode_HeroBase::MotionSkips() const
{
    // A missing motion counts as skipped, so a caller that gets false may use m_pMotion without a
    // check of its own.
    return !m_pMotion || m_pMotion->m_bSkipNextUpdate;
}

void GHAnimStateCode_HeroBase::ApplyDropThroughBoost() const
{
    // Aiming down through a platform drops the hero at least at the permeable boost.
    const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    // Up is positive z, so the smaller value is the faster fall: with a boost of 300, a speed of
    // -100 becomes -300 and a speed of -500 stays.
    if (config && m_pMotion && m_pHeroCode && m_pHeroCode->IsDroppingThrough() &&
        m_pHeroCode->GetAimY() < 0.0f)
        m_pMotion->m_vVelocity.z = std::min(m_pMotion->m_vVelocity.z, -config->m_fPermeableGravityBoost);
}

// Takes the graph's current task rather than one remembered by the state, so a task swapped in
// while the state runs gets its parameters too. The anim state and its graph must exist; the hero
// is the one pointer tested.
void GHAnimStateCode_HeroBase::FeedNewestTask() const
{
    if (m_pHeroCode)
        m_pHeroCode->UpdateAnimTaskParameters(GetAnimState()->GetAnimGraph()->GetCurrentTask(), false);
}

namespace
{
// The hero's effects component and its effect of that kind; the effect is null when either is missing.
const MXProjectData_Core_Raw_Effect* GHHeroEffectOf(const GHHeroAnimHost* hero, eGHHeroEffects kind,
                                                    MXActorComponent_Effects*& effects)
{
    // The out parameter is written even when the lookup fails. Callers touch it just inside the
    // branch where the returned effect is not null, and a non-null effect implies a non-null
    // component.
    effects = hero ? hero->GetEffects() : nullptr;
    return effects ? hero->GetHeroEffect(kind) : nullptr;
}
} // namespace

void GHAnimStateCode_HeroBase::PlayHeroEffect(eGHHeroEffects kind, bool restart) const
{
    MXActorComponent_Effects* effects = nullptr;
    if (const MXProjectData_Core_Raw_Effect* effect = GHHeroEffectOf(m_pHeroCode, kind, effects))
        effects->PlayEffect(effect, restart, 1.0f, 0.0f, false, true, false);
}

void GHAnimStateCode_HeroBase::PlayHeroEffectAtHero(eGHHeroEffects kind) const
{
    // The effect is placed at the position read at this moment, so without a position component
    // there is nowhere to put it and the call does nothing.
    if (!m_pMotion || !m_pMotion->m_pPositionComponent)
        return;
    MXActorComponent_Effects* effects = nullptr;
    if (const MXProjectData_Core_Raw_Effect* effect = GHHeroEffectOf(m_pHeroCode, kind, effects))
        effects->PlayEffectAtPosition(m_pMotion->m_pPositionComponent->m_vPosition, effect, MXMatrix3x3(),
                                      true);
}

void GHAnimStateCode_HeroBase::StopHeroEffect(eGHHeroEffects kind) const
{
    MXActorComponent_Effects* effects = nullptr;
    if (const MXProjectData_Core_Raw_Effect* effect = GHHeroEffectOf(m_pHeroCode, kind, effects))
        effects->StopEffect(effect, false, true);
}

void GHAnimStateCode_HeroBase::PauseHeroEffect(eGHHeroEffects kind) const
{
    MXActorComponent_Effects* effects = nullptr;
    if (const MXProjectData_Core_Raw_Effect* effect = GHHeroEffectOf(m_pHeroCode, kind, effects))
        effects->PauseEffect(effect, true, true, 0.0f);
}

void GHAnimStateCode_HeroBase::ReleaseHeroEffect(eGHHeroEffects kind) const
{
    MXActorComponent_Effects* effects = nullptr;
    if (const MXProjectData_Core_Raw_Effect* effect = GHHeroEffectOf(m_pHeroCode, kind, effects))
        effects->ReleaseEffect(effect, true, true);
}

// The shared tick of Idle and Recover. True means that motion and hero exist, that the hero stands
// on the ground and that no switch to FallLoop was asked for; both callers use m_pHeroCode
// unchecked on the strength of it.
bool GHAnimStateCode_HeroBase::StandStill(float dt)
{
    if (MotionSkips() || !m_pHeroCode)
        return false;
    MXVector3& velocity = m_pMotion->m_vVelocity;
    // Cuts a downward speed and leaves an upward one: -50 becomes 0, 30 stays 30.
    velocity.z = std::max(velocity.z, 0.0f);
    m_pHeroCode->UpdateHorizontalVelocity(velocity, dt, true);
    // Standing, the hero turns at twice the running rate.
    m_pHeroCode->UpdateFacing(dt);
    m_pHeroCode->UpdateFacing(dt);
    if (!m_pMotion->m_bOnGround)
    {
        GoTo<GHAnimStateCode_Hero_FallLoop>();
        return false;
    }
    FeedNewestTask();
    return true;
}

// Jump and FallLoop call this after testing m_pHeroCode, which is used here unchecked. The slam
// needs permission, a hero off the ground and the down command pressed or held; if one of them
// fails, the press still yields a plain dash.
void GHAnimStateCode_HeroBase::DashOrDiveSlam()
{
    const int32_t down = m_pHeroCode->GetCommandState(GHINPUTCOMMAND_MOVEDOWN);
    if (m_pHeroCode->IsDiveSlamAllowed() && m_pMotion && !m_pMotion->m_bOnGround &&
        (down == COMMANDSTATE_PRESSED || down == COMMANDSTATE_HELD))
        GoTo<GHAnimStateCode_Hero_DiveSlam>();
    else
        GoTo<GHAnimStateCode_Hero_Dash>();
}

// Returns true so that AllowStateChange can pass the result straight on: the exit is not refused.
// Run and Land set the flag on entry, and without this reset the snap would carry over into a jump
// or fall.
bool GHAnimStateCode_HeroBase::ReleaseGroundSnap()
{
    if (m_pMotion)
        m_pMotion->m_bStickToGround = false;
    return true;
}

// The order is the priority: a pending dash request, then a jump press, then a dash press. A
// pending request also ends the call before the weapons are updated. Idle passes false for
// testDashAvailable and so accepts a dash press even while the dash is unavailable; Run and Land
// pass true.
void GHAnimStateCode_HeroBase::HandleGroundInput(bool testDashAvailable)
{
    if (!m_pHeroCode)
        return;
    GHHeroAnimHost& hero = *m_pHeroCode;
    if (hero.ConsumeDashRequest(false))
    {
        GoTo<GHAnimStateCode_Hero_Dash>();
        return;
    }
    if (hero.GetJumpsLeft() > 0 && hero.GetCommandState(GHINPUTCOMMAND_JUMP) == COMMANDSTATE_PRESSED)
        GoTo<GHAnimStateCode_Hero_Jump>();
    else if (hero.GetCommandState(GHINPUTCOMMAND_DASH) == COMMANDSTATE_PRESSED &&
             (!testDashAvailable || hero.IsDashAvailable()))
    {
        // The dead hero kicks at once. The living one just files a request, which
        // ConsumeDashRequest picks up at the top of a later call.
        if (hero.IsDead())
            GoTo<GHAnimStateCode_Hero_Kick>();
        else
            hero.RequestDash();
    }
    // Reached after a jump, a kick or a filed dash request as well, so shooting does not pause for
    // the frame of the press.
    hero.UpdateWeapons();
}

// ---- Idle ------------------------------------------------------------------------------------------

GH_IMPLEMENT_HERO_STATE(GHAnimStateCode_Hero_Idle)
GH_IMPLEMENT_REFLECTED_TYPE(GHAnimStateCode_Hero_Idle, declaration)
{
    DeclareGroundState(declaration);
}

MXAnimTask* GHAnimStateCode_Hero_Idle::OnEnter(MXAnimState*, MXAnimTask* entryTask)
{
    if (!m_pHeroCode)
        return nullptr;
    // Other states may choose Idle without looking at the recover timer, because a timer still
    // running is caught here and sends the hero on to Recover.
    if (m_pHeroCode->GetRecoverTimer() > 0.0f)
        GoTo<GHAnimStateCode_Hero_Recover>();
    else
        m_pHeroCode->UpdateAnimTaskParameters(entryTask, false);
    return nullptr;
}

void GHAnimStateCode_Hero_Idle::Update(float dt, MXAnimGraph*, MXActorEntry*)
{
    if (!StandStill(dt))
        return;
    // The test is against exactly 0, so the slightest input starts the run.
    if (m_pHeroCode->GetMoveInputX() != 0.0f)
        GoTo<GHAnimStateCode_Hero_Run>();
}

bool GHAnimStateCode_Hero_Idle::HandleInput(MXInputState*)
{
    HandleGroundInput(false);
    return false;
}

// ---- Run -------------------------------------------------------------------------------------------

GH_IMPLEMENT_HERO_STATE(GHAnimStateCode_Hero_Run)
GH_IMPLEMENT_REFLECTED_TYPE(GHAnimStateCode_Hero_Run, declaration)
{
    DeclareGroundState(declaration);
}

void GHAnimStateCode_Hero_Run::Reset(MXProjectData_Core_Raw_AnimationState*)
{
    m_bLandedFromFall = false;
    // -1 lies before any clip time, so even a footstep mark at 0 is still ahead when the first
    // cycle starts.
    m_fPreviousFootstepTime = -1.0f;
}

MXAnimTask* GHAnimStateCode_Hero_Run::OnEnter(MXAnimState*, MXAnimTask* entryTask)
{
    m_fPreviousFootstepTime = -1.0f;
    if (m_pMotion)
        m_pMotion->m_bStickToGround = true;
    if (m_pHeroCode && m_pMotion)
    {
        // OnEnter gets no frame time, so it asks the simulation for it. Steering here already
        // gives the hero its running speed and facing in the frame of the switch.
        const float dt = MXSimulationTime::GetDeltaTime();
        m_pHeroCode->UpdateHorizontalVelocity(m_pMotion->m_vVelocity, dt, true);
        m_pHeroCode->UpdateFacing(dt);
    }
    MXAnimTask* landing = nullptr;
    // FallLoop raises this flag just before it switches here. It is cleared on use, so a later
    // entry from Idle plays the normal entry task again. Task 1 is the landing variant, while
    // OnTaskFinished goes on with task 0.
    if (m_bLandedFromFall)
    {
        m_bLandedFromFall = false;
        landing = GetAnimState()->SpawnTask(1, nullptr, 0.0f, false, 0.0f);
    }
    // The parameters must go to the task that will really play, which is the spawned landing task
    // if there is one and the entry task otherwise.
    if (m_pHeroCode)
        m_pHeroCode->UpdateAnimTaskParameters(landing ? landing : entryTask, false);
    return landing;
}

void GHAnimStateCode_Hero_Run::Update(float dt, MXAnimGraph* graph, MXActorEntry*)
{
    if (MotionSkips())
        return;
    MXVector3& velocity = m_pMotion->m_vVelocity;
    // Cleared before the ground test, so a hero who runs off an edge begins the fall with no
    // vertical speed.
    velocity.z = 0.0f;
    if (!m_pMotion->m_bOnGround)
    {
        GoTo<GHAnimStateCode_Hero_FallLoop>();
        return;
    }
    if (!m_pHeroCode)
        return;
    FeedNewestTask();
    m_pHeroCode->UpdateHorizontalVelocity(velocity, dt, true);
    m_pHeroCode->UpdateFacing(dt);
    // Both conditions are needed: with the input released but some speed left, the hero stays in
    // Run until it has come to rest.
    if (m_pHeroCode->GetMoveInputX() == 0.0f && velocity.x == 0.0f)
        GoTo<GHAnimStateCode_Hero_Idle>(); // the footsteps of this update still count

    // The task played last; the list's last one may be the previous state's, fading out.
    MXAnimTask* newest = graph ? graph->GetCurrentTask() : nullptr;
    if (!newest || !m_pMotion->m_pPositionComponent || !m_pHeroCode->GetEffects())
        return;
    const float t = newest->GetTime(false);
    // With 0.75 stored and the clip now at 0.05, time has gone backwards. The reset to -1 lets a
    // mark at 0.03 count for the new cycle.
    if (m_fPreviousFootstepTime > t)
        m_fPreviousFootstepTime = -1.0f; // the cycle wrapped
    const float left = m_pHeroCode->GetFootstepTimeL();
    const float right = m_pHeroCode->GetFootstepTimeR();
    // The step sounds when its mark lies between the last time and this one. With 0.20 stored, a
    // mark at 0.25 and the clip at 0.30 it plays; at the next update 0.30 is stored and the mark
    // is behind.
    if (m_fPreviousFootstepTime < left && left < t)
        PlayHeroEffectAtHero(GHHEROEFFECT_FOOTSTEP_L);
    if (m_fPreviousFootstepTime < right && right < t)
        PlayHeroEffectAtHero(GHHEROEFFECT_FOOTSTEP_R);
    // Stored after both feet were tested, since both compare against the time of the previous
    // update.
    m_fPreviousFootstepTime = t;
}

// Loops the run by spawning task 0 afresh each time a task ends, the landing task included. The
// new task gets parameters and weights before it is played, so its first frame is already posed
// for the current aim and movement.
void GHAnimStateCode_Hero_Run::OnTaskFinished(MXAnimTask* finished)
{
    MXAnimTask* next = GetAnimState()->SpawnTask(0, nullptr, MXTime::GetClampedDeltaTime(), false, 0.0f);
    if (!next)
        return;
    if (m_pHeroCode)
        m_pHeroCode->UpdateAnimTaskParameters(next, false);
    auto* to = MXTypedCast<MXAnimTask_Base1Layered3Directional>(next);
    auto* from = MXTypedCast<MXAnimTask_Base1Layered3Directional>(finished);
    // The weights carry over when both casts succeed, so the new cycle starts from the finished
    // one's blend. After a task of another class the new one keeps its own weights.
    if (to && from)
        to->CopyBlendWeights(*from);
    PlayWithOwnBlend(GetAnimState()->GetAnimGraph(), next, 0.0f);
}

bool GHAnimStateCode_Hero_Run::AllowStateChange(MXAnimState*)
{
    return ReleaseGroundSnap();
}

bool GHAnimStateCode_Hero_Run::HandleInput(MXInputState*)
{
    HandleGroundInput(true);
    return false;
}

// ---- Land ------------------------------------------------------------------------------------------

GH_IMPLEMENT_HERO_STATE(GHAnimStateCode_Hero_Land)
GH_IMPLEMENT_REFLECTED_TYPE(GHAnimStateCode_Hero_Land, declaration)
{
    DeclareGroundState(declaration);
}

MXAnimTask* GHAnimStateCode_Hero_Land::OnEnter(MXAnimState*, MXAnimTask* entryTask)
{
    PlayHeroEffectAtHero(GHHEROEFFECT_LAND);
    if (m_pMotion)
        m_pMotion->m_bStickToGround = true;
    if (m_pHeroCode)
    {
        m_pHeroCode->UpdateAnimTaskParameters(entryTask, false);
        // Part of the entry, so it happens once per landing. A fall that goes straight on to Run
        // does not pass through here.
        m_pHeroCode->TriggerUpgradeProcs(UPGRADEACTION_ONLAND);
    }
    return nullptr;
}

void GHAnimStateCode_Hero_Land::Update(float dt, MXAnimGraph*, MXActorEntry*)
{
    if (MotionSkips())
        return;
    if (!m_pMotion->m_bOnGround)
    {
        GoTo<GHAnimStateCode_Hero_FallLoop>();
        return;
    }
    if (!m_pHeroCode)
        return;
    m_pHeroCode->UpdateHorizontalVelocity(m_pMotion->m_vVelocity, dt, true);
    m_pHeroCode->UpdateFacing(dt);
    // While the recover timer runs, move input cannot cut the landing short; the state then waits
    // for its task to finish.
    if (m_pHeroCode->GetRecoverTimer() == 0.0f && m_pHeroCode->GetMoveInputX() != 0.0f)
    {
        GoTo<GHAnimStateCode_Hero_Run>();
        return;
    }
    FeedNewestTask();
}

// The landing clip ran out undisturbed. Without move input the next state is Idle, whose entry
// checks the recover timer.
void GHAnimStateCode_Hero_Land::OnTaskFinished(MXAnimTask*)
{
    if (m_pHeroCode && m_pHeroCode->GetMoveInputX() != 0.0f)
        GoTo<GHAnimStateCode_Hero_Run>();
    else
        GoTo<GHAnimStateCode_Hero_Idle>();
}

bool GHAnimStateCode_Hero_Land::AllowStateChange(MXAnimState*)
{
    return ReleaseGroundSnap();
}

bool GHAnimStateCode_Hero_Land::HandleInput(MXInputState*)
{
    HandleGroundInput(true);
    return true;
}

// ---- Recover ---------------------------------------------------------------------------------------

GH_IMPLEMENT_HERO_STATE(GHAnimStateCode_Hero_Recover)
GH_IMPLEMENT_REFLECTED_TYPE(GHAnimStateCode_Hero_Recover, declaration)
{
    DeclareGroundState(declaration);
}

MXAnimTask* GHAnimStateCode_Hero_Recover::OnEnter(MXAnimState*, MXAnimTask* entryTask)
{
    if (m_pHeroCode)
        m_pHeroCode->UpdateAnimTaskParameters(entryTask, false);
    return nullptr;
}

void GHAnimStateCode_Hero_Recover::Update(float dt, MXAnimGraph*, MXActorEntry*)
{
    if (!StandStill(dt))
        return;
    // The test is for exactly 0, so this relies on the host to stop the timer at 0; nothing in
    // this state counts it down.
    if (m_pHeroCode->GetRecoverTimer() != 0.0f)
        return;
    if (m_pHeroCode->GetMoveInputX() != 0.0f)
        GoTo<GHAnimStateCode_Hero_Run>();
    else
        GoTo<GHAnimStateCode_Hero_Idle>();
}

bool GHAnimStateCode_Hero_Recover::HandleInput(MXInputState*)
{
    // Shooting only: no jump or dash while recovering.
    if (m_pHeroCode)
        m_pHeroCode->UpdateWeapons();
    return false;
}

// ---- LevelStart ------------------------------------------------------------------------------------

GH_IMPLEMENT_HERO_STATE(GHAnimStateCode_Hero_LevelStart)
GH_IMPLEMENT_REFLECTED_TYPE(GHAnimStateCode_Hero_LevelStart, declaration)
{
    DeclareGroundState(declaration);
}

MXAnimTask* GHAnimStateCode_Hero_LevelStart::OnEnter(MXAnimState*, MXAnimTask*)
{
    // Hidden from every view until the level entry shows the hero again.
    MXActorEntry* actor = m_pHeroCode ? m_pHeroCode->GetActorEntry() : nullptr;
    auto* mesh = actor ? actor->GetComponent<MXActorComponent_MeshShape>() : nullptr;
    if (mesh && mesh->GetPawn())
        mesh->GetPawn()->m_ulViewMask = 0;
    return nullptr;
}

void GHAnimStateCode_Hero_LevelStart::Update(float, MXAnimGraph*, MXActorEntry*)
{
    // Repeated each update, so speed added from elsewhere between two updates cannot build up
    // while the hero waits.
    if (m_pHeroCode && m_pMotion)
        m_pMotion->m_vVelocity = MXVector3(0.0f, 0.0f, 0.0f);
}

// ---- Victory ---------------------------------------------------------------------------------------

GH_IMPLEMENT_HERO_STATE(GHAnimStateCode_Hero_Victory)
GH_IMPLEMENT_REFLECTED_TYPE(GHAnimStateCode_Hero_Victory, declaration)
{
    DeclareGroundState(declaration);
}

MXAnimTask* GHAnimStateCode_Hero_Victory::OnEnter(MXAnimState*, MXAnimTask* entryTask)
{
    // Comes first, so that a hero who died before the win is revived before the victory task
    // starts.
    if (m_pHeroCode && m_pHeroCode->IsDead())
        m_pHeroCode->OnRevived();
    m_iPhase = 0;
    m_pCurrentTask = entryTask ? entryTask : GetAnimState()->SpawnTask(0, nullptr, 0.0f, true, 0.0f);
    if (m_pMotion)
    {
        // The motion is told to skip its next update and loses its speed, so the hero does not
        // slide on from the move that victory interrupted.
        m_pMotion->m_bSkipNextUpdate = true;
        m_pMotion->m_vVelocity = MXVector3(0.0f, 0.0f, 0.0f);
    }
    return m_pCurrentTask;
}

void GHAnimStateCode_Hero_Victory::OnTaskFinished(MXAnimTask*)
{
    // Phase 0 plays the first task, phase 1 the second, and phase 2 means both are done. In phase
    // 2 a further call changes nothing, and no switch is made from here: the state is left from
    // outside.
    if (m_iPhase == 0)
    {
        m_iPhase = 1;
        m_pCurrentTask = GetAnimState()->SpawnTask(1, nullptr, 0.0f, true, 0.0f);
        const MXProjectData_Core_Raw_AnimationState* data = GetAnimState()->GetStateData();
        PlayWithOwnBlend(GetAnimState()->GetAnimGraph(), m_pCurrentTask,
                         data ? data->m_fDefaultBlendTime : 0.0f);
    }
    else if (m_iPhase == 1)
        m_iPhase = 2;
}

bool GHAnimStateCode_Hero_Victory::AllowStateChange(MXAnimState*)
{
    return ReleaseGroundSnap();
}

// ---- Jump ------------------------------------------------------------------------------------------

GH_IMPLEMENT_HERO_STATE(GHAnimStateCode_Hero_Jump)
GH_IMPLEMENT_REFLECTED_TYPE(GHAnimStateCode_Hero_Jump, declaration)
{
    DeclareHeroAndMotion(declaration);
}

// Follows a quarter sine wave, steep at take-off and flat at the top. With a height of 200 and a
// rise of 0.4 s, the hero is 200 * sin(45°), about 141, up after 0.2 s and at the full 200 after
// 0.4 s.
float GHAnimStateCode_Hero_Jump::RiseHeight(float jumpHeight, float elapsed, float riseTime)
{
    // A clip of no length has no rise to follow.
    if (!(riseTime > 0.0f))
        return 0.0f;
    // std::clamp needs a lower bound no greater than the upper one, which the test above
    // guarantees. Times past the rise give the full height.
    const float t = std::clamp(elapsed, 0.0f, riseTime);
    return jumpHeight * std::sin(t / riseTime * 3.1415927f * 0.5f);
}

void GHAnimStateCode_Hero_Jump::Reset(MXProjectData_Core_Raw_AnimationState*)
{
    const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    // Without a configuration the height keeps the value it had before.
    if (config && config->m_pPlayer)
        m_fJumpHeight = config->m_pPlayer->m_fPlayerJumpHeight;
}

MXAnimTask* GHAnimStateCode_Hero_Jump::OnEnter(MXAnimState*, MXAnimTask* entryTask)
{
    PlayHeroEffect(GHHEROEFFECT_JUMP, true);
    PlayHeroEffect(GHHEROEFFECT_JUMPBOOT_L, false);
    PlayHeroEffect(GHHEROEFFECT_JUMPBOOT_R, false);
    m_fElapsed = 0.0f;
    // The rise time is derived from the entry task, so without one there is no curve to follow and
    // the jump is called off before a jump is spent.
    if (!entryTask)
    {
        MXWarning("No animation task specified for the jump - impossible to determine jump velocity");
        GoTo<GHAnimStateCode_Hero_Idle>();
        return nullptr;
    }
    if (!m_pHeroCode)
        return nullptr;
    m_fRiseTime = m_pHeroCode->UpdateAnimTaskParameters(entryTask, true);
    // Ground and air jumps are both paid for here and nowhere else in these states; the input code
    // just tests that at least one is left.
    m_pHeroCode->SetJumpsLeft(m_pHeroCode->GetJumpsLeft() - 1);
    m_pHeroCode->SetAirborneFromJump(true);
    const bool placed = m_pMotion && m_pMotion->m_pPositionComponent;
    m_fStartHeight = placed ? m_pMotion->m_pPositionComponent->m_vPosition.z : 0.0f;
    // Starting from the same height makes the first step the rise since take-off. From 0 instead,
    // a hero standing at 300 would get a first step of over 300.
    m_fPreviousHeight = m_fStartHeight;
    m_pHeroCode->TriggerUpgradeProcs(UPGRADEACTION_ONJUMP);
    return nullptr;
}

// Turns the height curve into a vertical speed. The step is the difference between two points of
// the curve, not of the hero's real position, so height lost to an obstacle is not made up later.
void GHAnimStateCode_Hero_Jump::Update(float dt, MXAnimGraph*, MXActorEntry*)
{
    if (MotionSkips())
        return;
    // The inner max keeps the upper bound from falling below 0 when the rise time is negative.
    m_fElapsed = std::clamp(m_fElapsed + dt, 0.0f, std::max(m_fRiseTime, 0.0f));
    const float height = RiseHeight(m_fJumpHeight, m_fElapsed, m_fRiseTime) + m_fStartHeight;
    const float step = height - m_fPreviousHeight;
    m_fPreviousHeight = height;
    MXVector3& velocity = m_pMotion->m_vVelocity;
    if (m_pHeroCode)
    {
        m_pHeroCode->UpdateHorizontalVelocity(velocity, dt, false);
        m_pHeroCode->UpdateFacing(dt);
    }
    // A paused step keeps the speed it had; a rise of no length is over at once.
    if (!(m_fRiseTime > 0.0f))
        velocity.z = 0.0f;
    else if (dt > 0.0f)
        velocity.z = step / dt;
    FeedNewestTask();
}

void GHAnimStateCode_Hero_Jump::OnTaskFinished(MXAnimTask*)
{
    // Hover's entry decides whether hovering is allowed and, if not, passes the hero on to
    // FallLoop.
    GoTo<GHAnimStateCode_Hero_Hover>();
}

bool GHAnimStateCode_Hero_Jump::AllowStateChange(MXAnimState*)
{
    ReleaseHeroEffect(GHHEROEFFECT_JUMP);
    // The boots are paused rather than stopped, because Hover may follow and play them again; the
    // states that touch down stop them.
    PauseHeroEffect(GHHEROEFFECT_JUMPBOOT_L);
    PauseHeroEffect(GHHEROEFFECT_JUMPBOOT_R);
    if (m_pHeroCode)
        m_pHeroCode->SetAirborneFromJump(false);
    // Drops what is left of the rise, so that a jump cut short does not coast upwards in the next
    // state.
    if (m_pMotion)
        m_pMotion->m_vVelocity.z = 0.0f;
    return true;
}

bool GHAnimStateCode_Hero_Jump::HandleInput(MXInputState*)
{
    if (!m_pHeroCode)
        return false;
    GHHeroAnimHost& hero = *m_pHeroCode;
    if (hero.ConsumeDashRequest(true))
    {
        GoTo<GHAnimStateCode_Hero_Dash>();
        return false;
    }
    // Letting go of both jump and move-up ends the rise early in FallLoop; without a controller
    // the jump command counts as let go. The dash is looked at after that, so it needs one of
    // those two still active.
    if (hero.GetJumpsLeft() > 0 && hero.GetCommandState(GHINPUTCOMMAND_JUMP) == COMMANDSTATE_PRESSED)
        GoTo<GHAnimStateCode_Hero_Jump>(); // current already: the rise goes on
    else if ((!hero.HasController() || hero.GetCommandState(GHINPUTCOMMAND_JUMP) == COMMANDSTATE_UP) &&
             hero.GetCommandState(GHINPUTCOMMAND_MOVEUP) == COMMANDSTATE_UP)
        GoTo<GHAnimStateCode_Hero_FallLoop>();
    else if (hero.IsDashAvailable() && hero.GetCommandState(GHINPUTCOMMAND_DASH) == COMMANDSTATE_PRESSED)
    {
        if (hero.IsDead())
            GoTo<GHAnimStateCode_Hero_Kick>();
        else
            DashOrDiveSlam();
    }
    hero.UpdateWeapons();
    return false;
}

// ---- FallStart, FallLoop ---------------------------------------------------------------------------

GH_IMPLEMENT_HERO_STATE(GHAnimStateCode_Hero_FallStart)
GH_IMPLEMENT_REFLECTED_TYPE(GHAnimStateCode_Hero_FallStart, declaration)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
}

GH_IMPLEMENT_HERO_STATE(GHAnimStateCode_Hero_FallLoop)
GH_IMPLEMENT_REFLECTED_TYPE(GHAnimStateCode_Hero_FallLoop, declaration)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    MX_MEMBER(declaration, m_pMotion).With<MXAttribute_XRef>();
    MX_MEMBER(declaration, m_pPosition).With<MXAttribute_XRef>();
    MX_MEMBER(declaration, m_pHeroCode).With<MXAttribute_XRef>();
}

MXAnimTask* GHAnimStateCode_Hero_FallLoop::OnEnter(MXAnimState*, MXAnimTask* entryTask)
{
    if (!m_pHeroCode)
        return nullptr;
    // Flying gear hovers instead of falling, whichever state asked for the fall.
    if (m_pHeroCode->IsEquipmentFlying())
    {
        GoTo<GHAnimStateCode_Hero_Hover>();
        return nullptr;
    }
    m_pHeroCode->UpdateAnimTaskParameters(entryTask, false);
    // Applied once, at the start of the fall, as a push and not as a lasting minimum speed.
    ApplyDropThroughBoost();
    return nullptr;
}

void GHAnimStateCode_Hero_FallLoop::Update(float dt, MXAnimGraph* graph, MXActorEntry*)
{
    if (MotionSkips() || !m_pHeroCode)
        return;
    const bool flying = m_pHeroCode->IsEquipmentFlying();
    MXVector3& velocity = m_pMotion->m_vVelocity;
    m_pHeroCode->UpdateHorizontalVelocity(velocity, dt, true);
    m_pHeroCode->UpdateFacing(dt);
    if (!m_pMotion->m_bOnGround)
    {
        FeedNewestTask();
        return;
    }
    // Reached on touching the ground, where the boots' effects end for good after Jump or Hover
    // had merely paused them.
    StopHeroEffect(GHHEROEFFECT_JUMPBOOT_L);
    StopHeroEffect(GHHEROEFFECT_JUMPBOOT_R);
    // A flying hero keeps its vertical speed, so that it can lift off again.
    if (!flying)
        velocity.z = 0.0f;
    if (m_pHeroCode->GetMoveInputX() != 0.0f && m_pHeroCode->GetRecoverTimer() == 0.0f)
    {
        MXAnimState* run =
            graph ? graph->FindStateByType(GHAnimStateCode_Hero_Run::GetReflectedDataType()) : nullptr;
        // The flag has to be set before the switch, since Run's entry reads and clears it. If the
        // graph has no Run state or its code is of another type, the flag is skipped and the
        // switch is still asked for.
        if (auto* runCode = run ? MXTypedCast<GHAnimStateCode_Hero_Run>(run->GetStateCode()) : nullptr)
            runCode->m_bLandedFromFall = true;
        GoTo<GHAnimStateCode_Hero_Run>();
    }
    else
        GoTo<GHAnimStateCode_Hero_Land>();
}

bool GHAnimStateCode_Hero_FallLoop::AllowStateChange(MXAnimState*)
{
    // Dropping through lasts for one fall, however that fall ends.
    if (m_pHeroCode)
        m_pHeroCode->SetDroppingThrough(false);
    return true;
}

bool GHAnimStateCode_Hero_FallLoop::HandleInput(MXInputState*)
{
    if (!m_pHeroCode)
        return false;
    GHHeroAnimHost& hero = *m_pHeroCode;
    if (hero.ConsumeDashRequest(true))
    {
        GoTo<GHAnimStateCode_Hero_Dash>();
        return false;
    }
    // Either an unspent charge or time left from an earlier hover is enough.
    const bool canHover = hero.HasHoverCharge() || hero.GetHoverTimeLeft() > 0.0f;
    if (hero.GetJumpsLeft() > 0 && hero.GetCommandState(GHINPUTCOMMAND_JUMP) == COMMANDSTATE_PRESSED)
        GoTo<GHAnimStateCode_Hero_Jump>(); // the air jump
    else if (hero.GetCommandState(GHINPUTCOMMAND_DASH) == COMMANDSTATE_HELD)
    {
        // Acts from the frame after the press, once the command reads as held.
        if (hero.IsDead())
            GoTo<GHAnimStateCode_Hero_Kick>();
        else if (hero.IsDashAvailable())
            DashOrDiveSlam();
        else if (canHover)
            GoTo<GHAnimStateCode_Hero_Hover>();
    }
    else if (hero.GetCommandState(GHINPUTCOMMAND_JUMP) == COMMANDSTATE_PRESSED && canHover &&
             !(hero.IsDroppingThrough() && hero.GetAimY() < 0.0f))
        GoTo<GHAnimStateCode_Hero_Hover>();
    hero.UpdateWeapons();
    return false;
}

// The results are dropped: the calls are made for what GetStaticType does when it runs. The list
// spans the states of several sources, and a new hero state needs its line here as well.
void GHDeclareHeroAnimStateCodes()
{
    GHHeroAnimHost::GetStaticType();
    GHAnimStateCode_Hero_Idle::GetStaticType();
    GHAnimStateCode_Hero_Run::GetStaticType();
    GHAnimStateCode_Hero_Land::GetStaticType();
    GHAnimStateCode_Hero_Recover::GetStaticType();
    GHAnimStateCode_Hero_LevelStart::GetStaticType();
    GHAnimStateCode_Hero_Victory::GetStaticType();
    GHAnimStateCode_Hero_Jump::GetStaticType();
    GHAnimStateCode_Hero_FallStart::GetStaticType();
    GHAnimStateCode_Hero_FallLoop::GetStaticType();
    GHAnimStateCode_Hero_Hover::GetStaticType();
    GHAnimStateCode_Hero_DiveSlam::GetStaticType();
    GHAnimStateCode_Hero_Dash::GetStaticType();
    GHAnimStateCode_Hero_DashImpact::GetStaticType();
    GHAnimStateCode_Hero_DashMiss::GetStaticType();
    GHAnimStateCode_Hero_Kick::GetStaticType();
    GHAnimStateCode_Hero_KickEnd::GetStaticType();
    GHAnimStateCode_Hero_Pull::GetStaticType();
    GHAnimStateCode_Hero_TaxiDrag::GetStaticType();
    GHAnimStateCode_Hero_Die::GetStaticType();
    GHAnimStateCode_Hero_Revival::GetStaticType();
}
