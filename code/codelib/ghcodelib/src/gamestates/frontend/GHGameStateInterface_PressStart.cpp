/*
 * Waits on top of the main menu for the first press, binds that controller to a user, loads the
 * profile and then lets the menu advance. m_iPhase carries the sequence from WAITING through BOUND
 * and LOADING to DONE: HandleInput makes the first step through Bind, and OnUpdate makes the
 * others. The main menu must be the previous state, because its movie and interface code are
 * driven from here.
 */
#include "Foundation/MXError.h"
#include "Input/MXInputProcess.h"
#include "Input/MXInputState.h"
#include "Input/MXInputTypes.h"
#include "Platform/MXPlatformController.h"
#include "Platform/MXPlatformServiceInput.h"
#include "Platform/MXPlatformServiceUser.h"
#include "Platform/MXPlatformServices.h"
#include "Platform/MXPlatformUser.h"
#include "gamestates/GHGameStates.h"
#include "gamestates/MXGameStateManager.h"
#include "interfacecode/GHInterfaceCodes.h"
#include "session/GHGameSession.h"
#include "session/GHProfileStorage.h"

#include <vector>

namespace
{
MXPlatformServiceUser* GHPressStartUsers()
{
    MXPlatformServices* services = MXPlatformServices::GetInstance();
    return services ? services->GetUserService() : nullptr;
}
} // namespace

void GHGameStateInterface_MainMenu_PressStart::OnEnter()
{
    // The cast gives null if the previous state is not the main menu, and this state then finishes
    // at once. It does the same when a player is already active, with the intro turned off.
    m_pMainMenu = dynamic_cast<GHGameStateInterface_MainMenu*>(GetManager()->GetPreviousState());
    m_pMainMenuCode = m_pMainMenu ? m_pMainMenu->GetCode() : nullptr;
    MXPlatformServiceUser* users = GHPressStartUsers();
    if (!m_pMainMenu || (users && users->GetFirstActivePlayer()))
    {
        if (m_pMainMenuCode)
            m_pMainMenuCode->m_bPlayIntro = false;
        m_iPhase = PHASE_DONE;
        Finish();
        return;
    }
    if (m_pMainMenuCode)
    {
        m_pMainMenuCode->m_bPlayIntro = true;
        m_pMainMenuCode->SetPressStartVisibility(false);
    }
    if (GHGameSession* session = GHGameSession::GetInstance())
        session->WaitForProfileLoad();
    m_iPhase = PHASE_WAITING;
}

// Fails hard without a user, a controller or the user service. The profile load is not requested
// here but in the next OnUpdate, which reacts to PHASE_BOUND.
void GHGameStateInterface_MainMenu_PressStart::Bind(MXPlatform_User* user, MXPlatform_Controller* controller)
{
    MXPlatformServiceUser* users = GHPressStartUsers();
    if (!user || !controller || !users)
        MXFatal("Could not get signed in user");
    m_pChosenController = controller;
    if (GHGameSession* session = GHGameSession::GetInstance())
        session->KeepBoundPlayer(users->CreatePlayer(user, controller));
    m_iPhase = PHASE_BOUND;
}

bool GHGameStateInterface_MainMenu_PressStart::HandleInput(MXInputState* input)
{
    // The menu's movie gets input in every phase, also while the profile is loading; the phase
    // check below stops only the binding.
    if (m_pMainMenu)
    {
        m_pMainMenu->RefreshInputMode();
        if (MXInterface* movie = m_pMainMenu->GetMovie())
            movie->HandleInput(input);
    }
    if (m_iPhase != PHASE_WAITING || !input)
        return false;
    MXPlatformServices* services = MXPlatformServices::GetInstance();
    MXPlatformServiceInput* platformInput = services ? services->GetInputService() : nullptr;
    MXPlatformServiceUser* users = GHPressStartUsers();
    std::vector<MXRefPtr<MXPlatform_Controller>> controllers;
    if (platformInput)
        platformInput->GetControllers(controllers);
    for (const MXRefPtr<MXPlatform_Controller>& controller : controllers)
    {
        // A controller is passed over only if neither its button state nor its key state reads
        // INPUTSTATE_RELEASED; one of the two is enough to choose it.
        if (input->GetButtonState(controller.get(), BUTTON_ANY) != INPUTSTATE_RELEASED &&
            input->GetKeyState(controller.get(), INPUTKEY_ANY) != INPUTSTATE_RELEASED)
            continue;
        // The controller that was pressed is the one the player holds: binding the first of the list
        // would leave a pad player steering with the keyboard.
        MXPlatform_Controller* pressed = controller.get();
        MXPlatform_User* user = pressed->GetUser();
        // A controller without a user of its own, which a keyboard may be, falls back to the local
        // user.
        if (!user && users)
            user = users->GetLocalUser();
        Bind(user, pressed);
        return true;
    }
    // Once the intro is complete, binding no longer waits for a press: the first listed controller
    // is taken, or the input process's active one if the list is empty.
    if (m_pMainMenuCode && m_pMainMenuCode->m_bIntroComplete)
    {
        MXPlatform_User* user = users ? users->GetLocalUser() : nullptr;
        MXPlatform_Controller* controller = controllers.empty() ? nullptr : controllers.front().get();
        if (!controller)
            if (MXInputProcess* inputProcess = MXInputProcess::GetInstance())
                controller = inputProcess->UpdateActiveController();
        Bind(user, controller);
        return true;
    }
    return false;
}

void GHGameStateInterface_MainMenu_PressStart::OnUpdate(float)
{
    GHGameSession* session = GHGameSession::GetInstance();
    if (m_iPhase == PHASE_BOUND)
    {
        if (m_pMainMenuCode)
            m_pMainMenuCode->SetPressStartVisibility(false);
        m_iPhase = PHASE_LOADING;
        if (session)
            session->RequestProfileLoad();
        // Returning here means that the load is first polled in the update after the request.
        return;
    }
    if (m_iPhase != PHASE_LOADING || !session)
        return;
    GHProfileStorage& storage = session->GetProfileStorage();
    // Both slots must be read and both objects must exist before the menu goes on. If one is still
    // missing, the next update asks again.
    if (!storage.IsReadDone(GHProfileStorage::kSlotSaveGame) ||
        !storage.IsReadDone(GHProfileStorage::kSlotSettings) || !session->GetPlayerData() ||
        !session->GetConfigSettings())
        return;
    MXPlatformServiceUser* users = GHPressStartUsers();
    if (!users || !users->GetFirstActivePlayer())
        MXFatal("Wrong State");
    if (m_pMainMenuCode)
    {
        // The continue and rejoin entries are refreshed before the movie is told to advance.
        // m_pMainMenu needs no check here, because m_pMainMenuCode is non-null only if it was
        // taken from that menu.
        m_pMainMenuCode->RefreshContinueAndRejoin();
        if (MXInterface* movie = m_pMainMenu->GetMovie())
            if (MXInterfaceUIElement* root = movie->GetRootElement())
                root->invoke("advanceToMenuAfterPressStart", nullptr, 0);
    }
    m_iPhase = PHASE_DONE;
    Finish();
}
