// The states of the hub's stations and of the newspaper on a game-logic process of the test's own, with no
// interface resources: a station whose screen cannot be made hands back to the state below at once rather
// than hold the player, and a newspaper without its page goes on to its next state as if it had been read:
// at once for a short delay, through a fade for a long one, and back to the state below for a missing one.
#include "GHNetworkTestSupport.h"
#include "ProjectData/MXProjectData_Core_GameState.h"
#include "TestLog.h"
#include "gamestates/GHGameStateConventions.h"
#include "gamestates/GHGameStates.h"
#include "gamestates/GHRenderEffects.h"
#include "gamestates/MXGameStateManager.h"
#include "process/MXGameLogicProcess.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class GHTestHubBelowState final : public GHGameState_Declared
{
    MX_DECLARE_TYPE(GHTestHubBelowState)
    void OnStatePopped(MXGameState*) override { ++m_iPopped; }
    int m_iPopped = 0;
};
MX_IMPLEMENT_TYPE(GHTestHubBelowState, MXGameState)

namespace
{
class HubStateTest : public GHGameSessionFixture
{
public:
    HubStateTest() : GHGameSessionFixture("player") {}
    void SetUp() override
    {
        GHGameSessionFixture::SetUp();
        m_pGameLogic = std::make_unique<MXGameLogicProcess>();
        m_pBelow = new GHTestHubBelowState();
        States().AddStateToStack(m_pBelow, true);
        Frame();
    }
    void TearDown() override
    {
        m_pGameLogic.reset();
        GHGameSessionFixture::TearDown();
    }
    MXGameStateManager& States() { return *m_pGameLogic->GetGameStateManager(); }
    void Frame(float dt = 0.25f)
    {
        m_pSession->GetRenderEffects().UpdateFade(dt);
        States().Update(dt);
    }
    void Define(const char* name, const MXTypeInfo* stateClass)
    {
        auto definition = std::make_unique<MXProjectData_Core_GameState>(stateClass);
        definition->m_strName = name;
        m_apDefinitions.push_back(std::move(definition));
    }

    std::unique_ptr<MXGameLogicProcess> m_pGameLogic;
    std::vector<std::unique_ptr<MXProjectData_Core_GameState>> m_apDefinitions;
    GHTestHubBelowState* m_pBelow = nullptr;
};
} // namespace

TEST_F(HubStateTest, AStationWhoseScreenCannotBeMadeHandsBackToTheHubAtOnce)
{
    const struct
    {
        MXGameState* m_pState;
        const char* m_szDefinition;
    } stations[] = {{new GHGameStateInterface_ArmoryMenu(), "interface_armorymenu"},
                    {new GHGameStateInterface_CraftingMenu(), "interface_craftingmenu"}};
    for (const auto& station : stations)
    {
        SCOPED_TRACE(station.m_szDefinition);
        MXTestLogInterface log;
        const int popped = m_pBelow->m_iPopped;
        States().AddStateToStack(station.m_pState, true);
        Frame();
        Frame();
        EXPECT_EQ(
            log.Count(MX_LOG_WARNING, std::string("No interface definition '") + station.m_szDefinition), 1);
        EXPECT_EQ(States().GetTopState(), m_pBelow) << "the station finished";
        EXPECT_EQ(m_pBelow->m_iPopped, popped + 1);
    }
}

TEST_F(HubStateTest, ANewspaperWithoutItsPageGoesOnToItsNextStateAsItsDelaySays)
{
    // A state that can be cloned from its definition and does nothing without its resources.
    Define("next_screen", *GHGameStateInterface_Singleplayer::GetStaticType());
    const struct
    {
        const char* m_szNext;
        float m_fDelay;
        bool m_bBelowResumes; // the state below is on top again, the next state did not replace it
        bool m_bFades;
        int m_iWarnings;
    } cases[] = {{"", 0.0f, true, false, 0},
                 {"no_such_screen", 2.0f, true, false, 1},
                 {"next_screen", 0.5f, false, false, 0},
                 {"next_screen", 2.0f, false, true, 0}};
    for (const auto& test : cases)
    {
        SCOPED_TRACE(std::string(test.m_szNext) + " " + std::to_string(test.m_fDelay));
        States().PopUntil(nullptr);
        Frame();
        m_pBelow = new GHTestHubBelowState();
        States().AddStateToStack(m_pBelow, true);
        auto* paper = new GHGameStateInterface_Newspaper();
        paper->m_strNextState = test.m_szNext;
        paper->m_fNextFadeDelay = test.m_fDelay;
        MXTestLogInterface log;
        States().AddStateToStack(paper, true);
        bool faded = false;
        for (int frame = 0; frame < 40; ++frame)
        {
            Frame();
            faded = faded || m_pSession->GetRenderEffects().m_fFadeSpeed < 0.0f;
        }
        EXPECT_EQ(log.Count(MX_LOG_WARNING, "failed to transition to new game state: 'no_such_screen'"),
                  test.m_iWarnings);
        EXPECT_EQ(faded, test.m_bFades);
        MXGameState* top = States().GetTopState();
        ASSERT_NE(top, nullptr);
        EXPECT_NE(top, paper);
        EXPECT_EQ(top == m_pBelow, test.m_bBelowResumes);
        if (!test.m_bBelowResumes)
        {
            EXPECT_NE(dynamic_cast<GHGameStateInterface_Singleplayer*>(top), nullptr);
            EXPECT_EQ(States().GetPreviousState(), m_pBelow) << "the next state took the newspaper's place";
        }
    }
}
