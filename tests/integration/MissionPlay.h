// A mission entered as the program enters it with KELVARAN_MISSION, and input pushed through SDL's event
// queue the way a player's keys and mouse reach the program.
#pragma once

#include "Framework/MXFramework.h"
#include "Framework/MXTime.h"
#include "SDLInputScript.h"
#include "SampleSession.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_Hero.h"
#include "gamestates/GHGameStates.h"
#include "gamestates/MXGameStateManager.h"
#include "interfacecode/GHInterfaceCode_LoadingScreen.h"
#include "process/MXGameLogicInterface.h"
#include "session/GHGameSession.h"
#include "world/MXWorldImpl.h"

#include <gtest/gtest.h>

// One frame as the program's own loop runs it: the resource system's update first, so that what the frame
// asks to load (meshes, textures met on screen) arrives, then the processes.
inline void RunProgramFrame(MXFramework* framework)
{
    framework->SetFrameLimit(1);
    framework->RunLoop();
}

// The processes' frame alone: nothing loads on the way that start-up has not loaded.
inline void RunProcessFrame(MXFramework* framework)
{
    framework->RunFrame();
}

// The profile has seen every tutorial page, so that none comes up over the mission it plays: a test about
// the mission, not about the pages, sets this; one about the pages sets the index it needs after.
inline void MarkTutorialPagesSeen()
{
    constexpr uint32_t kLastTutorialPage = 5;
    GHGameSession* session = GHGameSession::GetInstance();
    if (GHPlayerData* profile = session ? session->GetPlayerData() : nullptr)
        profile->m_uiTutorialIndex = kLastTutorialPage;
}

// Runs frames of `step` seconds until the mission's level entry is over (the loading screen skipped as soon
// as it offers to), at most a minute of game time, on a profile that has seen the tutorial pages; the
// mission's state, or null when there is none.
inline GHGameStateGame_PlayMission* PlayUntilMissionEntered(MXFramework* framework,
                                                            MXGameStateManager* states, float step,
                                                            void (*runFrame)(MXFramework*) = RunProcessFrame)
{
    auto* play = dynamic_cast<GHGameStateGame_PlayMission*>(states->GetBottomState());
    if (!play)
        return nullptr;
    MarkTutorialPagesSeen();
    for (float seconds = 0.0f; seconds < 60.0f && !play->IsLevelEntryFinished(); seconds += step)
    {
        runFrame(framework);
        auto* loading = dynamic_cast<GHGameState_LoadingScreen*>(states->GetTopState());
        if (loading && loading->GetCode()->m_bButtonShown)
            loading->GetCode()->m_iCancelRequested = 1;
    }
    return play;
}

// The booted sample (its start state the mission, KELVARAN_MISSION) started and played with a fixed step of
// `step` seconds until the mission's level entry is over; the mission's state, or null.
inline GHGameStateGame_PlayMission* EnterMission(tSampleSessionEngine& engine, float step,
                                                 void (*runFrame)(MXFramework*) = RunProcessFrame)
{
    MXFramework* framework = engine.m_Engine.m_pFramework;
    framework->SetFrameLimit(1);
    StartGame(engine.m_Engine.m_pResources, framework);
    MXTime::GetTimeData()->m_fFixedDelta = step;
    return PlayUntilMissionEntered(framework, MXGameLogicInterface::GetInstance()->GetGameStateManager(),
                                   step, runFrame);
}

// EnterMission for a test that plays on in the mission: its state only once the level entry is over, else
// null. The caller's data folder and KELVARAN_MISSION must already be in place, and stay for the engine.
inline GHGameStateGame_PlayMission* EnterMissionToPlay(tSampleSessionEngine& engine, float step)
{
    GHGameStateGame_PlayMission* play = EnterMission(engine, step);
    return play && play->IsLevelEntryFinished() ? play : nullptr;
}

// What a test that plays on in the mission works with: the loop, the mission's world, the session and the
// first local hero.
struct tMissionAtHand
{
    MXFramework* m_pFramework = nullptr;
    MXWorldImpl* m_pWorld = nullptr;
    GHGameSession* m_pSession = nullptr;
    MXActorEntry* m_pHero = nullptr;
};

enum class eHeroHits
{
    Taken,
    Ignored,
};

// EnterMissionToPlay, then the world and the first local hero found; with eHeroHits::Ignored the hero
// cannot die, for tests about what the mission does rather than about surviving it.
inline ::testing::AssertionResult EnterMissionWithHero(tSampleSessionEngine& engine, float step,
                                                       tMissionAtHand& at, eHeroHits hits)
{
    if (!EnterMissionToPlay(engine, step))
        return ::testing::AssertionFailure() << "the mission's level entry never finished";
    at.m_pFramework = engine.m_Engine.m_pFramework;
    at.m_pWorld = static_cast<MXWorldImpl*>(MXGameLogicInterface::GetInstance()->GetWorld());
    at.m_pSession = engine.Session();
    if (!at.m_pWorld || !at.m_pSession)
        return ::testing::AssertionFailure() << "the mission has no world or no session";
    at.m_pHero = at.m_pSession->GetPlayer(-1, false);
    auto* hero = at.m_pHero ? at.m_pHero->GetActorCode<GHActorCode_Hero>() : nullptr;
    if (!hero)
        return ::testing::AssertionFailure() << "the mission has no local hero";
    if (hits == eHeroHits::Ignored)
        hero->m_bInvulnerable = true;
    return ::testing::AssertionSuccess();
}
