// The game-state stack: queued pushes and replaces applied in request order, popping of finished states,
// listener notification, lookups and the duplicate checks.
#include "GameLogicTestSupport.h"
#include "TestLog.h"
#include "ProjectData/MXProjectData_Core_GameState.h"
#include "gamestates/MXGameStateManagerImpl.h"
#include "gamestates/MXGameStateTransitionToState.h"

#include <gmock/gmock.h>

#include <memory>

using testing::ElementsAre;
using testing::ElementsAreArray;

namespace
{
// The tests queue MXTestGameState objects on an MXGameStateManagerImpl and compare the shared
// g_aStateLog, where enter, exit, cover, uncover, update and listener lines land in call order.
// AddStateToStack only makes a request that the next Update carries out, while PopUntil and
// PopAllStates act at once, so a test clears the log, acts, runs Update and then compares. Stack
// prepares the starting states and Keep holds references to them. The last tests clone transition
// definitions into the manager, and the destruction and duplicate tests build managers of their
// own.
class GameStateStackTest : public GameLogicTest
{
protected:
    // Builds the stack from the names, bottom first, without logging; the last name is the top.
    void Stack(std::initializer_list<const char*> names)
    {
        // The second argument selects a push (true) or a replace (false). With false each name
        // would pop the one before it and only the last would remain.
        for (const char* name : names)
            m_Manager.AddStateToStack(Keep(NewState(name)), true);
        // Requests wait for Update, so this zero-length step applies them all. It also enters the
        // states and updates the last one, and those lines must not reach the test's expectations.
        m_Manager.Update(0.0f);
        g_aStateLog.clear();
    }
    // Keeps a reference of its own, so tests can look at states after the manager released them.
    MXTestGameState* Keep(MXTestGameState* state)
    {
        m_apKept.emplace_back(state);
        return state;
    }
    // The cast is unchecked, so it holds only while the top is an MXTestGameState. The
    // stuck-transition test has another class on top and uses dynamic_cast on GetTopState instead.
    MXTestGameState* Top() { return static_cast<MXTestGameState*>(m_Manager.GetTopState()); }

    // Declared before m_Manager and therefore destroyed after it, so kept states are still alive
    // while the manager takes its stack down.
    std::vector<MXRefPtr<MXTestGameState>> m_apKept;
    MXGameStateManagerImpl m_Manager;
    MXTestGameStateListener m_Listener;
};
} // namespace

TEST_F(GameStateStackTest, PushesInOneFrameApplyInOrderAndListenersHearOnceAfterTheUpdate)
{
    Stack({"A"});
    m_Manager.AddListener(&m_Listener);
    MXTestGameState* b = NewState("B");
    // A state queued by an OnEnter is applied in the same update.
    b->m_fnOnEnter = [this](MXTestGameState&) { m_Manager.AddStateToStack(NewState("D"), true); };
    m_Manager.AddStateToStack(b, true);
    m_Manager.AddStateToStack(NewState("C"), true);
    EXPECT_EQ(Top()->m_strName, "A"); // nothing changes before the update
    // B's OnEnter queues D behind C, which is already waiting, so the order is B, C, D. Three
    // pushes are applied, but only the final top gets the 0.5 update and the listener is called
    // once, with D.
    m_Manager.Update(0.5f);
    EXPECT_THAT(g_aStateLog, ElementsAre("A:covered by B", "B:enter", "B:covered by C", "C:enter",
                                         "C:covered by D", "D:enter", "D:update 0.500000", "told D"));
    EXPECT_EQ(static_cast<MXTestGameState*>(m_Manager.GetPreviousState())->m_strName, "C");
    EXPECT_EQ(static_cast<MXTestGameState*>(m_Manager.GetBottomState())->m_strName, "A");
    EXPECT_EQ(Top()->GetManager(), &m_Manager);

    // A frame without changes updates the top only and tells nobody.
    g_aStateLog.clear();
    m_Manager.Update(0.25f);
    m_Manager.UpdatePostWorld(0.25f);
    EXPECT_TRUE(m_Manager.HandleInput(nullptr));
    EXPECT_THAT(g_aStateLog, ElementsAre("D:update 0.250000", "D:post", "D:input"));
}

