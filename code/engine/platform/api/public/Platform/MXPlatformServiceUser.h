// The user service: the local user, the remote users it was asked to make, and the players that bind a
// user to a controller. Main thread only.
#pragma once

#include "Foundation/MXRefCounter.h"
#include "Platform/MXPlatformUser.h"

#include <cstdint>
#include <string>
#include <vector>

// Profile and sign-in changes (no sign-in event is sent on the LAN), and the end of an account pick.
class MXPlatformServiceUser_Callback
{
public:
    virtual ~MXPlatformServiceUser_Callback() = default;
    virtual void OnUserSignInChanged(MXPlatform_User* user) = 0;
    // The account pick asked for with RequestUserSelection has ended: the chosen user, or null when it was
    // cancelled. Called from the service's Update, never from inside the request.
    virtual void OnUserSelected(MXPlatform_User*) {}
};

class MXPlatformServiceUser
{
public:
    virtual ~MXPlatformServiceUser() = default;
    virtual void Update() = 0;
    virtual bool IsAnyPlayerActive() = 0;
    virtual MXPlatform_Player* GetFirstActivePlayer() = 0;
    // No reference added.
    virtual MXPlatform_User* GetLocalUser() = 0;
    // Null (with a warning) without a user or a controller. The first player while none is active is the
    // primary one.
    virtual MXPlatform_Player* CreatePlayer(MXPlatform_User* user, MXPlatform_Controller* controller) = 0;
    // The player is not destroyed: its holder does that.
    virtual void RemovePlayer(MXPlatform_Player* player) = 0;
    virtual void RemoveFirstActivePlayer() = 0;
    virtual void GetPlayers(std::vector<MXPlatform_Player*>& out) = 0;
    // The local user first, then the remote users, each with a new reference.
    virtual void GetUsers(std::vector<MXRefPtr<MXPlatform_User>>& out) = 0;
    virtual MXPlatform_Player* FindPlayerForUser(MXPlatform_User* user) = 0;
    virtual void AddCallback(MXPlatformServiceUser_Callback* callback) = 0;
    virtual void RemoveCallback(MXPlatformServiceUser_Callback* callback) = 0;
    virtual void UserServiceHook() = 0;
    // Lets the player pick the account to play as on the controller; the listeners hear the pick's end.
    virtual void RequestUserSelection(MXPlatform_Controller* controller) = 0;
    // No overlay on the LAN: nothing is shown.
    virtual void ShowUserProfile(MXPlatform_User* user, uint64_t userId) = 0;
    // A remote user of that id that exists already is returned rather than made twice.
    virtual MXPlatform_User* CreateRemoteUser(uint64_t userId, const std::u16string& displayName) = 0;
    // Fatal here.
    virtual void RegisterUserStat() = 0;
    virtual int32_t GetUserStatIdx(const char* name) = 0;
};

class MXPlatformServiceUserLan final : public MXPlatformServiceUser
{
public:
    explicit MXPlatformServiceUserLan(MXPlatformLanProfile* profile);
    ~MXPlatformServiceUserLan() override;

    void Update() override;
    bool IsAnyPlayerActive() override;
    MXPlatform_Player* GetFirstActivePlayer() override;
    MXPlatform_User* GetLocalUser() override { return m_pLocalUser.get(); }
    MXPlatform_Player* CreatePlayer(MXPlatform_User* user, MXPlatform_Controller* controller) override;
    void RemovePlayer(MXPlatform_Player* player) override;
    void RemoveFirstActivePlayer() override;
    void GetPlayers(std::vector<MXPlatform_Player*>& out) override;
    void GetUsers(std::vector<MXRefPtr<MXPlatform_User>>& out) override;
    MXPlatform_Player* FindPlayerForUser(MXPlatform_User* user) override;
    void AddCallback(MXPlatformServiceUser_Callback* callback) override;
    void RemoveCallback(MXPlatformServiceUser_Callback* callback) override;
    void UserServiceHook() override {}
    // The LAN's pick takes the next of this machine's local users (by id, wrapping round): the local user
    // then stands for it, with its own folder, saves, statistics and name. With no other local user the
    // pick is cancelled.
    void RequestUserSelection(MXPlatform_Controller* controller) override;
    void ShowUserProfile(MXPlatform_User*, uint64_t) override {}
    MXPlatform_User* CreateRemoteUser(uint64_t userId, const std::u16string& displayName) override;
    void RegisterUserStat() override;
    int32_t GetUserStatIdx(const char* name) override;

private:
    std::vector<MXPlatform_Player*> m_apPlayers; // not owned
    MXRefPtr<MXPlatformLan_User> m_pLocalUser;
    std::vector<MXRefPtr<MXPlatformLan_RemoteUser>> m_apRemoteUsers;
    std::vector<MXPlatformServiceUser_Callback*> m_apCallbacks;
    MXPlatformLanProfile* m_pProfile; // not owned; outlives the service
    bool m_bFirstUpdatePending = true;
    bool m_bSelectionPending = false;
    bool m_bSelectionChosen = false; // false: the pending pick was cancelled
};
