#include "animstatecode/genericmob/GHAttackPhases.h"
#include "animstatecode/genericmob/GHGenericMobStateSupport.h"

#include "Animation/MXAnimTask.h"
#include "Animation/MXAnimTask_Directional.h"
#include "Animation/MXAnimationDefinition.h"
#include "Foundation/MXEnumConverter.h"
#include "Foundation/MXError.h"
#include "Foundation/MXSharedMemoryPtr.h"
#include "Framework/MXTime.h"
#include "Geometry/MXAABB.h"
#include "Geometry/MXMatrix3x3.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/GHActorComponent_ProjectileShooter.h"
#include "actorcomponents/MXActorComponent_Effects.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actorcomponents/MXActorComponent_TriggerShape.h"
#include "actortrigger/MXActorTrigger.h"
#include "projectdata/GHProjectData_Projectile.h"
#include "projectdata/GHShotPattern.h"
#include "projectdata/GHTags.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace
{
constexpr float kAimRadiansToDegrees = 57.29578f;
constexpr float kStrikeRadius = 200.0f;

const MXProjectData_ContactTag* HostileTag(const GHActorCode_GenericMob& mob)
{
    return GHGetContactTag(mob.m_bPlayerTeam ? GH_TAG_RECEIVE_PLAYER_PROJECTILE_DAMAGE : GH_TAG_PLAYER_TEAM);
}

const char* PhaseName(eGHAttackPhase phase)
{
    return MXEnumConverter<eGHAttackPhase>::Get().GetString(phase);
}

// The actors a strike collects, reused: strikes run per mob per frame.
std::vector<MXActorEntry*>& StrikeScratch()
{
    static std::vector<MXActorEntry*> s_apActors;
    s_apActors.clear();
    return s_apActors;
}
} // namespace

// ---- shared phase machine --------------------------------------------------------------------------

MXAnimTask* GHAnimStateCode_GenericMobAttack::SpawnPhaseTask(eGHAttackPhase phase,
                                                             const MXTypeInfo* expectedType) const
{
    MXAnimState* state = GetAnimState();
    MXAnimTask* task =
        state ? state->SpawnTask(static_cast<int32_t>(phase), expectedType, 0.0f, false, 1.0f) : nullptr;
    if (!task)
        MXWarning("Animation task %i '%s' not found for %s attack", static_cast<int32_t>(phase),
                  PhaseName(phase), AttackName());
    return task;
}

void GHAnimStateCode_GenericMobAttack::FitToPhase(MXAnimTask* task) const
{
    if (const tGhAttackTiming* timing = Timing())
        GHFitAttackPhaseTask(task, *timing, m_ePhase, AttackName());
}

void GHAnimStateCode_GenericMobAttack::PlaySimplePhase(eGHAttackPhase phase)
{
    MXAnimTask* task = SpawnPhaseTask(phase, *MXAnimTask_Simple::GetStaticType());
    if (!task)
        return;
    FitPhase(task);
    PlayTaskWithOwnBlend(task);
}

float GHAnimStateCode_GenericMobAttack::PhaseSpeed() const
{
    const tGhAttackTiming* timing = Timing();
    return timing && m_ePhase < ATTACK_PHASE_COUNT ? timing->m_pfMoveSpeed[m_ePhase] : 0.0f;
}

bool GHAnimStateCode_GenericMobAttack::WallAhead(const MXVector3& direction, float dt) const
{
    MXPhysicsRaycastHit hit;
    return GHMobRay(*m_pMotion, m_pActorCode->m_vEyePoint, direction,
                    dt * 200.0f + std::fabs(m_pMotion->m_vVelocity.x) * dt, hit);
}

void GHAnimStateCode_GenericMobAttack::StopAtWall()
{
    m_pMotion->m_vVelocity = MXVector3();
    if (m_ePhase == ATTACK_COMMITTED)
        SetPhase(ATTACK_RECOVERY, true);
    else if (m_ePhase != ATTACK_RECOVERY)
        GoTo(GHMobState::Idle());
}

