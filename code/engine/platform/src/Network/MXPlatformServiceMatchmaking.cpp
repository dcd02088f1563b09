/*
 * Runs multiplayer matchmaking over a LAN network object: creating, finding, joining and leaving
 * lobbies, and passing on invites. Requests are asynchronous: a method checks that it may start,
 * stores the caller's callback and asks the network, and the answer comes back later through an
 * On... handler that updates the state and then tells the callback. One session at most is owned
 * here, and while it exists new create, find and join requests are refused. Found lobbies and a
 * received invite share one list, with the invite in front, and joining picks an entry by its
 * index. Leaving only marks the session; Update must keep running for it to be destroyed.
 */
#include "Platform/MXPlatformServiceMatchmaking.h"

#include "Foundation/MXError.h"
#include "MXPlatformLists.h"
#include "Platform/MXPlatformNetworkSession.h"
#include "Platform/MXPlatformServiceUser.h"
#include "Platform/MXPlatformServices.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace
{
constexpr const char* kPlatformServiceMatchmakingChannel = "PLATFORM_SERVICE";
constexpr uint32_t kReplacementMemberLimit = 4;

// "ID_BUILD_NUMBER" read as an unsigned number; anything else matches no build.
bool ReadBuild(const std::string& text, uint32_t& build)
{
    // strtoull would skip leading blanks and accept a sign, so only pure digit strings pass. Ten
    // digits are enough for the largest 32-bit value, 4294967295, and also keep the 64-bit parse
    // from overflowing.
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
    // Ten digits can still exceed 32 bits: "4294967296" is refused here instead of being cut down
    // to build 0.
    if (value > 0xFFFFFFFFull)
        return false;
    build = static_cast<uint32_t>(value);
    return true;
}

// The longest 64-bit value takes 20 characters with its sign, so the 32-byte buffer also holds the
// terminator.
std::string FormatInt(int64_t value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%lld", static_cast<long long>(value));
    return text;
}
} // namespace

// Shared gate for the create, find and join requests. Zero means the request may go on; callers
// return any other value unchanged, so a refusal code must not be zero. A running session is
// reported before a missing callback, and that before a duplicate. The kind text only names the
// request in the warning.
int32_t MXPlatformServices_Matchmaking_Lan::CheckRequest(const void* callback, const void* pending,
                                                         const char* kind)
{
    if (m_pSession)
    {
        MXWarningOn(kPlatformServiceMatchmakingChannel, "Multiplayer session already in progress.");
        return MATCHMAKING_ALREADY_RUNNING;
    }
    if (!callback)
    {
        MXWarningOn(kPlatformServiceMatchmakingChannel, "No %s callback provided.", kind);
        return MATCHMAKING_NO_CALLBACK;
    }
    if (pending)
    {
        MXWarningOn(kPlatformServiceMatchmakingChannel, "%s already in progress.", kind);
        return MATCHMAKING_DUPLICATE_REQUEST;
    }
    return 0;
}

// Turns a result code into a text id, not a displayable message. The strings are literals, so the
// caller must not free them. A code without its own case falls back to the unknown error text.
const char* MXPlatformServiceMatchmaking::GetErrorTextId(int32_t code)
{
    switch (code)
    {
    case MATCHMAKING_NO_CALLBACK:
        return "str_invalid_parameters";
    case MATCHMAKING_DUPLICATE_REQUEST:
        return "str_duplicate_request";
    case MATCHMAKING_ALREADY_RUNNING:
        return "str_already_running";
    case MATCHMAKING_NO_SESSION:
        return "str_no_session_running";
    case MATCHMAKING_TIMEOUT:
        return "str_timeout";
    case MATCHMAKING_SERVICE_NOT_FOUND:
        return "str_service_not_found";
    case MATCHMAKING_NOT_IMPLEMENTED:
        return "str_error_not_implemented";
    case MATCHMAKING_SESSION_FULL:
        return "str_error_multiplayer_session_full";
    default:
        return "str_unknown_error";
    }
}

