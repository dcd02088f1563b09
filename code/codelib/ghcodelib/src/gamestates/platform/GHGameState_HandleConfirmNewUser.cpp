/*
 * Handles a player whose user is no longer signed in: a box offers the way back to the main menu
 * or another try at signing in. m_iStep links the methods, with HandleInput turning the answer
 * into a step and OnUpdate carrying the step out. The sign-in branch waits for user events to
 * resume, checks the player twice and finishes, or shows the box anew. The way back empties the
 * state stack, drops the engaged players and fades to the menu; m_bReturnAtOnce takes it without
 * asking.
 */
#include "Foundation/MXError.h"
#include "Input/MXInputProcess.h"
#include "Platform/MXPlatformServiceUser.h"
#include "Platform/MXPlatformServices.h"
#include "Platform/MXPlatformUser.h"
#include "codelib/GHPlatformPlayerLookup.h"
#include "gamestates/GHGameStateConventions.h"
#include "gamestates/GHGameStates_PlatformEvents.h"
#include "gamestates/MXGameStateManager.h"
#include "interfacecode/GHInterfaceCode_Messagebox.h"
#include "session/GHGameSession.h"
#include "session/GHMenuState.h"

namespace
{
bool GHUserEventsSuspended()
{
    // Without platform services nothing counts as suspended, so STEP_WAIT_FOR_SIGN_IN goes
    // straight on to its check.
    MXPlatformServices* services = MXPlatformServices::GetInstance();
    return services && services->IsUserEventHandlingSuspended();
}

// A null player and a player without a user both count as signed out, which leads back to the box.
bool GHIsUserSignedIn(const MXPlatform_Player* player)
{
    const MXPlatform_User* user = player ? player->GetUser() : nullptr;
    return user && user->GetSignInState() == MX_SIGNIN_STATE_SIGNED_IN;
}
} // namespace

GHGameState_HandleConfirmNewUser::GHGameState_HandleConfirmNewUser(MXPlatform_Player* player,
                                                                   bool returnAtOnce)
    : m_pPlayer(player), m_bReturnAtOnce(returnAtOnce)
{
    if (MXPlatformServices* services = MXPlatformServices::GetInstance())
    {
        m_pInputService = services->GetInputService();
        m_pUserService = services->GetUserService();
    }
    m_pSession = GHGameSession::GetInstance();
}

GHGameState_HandleConfirmNewUser::~GHGameState_HandleConfirmNewUser() = default;

void GHGameState_HandleConfirmNewUser::OnEnter()
{
    if (m_bReturnAtOnce)
        m_iStep = STEP_RETURN_TO_MENU;
    else
        ShowSignedOutMessage();
}

void GHGameState_HandleConfirmNewUser::ShowSignedOutMessage()
{
    // The player's controllers are dropped first, so that HandleInput can bind the player to
    // whichever controller answers the box.
    if (m_pPlayer)
        m_pPlayer->ClearControllers();
    m_pMessageBox = std::make_unique<GHInterfaceCode_Messagebox>();
    m_pMessageBox->CreateMovie();
    m_pMessageBox->SetMessageBox("str_signed_out_msg", ICON_ERROR, true, true, "str_signed_out_btn_a",
                                 "str_signed_out_btn_b");
    m_iStep = STEP_MESSAGE;
}

bool GHGameState_HandleConfirmNewUser::HandleInput(MXInputState* input)
{
    if (m_iStep != STEP_MESSAGE || !m_pMessageBox)
        return true;
    m_pMessageBox->HandleInput(input);
    const int32_t answer = m_pMessageBox->m_iAnswer;
    if (answer == GHInterfaceCode_Messagebox::ANSWER_NONE)
        return true;
    // Whoever answered plays on with the controller that answered, unless another player holds it.
    MXInputProcess* process = MXInputProcess::GetInstance();
    MXPlatform_Controller* controller = process ? process->UpdateActiveController() : nullptr;
    if (m_pPlayer && controller && !GHGetPlatformPlayerByController(controller))
        m_pPlayer->AddController(controller);
    // Any answer but OK goes to the sign-in; ANSWER_NONE has already returned above.
    m_iStep = answer == GHInterfaceCode_Messagebox::ANSWER_OK ? STEP_RETURN_TO_MENU : STEP_SIGN_IN;
    return true;
}

// Called once the stack is empty. m_pPlayer is cleared too, as the player it named may just have
// been removed from the user service.
void GHGameState_HandleConfirmNewUser::ClearEngagedPlayers()
{
    MXLogInfo("Default", "Clearing all active players");
    if (m_pSession)
        for (uint32_t slot = GHGameSession::kPlayerSlots; slot-- > 0;)
            m_pSession->RemoveUIPlayer(slot);
    if (m_pUserService)
        m_pUserService->RemoveFirstActivePlayer();
    if (m_pSession)
        m_pSession->GetMenuState().Reset();
    m_pPlayer = nullptr;
}

void GHGameState_HandleConfirmNewUser::OnUpdate(float)
{
    switch (m_iStep)
    {
    case STEP_RETURN_TO_MENU:
    {
        m_pMessageBox.reset();
        MXGameStateManager* states = GetManager();
        // Emptying the stack lets this state go too.
        const MXRefPtr<MXGameState> keep(this);
        states->PopAllStates();
        ClearEngagedPlayers();
        // STEP_NONE comes before the switch, so a further update falls to the default case instead
        // of clearing everything again.
        m_iStep = STEP_NONE;
        if (MXGameState* menu = CloneStateDefinition("interface_mainmenu"))
            SwitchStateWithFade(menu, kMenuFadeDelay, kMenuFadeSpeed, nullptr);
        else
            MXWarning("Failed to find gamestate '%s'", "interface_mainmenu");
        return;
    }
    case STEP_SIGN_IN:
        // One local user who is always signed in: there is no account picker to ask.
        m_pMessageBox.reset();
        m_iStep = STEP_WAIT_FOR_SIGN_IN;
        return;
    case STEP_WAIT_FOR_SIGN_IN:
        if (GHUserEventsSuspended())
            return;
        // A signed-in user is looked at again one update later in STEP_CONFIRM_SIGN_IN, so a
        // sign-in lost in between brings the box back rather than finishing.
        if (GHIsUserSignedIn(m_pPlayer))
            m_iStep = STEP_CONFIRM_SIGN_IN;
        else
            ShowSignedOutMessage();
        return;
    case STEP_CONFIRM_SIGN_IN:
        if (GHIsUserSignedIn(m_pPlayer))
            Finish();
        else
            ShowSignedOutMessage();
        return;
    default:
        return;
    }
}

void GHGameState_HandleConfirmNewUser::OnExit()
{
    // The state can be taken off the stack while STEP_MESSAGE still waits for an answer, so the
    // box is dropped here as well.
    m_pMessageBox.reset();
}
