// The game-logic process: entering the "initial" state, the frame order, pause and single step, world
// activation by name, and the singleton.
#include "GameLogicTestSupport.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "ProjectData/MXProjectData_Core_GameState.h"
#include "Rendering/Handlers/MXRenderNodeHandlers_Geometry.h"
#include "TestLog.h"
#include "process/MXGameLogicProcess.h"
#include "world/MXWorld.h"

#include <gmock/gmock.h>

#include <memory>

using testing::ElementsAre;

namespace
{
// Registered with the type manager and reflected, but no game state.
class MXTestNotAState : public MXTypedObject
{
    MX_DECLARE_TYPE(MXTestNotAState)
    MX_DECLARE_REFLECTED_TYPE(MXTestNotAState)
    uint32_t m_ulValue = 0;
};
// The type's only stated base is MXTypedObject, so it has a reflected type and can be created like
// a state while standing outside the state classes.
// AnInitialDefinitionThatHoldsNoGameStateIsRefused relies on that.
MX_IMPLEMENT_TYPE(MXTestNotAState, MXTypedObject)
MX_IMPLEMENT_REFLECTED_TYPE(MXTestNotAState, declaration)
{
    MX_MEMBER(declaration, m_ulValue);
}

// Holds at most one process and one "initial" definition. The tests here drive both by hand:
// define a state if one is wanted, attach, then call Update once for each frame.
class GameLogicProcessTest : public GameLogicTest
{
protected:
    // The process goes first, while the definition it searched for and cloned from still exists.
    // The base fixture is torn down last, after both.
    void TearDown() override
    {
        m_pProcess.reset();
        m_pInitial.reset();
        GameLogicTest::TearDown();
    }

    // The definition "initial" holding a state with the given value.
    void DefineInitialState(uint32_t value)
    {
        // The definition is never handed to the process: the attach finds it by the name
        // "initial". A test that skips this helper therefore runs without a first state.
        m_pInitial = std::make_unique<MXProjectData_Core_GameState>();
        m_pInitial->m_strName = "initial";
        m_pInitial->m_pDataType = MXTestGameState::GetReflectedDataType();
        // The object is made through the same reflected type that m_pDataType names, which keeps
        // the type and the data in step and makes the downcast valid.
        auto* state =
            static_cast<MXTestGameState*>(m_pInitial->m_pDataType->GetObjectConstructor()->CreateZeroed());
        state->m_strName = "initial";
        state->m_ulValue = value;
        m_pInitial->m_pData = state;
    }
    // A second call attaches the same process again instead of making another, which the singleton
    // check would refuse. To start from a new process, reset m_pProcess first. The const_cast only
    // fits the parameter type of OnAttachInstance.
    MXGameLogicProcess& Attach(const char* worldName = nullptr)
    {
        if (!m_pProcess)
            m_pProcess = std::make_unique<MXGameLogicProcess>();
        m_pProcess->OnAttachInstance(nullptr, const_cast<char*>(worldName));
        return *m_pProcess;
    }
    // Null when no state is on the stack. The cast is unchecked, so it suits only tests whose
    // states are MXTestGameState, and m_pProcess must be set.
    MXTestGameState* Top()
    {
        return static_cast<MXTestGameState*>(m_pProcess->GetGameStateManager()->GetTopState());
    }

    // Declared before the process, so that plain member destruction, which runs in reverse, also
    // ends the process before the definition.
    std::unique_ptr<MXProjectData_Core_GameState> m_pInitial;
    std::unique_ptr<MXGameLogicProcess> m_pProcess;
};
} // namespace

