/*
 * Moves and turns the hero: run speed, velocity from input and gravity, facing, jump and dash
 * permissions, dropping through platforms, and the values fed to animation tasks. UpdateMovement
 * changes the motion component's velocity and then UpdateFacing writes the rotation, while
 * UpdateGroundedState refills what a later jump, hover or dash may use. Equipment stats and the
 * player configuration supply the limits, and timers on the hero alter them for a while.
 */
#include "actorcode/GHActorCode_Hero.h"

#include "Animation/MXAnimTask_Directional.h"
#include "Animation/MXAnimationClip.h"
#include "Framework/MXSimulationTime.h"
#include "Input/MXInputTranslator.h"
#include "Physics/MXPhysicsInterface.h"
#include "actorcomponents/GHActorComponent_HeroEquipment.h"
#include "actorcomponents/MXActorComponent_Motion.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "codelib/GHInputCommand.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "world/GHWorldNetworkRecords.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kDegrees = 57.29578f;
constexpr float kFreeSpaceReach = 400.0f;
constexpr uint32_t kFreeSpaceMask = 0x1C001u;

// Stops exactly at the target instead of passing it: from 10 towards 4 with a step of 5 it gives
// 5, then 4. The step must not be negative.
float GHMoveTowards(float value, float target, float step)
{
    return value < target ? std::min(value + step, target) : std::max(value - step, target);
}
} // namespace

// Equipment, shooting and perk factors multiply, and the configured range is applied last. A speed
// of 400 with a boost of 0.25 and a multiplier of 1.2 gives 600, or 300 while shooting slows the
// hero, before the perk factor and limits.
float GHActorCode_Hero::GetMaxRunSpeed() const
{
    float speed = m_fMoveSpeed;
    const GHActorComponent_HeroEquipment* equipment = GetEquipment();
    if (const GHEquipmentStats* stats = equipment ? equipment->GetStats() : nullptr)
    {
        // The boost raises the speed factor the equipment then scales.
        float factor = 1.0f;
        if (stats->m_abArmorAbilities[ARMORABILITY_MERCURIAL])
            if (const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
                config && config->m_pMods)
                factor += config->m_pMods->m_fMercurial_Move_Boost;
        speed *= factor * stats->m_fRunSpeedMultiplier;
    }
    if (m_fShotSlowTimer > 0.0f)
        speed *= 0.5f;
    speed *= m_fPerkSpeedMultiplier;
    // Limiting after the slowdowns means they cannot take the hero below the minimum run speed. If
    // the two limits ever cross, the maximum wins.
    if (const GHProjectData_ConfigPlayer* player = GHProjectData_GlobalConfig::GetPlayerConfig())
        speed = std::min(std::max(speed, player->m_fMinimumRunSpeed), player->m_fMaximumRunSpeed);
    return speed;
}