uint32_t GHAnimStateCode_GenericMobAttack::DamageActors(const std::vector<MXActorEntry*>& actors) const
{
    GHActorTrigger_TakeDamage_Payload hit;
    hit.m_fAmount = m_pActorCode && m_pActorCode->m_pBody ? m_pActorCode->m_pBody->m_fMeleeDamage : 100.0f;
    uint32_t fired = 0;
    for (MXActorEntry* actor : actors)
        if (auto* triggers = actor ? actor->GetComponent<MXActorComponent_Trigger>() : nullptr)
            if (auto* trigger = triggers->GetTrigger<GHActorTrigger_TakeDamage>())
            {
                trigger->Fire(&hit, GHActorTrigger_TakeDamage_Payload::GetReflectedDataType());
                ++fired;
            }
    return fired;
}

// ---- melee -----------------------------------------------------------------------------------------

GH_IMPLEMENT_MOB_STATE(GHAnimStateCode_GenericMob_MeleeAttack)
GH_IMPLEMENT_REFLECTED_TYPE(GHAnimStateCode_GenericMob_MeleeAttack, declaration)
{
    GHDeclareMobStateMembers(declaration);
    MX_MEMBER(declaration, m_pEffects).With<MXAttribute_XRef>();
}

const tGhAttackTiming* GHAnimStateCode_GenericMob_MeleeAttack::Timing() const
{
    return m_pActorCode && m_pActorCode->m_pBody ? &m_pActorCode->m_pBody->m_MeleeTiming : nullptr;
}

void GHAnimStateCode_GenericMob_MeleeAttack::SetPhase(eGHAttackPhase phase, bool spawn)
{
    m_ePhase = phase;
    if (m_pMotion)
        m_pMotion->m_bRaycastControllerSnapToGround = phase == ATTACK_PREPARATION;
    if (m_pEffects && phase == ATTACK_IMINNENT)
        if (const MXProjectData_Core_Raw_Effect* effect =
                GHGetGenericMobEffect(GENERICMOB_EFFECT_MELEEATTACK))
            m_pEffects->PlayEffect(effect, false, 1.0f, 0.0f, false, true, false);
    if (spawn)
        PlaySimplePhase(phase);
}

MXAnimTask* GHAnimStateCode_GenericMob_MeleeAttack::OnEnter(MXAnimState*, MXAnimTask* entryTask)
{
    m_bPassedTarget = false;
    m_bWeaponDrawn = false;
    m_fElapsed = 0.0f;
    if (!Bound())
        return nullptr;
    Face(m_pActorCode->m_vTargetPoint.x - m_pPosition->m_vPosition.x);
    m_pMotion->m_bRaycastControllerSnapToGround = true;
    SetPhase(ATTACK_PREPARATION, false);
    FitToPhase(entryTask);
    m_bDamageDone = false;
    m_fDamageDelay = m_pActorCode->m_pBody->m_fMeleeDamageDelay;
    return nullptr;
}

void GHAnimStateCode_GenericMob_MeleeAttack::Update(float dt, MXAnimGraph*, MXActorEntry*)
{
    if (!Bound() || !m_pActorCode->m_bHasTarget)
        return;
    GHActorCode_GenericMob& mob = *m_pActorCode;
    const GHMobComponent_Body& body = *mob.m_pBody;
    const bool drawPending = body.m_fDrawWeaponTime > 0.0f && body.m_fDrawWeaponTime > m_fElapsed;
    m_fElapsed += dt;
    if (!m_bWeaponDrawn && drawPending)
    {
        if (m_fElapsed >= body.m_fDrawWeaponTime)
        {
            mob.SetWeaponInHand(true);
            m_bWeaponDrawn = true;
        }
    }
    else if (body.m_fSheathWeaponTime > 0.0f && m_fElapsed > body.m_fSheathWeaponTime)
    {
        mob.SetWeaponInHand(false);
        m_bWeaponDrawn = false;
    }

    MXVector3& velocity = m_pMotion->m_vVelocity;
    const MXVector3 position = m_pPosition->m_vPosition;
    velocity.x = Forward().x * PhaseSpeed();

    if (m_ePhase != ATTACK_RECOVERY)
    {
        if (m_fDamageDelay > 0.0f)
            m_fDamageDelay -= dt;
        else if (!m_bDamageDone)
        {
            std::vector<MXActorEntry*>& inReach = StrikeScratch();
            MXActorComponent_TriggerShape::GetActorsInSphereWithContactTag(HostileTag(mob), position,
                                                                           kStrikeRadius, inReach);
            DamageActors(inReach);
            // An actor that cannot take the hit still uses the strike up.
            m_bDamageDone = !inReach.empty();
        }
        if ((mob.m_vTargetPoint.x > position.x) != (velocity.x > 0.0f))
        {
            m_bPassedTarget = true;
            velocity.x = 0.0f;
        }
        if (!m_bPassedTarget && dt > 0.0f)
        {
            const float distance = (mob.m_vTargetPoint - position).Length();
            const float step = velocity.Length() * dt;
            if (step > distance)
            {
                MXVector3 unit = velocity;
                unit.Normalize();
                velocity = unit * (distance / dt);
            }
        }
    }

    if (!(velocity == MXVector3()) && WallAhead(velocity * dt, dt))
        return StopAtWall();
    if (m_ePhase == ATTACK_RECOVERY && !m_pMotion->m_bOnGround)
    {
        velocity.z = 0.0f;
        GoTo(GHMobState::Fall());
    }
}

