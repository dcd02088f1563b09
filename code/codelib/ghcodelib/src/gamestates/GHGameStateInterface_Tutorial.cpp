/*
 * Shows the tutorial pages with the world's updates switched off, then hands over to a follow-up
 * state if one is named. OnEnter opens the interface code and saves the world's update flag;
 * OnUpdate watches the shared tutorial screen, marks the code finished once the pages are closed,
 * and picks the way out. OnExit closes what is still open and puts the saved flag back.
 */
#include "Foundation/MXError.h"
#include "Interface/MXInterface.h"
#include "ProjectData/MXProjectData_Core_GameState.h"
#include "gamestates/GHGameStateConventions.h"
#include "gamestates/GHGameStates.h"
#include "gamestates/MXGameStateManager.h"
#include "interfacecode/GHInterfaceCode_TutorialMessages.h"
#include "process/MXGameLogicInterface.h"
#include "world/MXWorld.h"

namespace
{
MXWorld* GHTutorialWorld()
{
    MXGameLogicInterface* logic = MXGameLogicInterface::GetInstance();
    return logic ? logic->GetWorld() : nullptr;
}
} // namespace

GHGameStateInterface_Tutorial::~GHGameStateInterface_Tutorial()
{
    delete m_pCode;
}

void GHGameStateInterface_Tutorial::OnEnter()
{
    GHInterfaceManager::EnsureInstance();
    delete m_pCode;
    m_pCode = GHInterfaceManager::CreateInterfaceCodeOf<GHInterfaceCode_Tutorial>(kDefinitionName);
    if (m_pCode)
    {
        // Set before Open, so the code already knows while opening whether another state follows
        // the pages.
        m_pCode->m_bHasFollowUpState = !m_strNextState.empty();
        m_pCode->Open();
    }
    else
        MXWarning("No interface code '%s' - the tutorial closes at once", kDefinitionName);
    m_bLeaving = false;
    // The world stands still exactly while the pages are up.
    m_bSavedWorldUpdate = true;
    if (MXWorld* world = GHTutorialWorld())
    {
        // A world that was already stopped is saved as false and so stays stopped after OnExit.
        // With no world the saved value stays true.
        m_bSavedWorldUpdate = world->IsUpdateEnabled();
        world->SetUpdateEnabled(false);
    }
}

void GHGameStateInterface_Tutorial::OnUpdate(float)
{
    GHInterfaceTutorialMessages* messages = GHInterfaceTutorialMessages::GetInstance();
    GHInterfaceCode_TutorialMessages* screen = messages ? messages->GetScreen() : nullptr;
    // A missing screen counts as closed pages, so the state does not wait for something that
    // cannot be shown.
    if (!screen || !screen->IsTutorialOpen())
    {
        if (m_pCode)
            m_pCode->m_bFinished = true;
        if (MXInterface* movie = screen ? screen->GetInterface() : nullptr)
            movie->UnregisterCallback("tutorial");
    }
    // Without interface code there is nothing to wait for, so a failed creation leaves on the
    // first update. m_bLeaving keeps later updates from starting the switch again during the fade.
    if ((m_pCode && !m_pCode->m_bFinished) || m_bLeaving)
        return;
    m_bLeaving = true;
    if (m_strNextState.empty())
    {
        Finish();
        return;
    }
    if (!MXProjectData_Core_GameState::FindByName(m_strNextState.c_str()))
    {
        MXWarning("failed to transition to new game state: '%s'; could not find core gamestate in database",
                  m_strNextState.c_str());
        Finish();
        return;
    }
    MXGameState* next = CloneStateDefinition(m_strNextState.c_str());
    if (!next)
    {
        Finish();
        return;
    }
    if (m_fNextStateFadeDelay > kFadeThreshold)
    {
        SwitchStateWithFade(next, m_fNextStateFadeDelay, kFollowFadeSpeed, this);
        return;
    }
    GetManager()->AddStateToStack(next, false);
}

bool GHGameStateInterface_Tutorial::HandleInput(MXInputState* input)
{
    if (m_bLeaving)
        return false;
    if (m_pCode)
        m_pCode->HandleInput(input);
    return true;
}

void GHGameStateInterface_Tutorial::OnExit()
{
    // m_pCode is only closed here; the next OnEnter or the destructor deletes it.
    if (m_pCode)
        m_pCode->Close();
    // A state taken off the stack before the player closed the pages (a return to the menu, a teardown)
    // would leave them drawn over whatever comes next, and the next opening would find them "open".
    if (GHInterfaceTutorialMessages* messages = GHInterfaceTutorialMessages::GetInstance())
        if (GHInterfaceCode_TutorialMessages* screen = messages->GetScreen())
            screen->HideTutorial();
    if (MXWorld* world = GHTutorialWorld())
        world->SetUpdateEnabled(m_bSavedWorldUpdate);
}
