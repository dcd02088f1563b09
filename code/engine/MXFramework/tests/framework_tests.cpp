// Framework instances, the process list and the frame: activation and attach counts, update order, the
// minimum step, memory areas, message draining, code-library hooks, events, the run loop, shutdown and
// the fatal paths.
#include "FatalSetting.h"
#include "Foundation/MXSharedMemoryPtr.h"
#include "Framework/MXActionManagerImpl.h"
#include "Framework/MXStatistics.h"
#include "FrameworkTestSupport.h"
#include "JobSystem/MXJobSystem.h"
#include "MemoryManager/MXMemoryManager.h"
#include "MessageSystem/MXMessage.h"
#include "MessageSystem/MXMessageDelegate.h"
#include "MessageSystem/MXMessageRecipient.h"
#include "MessageSystem/MXMessageSystem.h"
#include "TestLog.h"
#include "TypeManager/MXTypeManager.h"

#include <gmock/gmock.h>
#include <unistd.h>

#include <functional>
#include <thread>
#include <utility>

using testing::ElementsAre;
using testing::IsEmpty;

namespace
{
// --- Messages from another thread ---------------------------------------------------------------------

class MXFrameworkTestMessage : public MXMessage
{
    MX_DECLARE_TYPE(MXFrameworkTestMessage)
};

class MXFrameworkTestRecipient : public MXTypedObject, public MXMessageRecipient
{
    // The members below are used from outside the class, so the macro has to leave the access
    // level at public.
    MX_DECLARE_TYPE(MXFrameworkTestRecipient)
    MXFrameworkTestRecipient() : MXMessageRecipient(*GetStaticType()) {}
    // The message itself is not read; the count is all a test needs. It is a plain int without a
    // lock, which works because delivery happens on the thread that runs the frame and the sending
    // thread is joined first.
    void OnMessage(MXFrameworkTestMessage*) { ++m_iReceived; }
    int m_iReceived = 0;
};

// Initialisers at namespace scope run from top to bottom within one file, so both types stay above
// g_bDelegateRegistered, whose initialiser already calls GetStaticType for the recipient.
MX_IMPLEMENT_TYPE(MXFrameworkTestMessage, MXMessage)
MX_IMPLEMENT_TYPE(MXFrameworkTestRecipient, MXTypedObject)

const bool g_bDelegateRegistered = MXMessageSystem::RegisterMessageCallback(
    *MXFrameworkTestRecipient::GetStaticType(),
    new MXMessageDelegate<MXFrameworkTestRecipient, MXFrameworkTestMessage>(
        &MXFrameworkTestRecipient::OnMessage));

// --- Many process classes: one process per class, so the list only grows with classes -------------------

class MXNumberedTestProcess : public MXProcess
{
public:
    // Returns a type held per object instead of the usual one per C++ class. That lets one C++
    // class stand for any number of registered process classes.
    const MXTypeInfo* GetType() const override { return m_pType; }
    void Update() override { g_aTestLog.push_back(m_pType->m_strName); }
    // Has to be set before the object is used: Update reads the name through it without a null
    // check. CreateNumbered does so right after construction.
    const MXTypeInfo* m_pType = nullptr;
};

// Six past the inline capacity, so the list must leave its inline storage, and five still lie
// beyond it after the growth test destroys one.
constexpr uint32_t kNumberedProcesses = MXProcessManagerImpl::kInlineEntries + 6;
MXTypeInfo* g_apNumberedTypes[kNumberedProcesses];

// The creation callback takes no argument and cannot tell which class is being asked for. Each N
// therefore gets its own instantiation, with the index compiled in.
template <uint32_t N> MXTypedObject* CreateNumbered()
{
    auto* process = new MXNumberedTestProcess;
    // The table is read when a process is created, not when its class is registered, so
    // RegisterNumbered must have filled slot N by then.
    process->m_pType = g_apNumberedTypes[N];
    return process;
}

// The comma fold runs from left to right, so the classes are registered as MXNumberedTestProcess0,
// MXNumberedTestProcess1 and so on. Each name is a temporary string that lives until the end of
// the whole expression, which covers the call reading its c_str().
template <uint32_t... N> void RegisterNumbered(std::integer_sequence<uint32_t, N...>)
{
    ((g_apNumberedTypes[N] = MXTypeManagerImpl::GetInstance()->RegisterTemplate(
          &g_apNumberedTypes[N], 0, ("MXNumberedTestProcess" + std::to_string(N)).c_str(), "MXProcess",
          &CreateNumbered<N>, sizeof(MXNumberedTestProcess), 0, 0)),
     ...);
}

// --- Event listeners ------------------------------------------------------------------------------------

struct tEventRecord
{
    char m_cListener;
    uint32_t m_ulIndex;
    // Compared by address; nothing here looks at what it points to.
    void* m_pArgument;
    // ElementsAre needs equality to compare whole records, so listener, event and argument are
    // checked together.
    bool operator==(const tEventRecord&) const = default;
};

// Several listeners write into one shared vector, which is what makes the order between them
// visible. The vector is held by reference and must outlive each listener.
class MXTestEventListener final : public MXFrameworkEventCallback
{
public:
    MXTestEventListener(char name, std::vector<tEventRecord>& log) : m_cName(name), m_rLog(log) {}
    void OnFrameworkEvent(uint32_t eventIndex, void* argument) override
    {
        m_rLog.push_back({m_cName, eventIndex, argument});
    }

private:
    char m_cName;
    std::vector<tEventRecord>& m_rLog;
};

// Copies the names out in list order, so the result stays usable after processes are destroyed.
// Every listed process must have a type, since the name is read through it unchecked.
std::vector<std::string> Names(MXProcessManagerImpl& processes)
{
    std::vector<std::string> names;
    for (uint32_t index = 0; index < processes.GetProcessCount(); ++index)
        names.push_back(processes.GetProcess(index)->GetType()->m_strName);
    return names;
}
} // namespace