TEST_F(GameStateStackTest, ReplacePopsTheTopAndEveryFinishedStateBelowItThenPushes)
{
    struct tCase
    {
        const char* m_szName;
        std::vector<const char*> m_aStack; // bottom first; the state right below the top is finished
        std::vector<std::string> m_aExpected;
    };
    // In the first case C is popped as the top, then B because it is finished, and popping stops
    // at the unfinished A. A is therefore uncovered by B and covered again by N within one update.
    const tCase cases[] = {
        {"a state stays below",
         {"A", "B", "C"},
         {"C:exit", "B:uncovered by C", "B:exit", "A:uncovered by B", "A:covered by N", "N:enter",
          "N:update 0.250000", "told N"}},
        {"the stack becomes empty: nobody is covered",
         {"B", "C"},
         {"C:exit", "B:uncovered by C", "B:exit", "N:enter", "N:update 0.250000", "told N"}},
        {"an empty stack only pushes", {}, {"N:enter", "N:update 0.250000", "told N"}},
    };
    for (const tCase& test : cases)
    {
        SCOPED_TRACE(test.m_szName);
        m_Manager.PopAllStates();
        // The cases share one manager. Without this removal the listener would be registered a
        // second time further down, and "told N" would appear twice. On the first pass it is not
        // registered yet, which RemoveListener accepts.
        m_Manager.RemoveListener(&m_Listener);
        for (const char* name : test.m_aStack)
            m_Manager.AddStateToStack(Keep(NewState(name)), true);
        m_Manager.Update(0.0f);
        // Only a stack of two or more has a state below the top. GetPreviousState returns null
        // otherwise, and Finish could not be called through it.
        if (test.m_aStack.size() >= 2)
            m_Manager.GetPreviousState()->Finish();
        m_Manager.AddListener(&m_Listener);
        g_aStateLog.clear();

        m_Manager.AddStateToStack(NewState("N"), false);
        m_Manager.Update(0.25f);
        EXPECT_THAT(g_aStateLog, ElementsAreArray(test.m_aExpected));
        EXPECT_EQ(Top()->m_strName, "N");
    }
}

// A finished top costs one update per state, unlike a replace, which clears all finished states
// below the top in one go. An update that pops tells the listener but updates no state, so the
// four updates here run as: C updates, C goes, B goes, A updates.
TEST_F(GameStateStackTest, AFinishedTopIsPoppedByTheNextUpdateOneAtATime)
{
    Stack({"A", "B", "C"});
    m_Manager.AddListener(&m_Listener);
    // C finishes inside its own update, too late for that update to pop it, so it stays on the
    // stack until the next one.
    Top()->m_fnOnUpdate = [](MXTestGameState& self) { self.Finish(); };
    m_Manager.Update(0.25f);
    EXPECT_THAT(g_aStateLog, ElementsAre("C:update 0.250000"));

    // B finished too while covered: it becomes the top this update and goes in the next; A is not
    // updated meanwhile.
    m_Manager.GetPreviousState()->Finish();
    g_aStateLog.clear();
    m_Manager.Update(0.25f);
    EXPECT_THAT(g_aStateLog, ElementsAre("C:exit", "B:uncovered by C", "told B"));
    g_aStateLog.clear();
    m_Manager.Update(0.25f);
    EXPECT_THAT(g_aStateLog, ElementsAre("B:exit", "A:uncovered by B", "told A"));
    g_aStateLog.clear();
    m_Manager.Update(0.25f);
    EXPECT_THAT(g_aStateLog, ElementsAre("A:update 0.250000"));
}

TEST_F(GameStateStackTest, PopUntilActsAtOnceWithoutTellingListeners)
{
    Stack({"A", "B", "C"});
    m_Manager.AddListener(&m_Listener);
    MXGameState* a = m_Manager.GetBottomState();
    // Pops from the top down and stops with `a` still on the stack. Each pop logs an exit and
    // uncovers the next state without waiting for an Update.
    m_Manager.PopUntil(a);
    EXPECT_THAT(g_aStateLog, ElementsAre("C:exit", "B:uncovered by C", "B:exit", "A:uncovered by B"));
    EXPECT_EQ(m_Manager.GetTopState(), a);
    EXPECT_EQ(m_Manager.GetPreviousState(), nullptr);

    // A state that is not on the stack empties it.
    MXRefPtr<MXTestGameState> stranger = NewState("X");
    g_aStateLog.clear();
    // X is never met on the way down, so popping ends only when nothing is left. A was the last
    // state, so no other is uncovered and its exit is the whole log.
    m_Manager.PopUntil(stranger.get());
    EXPECT_THAT(g_aStateLog, ElementsAre("A:exit"));
    EXPECT_EQ(m_Manager.GetTopState(), nullptr);
    EXPECT_EQ(m_Manager.GetBottomState(), nullptr);

    // An empty stack: nothing to update, input not handled, no notification.
    g_aStateLog.clear();
    m_Manager.Update(0.25f);
    m_Manager.UpdatePostWorld(0.25f);
    EXPECT_FALSE(m_Manager.HandleInput(nullptr));
    EXPECT_TRUE(g_aStateLog.empty());
}