// Works out vertical speed first, then horizontal speed by one of two paths: steering while there
// is input and no recovery, otherwise braking to a stop.
void GHActorCode_Hero::UpdateHorizontalVelocity(MXVector3& velocity, float dt, bool applyGravity)
{
    if (IsEquipmentFlying())
        velocity.z = GetMaxRunSpeed() * m_vMoveInput.y; // free vertical flight: no gravity
    else if (applyGravity)
    {
        velocity.z -= m_fGravity * dt;
        // The two bounds together limit falling to the smaller of gravity and terminal speed: 1000
        // and 800 give at most 800 downwards.
        velocity.z = std::max(velocity.z, -m_fGravity);
        velocity.z = std::max(velocity.z, -m_fTerminalFallSpeed);
    }
    const float runSpeed = GetMaxRunSpeed();
    float max = runSpeed * (m_bIsDead ? m_fDeadSlowdownFactor : 1.0f);
    float accel = m_fMaxAcceleration;
    const float decel = m_fDeceleration * dt;
    if (m_fGoopSlowTimer > 0.0f || m_fPostDashTimer > 0.0f)
    {
        const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
        const float slow = config && config->m_pElement ? config->m_pElement->m_fGoopSlowPercentPC : 1.0f;
        // Limit and acceleration shrink together, but deceleration does not, so a slowed hero
        // still brakes at the usual rate.
        max *= slow;
        accel *= slow;
    }
    const float input = m_vMoveInput.x;
    if (m_fRecoverTimer <= 0.0f && input != 0.0f)
    {
        // Input scales the acceleration, not the limit, so a half-tilted stick reaches the same
        // top speed later.
        const float steered = std::clamp(velocity.x + accel * input * dt, -max, max);
        // Above the limit, or steering against the motion: slow down by at most the deceleration.
        if ((steered > 0.0f) == (velocity.x > 0.0f) && velocity.x != 0.0f &&
            std::fabs(steered) <= std::fabs(velocity.x))
            velocity.x = GHMoveTowards(velocity.x, steered, decel);
        else
            velocity.x = steered;
        return;
    }
    if (velocity.x == 0.0f)
        return;
    const float before = velocity.x;
    velocity.x -= (before > 0.0f ? decel : -decel);
    // Stops the hero inside 5 percent of run speed, or when braking passed zero; without the sign
    // check the velocity could swing back and forth around zero.
    if (std::fabs(velocity.x) <= runSpeed * 0.05f || (velocity.x > 0.0f) != (before > 0.0f))
        velocity.x = 0.0f;
}

void GHActorCode_Hero::UpdateMovement(float dt, bool applyGravity)
{
    if (m_pMotionComponent)
        UpdateHorizontalVelocity(m_pMotionComponent->m_vVelocity, dt, applyGravity);
    UpdateFacing(dt);
}

// The target yaw is 0 for right and -180 for left. An aim between -0.15 and 0 changes neither, so
// small wobbles around vertical do not turn the hero back and forth.
void GHActorCode_Hero::UpdateFacing(float dt)
{
    const float aim = m_vAimDirection.x;
    if (m_fTargetYaw != 0.0f && aim > 0.0f)
        m_fTargetYaw = 0.0f;
    else if (m_fTargetYaw == 0.0f && aim < -0.15f)
        m_fTargetYaw = -180.0f;
    m_fCurrentYaw = GHMoveTowards(m_fCurrentYaw, m_fTargetYaw, m_fMaxTurnSpeed * dt);
    if (m_pMotionComponent)
    {
        MXMatrix3x3 rotation;
        rotation.SetFromYawPitchRoll(m_fCurrentYaw / kDegrees, 0.0f, 0.0f);
        m_pMotionComponent->m_mRotation = rotation;
        if (m_pMotionComponent->m_pPositionComponent)
            m_pMotionComponent->m_pPositionComponent->m_mRotation = rotation;
    }
    // The flag follows the actual turn, not the target, and flips as the yaw passes the halfway
    // point.
    m_bFacingRight = m_fCurrentYaw > -90.0f;
}

// Rounds the aim to steps of 45 degrees and reduces it to 0 or 180. An aim of 60 rounds to 45 and
// gives 0, 120 rounds to 135 and gives 180, and 80 rounds to 90 and keeps the present facing.
// Using the absolute angle treats up and down alike.
float GHActorCode_Hero::GetFacingYawForAim() const
{
    const float angle = std::atan2(m_vAimDirection.y, m_vAimDirection.x) * kDegrees;
    const float size = std::fabs(angle);
    const float snapped = size <= 22.5f    ? 0.0f
                          : size <= 67.5f  ? 45.0f
                          : size <= 112.5f ? 90.0f
                          : size <= 157.5f ? 135.0f
                                           : 180.0f;
    if (snapped != 90.0f)
        return snapped > 90.0f ? 180.0f : 0.0f;
    // Straight up or down keeps the way the hero faces.
    float yaw = m_fCurrentYaw;
    if (m_pMotionComponent)
    {
        float pitch = 0.0f;
        float roll = 0.0f;
        m_pMotionComponent->m_mRotation.GetYawPitchRollDegrees(yaw, pitch, roll);
    }
    return std::fabs(yaw) >= 90.0f ? 180.0f : 0.0f;
}