TEST_F(FrameworkTest, ActivationCreatesProcessesInConfigurationOrderAndEveryFrameUpdatesEachOnce)
{
    // Only the address matters: it has to reach every process unchanged as the activation
    // argument.
    int argument = 0;
    // The order C, A, B differs from the alphabetical one, so a list sorted by name would fail the
    // checks below.
    auto* instance = AddInstance("Order", {"MXTestProcessC", "MXTestProcessA", "MXTestProcessB"});
    EXPECT_EQ(m_pFramework->ActivateInstance("Order", &argument), instance);

    EXPECT_THAT(Names(Processes()), ElementsAre("MXTestProcessC", "MXTestProcessA", "MXTestProcessB"));
    for (uint32_t index = 0; index < 3; ++index)
    {
        auto* process = Process<MXTestProcess>(index);
        ASSERT_NE(process, nullptr);
        // Activation also writes the created process back into its configuration entry, which is
        // how an instance finds its processes again.
        EXPECT_EQ(instance->m_pConfig->m_apProcess[index]->m_pProcess, process);
        EXPECT_EQ(process->GetAttachCount(), 1u);
        EXPECT_EQ(process->m_pLastArgument, &argument);
        // The framework's own copy of the context.
        EXPECT_EQ(process->m_pLastContext, &m_pFramework->GetContext());
        EXPECT_EQ(process->m_pLastContext->m_pImport, m_Context.m_pImport);
    }
    EXPECT_THAT(m_pFramework->GetActiveInstances(), ElementsAre(instance));
    // The first activation runs the code-library hooks; nothing else is loaded.
    EXPECT_THAT(g_aTestLog, ElementsAre("MXTestProcessC:before reload", "MXTestProcessA:before reload",
                                        "MXTestProcessB:before reload", "MXTestProcessC:after reload",
                                        "MXTestProcessA:after reload", "MXTestProcessB:after reload"));

    // Drops the hook entries so that the next expectation sees nothing but updates.
    g_aTestLog.clear();
    Frame();
    Frame();
    EXPECT_THAT(g_aTestLog, ElementsAre("MXTestProcessC", "MXTestProcessA", "MXTestProcessB",
                                        "MXTestProcessC", "MXTestProcessA", "MXTestProcessB"));
}

