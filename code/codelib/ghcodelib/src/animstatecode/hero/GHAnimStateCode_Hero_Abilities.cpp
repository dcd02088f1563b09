// The hero's air and burst moves: Hover and DiveSlam hold it in the air, Dash lunges and rams, DashImpact
// and DashMiss end a dash, Kick and KickEnd are the dead hero's lunge, Pull flies it through the arc
// connector. Main thread only.
#include "animstatecode/hero/GHAnimStateCode_Hero.h"

#include "Animation/MXAnimTask.h"
#include "Foundation/MXDebugDrawInterface.h"
#include "Foundation/MXError.h"
#include "Input/MXInputTranslator.h"
#include "Physics/MXPhysicsInterface.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectedClassType.h"
#include "actorcomponents/MXActorComponent_Effects.h"
#include "actorcomponents/MXActorComponent_Motion.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actortrigger/MXActorTrigger_TriggerShapeContact.h"
#include "actortrigger/MXActorTrigger_WorldGeomContact.h"
#include "codelib/GHReflection.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "projectdata/GHTags.h"
#include "world/GHWorldCode_ArcConnector.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#ifndef GH_IMPLEMENT_HERO_STATE
// Repeats the definition used by the other hero states. The guard lets a definition that came
// earlier in the same translation unit stand.
#define GH_IMPLEMENT_HERO_STATE(Class) MX_IMPLEMENT_REFLECTED_CLASS_TYPE(Class, "MXAnimStateCode")
#endif

namespace
{
// A wall counts as stopping a sideways move only when the move made less than this in x.
constexpr float kGHAbilityBlockedStep = 2.0f;
// Converts the radians of std::atan2 into the degrees used for shot angles; a quarter turn becomes
// 90.
constexpr float kGHAbilityDegreesPerRadian = 57.29578f;

bool GHAbilityIsUp(int32_t state)
{
    return state == COMMANDSTATE_UP;
}

MXProjectData_ContactTag* GHAbilityPhysicsTag()
{
    return GHGetContactTag(GH_TAG_PHYSICS);
}

// A contact with an actor tagged "physics" that is not on the player's team.
bool GHAbilityPhysicsContact(const MXActorTrigger_TriggerShapeContact_Payload& contact,
                             MXProjectData_ContactTag* physics)
{
    // A null tag or a contact without a second actor gives false, so callers need no tests of
    // their own for either.
    return physics && contact.m_pActorB && contact.DoesOtherActorHaveTag(physics) &&
           !contact.DoesOtherActorHaveTag(GHGetContactTag(GH_TAG_PLAYER_TEAM));
}

bool GHAbilityOtherHas(const MXActorTrigger_TriggerShapeContact_Payload& contact, eGHTags tag)
{
    // A tag that cannot be found counts as not carried.
    const MXProjectData_ContactTag* found = GHGetContactTag(tag);
    return found && contact.DoesOtherActorHaveTag(found);
}

// Where the hero stands: its motion's position, else the origin.
MXVector3 GHAbilityHeroPosition(const MXActorComponent_Motion* motion)
{
    return motion && motion->m_pPositionComponent ? motion->m_pPositionComponent->m_vPosition
                                                  : MXVector3(0.0f, 0.0f, 0.0f);
}

// A simple task played so that it lasts `seconds`; 0 keeps the clip's own pace.
void GHAbilityFitToTime(MXAnimTask* task, float seconds)
{
    auto* simple = MXTypedCast<MXAnimTask_Simple>(task);
    // The speed is clip length over wanted time: a clip of 1.2 s fitted to 0.6 s runs at speed 2.
    // Tasks of another class are left alone.
    if (simple && seconds != 0.0f)
        simple->SetSpeed(simple->GetClipLength() / seconds);
}

// Grounded: Recover while the recover timer runs, Idle without move input, else Run.
template <typename Switch> void GHAbilityGroundExit(const GHHeroAnimHost& hero, Switch&& go)
{
    // GoTo belongs to the calling state, so this free function reports its choice as a number: 1
    // for Recover, 0 for Idle, 2 for Run. The recover timer comes first and overrules move input.
    if (hero.GetRecoverTimer() > 0.0f)
        go(1);
    else if (hero.GetMoveInputX() == 0.0f && hero.GetMoveInputY() == 0.0f)
        go(0);
    else
        go(2);
}
} // namespace

// ---- Hover -----------------------------------------------------------------------------------------

GH_IMPLEMENT_HERO_STATE(GHAnimStateCode_Hero_Hover)
GH_IMPLEMENT_REFLECTED_TYPE(GHAnimStateCode_Hero_Hover, declaration)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    GHDeclareHeroStateMembers(declaration);
    MX_MEMBER(declaration, m_fHoverTime);
    MX_MEMBER(declaration, m_fTimeToEqualize);
    MX_MEMBER(declaration, m_fTargetHoverVel);
}

void GHAnimStateCode_Hero_Hover::Reset(MXProjectData_Core_Raw_AnimationState*)
{
    // The time later serves as the upper bound of a clamp that starts at 0, so it must not be
    // negative.
    m_fTimeToEqualize = std::max(m_fTimeToEqualize, 0.01f);
    m_bThrustHeld = false;
}

MXAnimTask* GHAnimStateCode_Hero_Hover::OnEnter(MXAnimState*, MXAnimTask* entryTask)
{
    if (!m_pHeroCode || !m_pMotion)
        return nullptr;
    GHHeroAnimHost& hero = *m_pHeroCode;
    // Read once and kept for the whole stay, so a change of equipment during the hover has no
    // effect on m_bFlying until the next entry.
    m_bFlying = hero.IsEquipmentFlying();
    // A refused hover leaves before the perks and effects are started and before the charge is
    // touched.
    if (!m_bFlying && !hero.IsHoverAllowed())
    {
        if (m_pMotion->m_bOnGround)
            GoTo<GHAnimStateCode_Hero_Idle>();
        else
            GoTo<GHAnimStateCode_Hero_FallLoop>();
        return nullptr;
    }
    hero.TriggerHeroPerks(GHPERKTRIGGER_WHILE_HOVERING, false);
    PlayHeroEffect(GHHEROEFFECT_HOVER, false);
    PlayHeroEffect(GHHEROEFFECT_JUMPBOOT_L, false);
    PlayHeroEffect(GHHEROEFFECT_JUMPBOOT_R, false);
    // The charge is traded for hover time once. The time is refilled from the boots' duration if
    // the equipment has hover boots; otherwise the charge is gone and the time stays as it was.
    if (hero.HasHoverCharge())
    {
        hero.SetHoverCharge(false);
        const GHEquipmentStats* stats = hero.GetEquipmentStats();
        if (stats && stats->m_bHoverBoots)
            hero.SetHoverTimeLeft(stats->m_fHoverBootsDuration);
    }
    // Just a hover with time left stops the fall and counts as a hover for the upgrades. A flying
    // hero without time gets here too and keeps its vertical speed.
    if (hero.GetHoverTimeLeft() > 0.0f)
    {
        m_pMotion->m_vVelocity.z = 0.0f;
        hero.UpdateAnimTaskParameters(entryTask, true);
        hero.TriggerUpgradeProcs(UPGRADEACTION_ONHOVER);
    }
    // Taken after the block above, which may have set the vertical speed to 0.
    m_fStartVerticalSpeed = m_pMotion->m_vVelocity.z;
    m_fBlendTimeLeft = m_fTimeToEqualize;
    return nullptr;
}

void GHAnimStateCode_Hero_Hover::Update(float dt, MXAnimGraph*, MXActorEntry*)
{
    if (MotionSkips() || !m_pHeroCode)
        return;
    GHHeroAnimHost& hero = *m_pHeroCode;
    MXVector3& velocity = m_pMotion->m_vVelocity;
    // With no thrust and no flying gear the host moves the hero on its own; otherwise this state
    // steers and sets the vertical speed itself.
    if (!m_bThrustHeld && !m_bFlying)
        hero.UpdateMovement(dt, true);
    else
    {
        hero.UpdateHorizontalVelocity(velocity, dt, false);
        hero.UpdateFacing(dt);
        m_fBlendTimeLeft = std::clamp(m_fBlendTimeLeft - dt, 0.0f, m_fTimeToEqualize);
        // The factor is the time left in seconds, not a fraction of the blend.
        if (!m_bFlying)
            velocity.z =
                (m_fTargetHoverVel - m_fStartVerticalSpeed) * m_fBlendTimeLeft + m_fStartVerticalSpeed;
    }
    // A flying hero on the ground stays in the hover while pushing up by more than half: an input
    // of 0.6 keeps it here, 0.5 lands it. Without flying gear, ground contact is enough.
    if (m_pMotion->m_bOnGround && (!m_bFlying || hero.GetMoveInputY() <= 0.5f))
    {
        StopHeroEffect(GHHEROEFFECT_JUMPBOOT_L);
        StopHeroEffect(GHHEROEFFECT_JUMPBOOT_R);
        velocity.z = 0.0f;
        GoTo<GHAnimStateCode_Hero_Land>();
        return;
    }
    // The time also runs down, below 0 if need be, for a flying hero, but it ends the hover just
    // for one who does not fly.
    const float left = hero.GetHoverTimeLeft() - dt;
    hero.SetHoverTimeLeft(left);
    if (!m_bFlying && left <= 0.0f)
        GoTo<GHAnimStateCode_Hero_FallLoop>();
    else
        FeedNewestTask();
}

