/*
 * Shows the mission map, or a message box over it when the player is an online client. With the
 * box up, OnUpdate and HandleInput deal with the box alone, and its OK closes the state. Otherwise
 * input goes to the map, and OnUpdate finishes once the map reports ACTION_EXIT or ACTION_STARTED.
 * Entering offline or as host clears the selected mission first, so a choice left from earlier
 * does not stand.
 */
#include "gamestates/GHGameStateConventions.h"
#include "gamestates/GHGameStates.h"
#include "interfacecode/GHInterfaceCode_Messagebox.h"
#include "interfacecode/GHInterfaceCode_MissionMap.h"
#include "session/GHGameSession.h"

GHGameStateInterface_MissionMap::~GHGameStateInterface_MissionMap()
{
    delete m_pCode;
}

void GHGameStateInterface_MissionMap::OnEnter()
{
    m_fMessageBoxInputDelay = kMessageBoxInputDelay;
    m_InputGate.Close();
    GHGameSession* session = GHGameSession::GetInstance();
    const bool client = session && session->GetCoopSession().IsOnlineClient();
    if (client)
    {
        // Only its ok does anything here: the box offers no other button.
        m_pMessageBox = std::make_unique<GHInterfaceCode_Messagebox>();
        m_pMessageBox->CreateMovie();
        if (m_pMessageBox->GetInterface())
            m_pMessageBox->SetMessageBox(kOnlyHostText, ICON_NONE, true, false, "", "");
    }
    // A client's choice is the host's: clearing it would leave the client behind the host's mission.
    else if (session)
        session->SetSelectedMission(nullptr);

    GHInterfaceManager::EnsureInstance();
    delete m_pCode;
    m_pCode = GHInterfaceManager::CreateInterfaceCodeOf<GHInterfaceCode_MissionMap>("interface_missionmap");
    m_pMovie = GHCreateStateMovie(m_pInterfaceTemplate, m_pCode);
    if (m_pCode)
        m_pCode->FillMissionFlags();
}

void GHGameStateInterface_MissionMap::OnUpdate(float dt)
{
    if (m_pMessageBox)
    {
        // Starting from, say, 0.5, frames of 0.25 leave 0.25, 0 and -0.25. HandleInput wants a
        // value below zero, so the box would first hear input after the third frame.
        m_fMessageBoxInputDelay -= dt;
        // Without its movie the box can never answer: the map closes rather than hold the player.
        if (m_pMessageBox->m_iAnswer == GHInterfaceCode_Messagebox::ANSWER_OK ||
            !m_pMessageBox->GetInterface())
            Finish();
        // A client's map screen is created under the box too, but its pending action is not read.
        return;
    }
    if (m_pCode && (m_pCode->m_iPendingAction == GHInterfaceCode_MissionMap::ACTION_EXIT ||
                    m_pCode->m_iPendingAction == GHInterfaceCode_MissionMap::ACTION_STARTED))
        Finish();
}

bool GHGameStateInterface_MissionMap::HandleInput(MXInputState* input)
{
    if (m_pMessageBox)
        return m_fMessageBoxInputDelay < 0.0f && m_pMessageBox->HandleInput(input);
    GHHoldHeroesStill();
    if (!m_InputGate.Passes(input))
        return false;
    if (m_pCode)
        m_pCode->HandleInput(input);
    return m_pMovie ? m_pMovie->HandleInput(input) : false;
}

void GHGameStateInterface_MissionMap::OnExit()
{
    m_pMessageBox.reset();
    GHHoldHeroesStill();
    GHRemoveStateMovie(m_pCode, m_pMovie);
    m_pMovie = nullptr;
}