void GHActorCode_Hero::UpdateGroundedState(float dt)
{
    if (m_pMotionComponent && m_pMotionComponent->m_bOnGround)
    {
        // Just after take-off the hero can still count as grounded; refilling then would hand back
        // the jump being used.
        if (!m_bAirborneFromJump)
        {
            m_bHoverChargeAvailable = true;
            m_iJumpsLeft = 1;
            if (const GHEquipmentStats* stats = GetEquipmentStats())
            {
                m_iJumpsLeft = 1 + static_cast<int32_t>(stats->m_ulJumpJetJumps);
                m_bHoverAllowed = stats->m_bHoverBoots || stats->m_abArmorAbilities[ARMORABILITY_FLIGHT];
                m_bDiveSlamAllowed = stats->m_bDiveSlam;
            }
        }
        // A held dash button must be released before the next dash becomes available, so holding
        // it does not chain dashes. Without a controller there is no such condition.
        if (m_fDashCooldown <= 0.0f)
            m_bDashAvailable =
                !m_pController || GHGetCommandState(m_pController, GHINPUTCOMMAND_DASH) != COMMANDSTATE_HELD;
    }
    m_fRecoverTimer = std::max(0.0f, m_fRecoverTimer - dt);
}

// Starts a fall through the platform underfoot while down is held. It succeeds only on the two
// permeable surface groups and when the controller collects something to pass through.
bool GHActorCode_Hero::TryDropThrough()
{
    if (!m_bDownHeld || !m_pMotionComponent)
        return false;
    MXPhysicsCharacterController* controller = m_pMotionComponent->GetCharacterController();
    if (!controller)
        return false;
    m_pMotionComponent->m_bOnGround = controller->GetGroundState() == 2;
    const uint16_t surface = controller->GetGroundGroup();
    if (surface != PHYSICSGROUP_PERMEABLE && surface != PHYSICSGROUP_DRAG_HERO_PERMEABLE)
        return false;
    m_pMotionComponent->m_bOnGround = false;
    if (!controller->CollectPermeablesBelow())
        return false;
    // Leaves no jump during the drop; UpdateGroundedState refills the count on landing.
    m_iJumpsLeft = 0;
    m_bDropThroughInProgress = true;
    return true;
}

// Feeds aim and motion to the two supported directional tasks and returns the length of their main
// clip, or 0 for another task or a missing clip. The exact type comparison is what makes the
// static casts valid.
float GHActorCode_Hero::UpdateAnimTaskParameters(MXAnimTask* task, bool flag)
{
    if (!task)
        return 0.0f;
    if (task->GetType() == *MXAnimTask_Base1Layered5Directional::GetStaticType())
    {
        auto* five = static_cast<MXAnimTask_Base1Layered5Directional*>(task);
        five->SetDirection(m_vAimDirection);
        return five->m_pBaseInstance ? five->m_pBaseInstance->GetLength() : 0.0f;
    }
    if (task->GetType() == *MXAnimTask_Base1Layered3Directional::GetStaticType())
    {
        auto* three = static_cast<MXAnimTask_Base1Layered3Directional*>(task);
        // A dead hero ignores the vertical aim and uses a fixed downward diagonal on the side it
        // was aiming at.
        const MXVector2 direction =
            m_bIsDead ? MXVector2(m_vAimDirection.x < 0.0f ? -0.5f : 0.5f, -0.5f) : m_vAimDirection;
        const MXVector3 velocity = m_pMotionComponent ? m_pMotionComponent->m_vVelocity : MXVector3(0, 0, 0);
        three->SetDirections(direction, MXVector2(velocity.x, velocity.y), m_bFacingRight, flag);
        three->SetLayer(m_fTimeSinceLastShot, GetRecoilFraction());
        return three->m_pForwardInstance ? three->m_pForwardInstance->GetLength() : 0.0f;
    }
    return 0.0f;
}