// Shared by Hover and DiveSlam. The dash is tested first, so it wins when both commands are
// pressed in one frame and it is available. True tells the caller that a switch was asked for.
bool GHAnimStateCode_HeroBase::DashKickOrAirJump(GHHeroAnimHost& hero)
{
    if (hero.IsDashAvailable() && hero.GetCommandState(GHINPUTCOMMAND_DASH) == COMMANDSTATE_PRESSED)
    {
        if (hero.IsDead())
            GoTo<GHAnimStateCode_Hero_Kick>();
        else
            GoTo<GHAnimStateCode_Hero_Dash>();
        return true;
    }
    if (hero.GetJumpsLeft() > 0 && hero.GetCommandState(GHINPUTCOMMAND_JUMP) == COMMANDSTATE_PRESSED)
    {
        GoTo<GHAnimStateCode_Hero_Jump>();
        return true;
    }
    return false;
}

// The boots are paused because the next state may go on using them, while the hover effect belongs
// to this move and is stopped.
void GHAnimStateCode_HeroBase::EndHoverEffects() const
{
    PauseHeroEffect(GHHEROEFFECT_JUMPBOOT_L);
    PauseHeroEffect(GHHEROEFFECT_JUMPBOOT_R);
    StopHeroEffect(GHHEROEFFECT_HOVER);
}

bool GHAnimStateCode_Hero_Hover::AllowStateChange(MXAnimState*)
{
    // Closes what the entry opened: the same trigger was sent there with false as its last
    // argument.
    if (m_pHeroCode)
        m_pHeroCode->TriggerHeroPerks(GHPERKTRIGGER_WHILE_HOVERING, true);
    EndHoverEffects();
    return true;
}

bool GHAnimStateCode_Hero_Hover::HandleInput(MXInputState*)
{
    if (!m_pHeroCode)
        return false;
    GHHeroAnimHost& hero = *m_pHeroCode;
    if (hero.ConsumeDashRequest(true))
    {
        GoTo<GHAnimStateCode_Hero_Dash>();
        return false;
    }
    // Thrust is assumed and then withdrawn when jump, move-up and dash are all up, where a hero
    // without a controller counts as having jump up. A flying hero keeps its thrust, and so does
    // one that has just asked for a dash or jump.
    m_bThrustHeld = true;
    if (!DashKickOrAirJump(hero) &&
        (!hero.HasController() || GHAbilityIsUp(hero.GetCommandState(GHINPUTCOMMAND_JUMP))) &&
        GHAbilityIsUp(hero.GetCommandState(GHINPUTCOMMAND_MOVEUP)) &&
        GHAbilityIsUp(hero.GetCommandState(GHINPUTCOMMAND_DASH)))
        m_bThrustHeld = m_bFlying;
    hero.UpdateWeapons();
    return false;
}

// ---- DiveSlam --------------------------------------------------------------------------------------

GH_IMPLEMENT_HERO_STATE(GHAnimStateCode_Hero_DiveSlam)
GH_IMPLEMENT_REFLECTED_TYPE(GHAnimStateCode_Hero_DiveSlam, declaration)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    GHDeclareHeroStateMembers(declaration);
    MX_MEMBER(declaration, m_fTimeToEqualize);
    MX_MEMBER(declaration, m_fTargetHoverVel);
}

void GHAnimStateCode_Hero_DiveSlam::Reset(MXProjectData_Core_Raw_AnimationState*)
{
    m_fTimeToEqualize = std::max(m_fTimeToEqualize, 0.01f);
    m_fHangTimeLeft = 0.0f;
}

MXAnimTask* GHAnimStateCode_Hero_DiveSlam::OnEnter(MXAnimState*, MXAnimTask* entryTask)
{
    if (!m_pHeroCode || !m_pMotion)
        return nullptr;
    // The slam exists in the air alone; leaving here keeps the permission unspent for the next
    // jump.
    if (m_pMotion->m_bOnGround)
    {
        GoTo<GHAnimStateCode_Hero_Idle>();
        return nullptr;
    }
    GHHeroAnimHost& hero = *m_pHeroCode;
    // One dive slam per stay in the air: the landing allows the next.
    hero.SetDiveSlamAllowed(false);
    m_bHanging = true;
    PlayHeroEffect(GHHEROEFFECT_HOVER, false);
    PlayHeroEffect(GHHEROEFFECT_JUMPBOOT_L, false);
    PlayHeroEffect(GHHEROEFFECT_JUMPBOOT_R, false);
    const GHEquipmentStats* stats = hero.GetEquipmentStats();
    // Without equipment stats the hang lasts no time, so the first update in the air goes straight
    // into the dash.
    m_fHangTimeLeft = stats ? stats->m_fDiveSlamHoverDuration : 0.0f;
    hero.UpdateAnimTaskParameters(entryTask, true);
    return nullptr;
}

void GHAnimStateCode_Hero_DiveSlam::Update(float dt, MXAnimGraph*, MXActorEntry*)
{
    if (MotionSkips() || !m_pHeroCode)
        return;
    GHHeroAnimHost& hero = *m_pHeroCode;
    MXVector3& velocity = m_pMotion->m_vVelocity;
    // The last argument is false while hanging and true once the down command was released.
    hero.UpdateHorizontalVelocity(velocity, dt, !m_bHanging);
    hero.UpdateFacing(dt);
    // Overrides what the steering call just did: as long as down is kept, the hero hangs at the
    // target speed without sideways drift.
    if (m_bHanging)
    {
        velocity.z = m_fTargetHoverVel;
        velocity.x = 0.0f;
    }
    // Tested before the countdown, so a hero that touches ground lands normally and the downward
    // dash is dropped.
    if (m_pMotion->m_bOnGround)
    {
        StopHeroEffect(GHHEROEFFECT_JUMPBOOT_L);
        StopHeroEffect(GHHEROEFFECT_JUMPBOOT_R);
        velocity.z = 0.0f;
        GoTo<GHAnimStateCode_Hero_Land>();
        return;
    }
    // Runs on whether or not down is still held; releasing the command frees the steering but does
    // not call off the dash.
    m_fHangTimeLeft -= dt;
    if (m_fHangTimeLeft <= 0.0f)
    {
        // Set before the switch: the dash's entry reads it.
        hero.SetDiveSlamDash(true);
        GoTo<GHAnimStateCode_Hero_Dash>();
    }
    else
        FeedNewestTask();
}

bool GHAnimStateCode_Hero_DiveSlam::AllowStateChange(MXAnimState*)
{
    EndHoverEffects();
    return true;
}

bool GHAnimStateCode_Hero_DiveSlam::HandleInput(MXInputState*)
{
    if (!m_pHeroCode)
        return false;
    GHHeroAnimHost& hero = *m_pHeroCode;
    if (hero.ConsumeDashRequest(true))
    {
        GoTo<GHAnimStateCode_Hero_Dash>();
        return false;
    }
    // Reacts to the release alone and is not taken back: pressing down again does not resume the
    // hang, which begins anew with the next entry.
    if (hero.GetCommandState(GHINPUTCOMMAND_MOVEDOWN) == COMMANDSTATE_RELEASED)
        m_bHanging = false;
    // The result is not needed, because nothing below depends on whether a switch was asked for.
    DashKickOrAirJump(hero);
    hero.UpdateWeapons();
    return false;
}

// ---- Dash ------------------------------------------------------------------------------------------