TEST_F(FrameworkTest, AClassListedTwiceIsCreatedOnceAndAttachedForEveryListing)
{
    // Between them the two instances list A twice, B twice and C once, while only three processes
    // may come into being.
    auto* first = AddInstance("First", {"MXTestProcessA", "MXTestProcessB", "MXTestProcessA"});
    auto* second = AddInstance("Second", {"MXTestProcessB", "MXTestProcessC"});
    m_pFramework->ActivateInstance("First", nullptr);
    // Removes the hook entries of the first activation; anything logged after this comes from the
    // second one.
    g_aTestLog.clear();
    m_pFramework->ActivateInstance("Second", nullptr);
    EXPECT_THAT(g_aTestLog, IsEmpty()) << "only the first activation runs the code-library hooks";

    ASSERT_THAT(Names(Processes()), ElementsAre("MXTestProcessA", "MXTestProcessB", "MXTestProcessC"));
    auto* a = Process<MXTestProcess>(0);
    auto* b = Process<MXTestProcess>(1);
    auto* c = Process<MXTestProcess>(2);
    EXPECT_EQ(first->m_pConfig->m_apProcess[2]->m_pProcess, a);
    EXPECT_EQ(second->m_pConfig->m_apProcess[0]->m_pProcess, b);
    // Listings are counted, not instances: A gets 2 from "First" alone, B gets 1 from each
    // instance, and C gets 1 from "Second".
    EXPECT_EQ(a->GetAttachCount(), 2u);
    EXPECT_EQ(b->GetAttachCount(), 2u);
    EXPECT_EQ(c->GetAttachCount(), 1u);
    Frame();
    EXPECT_THAT(g_aTestLog, ElementsAre("MXTestProcessA", "MXTestProcessB", "MXTestProcessC"));

    // Detaching keeps shared processes active; an inactive process stays listed and is still updated.
    m_pFramework->DeactivateInstance(second);
    EXPECT_THAT(m_pFramework->GetActiveInstances(), ElementsAre(first));
    // Deactivating "Second" takes one attachment from each process it lists: B drops from 2 to 1
    // and stays active, C drops from 1 to 0.
    EXPECT_TRUE(b->IsActive());
    EXPECT_FALSE(c->IsActive());
    g_aTestLog.clear();
    Frame();
    EXPECT_THAT(g_aTestLog, ElementsAre("MXTestProcessA", "MXTestProcessB", "MXTestProcessC"));

    // Later reloads only run the hooks, once per listing of the active instances.
    g_aTestLog.clear();
    m_pFramework->ReloadCodeLibraries();
    // "First" lists A, B, A, so both hooks run in that order, and every "before" precedes the
    // first "after". C is absent although it is still in the process list, because the hooks
    // follow the active instances.
    EXPECT_THAT(g_aTestLog, ElementsAre("MXTestProcessA:before reload", "MXTestProcessB:before reload",
                                        "MXTestProcessA:before reload", "MXTestProcessA:after reload",
                                        "MXTestProcessB:after reload", "MXTestProcessA:after reload"));
}

TEST_F(FrameworkTest, AnInstanceActivatedTwiceIsListedTwiceAndLeavesOneOccurrenceAtATime)
{
    auto* twice = AddInstance("Twice", {"MXTestProcessA"});
    auto* other = AddInstance("Other", {"MXTestProcessB"});
    m_pFramework->ActivateInstance("Twice", nullptr);
    m_pFramework->ActivateInstance("Other", nullptr);
    m_pFramework->ActivateInstance("Twice", nullptr);
    auto* a = Process<MXTestProcess>(0);
    EXPECT_EQ(a->GetAttachCount(), 2u);
    // Repeated activation appends another entry, keeping the order of the calls.
    EXPECT_THAT(m_pFramework->GetActiveInstances(), ElementsAre(twice, other, twice));

    // The earliest occurrence goes: twice, other, twice becomes other, twice. Removing the latest
    // one would leave twice, other. The attach count of A falls from 2 to 1 here and to 0 with the
    // second call, which is when A turns inactive.
    m_pFramework->DeactivateInstance(twice);
    EXPECT_THAT(m_pFramework->GetActiveInstances(), ElementsAre(other, twice));
    EXPECT_TRUE(a->IsActive());
    m_pFramework->DeactivateInstance(twice);
    EXPECT_THAT(m_pFramework->GetActiveInstances(), ElementsAre(other));
    EXPECT_FALSE(a->IsActive());
}

TEST_F(FrameworkTest, AnEmptyProcessEntryInConfigurationDataIsSkippedWithAWarning)
{
    // Set up before the activation, so that the warning falls within what it counts.
    MXTestLog log;
    auto* instance = AddInstance("Gappy", {"MXTestProcessA", "MXTestProcessB"});
    // Puts the gap between two valid entries, giving A, null, B. Handling that stopped at the gap
    // would miss B.
    instance->m_pConfig->m_apProcess.insert(instance->m_pConfig->m_apProcess.begin() + 1, nullptr);
    m_pFramework->ActivateInstance("Gappy", nullptr);
    EXPECT_EQ(log.Count(MX_LOG_WARNING, "Framework instance 'Gappy' lists an empty process entry"), 1);
    EXPECT_THAT(Names(Processes()), ElementsAre("MXTestProcessA", "MXTestProcessB"));
    // Reloading and deactivating walk the same configuration entries as activation, so both have
    // to get past the gap as well.
    m_pFramework->ReloadCodeLibraries();
    m_pFramework->DeactivateInstance(instance);
    // The gap takes no place in the process list, so index 1 is B. Its being inactive shows that
    // detaching went on beyond the empty entry.
    EXPECT_FALSE(Process<MXTestProcess>(1)->IsActive());
}