// With a precision of 10 and a minimum factor of 0.2 the bound is 10 - 2 = 8, so a recoil of 4
// gives 0.5. A zero bound is replaced by 1 to avoid dividing by zero.
float GHActorCode_Hero::GetRecoilFraction() const
{
    if (!m_pPrimaryShotInfo)
        return 0.0f;
    const GHProjectData_ConfigPlayer* player = GHProjectData_GlobalConfig::GetPlayerConfig();
    const float precision = m_pPrimaryShotInfo->m_fPrecision;
    // The recoil never passes this bound (the shot clamps it there), so a full recoil gives 1.
    float bound = precision - precision * (player ? player->m_fMinPrecisionFactor : 0.0f);
    if (bound == 0.0f)
        bound = 1.0f;
    return m_fCurrentRecoil / bound;
}

// Returns true once per request, after its input delay has run out. The delay counts down only in
// calls where a dash is possible; until then the request stays pending. Passing now skips the rest
// of the delay.
bool GHActorCode_Hero::ConsumeDashRequest(bool now)
{
    if (m_bIsDead || !m_bDashRequested || !m_bDashAvailable || m_fPostDashTimer > 0.0f)
        return false;
    if (now)
        m_fDashInputDelayLeft = 0.0f;
    else
        m_fDashInputDelayLeft -= MXSimulationTime::GetDeltaTime();
    if (m_fDashInputDelayLeft > 0.0f)
        return false;
    m_bDashRequested = false;
    return true;
}

// Centres a point between floor and ceiling, then between the walls at that height. A missed ray
// counts as 400 units away, so without a physics query the misses balance and the point stays put.
MXVector3& GHActorCode_Hero::FindFreeSpaceCentre(const MXVector3& point, MXVector3& result) const
{
    MXPhysicsInterface* physics = MXPhysicsInterface::GetInstance();
    MXPhysicsQueryInterface* query = physics ? physics->CreateQuery(0) : nullptr;
    const auto cast = [query](const MXVector3& from, const MXVector3& direction, float length, float& hitAt)
    {
        MXPhysicsRaycastHit hit;
        if (!query || !query->RaycastNearest(from, direction, length, kFreeSpaceMask, &hit))
            return false;
        hitAt = hit.m_fDistance;
        return true;
    };
    float distance = 0.0f;
    const float floor =
        cast(point, {0, 0, -1}, kFreeSpaceReach, distance) ? point.z - distance : point.z - kFreeSpaceReach;
    const float ceiling =
        cast(point, {0, 0, 1}, kFreeSpaceReach, distance) ? point.z + distance : point.z + kFreeSpaceReach;
    // With the floor 100 below and no ceiling hit, the bounds are -100 and +400, so the middle
    // lies 150 above the point.
    const MXVector3 middle(point.x, point.y, (floor + ceiling) * 0.5f);
    const float left = cast(middle, {-1, 0, 0}, kFreeSpaceReach, distance) ? middle.x - distance
                                                                           : middle.x - kFreeSpaceReach;
    const float right =
        cast(middle, {1, 0, 0}, kFreeSpaceReach, distance) ? middle.x + distance : middle.x + kFreeSpaceReach;
    result = MXVector3((left + right) * 0.5f, point.y, middle.z);
    // The ground may be higher at the new x, so the floor is measured again from there. The ray is
    // half the first gap long and thus reaches no lower than the first floor: a hit 100 below a
    // centre at 150, with the ceiling at 400, moves it to 225.
    if (cast(result, {0, 0, -1}, ceiling - middle.z, distance))
        result.z = (ceiling + (result.z - distance)) * 0.5f;
    return result;
}