TEST_F(GameLogicProcessTest, AttachingEntersACloneOfTheInitialStateOnTheNextFrame)
{
    DefineInitialState(42);
    MXGameLogicProcess& process = Attach();
    // Attaching only lines the state up: neither the stack nor the log shows it until the first
    // Update.
    EXPECT_EQ(Top(), nullptr);
    EXPECT_TRUE(g_aStateLog.empty());

    process.Update();
    ASSERT_NE(Top(), nullptr);
    // A different address with the same value, 42, shows that the state on the stack is a copy and
    // the definition's own object stays untouched.
    EXPECT_NE(Top(), m_pInitial->m_pData);
    EXPECT_EQ(Top()->m_ulValue, 42u);
    EXPECT_EQ(Top()->GetType(), *MXTestGameState::GetStaticType());
    // The frame: states (with the simulation delta), then the top state's post-world step.
    EXPECT_THAT(g_aStateLog, ElementsAre("initial:enter", "initial:update 0.250000", "initial:post"));
    EXPECT_EQ(process.GetUpdateCount(), 1u);
    // Attaching with a null name gives an empty string here, not a null pointer.
    EXPECT_STREQ(process.GetActiveWorldName(), "");

    // Detaching pops every state.
    g_aStateLog.clear();
    // The exit and the destruction both happen inside the detach call, so no further frame is
    // needed to let the state go.
    EXPECT_FALSE(process.OnDetachInstance(nullptr));
    EXPECT_THAT(g_aStateLog, ElementsAre("initial:exit", "initial:destroyed"));
    process.Update();
    EXPECT_EQ(process.GetUpdateCount(), 1u); // inactive: no update
}

TEST_F(GameLogicProcessTest, PauseBlocksUpdatesAndOneStepLetsExactlyOneThrough)
{
    DefineInitialState(1);
    struct tCase
    {
        const char* m_szName;
        std::function<void(MXGameLogicProcess&)> m_fnBefore;
        uint32_t m_ulUpdates; // over two frames
    };
    // Each case acts between the entering frame and two more frames. The last two make the same
    // pair of calls in opposite order and expect the same single update, so a step is remembered
    // until a pause uses it.
    const tCase cases[] = {
        {"running", [](MXGameLogicProcess&) {}, 2},
        {"paused", [](MXGameLogicProcess& p) { p.SetPaused(true); }, 0},
        {"paused with one step",
         [](MXGameLogicProcess& p)
         {
             p.SetPaused(true);
             p.StepOneFrame();
         },
         1},
        {"a step asked while running waits for the pause",
         [](MXGameLogicProcess& p)
         {
             p.StepOneFrame();
             p.SetPaused(true);
         },
         1},
    };
    for (const tCase& test : cases)
    {
        SCOPED_TRACE(test.m_szName);
        // The old process must be gone before Attach makes the next one. It also brings the update
        // count back to zero, so the sums below start from the entering frame.
        m_pProcess.reset();
        MXGameLogicProcess& process = Attach();
        process.Update(); // enters the initial state
        g_aStateLog.clear();
        test.m_fnBefore(process);
        process.Update();
        process.Update();
        // The 1 is the entering frame. Running gives 1 + 2 = 3 updates and 2 * 2 = 4 log entries;
        // paused with one step gives 1 + 1 = 2 updates and 2 entries.
        EXPECT_EQ(process.GetUpdateCount(), 1u + test.m_ulUpdates);
        // Nothing of the frame runs while blocked: states and post-world step go together.
        EXPECT_EQ(g_aStateLog.size(), 2u * test.m_ulUpdates);
        // Only the running case reaches two updates, so this asks for a pause in the other three.
        // Using up the step does not lift the pause.
        EXPECT_EQ(process.IsPaused(), test.m_ulUpdates != 2);
    }

    // Attaching again clears the pause and a pending step.
    m_pProcess->OnDetachInstance(nullptr);
    // The count stands at 2 from the last case, 1 + 1. Had this step survived the attach, the
    // paused Update below would have used it and made the count 3. Attaching does not reset the
    // count either.
    m_pProcess->StepOneFrame();
    Attach();
    EXPECT_FALSE(m_pProcess->IsPaused());
    m_pProcess->SetPaused(true);
    m_pProcess->Update();
    EXPECT_EQ(m_pProcess->GetUpdateCount(), 2u);
}

TEST_F(GameLogicProcessTest, AttachKeepsTheWorldNameAndWarnsWithoutAnInitialState)
{
    MXTestLog log;
    MXGameLogicProcess& process = Attach("Harbour");
    EXPECT_STREQ(process.GetActiveWorldName(), "Harbour");
    EXPECT_TRUE(log.Contains(MX_LOG_WARNING,
                             "Failed to find initial gamestate def 'initial' - possibly caused by "
                             "gamestate library not being loaded, or not having the initial state"));
    // A frame with an empty state stack is still a frame: it is counted, and nothing is pushed.
    process.Update();
    EXPECT_EQ(Top(), nullptr);
    EXPECT_EQ(process.GetUpdateCount(), 1u);

    process.OnDetachInstance(nullptr);
    Attach();
    EXPECT_STREQ(process.GetActiveWorldName(), "");
}