void GHAnimStateCode_GenericMob_MeleeAttack::OnTaskFinished(MXAnimTask*)
{
    if (m_ePhase < ATTACK_RECOVERY)
        return SetPhase(static_cast<eGHAttackPhase>(m_ePhase + 1), true);
    if (!Bound())
        return GoTo(GHMobState::Idle());
    if (!m_pMotion->m_bOnGround)
    {
        m_pMotion->m_bRaycastControllerSnapToGround = false;
        return GoTo(GHMobState::Fall());
    }
    m_pMotion->m_bRaycastControllerSnapToGround = true;
    const float toTarget = m_pActorCode->m_vTargetPoint.x - m_pPosition->m_vPosition.x;
    if (Forward().x * toTarget < 0.0f)
    {
        if (m_pActorCode->m_pBody->m_fTurningSpeed != 0.0f)
        {
            m_pMotion->m_vVelocity = MXVector3();
            return GoTo(GHMobState::AnimatedTurn());
        }
        Face(toTarget);
    }
    GoTo(GHMobState::Idle());
}

bool GHAnimStateCode_GenericMob_MeleeAttack::AllowStateChange(MXAnimState*)
{
    RefreshNavSpace();
    if (m_pActorCode && m_pActorCode->m_pBody)
        m_pActorCode->m_fMeleeCooldown = m_pActorCode->m_pBody->m_fMeleeAttackDelay;
    if (m_pEffects)
        if (const MXProjectData_Core_Raw_Effect* effect =
                GHGetGenericMobEffect(GENERICMOB_EFFECT_MELEEATTACK))
            m_pEffects->StopEffect(effect, false, true);
    if (m_bWeaponDrawn && m_pActorCode && m_pActorCode->m_pBody &&
        m_pActorCode->m_pBody->m_fSheathWeaponTime > 0.0f)
    {
        m_pActorCode->SetWeaponInHand(false);
        m_bWeaponDrawn = false;
    }
    return true;
}

// ---- ranged ----------------------------------------------------------------------------------------

GH_IMPLEMENT_MOB_STATE(GHAnimStateCode_GenericMob_RangedAttack)
GH_IMPLEMENT_REFLECTED_TYPE(GHAnimStateCode_GenericMob_RangedAttack, declaration)
{
    GHDeclareMobStateMembers(declaration);
    MX_MEMBER(declaration, m_pShooter).With<MXAttribute_XRef>();
    MX_MEMBER(declaration, m_pEffectsComponent).With<MXAttribute_XRef>();
}

const tGhAttackTiming* GHAnimStateCode_GenericMob_RangedAttack::Timing() const
{
    return m_pActorCode && m_pActorCode->m_pWeapon ? &m_pActorCode->m_pWeapon->m_RangedTiming : nullptr;
}