// Scaled frame time adds up until it reaches the minimum step; then the processes are updated and
// the sum starts again from zero. Frames that stay below the step skip all processes together.
TEST_F(FrameworkTest, TheMinimumStepAndTheAccumulatorDecideWhichFramesUpdate)
{
    struct tCase
    {
        const char* m_szCase;
        float m_fMinStep;
        float m_fTimeScale;
        double m_dFrameSeconds;
        std::vector<uint32_t> m_aulUpdated; // per frame: 1 when the processes were updated
    };
    // With 1.5 ms frames and a 2 ms step the sum is 1.5 (no update), then 3.0 (update, cleared),
    // then 1.5 again. Carrying the rest over would give 1.5, 3.0 leaving 1.0, 2.5 leaving 0.5,
    // then 2.0, updating on the last three frames. A time scale of 0 adds nothing to the sum, so
    // only a step of 0 lets those frames update.
    const tCase cases[] = {
        {"1 ms frames against a 2 ms step alternate", 0.002f, 1.0f, 0.001, {0, 1, 0, 1, 0, 1}},
        // Reducing the accumulator by the step instead of clearing it would give 0, 1, 1, 1.
        {"the accumulator restarts from zero on a tick", 0.002f, 1.0f, 0.0015, {0, 1, 0, 1, 0, 1}},
        {"frames longer than the step all update", 0.002f, 1.0f, 0.003, {1, 1, 1, 1}},
        {"a zero step updates every frame", 0.0f, 1.0f, 0.001, {1, 1, 1, 1}},
        {"stopped time never reaches a step", 0.002f, 0.0f, 0.01, {0, 0, 0, 0}},
        {"stopped time still updates without a step", 0.0f, 0.0f, 0.01, {1, 1, 1, 1}},
    };
    AddInstance("Step", {"MXTestProcessA", "MXTestProcessB"});
    m_pFramework->ActivateInstance("Step", nullptr);
    auto* a = Process<MXTestProcess>(0);
    auto* b = Process<MXTestProcess>(1);
    for (const tCase& test : cases)
    {
        SCOPED_TRACE(test.m_szCase);
        // Starts each case with an empty accumulator. It also sets the minimum step, so the values
        // of the case must be written after it.
        MXTime::InitTimeData(Time());
        Time().m_fMinStep = test.m_fMinStep;
        Time().m_fTimeScale = test.m_fTimeScale;
        std::vector<uint32_t> updated;
        for (size_t frame = 0; frame < test.m_aulUpdated.size(); ++frame)
        {
            // The counter runs on through all cases, so each frame is judged by the difference.
            const uint32_t before = a->m_ulUpdates;
            Frame(test.m_dFrameSeconds);
            updated.push_back(a->m_ulUpdates - before);
            // A frame is skipped or run as a whole; the two processes may not drift apart.
            EXPECT_EQ(a->m_ulUpdates, b->m_ulUpdates);
        }
        EXPECT_EQ(updated, test.m_aulUpdated);
    }
}

TEST_F(FrameworkTest, MessagesForTheMainThreadAreDispatchedEvenOnFramesWithoutUpdates)
{
    AddInstance("Messages", {"MXTestProcessA"});
    m_pFramework->ActivateInstance("Messages", nullptr);
    // Created on the main thread before the sender starts, so it is already there when the
    // broadcast is made.
    MXFrameworkTestRecipient recipient;
    std::thread sender(
        []
        {
            (new MXFrameworkTestMessage)->Broadcast(false);
            // A broadcast waits in the sending thread's own queue until that thread flushes it.
            // Without this call the thread would end with the message still unsent.
            MXMessageInterface::GetInterface()->FlushOutgoingMessages();
        });
    // After the join the message has certainly been sent, so a count of 0 proves that delivery
    // waits for the main thread's frame instead of happening on the sender.
    sender.join();
    EXPECT_EQ(recipient.m_iReceived, 0);

    MXTime::InitTimeData(Time()); // a 2 ms step: the next 1 ms frame updates nothing
    Frame(0.001);
    // Confirms that the frame was below the step; otherwise the delivery would say nothing about
    // frames without updates.
    EXPECT_EQ(Process<MXTestProcess>(0)->m_ulUpdates, 0u);
    EXPECT_EQ(recipient.m_iReceived, 1);
}

TEST_F(FrameworkTest, EachUpdateRunsInsideItsProcesssMemoryArea)
{
    MXMemoryManager* memory = MXMemoryManager::GetInstance();
    // Buffer and area id are static: the area is created once per run of the program and keeps
    // using this memory after the test returns.
    alignas(4096) static uint8_t s_aAreaMemory[1 << 16];
    static const uint32_t s_ulArea = memory->CreateMemoryArea(
        "FrameworkTestArea", s_aAreaMemory, sizeof(s_aAreaMemory), MXMemoryManager::ALLOC_CPU, false, false);
    ASSERT_NE(s_ulArea, MXMemoryManager::kNoArea);
    const uint32_t outside = memory->GetMemoryAreaOverride(MXMemoryManager::ALLOC_CPU);
    // If both were equal, the checks below would pass without any area being pushed.
    ASSERT_NE(outside, s_ulArea);

    // A is updated first and gets an area, B follows without one. The value B sees therefore also
    // shows that A's area was taken off again before the next update.
    AddInstance("Areas", {"MXTestProcessA", "MXTestProcessB"});
    m_pFramework->ActivateInstance("Areas", nullptr);
    // The process exists only after activation, so its area cannot be set earlier.
    Process<MXTestProcess>(0)->SetMemoryArea(static_cast<int32_t>(s_ulArea));
    Frame();
    EXPECT_EQ(Process<MXTestProcess>(0)->m_ulAreaDuringUpdate, s_ulArea);
    EXPECT_EQ(Process<MXTestProcess>(1)->m_ulAreaDuringUpdate, outside)
        << "a process without an area pushes none";
    // The frame must leave the override as it found it, with every push matched by a pop.
    EXPECT_EQ(memory->GetMemoryAreaOverride(MXMemoryManager::ALLOC_CPU), outside);
}

