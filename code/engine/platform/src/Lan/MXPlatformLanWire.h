// Bytes of the LAN lobby protocol, little-endian. The reader is given another machine's bytes: every read
// checks what is left, and counts are capped by it.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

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
