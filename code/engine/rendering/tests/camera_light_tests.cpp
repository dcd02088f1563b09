// The render camera (fields of view, projection, screen mapping, frusta, ids) and the light-exclusion
// registry.
#include "RenderTestSupport.h"
#include "Rendering/MXLightExclusion.h"
#include "Rendering/MXRenderCamera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace render_test;

namespace
{
// Radians in one degree (pi / 180): multiplying converts to radians, dividing converts back.
constexpr float kDeg = 0.017453292f;
float Degrees(float radians)
{
    return radians / kDeg;
}
} // namespace

TEST(RenderCamera, NewCameraHasTheDefaultView)
{
    MXRenderCameraImpl camera;
    float h = 0, v = 0, n = 0, f = 0;
    camera.GetFieldOfView(h, v);
    camera.GetNearFar(n, f);
    EXPECT_FLOAT_EQ(h, 60.0f);
    EXPECT_NEAR(v, 35.98f, 0.01f);
    // The vertical angle follows from the horizontal one: tan(30) = 0.5774, divided by 1.7778 is
    // 0.3248, whose arctangent is 17.99 degrees, doubled 35.98.
    EXPECT_FLOAT_EQ(v, Degrees(2.0f * std::atan(std::tan(30.0f * kDeg) / 1.7777778f)));
    EXPECT_EQ(n, 5.0f);
    EXPECT_EQ(f, 20000.0f);
    EXPECT_FLOAT_EQ(camera.GetAspectRatio(), 1.7777778f);
    MXMatrix3x3 rotation;
    // A wrong value is planted first, so the 0 expected below must have been written by
    // GetRotation and cannot be left over from the matrix's construction.
    rotation.m_af[0][1] = 7.0f;
    camera.GetRotation(rotation);
    EXPECT_EQ(rotation.m_af[0][1], 0.0f);
    EXPECT_EQ(rotation.m_af[2][2], 1.0f);
}

TEST(RenderCamera, FieldOfViewRule)
{
    // An angle of 0 asks for it to be derived from the other one and the aspect. m_fReturned is
    // the derived angle, or 0 when nothing had to be derived.
    struct tCase
    {
        float m_fH, m_fV, m_fAspect;
        float m_fExpectedH, m_fExpectedV, m_fExpectedAspect, m_fReturned;
    };
    const float derivedH = Degrees(2.0f * std::atan(std::tan(30.0f * kDeg) * 2.0f)); // about 98.21
    // tan(45) / 1.7778 = 0.5625, which gives about 58.72 degrees.
    const float derivedV = Degrees(2.0f * std::atan(std::tan(45.0f * kDeg) / 1.7777778f));
    const tCase cases[] = {
        {90.0f, 0.0f, 1.0f, 90.0f, 90.0f, 1.0f, 90.0f},
        {0.0f, 60.0f, 2.0f, derivedH, 60.0f, 2.0f, derivedH},
        {90.0f, 0.0f, 0.0f, 90.0f, derivedV, 1.7777778f, derivedV}, // aspect 0 means 16:9
        {70.0f, 40.0f, 1.5f, 70.0f, 40.0f, 1.5f, 0.0f},             // both given: stored, 0 returned
    };
    for (const tCase& test : cases)
    {
        MXRenderCameraImpl camera;
        EXPECT_FLOAT_EQ(camera.SetProjection(test.m_fH, test.m_fV, test.m_fAspect), test.m_fReturned);
        float h = 0, v = 0;
        camera.GetFieldOfView(h, v);
        EXPECT_FLOAT_EQ(h, test.m_fExpectedH);
        EXPECT_FLOAT_EQ(v, test.m_fExpectedV);
        EXPECT_FLOAT_EQ(camera.GetAspectRatio(), test.m_fExpectedAspect);
    }
    // Checks the test's own formula against a fixed number, so that a mistake shared by the
    // formula and the camera would still show.
    EXPECT_NEAR(derivedH, 98.21f, 0.01f);
}

