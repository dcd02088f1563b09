/*
 * Writes a lobby as a flat run of little-endian fields and reads such a run back, so the two
 * functions must keep the same field order. Records follow their own count, and the reader checks
 * each count against the bytes left before it loops.
 */
#include "MXPlatformLanWire.h"

#include <algorithm>

void WriteLobby(MXLanWriter& out, const tLanLobby& lobby, const std::vector<tLanMember>* members)
{
    out.Put<uint64_t>(lobby.m_uqId);
    out.Put<uint64_t>(lobby.m_uqOwner);
    out.Put<uint32_t>(lobby.m_ulMemberLimit);
    out.Put<int32_t>(lobby.m_iType);
    out.Put<uint32_t>(static_cast<uint32_t>(lobby.m_auqMembers.size()));
    for (const uint64_t id : lobby.m_auqMembers)
    {
        out.Put<uint64_t>(id);
        uint64_t address = 0;
        if (members)
        {
            // A member missing from the list is written with address 0.
            for (const tLanMember& member : *members)
            {
                if (member.m_uqId == id)
                    address = member.m_uqAddress;
            }
        }
        out.Put<uint64_t>(address);
    }
    out.Put<uint32_t>(static_cast<uint32_t>(lobby.m_aData.size()));
    for (const auto& [key, value] : lobby.m_aData)
    {
        out.PutString(key);
        out.PutString(value);
    }
}

// On false the lobby may be half filled, and `members` is appended to without being cleared, so
// callers should drop both.
bool ReadLobby(MXLanReader& in, tLanLobby& lobby, std::vector<tLanMember>* members)
{
    uint32_t count = 0;
    // An id and an address take 16 bytes, so 48 bytes left allow at most 3 members.
    if (!in.Get(lobby.m_uqId) || !in.Get(lobby.m_uqOwner) || !in.Get(lobby.m_ulMemberLimit) ||
        !in.Get(lobby.m_iType) || !in.GetCount(count, 16, kMaxMembers))
        return false;
    lobby.m_auqMembers.clear();
    for (uint32_t i = 0; i < count; ++i)
    {
        tLanMember member;
        if (!in.Get(member.m_uqId) || !in.Get(member.m_uqAddress))
            return false;
        if (std::find(lobby.m_auqMembers.begin(), lobby.m_auqMembers.end(), member.m_uqId) !=
            lobby.m_auqMembers.end())
            return false;
        lobby.m_auqMembers.push_back(member.m_uqId);
        if (members)
            members->push_back(member);
    }
    // Two empty strings still take two 16-bit lengths, hence 4 bytes per pair.
    if (!in.GetCount(count, 4, kMaxDataPairs))
        return false;
    lobby.m_aData.clear();
    for (uint32_t i = 0; i < count; ++i)
    {
        std::string key, value;
        if (!in.GetString(key, kMaxKeyLength) || !in.GetString(value, kMaxValueLength))
            return false;
        lobby.m_aData[key] = value;
    }
    return in.IsGood();
}