GH_IMPLEMENT_HERO_STATE(GHAnimStateCode_Hero_Dash)
GH_IMPLEMENT_REFLECTED_TYPE(GHAnimStateCode_Hero_Dash, declaration)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    GHDeclareHeroStateMembers(declaration);
    MX_MEMBER(declaration, m_fAxeAttackOvershoot);
    MX_MEMBER(declaration, m_fAxeAttackSpeed);
    MX_MEMBER(declaration, m_fAxeAttackSpeedDown);
    MX_MEMBER(declaration, m_fAxeAttackLengthSide);
    MX_MEMBER(declaration, m_fAxeAttackLengthUp);
    MX_MEMBER(declaration, m_fAxeAttackLengthDown);
    MX_MEMBER(declaration, m_fAxeAttackLengthDiagDown);
    MX_MEMBER(declaration, m_fAxeAttackDelay);
    MX_MEMBER(declaration, m_fSlowPortion);
    MX_MEMBER(declaration, m_bDrawDebugInfo);
}

void GHAnimStateCode_Hero_Dash::Reset(MXProjectData_Core_Raw_AnimationState*)
{
    // The lookup may give null here; HandleTrigger then tries again at the first contact.
    m_pPhysicsTag = GHAbilityPhysicsTag();
}

MXAnimTask* GHAnimStateCode_Hero_Dash::OnEnter(MXAnimState*, MXAnimTask* entryTask)
{
    if (!m_pHeroCode || !m_pMotion)
        return nullptr;
    GHHeroAnimHost& hero = *m_pHeroCode;
    // A hero who is recovering or whose dash is spent is turned away to the state that fits where
    // it stands.
    if (hero.GetRecoverTimer() > 0.0f || !hero.IsDashAvailable())
    {
        // The mark is dropped with the refusal, otherwise the next ordinary dash would be forced
        // straight down as a level entry.
        hero.SetLevelEntry(false);
        if (m_pMotion->m_bOnGround && hero.GetRecoverTimer() > 0.0f)
            GoTo<GHAnimStateCode_Hero_Recover>();
        else if (m_pMotion->m_bOnGround)
            GoTo<GHAnimStateCode_Hero_Idle>();
        else
            GoTo<GHAnimStateCode_Hero_FallLoop>();
        return nullptr;
    }
    const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    // The deflecting class pays for its dash with recovery time. The timer is set after the test
    // above, which would otherwise refuse this very dash.
    if (hero.IsDeflectClass() && config && config->m_pAbilities)
        hero.SetRecoverTimer(config->m_pAbilities->m_fReflectRecoverTime);
    // Plays the effect directly because the fifth argument has to be true here, and PlayHeroEffect
    // passes a fixed false.
    if (MXActorComponent_Effects* effects = hero.GetEffects())
        if (const MXProjectData_Core_Raw_Effect* dash = hero.GetHeroEffect(GHHEROEFFECT_DASH))
            effects->PlayEffect(dash, true, 1.0f, 0.0f, true, true, false);
    PlayHeroEffect(GHHEROEFFECT_JUMPBOOT_L, false);
    PlayHeroEffect(GHHEROEFFECT_JUMPBOOT_R, false);
    m_fRemainingDistance = 0.0f;
    m_fVelocityX = m_fVelocityZ = 0.0f;
    m_bGroundedAtStart = m_pMotion->m_bOnGround;

    auto* simple = MXTypedCast<MXAnimTask_Simple>(entryTask);
    if (!simple)
    {
        MXWarning("Dash controller only knows 'MXAnimTask_Simple' - '%s' not supported",
                  entryTask ? entryTask->GetType()->m_strName.c_str() : "null");
        GoTo<GHAnimStateCode_Hero_Idle>();
        return nullptr;
    }
    const MXProjectData_Core_Raw_AnimationClipRef* clip = simple->GetClip();
    if (!clip || !clip->m_pClip)
    {
        MXWarning("Dash controller had no clip attached - please add a clip to the initial animation task");
        GoTo<GHAnimStateCode_Hero_Idle>();
        return nullptr;
    }

    // Spent after the entry task and its clip have passed their checks.
    hero.SetDashAvailable(false);
    m_fAngle = hero.GetFacingYawForAim();
    // Level entry and dive slam go straight down wherever the hero aims.
    if (hero.IsLevelEntry() || hero.IsDiveSlamDash())
        m_fAngle = -90.0f;
    // Has to come before the rest of the entry, which reads the velocity, distance, shockwave time
    // and direction that it fills in.
    SetUpDash();
    if (m_bDrawDebugInfo && m_pMotion->m_pPositionComponent)
    {
        // Where the dash will end, kept on screen until the next dash replaces it.
        MXDebugDrawInterface* draw = MXDebugDrawInterface::GetInterface();
        MXVector3 direction(m_fVelocityX, 0.0f, m_fVelocityZ);
        direction.Normalize();
        const MXVector3& from = m_pMotion->m_pPositionComponent->m_vPosition;
        draw->RemoveTagged(kDebugDashTag);
        draw->StartTag(kDebugDashTag);
        draw->DrawLine(from, from + direction * m_fRemainingDistance, FLT_MAX, 0xFF0000FFu);
        draw->EndTag();
    }
    // The NODASH group is collided with outside a shockwave dash only.
    if (m_fShockwaveTime > 0.0f)
        m_pMotion->m_uiQueryGroupMask ^= kNoDashGroup;
    // The direction doubles as the index of the task to spawn, so the order of the state's tasks
    // in the graph must match the direction constants.
    MXAnimTask* task =
        GetAnimState()->SpawnTask(m_iDirection, *MXAnimTask_Simple::GetStaticType(), 0.0f, false, 1.0f);
    if (!task)
    {
        GoTo<GHAnimStateCode_Hero_Idle>();
        return nullptr;
    }
    hero.TriggerUpgradeProcs(UPGRADEACTION_ONDASH);
    hero.TriggerHeroPerks(GHPERKTRIGGER_ON_START_DASH, false);
    return task;
}

// Turns m_fAngle and the hero's equipment into the dash's velocity, length, direction, ability
// counters and slow-down window. OnEnter has checked hero and motion, which are used here
// untested.
void GHAnimStateCode_Hero_Dash::SetUpDash()
{
    GHHeroAnimHost& hero = *m_pHeroCode;
    m_pMotion->m_bStickToGround = false;
    m_fVelocityX = m_fVelocityZ = 0.0f;
    m_fRemainingDistance = 0.0f;
    m_bImpact = false;
    const bool facingRight = hero.IsFacingRight();
    const bool grounded = m_pMotion->m_bOnGround;
    // Angles are in degrees with 0 to the right, -90 down and 180 to the left. Left lies across
    // the seam, so 170 and -170 must both match, hence the `or`.
    if (m_fAngle > 157.5f || m_fAngle < -157.5f)
    {
        m_fVelocityX = -m_fAxeAttackSpeed;
        m_fRemainingDistance = m_fAxeAttackLengthSide;
        // The direction is relative to the facing: dashing left while facing right plays the
        // backward task.
        m_iDirection = facingRight ? kBackward : kForward;
        if (grounded)
            m_pMotion->m_bStickToGround = true;
    }
    else if (m_fAngle > -22.5f && m_fAngle <= 22.5f)
    {
        m_fVelocityX = m_fAxeAttackSpeed;
        m_fRemainingDistance = m_fAxeAttackLengthSide;
        m_iDirection = facingRight ? kForward : kBackward;
        if (grounded)
            m_pMotion->m_bStickToGround = true;
    }
    else if (m_fAngle > -112.5f && m_fAngle <= -67.5f)
    {
        m_fVelocityZ = -m_fAxeAttackSpeedDown;
        m_fRemainingDistance = m_fAxeAttackLengthDown;
        m_iDirection = kDown;
        // Already on the ground: the first update ends the dash in its impact.
        if (grounded)
            m_bImpact = true;
    }
    // The deflecting class replaces the sector's length by its own, and the evasion perk is added
    // on top in either case: a length of 400 with a perk value of 50 gives 450.
    const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    const bool deflect = hero.IsDeflectClass();
    if (deflect && config && config->m_pAbilities)
        m_fRemainingDistance = config->m_pAbilities->m_fReflectDashDist;
    m_fRemainingDistance += hero.GetHeroPerkValue(GHPERK_EVASION);

    // The counters start from the distance and count down by the frame time.
    m_fEvadeTime = m_fRemainingDistance;
    m_fShockwaveTime = 0.0f;
    m_fReflectTime = 0.0f;
    if (const GHEquipmentStats* stats = hero.GetEquipmentStats())
    {
        if (stats->m_abArmorAbilities[ARMORABILITY_SHOCKWAVE])
            m_fShockwaveTime = m_fRemainingDistance;
        if (stats->m_abArmorAbilities[ARMORABILITY_REFLECT])
            m_fReflectTime = m_fRemainingDistance;
    }
    // Comes after the armor abilities to overrule them: this class bounces bullets instead of
    // evading damage, whatever it wears.
    if (deflect)
    {
        m_fReflectTime = m_fRemainingDistance;
        m_fEvadeTime = 0.0f;
    }
    // Level entry has a shockwave of its own, with or without the armor ability.
    if (hero.IsLevelEntry())
        m_fShockwaveTime = 1750.0f;
    if (m_fEvadeTime > 0.0f)
        hero.SetEvadingDamage(true);
    if (m_fReflectTime > 0.0f)
        hero.SetBouncingBullets(true);
    // Sent after both flags are set, so one message carries both.
    if (m_fEvadeTime > 0.0f || m_fReflectTime > 0.0f)
        hero.SendStatus();
    // Without a shockwave the pattern counts as spent from the outset, which keeps HandleTrigger
    // from firing it.
    hero.SetDashPatternSpent(!(m_fShockwaveTime > 0.0f));

    const float speed = std::sqrt(m_fVelocityX * m_fVelocityX + m_fVelocityZ * m_fVelocityZ);
    m_fElapsed = 0.0f;
    // The dash runs at full speed until the slow start and fades out by the slow end. A distance
    // of 500 at speed 2000 with a slow portion of 0.2 gives 0.25 * 0.8 = 0.2 s for the start and
    // 1.2 * 0.2 = 0.24 s for the end. A dash without speed gets 0 for both, which avoids dividing
    // by 0.
    m_fSlowStart = speed > 0.0f ? m_fRemainingDistance / speed * (1.0f - m_fSlowPortion) : 0.0f;
    m_fSlowEnd = (1.0f + m_fSlowPortion) * m_fSlowStart;
    // Speed and distance shrink by the same factor, so the window worked out above still fits: 500
    // at 2000 and 250 at 1000 both take 0.25 s. The hero dashes shorter, not longer.
    if (hero.GetGoopSlowTimer() > 0.0f || hero.GetPostDashTimer() > 0.0f)
    {
        const float slow = config && config->m_pElement ? config->m_pElement->m_fGoopSlowPercentPC : 1.0f;
        m_fVelocityX *= slow;
        m_fVelocityZ *= slow;
        m_fRemainingDistance *= slow;
    }
}