void GHAnimStateCode_GenericMob_RangedAttack::Reset(MXProjectData_Core_Raw_AnimationState*)
{
    m_pFireEffect = GHGetProjectileEffect(GH_PROJECTILEEFFECT_SHOTPATTERN_FIRE);
    m_fFireEffectTimer = -1.0f;
}

MXAnimTask* GHAnimStateCode_GenericMob_RangedAttack::OnEnter(MXAnimState*, MXAnimTask* entryTask)
{
    if (!Bound())
        return nullptr;
    m_vMuzzlePoint = m_pPosition->m_vPosition;
    if (m_pShooter && m_pActorCode->m_pWeapon)
        m_pShooter->GetMuzzlePosition(m_vMuzzlePoint, m_pActorCode->m_pWeapon->m_pShotPattern, false);
    SetPhase(ATTACK_PREPARATION, false);
    FitPhase(entryTask);
    return nullptr;
}

bool GHAnimStateCode_GenericMob_RangedAttack::ComputeAim(bool faceCheck)
{
    GHActorCode_GenericMob& mob = *m_pActorCode;
    const GHMobComponent_Weapon& weapon = *mob.m_pWeapon;
    if (faceCheck && weapon.m_bMustFaceTarget && !mob.IsTargetInFront(false))
    {
        GoTo(GHMobState::Idle());
        return false;
    }
    const MXVector3 origin(m_pPosition->m_vPosition.x, m_pPosition->m_vPosition.y, m_vMuzzlePoint.z + 10.0f);
    MXVector3 target;
    mob.GetTargetPoint(target);
    MXVector3 d = target - origin;
    d.Normalize();
    const MXVector3 facing = m_pMotion->m_mRotation.GetRow(0);
    const float fx = facing.x;
    const float fz = facing.z;
    const float offset = std::atan2(fx * d.z - fz * d.x, fx * d.x + fz * d.z) * kAimRadiansToDegrees;
    const float low = std::min(weapon.m_fMinFireAngle, weapon.m_fMaxFireAngle);
    const float high = std::max(weapon.m_fMinFireAngle, weapon.m_fMaxFireAngle);
    const float w = std::clamp(offset, low, high) * kMobDegrees;
    m_fAimAngle = -kAimRadiansToDegrees *
                  std::atan2(-(fx * std::sin(w) + fz * std::cos(w)), fx * std::cos(w) - fz * std::sin(w));
    return true;
}

void GHAnimStateCode_GenericMob_RangedAttack::UpdateAim(MXAnimTask* task)
{
    if (m_ePhase < ATTACK_COMMITTED)
        ComputeAim(false);
    if (auto* aimed = dynamic_cast<MXAnimTask_3Directional*>(task))
        aimed->SetAim(m_pActorCode->m_bPlayerShotLinked ? m_pActorCode->m_fCompanionValue : m_fAimAngle,
                      Forward().x > 0.0f);
}

void GHAnimStateCode_GenericMob_RangedAttack::FitPhase(MXAnimTask* task)
{
    if (!task)
        return;
    const GHProjectData_ShotPattern* pattern = m_pActorCode->m_pWeapon->m_pShotPattern;
    const bool salvo = pattern && pattern->m_bIsSalvo;
    if (m_ePhase == ATTACK_COMMITTED)
    {
        m_fCommittedTimer = Timing()->m_pfTimes[ATTACK_COMMITTED];
        if (salvo)
        {
            if (!m_pActorCode->m_bShootAlways)
            {
                m_pActorCode->m_bShootAlways = true;
                m_bRetargetPending = true;
            }
        }
        else
        {
            m_pActorCode->m_bShootAlways = false;
            m_bRetargetPending = true;
            return; // the committed phase ends by its timer: the clip keeps its own speed
        }
    }
    if (!dynamic_cast<MXAnimTask_3Directional*>(task))
        return FitToPhase(task);
    auto* aimed = static_cast<MXAnimTask_3Directional*>(task);
    if (!aimed->GetClip() || !aimed->GetClip()->m_pClip)
    {
        MXWarning("Animation clip was not specified for ranged attack phase %i '%s'",
                  static_cast<int32_t>(m_ePhase), PhaseName(m_ePhase));
        return;
    }
    aimed->SetSpeed(aimed->GetClipLength() / std::max(Timing()->m_pfTimes[m_ePhase], 0.001f));
}

