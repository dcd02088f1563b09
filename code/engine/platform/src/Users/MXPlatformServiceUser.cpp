/*
 * Keeps the LAN platform's users and players: one local user backed by the profile, remote users
 * made on request, and players that pair a user with a controller. An account pick takes two
 * steps: RequestUserSelection switches the profile and notes the outcome, and the next Update
 * passes it to the callbacks. Update also makes the users fetch their controllers on its first
 * run, since their constructors leave that list empty. The get-all methods append to the caller's
 * list without clearing it.
 */
#include "Platform/MXPlatformServiceUser.h"

#include "Foundation/MXError.h"
#include "Platform/MXPlatformLanProfile.h"
#include "Platform/MXPlatformServices.h"

#include "MXPlatformLists.h"

#include <algorithm>

MXPlatformServiceUserLan::MXPlatformServiceUserLan(MXPlatformLanProfile* profile)
    : m_pLocalUser(new MXPlatformLan_User(profile)), m_pProfile(profile)
{
    // The user's statistics are read with the profile: nothing to request.
}

MXPlatformServiceUserLan::~MXPlatformServiceUserLan() = default;

void MXPlatformServiceUserLan::Update()
{
    if (m_bFirstUpdatePending)
    {
        m_bFirstUpdatePending = false;
        // The users take over the controllers the input service knows by now.
        m_pLocalUser->RefreshControllers(true);
        for (const MXRefPtr<MXPlatformLan_RemoteUser>& user : m_apRemoteUsers)
            user->RefreshControllers(true);
    }
    if (!m_bSelectionPending)
        return;
    // Cleared before the callbacks run, so one of them may ask for a new pick at once; that
    // outcome goes out with the next Update. Null means that no switch took place.
    m_bSelectionPending = false;
    MXPlatform_User* chosen = m_bSelectionChosen ? m_pLocalUser.get() : nullptr;
    // A listener may leave the list while it hears the pick.
    const std::vector<MXPlatformServiceUser_Callback*> callbacks = m_apCallbacks;
    // Walks the copy but checks the live list: a callback that an earlier one removed is skipped,
    // and one added during the round first hears the next pick.
    for (MXPlatformServiceUser_Callback* callback : callbacks)
        if (std::find(m_apCallbacks.begin(), m_apCallbacks.end(), callback) != m_apCallbacks.end())
            callback->OnUserSelected(chosen);
}

void MXPlatformServiceUserLan::RequestUserSelection(MXPlatform_Controller*)
{
    if (m_bSelectionPending)
    {
        MXWarning("An account pick is already under way: the second request is ignored");
        return;
    }
    m_bSelectionPending = true;
    // Not chosen is the starting point: each early return below still leaves a pending pick, so
    // the callbacks hear null instead of waiting for ever.
    m_bSelectionChosen = false;
    if (!m_pProfile)
        return;
    const std::vector<uint64_t> ids = m_pProfile->GetLocalUserIds();
    const auto current = std::find(ids.begin(), ids.end(), m_pProfile->GetUserId());
    // Nothing to switch to. A single id that is not the current one does go on and is switched to.
    if (ids.empty() || (ids.size() == 1 && current != ids.end()))
        return;
    // Steps round the list: with ids 5, 8, 9 a current 8 gives 9, a current 9 wraps to 5, and a
    // current id that is not listed gives 5.
    const auto next = current == ids.end() || current + 1 == ids.end() ? ids.begin() : current + 1;
    m_bSelectionChosen = m_pProfile->SwitchToLocalUser(*next);
}

bool MXPlatformServiceUserLan::IsAnyPlayerActive()
{
    return GetFirstActivePlayer() != nullptr;
}

MXPlatform_Player* MXPlatformServiceUserLan::GetFirstActivePlayer()
{
    for (MXPlatform_Player* player : m_apPlayers)
    {
        if (player->IsActive())
            return player;
    }
    return nullptr;
}

MXPlatform_Player* MXPlatformServiceUserLan::CreatePlayer(MXPlatform_User* user,
                                                          MXPlatform_Controller* controller)
{
    if (!user || !controller)
    {
        MXWarningOn("PLATFORM_SERVICE",
                    "Platform Services cannot create a new platform player without a user "
                    "or an active controller that the user was engaged on.");
        return nullptr;
    }
    // Asked before the new player joins the list, so that it cannot count itself. The player is
    // primary when nobody else is active at this moment.
    const bool primary = !IsAnyPlayerActive();
    auto* player = new MXPlatformLan_Player(user, controller, primary);
    m_apPlayers.push_back(player);
    return player;
}

void MXPlatformServiceUserLan::RemovePlayer(MXPlatform_Player* player)
{
    MXEraseFirst(m_apPlayers, player);
}

void MXPlatformServiceUserLan::RemoveFirstActivePlayer()
{
    // Lookup and removal both go through the user service that the singleton holds, or through
    // this object when there is no singleton.
    MXPlatformServices* services = MXPlatformServices::GetInstance();
    MXPlatformServiceUser* self = services ? services->GetUserService() : this;
    if (MXPlatform_Player* player = self->GetFirstActivePlayer())
        self->RemovePlayer(player);
}

void MXPlatformServiceUserLan::GetPlayers(std::vector<MXPlatform_Player*>& out)
{
    out.insert(out.end(), m_apPlayers.begin(), m_apPlayers.end());
}

void MXPlatformServiceUserLan::GetUsers(std::vector<MXRefPtr<MXPlatform_User>>& out)
{
    out.emplace_back(m_pLocalUser.get());
    for (const MXRefPtr<MXPlatformLan_RemoteUser>& user : m_apRemoteUsers)
        out.emplace_back(user.get());
}

MXPlatform_Player* MXPlatformServiceUserLan::FindPlayerForUser(MXPlatform_User* user)
{
    if (!user)
        return nullptr;
    for (MXPlatform_Player* player : m_apPlayers)
    {
        // Compares ids, not pointers, so two user objects with the same id count as one user.
        // Players without a user are passed over.
        if (player->GetUser() && player->GetUser()->GetUserId() == user->GetUserId())
            return player;
    }
    return nullptr;
}

void MXPlatformServiceUserLan::AddCallback(MXPlatformServiceUser_Callback* callback)
{
    // Duplicates are kept: a callback added twice hears each pick twice.
    m_apCallbacks.push_back(callback);
}

void MXPlatformServiceUserLan::RemoveCallback(MXPlatformServiceUser_Callback* callback)
{
    MXEraseFirst(m_apCallbacks, callback);
}

MXPlatform_User* MXPlatformServiceUserLan::CreateRemoteUser(uint64_t userId,
                                                            const std::u16string& displayName)
{
    // Every peer that joins again would otherwise add a user that lives as long as the program.
    for (const MXRefPtr<MXPlatformLan_RemoteUser>& user : m_apRemoteUsers)
    {
        // A known id returns the user made first, with the name it had then; the name passed in
        // now is not used.
        if (user->GetUserId() == userId)
            return user.get();
    }
    auto* user = new MXPlatformLan_RemoteUser(userId, displayName);
    // The reference in the list keeps the user alive after this call; the caller gets a plain
    // pointer.
    m_apRemoteUsers.emplace_back(user);
    return user;
}

void MXPlatformServiceUserLan::RegisterUserStat()
{
    MXFatalOn("PLATFORM_SERVICE", "The method or operation is not implemented.");
}

int32_t MXPlatformServiceUserLan::GetUserStatIdx(const char*)
{
    MXFatalOn("PLATFORM_SERVICE", "The method or operation is not implemented.");
}