MXPlatformServices_Matchmaking_Lan::MXPlatformServices_Matchmaking_Lan(MXPlatformLanNetwork* network,
                                                                       const std::string& personaName,
                                                                       uint32_t buildNumber, uint64_t lobby)
    : m_pNetwork(network), m_ulBuildNumber(buildNumber), m_strPersonaName(personaName)
{
    m_aFoundSessions.reserve(64);
    // Listening starts before the lobby request below, so that its answer can reach OnLobbyInfo.
    m_pNetwork->AddListener(this);
    // The lobby's data lives with its owner: the record is added when the owner answers (OnLobbyInfo).
    if (lobby != 0)
    {
        // Set before the request goes out, because OnLobbyInfo drops an answer whose id differs
        // from this one.
        m_uqJoiningLobby = lobby;
        m_pNetwork->RequestLobbyInfo(lobby);
    }
}

MXPlatformServices_Matchmaking_Lan::~MXPlatformServices_Matchmaking_Lan()
{
    // The session was built with the network and this object, so it goes first, while both are
    // still in place and this object is still a listener.
    m_pSession.reset();
    m_pNetwork->RemoveListener(this);
}

// A lobby whose build text is missing, malformed or different does not match, which keeps it out
// of the found list.
bool MXPlatformServices_Matchmaking_Lan::IsOwnBuild(const tLanLobby& lobby) const
{
    uint32_t build = 0;
    return ReadBuild(lobby.GetData("ID_BUILD_NUMBER"), build) && build == m_ulBuildNumber;
}

void MXPlatformServices_Matchmaking_Lan::AppendFound(const tLanLobby& lobby, uint8_t invite)
{
    tFoundSessionInfo info;
    // The size before the push is the position the entry will get, so the index shown to the game
    // is the one JoinMultiplayerSessionAsync expects. With two entries present the new one gets
    // index 2.
    info.m_iIndex = static_cast<int32_t>(m_aFoundSessions.size());
    info.m_ulMembers = static_cast<uint32_t>(lobby.m_auqMembers.size());
    info.m_ulMemberLimit = lobby.m_ulMemberLimit;
    info.m_strName = lobby.GetData("ID_LOBBY_NAME");
    info.m_bInvite = invite;
    info.m_uqLobby = lobby.m_uqId;
    m_aFoundSessions.push_back(std::move(info));
}

void MXPlatformServices_Matchmaking_Lan::CreateSession(uint64_t lobby, bool host, uint32_t lobbyType)
{
    m_pSession = std::make_unique<MXPlatformServices_NetworkSession_Lan>(lobby, host ? 1 : 0, lobbyType,
                                                                         m_pNetwork, this);
}

void MXPlatformServices_Matchmaking_Lan::Update()
{
    if (!m_pSession)
        return;
    m_pSession->Update();
    // The leave is finished after the session's own update has returned. LeaveSession may
    // therefore be called from inside that update without deleting the object that is still
    // running. Session pointers given out earlier are invalid from here on.
    if (m_bLeavePending)
    {
        MXLogInfo("Default", "Destroying multiplayer session");
        m_pSession.reset();
        m_bLeavePending = 0;
    }
}

int32_t MXPlatformServices_Matchmaking_Lan::StartMultiplayerSessionAsync(
    int32_t visibility, uint32_t memberLimit, MXPlatformServices_Matchmaking_CreateSessionCallback* callback,
    int32_t skill)
{
    if (const int32_t refused = CheckRequest(callback, m_pCreateCallback, "CreateSession"))
        return refused;
    m_pCreateCallback = callback;
    m_iSkill = skill;
    // 0 gives a public lobby, 1 a friends-only one, and any other number a private one. The type
    // is kept because OnLobbyCreated needs it to build the session.
    m_ulLobbyType = visibility == 0   ? LAN_LOBBY_PUBLIC
                    : visibility == 1 ? LAN_LOBBY_FRIENDS_ONLY
                                      : LAN_LOBBY_PRIVATE;
    m_pNetwork->CreateLobby(static_cast<int32_t>(m_ulLobbyType), memberLimit);
    return MATCHMAKING_STARTED;
}

