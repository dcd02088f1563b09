// The run's flow on the booted sample game: a boss introduction queues the sample's boss-intro state with
// the named movie, and while the sample world plays offline the tutorial's pages unlock in their order.
#include "ProjectData/MXProjectData_Core_Font.h"
#include "Reflection/MXReflectionInterface.h"
#include "SampleEngine.h"
#include "ScopedEnv.h"
#include "ScratchFolder.h"
#include "gamestates/GHGameStates.h"
#include "gamestates/MXGameStateManager.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "process/MXGameLogicInterface.h"
#include "session/GHGameSession.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <vector>

TEST(RunFlowAtStartup, ABossIntroQueuesTheNamedMovieAndTutorialPagesUnlockInTheirOrderDuringPlay)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    tScratchFolder userData;
    tScopedEnv xdg{"XDG_DATA_HOME", userData.Path().string()};
    tSampleEngine engine = BootSampleEngine(true, true);
    engine.m_pFramework->SetFrameLimit(5);
    StartGame(engine.m_pResources, engine.m_pFramework);
    GHGameSession* session = GHGameSession::GetInstance();
    ASSERT_NE(session, nullptr);
    GHPlayerData* data = session->GetPlayerData();
    ASSERT_NE(data, nullptr);
    MXGameStateManager* states = MXGameLogicInterface::GetInstance()->GetGameStateManager();
    ASSERT_NE(states, nullptr);

    std::vector<void*> movies;
    MXReflectionInterface::GetInstance()->GetXRefObjectsOfType(
        movies, MXProjectData_Core_Raw_Interface::GetReflectedDataType(), false);
    ASSERT_FALSE(movies.empty());
    auto* movie = static_cast<MXProjectData_Core_Raw_Interface*>(movies.back());
    session->StartBossCutscene("no_such_boss_movie");
    EXPECT_EQ(states->FindState(*GHGameStateInterface_BossIntro::GetStaticType(), true), nullptr);
    session->StartBossCutscene(movie->m_strName);
    auto* intro = dynamic_cast<GHGameStateInterface_BossIntro*>(
        states->FindState(*GHGameStateInterface_BossIntro::GetStaticType(), true));
    ASSERT_NE(intro, nullptr) << movie->m_strName;
    EXPECT_EQ(intro->m_pInterfaceTemplate, movie);
    EXPECT_EQ(intro->m_fDuration, 3.0f);

    // The sample world plays offline with one player: five seconds of play unlock the first page; the
    // fourth waits for a weapon and the fifth for a perk point.
    struct tStep
    {
        uint32_t m_uiReached;
        bool m_bWeapon;
        bool m_bPerkPoint;
        int32_t m_iPending; // 0: none
    };
    const tStep steps[] = {
        {0, false, false, 1}, {2, false, false, 3}, {3, false, false, 0}, {3, true, false, 4},
        {4, true, false, 0},  {4, false, true, 5},  {5, true, true, 0},
    };
    for (const tStep& step : steps)
    {
        session->ClearPendingTutorialUnlock();
        session->ResetTutorialTimer();
        data->m_uiTutorialIndex = step.m_uiReached;
        session->SetWeaponPickedUp(step.m_bWeapon);
        session->SetPerkPointGained(step.m_bPerkPoint);
        session->UpdateTutorialUnlocks(4.0f);
        EXPECT_FALSE(session->IsTutorialUnlockPending()) << "not before five seconds";
        session->UpdateTutorialUnlocks(1.5f);
        EXPECT_EQ(session->IsTutorialUnlockPending() ? session->GetPendingTutorialStep() : 0, step.m_iPending)
            << step.m_uiReached;
    }
    session->ClearPendingTutorialUnlock();

    ShutdownWithPads(engine);
    delete engine.m_pResources;
}
