// The sample engine with pads and the game session, on a fresh profile in a scratch user folder, shut down
// with its pads however the test ends. The caller changes to the game folder's data first.
#pragma once

#include "Framework/MXTime.h"
#include "SampleEngine.h"
#include "ScopedEnv.h"
#include "ScratchFolder.h"
#include "gamestates/GHGameStates.h"
#include "gamestates/MXGameStateManager.h"
#include "interfacecode/GHInterfaceCode_LoadingScreen.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "process/MXGameLogicInterface.h"
#include "session/GHGameSession.h"

struct tSampleSessionEngine
{
    tSampleSessionEngine() : m_Engine(BootSampleEngine(true, true)) {}
    tSampleSessionEngine(const tSampleSessionEngine&) = delete;
    tSampleSessionEngine& operator=(const tSampleSessionEngine&) = delete;
    ~tSampleSessionEngine()
    {
        ShutdownWithPads(m_Engine);
        delete m_Engine.m_pResources;
    }

    GHGameSession* Session() const { return GHGameSession::GetInstance(); }
    GHPlayerData* Profile() const
    {
        GHGameSession* session = Session();
        return session ? session->GetPlayerData() : nullptr;
    }

    tScratchFolder m_UserData;
    tScopedEnv m_Xdg{"XDG_DATA_HOME", m_UserData.Path().string()};
    tSampleEngine m_Engine;
};

// Starts the booted engine's game in its mission (KELVARAN_MISSION set by the caller) and runs frames of the
// given fixed step, pressing the loading screen's button, until the level entry has placed the players or a
// minute has gone by. The mission's play state (null when there is none); the fixed step stays set.
inline GHGameStateGame_PlayMission* EnterSampleMission(tSampleSessionEngine& engine, float step)
{
    MXFramework* framework = engine.m_Engine.m_pFramework;
    MXGameStateManager* states = MXGameLogicInterface::GetInstance()->GetGameStateManager();
    framework->SetFrameLimit(1);
    StartGame(engine.m_Engine.m_pResources, framework);
    MXTime::GetTimeData()->m_fFixedDelta = step;
    auto* play = dynamic_cast<GHGameStateGame_PlayMission*>(states->GetBottomState());
    for (float seconds = 0.0f; play && seconds < 60.0f && !play->IsLevelEntryFinished(); seconds += step)
    {
        framework->RunFrame();
        auto* loading = dynamic_cast<GHGameState_LoadingScreen*>(states->GetTopState());
        if (loading && loading->GetCode()->m_bButtonShown)
            loading->GetCode()->m_iCancelRequested = 1;
    }
    return play;
}
