// The debug-draw holder: callers always get an interface, the stub until an implementation is published.
#include "Foundation/MXDebugDrawInterface.h"
#include "Foundation/MXSharedMemoryPtr.h"
#include "Geometry/MXPolyLine2.h"
#include "Geometry/MXSpline3.h"

#include <gtest/gtest.h>

namespace
{
class CountingDebugDraw final : public MXDebugDrawInterface
{
public:
    int m_iLines = 0;
    void DrawLineSegment(const tSegment&, float, uint32_t) override {}
    void DrawLine2D(const MXVector2&, const MXVector2&, float, uint32_t) override {}
    void DrawLine(const MXVector3&, const MXVector3&, float, uint32_t) override { ++m_iLines; }
    void DrawLineWithTick(const MXVector3&, const MXVector3&, float, uint32_t) override {}
    void DrawText2D(const char*, const MXVector2&, float, uint32_t) override {}
    void DrawText3D(const char*, const MXVector3&, float, uint32_t) override {}
    void DrawText2DAt(const char*, float, float, float, uint32_t) override {}
    void AddLogText(const char*, uint32_t) override {}
    void DrawAxesQuat(const MXVector3&, const MXQuaternion&, float, float) override {}
    void DrawAxes(const MXVector3&, const MXMatrix3x3&, float, float) override {}
    void DrawBasisQuat(const MXVector3&, const MXQuaternion&, float, float, uint32_t) override {}
    void DrawBasis(const MXVector3&, const MXMatrix3x3&, float, float, uint32_t) override {}
    void DrawBoxTransformed(const MXAABB&, const MXMatrix4x4&, float, uint32_t) override {}
    void DrawBoxOriented(const MXAABB&, const MXVector3&, const MXMatrix3x3&, float, uint32_t) override {}
    void DrawBox(const MXAABB&, float, uint32_t) override {}
    void DrawRect2D(const MXRectF&, float, uint32_t) override {}
    void DrawCircle(const MXVector3&, float, float, uint32_t, float, uint32_t, bool) override {}
    void DrawHalfCircle(const MXVector3&, const MXVector2&, float, float, uint32_t, float, uint32_t) override
    {
    }
    void DrawDisc(const MXVector3&, float, float, uint32_t, float, uint32_t) override {}
    void DrawSolidSphere(const MXVector3&, float, float, uint32_t, uint32_t) override {}
    void DrawWireSphere(const MXVector3&, float, float, uint32_t, uint32_t) override {}
    void DrawSolidCapsule(const MXVector3&, const MXQuaternion&, float, float, float, uint32_t,
                          uint32_t) override
    {
    }
    void DrawWireCapsule(const MXVector3&, const MXQuaternion&, float, float, float, uint32_t,
                         uint32_t) override
    {
    }
    void DrawTriangle(const MXVector3&, const MXVector3&, const MXVector3&, float, uint32_t) override {}
    void DrawPolygon(const MXPolygon2&, float, float, uint32_t, bool) override {}
    void DrawSpline(MXSpline3&, float, uint32_t) override {}
    void StartTag(int32_t) override {}
    void EndTag() override {}
    void RemoveTagged(int32_t) override {}
    void DrawStatistics() override {}
    void ClearLogText() override {}
};
} // namespace

TEST(DebugDrawHolder, AnswersTheStubUntilAnInterfaceIsPublishedInTheSharedCell)
{
    MXDebugDrawInterface* stub = MXDebugDrawInterface::GetInterface();
    ASSERT_NE(stub, nullptr);
    EXPECT_NE(dynamic_cast<MXDebugDrawStub*>(stub), nullptr);
    stub->DrawLine({0, 0, 0}, {1, 1, 1}, 0.0f, 0xFFFFFFFFu); // no effect, no crash
    EXPECT_EQ(MXDebugDrawInterface::GetInterface(), stub) << "one stub for the process";

    CountingDebugDraw manager;
    MXDebugDrawInterface::Publish(&manager);
    // Code that binds the cell by its own holder sees the same publication.
    MXSharedMemoryPtr<MXDebugDrawInterface> otherHolder("MXDebugDrawInterface", "instance");
    EXPECT_EQ(otherHolder.Get(), &manager);
    MXDebugDrawInterface::GetInterface()->DrawLine({0, 0, 0}, {1, 0, 0}, 0.0f, 0u);
    EXPECT_EQ(manager.m_iLines, 1);

    MXDebugDrawInterface::Publish(nullptr);
    EXPECT_EQ(MXDebugDrawInterface::GetInterface(), stub);
}