void GHAnimStateCode_Hero_Dash::Update(float dt, MXAnimGraph*, MXActorEntry*)
{
    if (MotionSkips() || !m_pHeroCode)
        return;
    GHHeroAnimHost& hero = *m_pHeroCode;
    // Set by a contact or by a downward dash begun on the ground. Handled first, so the hero does
    // not push on into what it hit.
    if (m_bImpact)
    {
        GoTo<GHAnimStateCode_Hero_DashImpact>();
        return;
    }
    // The dash ran its full length. Just this way out sets the post-dash timer, during which a
    // further dash is slowed by SetUpDash; an impact does not.
    if (!(m_fRemainingDistance > 0.0f))
    {
        const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
        hero.SetPostDashTimer(config && config->m_pPlayer ? config->m_pPlayer->m_fPostDashTime : 0.0f);
        if (m_pMotion->m_bOnGround)
        {
            StopHeroEffect(GHHEROEFFECT_JUMPBOOT_L);
            StopHeroEffect(GHHEROEFFECT_JUMPBOOT_R);
            // The helper picks the exit and the lambda maps its number to a state, since GoTo
            // takes the state as a template argument.
            GHAbilityGroundExit(hero,
                                [this](int32_t exit)
                                {
                                    if (exit == 1)
                                        GoTo<GHAnimStateCode_Hero_Recover>();
                                    else if (exit == 0)
                                        GoTo<GHAnimStateCode_Hero_Idle>();
                                    else
                                        GoTo<GHAnimStateCode_Hero_Run>();
                                });
        }
        else if (m_bDashHeld)
            GoTo<GHAnimStateCode_Hero_Hover>();
        else
        {
            // The boots are stopped here and on the ground, but not on the way to Hover, which
            // goes on using them.
            StopHeroEffect(GHHEROEFFECT_JUMPBOOT_L);
            StopHeroEffect(GHHEROEFFECT_JUMPBOOT_R);
            GoTo<GHAnimStateCode_Hero_FallLoop>();
        }
        return;
    }
    const float speed = std::sqrt(m_fVelocityX * m_fVelocityX + m_fVelocityZ * m_fVelocityZ);
    // At speed 2000 and a frame of 0.02 s the step would be 40; with 30 left the distance is set
    // to 0 instead.
    if (speed * dt > m_fRemainingDistance)
    {
        // The motion keeps this frame's velocity; the next update ends the dash.
        m_fRemainingDistance = 0.0f;
        return;
    }
    MXVector3& velocity = m_pMotion->m_vVelocity;
    velocity.y = 0.0f;
    float factor = 1.0f;
    // In a window from 0.20 to 0.24 s, a time of 0.22 gives a factor of 0.5. Past the end, or with
    // a window that ends before it starts, the speed drops to 0 and the distance with it, so the
    // next update leaves. When start and end are equal the second test catches it, and the
    // division by 0 is not reached.
    if (m_fElapsed > m_fSlowStart)
    {
        if (m_fSlowStart > m_fSlowEnd || m_fElapsed > m_fSlowEnd)
        {
            factor = 0.0f;
            m_fRemainingDistance = 0.0f;
        }
        else
            factor = 1.0f - (m_fElapsed - m_fSlowStart) / (m_fSlowEnd - m_fSlowStart);
    }
    const float vx = m_fVelocityX * factor;
    const float vz = m_fVelocityZ * factor;
    // Counts the distance at the slowed speed, not the full one.
    m_fRemainingDistance -= std::sqrt(vx * vx + vz * vz) * dt;
    velocity.x = vx;
    velocity.z = vz;
    // The host is told the step the dash makes in this frame as its move input; AllowStateChange
    // sets it back to 0.
    hero.SetMoveInput(vx * dt, vz * dt);

    // Collects both counters' changes, so evasion and reflection ending in the same frame send one
    // status.
    bool statusChanged = false;
    if (m_fReflectTime > 0.0f)
    {
        m_fReflectTime -= dt;
        if (m_fReflectTime <= 0.0f)
        {
            hero.SetBouncingBullets(false);
            statusChanged = true;
        }
    }
    if (m_fEvadeTime > 0.0f)
    {
        m_fEvadeTime -= dt;
        if (m_fEvadeTime <= 0.0f)
        {
            hero.SetEvadingDamage(false);
            statusChanged = true;
        }
    }
    if (m_fShockwaveTime > 0.0f)
    {
        m_fShockwaveTime -= dt;
        if (m_fShockwaveTime <= 0.0f)
        {
            // When the shockwave ends in mid-dash, the pattern can no longer fire and the motion
            // collides with the NODASH group again.
            hero.SetDashPatternSpent(true);
            m_pMotion->m_uiQueryGroupMask |= kNoDashGroup;
        }
    }
    if (statusChanged)
        hero.SendStatus();
    // Advanced last, so the first moving frame sees 0 and runs at full speed.
    m_fElapsed += dt;
}

// Undoes the dash for every way out, be it a finished run, an impact or a switch from outside:
// ground snap, collision group, speed, move input and the marks for level entry and dive slam.
bool GHAnimStateCode_Hero_Dash::AllowStateChange(MXAnimState*)
{
    if (m_pMotion)
    {
        m_pMotion->m_bStickToGround = false;
        // Setting the bit with an OR is harmless if it is set already, so it does not matter
        // whether the shockwave had ended before.
        m_pMotion->m_uiQueryGroupMask |= kNoDashGroup;
        m_pMotion->m_vVelocity = MXVector3(0.0f, 0.0f, 0.0f);
    }
    if (!m_pHeroCode)
        return true;
    GHHeroAnimHost& hero = *m_pHeroCode;
    // The cooldown counts from the end of the dash, not from its start.
    hero.SetDashCooldown(m_fAxeAttackDelay);
    hero.SetDashAvailable(false);
    hero.SetMoveInput(0.0f, 0.0f);
    hero.SetLevelEntry(false);
    hero.SetDiveSlamDash(false);
    // If both counters ran out during the dash the status was sent then and need not be sent
    // again.
    if (hero.IsEvadingDamage() || hero.IsBouncingBullets())
    {
        hero.SetEvadingDamage(false);
        hero.SetBouncingBullets(false);
        hero.SendStatus();
    }
    return true;
}

bool GHAnimStateCode_Hero_Dash::HandleInput(MXInputState*)
{
    // Just records whether the command is held; Update reads it when a dash runs out in the air,
    // to choose Hover over FallLoop. No command breaks off a running dash.
    m_bDashHeld = m_pHeroCode && m_pHeroCode->HasController() &&
                  m_pHeroCode->GetCommandState(GHINPUTCOMMAND_DASH) == COMMANDSTATE_HELD;
    return false;
}