TEST_F(GameLogicProcessTest, AStartUpThatPushesTheFirstStateItselfLeavesTheAttachToLookForNone)
{
    MXTestLog log;
    DefineInitialState(7);
    // The setting is static and so outlives the process. It is needed only during the attach and
    // is put back at once, or later attaches would skip the search too.
    MXGameLogicProcess::SetFirstStatePushedByStartup(true);
    MXGameLogicProcess& process = Attach("Harbour");
    MXGameLogicProcess::SetFirstStatePushedByStartup(false);
    process.Update();
    EXPECT_EQ(Top(), nullptr) << "the start-up's own state is the first";
    EXPECT_EQ(log.Count(MX_LOG_WARNING, ""), 0);
    EXPECT_STREQ(process.GetActiveWorldName(), "Harbour");

    // Without the start-up's word, the next attach looks again.
    process.OnDetachInstance(nullptr);
    Attach();
    process.Update();
    ASSERT_NE(Top(), nullptr);
    EXPECT_EQ(Top()->m_ulValue, 7u);
}

TEST_F(GameLogicProcessTest, AnInitialDefinitionThatHoldsNoGameStateIsRefused)
{
    MXTestLog log;
    m_pInitial = std::make_unique<MXProjectData_Core_GameState>();
    m_pInitial->m_strName = "initial";
    m_pInitial->m_pDataType = MXTestNotAState::GetReflectedDataType();
    // The data is a real object of the named type, so the refusal comes from its class and not
    // from a missing pointer.
    m_pInitial->m_pData = m_pInitial->m_pDataType->GetObjectConstructor()->CreateZeroed();
    MXGameLogicProcess& process = Attach();
    process.Update();
    EXPECT_EQ(Top(), nullptr);
    EXPECT_TRUE(log.Contains(MX_LOG_WARNING, "names 'MXTestNotAState', which is no gamestate class"));
}

TEST_F(GameLogicProcessTest, ActivatingAnUnknownWorldWarnsAndLeavesNoWorld)
{
    MXTestLog log;
    MXGameLogicProcess& process = Attach();
    // A null name asks for no world and is no error: the log still holds just the one message from
    // the attach.
    EXPECT_EQ(process.ActivateWorld(nullptr, nullptr), nullptr);
    EXPECT_EQ(log.m_aMessages.size(), 1u); // only the missing initial state
    EXPECT_EQ(process.ActivateWorld("Nowhere", nullptr), nullptr);
    EXPECT_EQ(log.Count("Tried to activate world 'Nowhere', but no such world was found - possibly caused by "
                        "missing world resource"),
              1);
    EXPECT_EQ(process.GetWorld(), nullptr);
}

TEST_F(GameLogicProcessTest, TheProcessIsTheOneGameLogicInterface)
{
    // In this style the death test's child process runs the test again from its start, rather than
    // going on from a fork of a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EQ(MXGameLogicInterface::GetInstance(), nullptr);
    MXGameLogicProcess& process = Attach();
    EXPECT_EQ(MXGameLogicInterface::GetInstance(), &process);
    EXPECT_EQ(process.GetType(), *MXGameLogicProcess::GetStaticType());
    EXPECT_EQ(process.GetType()->m_strName, "MXGameLogicProcess");
    // The second instance is built in the child process only, so the first one here stays
    // registered and can be reset below.
    EXPECT_DEATH(MXGameLogicProcess second, "Tried to instantiate singleton more than once");
    m_pProcess.reset();
    EXPECT_EQ(MXGameLogicInterface::GetInstance(), nullptr);
}

TEST_F(GameLogicProcessTest, AttachingWhileStatesRunIsFatal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    DefineInitialState(1);
    MXGameLogicProcess& process = Attach();
    // This frame puts the state on the stack. The second attach is fatal because of that running
    // state; the pause test attaches twice without harm, since it detaches in between.
    process.Update();
    EXPECT_DEATH(Attach(), "Tried to attach framework instance, but gamestate manager was already running - "
                           "caused by trying to run several game instances at the same time");
}

