/*
 * Waits for a player who lost the controller to take another one. OnEnter empties the player's
 * controllers and shows the box; HandleInput then goes through the input service's controllers and
 * binds the first that passes its tests. OnUpdate checks the binding in STEP_TAKEN and finishes,
 * or goes back to STEP_WAITING. The input process's exclusive controller is lifted meanwhile and
 * set again in OnExit. m_pPlayer must stay set throughout, since the methods use it unchecked.
 */
#include "Foundation/MXError.h"
#include "Input/MXInputProcess.h"
#include "Input/MXInputState.h"
#include "Platform/MXPlatformServiceInput.h"
#include "Platform/MXPlatformServices.h"
#include "Platform/MXPlatformUser.h"
#include "codelib/GHPlatformPlayerLookup.h"
#include "gamestates/GHGameStates_PlatformEvents.h"
#include "gamestates/GHRenderEffects.h"
#include "interfacecode/GHInterfaceCode_Messagebox.h"
#include "session/GHGameSession.h"

#include <vector>

namespace
{
// Compares pointers, so it asks about this very controller object. The player must not be null.
bool GHPlayerOwnsController(const MXPlatform_Player* player, const MXPlatform_Controller* controller)
{
    std::vector<MXRefPtr<MXPlatform_Controller>> controllers;
    player->GetControllers(controllers);
    for (const MXRefPtr<MXPlatform_Controller>& own : controllers)
        if (own.get() == controller)
            return true;
    return false;
}
} // namespace

GHGameState_HandleControllerDisconnect::GHGameState_HandleControllerDisconnect(MXPlatform_Player* player,
                                                                               bool showMessage)
    : m_bShowMessage(showMessage)
{
    if (MXPlatformServices* services = MXPlatformServices::GetInstance())
        m_pInputService = services->GetInputService();
    m_pSession = GHGameSession::GetInstance();
    m_pInput = MXInputProcess::GetInstance();
    SetTargetPlayer(player);
}

GHGameState_HandleControllerDisconnect::~GHGameState_HandleControllerDisconnect() = default;

void GHGameState_HandleControllerDisconnect::SetTargetPlayer(MXPlatform_Player* player)
{
    if (!player)
        MXFatal("A Player needs to be set");
    m_pPlayer = player;
}

void GHGameState_HandleControllerDisconnect::OnEnter()
{
    // The menu's fixed controller may be the lost one: the fixing is lifted until a controller is taken.
    if (MXPlatform_Controller* fixed = m_pInput ? m_pInput->GetExclusiveController() : nullptr)
    {
        m_bMenuControllerWasFixed = true;
        // This must run before ClearControllers, which empties the list it searches. A fixed
        // controller found there belongs to the player who lost one and is not saved; any other is
        // kept for OnExit.
        if (!GHPlayerOwnsController(m_pPlayer, fixed))
            m_pSavedMenuController = MXRefPtr<MXPlatform_Controller>(fixed);
        m_pInput->SetExclusiveController(nullptr);
    }
    m_pPlayer->ClearControllers();
    m_iStep = STEP_WAITING;
    ShowDisconnectMessage();
}

void GHGameState_HandleControllerDisconnect::ShowDisconnectMessage()
{
    if (!m_bShowMessage)
        return;
    m_pMessageBox = std::make_unique<GHInterfaceCode_Messagebox>();
    m_pMessageBox->CreateMovie();
    m_pMessageBox->SetMessageBox("str_controller_disconnected_msg", ICON_ERROR, true, false, "", "");
    // Zero makes the next UpdateInputHint treat any non-zero device kind as new and set the cursor
    // again.
    m_iShownDeviceKind = 0;
}

// Outside STEP_WAITING, turning the message on just stores the flag; ShowDisconnectMessage reads
// it if the state falls back to waiting.
void GHGameState_HandleControllerDisconnect::SetShowMessage(bool show)
{
    m_bShowMessage = show;
    if (!show)
        m_pMessageBox.reset();
    else if (m_iStep == STEP_WAITING)
        ShowDisconnectMessage();
}

void GHGameState_HandleControllerDisconnect::UpdateInputHint()
{
    const int32_t kind = m_pInput ? m_pInput->GetActiveDeviceKind() : 0;
    if (kind == m_iShownDeviceKind)
        return;
    m_iShownDeviceKind = kind;
    // The box switches its own buttons between mouse and pad; the cursor is ours.
    GHRenderEffects::SetCursorVisible(kind != 2);
}

bool GHGameState_HandleControllerDisconnect::HandleInput(MXInputState* input)
{
    UpdateInputHint();
    // The box's answer is not read: a taken controller is what moves the state on, so OK alone
    // cannot end the wait.
    if (m_pMessageBox)
        m_pMessageBox->HandleInput(input);
    if (m_iStep != STEP_WAITING || !input)
        return false;
    // A controller bound from elsewhere during the wait is dropped again, so the choice is made by
    // the loop below.
    if (m_pPlayer->GetActiveController())
        m_pPlayer->ClearControllers();
    if (!m_pInputService)
        return false;
    std::vector<MXRefPtr<MXPlatform_Controller>> controllers;
    m_pInputService->GetControllers(controllers);
    // Only the engaged player may take the keyboard: a guest needs a pad of its own.
    const bool engaged = m_pPlayer->IsActive() != 0;
    for (const MXRefPtr<MXPlatform_Controller>& controller : controllers)
    {
        if (!engaged && controller->GetDeviceKind() == MX_CONTROLLER_KIND_KEYBOARD_MOUSE)
            continue;
        if (!controller->IsConnected())
            continue;
        // One of the two readings is enough: a controller is passed over here only when neither
        // BUTTON_ANY nor INPUTKEY_ANY reads INPUTSTATE_RELEASED.
        if (input->GetButtonState(controller.get(), BUTTON_ANY) != INPUTSTATE_RELEASED &&
            input->GetKeyState(controller.get(), INPUTKEY_ANY) != INPUTSTATE_RELEASED)
            continue;
        if (GHGetPlatformPlayerByController(controller.get()))
            continue;
        m_pPlayer->AddController(controller.get());
        MXLogInfo("Default", "Controller %llu taken over after a controller loss",
                  static_cast<unsigned long long>(controller->GetId()));
        m_iStep = STEP_TAKEN;
        return true;
    }
    return false;
}

void GHGameState_HandleControllerDisconnect::OnUpdate(float)
{
    if (m_iStep == STEP_TAKEN)
    {
        m_pMessageBox.reset();
        // The controller can go again, or the user sign out, between the take and this update. The
        // binding is then undone and the box returns; otherwise STEP_DONE finishes in this same
        // update.
        if (!m_pPlayer->HasSignedInUser() || !m_pPlayer->HasConnectedController())
        {
            m_iStep = STEP_WAITING;
            m_pPlayer->ClearControllers();
            ShowDisconnectMessage();
            return;
        }
        m_iStep = STEP_DONE;
    }
    if (m_iStep == STEP_DONE)
        Finish();
}

void GHGameState_HandleControllerDisconnect::OnExit()
{
    m_pMessageBox.reset();
    // If the fixed controller was the player's own, nothing was saved and the player's newly
    // active one becomes the menu's; if it was not, the saved one is put back.
    if (m_bMenuControllerWasFixed && m_pInput)
        m_pInput->SetExclusiveController(m_pSavedMenuController ? m_pSavedMenuController.get()
                                                                : m_pPlayer->GetActiveController());
    m_pSavedMenuController = MXRefPtr<MXPlatform_Controller>();
}
