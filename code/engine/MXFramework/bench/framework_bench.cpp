// One frame of the process manager with ten empty processes: the clocks, the job system's update and,
// per process, the lock, the message drain and flush and the memory-area push and pop around the update.
#include "Framework/MXFramework.h"
#include "Framework/MXPluginInitContext.h"
#include "Framework/MXTime.h"
#include "MessageSystem/MXMessageInterface.h"
#include "ProcessManager/MXProcess.h"
#include "ProjectData/MXProjectData_Core_Framework.h"
#include "Reflection/MXReflectionInterface.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace
{
// Each use defines a separate reflected type, because the configuration picks processes by type
// name. With Update empty, what remains to measure is the work around the call.
#define MX_BENCH_PROCESS(Class)                                                                              \
    class Class : public MXProcess                                                                           \
    {                                                                                                        \
        MX_DECLARE_TYPE(Class)                                                                               \
        void Update() override {}                                                                            \
    };                                                                                                       \
    MX_IMPLEMENT_TYPE(Class, MXProcess)

// The digits 0 to 9 must match the names the benchmark builds from its loop index. Adding or
// renaming a type here means changing that loop too.
MX_BENCH_PROCESS(MXBenchProcess0)
MX_BENCH_PROCESS(MXBenchProcess1)
MX_BENCH_PROCESS(MXBenchProcess2)
MX_BENCH_PROCESS(MXBenchProcess3)
MX_BENCH_PROCESS(MXBenchProcess4)
MX_BENCH_PROCESS(MXBenchProcess5)
MX_BENCH_PROCESS(MXBenchProcess6)
MX_BENCH_PROCESS(MXBenchProcess7)
MX_BENCH_PROCESS(MXBenchProcess8)
MX_BENCH_PROCESS(MXBenchProcess9)
#undef MX_BENCH_PROCESS

void BM_RunFrame_TenEmptyProcesses(benchmark::State& state)
{
    // The benchmark library may call this function several times while it settles on an iteration
    // count, so the one-time set-up runs only when no reflection instance exists yet.
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
    MXMessageInterface::CreateMessageSystem();
    MXPluginInitContext context;
    context.m_pReflection = MXReflectionInterface::GetInstance();
    auto* framework = MXFramework::Create(context);
    // The instance is not passed to the framework: ActivateInstance gets only the name, so the
    // text in m_strName and the text given there must agree. The unique_ptr keeps it alive until
    // the function returns, which is after Shutdown.
    auto instance = std::make_unique<MXProjectData_Core_FrameworkInstance>();
    instance->m_strName = "Bench";
    for (int index = 0; index < 10; ++index)
    {
        auto* process = new MXProjectData_Core_ProcessInstance;
        // Index 3 gives "MXBenchProcess3", the name of the type declared by the fourth macro use.
        process->m_strProcessTypeName = "MXBenchProcess" + std::to_string(index);
        instance->m_pConfig->m_apProcess.push_back(process);
    }
    // Activation happens ahead of the loop, so starting the ten processes does not count towards
    // the frame time.
    framework->ActivateInstance("Bench", nullptr);
    // Every frame updates, as once the game runs.
    MXTime::GetTimeData()->m_fMinStep = 0.0f;

    for (auto _ : state)
        framework->RunFrame();

    // Runs after timing has ended and while the configuration instance still exists.
    framework->Shutdown();
}
BENCHMARK(BM_RunFrame_TenEmptyProcesses)->Unit(benchmark::kMicrosecond);
} // namespace
