#include "Platform/MXPlatformServiceUser.h"

#include "Foundation/MXError.h"
#include "Platform/MXPlatformServices.h"

#include "MXPlatformLists.h"

MXPlatformServiceUserLan::MXPlatformServiceUserLan(MXPlatformLanProfile* profile)
    : m_pLocalUser(new MXPlatformLan_User(profile))
{
    // The user's statistics are read with the profile: nothing to request.
}

MXPlatformServiceUserLan::~MXPlatformServiceUserLan() = default;

void MXPlatformServiceUserLan::Update()
{
    if (!m_bFirstUpdatePending)
        return;
    m_bFirstUpdatePending = false;
    // The users take over the controllers the input service knows by now.
    m_pLocalUser->RefreshControllers(true);
    for (const MXRefPtr<MXPlatformLan_RemoteUser>& user : m_apRemoteUsers)
        user->RefreshControllers(true);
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
        if (player->GetUser() && player->GetUser()->GetUserId() == user->GetUserId())
            return player;
    }
    return nullptr;
}

void MXPlatformServiceUserLan::AddCallback(MXPlatformServiceUser_Callback* callback)
{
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
        if (user->GetUserId() == userId)
            return user.get();
    }
    auto* user = new MXPlatformLan_RemoteUser(userId, displayName);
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