void GHAnimStateCode_Hero_Dash::FireDashPattern()
{
    if (!m_pHeroCode)
        return;
    GHHeroAnimHost& hero = *m_pHeroCode;
    GHProjectData_ShotPattern* pattern = hero.GetDashPattern();
    const GHEquipmentStats* stats = hero.GetEquipmentStats();
    // A dive slam fires the equipment's own pattern, and if the equipment has none it fires
    // nothing rather than falling back to the dash pattern. Without stats the ordinary pattern is
    // used.
    if (hero.IsDiveSlamDash() && stats)
    {
        if (!stats->m_bDiveSlam || !stats->m_pDiveSlamPattern)
            return;
        pattern = stats->m_pDiveSlamPattern;
    }
    // The last argument is true at overdrive tier 3 alone.
    hero.ShootFromHero(pattern, m_fAngle, hero.GetOverdriveTier() == 3);
}

// The payload is untyped, so each cast must follow the comparison of `type` that proves it.
// Touching an actor matters during a shockwave alone; touching world geometry matters in any dash.
void GHAnimStateCode_Hero_Dash::HandleTrigger(void* payload, MXReflectedDataType* type)
{
    if (!payload || !m_pHeroCode || !m_pMotion)
        return;
    GHHeroAnimHost& hero = *m_pHeroCode;
    if (!m_pPhysicsTag)
        m_pPhysicsTag = GHAbilityPhysicsTag();
    if (type == MXActorTrigger_TriggerShapeContact_Payload::GetReflectedDataType())
    {
        const auto& contact = *static_cast<const MXActorTrigger_TriggerShapeContact_Payload*>(payload);
        // A first touch counts in any case. A lasting touch counts while the pattern is unspent,
        // which catches an object the hero already overlapped when the dash began.
        const bool phase = contact.m_ulData == MXActorTrigger_TriggerShapeContact_Payload::kEnter ||
                           (contact.m_ulData == MXActorTrigger_TriggerShapeContact_Payload::kStay &&
                            !hero.IsDashPatternSpent());
        if (!(m_fShockwaveTime > 0.0f) || !phase || !GHAbilityPhysicsContact(contact, m_pPhysicsTag))
            return;
        const bool dashThrough = GHAbilityOtherHas(contact, GH_TAG_DASH_THROUGH);
        const bool mob = GHAbilityOtherHas(contact, GH_TAG_MOB);
        // The pattern fires at the first target. After that, just dash-through objects that are
        // not mobs fire it again, so flying through two of them in a row shoots twice.
        if (!hero.IsDashPatternSpent() || (dashThrough && !mob))
            FireDashPattern();
        hero.SetDashPatternSpent(true);
        // Mobs and dash-through objects do not stop the hero; other physics actors do. The
        // vibration and effect below follow in both cases.
        if (!dashThrough && !mob)
            GoTo<GHAnimStateCode_Hero_DashImpact>();
        hero.PlayHeroVibration(GH_VIBRATION_HERO_DASH_HIT_OBJECT);
        PlayHeroEffectAtHero(GHHEROEFFECT_DASHIMPACT);
        return;
    }
    if (type != MXActorTrigger_WorldGeomContact_Payload::GetReflectedDataType() ||
        m_pMotion->m_uiLastCollisionFlags == 0)
        return;
    const auto& contact = *static_cast<const MXActorTrigger_WorldGeomContact_Payload*>(payload);
    // A vertical dash ends at any contact with the world, whereas a sideways one has to be really
    // blocked, because it also touches the floor it runs along.
    if (m_iDirection != kForward && m_iDirection != kBackward)
    {
        // Contacts may repeat before Update acts on the flag; the effect belongs to the first of
        // them.
        if (!m_bImpact)
        {
            MXActorComponent_Effects* effects = hero.GetEffects();
            const MXProjectData_Core_Raw_Effect* effect =
                effects ? hero.GetHeroEffect(GHHEROEFFECT_DASHIMPACT_HORIZONTAL) : nullptr;
            if (effect)
                effects->PlayEffectAtPosition(contact.m_aContactPoints.empty()
                                                  ? GHAbilityHeroPosition(m_pMotion)
                                                  : contact.m_aContactPoints.front().m_vPosition,
                                              effect, MXMatrix3x3(), true);
        }
        if (!hero.IsDashPatternSpent())
            FireDashPattern();
        hero.SetDashPatternSpent(true);
        m_bImpact = true;
    }
    else
    {
        const bool was = m_bImpact;
        // A move of 0.5 in x means that a wall stopped the hero, while one of 12 means that it
        // slid along something. After the slow end a short step is normal, so it no longer counts.
        m_bImpact = m_fElapsed < m_fSlowEnd && std::fabs(contact.m_vMovement.x) < kGHAbilityBlockedStep;
        if (m_bImpact && !was)
            PlayHeroEffectAtHero(GHHEROEFFECT_DASHIMPACT);
    }
    if (m_bImpact)
    {
        hero.PlayHeroVibration(GH_VIBRATION_HERO_DASH_HIT_WALL);
        // A vertical dash has spent its pattern by now, so this shot can come from a sideways
        // impact alone.
        if (!hero.IsDashPatternSpent() && hero.GetDashPattern())
            FireDashPattern();
        hero.SetDashPatternSpent(true);
    }
}

// ---- DashImpact ------------------------------------------------------------------------------------

namespace
{
// The dash's direction index, from the graph's Dash state; 0 without one.
int32_t GHAbilityDashDirection(MXAnimState* state)
{
    // Dash keeps its direction after it has been left, so the states that follow can still ask for
    // it.
    MXAnimGraph* graph = state ? state->GetAnimGraph() : nullptr;
    MXAnimState* dash =
        graph ? graph->FindStateByType(GHAnimStateCode_Hero_Dash::GetReflectedDataType()) : nullptr;
    auto* code = dash ? MXTypedCast<GHAnimStateCode_Hero_Dash>(dash->GetStateCode()) : nullptr;
    return code ? code->GetDirection() : 0;
}
} // namespace

GH_IMPLEMENT_HERO_STATE(GHAnimStateCode_Hero_DashImpact)
GH_IMPLEMENT_REFLECTED_TYPE(GHAnimStateCode_Hero_DashImpact, declaration)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    GHDeclareHeroStateMembers(declaration);
    MX_MEMBER(declaration, m_fStunTime);
    MX_MEMBER(declaration, m_fOverrideTime);
}

MXAnimTask* GHAnimStateCode_Hero_DashImpact::OnEnter(MXAnimState*, MXAnimTask*)
{
    if (!m_pMotion)
        return nullptr;
    m_pMotion->m_vVelocity = MXVector3(0.0f, 0.0f, 0.0f);
    StopHeroEffect(GHHEROEFFECT_JUMPBOOT_L);
    StopHeroEffect(GHHEROEFFECT_JUMPBOOT_R);
    // The level entry is over once the hero has hit the ground, so later dashes follow the aim
    // again.
    if (m_pHeroCode)
        m_pHeroCode->SetLevelEntry(false);
    m_bGroundedAtStart = m_pMotion->m_bOnGround;
    const int32_t direction = GHAbilityDashDirection(GetAnimState());
    // Task 7 serves the vertical dashes. The sideways ones have a pair each, one for the ground
    // and one for the air: 1 and 2 forward, 3 and 4 backward.
    int32_t task = 7;
    if (direction == GHAnimStateCode_Hero_Dash::kForward)
        task = m_bGroundedAtStart ? 1 : 2;
    else if (direction == GHAnimStateCode_Hero_Dash::kBackward)
        task = m_bGroundedAtStart ? 3 : 4;
    // Just a hero who hits something in the air is stunned; on the ground the clip alone sets the
    // pace.
    m_fStunLeft = m_bGroundedAtStart ? 0.0f : m_fStunTime;
    MXAnimTask* spawned =
        GetAnimState()->SpawnTask(task, *MXAnimTask_Simple::GetStaticType(), 0.0f, false, 1.0f);
    GHAbilityFitToTime(spawned, m_fOverrideTime);
    return spawned;
}

