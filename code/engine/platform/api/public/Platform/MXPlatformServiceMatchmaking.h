// Matchmaking: host a co-op session, find sessions others host, join one, invite, restrict who may join.
// A session is a lobby of the LAN service; once a lobby exists (created or entered) the network session
// carries the game's traffic. Requests are asynchronous: their callbacks are called inside the platform
// update on the main thread. Lobbies of another build are never offered.
#pragma once

#include "Platform/MXPlatformLanNetwork.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MXPlatformNetworkSession;
class MXPlatformNetworkPlayerHandle;
class MXPlatform_User;
class MXPlatformServices_NetworkSession_Lan;

struct tFoundSessionInfo
{
    int32_t m_iIndex = 0;
    uint32_t m_ulMembers = 0;
    uint32_t m_ulMemberLimit = 0;
    std::string m_strName; // the host's "ID_LOBBY_NAME", plain text
    uint8_t m_bInvite = 0; // from an invitation or "+connect_lobby"
    uint64_t m_uqLobby = 0;
};

class MXPlatformServices_Matchmaking_CreateSessionCallback
{
public:
    virtual ~MXPlatformServices_Matchmaking_CreateSessionCallback() = default;
    virtual void OnSessionCreated(MXPlatformNetworkSession* session) = 0;
    virtual void OnCreateSessionError(int32_t code) = 0;
    virtual void CreateSessionHook() {}
};

class MXPlatformMatchmaking_FindSessionsCallback
{
public:
    virtual ~MXPlatformMatchmaking_FindSessionsCallback() = default;
    virtual void OnSessionsFound(uint32_t count) = 0;
    virtual void OnFindSessionError(int32_t code) = 0;
    // Keys a lobby must hold with the value "1".
    virtual void GetRequiredLobbyKeys(std::vector<std::string>& keys) { (void)keys; }
};

class MXPlatformMatchmaking_JoinSessionCallback
{
public:
    virtual ~MXPlatformMatchmaking_JoinSessionCallback() = default;
    virtual void OnSessionJoined(MXPlatformNetworkSession* session) = 0;
    virtual void OnJoinSessionError(int32_t code) = 0;
};

class MXPlatformMatchmaking_GameInviteCallback
{
public:
    virtual ~MXPlatformMatchmaking_GameInviteCallback() = default;
    virtual void OnGameInviteReceived() = 0;
};

class MXPlatformServiceMatchmaking
{
public:
    enum tMatchmakingErrors : int32_t
    {
        MATCHMAKING_NOT_PRODUCED = 0,
        MATCHMAKING_STARTED = 1,
        MATCHMAKING_NO_CALLBACK = 2,
        MATCHMAKING_DUPLICATE_REQUEST = 3,
        MATCHMAKING_ALREADY_RUNNING = 4,
        MATCHMAKING_NO_SESSION = 5,
        MATCHMAKING_TIMEOUT = 6,
        MATCHMAKING_SERVICE_NOT_FOUND = 7,
        MATCHMAKING_NOT_IMPLEMENTED = 8,
        MATCHMAKING_SESSION_FULL = 10,
        MATCHMAKING_UNKNOWN_ERROR = 11,
    };
    // The message table's text id of a code.
    static const char* GetErrorTextId(int32_t code);

    virtual ~MXPlatformServiceMatchmaking() = default;
    virtual void Update() = 0;
    virtual void MatchmakingHook() {}
    // Visibility 0 public, 1 friends only, else private.
    virtual int32_t
    StartMultiplayerSessionAsync(int32_t visibility, uint32_t memberLimit,
                                 MXPlatformServices_Matchmaking_CreateSessionCallback* callback,
                                 int32_t skill) = 0;
    virtual int32_t FindMultiplayerSessionsAsync(MXPlatformMatchmaking_FindSessionsCallback* callback,
                                                 int32_t skill) = 0;
    virtual int32_t FindRestrictedSessionsAsync(MXPlatformMatchmaking_FindSessionsCallback* callback,
                                                int32_t skill) = 0;
    virtual const tFoundSessionInfo* GetFoundSession(uint32_t index) = 0;
    virtual int32_t JoinMultiplayerSessionAsync(uint32_t index,
                                                MXPlatformMatchmaking_JoinSessionCallback* callback) = 0;
    virtual int32_t InvitePlayerToGame(MXPlatform_User* user) = 0;
    // Whether the game offers invitations now: only while a lobby screen is up.
    virtual void SetInvitesAllowed(bool allowed) = 0;
    virtual void SetLobbyLimit(uint32_t limit) = 0;
    virtual int32_t GetLobbyLimit() = 0;
    virtual void SetJoinableRestricted(bool restricted) = 0;
    virtual int32_t GetPlayerJoinState(MXPlatformNetworkPlayerHandle* player) = 0;
    virtual MXPlatformNetworkSession* GetSession() = 0;
    virtual void LeaveSession() = 0;
    virtual void CloseSession() = 0;
    virtual void RegisterGameInviteCallback(MXPlatformMatchmaking_GameInviteCallback* callback) = 0;
    virtual void UnregisterGameInviteCallback(MXPlatformMatchmaking_GameInviteCallback* callback) = 0;
    virtual bool HasPendingInvite() = 0;
    virtual MXPlatform_User* GetInvitedUser() = 0;
    virtual void GetPersonaName(std::string& out) = 0;
    virtual void SetBuildNumber(int32_t build) = 0;
    virtual void CancelFindSessions(MXPlatformMatchmaking_FindSessionsCallback* callback) = 0;
    virtual void CancelCreateSession(MXPlatformServices_Matchmaking_CreateSessionCallback*) {}
    virtual bool MatchmakingOptionQuery() { return false; }
    virtual void MatchmakingHookLate(bool) {}
    virtual bool IsWaitingForHostToStart() { return false; }
};

