// Users and players of the platform. A user is the person signed in here (one per process) or a remote
// person known by id and name; a player binds one user to the controllers that user plays with. The user
// service makes them; the game session maps players to its local player slots. Main thread only.
#pragma once

#include "Foundation/MXRefCounter.h"
#include "Platform/MXPlatformController.h"

#include <cstdint>
#include <string>
#include <vector>

class MXPlatformLanProfile;

// GetSignInState answers.
inline constexpr int32_t MX_SIGNIN_STATE_SIGNED_IN = 1;
inline constexpr int32_t MX_SIGNIN_STATE_OFFLINE = 2;

class MXPlatform_User : public MXRefCounter
{
public:
    virtual uint64_t GetUserId() const = 0;
    virtual std::u16string GetOnlineId() const = 0;
    virtual std::u16string GetDisplayName() const = 0;
    // Fatal here: no age ratings and no friend cache.
    virtual bool IsAgeRestrictionActive() const;
    virtual void UpdateFriendCache();
    virtual bool IsFriendListCached() const;
    virtual int32_t UserValue7() const { return 0; }
    virtual int32_t UserValue8() const { return 0; }
    virtual int32_t GetSignInState() const = 0;
    // Appends every controller of the user, each with a new reference.
    virtual void GetControllers(std::vector<MXRefPtr<MXPlatform_Controller>>& out) const;
    // Appends the friends without new references.
    virtual void GetFriends(std::vector<MXPlatform_User*>& out) = 0;
    virtual int32_t GetUserStatAsSINT32(const char* name) const = 0;
    virtual void SetUserStat(const char* name, int32_t value, bool store) = 0;
    virtual bool IsRemoteUser() const = 0;

    // Flag clear: nothing. Flag set: the controller list becomes the platform input service's list.
    void RefreshControllers(bool refresh);

protected:
    std::vector<MXRefPtr<MXPlatform_Controller>> m_apControllers;
};

// The person signed in to this machine: id and name persisted in the user folder.
class MXPlatformLan_User final : public MXPlatform_User
{
public:
    explicit MXPlatformLan_User(MXPlatformLanProfile* profile);

    uint64_t GetUserId() const override;
    std::u16string GetOnlineId() const override { return m_strOnlineId; }
    std::u16string GetDisplayName() const override;
    // Always signed in: the LAN needs no account.
    int32_t GetSignInState() const override { return MX_SIGNIN_STATE_SIGNED_IN; }
    void GetFriends(std::vector<MXPlatform_User*>& out) override;
    int32_t GetUserStatAsSINT32(const char* name) const override;
    void SetUserStat(const char* name, int32_t value, bool store) override;
    bool IsRemoteUser() const override { return false; }

    // The LAN has no friend list: every earlier friend is dropped.
    void UpdateFriendList();

private:
    MXPlatformLanProfile* m_pProfile; // not owned; outlives the user
    std::u16string m_strOnlineId;
    std::vector<MXRefPtr<MXPlatform_User>> m_apFriends;
};

class MXPlatformLan_RemoteUser final : public MXPlatform_User
{
public:
    MXPlatformLan_RemoteUser(uint64_t id, std::u16string displayName);

    uint64_t GetUserId() const override { return m_uqId; }
    std::u16string GetOnlineId() const override { return m_strOnlineId; }
    std::u16string GetDisplayName() const override { return m_strDisplayName; }
    int32_t GetSignInState() const override { return MX_SIGNIN_STATE_SIGNED_IN; }
    void GetFriends(std::vector<MXPlatform_User*>&) override {}
    int32_t GetUserStatAsSINT32(const char*) const override { return 0; }
    void SetUserStat(const char*, int32_t, bool) override {}
    bool IsRemoteUser() const override { return true; }

private:
    uint64_t m_uqId;
    std::u16string m_strOnlineId;
    std::u16string m_strDisplayName;
};

// Not counted: listed by the user service, destroyed by its holder.
class MXPlatform_Player
{
public:
    virtual ~MXPlatform_Player() = default;
    virtual int32_t IsActive() const = 0;
    // No new reference.
    virtual MXPlatform_User* GetUser() const = 0;
    virtual void GetControllers(std::vector<MXRefPtr<MXPlatform_Controller>>& out) const = 0;
    virtual void ClearControllers() = 0;
    virtual void AddController(MXPlatform_Controller* controller) = 0;
    // Removes the first controller with the same id.
    virtual void RemoveController(MXPlatform_Controller* controller) = 0;
    // The first connected controller, else the first; null without controllers. No new reference.
    virtual MXPlatform_Controller* GetActiveController() const = 0;
    virtual MXPlatform_Controller* GetActiveControllerOfKind(uint32_t kind) const = 0;
    virtual bool HasConnectedController() const = 0;
    virtual bool HasSignedInUser() const = 0;
};

class MXPlatformLan_Player final : public MXPlatform_Player
{
public:
    MXPlatformLan_Player(MXPlatform_User* user, MXPlatform_Controller* controller, bool primary);

    int32_t IsActive() const override { return m_iPrimary; }
    MXPlatform_User* GetUser() const override { return m_pUser.get(); }
    void GetControllers(std::vector<MXRefPtr<MXPlatform_Controller>>& out) const override;
    void ClearControllers() override { m_apControllers.clear(); }
    void AddController(MXPlatform_Controller* controller) override
    {
        m_apControllers.emplace_back(controller);
    }
    void RemoveController(MXPlatform_Controller* controller) override;
    MXPlatform_Controller* GetActiveController() const override;
    MXPlatform_Controller* GetActiveControllerOfKind(uint32_t kind) const override;
    bool HasConnectedController() const override;
    bool HasSignedInUser() const override;

private:
    MXPlatform_Controller* FindActive(bool anyKind, uint32_t kind) const;

    int32_t m_iPrimary;
    MXRefPtr<MXPlatform_User> m_pUser;
    std::vector<MXRefPtr<MXPlatform_Controller>> m_apControllers;
};
