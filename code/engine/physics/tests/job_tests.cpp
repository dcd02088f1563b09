#include "PhysicsTestSupport.h"

#include "Foundation/MXSharedMemoryPtr.h"
#include "Framework/MXFramework.h"
#include "Framework/MXPluginInitContext.h"
#include "Framework/MXTime.h"
#include "MessageSystem/MXMessageInterface.h"
#include "MessageSystem/MXMessageSystem.h"
#include "Reflection/MXReflectionInterface.h"

namespace
{
int64_t g_iFakeCounter = 1'000'000'000;
int64_t FakeCounter()
{
    return g_iFakeCounter;
}
} // namespace

// With the framework's job system: the step runs as a job on a worker, the frame's update waits for it,
// and the process goes away without a fatal stop.
TEST(PhysicsJob, StepRunsOnAWorkerAndTeardownIsClean)
{
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
    if (!MXSharedMemoryPtr<MXMessageInterface>("MXMessageInterface", "CORE_FRAMEWORK").Get())
        MXMessageInterface::CreateMessageSystem();
    MXSetPerformanceCounterSource(&FakeCounter);
    MXPluginInitContext context;
    context.m_pReflection = MXReflectionInterface::GetInstance();
    auto* framework = MXFramework::Create(context);
    MXTime::GetTimeData()->m_fMinStep = 0.0f;
    {
        MXPhysicsProcessBullet process;
        ASSERT_GT(process.GetJobGroup(), 0);
        // A frame of 1/60 s on the frame clock.
        g_iFakeCounter += 16'666'667;
        MXTime::Update();
        MXJob* job = process.StartSimulationJob();
        ASSERT_NE(job, nullptr);
        EXPECT_STREQ(job->GetName(), "MXPhysicsProcessBullet");
        process.Update(); // waits for the job, then steps the frame itself
        EXPECT_EQ(process.GetSimulatedTime(), 4 * MXPhysicsProcessBullet::kFixedStep);
    }
    auto& registry = MXMessageSystem::tStaticData::EnsureInstancePointer();
    auto* registrations = registry.Get();
    registry.Set(nullptr);
    framework->Shutdown();
    registry.Set(registrations);
    MXSetPerformanceCounterSource(nullptr);
}