void GHAnimStateCode_Hero_DashImpact::Update(float dt, MXAnimGraph*, MXActorEntry*)
{
    if (MotionSkips())
        return;
    // Holds the hero in place, even against falling, until the stun has run out. With 0.1 s and
    // frames of 0.04 s it goes 0.06, 0.02, -0.02, so three updates are held.
    if (m_fStunLeft > 0.0f)
    {
        m_pMotion->m_vVelocity = MXVector3(0.0f, 0.0f, 0.0f);
        m_fStunLeft -= dt;
        return;
    }
    if (!m_pHeroCode)
        return;
    m_pHeroCode->UpdateHorizontalVelocity(m_pMotion->m_vVelocity, dt, true);
    m_pHeroCode->UpdateFacing(dt);
    // Cleared after the steering call, which would otherwise let the hero walk during the impact
    // clip. The vertical speed is left as it is.
    m_pMotion->m_vVelocity.x = 0.0f;
}

void GHAnimStateCode_Hero_DashImpact::OnTaskFinished(MXAnimTask*)
{
    // Uses the ground contact at the moment of impact, matching the clip that was chosen by it,
    // and not the present one.
    if (!m_pHeroCode || !m_bGroundedAtStart)
    {
        GoTo<GHAnimStateCode_Hero_FallLoop>();
        return;
    }
    GHAbilityGroundExit(*m_pHeroCode,
                        [this](int32_t exit)
                        {
                            if (exit == 1)
                                GoTo<GHAnimStateCode_Hero_Recover>();
                            else if (exit == 0)
                                GoTo<GHAnimStateCode_Hero_Idle>();
                            else
                                GoTo<GHAnimStateCode_Hero_Run>();
                        });
}

bool GHAnimStateCode_Hero_DashImpact::AllowStateChange(MXAnimState*)
{
    StopHeroEffect(GHHEROEFFECT_DASHIMPACT);
    return true;
}

// ---- DashMiss --------------------------------------------------------------------------------------

GH_IMPLEMENT_HERO_STATE(GHAnimStateCode_Hero_DashMiss)
GH_IMPLEMENT_REFLECTED_TYPE(GHAnimStateCode_Hero_DashMiss, declaration)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    GHDeclareHeroStateMembers(declaration);
    MX_MEMBER(declaration, m_fTimer_Max);
}

void GHAnimStateCode_Hero_DashMiss::Reset(MXProjectData_Core_Raw_AnimationState*)
{
    m_pPhysicsTag = GHAbilityPhysicsTag();
}

MXAnimTask* GHAnimStateCode_Hero_DashMiss::OnEnter(MXAnimState*, MXAnimTask*)
{
    if (!m_pMotion)
        return nullptr;
    // Forgets a jump pressed during an earlier miss, which would otherwise fire at the end of this
    // one.
    m_bJumpRequested = false;
    m_pMotion->m_uiQueryGroupMask &= ~GHAnimStateCode_Hero_Dash::kNoDashGroup;
    m_bAirborneAtStart = !m_pMotion->m_bOnGround;
    // Saved as the starting point of the blend in Update, so it has to be read before that method
    // overwrites the velocity.
    m_vStartVelocity = m_pMotion->m_vVelocity;
    m_fBlendTimeLeft = m_fTimer_Max;
    m_iDashDirection = GHAbilityDashDirection(GetAnimState());
    // Forward uses task 1 on the ground and 3 in the air, backward 2 and 4. A vertical dash has no
    // task for a miss and falls on.
    int32_t task = 0;
    if (m_iDashDirection == GHAnimStateCode_Hero_Dash::kForward)
        task = m_bAirborneAtStart ? 3 : 1;
    else if (m_iDashDirection == GHAnimStateCode_Hero_Dash::kBackward)
        task = m_bAirborneAtStart ? 4 : 2;
    else
    {
        GoTo<GHAnimStateCode_Hero_FallLoop>();
        return nullptr;
    }
    if (!m_bAirborneAtStart)
        m_pMotion->m_bStickToGround = true;
    return GetAnimState()->SpawnTask(task, *MXAnimTask_Simple::GetStaticType(), 0.0f, false, 1.0f);
}

void GHAnimStateCode_Hero_DashMiss::Update(float dt, MXAnimGraph*, MXActorEntry*)
{
    if (MotionSkips() || !m_pHeroCode)
        return;
    MXVector3& velocity = m_pMotion->m_vVelocity;
    // Starting from zero, the steering call yields the velocity that the hero's input asks for by
    // itself, free of the dash's speed. That is the target of the blend below.
    velocity = MXVector3(0.0f, 0.0f, 0.0f);
    m_pHeroCode->UpdateHorizontalVelocity(velocity, dt, false);
    m_pHeroCode->UpdateFacing(dt);
    m_fBlendTimeLeft = std::clamp(m_fBlendTimeLeft - dt, 0.0f, m_fTimer_Max);
    // The share of the blend that has passed. With 0.4 s in all and 0.1 s left it is 0.75, so a
    // start of 800 and a target of 200 give 800 - 600 * 0.75 = 350. A blend of no length uses the
    // target at once.
    const float e = m_fTimer_Max > 0.0f ? 1.0f - m_fBlendTimeLeft / m_fTimer_Max : 1.0f;
    velocity = m_vStartVelocity + (velocity - m_vStartVelocity) * e;
}

bool GHAnimStateCode_Hero_DashMiss::HandleInput(MXInputState*)
{
    if (!m_pHeroCode || !m_pHeroCode->HasController())
    {
        m_bDashHeld = false;
        return false;
    }
    // The dash command is sampled afresh each time, while a jump press is remembered, because
    // neither is acted on before the clip ends.
    m_bDashHeld = m_pHeroCode->GetCommandState(GHINPUTCOMMAND_DASH) == COMMANDSTATE_HELD;
    if (m_pHeroCode->GetJumpsLeft() > 0 &&
        m_pHeroCode->GetCommandState(GHINPUTCOMMAND_JUMP) == COMMANDSTATE_PRESSED)
        m_bJumpRequested = true;
    return false;
}

void GHAnimStateCode_Hero_DashMiss::OnTaskFinished(MXAnimTask*)
{
    if (!m_pHeroCode || !m_pMotion)
        return;
    GHHeroAnimHost& hero = *m_pHeroCode;
    if (hero.IsDashPatternSpent())
        hero.SetPostDashTimer(1.0f);
    // On the ground move input leads to Run, and the remembered jump counts when there is none. In
    // the air a held dash wins over the jump.
    if (m_pMotion->m_bOnGround)
    {
        if (hero.GetMoveInputX() == 0.0f && hero.GetMoveInputY() == 0.0f)
        {
            if (m_bJumpRequested)
                GoTo<GHAnimStateCode_Hero_Jump>();
            else
                GoTo<GHAnimStateCode_Hero_Idle>();
        }
        else
            GoTo<GHAnimStateCode_Hero_Run>();
    }
    else if (m_bDashHeld)
        GoTo<GHAnimStateCode_Hero_Hover>();
    else if (m_bJumpRequested)
        GoTo<GHAnimStateCode_Hero_Jump>();
    else
        GoTo<GHAnimStateCode_Hero_FallLoop>();
}

bool GHAnimStateCode_Hero_DashMiss::AllowStateChange(MXAnimState*)
{
    if (m_pMotion)
    {
        // Restores the ground snap and the collision group that the entry changed, even if the
        // entry went straight on to FallLoop.
        m_pMotion->m_bStickToGround = false;
        m_pMotion->m_uiQueryGroupMask |= GHAnimStateCode_Hero_Dash::kNoDashGroup;
    }
    StopHeroEffect(GHHEROEFFECT_JUMPBOOT_L);
    StopHeroEffect(GHHEROEFFECT_JUMPBOOT_R);
    return true;
}