TEST(RenderCamera, ProjectionFollowsTheRendererConvention)
{
    MXRenderCameraImpl camera;
    // The expected [1][1] of 2 is 1 / tan(45) times the aspect, so the vertical scale follows the
    // aspect even though a vertical angle is given. The half diagonal does use both angles: 10 by
    // 10 at the near distance.
    camera.SetProjection(90.0f, 90.0f, 2.0f);
    camera.SetNearFar(10.0f, 110.0f);
    MXMatrix4x4 projection;
    EXPECT_FLOAT_EQ(camera.GetProjectionMatrix(projection), 100.0f);
    EXPECT_FLOAT_EQ(projection[0][0], -1.0f);
    EXPECT_FLOAT_EQ(projection[1][1], 2.0f);
    // 110 / (110 - 10) = 1.1, and -10 * 1.1 = -11 below. With w equal to z, depth is (10 * 1.1 -
    // 11) / 10 = 0 at the near plane and (110 * 1.1 - 11) / 110 = 1 at the far plane.
    EXPECT_FLOAT_EQ(projection[2][2], 1.1f);
    EXPECT_FLOAT_EQ(projection[2][3], 1.0f);
    EXPECT_FLOAT_EQ(projection[3][2], -11.0f);
    EXPECT_EQ(projection[3][3], 0.0f);
    EXPECT_NEAR(camera.GetNearPlaneHalfDiagonal(), 10.0f * std::sqrt(2.0f), 1e-4f);
}

TEST(RenderCamera, WorldToScreenMapsAheadToTheCentreAndRefusesBehind)
{
    MXRenderCameraImpl camera;
    // Away from the origin and turned, so a mapping that ignored position or rotation would fail.
    const MXVector3 position(100.0f, -50.0f, 20.0f);
    MXMatrix3x3 rotation;
    rotation.SetFromYawPitchRoll(0.7f, 0.2f, 0.0f);
    camera.SetPosition(position);
    camera.SetRotation(rotation);
    MXVector3 forward;
    camera.GetForward(forward);

    MXVector3 screen;
    ASSERT_TRUE(camera.WorldToScreen(screen, position + forward * 500.0f));
    EXPECT_NEAR(screen.x, 0.5f, 1e-4f);
    EXPECT_NEAR(screen.y, 0.5f, 1e-4f);
    EXPECT_GT(screen.z, 0.0f);
    EXPECT_LT(screen.z, 1.0f);
    // Dividing by the negative w of a point behind would land on the screen centre as well, so the
    // refusal has to come from the sign of w.
    EXPECT_FALSE(camera.WorldToScreen(screen, position - forward * 500.0f));
    // A point in the camera's own plane has w = 0: no position, and no division by zero.
    const MXVector3 side = rotation.GetRow(0);
    EXPECT_FALSE(camera.WorldToScreen(screen, position + side * 50.0f));
}

TEST(RenderCamera, FrustumFollowsTheCameraAndClampsTheNearPlane)
{
    MXRenderCameraImpl camera;
    camera.SetNearFar(0.1f, 1000.0f);
    tFrustum frustum;
    camera.ComputeFrustum(frustum, -1.0f, -1.0f);
    // Plane 5 (w + z) lies at near / 2 in this convention: with near 0.1 a point at 0.3 would be inside,
    // with near clamped to 1 it is outside.
    EXPECT_LT(frustum.m_aPlanes[5].GetDistance({0, 0, 0.3f}), 0.0f);
    EXPECT_GT(frustum.m_aPlanes[5].GetDistance({0, 0, 1.5f}), 0.0f);
    // Positive distances are inside. Plane 4 is the far plane at 1000, so 999 passes and 1001 does
    // not.
    EXPECT_GT(frustum.m_aPlanes[4].GetDistance({0, 0, 999.0f}), 0.0f);
    EXPECT_LT(frustum.m_aPlanes[4].GetDistance({0, 0, 1001.0f}), 0.0f);

    const MXAABB box({-1, -1, 499}, {1, 1, 501});
    EXPECT_TRUE(MXFrustumOverlapsAABB(camera.GetFrustum().m_aPlanes, box));
    camera.SetPosition({0, 0, 600});
    tFrustum moved;
    // No ComputeFrustum call follows the move: GetFrustumData itself has to return planes for the
    // new position.
    camera.GetFrustumData(moved);
    EXPECT_FALSE(MXFrustumOverlapsAABB(moved.m_aPlanes, box)) << "the box is now behind the camera";
    EXPECT_NEAR(moved.m_vPosition.z, 600.0f, 1e-3f);
}