void MXPlatformServices_Matchmaking_Lan::CancelCreateSession(
    MXPlatformServices_Matchmaking_CreateSessionCallback* callback)
{
    // Only the callback that made the pending request can cancel it. The network request is not
    // withdrawn; the flag makes OnLobbyCreated leave the lobby once it arrives.
    if (!callback || callback != m_pCreateCallback)
        return;
    m_pCreateCallback = nullptr;
    m_bCreateCancelled = 1;
}

// Requests a new public lobby for a session that goes on running. No callback is set, since
// OnLobbyCreated hands the result straight to the session.
void MXPlatformServices_Matchmaking_Lan::CreateReplacementLobby()
{
    m_pCreateCallback = nullptr;
    m_iSkill = -1;
    m_ulLobbyType = LAN_LOBBY_PUBLIC;
    m_pNetwork->CreateLobby(LAN_LOBBY_PUBLIC, kReplacementMemberLimit);
}

void MXPlatformServices_Matchmaking_Lan::OnLobbyCreated(int32_t result, uint64_t lobby)
{
    // With a session running, the new lobby is moved into it and no second session is built. On
    // failure the session keeps the lobby it has. The lobby is marked as join-restricted, so an
    // ordinary search, which asks for "0", does not match it.
    if (m_pSession)
    {
        if (result != LAN_RESULT_OK)
            return;
        m_pNetwork->SetLobbyData(lobby, "ID_LOBBY_NAME", m_strPersonaName);
        m_pNetwork->SetLobbyData(lobby, "ID_BUILD_NUMBER", FormatInt(static_cast<int32_t>(m_ulBuildNumber)));
        m_pNetwork->SetLobbyData(lobby, "ID_JOIN_RESTRICTED", "1");
        m_pSession->SetLobby(lobby);
        return;
    }
    MXPlatformServices_Matchmaking_CreateSessionCallback* callback = m_pCreateCallback;
    if (m_bCreateCancelled)
    {
        // Nobody waits for this lobby any more: it would stay open with no game behind it.
        m_bCreateCancelled = 0;
        m_pCreateCallback = nullptr;
        if (result == LAN_RESULT_OK)
            m_pNetwork->LeaveLobby(lobby);
        return;
    }
    if (result == LAN_RESULT_OK)
    {
        // The session is built and the lobby data written before the callback runs, so the
        // callback receives a session whose lobby already carries its name, build and join state.
        CreateSession(lobby, true, m_ulLobbyType);
        m_pNetwork->SetLobbyData(lobby, "ID_LOBBY_NAME", m_strPersonaName);
        m_pNetwork->SetLobbyData(lobby, "ID_BUILD_NUMBER", FormatInt(static_cast<int32_t>(m_ulBuildNumber)));
        m_pNetwork->SetLobbyData(lobby, "ID_JOIN_RESTRICTED", "0");
        if (callback)
            callback->OnSessionCreated(m_pSession.get());
    }
    else if (callback)
    {
        // Only a lost connection and a timeout keep their own codes; other failures are reported
        // as unknown.
        callback->OnCreateSessionError(result == LAN_RESULT_NO_CONNECTION ? MATCHMAKING_SERVICE_NOT_FOUND
                                       : result == LAN_RESULT_TIMEOUT     ? MATCHMAKING_TIMEOUT
                                                                          : MATCHMAKING_UNKNOWN_ERROR);
    }
    m_pCreateCallback = nullptr;
}