void GHAnimStateCode_GenericMob_RangedAttack::SetPhase(eGHAttackPhase phase, bool spawn)
{
    m_ePhase = phase;
    if (!spawn)
        return;
    MXAnimTask* task = SpawnPhaseTask(phase, nullptr);
    auto hasClip = [](MXAnimTask* candidate)
    {
        if (auto* simple = dynamic_cast<MXAnimTask_Simple*>(candidate))
            return simple->GetClip() && simple->GetClip()->m_pClip;
        if (auto* aimed = dynamic_cast<MXAnimTask_3Directional*>(candidate))
            return aimed->GetClip() && aimed->GetClip()->m_pClip;
        return true; // other kinds of task carry no single clip to check
    };
    // Phases without a clip are skipped up to the recovery.
    while (task && !hasClip(task) && m_ePhase < ATTACK_RECOVERY)
    {
        MXReleaseAnimTask(task);
        m_ePhase = static_cast<eGHAttackPhase>(m_ePhase + 1);
        task = SpawnPhaseTask(m_ePhase, nullptr);
    }
    if (!task)
        return;
    UpdateAim(task);
    FitPhase(task);
    PlayTaskWithOwnBlend(task);
}

void GHAnimStateCode_GenericMob_RangedAttack::Move(float)
{
    GHActorCode_GenericMob& mob = *m_pActorCode;
    MXVector3& velocity = m_pMotion->m_vVelocity;
    velocity.x = (mob.m_pBody->m_bCanTurn ? Forward().x : 0.0f) * PhaseSpeed();
    if (m_pMotion->m_bOnGround)
        velocity.z = 0.0f;
    if (mob.m_pBody->m_eMovementType == MOBMOVEMENT_RAIL)
        velocity = mob.m_vRailVelocity;
}

void GHAnimStateCode_GenericMob_RangedAttack::UpdateSingle(float dt)
{
    if (m_ePhase == ATTACK_COMMITTED)
    {
        m_bRetargetPending = false;
        m_fCommittedTimer -= dt;
        if (m_fCommittedTimer <= 0.0f)
            return SetPhase(ATTACK_RECOVERY, true);
    }
    Move(dt);
    if (m_ePhase == ATTACK_COMMITTED && m_pShooter)
    {
        FireShot();
        if (m_pActorCode->m_pBody->m_eMovementType == MOBMOVEMENT_SPIRAL)
            m_pActorCode->m_bSpiralPhaseFlag = false;
    }
}

void GHAnimStateCode_GenericMob_RangedAttack::UpdateSalvo()
{
    GHActorCode_GenericMob& mob = *m_pActorCode;
    Move(0.0f);
    if (m_ePhase == ATTACK_COMMITTED && mob.m_pBody->m_eMovementType == MOBMOVEMENT_SPIRAL)
        mob.m_bSpiralPhaseFlag = false;
    if (!mob.m_bShootAlways || !m_pShooter || !m_pShooter->CanShoot(mob.m_pWeapon->m_pShotPattern))
        return;
    if (mob.m_pBody->m_bRangedSalvoRetargetsAttack || m_bRetargetPending)
    {
        m_bRetargetPending = false;
        if (!ComputeAim(true))
            return;
    }
    // Every salvo shot replays the committed animation.
    if (FireShot())
        SetPhase(ATTACK_COMMITTED, true);
}

void GHAnimStateCode_GenericMob_RangedAttack::Update(float dt, MXAnimGraph* graph, MXActorEntry*)
{
    if (!Bound() || !m_pActorCode->m_pWeapon)
        return;
    GHActorCode_GenericMob& mob = *m_pActorCode;
    if (!mob.m_bHasTarget && !mob.m_bPlayerShotLinked)
        return GoTo(GHMobState::Idle());
    UpdateAim(graph ? graph->GetCurrentTask() : nullptr);
    const eMovementType movement = mob.m_pBody->m_eMovementType;
    if (movement != MOBMOVEMENT_RAIL && movement != MOBMOVEMENT_SPIRAL && !m_pMotion->m_bOnGround)
    {
        m_pMotion->m_vVelocity.z -= dt * GHMobGravity();
        return GoTo(GHMobState::Fall());
    }
    const GHProjectData_ShotPattern* pattern = mob.m_pWeapon->m_pShotPattern;
    if (mob.m_bShootAlways || (pattern && pattern->m_bIsSalvo))
        UpdateSalvo();
    else
        UpdateSingle(dt);
}

