// Shots in the booted sample's mission: the player's hero fires its pattern while the mouse button is held,
// the projectile flies along the aim and hits the target dummy, which loses the bullet's damage once per hit.
#include "Framework/MXTime.h"
#include "MissionPlay.h"
#include "SampleSession.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_GenericMob.h"
#include "actorcode/GHActorCode_Hero.h"
#include "actorcode/GHActorCode_Projectile.h"
#include "process/MXGameLogicInterface.h"
#include "projectdata/GHProjectData_Projectile.h"
#include "world/MXWorldImpl.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <vector>

namespace
{
std::vector<MXActorEntry*> FlyingShots(MXWorldImpl& world)
{
    std::vector<MXActorEntry*> shots;
    for (MXActorEntry* actor : world.GetAllActors())
        if (auto* code = actor->GetActorCode<GHActorCode_Projectile>(); code && !code->IsDespawned())
            shots.push_back(actor);
    return shots;
}

} // namespace

TEST(ShotsInTheMission, TheHeroFiresWhileTheButtonIsHeldAndItsShotsFlyIntoTheDummy)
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
    GHGameStateGame_PlayMission* play = PlayUntilMissionEntered(framework, states, kStep);
    ASSERT_NE(play, nullptr);
    ASSERT_TRUE(play->IsLevelEntryFinished());

    auto* world = static_cast<MXWorldImpl*>(MXGameLogicInterface::GetInstance()->GetWorld());
    ASSERT_NE(world, nullptr);
    MXActorEntry* heroActor = engine.Session()->GetPlayer(-1, false);
    ASSERT_NE(heroActor, nullptr);
    auto* hero = heroActor->GetActorCode<GHActorCode_Hero>();
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(hero->m_pShootComponent, nullptr) << "the hero carries its shooter";
    MXActorEntry* dummyActor = nullptr;
    for (MXActorEntry* actor : world->GetAllActors())
        if (actor->m_pEntryData && actor->m_pEntryData->m_strName == "target_dummy")
            dummyActor = actor;
    ASSERT_NE(dummyActor, nullptr);
    auto* dummy = dummyActor->GetActorCode<GHActorCode_GenericMob>();
    ASSERT_NE(dummy, nullptr);
    const float full = dummy->m_fCurrentHealth;
    EXPECT_EQ(full, 1000.0f);
    ASSERT_LT(heroActor->m_vPosition.x, dummyActor->m_vPosition.x) << "the dummy stands to the hero's right";

    // Nothing flies before the button.
    for (int frame = 0; frame < 3; ++frame)
        framework->RunFrame();
    EXPECT_TRUE(FlyingShots(*world).empty());

    FocusProgramWindow();
    PushMouseButton(SDL_BUTTON_LEFT, true);
    std::vector<MXActorEntry*> shots;
    for (int frame = 0; frame < 10 && shots.empty(); ++frame)
    {
        framework->RunFrame();
        shots = FlyingShots(*world);
    }
    ASSERT_FALSE(shots.empty()) << "a shot left while the button was held";
    auto* shot = shots.front()->GetActorCode<GHActorCode_Projectile>();
    ASSERT_NE(shot->m_pData, nullptr);
    EXPECT_EQ(shot->m_pData->m_strName, "sample_bullet");
    EXPECT_TRUE(shot->m_bIsPlayer);
    EXPECT_EQ(shot->m_pOwner, heroActor);
    EXPECT_GT(shot->m_vFlightDirection.x, 0.99f) << "along the hero's aim, to the right";

    // It flies: one frame moves it along +x by its speed.
    const float before = shots.front()->m_vPosition.x;
    framework->RunFrame();
    EXPECT_NEAR(shots.front()->m_vPosition.x - before, 1500.0f * kStep, 1.0f);

    // The first hit takes the bullet's damage once; held, the button keeps the shots coming at the pattern's
    // delay, each hit another 10.
    float health = full;
    for (int frame = 0; frame < 30 && health == full; ++frame)
    {
        framework->RunFrame();
        health = dummy->m_fCurrentHealth;
    }
    EXPECT_EQ(health, full - 10.0f);
    for (int frame = 0; frame < 30; ++frame)
        framework->RunFrame();
    EXPECT_LT(dummy->m_fCurrentHealth, health);
    EXPECT_EQ(std::fmod(full - dummy->m_fCurrentHealth, 10.0f), 0.0f) << dummy->m_fCurrentHealth;

    // Let go, the shots stop and the last ones end at the dummy or their range.
    PushMouseButton(SDL_BUTTON_LEFT, false);
    for (int frame = 0; frame < 45; ++frame)
        framework->RunFrame();
    EXPECT_TRUE(FlyingShots(*world).empty());
    const float settled = dummy->m_fCurrentHealth;
    for (int frame = 0; frame < 15; ++frame)
        framework->RunFrame();
    EXPECT_EQ(dummy->m_fCurrentHealth, settled);
    clock->m_fFixedDelta = 0.0f;
}