int32_t MXPlatformServices_Matchmaking_Lan::FindMultiplayerSessionsAsync(
    MXPlatformMatchmaking_FindSessionsCallback* callback, int32_t skill)
{
    if (const int32_t refused = CheckRequest(callback, m_pFindCallback, "FindSession"))
        return refused;
    // Drops the results of the last search from the back but stops at an invite, so a waiting
    // invite survives a new search. For example, invite, A, B becomes just the invite, still at
    // index 0.
    while (!m_aFoundSessions.empty() && !m_aFoundSessions.back().m_bInvite)
        m_aFoundSessions.pop_back();
    m_pFindCallback = callback;
    std::vector<std::string> keys;
    callback->GetRequiredLobbyKeys(keys);
    tLanLobbyFilter filter;
    // A skill of -1 means no preference, and the search then carries no nearness key.
    if (skill != -1)
    {
        filter.m_strNearKey = "ID_SKILL";
        filter.m_iNearValue = skill;
    }
    // Each key the callback names must be present in a lobby with the value "1".
    for (const std::string& key : keys)
        filter.m_aEqual.emplace_back(key, "1");
    if (m_bRestrictedSearch)
    {
        // A restricted lobby matches only if it holds a key spelled as the local user's id with
        // the value "1".
        filter.m_aEqual.emplace_back(std::to_string(m_pNetwork->GetLocalUserId()), "1");
        filter.m_aEqual.emplace_back("ID_JOIN_RESTRICTED", "1");
    }
    else
        filter.m_aEqual.emplace_back("ID_JOIN_RESTRICTED", "0");
    m_pNetwork->RequestLobbyList(filter);
    return MATCHMAKING_STARTED;
}

int32_t MXPlatformServices_Matchmaking_Lan::FindRestrictedSessionsAsync(
    MXPlatformMatchmaking_FindSessionsCallback* callback, int32_t skill)
{
    // The flag changes the filter that the shared search builds, and OnLobbyMatchList clears it
    // when the results arrive.
    m_bRestrictedSearch = 1;
    return FindMultiplayerSessionsAsync(callback, skill);
}

void MXPlatformServices_Matchmaking_Lan::OnLobbyMatchList(uint32_t count)
{
    for (uint32_t index = 0; index < count; ++index)
    {
        // An index that yields no lobby is skipped, and so is a lobby of another build, so fewer
        // entries than count may be added.
        const tLanLobby* lobby = m_pNetwork->GetLobbyByIndex(index);
        if (lobby && IsOwnBuild(*lobby))
            AppendFound(*lobby, 0);
    }
    m_bRestrictedSearch = 0;
    // A request of the same kind started from inside the callback is refused: forgotten only afterwards.
    if (MXPlatformMatchmaking_FindSessionsCallback* callback = m_pFindCallback)
        callback->OnSessionsFound(static_cast<uint32_t>(m_aFoundSessions.size()));
    m_pFindCallback = nullptr;
}

const tFoundSessionInfo* MXPlatformServices_Matchmaking_Lan::GetFoundSession(uint32_t index)
{
    // The pointer refers into the list and is valid only until the list next changes, for instance
    // through a new search, a join or an invite.
    return index < m_aFoundSessions.size() ? &m_aFoundSessions[index] : nullptr;
}

int32_t MXPlatformServices_Matchmaking_Lan::JoinMultiplayerSessionAsync(
    uint32_t index, MXPlatformMatchmaking_JoinSessionCallback* callback)
{
    if (const int32_t refused = CheckRequest(callback, m_pJoinCallback, "JoinSession"))
        return refused;
    // An index past the found sessions would name no lobby.
    if (index >= m_aFoundSessions.size())
    {
        MXWarningOn(kPlatformServiceMatchmakingChannel, "No found session %u to join.", index);
        return MATCHMAKING_NO_CALLBACK;
    }
    // The id is copied out first, because the list is emptied below. It also lets OnLobbyEnter
    // tell this join's answer from others.
    m_uqJoiningLobby = m_aFoundSessions[index].m_uqLobby;
    m_pNetwork->JoinLobby(m_uqJoiningLobby);
    m_pJoinCallback = callback;
    m_aFoundSessions.clear();
    return MATCHMAKING_STARTED;
}

void MXPlatformServices_Matchmaking_Lan::OnLobbyEnter(uint64_t lobby, int32_t response)
{
    // Answers that no join is waiting for, or that concern another lobby, are ignored.
    // LeaveSession clears the join callback, so an answer arriving after it builds no session.
    if (!m_pJoinCallback || lobby != m_uqJoiningLobby)
        return;
    MXPlatformMatchmaking_JoinSessionCallback* callback = m_pJoinCallback;
    if (response == LAN_ENTER_SUCCESS)
    {
        if (!m_pSession)
            CreateSession(lobby, false, LAN_LOBBY_PRIVATE);
        callback->OnSessionJoined(m_pSession.get());
    }
    else
        callback->OnJoinSessionError(MATCHMAKING_UNKNOWN_ERROR);
    m_pJoinCallback = nullptr;
}