TEST_F(FrameworkTest, TheProcessListGrowsPastItsInlineEntriesAndKeepsItsOrder)
{
    // Static, so that the classes are registered once even when the test is repeated in the same
    // run. The comma expression turns the void call into a value that can initialise the flag.
    static const bool s_bRegistered =
        (RegisterNumbered(std::make_integer_sequence<uint32_t, kNumberedProcesses>()), true);
    ASSERT_TRUE(s_bRegistered);
    // Starts without processes because the names are built at run time; the loop below appends the
    // entries to the configuration itself.
    auto* instance = AddInstance("Many", {});
    std::vector<std::string> expected;
    for (uint32_t index = 0; index < kNumberedProcesses; ++index)
    {
        expected.push_back("MXNumberedTestProcess" + std::to_string(index));
        auto* process = new MXProjectData_Core_ProcessInstance;
        process->m_strProcessTypeName = expected.back();
        instance->m_pConfig->m_apProcess.push_back(process);
    }
    m_pFramework->ActivateInstance("Many", nullptr);
    Frame();
    EXPECT_EQ(g_aTestLog, expected);

    // Destroying an inactive process in the inline part moves the rest up across the boundary.
    m_pFramework->DeactivateInstance(instance);
    // Deactivation has to come first: destroying a process that still has active instances is
    // fatal.
    MXProcess* third = Processes().GetProcess(2);
    Processes().DestroyProcess(third);
    // The configuration entry still points to the destroyed process, so it is cleared by hand to
    // keep later walks over the configuration from following it.
    instance->m_pConfig->m_apProcess[2]->m_pProcess = nullptr;
    expected.erase(expected.begin() + 2);
    EXPECT_EQ(Names(Processes()), expected);
    g_aTestLog.clear();
    // All remaining processes are inactive by now and are updated nonetheless, in the order they
    // had before.
    Frame();
    EXPECT_EQ(g_aTestLog, expected);
}

TEST_F(FrameworkTest, FrameworkEventsReachTheirListenersInOrder)
{
    std::vector<tEventRecord> log;
    MXTestEventListener first('1', log), second('2', log);
    int window = 0;
    m_pFramework->AddEventListener(FRAMEWORK_EVENT_APP_DEACTIVATED, &first);
    m_pFramework->AddEventListener(FRAMEWORK_EVENT_APP_DEACTIVATED, &second);
    m_pFramework->AddEventListener(FRAMEWORK_EVENT_APP_ACTIVATED, &first);
    m_pFramework->AddEventListener(FRAMEWORK_EVENT_WINDOW_DESTROYED, &first);
    m_pFramework->AddEventListener(FRAMEWORK_EVENT_WINDOW_DESTROYED, &second);
    m_pFramework->AddEventListener(FRAMEWORK_EVENT_WINDOW_DESTROYED, &first);

    // Sends every valid index once, including those without a listener, which must add nothing to
    // the log.
    for (uint32_t event = 0; event < FRAMEWORK_EVENT_COUNT; ++event)
        m_pFramework->NotifyEvent(event, &window);
    // Six records for six registrations: two for event 0, one for event 1 and three for event 2.
    // Within an event the order is that of the AddEventListener calls, and a listener added twice
    // is called twice.
    EXPECT_THAT(log, ElementsAre(tEventRecord{'1', 0, &window}, tEventRecord{'2', 0, &window},
                                 tEventRecord{'1', 1, &window}, tEventRecord{'1', 2, &window},
                                 tEventRecord{'2', 2, &window}, tEventRecord{'1', 2, &window}));

    // Removing a listener added twice drops its first occurrence only; an absent one changes nothing.
    MXTestEventListener absent('x', log);
    m_pFramework->RemoveEventListener(FRAMEWORK_EVENT_WINDOW_DESTROYED, &first);
    m_pFramework->RemoveEventListener(FRAMEWORK_EVENT_WINDOW_DESTROYED, &absent);
    log.clear();
    m_pFramework->NotifyEvent(FRAMEWORK_EVENT_WINDOW_DESTROYED, nullptr);
    // The list first, second, first has lost its front entry, leaving second, first. Dropping the
    // last occurrence would have reversed these two records.
    EXPECT_THAT(log, ElementsAre(tEventRecord{'2', 2, nullptr}, tEventRecord{'1', 2, nullptr}));
}

