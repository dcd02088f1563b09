/*
 * Compares a hit's force class with the actor's weight class and turns the difference into a push
 * that fades over time. ApplyForce sets direction and speed, Update wears the speed down and
 * builds up the fall speed, and GetPushVelocity joins the two into one velocity. Launch and
 * ReflectPush write the same push state directly. While m_bStunPush is set, those two and
 * RegisterImpact do nothing, and Update stops after the lighter timers.
 */
#include "actorcomponents/GHActorComponent_ForceWeight.h"

#include "Foundation/MXError.h"
#include "Reflection/MXAttributes.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/MXActorComponent_Motion.h"
#include "projectdata/GHProjectData_GlobalConfig.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
constexpr uint32_t kGHHighestForceClass = 7;

const GHProjectData_ConfigForce& GHForceConfig()
{
    // Static, so the returned reference stays valid after the call when no config is loaded.
    static const GHProjectData_ConfigForce s_Defaults;
    const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    return config && config->m_pForce ? *config->m_pForce : s_Defaults;
}
} // namespace

MX_IMPLEMENT_ACTOR_COMPONENT(GHActorComponent_ForceWeight)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorComponent_ForceWeight, declaration)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    declaration.TypeAttribute<MXAttribute_Icon>("icon_forceweight");
    MX_MEMBER(declaration, m_eWeightClass);
    MX_MEMBER(declaration, m_fWeightValue);
    MX_MEMBER(declaration, m_fLocalGravity);
}

float GHActorComponent_ForceWeight::Gravity() const
{
    // Zero means "no local value"; a negative one still overrides the global gravity.
    if (m_fLocalGravity != 0.0f)
        return m_fLocalGravity;
    const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    return config ? config->m_fGravity : 6500.0f;
}

uint32_t GHActorComponent_ForceWeight::GetEffectiveWeightClass() const
{
    uint32_t weight = static_cast<uint32_t>(std::max<int32_t>(m_eWeightClass, 0));
    if (weight == 0)
        return 0;
    if (m_fLighterByOneTimer > 0.0f)
        weight -= 1;
    // The two timers add up, and the class is unsigned: 2 becomes 1 above, and taking 2 more would
    // wrap, so it stops at 0.
    if (m_fLighterByTwoTimer > 0.0f)
        weight = weight >= 2 ? weight - 2 : 0;
    return weight;
}

uint32_t GHActorComponent_ForceWeight::ApplyForce(uint32_t forceClass, float forceValue,
                                                  const MXVector3& direction)
{
    if (m_fWeightValue == 0.0f)
        MXFatal("Division by Zero: GHActorComponent_ForceWeight::ApplyForce ");
    const float ratio = forceValue / m_fWeightValue;
    // A class above 7 becomes 0, which cannot exceed the unsigned weight, so such a hit ends in
    // kNoPush.
    if (forceClass > kGHHighestForceClass)
        forceClass = 0;
    const uint32_t weight = GetEffectiveWeightClass();
    const float oldSpeed = m_fPushSpeed;
    const uint32_t oldClass = m_uiForceClass;
    const float oldValue = m_fForceValue;
    if (weight >= forceClass)
        return kNoPush;

    const GHProjectData_ConfigForce& config = GHForceConfig();
    // Stored before the level is judged: a level 1 hit leaves speed and direction alone, yet its
    // force value now sets how fast a running push fades in Update.
    m_uiForceClass = forceClass;
    m_fForceValue = forceValue;
    m_fImpactTimer = config.m_fForce_SingleImpactTime;
    const uint32_t level = forceClass - weight;
    if (level == 1)
        return kHit;

    m_vPushDirection = direction;
    if (!(m_fLocalGravity > 0.0f && m_fLocalGravity < 5.0f))
    {
        // Pushes along the ground lift the actor a little, harder ones more.
        const float angle = std::atan2(direction.z, direction.x) * 180.0f / std::numbers::pi_v<float>;
        const float lift = level == 2 ? 30.0f : 60.0f;
        float turn = 0.0f;
        // The angle lies in the x-z plane, with 0 along +x and 180 along -x. Opposite signs raise
        // both sides: 0 turns to 30 and 180 to 150 at level 2. Steeper directions stay as they
        // are.
        if (angle > -60.0f && angle < 60.0f)
            turn = lift;
        else if (angle < -120.0f || angle > 120.0f)
            turn = -lift;
        if (turn != 0.0f)
        {
            const float a = turn * std::numbers::pi_v<float> / 180.0f;
            const float x = direction.x, z = direction.z;
            m_vPushDirection.x = x * std::cos(a) - z * std::sin(a);
            m_vPushDirection.z = x * std::sin(a) + z * std::cos(a);
        }
    }
    uint32_t result = kStagger;
    if (level == 2)
        m_fPushSpeed = ratio * config.m_fForce_StaggerDist;
    else
    {
        // Level 3 gets the base distance alone; level 5 adds two extra distances.
        m_fPushSpeed = ratio * (config.m_fForce_BaseLaunchDist +
                                static_cast<float>(level - 3) * config.m_fForce_ExtraLaunchDist);
        result = kLaunch;
    }
    m_fFallSpeed = 0.0f;
    // A stun push gives way to the new push whatever its speed, and the flag is used up.
    if (m_bStunPush)
    {
        m_bStunPush = false;
        return result;
    }
    // An equal speed counts as a new push. On the weaker path the new direction, the zeroed fall
    // speed and the restarted impact timer stay.
    if (oldSpeed > m_fPushSpeed)
    {
        // A weaker push than the running one only turns it.
        m_fPushSpeed = oldSpeed;
        m_uiForceClass = oldClass;
        m_fForceValue = oldValue;
        return kNoPush;
    }
    return result;
}

