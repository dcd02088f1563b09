// Arbitrary bytes as another machine's lobby traffic: a discovery answer and each message of the lobby
// channel, read the way the LAN network reads them. Every input is taken or dropped; nothing crashes, reads
// past the bytes or grows without bound.
#include "Lan/MXPlatformLanWire.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
void CheckLobby(const tLanLobby& lobby, const std::vector<tLanMember>& members, bool withMembers)
{
    if (lobby.m_auqMembers.size() > kMaxMembers || lobby.m_aData.size() > kMaxDataPairs ||
        (withMembers && members.size() != lobby.m_auqMembers.size()))
        std::abort();
    // What was taken is written back the same.
    MXLanWriter out;
    WriteLobby(out, lobby, withMembers ? &members : nullptr);
    MXLanReader again(out.m_aBytes.data(), out.m_aBytes.size());
    tLanLobby copy;
    std::vector<tLanMember> copyMembers;
    if (!ReadLobby(again, copy, withMembers ? &copyMembers : nullptr) || !again.AtEnd() ||
        copy.m_auqMembers != lobby.m_auqMembers || copy.m_aData != lobby.m_aData)
        std::abort();
}

void ReadDiscoveryAnswer(const uint8_t* data, size_t size)
{
    MXLanReader in(data, size);
    uint32_t magic = 0, nonce = 0;
    uint8_t version = 0;
    tLanLobby lobby;
    std::vector<tLanMember> none;
    if (in.Get(magic) && in.Get(version) && in.Get(nonce) && ReadLobby(in, lobby, nullptr) && in.AtEnd())
        CheckLobby(lobby, none, false);
}

void ReadLobbyMessage(const uint8_t* data, size_t size)
{
    MXLanReader in(data, size);
    uint8_t kind = 0;
    if (!in.Get(kind))
        return;
    uint64_t lobby = 0, user = 0, address = 0;
    int32_t response = 0;
    uint32_t change = 0;
    tLanLobby state;
    std::vector<tLanMember> members;
    switch (kind)
    {
    case LOBBY_JOIN:
        (void)(in.Get(lobby) && in.Get(user) && in.AtEnd());
        break;
    case LOBBY_ENTER:
        if (in.Get(lobby) && in.Get(response) && ReadLobby(in, state, &members) && in.AtEnd())
            CheckLobby(state, members, true);
        break;
    case LOBBY_MEMBER:
        (void)(in.Get(lobby) && in.Get(user) && in.Get(change) && in.Get(address) && in.AtEnd());
        break;
    case LOBBY_STATE:
        if (ReadLobby(in, state, nullptr) && in.AtEnd())
            CheckLobby(state, members, false);
        break;
    case LOBBY_LEAVE:
        (void)(in.Get(lobby) && in.AtEnd());
        break;
    default:
        break;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ReadDiscoveryAnswer(data, size);
    ReadLobbyMessage(data, size);
    return 0;
}