TEST_F(GameLogicProcessTest, ActivatingAWorldByNameKeepsReplacesOrEndsIt)
{
    MXTestLog log;
    // As with state definitions, creating the named data is enough for the process to find it; no
    // list is passed in.
    auto harbour = std::make_unique<MXProjectData_Core_Raw_ActorWorld>();
    harbour->m_strName = "worlds\\harbour";
    auto forest = std::make_unique<MXProjectData_Core_Raw_ActorWorld>();
    forest->m_strName = "worlds\\forest";
    MXGameLogicProcess& process = Attach();

    MXWorld* world = process.ActivateWorld("worlds\\harbour", nullptr);
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->GetWorldData(), harbour.get());
    EXPECT_EQ(process.GetWorld(), world);
    // The same name keeps the same world object.
    EXPECT_EQ(process.ActivateWorld("worlds\\harbour", nullptr), world);
    // The name is compared exactly.
    MXWorld* other = process.ActivateWorld("worlds\\Forest", nullptr);
    // The failed request also ends the harbour world that was active until then, so a wrong name
    // leaves no world rather than the old one.
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(process.GetWorld(), nullptr);
    EXPECT_EQ(log.Count("Tried to activate world 'worlds\\Forest'"), 1);

    ASSERT_NE(process.ActivateWorld("worlds\\forest", nullptr), nullptr);
    EXPECT_EQ(process.GetWorld()->GetWorldData(), forest.get());
    // A state's update can end the world; the process's own end deletes a world still active (the
    // sanitizers report a leak otherwise).
    EXPECT_EQ(process.ActivateWorld(nullptr, nullptr), nullptr);
    EXPECT_EQ(process.GetWorld(), nullptr);
    process.ActivateWorld("worlds\\harbour", nullptr);
    // The world data are locals and go at the end of this body, before TearDown runs. The process,
    // with its world still active, has to be ended while they exist.
    m_pProcess.reset();
}

TEST_F(GameLogicProcessTest, TheVisibilityPassCullsByTheUpdateWindowsOverlappingTheActiveRegion)
{
    auto harbour = std::make_unique<MXProjectData_Core_Raw_ActorWorld>();
    harbour->m_strName = "worlds\\harbour";
    MXGameLogicProcess& process = Attach();
    EXPECT_EQ(MXRenderNodeHandler_CalculateVisiblePawns::GetActiveRegions(), ~uint64_t(0)) << "no world";
    MXWorld* world = process.ActivateWorld("worlds\\harbour", nullptr);
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(MXRenderNodeHandler_CalculateVisiblePawns::GetActiveRegions(), ~uint64_t(0)) << "no windows";

    // Camera areas in another order than the windows: their numbers are not the windows' bits, which the
    // pawns carry (a joiner that rebuilt its level had them apart, and drew none of it).
    const uint8_t flags[4] = {0, 0, 0, 0};
    world->AddArea(MXVector4(100.0f, 0.0f, 200.0f, 100.0f), flags);
    world->AddArea(MXVector4(0.0f, 0.0f, 100.0f, 100.0f), flags);
    // The order of adding gives the bit: this window is bit 0, x 200 to 300 is bit 1 and x 100 to
    // 200 is bit 2. The active region spans x 150 to 250, so it meets the last two and misses the
    // first, which gives 0b110.
    world->AddUpdateWindow(MXAABB({0.0f, 0.0f, 0.0f}, {100.0f, 100.0f, 100.0f}));
    world->AddUpdateWindow(MXAABB({200.0f, 0.0f, 0.0f}, {300.0f, 100.0f, 100.0f}));
    world->AddUpdateWindow(MXAABB({100.0f, 0.0f, 0.0f}, {200.0f, 100.0f, 100.0f})); // touches the edge
    world->SetActiveUpdateRegion(MXAABB({150.0f, 0.0f, 10.0f}, {250.0f, 10.0f, 20.0f}));
    EXPECT_EQ(MXRenderNodeHandler_CalculateVisiblePawns::GetActiveRegions(), world->GetActiveWindowMask());
    EXPECT_EQ(MXRenderNodeHandler_CalculateVisiblePawns::GetActiveRegions(), 0b110u);

    // Detaching drops the world, and the mask falls back to every bit set, as it was before a
    // world existed.
    process.OnDetachInstance(nullptr);
    EXPECT_EQ(MXRenderNodeHandler_CalculateVisiblePawns::GetActiveRegions(), ~uint64_t(0));
}