class MXPlatformServices_Matchmaking_Lan final : public MXPlatformServiceMatchmaking,
                                                 public MXPlatformLanNetworkListener
{
public:
    // `lobby`: from "+connect_lobby", 0 for none. The network and the persona name outlive the service.
    MXPlatformServices_Matchmaking_Lan(MXPlatformLanNetwork* network, const std::string& personaName,
                                       uint32_t buildNumber, uint64_t lobby);
    ~MXPlatformServices_Matchmaking_Lan() override;

    void Update() override;
    int32_t StartMultiplayerSessionAsync(int32_t visibility, uint32_t memberLimit,
                                         MXPlatformServices_Matchmaking_CreateSessionCallback* callback,
                                         int32_t skill) override;
    int32_t FindMultiplayerSessionsAsync(MXPlatformMatchmaking_FindSessionsCallback* callback,
                                         int32_t skill) override;
    int32_t FindRestrictedSessionsAsync(MXPlatformMatchmaking_FindSessionsCallback* callback,
                                        int32_t skill) override;
    const tFoundSessionInfo* GetFoundSession(uint32_t index) override;
    int32_t JoinMultiplayerSessionAsync(uint32_t index,
                                        MXPlatformMatchmaking_JoinSessionCallback* callback) override;
    int32_t InvitePlayerToGame(MXPlatform_User* user) override;
    // The LAN has no invitation overlay to open or close: the choice is kept for whoever asks.
    void SetInvitesAllowed(bool allowed) override { m_bInvitesAllowed = allowed; }
    bool AreInvitesAllowed() const { return m_bInvitesAllowed; }
    void SetLobbyLimit(uint32_t limit) override;
    int32_t GetLobbyLimit() override;
    void SetJoinableRestricted(bool restricted) override;
    int32_t GetPlayerJoinState(MXPlatformNetworkPlayerHandle* player) override;
    MXPlatformNetworkSession* GetSession() override;
    void LeaveSession() override;
    void CloseSession() override { LeaveSession(); }
    void RegisterGameInviteCallback(MXPlatformMatchmaking_GameInviteCallback* callback) override;
    void UnregisterGameInviteCallback(MXPlatformMatchmaking_GameInviteCallback* callback) override;
    bool HasPendingInvite() override;
    MXPlatform_User* GetInvitedUser() override;
    void GetPersonaName(std::string& out) override { out = m_strPersonaName; }
    void SetBuildNumber(int32_t build) override { m_ulBuildNumber = static_cast<uint32_t>(build); }
    void CancelFindSessions(MXPlatformMatchmaking_FindSessionsCallback* callback) override;
    // The callback hears nothing more; a lobby that is still made is left at once.
    void CancelCreateSession(MXPlatformServices_Matchmaking_CreateSessionCallback* callback) override;

    // The platform's join request for a lobby (an invitation; here also "+connect_lobby").
    void OnGameLobbyJoinRequested(uint64_t lobby);
    // The session of a restricted host that left its lobby asks for a replacement.
    void CreateReplacementLobby();

    void OnLobbyCreated(int32_t result, uint64_t lobby) override;
    void OnLobbyMatchList(uint32_t count) override;
    void OnLobbyEnter(uint64_t lobby, int32_t response) override;
    void OnLobbyInfo(uint64_t id, const tLanLobby* lobby) override;

    MXPlatformServices_NetworkSession_Lan* GetLanSession()
    {
        return m_bLeavePending ? nullptr : m_pSession.get();
    }
    const std::vector<tFoundSessionInfo>& GetFoundSessions() const { return m_aFoundSessions; }

private:
    // The refusal of a request (with its warning), or 0 when it may start.
    int32_t CheckRequest(const void* callback, const void* pending, const char* kind);
    bool IsOwnBuild(const tLanLobby& lobby) const;
    void AppendFound(const tLanLobby& lobby, uint8_t invite);
    void CreateSession(uint64_t lobby, bool host, uint32_t lobbyType);

    MXPlatformLanNetwork* m_pNetwork;
    bool m_bInvitesAllowed = false;
    std::unique_ptr<MXPlatformServices_NetworkSession_Lan> m_pSession;
    MXPlatformServices_Matchmaking_CreateSessionCallback* m_pCreateCallback = nullptr;
    uint8_t m_bCreateCancelled = 0;
    MXPlatformMatchmaking_FindSessionsCallback* m_pFindCallback = nullptr;
    MXPlatformMatchmaking_JoinSessionCallback* m_pJoinCallback = nullptr;
    std::vector<MXPlatformMatchmaking_GameInviteCallback*> m_apInviteCallbacks;
    uint8_t m_bLeavePending = 0;
    uint32_t m_ulBuildNumber = 1;
    int32_t m_iSkill = -1;
    std::vector<tFoundSessionInfo> m_aFoundSessions;
    uint8_t m_bRestrictedSearch = 0;
    uint32_t m_ulLobbyType = LAN_LOBBY_PUBLIC;
    std::string m_strPersonaName;
    uint64_t m_uqJoiningLobby = 0;
};
