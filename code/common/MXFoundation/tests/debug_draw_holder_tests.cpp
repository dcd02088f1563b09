// The debug-draw holder: callers always get an interface, the stub until an implementation is published.
#include "Foundation/MXDebugDrawInterface.h"
#include "Foundation/MXSharedMemoryPtr.h"
#include "Geometry/MXPolyLine2.h"
#include "Geometry/MXSpline3.h"

#include <gtest/gtest.h>

namespace
{
class CountingDebugDraw final : public MXDebugDrawStub
{
public:
    int m_iLines = 0;
    void DrawLine(const MXVector3&, const MXVector3&, float, uint32_t) override { ++m_iLines; }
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