void MXPlatformServices_Matchmaking_Lan::OnLobbyInfo(uint64_t id, const tLanLobby* lobby)
{
    // While a join is waiting, the stored id belongs to that join, so a lobby description must not
    // consume it. An answer for an earlier, replaced request fails the id test.
    if (id != m_uqJoiningLobby || m_pJoinCallback)
        return;
    m_uqJoiningLobby = 0;
    if (!lobby)
    {
        MXWarningOn(kPlatformServiceMatchmakingChannel, "Lobby %llu did not answer",
                    static_cast<unsigned long long>(id));
        return;
    }
    // Emptying the list first puts the invite at the front, where HasPendingInvite looks for it.
    m_aFoundSessions.clear();
    if (!IsOwnBuild(*lobby))
        return;
    AppendFound(*lobby, 1);
    // The loop runs over a copy, so a callback may register or unregister callbacks without
    // invalidating the iteration.
    const std::vector<MXPlatformMatchmaking_GameInviteCallback*> callbacks = m_apInviteCallbacks;
    for (MXPlatformMatchmaking_GameInviteCallback* callback : callbacks)
        callback->OnGameInviteReceived();
}

void MXPlatformServices_Matchmaking_Lan::OnGameLobbyJoinRequested(uint64_t lobby)
{
    // An invite to the lobby the player is already in changes nothing; otherwise the running
    // session would be left for itself.
    if (m_pSession && m_pSession->GetSessionHandle() == lobby)
        return;
    m_aFoundSessions.clear();
    if (const tLanLobby* known = m_pNetwork->GetLobby(lobby); known && IsOwnBuild(*known))
    {
        AppendFound(*known, 1);
        const std::vector<MXPlatformMatchmaking_GameInviteCallback*> callbacks = m_apInviteCallbacks;
        for (MXPlatformMatchmaking_GameInviteCallback* callback : callbacks)
            callback->OnGameInviteReceived();
    }
    else if (!known)
    {
        // The network holds no data for this lobby yet, so the invite is announced later, from
        // OnLobbyInfo.
        m_uqJoiningLobby = lobby;
        m_pNetwork->RequestLobbyInfo(lobby);
    }
    // The current session is given up for the invite. LeaveSession keeps the stored lobby id and
    // clears the join callback, so OnLobbyInfo can still accept the awaited answer.
    if (m_pSession)
        LeaveSession();
}

int32_t MXPlatformServices_Matchmaking_Lan::InvitePlayerToGame(MXPlatform_User* user)
{
    // A session that is being left counts as none, in line with GetSession.
    if (!m_pSession || m_bLeavePending)
    {
        MXWarningOn(kPlatformServiceMatchmakingChannel, "No session in progress. Can't invite friends");
        return MATCHMAKING_NO_SESSION;
    }
    // No overlay and no friends' clients on the LAN: the lobby id ("+connect_lobby") is the invitation.
    (void)user;
    MXLogInfo("Default", "Invite with +connect_lobby %lld\n",
              static_cast<long long>(m_pSession->GetSessionHandle()));
    return MATCHMAKING_NOT_PRODUCED;
}

void MXPlatformServices_Matchmaking_Lan::SetLobbyLimit(uint32_t limit)
{
    if (!m_pSession)
    {
        MXWarningOn(kPlatformServiceMatchmakingChannel, "No session in progress. Can't change lobby limit");
        return;
    }
    m_pNetwork->SetLobbyMemberLimit(m_pSession->GetSessionHandle(), limit);
}

int32_t MXPlatformServices_Matchmaking_Lan::GetLobbyLimit()
{
    if (!m_pSession)
    {
        MXWarningOn(kPlatformServiceMatchmakingChannel, "No session in progress. Can't return lobby limit");
        return 5;
    }
    return static_cast<int32_t>(m_pNetwork->GetLobbyMemberLimit(m_pSession->GetSessionHandle()));
}