TEST_F(FrameworkTest, TheRunLoopUpdatesTheResourceSystemBeforeEveryFrameUntilStopped)
{
    // The context is copied at construction: start again with a resource system in it.
    ShutdownFramework();
    // Shutting the framework down also takes the message interface away, so a new one has to exist
    // before the next Create.
    EnsureMessageSystem();
    // There is no resource system behind this address. The update function below merely stores the
    // pointer, and the test compares it.
    m_Context.m_pResourceQuery = reinterpret_cast<MXResourceQueryInterface*>(&m_Context);
    m_pFramework = MXFramework::Create(m_Context);
    // Without a minimum step every pass of the loop updates the processes, however short the frame
    // is.
    Time().m_fMinStep = 0.0f;
    // Both are static because the lambda captures nothing and can reach local state only this way.
    static MXResourceQueryInterface* s_pUpdated;
    static int s_iStopAfter;
    MXSetResourceUpdateFunction(
        [](MXResourceQueryInterface* resources)
        {
            s_pUpdated = resources;
            g_aTestLog.push_back("resources");
            // Counts calls down and asks for a stop at exactly 0. Starting from -1 it moves away
            // from 0, so such a run can end only through the frame limit.
            if (--s_iStopAfter == 0)
                MXFramework::GetInstance()->RequestStop();
            return false;
        });
    AddInstance("Loop", {"MXTestProcessA"});
    m_pFramework->ActivateInstance("Loop", nullptr);
    g_aTestLog.clear();

    s_iStopAfter = -1;
    // Three frames are the only thing that ends this run, since the countdown starts at -1.
    m_pFramework->SetFrameLimit(3);
    m_pFramework->RunLoop();
    EXPECT_EQ(s_pUpdated, m_Context.m_pResourceQuery);
    EXPECT_THAT(g_aTestLog, ElementsAre("resources", "MXTestProcessA", "resources", "MXTestProcessA",
                                        "resources", "MXTestProcessA"));

    g_aTestLog.clear();
    s_iStopAfter = 2;
    // A limit of 0 means no limit, so the loop runs until RequestStop. The countdown goes 2, 1, 0,
    // and the stop arrives during the second resource update. That frame is still completed, which
    // is why the log ends with MXTestProcessA.
    m_pFramework->SetFrameLimit(0);
    m_pFramework->RunLoop();
    EXPECT_THAT(g_aTestLog, ElementsAre("resources", "MXTestProcessA", "resources", "MXTestProcessA"));
}

TEST_F(FrameworkTest, TheFrameworkPublishesWhatItOwnsUntilShutdown)
{
    EXPECT_EQ(MXFramework::GetInstance(), m_pFramework);
    EXPECT_NE(MXStatistics::GetInstance(), nullptr);
    // Taken before the shutdown and read again after it, to show that an existing pointer also
    // notices when the data is withdrawn.
    MXSharedMemoryPtr<MXStatistics::tGlobalData> globalData("MXStatistics_GlobalData", "FRAMEWORK");
    ASSERT_NE(globalData.Get(), nullptr);
    EXPECT_EQ(globalData.Get()->m_uqValue, 0u);
    EXPECT_EQ(Time().m_Timer.m_bRunning, 1);
    EXPECT_FALSE(MXGetLogContainer()->m_apInterfaces.empty());
    EXPECT_EQ(m_pFramework->GetJobSystem()->GetWorkerCount(), 2u);
    EXPECT_EQ(m_pFramework->GetActionManager()->GetUndoCount(), 0u);
    // Undo with nothing to undo returns null and is not an error.
    EXPECT_EQ(m_pFramework->GetActionManager()->Undo(), nullptr);

    ShutdownFramework();
    EXPECT_EQ(MXFramework::GetInstance(), nullptr);
    EXPECT_EQ(MXStatistics::GetInstance(), nullptr);
    // The same pointer object now gives null, so holding one does not keep the old address alive.
    EXPECT_EQ(globalData.Get(), nullptr);
    EXPECT_EQ(MXSharedMemoryPtr<MXMessageInterface>("MXMessageInterface", "CORE_FRAMEWORK").Get(), nullptr);
    // Code libraries may still read the clock.
    EXPECT_NE(MXTime::GetTimeData(), nullptr);
}

