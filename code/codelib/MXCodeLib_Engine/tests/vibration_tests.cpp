// Controller rumble: the force-feedback world code (the strongest running definition per motor, definitions
// ending, fading out) and the controller-vibration component (restart, priority, exclusive effects, fade,
// no rumble without a controller). What reaches a pad is shown on SDL's virtual pad by the integration test.
#include "Platform/MXPlatformController.h"
#include "ProjectData/MXProjectData_Core_ForceFeedback.h"
#include "Reflection/MXReflectionInterface.h"
#include "actorcomponents/MXActorComponent_ControllerVibration.h"
#include "worldcomponents/MXWorldComponent_ForceFeedback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace
{
// Sets reflection up only when no instance exists yet, so every test can call it first, whether
// the tests run together or singly. It comes before any definition, component or curve is made.
void VibrationEnsureReflection()
{
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
}

// A definition whose motors hold one value each for its whole duration.
std::unique_ptr<MXProjectData_Core_ForceFeedback> Flat(float small, float big, float duration,
                                                       float fade = 0.0f)
{
    auto definition = std::make_unique<MXProjectData_Core_ForceFeedback>();
    // The pairs hold copies of the curve pointers, so the loop writes into the definition's own
    // curves, which exist once it is constructed.
    for (auto [curve, value] :
         {std::pair{definition->m_pMotorCurve_Small, small}, std::pair{definition->m_pMotorCurve_Big, big}})
    {
        // A single point makes the curve give the same value at whatever time it is read.
        curve->m_avPoints.resize(1);
        curve->m_avPoints[0].m_vPoint = {0.0f, value};
    }
    definition->m_fDuration = duration;
    definition->m_fFadeOutTime = fade;
    return definition;
}

using tEffect = MXActorComponent_ControllerVibration::VibrationEffect;
// The caller keeps ownership. The component is given and stores a plain pointer, so an effect has
// to outlive its run.
std::unique_ptr<tEffect> Effect(float priority, float small, float big, float time, bool fade = false,
                                bool exclusive = false)
{
    auto effect = std::make_unique<tEffect>();
    effect->m_fPriority = priority;
    effect->m_fVibrationStrength_SmallMotor = small;
    effect->m_fVibrationStrength_BigMotor = big;
    effect->m_fVibrationTime = time;
    effect->m_bFadeOut = fade;
    effect->m_bExclusive = exclusive;
    return effect;
}
} // namespace

TEST(ForceFeedback, RequestsAreListedInCreationOrderUntilReleased)
{
    VibrationEnsureReflection();
    // The request list is shared by the whole program and need not be empty here, so positions and
    // sizes are counted from this number.
    const std::size_t before = MXWorldComponent_ForceFeedback::GetVibrationRequests().size();
    MXVibrationRequest* a = MXWorldComponent_ForceFeedback::CreateVibrationRequest(nullptr);
    MXVibrationRequest* b = MXWorldComponent_ForceFeedback::CreateVibrationRequest(nullptr);
    // A reference to the list itself, so the sizes read further down show the releases as they
    // happen.
    const auto& requests = MXWorldComponent_ForceFeedback::GetVibrationRequests();
    ASSERT_EQ(requests.size(), before + 2);
    EXPECT_EQ(requests[before], a);
    EXPECT_EQ(requests[before + 1], b);
    EXPECT_EQ(a->m_fSmallMotor, 0.0f);
    EXPECT_EQ(a->m_fBigMotor, 0.0f);
    MXWorldComponent_ForceFeedback::ReleaseVibrationRequest(a);
    // Releasing null is ignored: the size drops by one, for the first request alone.
    MXWorldComponent_ForceFeedback::ReleaseVibrationRequest(nullptr);
    EXPECT_EQ(requests.size(), before + 1);
    MXWorldComponent_ForceFeedback::ReleaseVibrationRequest(b);
    EXPECT_EQ(requests.size(), before);
}