bool GHAnimStateCode_GenericMob_RangedAttack::FireShot()
{
    GHActorCode_GenericMob& mob = *m_pActorCode;
    if (mob.m_bPlayerShotLinked)
        m_fAimAngle = mob.m_fCompanionValue;
    tShotPatternRequest request;
    request.m_pPattern = mob.m_pWeapon->m_pShotPattern;
    request.m_vOrigin = m_pPosition->m_vPosition;
    request.m_fAngle = m_fAimAngle;
    request.m_bUsePlayer = true;
    request.m_bIsPlayer = mob.m_bPlayerTeam;
    const bool fired = request.m_pPattern && m_pShooter->ShootPattern(request);
    if (!m_pEffectsComponent || !m_pFireEffect)
        return fired;
    if (fired)
    {
        if (const MXProjectData_Core_Raw_Effect* effect =
                GHGetGenericMobEffect(GENERICMOB_EFFECT_RANGEDATTACK))
            m_pEffectsComponent->PlayEffectAtPosition(m_pPosition->m_vPosition, effect, MXMatrix3x3(), true);
        m_pEffectsComponent->PlayEffect(m_pFireEffect, request.m_pPattern->m_bRestartFireEffectWithShot, 1.0f,
                                        0.0f, false, true, false);
        m_fFireEffectTimer = 0.1f;
    }
    else if (m_fFireEffectTimer > 0.0f)
    {
        MXSharedMemoryPtr<tTimeData> clock(tTimeData::kCellTypeKey, tTimeData::kCellGroupKey);
        m_fFireEffectTimer -= clock.Get() ? clock.Get()->m_fDelta : 0.0f;
        if (m_fFireEffectTimer <= 0.0f)
            m_pEffectsComponent->StopEffect(m_pFireEffect, false, true);
    }
    return fired;
}

void GHAnimStateCode_GenericMob_RangedAttack::OnTaskFinished(MXAnimTask*)
{
    if (!Bound() || !m_pActorCode->m_pWeapon)
        return GoTo(GHMobState::Idle());
    GHActorCode_GenericMob& mob = *m_pActorCode;
    if ((m_ePhase == ATTACK_IMINNENT || m_ePhase == ATTACK_COMMITTED) && mob.m_bShootAlways && m_pShooter)
        return SetPhase(m_pShooter->FinishedSalvo(mob.m_pWeapon->m_pShotPattern) ? ATTACK_RECOVERY
                                                                                 : ATTACK_IMINNENT,
                        true);
    if (m_ePhase < ATTACK_RECOVERY)
        return SetPhase(static_cast<eGHAttackPhase>(m_ePhase + 1), true);
    GoTo(GHMobState::Idle());
    if (mob.m_bPlayerShotLinked)
        mob.m_bPlayerShotFire = false;
}

bool GHAnimStateCode_GenericMob_RangedAttack::AllowStateChange(MXAnimState*)
{
    if (!m_pActorCode)
        return true;
    GHActorCode_GenericMob& mob = *m_pActorCode;
    if (m_pShooter && mob.m_pWeapon && mob.m_pWeapon->m_pShotPattern && mob.m_bShootAlways)
        m_pShooter->StartSalvoFireDelay(mob.m_pWeapon->m_pShotPattern);
    mob.m_bShootAlways = false;
    if (mob.m_pBody && mob.m_pBody->m_fRangedAttackDelay > 0.0f)
        mob.m_fMeleeCooldown = mob.m_pBody->m_fRangedAttackDelay;
    return true;
}

// ---- charge ----------------------------------------------------------------------------------------

