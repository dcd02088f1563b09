/*
 * Lets another user take over from the main menu: the state asks the user service for an account,
 * rebuilds the engaged player around the pick and reloads that user's profile. m_iPhase carries
 * control from PHASE_ASK through PHASE_SELECTING_USER, PHASE_CHOSEN and PHASE_LOADING to
 * PHASE_DONE. OnUpdate makes the requests and polls for the load, while the callback
 * OnUserSelected handles the pick in between. It needs the main menu as the previous state and the
 * callback registered from OnEnter to OnExit.
 */
#include "Foundation/MXError.h"
#include "Platform/MXPlatformServiceInput.h"
#include "Platform/MXPlatformServiceUser.h"
#include "Platform/MXPlatformServices.h"
#include "Platform/MXPlatformUser.h"
#include "gamestates/GHGameStates.h"
#include "gamestates/MXGameStateManager.h"
#include "session/GHGameSession.h"
#include "session/GHMenuState.h"
#include "session/GHProfileStorage.h"

void GHGameStateInterface_MainMenu_SwitchProfile::OnEnter()
{
    if (!dynamic_cast<GHGameStateInterface_MainMenu*>(GetManager()->GetPreviousState()))
        MXFatal("The profile switch runs only over the main menu");
    m_pSession = GHGameSession::GetInstance();
    MXPlatformServices* services = MXPlatformServices::GetInstance();
    m_pUserService = services ? services->GetUserService() : nullptr;
    m_pInputService = services ? services->GetInputService() : nullptr;
    if (m_pUserService)
    {
        m_pUserService->AddCallback(this);
        m_bRegistered = true;
    }
    m_iPhase = PHASE_ASK;
}

void GHGameStateInterface_MainMenu_SwitchProfile::OnExit()
{
    // The flag pairs this removal with the AddCallback in OnEnter, so an entry without a user
    // service removes nothing.
    if (m_bRegistered && m_pUserService)
        m_pUserService->RemoveCallback(this);
    m_bRegistered = false;
}

void GHGameStateInterface_MainMenu_SwitchProfile::OnUpdate(float)
{
    switch (m_iPhase)
    {
    case PHASE_ASK:
    {
        if (!m_pController && m_pUserService)
            if (MXPlatform_Player* player = m_pUserService->GetFirstActivePlayer())
                m_pController = player->GetActiveController();
        if (!m_pUserService)
        {
            // Nobody to ask: the menu stays with its player.
            MXWarning("No user service: the profile is not switched");
            m_iPhase = PHASE_DONE;
            Finish();
            return;
        }
        // The phase moves on before the request, because OnUserSelected is fatal in any other
        // phase and a pick answered inside the call must already find it.
        m_iPhase = PHASE_SELECTING_USER;
        m_pUserService->RequestUserSelection(m_pController.get());
        return;
    }
    case PHASE_CHOSEN:
        m_iPhase = PHASE_LOADING;
        if (m_pSession)
        {
            // The flags may still stand from the previous profile's read. Left set, they could let
            // PHASE_LOADING finish before the new data had arrived.
            m_pSession->GetProfileStorage().ClearReadDone();
            m_pSession->ResetConfigSettings();
            m_pSession->ResetPlayerData();
            m_pSession->RequestProfileLoad();
        }
        return;
    case PHASE_LOADING:
    {
        if (!m_pSession)
            return;
        GHProfileStorage& storage = m_pSession->GetProfileStorage();
        if (!storage.IsReadDone(GHProfileStorage::kSlotSaveGame) ||
            !storage.IsReadDone(GHProfileStorage::kSlotSettings) || !m_pSession->GetPlayerData() ||
            !m_pSession->GetConfigSettings())
            return;
        if (!m_pUserService || !m_pUserService->GetFirstActivePlayer())
            MXFatal("No signed-in player after the profile switch");
        m_iPhase = PHASE_DONE;
        Finish();
        return;
    }
    default:
        return;
    }
}

void GHGameStateInterface_MainMenu_SwitchProfile::OnUserSelected(MXPlatform_User* user)
{
    if (m_iPhase != PHASE_SELECTING_USER)
        MXFatal("An account pick ended while none was asked for");
    // With nobody signed in, a cancelled pick goes back to PHASE_ASK, so the next update opens the
    // picker again.
    if (!user)
    {
        // A cancelled pick with a player still signed in keeps that player and its loaded profile.
        if (m_pUserService && m_pUserService->GetFirstActivePlayer())
        {
            m_iPhase = PHASE_DONE;
            Finish();
        }
        else
            m_iPhase = PHASE_ASK;
        return;
    }
    if (m_pSession)
    {
        // Testing before the decrement lets the unsigned counter reach slot 0 without running on
        // past it: two slots would be visited as 1, then 0.
        for (uint32_t slot = GHGameSession::kPlayerSlots; slot-- > 0;)
            m_pSession->RemoveUIPlayer(slot);
        m_pSession->GetMenuState().Reset();
    }
    MXPlatform_Player* player =
        m_pUserService ? m_pUserService->CreatePlayer(user, m_pController.get()) : nullptr;
    if (m_pSession)
        m_pSession->KeepBoundPlayer(player);
    MXPlatform_Player* first = m_pUserService ? m_pUserService->GetFirstActivePlayer() : nullptr;
    // The profile load that follows must belong to the picked user, so a first active player with
    // another user id is fatal.
    if (!first || !first->GetUser() || first->GetUser()->GetUserId() != user->GetUserId())
        MXFatal("The picked user is not the signed-in player's");
    m_iPhase = PHASE_CHOSEN;
}