void GHAnimStateCode_Hero_DashMiss::HandleTrigger(void* payload, MXReflectedDataType* type)
{
    if (!payload || !m_pHeroCode || !m_pMotion)
        return;
    GHHeroAnimHost& hero = *m_pHeroCode;
    if (!m_pPhysicsTag)
        m_pPhysicsTag = GHAbilityPhysicsTag();
    // Shoots once at most: the pattern is marked as spent even when the hero has none to fire. It
    // uses the present aim, not the angle of the dash.
    const auto fire = [&hero]
    {
        if (!hero.IsDashPatternSpent() && hero.GetDashPattern())
            hero.ShootFromHero(hero.GetDashPattern(), hero.GetFacingYawForAim(),
                               hero.GetOverdriveTier() == 3);
        hero.SetDashPatternSpent(true);
    };
    if (type == MXActorTrigger_TriggerShapeContact_Payload::GetReflectedDataType())
    {
        const auto& contact = *static_cast<const MXActorTrigger_TriggerShapeContact_Payload*>(payload);
        // Just the first touch counts here; unlike in the dash, an overlap that lasts is ignored.
        if (contact.m_ulData != MXActorTrigger_TriggerShapeContact_Payload::kEnter ||
            !GHAbilityPhysicsContact(contact, m_pPhysicsTag))
            return;
        fire();
        // A dash-through object is hit without stopping the hero; the feedback below plays either
        // way.
        if (!GHAbilityOtherHas(contact, GH_TAG_DASH_THROUGH))
            GoTo<GHAnimStateCode_Hero_DashImpact>();
        hero.PlayHeroVibration(GH_VIBRATION_HERO_DASH_HIT_OBJECT);
        PlayHeroEffectAtHero(GHHEROEFFECT_DASHIMPACT);
        return;
    }
    if (type != MXActorTrigger_WorldGeomContact_Payload::GetReflectedDataType() ||
        m_pMotion->m_uiLastCollisionFlags == 0)
        return;
    const auto& contact = *static_cast<const MXActorTrigger_WorldGeomContact_Payload*>(payload);
    if (m_iDashDirection != GHAnimStateCode_Hero_Dash::kForward &&
        m_iDashDirection != GHAnimStateCode_Hero_Dash::kBackward)
    {
        MXActorComponent_Effects* effects = hero.GetEffects();
        if (const MXProjectData_Core_Raw_Effect* effect =
                effects ? hero.GetHeroEffect(GHHEROEFFECT_DASHIMPACT_HORIZONTAL) : nullptr)
            effects->PlayEffectAtPosition(contact.m_aContactPoints.empty()
                                              ? GHAbilityHeroPosition(m_pMotion)
                                              : contact.m_aContactPoints.front().m_vPosition,
                                          effect, MXMatrix3x3(), true);
    }
    else if (std::fabs(contact.m_vMovement.x) >= kGHAbilityBlockedStep)
        return;
    else
        PlayHeroEffectAtHero(GHHEROEFFECT_DASHIMPACT);
    // Reached by a blocked move: a sideways one that still made 2 or more in x has returned above.
    hero.PlayHeroVibration(GH_VIBRATION_HERO_DASH_HIT_WALL);
    fire();
    GoTo<GHAnimStateCode_Hero_DashImpact>();
}

// ---- Kick, KickEnd ---------------------------------------------------------------------------------

GH_IMPLEMENT_HERO_STATE(GHAnimStateCode_Hero_Kick)
GH_IMPLEMENT_REFLECTED_TYPE(GHAnimStateCode_Hero_Kick, declaration)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    GHDeclareHeroStateMembers(declaration);
    MX_MEMBER(declaration, m_fKickDistance);
    MX_MEMBER(declaration, m_bDrawDebugInfo);
}

void GHAnimStateCode_Hero_Kick::Reset(MXProjectData_Core_Raw_AnimationState*)
{
    m_pPhysicsTag = GHAbilityPhysicsTag();
}

MXAnimTask* GHAnimStateCode_Hero_Kick::OnEnter(MXAnimState*, MXAnimTask*)
{
    m_bHit = false;
    m_fRemainingDistance = m_fKickDistance;
    // The kick goes right when there is no hero code or the aim is exactly 0, so it has a
    // direction in any case.
    m_fVelocityX = !m_pHeroCode || m_pHeroCode->GetAimX() >= 0.0f ? kKickSpeed : -kKickSpeed;
    if (!m_pMotion)
        return nullptr;
    // Snaps to the ground just when the kick starts there; in the air the hero flies level, with
    // its vertical speed cleared.
    m_pMotion->m_bStickToGround = m_pMotion->m_bOnGround;
    m_pMotion->m_vVelocity.x = m_fVelocityX;
    m_pMotion->m_vVelocity.z = 0.0f;
    return nullptr;
}

void GHAnimStateCode_Hero_Kick::Update(float dt, MXAnimGraph*, MXActorEntry*)
{
    if (MotionSkips())
        return;
    // Tested before the distance, so a hit on the last stretch still fires the pattern.
    if (m_bHit)
    {
        // The kick's pattern always goes at angle 0, whichever way the hero kicked.
        if (m_pHeroCode && m_pHeroCode->GetDashPattern())
            m_pHeroCode->ShootFromHero(m_pHeroCode->GetDashPattern(), 0.0f, true);
        GoTo<GHAnimStateCode_Hero_KickEnd>();
        return;
    }
    if (!(m_fRemainingDistance > 0.0f))
    {
        GoTo<GHAnimStateCode_Hero_KickEnd>();
        return;
    }
    MXVector3& velocity = m_pMotion->m_vVelocity;
    if (std::fabs(m_fVelocityX) * dt > m_fRemainingDistance)
    {
        // Exactly the rest in this frame; the next update ends the kick.
        const float sign = m_fVelocityX > 0.0f ? 1.0f : (m_fVelocityX < 0.0f ? -1.0f : 0.0f);
        // With 30 left and a frame of 0.02 s the speed becomes 1500, so the kick covers its
        // distance exactly. The dash differs here: it keeps its old speed for the last frame.
        m_fVelocityX = dt > 0.0f ? m_fRemainingDistance / dt * sign : 0.0f;
        velocity.x = m_fVelocityX;
        velocity.z = 0.0f;
        m_fRemainingDistance = 0.0f;
        return;
    }
    velocity.y = 0.0f;
    m_fRemainingDistance -= std::fabs(m_fVelocityX) * dt;
    velocity.x = m_fVelocityX;
    velocity.z = 0.0f;
    if (m_pHeroCode)
        m_pHeroCode->SetMoveInput(m_fVelocityX * dt, 0.0f);
}

bool GHAnimStateCode_Hero_Kick::AllowStateChange(MXAnimState*)
{
    return ReleaseGroundSnap();
}

// Just records the hit and leaves the shot and the switch to Update, so several contacts in one
// frame still fire one pattern.
void GHAnimStateCode_Hero_Kick::HandleTrigger(void* payload, MXReflectedDataType* type)
{
    if (!payload || !m_pMotion)
        return;
    if (!m_pPhysicsTag)
        m_pPhysicsTag = GHAbilityPhysicsTag();
    if (type == MXActorTrigger_TriggerShapeContact_Payload::GetReflectedDataType())
    {
        const auto& contact = *static_cast<const MXActorTrigger_TriggerShapeContact_Payload*>(payload);
        if (contact.m_ulData == MXActorTrigger_TriggerShapeContact_Payload::kEnter &&
            GHAbilityPhysicsContact(contact, m_pPhysicsTag))
            m_bHit = true;
    }
    else if (type == MXActorTrigger_WorldGeomContact_Payload::GetReflectedDataType())
    {
        const auto& contact = *static_cast<const MXActorTrigger_WorldGeomContact_Payload*>(payload);
        if (m_pMotion->m_uiLastCollisionFlags != 0 &&
            std::fabs(contact.m_vMovement.x) < kGHAbilityBlockedStep)
            m_bHit = true;
    }
}

GH_IMPLEMENT_HERO_STATE(GHAnimStateCode_Hero_KickEnd)
GH_IMPLEMENT_REFLECTED_TYPE(GHAnimStateCode_Hero_KickEnd, declaration)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    GHDeclareHeroStateMembers(declaration);
    MX_MEMBER(declaration, m_fOverrideTime);
}

MXAnimTask* GHAnimStateCode_Hero_KickEnd::OnEnter(MXAnimState*, MXAnimTask* entryTask)
{
    if (m_pMotion)
        m_pMotion->m_vVelocity = MXVector3(0.0f, 0.0f, 0.0f);
    // The entry task is adjusted in place, so there is no replacement to return.
    GHAbilityFitToTime(entryTask, m_fOverrideTime);
    return nullptr;
}

void GHAnimStateCode_Hero_KickEnd::Update(float dt, MXAnimGraph*, MXActorEntry*)
{
    if (MotionSkips() || !m_pHeroCode)
        return;
    m_pHeroCode->UpdateHorizontalVelocity(m_pMotion->m_vVelocity, dt, true);
    m_pHeroCode->UpdateFacing(dt);
    // The steering call still runs for facing and movement rules, but the hero may not walk before
    // the clip has ended.
    m_pMotion->m_vVelocity.x = 0.0f;
}

void GHAnimStateCode_Hero_KickEnd::OnTaskFinished(MXAnimTask*)
{
    // A missing motion is treated like being in the air.
    if (!m_pMotion || !m_pMotion->m_bOnGround)
        GoTo<GHAnimStateCode_Hero_FallLoop>();
    else if (m_pHeroCode && (m_pHeroCode->GetMoveInputX() != 0.0f || m_pHeroCode->GetMoveInputY() != 0.0f))
        GoTo<GHAnimStateCode_Hero_Run>();
    else
        GoTo<GHAnimStateCode_Hero_Idle>();
}

// ---- Pull ------------------------------------------------------------------------------------------