void MXPlatformServices_Matchmaking_Lan::SetJoinableRestricted(bool restricted)
{
    if (!m_pSession)
    {
        MXWarningOn(kPlatformServiceMatchmakingChannel, "No session in progress. Can't set joinable status");
        return;
    }
    m_pSession->SetJoinRestricted(restricted);
}

// Returns 0 when there is no session or it is unrestricted, 2 when the player's id is on the
// session's allow list, and 1 when the session is restricted and the player is not on it. A null
// handle or one of another type fails the cast and so gives 1 in a restricted session.
int32_t MXPlatformServices_Matchmaking_Lan::GetPlayerJoinState(MXPlatformNetworkPlayerHandle* player)
{
    if (!m_pSession || !m_pSession->IsRestricted())
        return 0;
    const auto* handle = dynamic_cast<MXPlatformServices_NetworkPlayerHandle_Lan*>(player);
    const std::vector<uint64_t>& allowed = m_pSession->GetAllowList();
    if (handle && std::find(allowed.begin(), allowed.end(), handle->m_uqId) != allowed.end())
        return 2;
    return 1;
}

MXPlatformNetworkSession* MXPlatformServices_Matchmaking_Lan::GetSession()
{
    // Hides a session that is marked for leaving, although the object lives on until the next
    // Update.
    return m_bLeavePending ? nullptr : m_pSession.get();
}

void MXPlatformServices_Matchmaking_Lan::LeaveSession()
{
    // A waiting search is forgotten even when there is no session to leave.
    m_pFindCallback = nullptr;
    if (!m_pSession)
        return;
    m_pSession->ClearSessionForLeave();
    // The session is only marked here. Until Update destroys it, CheckRequest still refuses new
    // requests as already running.
    m_bLeavePending = 1;
    m_pJoinCallback = nullptr;
}

void MXPlatformServices_Matchmaking_Lan::RegisterGameInviteCallback(
    MXPlatformMatchmaking_GameInviteCallback* callback)
{
    if (std::find(m_apInviteCallbacks.begin(), m_apInviteCallbacks.end(), callback) !=
        m_apInviteCallbacks.end())
        MXFatal("Tried to register the same callback twice.");
    m_apInviteCallbacks.push_back(callback);
    // An invite may arrive before anyone listens, for example from the lobby id given to the
    // constructor, so a late listener is told at once.
    if (HasPendingInvite())
        callback->OnGameInviteReceived();
}

void MXPlatformServices_Matchmaking_Lan::UnregisterGameInviteCallback(
    MXPlatformMatchmaking_GameInviteCallback* callback)
{
    // The last entry fills the gap, so removal does not preserve the order in which callbacks are
    // called. An unknown callback is ignored.
    const auto found = std::find(m_apInviteCallbacks.begin(), m_apInviteCallbacks.end(), callback);
    if (found == m_apInviteCallbacks.end())
        return;
    *found = m_apInviteCallbacks.back();
    m_apInviteCallbacks.pop_back();
}

bool MXPlatformServices_Matchmaking_Lan::HasPendingInvite()
{
    // Looking at the front is enough, since an invite is added only right after the list is
    // emptied and search results go behind it.
    return !m_aFoundSessions.empty() && m_aFoundSessions.front().m_bInvite;
}

// Gives the local user, the one who was invited, not the sender. The result is null without a
// pending invite or when the platform or user service is absent.
MXPlatform_User* MXPlatformServices_Matchmaking_Lan::GetInvitedUser()
{
    if (!HasPendingInvite())
        return nullptr;
    MXPlatformServices* services = MXPlatformServices::GetInstance();
    MXPlatformServiceUser* users = services ? services->GetUserService() : nullptr;
    return users ? users->GetLocalUser() : nullptr;
}

void MXPlatformServices_Matchmaking_Lan::CancelFindSessions(
    MXPlatformMatchmaking_FindSessionsCallback* callback)
{
    // Only the notification is dropped. The network still answers, and OnLobbyMatchList still adds
    // the matches to the list.
    if (callback == m_pFindCallback)
        m_pFindCallback = nullptr;
}
