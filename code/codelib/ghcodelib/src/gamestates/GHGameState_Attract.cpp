/*
 * Plays a video in a loop with the game's global volume at zero until input arrives, and holds a
 * small test state that shows a movie before the main menu. The video state saves the volume on
 * entry and restores it on exit, so the two must stay paired. Input is ignored until a short delay
 * has run out. The test state counts down its display time and then puts the menu on the stack.
 */
#include "Interface/MXInterfaceProcess.h"
#include "ProjectData/MXProjectData_Core_Font.h"
#include "Video/MXVideoPlayerManager.h"
#include "Video/MXVideoProcess.h"
#include "gamestates/GHGameStateConventions.h"
#include "gamestates/GHGameStates.h"
#include "gamestates/GHRenderEffects.h"
#include "gamestates/MXGameStateManager.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "session/GHGameSession.h"

#include <string>

GHGameState_Attract::GHGameState_Attract() = default;
GHGameState_Attract::~GHGameState_Attract() = default;

void GHGameState_Attract::OnEnter()
{
    GHPlayerConfigSettings* settings = GHGetSessionSettings();
    // The volume is read before it is muted below: a global volume of 80 is passed on as 0.8.
    // Without settings the video gets 1.0.
    m_pPlayer = GHStartStateVideo(m_strVideo,
                                  settings ? static_cast<float>(settings->GetGlobalVolume()) * 0.01f : 1.0f);
    if (!m_pPlayer)
        Finish();
    // The game itself stays silent while the video runs.
    if (settings)
    {
        // Saved even when no player was started, because OnExit restores the volume in that case
        // too.
        m_ulSavedGlobalVolume = settings->GetGlobalVolume();
        settings->SetGlobalVolume(0);
    }
    m_fInputDelay = kInputDelay;
}

void GHGameState_Attract::OnUpdate(float dt)
{
    if (m_fInputDelay > 0.0f)
        m_fInputDelay -= dt;
    if (!m_pPlayer)
    {
        Finish();
        return;
    }
    if (m_pPlayer->GetState() == MXVideoPlayerManagerInterface::PLAYER_STOPPED)
        m_pPlayer->Start();
}

bool GHGameState_Attract::HandleInput(MXInputState*)
{
    // The input itself is not looked at: once the delay is used up, a call is enough to end the
    // state.
    if (m_fInputDelay <= 0.0f)
        Finish();
    return false;
}

void GHGameState_Attract::OnExit()
{
    if (GHPlayerConfigSettings* settings = GHGetSessionSettings())
        settings->SetGlobalVolume(m_ulSavedGlobalVolume);
    if (!m_pPlayer)
        return;
    m_pPlayer->Stop();
    m_pPlayer = nullptr;
}

void GHGameStateScaleformTest::OnEnter()
{
    m_fDisplayTimer = kDisplayTime;
    GHInterfaceManager::EnsureInstance();
    // Asked for as the menu would be; nothing needs to answer to the name.
    delete GHInterfaceManager::CreateInterfaceCode("mainmanu");
    MXInterfaceSystem* interfaces = MXInterfaceProcess::GetInstance();
    if (interfaces && m_pInterfaceTemplate)
        m_pMovie =
            interfaces->CreateInterface((m_pInterfaceTemplate->m_strName + ".gfx").c_str(), 0, 1, nullptr, 0);
}

void GHGameStateScaleformTest::OnUpdate(float dt)
{
    if (m_fDisplayTimer > 0.0f)
    {
        m_fDisplayTimer -= dt;
        return;
    }
    if (MXGameState* menu = CloneStateDefinition("interface_mainmenu"))
        GetManager()->AddStateToStack(menu, false);
}

void GHGameStateScaleformTest::OnExit()
{
    // Without the interface process its movies went with it.
    if (MXInterfaceSystem* interfaces = MXInterfaceProcess::GetInstance(); interfaces && m_pMovie)
        interfaces->RemoveInterface(m_pMovie);
    m_pMovie = nullptr;
}
