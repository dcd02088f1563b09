// Bytes of the LAN lobby protocol, little-endian. The reader is given another machine's bytes: every read
// checks what is left, and counts are capped by it.
#pragma once

#include "Platform/MXPlatformLanNetwork.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

constexpr uint32_t kMaxMembers = 64;
constexpr uint32_t kMaxDataPairs = 64;
constexpr size_t kMaxKeyLength = 255;
constexpr size_t kMaxValueLength = 8192;
constexpr uint32_t kQueryMagic = 0x514C564Bu; // "KVLQ"
constexpr uint32_t kReplyMagic = 0x524C564Bu; // "KVLR"
constexpr uint8_t kProtocolVersion = 1;

// The first byte of a message on the lobby channel.
enum eLobbyMessage : uint8_t
{
    LOBBY_JOIN = 1,
    LOBBY_ENTER = 2,
    LOBBY_MEMBER = 3,
    LOBBY_STATE = 4,
    LOBBY_LEAVE = 5,
};

struct tLanMember
{
    uint64_t m_uqId = 0;
    uint64_t m_uqAddress = 0; // (IPv4 << 16) | port; 0 for the local user
};

class MXLanWriter
{
public:
    template <typename T> void Put(T value)
    {
        for (size_t i = 0; i < sizeof(T); ++i)
            m_aBytes.push_back(static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i)));
    }
    void PutString(const std::string& text)
    {
        Put<uint16_t>(static_cast<uint16_t>(text.size()));
        m_aBytes.insert(m_aBytes.end(), text.begin(), text.end());
    }
    std::vector<uint8_t> m_aBytes;
};

class MXLanReader
{
public:
    MXLanReader(const uint8_t* data, size_t size) : m_pData(data), m_Size(size) {}

    template <typename T> bool Get(T& value)
    {
        if (m_Size - m_Offset < sizeof(T))
            return Fail();
        uint64_t bits = 0;
        for (size_t i = 0; i < sizeof(T); ++i)
            bits |= uint64_t(m_pData[m_Offset + i]) << (8 * i);
        m_Offset += sizeof(T);
        value = static_cast<T>(bits);
        return true;
    }
    bool GetString(std::string& text, size_t maxLength)
    {
        uint16_t length = 0;
        if (!Get(length) || length > maxLength || m_Size - m_Offset < length)
            return Fail();
        text.assign(reinterpret_cast<const char*>(m_pData + m_Offset), length);
        m_Offset += length;
        return true;
    }
    // A count of records of at least `recordSize` bytes each, no more than the bytes left can hold.
    bool GetCount(uint32_t& count, size_t recordSize, uint32_t maxCount)
    {
        if (!Get(count) || count > maxCount || count > (m_Size - m_Offset) / recordSize)
            return Fail();
        return true;
    }
    bool IsGood() const { return m_bGood; }
    bool AtEnd() const { return m_Offset == m_Size; }

private:
    bool Fail()
    {
        m_bGood = false;
        m_Offset = m_Size;
        return false;
    }
    const uint8_t* m_pData;
    size_t m_Size;
    size_t m_Offset = 0;
    bool m_bGood = true;
};

// A lobby's id, owner, limit, type, members (with the addresses the owner sees them at, when `members` is
// given) and data.
void WriteLobby(MXLanWriter& out, const tLanLobby& lobby, const std::vector<tLanMember>* members);
// False for anything that is not a whole lobby within the limits: no member twice, counts the bytes can hold.
bool ReadLobby(MXLanReader& in, tLanLobby& lobby, std::vector<tLanMember>* members);
