// Pushes against weight: the level a hit reaches, the lift of a stagger or launch, a weaker push during a
// running one, reflection off walls and the decay on the ground.
#include "GHNetworkTestSupport.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/GHActorComponent_ForceWeight.h"
#include "actorcomponents/MXActorComponent_Motion.h"
#include "projectdata/GHProjectData_GlobalConfig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <tuple>

namespace
{
// Angle in the x-z plane in degrees, from +x towards +z; y is ignored. It lies between -180 and
// 180, so two results near that seam can differ by 360 and mean the same direction.
float AngleOf(const MXVector3& d)
{
    return std::atan2(d.z, d.x) * 180.0f / 3.14159265f;
}
// Inverse of AngleOf: a unit vector with y = 0, where 90 points straight up along z.
MXVector3 AtAngle(float degrees)
{
    const float a = degrees * 3.14159265f / 180.0f;
    return {std::cos(a), 0.0f, std::sin(a)};
}
} // namespace

TEST(ForceWeight, ForceClassAgainstWeightClassGivesNothingAHitAStaggerOrALaunch)
{
    GHTestReflection();
    auto config = std::make_unique<GHProjectData_GlobalConfig>();
    const GHProjectData_ConfigForce& force = *config->m_pForce;
    struct tCase
    {
        int32_t m_iWeight;
        uint32_t m_uiClass;
        float m_fValue;
        uint32_t m_uiLevel;
        float m_fSpeed;
    };
    // The level follows from force class minus weight class: 0 gives nothing, 1 a hit, 2 a
    // stagger, 3 and 6 a launch. Speed scales with value / 100, so 200 doubles the stagger
    // distance. Class 6 against weight 0 is 3 past the first launching difference, hence three
    // extra distances.
    const tCase cases[] = {
        {3, 3, 100.0f, 0, 0.0f},
        {3, 4, 100.0f, 1, 0.0f},
        {3, 5, 200.0f, 2, 2.0f * force.m_fForce_StaggerDist},
        {0, 6, 100.0f, 3, force.m_fForce_BaseLaunchDist + 3.0f * force.m_fForce_ExtraLaunchDist},
        {0, 9, 100.0f, 0, 0.0f},
    };
    for (const tCase& c : cases)
    {
        // A new component per row, because a push still running would change what the next
        // ApplyForce returns.
        GHActorComponent_ForceWeight weight;
        weight.m_eWeightClass = static_cast<eGHWeightClass>(c.m_iWeight);
        EXPECT_EQ(weight.ApplyForce(c.m_uiClass, c.m_fValue, {1.0f, 0.0f, 0.0f}), c.m_uiLevel) << c.m_uiClass;
        EXPECT_FLOAT_EQ(weight.m_fPushSpeed, c.m_fSpeed) << c.m_uiClass;
        EXPECT_EQ(weight.m_uiForceClass, c.m_uiLevel == 0 ? 0u : c.m_uiClass) << c.m_uiClass;
    }

    // Along the ground a stagger lifts by 30 degrees and a launch by 60; straight up is not turned.
    const std::tuple<uint32_t, float, float> lifts[] = {
        {5, 0.0f, 30.0f}, {6, 170.0f, 110.0f}, {5, 90.0f, 90.0f}, {6, -150.0f, 150.0f}};
    for (auto [forceClass, from, to] : lifts)
    {
        GHActorComponent_ForceWeight weight;
        weight.m_eWeightClass = GH_WEIGHTCLASS_3;
        // The turn goes towards straight up from either side: 170 - 60 = 110, while -150, the same
        // as 210, ends at 150.
        weight.ApplyForce(forceClass, 100.0f, AtAngle(from));
        EXPECT_NEAR(std::remainder(AngleOf(weight.m_vPushDirection) - to, 360.0f), 0.0f, 1e-3f) << from;
    }
}

TEST(ForceWeight, LighterTimersAWeakerSecondPushReflectionAndDecay)
{
    GHTestReflection();
    auto config = std::make_unique<GHProjectData_GlobalConfig>();
    GHActorComponent_ForceWeight weight;
    weight.m_eWeightClass = GH_WEIGHTCLASS_1;
    weight.m_fLighterByTwoTimer = 0.75f;
    EXPECT_EQ(weight.GetEffectiveWeightClass(), 0u) << "never below 0";
    weight.m_fLighterByTwoTimer = 0.0f;

    ASSERT_EQ(weight.ApplyForce(4, 300.0f, {1.0f, 0.0f, 0.0f}), GHActorComponent_ForceWeight::kLaunch);
    const float running = weight.m_fPushSpeed;
    // 3 - 1 = 2 would stagger a component at rest; with the launch still running the call reports
    // no push and leaves speed and class alone.
    EXPECT_EQ(weight.ApplyForce(3, 100.0f, {0.0f, 0.0f, -1.0f}), GHActorComponent_ForceWeight::kNoPush);
    EXPECT_EQ(weight.m_fPushSpeed, running);
    EXPECT_EQ(weight.m_uiForceClass, 4u);
    EXPECT_NEAR(weight.m_vPushDirection.z, -1.0f, 1e-5f) << "the weaker push still turns it";

    GHActorComponent_ForceWeight wall;
    wall.m_fPushSpeed = 100.0f;
    wall.m_vPushDirection = MXVector3(1.0f, 0.0f, 0.0f);
    // The argument is the wall's normal, facing against the push. The direction is mirrored and a
    // fifth of the speed is lost.
    wall.ReflectPush({-1.0f, 0.0f, 0.0f});
    EXPECT_NEAR(wall.m_vPushDirection.x, -1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(wall.m_fPushSpeed, 80.0f);

    // On the ground the push flattens and decays twice as fast.
    MXActorEntry actor;
    auto* motion = new MXActorComponent_Motion;
    motion->m_bOnGround = true;
    actor.AddComponent(motion);
    auto* pushed = new GHActorComponent_ForceWeight;
    actor.AddComponent(pushed);
    pushed->m_fForceValue = 100.0f;
    pushed->m_fPushSpeed = 1000.0f;
    // Pointing 30 degrees into the ground, the push keeps its horizontal part when flattened: 1000
    // * cos 30 is about 866, and the decay is taken from that.
    pushed->m_vPushDirection = AtAngle(-30.0f);
    pushed->Update(0.1f);
    EXPECT_EQ(pushed->m_vPushDirection.z, 0.0f);
    const float flat = 1000.0f * std::cos(30.0f * 3.14159265f / 180.0f);
    EXPECT_NEAR(pushed->m_fPushSpeed, flat - 1.0f * 2.0f * 0.1f * config->m_pForce->m_fForce_Decay, 1e-2f);
    actor.Teardown();
}