GH_IMPLEMENT_MOB_STATE(GHAnimStateCode_GenericMob_ChargeAttack)
GH_IMPLEMENT_REFLECTED_TYPE(GHAnimStateCode_GenericMob_ChargeAttack, declaration)
{
    GHDeclareMobStateMembers(declaration);
}

const tGhAttackTiming* GHAnimStateCode_GenericMob_ChargeAttack::Timing() const
{
    return m_pActorCode && m_pActorCode->m_pBody ? &m_pActorCode->m_pBody->m_ChargerTiming : nullptr;
}

void GHAnimStateCode_GenericMob_ChargeAttack::FitPhase(MXAnimTask* task)
{
    if (m_ePhase == ATTACK_COMMITTED)
    {
        // The committed run ends by its timer or a wall: its clip keeps its own speed.
        if (const tGhAttackTiming* timing = Timing())
            m_fCommittedTimer = timing->m_pfTimes[ATTACK_COMMITTED];
        return;
    }
    FitToPhase(task);
}

void GHAnimStateCode_GenericMob_ChargeAttack::SetPhase(eGHAttackPhase phase, bool spawn)
{
    m_ePhase = phase;
    if (spawn)
        PlaySimplePhase(phase);
}

MXAnimTask* GHAnimStateCode_GenericMob_ChargeAttack::OnEnter(MXAnimState*, MXAnimTask* entryTask)
{
    m_fCommittedTimer = -1.0f;
    if (!Bound())
        return nullptr;
    m_bChargeTowardsPositiveX = m_pActorCode->m_vTargetPoint.x > m_pPosition->m_vPosition.x;
    Face(m_bChargeTowardsPositiveX ? 1.0f : -1.0f);
    m_ePhase = ATTACK_PREPARATION;
    FitPhase(entryTask);
    return nullptr;
}

void GHAnimStateCode_GenericMob_ChargeAttack::Update(float dt, MXAnimGraph*, MXActorEntry*)
{
    if (!Bound())
        return;
    MXVector3& velocity = m_pMotion->m_vVelocity;
    if (!m_pMotion->m_bOnGround)
    {
        m_pMotion->m_fMaxStepLength = FLT_MAX;
        velocity.z -= dt * GHMobGravity();
        return GoTo(GHMobState::Fall());
    }
    if (m_ePhase >= ATTACK_PHASE_COUNT)
    {
        velocity = MXVector3();
        return;
    }
    const float speed = PhaseSpeed();
    const float sign = m_bChargeTowardsPositiveX ? 1.0f : -1.0f;
    velocity.x = sign * speed;
    velocity.z = 0.0f;
    if (speed > 0.0f && WallAhead(MXVector3(sign, 0.0f, 0.0f), dt))
        return StopAtWall();
    if (m_ePhase != ATTACK_COMMITTED)
        return;
    // No once-only guard: whoever stays in the box is hit on every committed frame.
    const float r = m_pActorCode->m_pBody->m_fChargeAttackRadius * 1.1f;
    MXAABB box;
    box.m_vMin = m_pPosition->m_vPosition - MXVector3(r, r, r);
    box.m_vMax = m_pPosition->m_vPosition + MXVector3(r, r, r);
    std::vector<MXActorEntry*>& inBox = StrikeScratch();
    MXActorComponent_TriggerShape::GetActorsInBoxWithContactTag(HostileTag(*m_pActorCode), box, inBox);
    DamageActors(inBox);
    if (m_fCommittedTimer > 0.0f)
    {
        m_fCommittedTimer -= dt;
        if (dt > m_fCommittedTimer)
            SetPhase(ATTACK_RECOVERY, true);
    }
}

void GHAnimStateCode_GenericMob_ChargeAttack::OnTaskFinished(MXAnimTask*)
{
    if (m_ePhase < ATTACK_COMMITTED)
        return SetPhase(static_cast<eGHAttackPhase>(m_ePhase + 1), true);
    if (m_ePhase == ATTACK_RECOVERY)
        GoTo(GHMobState::Idle());
}

bool GHAnimStateCode_GenericMob_ChargeAttack::AllowStateChange(MXAnimState*)
{
    m_fCommittedTimer = -1.0f;
    return true;
}