TEST_F(GameStateStackTest, AQueuedNullStateIsSkippedWithAWarningAndNoNotification)
{
    MXTestLog log;
    Stack({"A"});
    m_Manager.AddListener(&m_Listener);
    // Queued as a replace on purpose: the null is dropped before the replace pops anything, so A
    // stays on top and gets its normal update.
    m_Manager.AddStateToStack(nullptr, false);
    m_Manager.Update(0.25f);
    EXPECT_EQ(log.Count("Empty target state found - skipping"), 1);
    EXPECT_THAT(g_aStateLog, ElementsAre("A:update 0.250000"));
}

TEST_F(GameStateStackTest, ListenersInRegistrationOrderDuplicatesAllowed)
{
    MXTestGameStateListener other;
    // Logs a word of its own, so the order of the log shows which listener was called at which
    // place.
    struct tTagged : MXGameStateCallback
    {
        void OnGameStateChanged(MXGameState*) override { g_aStateLog.push_back("other"); }
    } tagged;
    m_Manager.AddListener(&m_Listener);
    m_Manager.AddListener(&tagged);
    m_Manager.AddListener(&m_Listener);
    m_Manager.AddStateToStack(NewState("A"), true);
    m_Manager.Update(0.0f);
    EXPECT_THAT(g_aStateLog, ElementsAre("A:enter", "A:update 0.000000", "told A", "other", "told A"));

    // The first entry goes; a listener never added changes nothing.
    m_Manager.RemoveListener(&m_Listener);
    m_Manager.RemoveListener(&other);
    m_Manager.AddStateToStack(NewState("B"), true);
    g_aStateLog.clear();
    m_Manager.Update(0.0f);
    // The list was m_Listener, tagged, m_Listener. Removing the first entry leaves tagged,
    // m_Listener, so "other" now comes before "told B".
    EXPECT_THAT(g_aStateLog,
                ElementsAre("A:covered by B", "B:enter", "B:update 0.000000", "other", "told B"));
}

TEST_F(GameStateStackTest, FindStateMatchesDerivedUnfinishedStatesInQueueOrStack)
{
    Stack({"A"});
    auto* derived = new MXTestGameStateDerived;
    derived->m_strName = "D";
    m_Manager.AddStateToStack(derived, true);
    const MXTypeInfo* baseType = *MXTestGameState::GetStaticType();
    const MXTypeInfo* derivedType = *MXTestGameStateDerived::GetStaticType();

    // The flag picks where to look: true searches the waiting queue, false the stack. D is found
    // under its base type too, and the two places are not mixed: the base type gives D in the
    // queue and A on the stack.
    EXPECT_EQ(m_Manager.FindState(derivedType, true), derived);
    EXPECT_EQ(m_Manager.FindState(baseType, true), derived);
    EXPECT_EQ(m_Manager.FindState(derivedType, false), nullptr);
    EXPECT_EQ(m_Manager.FindState(baseType, false), m_Manager.GetBottomState());

    // The update moves D from the queue to the stack, so the answers for the two flags swap.
    m_Manager.Update(0.0f);
    EXPECT_EQ(m_Manager.FindState(derivedType, true), nullptr);
    EXPECT_EQ(m_Manager.FindState(derivedType, false), derived);
    // The first unfinished match from the bottom.
    m_Manager.GetBottomState()->Finish();
    EXPECT_EQ(m_Manager.FindState(baseType, false), derived);
    EXPECT_EQ(m_Manager.FindState(*MXGameState::GetStaticType(), false), derived);
}

TEST_F(GameStateStackTest, DestroyingTheManagerPopsEveryStateAndNeverEntersQueuedOnes)
{
    auto manager = std::make_unique<MXGameStateManagerImpl>();
    manager->AddStateToStack(NewState("A"), true);
    manager->AddStateToStack(NewState("B"), true);
    manager->Update(0.0f);
    manager->AddStateToStack(NewState("Q"), true);
    g_aStateLog.clear();
    // Popping runs from the top, and each state is released after its exit. These states were not
    // passed to Keep, so the manager's reference is the last one and "destroyed" follows. B is
    // destroyed only after A was uncovered by it, as that call still needs B. Q never entered and
    // so gets no exit.
    manager.reset();
    EXPECT_THAT(g_aStateLog, ElementsAre("B:exit", "A:uncovered by B", "B:destroyed", "A:exit", "A:destroyed",
                                         "Q:destroyed"));
}

