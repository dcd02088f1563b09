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