TEST_F(FrameworkTest, BrokenContractsAreFatalAndSayWhatIsWrong)
{
    MXFreshProcessDeathTests freshProcesses;
    struct tCase
    {
        const char* m_szCase;
        // A std::function instead of a plain function pointer, because the bodies made by activate
        // carry their own list of processes.
        std::function<void(FrameworkTest&)> m_fnRun;
        // Matched as a regular expression anywhere in the output, so the start of a message is
        // enough.
        const char* m_szExpected;
    };
    // Builds the body of a case that activates an instance with the given classes. The list is
    // captured by value because the returned lambda outlives this call.
    auto activate = [](std::vector<const char*> processes)
    {
        return [processes](FrameworkTest& test)
        {
            test.AddInstance("Broken", processes);
            test.m_pFramework->ActivateInstance("Broken", nullptr);
        };
    };
    const tCase cases[] = {
        {"unknown class", activate({"MXTestProcessA", "MXNoSuchProcess"}),
         "Failed to find class type 'MXNoSuchProcess'"},
        {"abstract class", activate({"MXProcess"}),
         "Failed to create process instance 'MXProcess' for framework instance 'Broken' - Check whether"},
        {"class that is no process", activate({"MXFrameworkTestRecipient"}),
         "Failed to create process instance 'MXFrameworkTestRecipient' for framework instance 'Broken'"},
        {"unknown instance",
         [](FrameworkTest& test) { test.m_pFramework->ActivateInstance("Nowhere", nullptr); },
         "Failed to find framework instance 'Nowhere' - please check"},
        {"deactivating no instance",
         [](FrameworkTest& test) { test.m_pFramework->DeactivateInstance(nullptr); },
         "Tried to deactivate a framework instance, but no instance was provided"},
        {"deactivating an instance that never attached",
         [](FrameworkTest& test)
         { test.m_pFramework->DeactivateInstance(test.AddInstance("Idle", {"MXTestProcessA"})); },
         "Framework instance 'Idle' had no attached process object"},
        {"detaching more often than attaching",
         [](FrameworkTest& test)
         {
             // One activation and two deactivations: the first brings the attach count from 1 to
             // 0, the second finds nothing left to detach.
             auto* instance = test.AddInstance("Once", {"MXTestProcessA"});
             test.m_pFramework->ActivateInstance("Once", nullptr);
             test.m_pFramework->DeactivateInstance(instance);
             test.m_pFramework->DeactivateInstance(instance);
         },
         "Tried to detach framework instance 'Once' from process 'MXTestProcessA', but no running instances"},
        {"destroying an active process",
         [](FrameworkTest& test)
         {
             test.AddInstance("Busy", {"MXTestProcessA"});
             test.m_pFramework->ActivateInstance("Busy", nullptr);
             test.Processes().DestroyProcess(test.Processes().GetProcess(0));
         },
         "Process 'MXTestProcessA' still had active framework instances"},
        {"destroying a process of another manager",
         [](FrameworkTest& test)
         {
             // Created directly, so no process manager lists it. The reference pointer keeps it
             // alive during the call.
             MXRefPtr<MXProcess> stranger = new MXTestProcessB;
             test.Processes().DestroyProcess(stranger.get());
         },
         "Process 'MXTestProcessB' wasn't found in the process manager"},
        {"an event index out of range",
         [](FrameworkTest& test) { test.m_pFramework->NotifyEvent(FRAMEWORK_EVENT_COUNT, nullptr); },
         "Framework event 7 is out of range"},
        {"deleting a framework that was not shut down", [](FrameworkTest& test) { delete test.m_pFramework; },
         "Tried to deinit framework, but process manager was still present!"},
        {"a resource system nothing updates",
         [](FrameworkTest& test)
         {
             // The context needs a resource system from the start, hence the new framework.
             // Creating it succeeds; the fatal error comes from RunLoop when no update function is
             // set.
             test.m_pFramework->Shutdown();
             EnsureMessageSystem();
             test.m_Context.m_pResourceQuery = reinterpret_cast<MXResourceQueryInterface*>(&test.m_Context);
             test.m_pFramework = MXFramework::Create(test.m_Context);
             test.m_pFramework->RunLoop();
         },
         "A resource system was given to the framework, but nothing can update it"},
    };
    for (const tCase& test : cases)
    {
        SCOPED_TRACE(test.m_szCase);
        // The body runs in a child process, so the framework of this process survives each case.
        // Only the child's error output is matched, so dup2 sends standard output there too. The
        // child must exit by itself with status 255, not die from a signal.
        EXPECT_EXIT(
            {
                dup2(2, 1);
                test.m_fnRun(*this);
            },
            testing::ExitedWithCode(255), test.m_szExpected);
    }
}

TEST_F(FrameworkTest, DeletingAFrameworkNotShutDownThrowsToTheCallerWithTheExceptionSettingOn)
{
    MXFreshProcessDeathTests freshProcesses;
    // The exception leaves a delete expression, so the destructor has to permit throwing; with the
    // implicit noexcept the program would terminate before any caller could catch it.
    MX_EXPECT_FATAL_THROWN(delete m_pFramework,
                           "Tried to deinit framework, but process manager was still present!");
}