TEST_F(GameStateStackTest, DuplicateChecksAreFatalWhenOn)
{
    // In this style the child process starts the test program again and reruns this test up to the
    // death statement, instead of going on from a plain fork. It has to be set before the first
    // EXPECT_DEATH.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Off by default: duplicates are queued.
    m_Manager.AddStateToStack(NewState("A"), true);
    m_Manager.AddStateToStack(NewState("A2"), true);
    m_Manager.Update(0.0f);

    // ManagerHook2(true) turns the checks on. A and B differ only in name, so the match is by
    // class, and a waiting duplicate is fatal even when the second request is a replace.
    EXPECT_DEATH(
        {
            MXGameStateManagerImpl manager;
            manager.ManagerHook2(true);
            manager.AddStateToStack(NewState("A"), true);
            manager.AddStateToStack(NewState("B"), false);
        },
        "found duplicate pending game state 'MXTestGameState'");
    // The update empties the queue and puts A on the stack, so the second push now meets the check
    // against active states.
    EXPECT_DEATH(
        {
            MXGameStateManagerImpl manager;
            manager.ManagerHook2(true);
            manager.AddStateToStack(NewState("A"), true);
            manager.Update(0.0f);
            manager.AddStateToStack(NewState("B"), true);
        },
        "found duplicate active game state 'MXTestGameState'");

    // Replacing is allowed over a state of the same class; a finished one does not count.
    MXGameStateManagerImpl manager;
    manager.ManagerHook2(true);
    manager.AddStateToStack(NewState("A"), true);
    manager.Update(0.0f);
    manager.AddStateToStack(NewState("B"), false);
    manager.Update(0.0f);
    manager.GetTopState()->Finish();
    // B is on the stack but finished, so this push passes the check. Finding a match in the queue
    // afterwards shows that C was really queued.
    manager.AddStateToStack(NewState("C"), true);
    EXPECT_NE(manager.FindState(*MXTestGameState::GetStaticType(), true), nullptr);
}

namespace
{
// A definition of a test state named `name`, or of a transition to `target`.
std::unique_ptr<MXProjectData_Core_GameState> GameStateTestDefinition(const char* name)
{
    MXTestGameState::GetReflectedDataType();
    auto definition = std::make_unique<MXProjectData_Core_GameState>(*MXTestGameState::GetStaticType());
    definition->m_strName = name;
    // The manager is given a clone of the state in m_pData, and the tests read the name from that
    // clone, so setting it on the definition alone would not be enough.
    static_cast<MXTestGameState*>(definition->m_pData)->m_strName = name;
    return definition;
}
std::unique_ptr<MXProjectData_Core_GameState> GameStateTestTransition(MXProjectData_Core_GameState* target)
{
    auto definition = std::make_unique<MXProjectData_Core_GameState>(*MXGameStateTransitionToState::GetStaticType());
    definition->m_strName = "transition";
    // The target is borrowed: the caller keeps it alive until the transition has run. A null
    // target is allowed and gives the transition that never leaves the stack.
    static_cast<MXGameStateTransitionToState*>(definition->m_pData)->m_pTargetState = target;
    return definition;
}
} // namespace

TEST_F(GameStateStackTest, ATransitionHandsOverToItsTargetInTheSameUpdateAndChainsOn)
{
    // Each target is declared before the transition that points at it, so destruction in reverse
    // order removes the transition first.
    const auto c = GameStateTestDefinition("C");
    const auto toC = GameStateTestTransition(c.get());
    const auto b = GameStateTestDefinition("B");
    const auto toB = GameStateTestTransition(b.get());
    struct tCase
    {
        const char* m_szName;
        MXProjectData_Core_GameState* m_pFirst;
        const char* m_szTop;
    };
    const tCase cases[] = {{"to B", toB.get(), "B"}, {"to a transition to C", GameStateTestTransition(toC.get()).release(), "C"}};
    for (const tCase& test : cases)
    {
        SCOPED_TRACE(test.m_szName);
        m_Manager.PopAllStates();
        Stack({"A"});
        m_Manager.AddStateToStack(MXCloneGameState(*test.m_pFirst), true);
        m_Manager.Update(0.0f);
        EXPECT_EQ(Top()->m_strName, test.m_szTop);
        // A directly below the target shows that the transitions were replaced and not just
        // covered. In the second case two of them pass within the single update.
        EXPECT_EQ(static_cast<MXTestGameState*>(m_Manager.GetPreviousState())->m_strName, "A");
    }
    // The table holds plain pointers. Case 0 belongs to toB, while case 1 was released from its
    // unique_ptr and must be deleted here, so the index has to follow if the cases are reordered.
    delete cases[1].m_pFirst;
}

TEST_F(GameStateStackTest, ATransitionWithoutTargetWarnsOnceAndStaysOnTop)
{
    const auto stuck = GameStateTestTransition(nullptr);
    Stack({"A"});
    MXTestLog log;
    m_Manager.AddStateToStack(MXCloneGameState(*stuck), true);
    m_Manager.Update(0.0f);
    // The transition is still on top for this second update, which must not add a second warning;
    // the count below covers both updates.
    m_Manager.Update(0.0f);
    EXPECT_NE(dynamic_cast<MXGameStateTransitionToState*>(m_Manager.GetTopState()), nullptr);
    EXPECT_EQ(log.Count(3, "no target state was specified - game will get stuck"), 1);
}