TEST(ForceFeedback, TheStrongestRunningDefinitionWinsPerMotorUntilItsEnd)
{
    VibrationEnsureReflection();
    MXWorldComponent_ForceFeedback component;
    // The component has a request of its own from construction on, tied to no controller.
    const MXVibrationRequest* request = component.GetVibrationRequest();
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->m_pController, nullptr);
    auto strong = Flat(0.5f, 0.1f, 1.0f);
    auto weak = Flat(0.2f, 0.3f, 2.0f);
    // The strongest of the three on both motors, so its 0.9 would show at once if a duration of 0
    // were felt even for one update.
    auto never = Flat(0.9f, 0.9f, 0.0f);
    auto& running = component.GetRunningForceFeedbacks();
    running.push_back({strong.get(), 0.0f});
    running.push_back({weak.get(), 0.0f});
    running.push_back({never.get(), 0.0f});
    // The small motor takes the larger of 0.5 and 0.2, the big one the larger of 0.1 and 0.3. Sums
    // would give 0.7 and 0.4.
    component.Update_PostActorComponents(0.1f);
    // Maximum per motor, not the sum; the definition of duration 0 is gone unfelt.
    EXPECT_FLOAT_EQ(request->m_fSmallMotor, 0.5f);
    EXPECT_FLOAT_EQ(request->m_fBigMotor, 0.3f);
    EXPECT_EQ(running.size(), 2u);
    // The time run is now 1.0, equal to the duration, and that already ends the definition.
    component.Update_PostActorComponents(0.9f); // the strong one reaches its duration
    EXPECT_FLOAT_EQ(request->m_fSmallMotor, 0.2f);
    EXPECT_EQ(running.size(), 1u);
    // The weak one reaches its 2 seconds, and the motors must go back to zero instead of keeping
    // their last values.
    component.Update_PostActorComponents(1.0f);
    EXPECT_TRUE(running.empty());
    EXPECT_EQ(request->m_fSmallMotor, 0.0f);
    EXPECT_EQ(request->m_fBigMotor, 0.0f);
}

TEST(ForceFeedback, ADefinitionFadesOutOverItsLastSecondsAndCurvesScaleByTheirMultipliers)
{
    VibrationEnsureReflection();
    MXWorldComponent_ForceFeedback component;
    auto fading = Flat(0.8f, 0.4f, 2.0f, 1.0f);
    // The big motor's 0.4 is doubled to 0.8, while the small motor's 0.8 stays as it is.
    fading->m_fCurveMultiplier_Big = 2.0f;
    component.GetRunningForceFeedbacks().push_back({fading.get(), 0.0f});
    component.Update_PostActorComponents(0.5f); // 1.5 s left: no fade yet
    EXPECT_FLOAT_EQ(component.GetVibrationRequest()->m_fSmallMotor, 0.8f);
    EXPECT_FLOAT_EQ(component.GetVibrationRequest()->m_fBigMotor, 0.8f);
    // After 1.5 of 2 seconds, half of the fade time is left, so the small motor gives 0.8 * 0.5 =
    // 0.4.
    component.Update_PostActorComponents(1.0f); // 0.5 s left of a 1 s fade
    EXPECT_FLOAT_EQ(component.GetVibrationRequest()->m_fSmallMotor, 0.4f);
    // A definition without curves is felt as nothing.
    auto silent = Flat(0.0f, 0.0f, 5.0f);
    // The pointer is cleared along with the deletion so that nothing reads the freed curve. The
    // update has to take a null curve as zero.
    delete silent->m_pMotorCurve_Small;
    silent->m_pMotorCurve_Small = nullptr;
    // The fading definition still has half a second to run and would be felt next to the silent
    // one.
    component.GetRunningForceFeedbacks().clear();
    component.GetRunningForceFeedbacks().push_back({silent.get(), 0.0f});
    component.Update_PostActorComponents(0.1f);
    EXPECT_EQ(component.GetVibrationRequest()->m_fSmallMotor, 0.0f);
}

TEST(ForceFeedback, CurvesAreEvaluatedAlongTheirPoints)
{
    VibrationEnsureReflection();
    MXCurve curve;
    // A curve without points gives zero.
    EXPECT_EQ(curve.Evaluate(0.5f).y, 0.0f);
    curve.m_avPoints.resize(2);
    curve.m_avPoints[0].m_vPoint = {0.0f, 0.0f};
    curve.m_avPoints[1].m_vPoint = {1.0f, 1.0f};
    // Zero tangents: the Bezier is the smooth step 3s^2 - 2s^3 along y.
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f).y, 0.5f);
    // 3 * 0.0625 - 2 * 0.015625 = 0.15625, where a straight line would give 0.25. The two lines
    // after it show that times outside the points give the value of the nearer end.
    EXPECT_FLOAT_EQ(curve.Evaluate(0.25f).y, 0.15625f);
    EXPECT_FLOAT_EQ(curve.Evaluate(-1.0f).y, 0.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(3.0f).y, 1.0f);
}