TEST(RenderCamera, IdsAreUniqueAmongLiveCamerasAndCopiesNeverFreeThem)
{
    auto original = std::make_unique<MXRenderCameraImpl>();
    auto other = std::make_unique<MXRenderCameraImpl>();
    EXPECT_NE(original->GetId(), other->GetId());
    const uint32_t freed = other->GetId();
    other.reset();
    auto reuse = std::make_unique<MXRenderCameraImpl>();
    EXPECT_EQ(reuse->GetId(), freed) << "a destroyed camera's id is reused";

    original->SetPosition({1, 2, 3});
    original->SetProjection(80.0f, 0.0f, 1.0f);
    {
        MXRenderCameraImpl copy;
        copy.CopyFrom(*original);
        // The copy now carries an id it does not own, so its destructor must not release it; the
        // check after this block depends on that.
        EXPECT_EQ(copy.GetId(), original->GetId());
        MXVector3 position;
        copy.GetPosition(position);
        EXPECT_EQ(position, MXVector3(1, 2, 3));
        // 1.0 differs from the default 1.7777778, so the value can only come from the copy.
        EXPECT_FLOAT_EQ(copy.GetAspectRatio(), 1.0f);
    }
    // The copy is gone while the original lives: a new camera must not get the original's id.
    MXRenderCameraImpl next;
    EXPECT_NE(next.GetId(), original->GetId());
    EXPECT_NE(next.GetId(), reuse->GetId());
}

TEST(LightExclusion, IdsRunOnAndListInOrder)
{
    // Also requires that earlier tests in the same process left no manager behind.
    EXPECT_EQ(MXLightExclusionInterface::GetInstance(), nullptr);
    {
        MXLightExclusionManager manager;
        ASSERT_EQ(MXLightExclusionInterface::GetInstance(), &manager);
        const MXAABB boxes[4] = {
            {{0, 0, 0}, {1, 1, 1}}, {{1, 1, 1}, {2, 2, 2}}, {{2, 2, 2}, {3, 3, 3}}, {{3, 3, 3}, {4, 4, 4}}};
        EXPECT_EQ(manager.AddVolume(boxes[0]), 0u);
        EXPECT_EQ(manager.AddVolume(boxes[1]), 1u);
        EXPECT_EQ(manager.AddVolume(boxes[2]), 2u);
        // Unlike camera ids, a removed volume's id is not handed out again: the next one is 3
        // although only two volumes remain. Only Clear starts again at 0.
        manager.RemoveVolume(1);
        manager.RemoveVolume(42); // not stored: nothing happens
        EXPECT_EQ(manager.AddVolume(boxes[3]), 3u);
        std::vector<MXAABB> volumes;
        manager.GetVolumes(volumes);
        ASSERT_EQ(volumes.size(), 3u);
        EXPECT_EQ(volumes[0].m_vMin, boxes[0].m_vMin);
        // Volume 1 was removed, so box 2 moves up to second place and the order of adding is kept.
        EXPECT_EQ(volumes[1].m_vMin, boxes[2].m_vMin);
        EXPECT_EQ(volumes[2].m_vMin, boxes[3].m_vMin);

        manager.Clear();
        EXPECT_EQ(manager.AddVolume(boxes[0]), 0u);
        ExpectFatal([] { MXLightExclusionManager second; }, "Default",
                    "Tried to instantiate singleton more than once");
    }
    // The instance is unregistered with the first manager, and the failed second construction must
    // not have disturbed that.
    EXPECT_EQ(MXLightExclusionInterface::GetInstance(), nullptr);
}
