// The player's hero in the booted sample's mission: spawned into the local slot from the configured hero
// prefab, on the ground at its start, and driven by keys that reach it through SDL's event queue.
#include "Framework/MXTime.h"
#include "Platform/MXPlatformController.h"
#include "SDLInputScript.h"
#include "SampleSession.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_Hero.h"
#include "actorcomponents/MXActorComponent_Motion.h"
#include "gamestates/GHGameStates.h"
#include "gamestates/MXGameStateManager.h"
#include "interfacecode/GHInterfaceCode_LoadingScreen.h"
#include "process/MXGameLogicInterface.h"

#include <gtest/gtest.h>
#include <unistd.h>

TEST(HeroInTheMission, TheLocalHeroSpawnsFromTheHeroPrefabAndKeysSteerIt)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    tScopedEnv mission{"KELVARAN_MISSION", "1"};
    tSampleSessionEngine engine;
    MXFramework* framework = engine.m_Engine.m_pFramework;
    MXGameStateManager* states = MXGameLogicInterface::GetInstance()->GetGameStateManager();
    framework->SetFrameLimit(1);
    StartGame(engine.m_Engine.m_pResources, framework);
    constexpr float kStep = 1.0f / 30.0f;
    tTimeData* clock = MXTime::GetTimeData();
    clock->m_fFixedDelta = kStep;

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

    GHGameSession* session = engine.Session();
    MXActorEntry* actor = session->GetPlayer(-1, false);
    ASSERT_NE(actor, nullptr);
    EXPECT_STREQ(actor->m_pPrefab->m_strName.c_str(), "hero_gunner");
    GHActorCode_Hero* hero = actor->GetActorCode<GHActorCode_Hero>();
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->GetPlayerIndex(), 0u);
    EXPECT_EQ(hero->m_fMoveSpeed, 800.0f);
    EXPECT_EQ(hero->m_fDefaultMaxHealth, 100.0f);
    EXPECT_TRUE(hero->IsRegisteredForInput());
    ASSERT_NE(hero->m_pMotionComponent, nullptr);
    EXPECT_NEAR(actor->m_vPosition.z, 0.0f, 1.0f) << "standing on the ground at its start";

    // Holding "d" steers right from the frame after the press; "a" then steers left.
    FocusProgramWindow();
    PushKey(SDL_SCANCODE_D, true);
    for (int frame = 0; frame < 5; ++frame)
        framework->RunFrame();
    ASSERT_NE(hero->GetController(), nullptr);
    EXPECT_EQ(hero->GetController()->GetDeviceKind(), MX_CONTROLLER_KIND_KEYBOARD_MOUSE);
    EXPECT_EQ(hero->m_vMoveInput.x, 1.0f);
    EXPECT_EQ(hero->m_vMoveDirection.x, 1.0f);
    PushKey(SDL_SCANCODE_D, false);
    PushKey(SDL_SCANCODE_A, true);
    for (int frame = 0; frame < 5; ++frame)
        framework->RunFrame();
    EXPECT_EQ(hero->m_vMoveInput.x, -1.0f);
    EXPECT_EQ(hero->m_vMoveDirection.x, -1.0f);
    PushKey(SDL_SCANCODE_A, false);
    for (int frame = 0; frame < 3; ++frame)
        framework->RunFrame();
    EXPECT_EQ(hero->m_vMoveInput.x, 0.0f);

    // Its status reaches the session's slot within the second.
    for (int frame = 0; frame < 40; ++frame)
        framework->RunFrame();
    EXPECT_EQ(session->GetCoopSession().GetPlayerStatus(0).m_usNetworkId, actor->m_usNetworkId);
    EXPECT_EQ(session->GetCoopSession().GetPlayerStatus(0).m_fCurrentMaxHealth, 100.0f);
    clock->m_fFixedDelta = 0.0f;
}