TEST(PluginInitContextTest, AssertValidNamesTheFirstMissingService)
{
    // Any non-null address stands for a service here.
    static int s_iService;
    MXPluginInitContext complete;
    complete.m_pReflection = reinterpret_cast<MXReflectionInterface*>(&s_iService);
    complete.m_pRegistration = reinterpret_cast<MXResourceRegistrationInterface*>(&s_iService);
    complete.m_pImport = reinterpret_cast<MXResourceImportInterface*>(&s_iService);
    complete.m_pBinding = reinterpret_cast<MXResourceBindingInterface*>(&s_iService);
    complete.m_pCodeLib = reinterpret_cast<MXResourceCodeLibInterface*>(&s_iService);
    complete.m_pResourceQuery = reinterpret_cast<MXResourceQueryInterface*>(&s_iService);
    // Runs in the test process itself and must return. It establishes that the context is complete
    // before the cases below take services away.
    complete.AssertValid(); // the cooking and log interfaces may be missing

    struct tCase
    {
        // A plain function pointer is enough, since the lambdas capture nothing.
        void (*m_pfnClear)(MXPluginInitContext&);
        const char* m_szExpected;
    };
    // The first case clears every service and expects the reflection message, which shows that
    // reflection is checked before the others. Each later case removes a single service, so its
    // message can have no other cause.
    const tCase cases[] = {
        {[](MXPluginInitContext& c) { c = {}; }, "Failed to find reflection system registration object"},
        {[](MXPluginInitContext& c) { c.m_pRegistration = nullptr; },
         "Failed to find resource type registration object"},
        {[](MXPluginInitContext& c) { c.m_pImport = nullptr; },
         "Failed to find resource import registration object"},
        {[](MXPluginInitContext& c) { c.m_pBinding = nullptr; },
         "Failed to find resource binding registration object"},
        {[](MXPluginInitContext& c) { c.m_pCodeLib = nullptr; },
         "Failed to find resource codelib registration object"},
        {[](MXPluginInitContext& c) { c.m_pResourceQuery = nullptr; },
         "Failed to find resource query object"},
    };
    for (const tCase& test : cases)
    {
        // A new copy for each case, so that a service removed by one case is present again in the
        // next.
        MXPluginInitContext context = complete;
        test.m_pfnClear(context);
        EXPECT_EXIT(
            {
                dup2(2, 1);
                context.AssertValid();
            },
            testing::ExitedWithCode(255), test.m_szExpected);
    }
}

TEST(ActionManagerTest, UndoAndRedoMoveTheNewestActionBetweenTheStacks)
{
    // Static because a local class cannot use the automatic variables of the function around it.
    static std::vector<std::string> s_aCalls;
    class MXTestAction final : public MXAction
    {
    public:
        explicit MXTestAction(std::string name) : m_strName(std::move(name)) {}
        // Logging the destructor makes it visible when, and in which order, the manager deletes
        // its actions.
        ~MXTestAction() override { s_aCalls.push_back("delete " + m_strName); }
        void Redo() override { s_aCalls.push_back("redo " + m_strName); }
        void Undo() override { s_aCalls.push_back("undo " + m_strName); }
        std::string m_strName;
    };
    // The list outlives the test, so a repeated run would otherwise start with old entries.
    s_aCalls.clear();
    MXActionManagerImpl actions;
    EXPECT_EQ(actions.Undo(), nullptr);
    EXPECT_EQ(actions.Redo(), nullptr);

    auto* first = new MXTestAction("first");
    auto* second = new MXTestAction("second");
    // Fills the undo stack directly; its last element is the newest action. From here the manager
    // is responsible for deleting both objects, so the test does not.
    actions.m_apUndo = {first, second};
    // Undo takes the newest action off its stack, puts it on the redo stack and returns it. After
    // two calls the redo stack holds second, first, so Redo hands back first, the action undone
    // last.
    EXPECT_EQ(actions.Undo(), second);
    EXPECT_EQ(actions.Undo(), first);
    EXPECT_EQ(actions.Undo(), nullptr);
    EXPECT_EQ(actions.Redo(), first);
    EXPECT_EQ(actions.GetUndoCount(), 1u);
    EXPECT_EQ(actions.GetRedoCount(), 1u);
    // At this point first is on the undo stack and second on the redo stack. Clear deletes both,
    // the undo stack first, which gives the two final log entries.
    actions.Clear();
    EXPECT_EQ(actions.GetUndoCount() + actions.GetRedoCount(), 0u);
    EXPECT_THAT(s_aCalls,
                ElementsAre("undo second", "undo first", "redo first", "delete first", "delete second"));
}