void GHActorComponent_ForceWeight::RegisterImpact()
{
    if (m_bStunPush)
        return;
    if (m_uiForceClass > 0 && m_fImpactTimer <= 0.0f)
    {
        --m_uiForceClass;
        m_fImpactTimer = GHForceConfig().m_fForce_SingleImpactTime;
    }
}

void GHActorComponent_ForceWeight::Launch(const MXVector3& velocity, float gravityFactor)
{
    if (m_bStunPush)
        return;
    m_uiForceClass = 0;
    m_fForceValue = 50.0f;
    m_fPushSpeed = velocity.Length();
    m_vPushDirection = velocity;
    m_vPushDirection.Normalize();
    // Fall speed counts downwards, so a negative value lifts: factor 0.1 at gravity 6500 adds 650
    // to the z velocity.
    m_fFallSpeed = -gravityFactor * Gravity();
}

void GHActorComponent_ForceWeight::ReflectPush(const MXVector3& normal)
{
    if (m_bStunPush)
        return;
    // Mirrors the direction about a unit normal: (1,0,0) against (-1,0,0) gives (-1,0,0).
    m_vPushDirection = m_vPushDirection - normal * (2.0f * m_vPushDirection.Dot(normal));
    m_vPushDirection.Normalize();
    m_fPushSpeed *= 0.8f;
}

MXVector3 GHActorComponent_ForceWeight::GetPushVelocity() const
{
    return MXVector3(m_fPushSpeed * m_vPushDirection.x, m_fPushSpeed * m_vPushDirection.y,
                     m_fPushSpeed * m_vPushDirection.z - m_fFallSpeed);
}

void GHActorComponent_ForceWeight::Update(float dt)
{
    if (m_fLighterByOneTimer > 0.0f)
        m_fLighterByOneTimer -= dt;
    if (m_fLighterByTwoTimer > 0.0f)
        m_fLighterByTwoTimer -= dt;
    if (m_fPushSpeed == 0.0f || m_bStunPush)
        return;
    if (m_fImpactTimer > 0.0f)
        m_fImpactTimer -= dt;
    const auto* motion = m_pActorEntry ? m_pActorEntry->GetComponent<MXActorComponent_Motion>() : nullptr;
    if (!motion)
        MXFatal("Entity with ForceWeight component but no MXActorComponent_Motion, please fix prefab.");
    float decay = 1.0f;
    if (motion->m_bOnGround)
    {
        // On the ground and not rising, the downward part is dropped: speed 100 along (0.6, 0,
        // -0.8) becomes 60 along x.
        if (!(m_fPushSpeed * m_vPushDirection.z - m_fFallSpeed > 0.0f))
        {
            MXVector3 flat(m_fPushSpeed * m_vPushDirection.x, m_fPushSpeed * m_vPushDirection.y, 0.0f);
            m_fPushSpeed = flat.Length();
            flat.Normalize();
            m_vPushDirection = flat;
            m_fFallSpeed = 0.0f;
        }
        decay = 2.0f;
    }
    else
    {
        const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
        m_fFallSpeed =
            std::min(m_fFallSpeed + Gravity() * dt, config ? config->m_fTerminalVelocity : 900000.0f);
    }
    // ApplyForce scales the starting speed by the same ratio, so a doubled ratio doubles both
    // speed and loss and the push lasts equally long.
    m_fPushSpeed -= (m_fForceValue / m_fWeightValue) * decay * dt * GHForceConfig().m_fForce_Decay;
    // Clamped to exactly 0, the value the early return above tests for.
    if (m_fPushSpeed < 0.0f)
    {
        m_fPushSpeed = 0.0f;
        m_vPushDirection = MXVector3(0.0f, 0.0f, 0.0f);
    }
}