GH_IMPLEMENT_HERO_STATE(GHAnimStateCode_Hero_Pull)
GH_IMPLEMENT_REFLECTED_TYPE(GHAnimStateCode_Hero_Pull, declaration)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    GHDeclareHeroStateMembers(declaration);
}

void GHAnimStateCode_Hero_Pull::Reset(MXProjectData_Core_Raw_AnimationState*)
{
    m_fPullTimeLeft = 0.0f;
    m_fDistanceSum = 0.0f;
}

MXAnimTask* GHAnimStateCode_Hero_Pull::OnEnter(MXAnimState*, MXAnimTask* entryTask)
{
    if (!m_pHeroCode || !m_pMotion)
        return nullptr;
    GHHeroAnimHost& hero = *m_pHeroCode;
    // The state works on request alone; an entry without one hands the hero to the state that fits
    // where it stands.
    if (!hero.IsPullRequested())
    {
        if (m_pMotion->m_bOnGround)
            GoTo<GHAnimStateCode_Hero_Idle>();
        else
            GoTo<GHAnimStateCode_Hero_FallLoop>();
        return nullptr;
    }
    hero.PlayHeroVibration(GH_VIBRATION_HERO_ARC_PULL);
    PlayHeroEffect(GHHEROEFFECT_JUMPBOOT_L, false);
    PlayHeroEffect(GHHEROEFFECT_JUMPBOOT_R, false);
    MXActorComponent_Effects* effects = hero.GetEffects();
    if (const MXProjectData_Core_Raw_Effect* pull = hero.GetHeroEffect(GHHEROEFFECT_OVERDRIVE_PULL);
        effects && pull)
        effects->PlayEffect(pull, true, 1.0f, 0.0f, true, true, false);
    if (hero.HasHoverCharge())
    {
        const GHWorldCode_ArcConnector* arc = hero.GetArcConnector();
        if (!arc)
        {
            hero.SetPulling(false);
            return nullptr;
        }
        hero.SetHoverCharge(false);
        m_fPullTimeLeft = arc->m_fPlayerPullTime;
    }
    // Has to be 0 before the first Update, which compares the evasion perk with this sum.
    m_fDistanceSum = 0.0f;
    hero.UpdateAnimTaskParameters(entryTask, false);
    StartPull();
    return nullptr;
}

// Consumes the request and works out target, speed and timers from the arc connector. Without a
// connector the pulling flag is taken back and the target and speed stay untouched.
void GHAnimStateCode_Hero_Pull::StartPull()
{
    if (!m_pHeroCode)
        return;
    GHHeroAnimHost& hero = *m_pHeroCode;
    hero.SetPullRequested(false);
    hero.SetPulling(true);
    const GHWorldCode_ArcConnector* arc = hero.GetArcConnector();
    if (!arc)
    {
        hero.SetPulling(false);
        return;
    }
    const MXVector3 from = GHAbilityHeroPosition(m_pMotion);
    // The point is asked for with the hero's present position, and then kept for the whole pull
    // even if the hero is pushed aside.
    const MXVector3 target = arc->GetPullPoint(from);
    hero.SetPullTarget(target);
    // The speed follows from distance and time, so each pull takes equally long: 600 units in 0.5
    // s give 1200, 300 units give 600.
    m_fPullTimeLeft = arc->m_fPlayerPullTime;
    // A pull time of 0 would make the speed infinite: the hero stays where it is for its one frame.
    hero.SetPullSpeed(arc->m_fPlayerPullTime > 0.0f ? (target - from).Length() / arc->m_fPlayerPullTime
                                                    : 0.0f);
    // Covers the pull and the extra time after it, scaled by the hero's reduction: (0.5 + 1.5) *
    // 0.8 gives 1.6.
    hero.SetPullTimer((arc->m_fPlayerPullTime + arc->m_fExtraPullTime) * hero.GetArcPullCooldownReduction());
}

void GHAnimStateCode_Hero_Pull::Update(float dt, MXAnimGraph*, MXActorEntry*)
{
    if (MotionSkips() || !m_pHeroCode)
        return;
    GHHeroAnimHost& hero = *m_pHeroCode;
    const MXVector3 target = hero.GetPullTarget();
    // Measured anew each update, so a hero knocked off the line still heads for the target.
    MXVector3 direction = target - GHAbilityHeroPosition(m_pMotion);
    const float distance = direction.Length();
    // At the target itself the direction stays zero, and so does the velocity, instead of dividing
    // by 0.
    if (distance > 0.0f)
        direction = direction * (1.0f / distance);
    m_pMotion->m_vVelocity = direction * hero.GetPullSpeed();
    m_fPullTimeLeft -= dt;
    // Without a connector the pull keeps the time it started with.
    const GHWorldCode_ArcConnector* arc = hero.GetArcConnector();
    const float pullTime = arc ? arc->m_fPlayerPullTime : 0.0f;
    const float evasion = hero.GetHeroPerkValue(GHPERK_EVASION);
    // True in the second half of the pull: with 0.6 s in all, from the moment less than 0.3 s is
    // left. A positive evasion value makes it true from the first update, because the sum is still
    // 0 when it is tested and grows afterwards.
    hero.SetPulled(m_fPullTimeLeft < 0.5f * pullTime || evasion > m_fDistanceSum);
    m_fDistanceSum += (target - GHAbilityHeroPosition(m_pMotion)).Length();
    // Time ends the pull, not arrival; Hover's entry then decides whether the hero stays up or
    // falls.
    if (!(m_fPullTimeLeft > 0.0f))
    {
        GoTo<GHAnimStateCode_Hero_Hover>();
        return;
    }
    FeedNewestTask();
}

bool GHAnimStateCode_Hero_Pull::HandleInput(MXInputState*)
{
    if (!m_pHeroCode)
        return false;
    // Shooting is the one command handled here: neither a dash nor a jump breaks off a pull.
    m_pHeroCode->UpdateWeapons();
    if (m_pMotion && m_pMotion->GetCharacterController())
    {
        m_pMotion->GetCharacterController()->CollectPermeablesBelow();
        // The pulled hero counts as airborne even when it starts from, or brushes along, a floor.
        m_pMotion->m_bOnGround = false;
    }
    return false;
}

void GHAnimStateCode_Hero_Pull::HandleTrigger(void* payload, MXReflectedDataType* type)
{
    // A dead hero can be pulled but fires nothing on the way.
    if (!payload || !m_pHeroCode || m_pHeroCode->IsDead() ||
        type != MXActorTrigger_TriggerShapeContact_Payload::GetReflectedDataType())
        return;
    if (!m_pPhysicsTag)
        m_pPhysicsTag = GHAbilityPhysicsTag();
    const auto& contact = *static_cast<const MXActorTrigger_TriggerShapeContact_Payload*>(payload);
    if (contact.m_ulData != MXActorTrigger_TriggerShapeContact_Payload::kEnter || !m_pPhysicsTag ||
        !contact.DoesOtherActorHaveTag(m_pPhysicsTag))
        return;
    GHHeroAnimHost& hero = *m_pHeroCode;
    const MXVector3 at = GHAbilityHeroPosition(m_pMotion);
    const MXVector3 target = hero.GetPullTarget();
    // The shot goes along the pull: a target 100 to the right and 100 up gives 45 degrees, one
    // straight above gives 90.
    const float angle = std::atan2(target.z - at.z, target.x - at.x) * kGHAbilityDegreesPerRadian;
    // Overdrive of any tier sets the last argument here, where the dash asks for tier 3. A hit
    // does not stop the pull.
    if (GHProjectData_ShotPattern* pattern = hero.GetDashPattern())
        hero.ShootFromHero(pattern, angle, hero.GetOverdriveTier() != 0);
    PlayHeroEffectAtHero(GHHEROEFFECT_DASHIMPACT);
}

bool GHAnimStateCode_Hero_Pull::AllowStateChange(MXAnimState*)
{
    PauseHeroEffect(GHHEROEFFECT_JUMPBOOT_L);
    PauseHeroEffect(GHHEROEFFECT_JUMPBOOT_R);
    StopHeroEffect(GHHEROEFFECT_OVERDRIVE_PULL);
    // Clears the pull's speed so that the next state starts from rest and is not flung on past the
    // target.
    if (m_pMotion)
        m_pMotion->m_vVelocity = MXVector3(0.0f, 0.0f, 0.0f);
    if (m_pHeroCode)
    {
        // Both flags describe the running pull and must not outlast it, also when it is broken off
        // early.
        m_pHeroCode->SetPulling(false);
        m_pHeroCode->SetPulled(false);
    }
    return true;
}
