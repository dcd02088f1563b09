// The HUD over the booted sample's mission: its movies are playing, the HUD job fills the local player's
// panel from the running game, a scripted hit and a gain of gold reach the panel (and the gold flies up
// from the hero), and the panel's pixels are drawn where its movie puts them.
#include "Framework/MXTime.h"
#include "Interface/MXInterfaceProcess.h"
#include "MXScreenshot.h"
#include "Movie/MXMovie.h"
#include "RenderGL/MXRenderer_GL.h"
#include "Rendering/MXRenderPipeline.h"
#include "SampleSession.h"
#include "TargetReadback.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_Hero.h"
#include "gamestates/GHGameStates.h"
#include "gamestates/MXGameStateManager.h"
#include "interfacecode/GHInterfaceCodes.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "process/MXGameLogicInterface.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace
{
MXMovieInstance* FindMovie(const char* name)
{
    for (const MXRefPtr<MXMovieInstance>& movie : MXInterfaceProcess::GetInstance()->GetInterfaces())
        if (movie->GetName() == name)
            return movie.get();
    return nullptr;
}

std::string Text(MXMovieInstance* movie, const char* path)
{
    std::string text;
    movie->FindMovie()->GetText(path, false, text);
    return text;
}

bool Visible(MXMovieInstance* movie, const char* path)
{
    tMovieDisplayInfo info;
    return movie->FindMovie()->GetDisplayInfo(path, info) && info.m_bVisible;
}
} // namespace

TEST(HudInTheMission, TheHudJobShowsTheHerosHealthAndGoldOverTheWorld)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    tScopedEnv mission{"KELVARAN_MISSION", "1"};
    tSampleSessionEngine engine;
    MXFramework* framework = engine.m_Engine.m_pFramework;
    MXGameStateManager* states = MXGameLogicInterface::GetInstance()->GetGameStateManager();
    framework->SetFrameLimit(1);
    StartGame(engine.m_Engine.m_pResources, framework);
    constexpr float kStep = 1.0f / 30.0f;
    MXTime::GetTimeData()->m_fFixedDelta = kStep;

    auto* play = dynamic_cast<GHGameStateGame_PlayMission*>(states->GetBottomState());
    ASSERT_NE(play, nullptr);
    for (float seconds = 0.0f; seconds < 60.0f && !play->IsLevelEntryFinished(); seconds += kStep)
    {
        framework->RunFrame();
        auto* loading = dynamic_cast<GHGameState_LoadingScreen*>(states->GetTopState());
        if (loading && loading->GetCode()->m_bButtonShown)
            loading->GetCode()->m_iCancelRequested = 1;
    }
    ASSERT_TRUE(play->IsLevelEntryFinished());
    for (int frame = 0; frame < 30; ++frame)
        framework->RunFrame();

    GHGameSession* session = engine.Session();
    auto* hud = dynamic_cast<GHInterfaceCode_HUD*>(session->GetHUD());
    ASSERT_NE(hud, nullptr) << "the mission made its HUD from the interface data";
    MXMovieInstance* panels = FindMovie("interface_hud.gfx");
    ASSERT_NE(panels, nullptr);
    EXPECT_EQ(static_cast<MXInterface*>(panels), hud->GetInterface());
    EXPECT_NE(FindMovie("interface_minimap.gfx"), nullptr);
    EXPECT_NE(FindMovie("interface_dynamicDisplays.gfx"), nullptr);
    EXPECT_TRUE(hud->ArePlayersInitialised());
    EXPECT_TRUE(hud->IsPanelShown(0));
    EXPECT_TRUE(Visible(panels, "panel0"));
    EXPECT_FALSE(Visible(panels, "panel1")) << "one player: one panel";

    MXActorEntry* actor = session->GetPlayer(-1, false);
    ASSERT_NE(actor, nullptr);
    GHActorCode_Hero* hero = actor->GetActorCode<GHActorCode_Hero>();
    ASSERT_NE(hero, nullptr);
    const uint32_t maximum = static_cast<uint32_t>(hero->GetMaxHealth());
    EXPECT_EQ(hud->GetLastMaxHealth(0), maximum);
    EXPECT_EQ(Text(panels, "panel0.health.value"),
              std::to_string(hud->GetLastHealth(0)) + " / " + std::to_string(maximum));

    // A hit of 30 and 25 gold: the job sends both to the panel within a few frames.
    const uint32_t before = hud->GetLastHealth(0);
    hero->m_fHealth -= 30.0f;
    hero->SendPlayerHealthChanged();
    GHPlayerRunData* run = engine.Profile()->m_ppRunData[0];
    ASSERT_NE(run, nullptr);
    const uint32_t gold = run->m_iGold + 25;
    run->m_iGold = gold;
    for (int frame = 0; frame < 5; ++frame)
        framework->RunFrame();
    EXPECT_EQ(hud->GetLastHealth(0), before - 30);
    EXPECT_EQ(Text(panels, "panel0.health.value"),
              std::to_string(before - 30) + " / " + std::to_string(maximum));
    EXPECT_EQ(hud->GetLastGold(0), gold);
    EXPECT_EQ(Text(panels, "panel0.gold"), std::to_string(gold));
    MXMovieInstance* displays = FindMovie("interface_dynamicDisplays.gfx");
    ASSERT_NE(displays, nullptr);
    bool flown = false;
    for (int serial = 0; serial < 8 && !flown; ++serial)
        flown = Text(displays, ("texts.f" + std::to_string(serial) + ".label").c_str()) == "25";
    EXPECT_TRUE(flown) << "the gained gold flies up from the hero in the gold colour";

    // The panel's dark back at its top left shows over the world, blue above red.
    MXRenderWindow* swapChain =
        static_cast<MXRenderPipelineImpl*>(engine.m_Engine.m_pPipeline)->GetSwapChain();
    ASSERT_NE(swapChain, nullptr);
    const tTargetImage shown =
        ReadGLTexture(swapChain->m_uBackBufferTexture, swapChain->m_ulWidth, swapChain->m_ulHeight);
    ASSERT_GT(shown.m_ulWidth, 0u);
    const float scale = std::min(float(shown.m_ulWidth) / 1280.0f, float(shown.m_ulHeight) / 720.0f);
    const float left = (float(shown.m_ulWidth) - 1280.0f * scale) / 2.0f,
                top = (float(shown.m_ulHeight) - 720.0f * scale) / 2.0f;
    // The health bar's red fill, inside the panel at stage (20 + 14 + 10, 20 + 32 + 10).
    const auto bar = shown.At(uint32_t(left + 44.0f * scale), uint32_t(top + 62.0f * scale));
    EXPECT_GT(int(bar[0]), int(bar[2]) + 60) << "the health bar's red";
    // The panel's stripe in the first player's blue at stage (22, 100).
    const auto stripe = shown.At(uint32_t(left + 22.0f * scale), uint32_t(top + 100.0f * scale));
    EXPECT_GT(int(stripe[2]), int(stripe[0]) + 60) << "the local player's blue stripe";

    // The frame for a person to look at, among the test's artefacts.
    const std::string artefacts = MX_TEST_BINARY_DIR "/test-artefacts";
    std::filesystem::create_directories(artefacts);
    std::string error;
    EXPECT_TRUE(MXWriteScreenshot(engine.m_Engine.m_pPipeline, artefacts + "/hud_in_the_mission.png", error))
        << error;
}