TEST(ControllerVibration, TheHighestPriorityRunsAndARestartDoesNotAddASecondEntry)
{
    VibrationEnsureReflection();
    MXPlatformController_SDL pad(7, 1, 0, 0, true, 0);
    MXActorComponent_ControllerVibration component;
    component.SetController(&pad);
    const MXVibrationRequest* request = component.GetVibrationRequest();
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->m_pController, &pad);
    auto low = Effect(2.0f, 0.2f, 0.1f, 3.0f);
    auto high = Effect(5.0f, 0.9f, 0.6f, 1.0f);
    // The effect of priority 2 starts first and still yields to the one of priority 5: priority
    // decides, not the order of the calls.
    component.PlayVibration(low.get());
    component.PlayVibration(high.get());
    component.PlayVibration(nullptr);
    component.Update(0.5f);
    EXPECT_FLOAT_EQ(request->m_fSmallMotor, 0.9f);
    EXPECT_FLOAT_EQ(request->m_fBigMotor, 0.6f);
    // The half second already run is forgotten. The update of 0.9 below therefore stays inside the
    // effect's 1 second, where 0.5 + 0.9 would have been past its end.
    component.PlayVibration(high.get()); // restarted, not doubled
    EXPECT_EQ(component.GetRunningEffects().size(), 2u);
    component.Update(0.9f);
    EXPECT_FLOAT_EQ(request->m_fSmallMotor, 0.9f);
    component.Update(0.2f); // the priority-5 effect ends; the priority-2 one takes over
    EXPECT_FLOAT_EQ(request->m_fSmallMotor, 0.2f);
    EXPECT_FLOAT_EQ(request->m_fBigMotor, 0.1f);
    component.Update(5.0f);
    EXPECT_TRUE(component.GetRunningEffects().empty());
    EXPECT_EQ(request->m_fSmallMotor, 0.0f);
}

TEST(ControllerVibration, ExclusiveEffectsClearTheOthersAndFadingOnesHalveAtHalfTime)
{
    VibrationEnsureReflection();
    MXPlatformController_SDL pad(8, 1, 0, 1, true, 0);
    MXActorComponent_ControllerVibration component;
    component.SetController(&pad);
    // Its priority of 9 is far above the exclusive effect's 1, and it is removed all the same:
    // exclusiveness does not look at priority.
    auto other = Effect(9.0f, 1.0f, 1.0f, 5.0f);
    auto exclusive = Effect(1.0f, 0.8f, 0.4f, 1.0f, true, true);
    component.PlayVibration(other.get());
    component.PlayVibration(exclusive.get());
    ASSERT_EQ(component.GetRunningEffects().size(), 1u);
    EXPECT_EQ(component.GetRunningEffects()[0].m_pEffect, exclusive.get());
    // Half of the 1 second is over, so the strengths 0.8 and 0.4 are halved.
    component.Update(0.5f);
    EXPECT_FLOAT_EQ(component.GetVibrationRequest()->m_fSmallMotor, 0.4f);
    EXPECT_FLOAT_EQ(component.GetVibrationRequest()->m_fBigMotor, 0.2f);

    // A new controller takes a new request; none leaves the list but never rumbles.
    component.SetController(nullptr);
    EXPECT_EQ(component.GetVibrationRequest(), nullptr);
    // This effect is not exclusive, so it joins the exclusive one, which has run 0.6 of its 1
    // second after the update. That makes two entries, and effects go on running without a
    // controller.
    component.PlayVibration(other.get());
    component.Update(0.1f);
    EXPECT_EQ(component.GetRunningEffects().size(), 2u);
    // The former request has to be gone from the shared list, as it would still name a controller
    // this component no longer uses.
    const auto& requests = MXWorldComponent_ForceFeedback::GetVibrationRequests();
    EXPECT_TRUE(std::none_of(requests.begin(), requests.end(),
                             [&](const MXVibrationRequest* r) { return r->m_pController == &pad; }));
}
