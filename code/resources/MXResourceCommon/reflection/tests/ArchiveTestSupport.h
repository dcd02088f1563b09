// Helpers for tests that read graphs back: freeing what a read handed out, and reading the tables of an
// archive so a test can rewrite or damage exactly one field.
#pragma once

#include "IO/MXIOStream_Memory.h"
#include "IO/MXIOStream_MemoryDynamic.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionInterface.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace archive_test
{
inline MXReflectionInterface* Reflection()
{
    // Each test may run alone in its process, before any declaration has created the system.
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
    return MXReflectionInterface::GetInstance();
}

// The test classes own nothing through their pointers: this frees the root and every object reached
// through an owned pointer (neither cross-reference nor not-owned) once, leaving embedded objects to their
// owners and `keep` alone.
inline void DestroyGraph(void* root, MXReflectedDataType* type, const std::set<const void*>& keep = {})
{
    if (!root)
        return;
    std::vector<std::pair<void*, MXReflectedDataType*>> work{{root, type}};
    std::vector<std::pair<void*, MXReflectedDataType*>> heap{{root, type}};
    std::set<const void*> seen{root};
    std::set<const void*> embedded;
    while (!work.empty())
    {
        auto [object, objectType] = work.back();
        work.pop_back();
        for (const MXReflectedPrimitive* member : objectType->GetMembers())
        {
            std::byte* address = member->GetAddress(object);
            const bool owned = !member->HasAttribute<MXAttribute_XRef>() &&
                               !member->HasAttribute<MXAttribute_MemberDataNotOwned>();
            auto visitOwned = [&](void* target, MXReflectedDataType* targetType)
            {
                if (target && targetType && !keep.count(target) && seen.insert(target).second)
                {
                    heap.emplace_back(target, targetType);
                    work.emplace_back(target, targetType);
                }
            };
            if (member->m_eType == REFLECTED_NESTED && member->m_pPointerType)
            {
                embedded.insert(address);
                work.emplace_back(address, member->m_pPointerType);
            }
            else if (member->m_eType == REFLECTED_ARRAY && member->m_eChildType == REFLECTED_NESTED)
            {
                auto& array = *reinterpret_cast<MXArrayBase*>(address);
                for (std::size_t i = 0; i < array.GetCount(); ++i)
                {
                    embedded.insert(array.GetElement(i));
                    work.emplace_back(array.GetElement(i), member->m_pPointerType);
                }
            }
            else if (member->m_eType == REFLECTED_POINTER && owned)
                visitOwned(*reinterpret_cast<void**>(address), member->GetPointerType(object));
            else if (member->m_eType == REFLECTED_POINTER_ARRAY && owned)
            {
                auto& array = *reinterpret_cast<MXArrayBase*>(address);
                for (std::size_t i = 0; i < array.GetCount(); ++i)
                    visitOwned(*static_cast<void**>(array.GetElement(i)), member->m_pPointerType);
            }
        }
    }
    for (auto& [object, objectType] : heap)
    {
        if (!embedded.count(object))
            objectType->GetObjectConstructor()->Destroy(object);
    }
}

inline std::vector<uint8_t> Write(const void* object, MXReflectedDataType* type)
{
    MXIOStream_MemoryDynamic stream;
    Reflection()->Serialize(&stream, object, type, nullptr, true);
    std::vector<uint8_t> bytes(static_cast<std::size_t>(stream.GetSize()));
    stream.Seek(0);
    stream.Read(bytes.data(), bytes.size());
    return bytes;
}

inline void* Read(std::vector<uint8_t> bytes, MXReflectedDataType** type = nullptr, bool regenerate = false,
                  bool resolveNow = true)
{
    uint8_t empty = 0;
    MXIOStream_Memory stream(bytes.empty() ? &empty : bytes.data(), bytes.size());
    return Reflection()->Deserialize(&stream, type, true, regenerate, resolveNow);
}

// As the saves are read: an archive giving an object two owners is refused.
inline void* ReadOwnedGraph(std::vector<uint8_t> bytes, MXReflectedDataType** type = nullptr)
{
    uint8_t empty = 0;
    MXIOStream_Memory stream(bytes.empty() ? &empty : bytes.data(), bytes.size());
    return Reflection()->DeserializeOwnedGraph(&stream, type);
}

template <typename T> T Get(const std::vector<uint8_t>& bytes, std::size_t at)
{
    T value;
    std::memcpy(&value, bytes.data() + at, sizeof(T));
    return value;
}

template <typename T> void Set(std::vector<uint8_t>& bytes, std::size_t at, T value)
{
    std::memcpy(bytes.data() + at, &value, sizeof(T));
}

// Where the fields of a version 2 archive are.
struct tLayout
{
    uint64_t m_uqTableOffset = 0;
    uint32_t m_ulObjects = 0;
    std::size_t m_StartsAt = 0; // first u64 start
    std::size_t m_SizesAt = 0;  // first u64 size
    std::size_t m_TypeTableAt = 0;
    std::size_t m_XRefTableAt = 0;

    uint64_t Start(const std::vector<uint8_t>& bytes, uint32_t index) const
    {
        return Get<uint64_t>(bytes, m_StartsAt + index * 8u);
    }
    uint32_t TypeIdOf(const std::vector<uint8_t>& bytes, uint32_t index) const
    {
        return Get<uint32_t>(bytes, static_cast<std::size_t>(Start(bytes, index)));
    }
};

inline tLayout ReadLayout(const std::vector<uint8_t>& bytes)
{
    tLayout layout;
    layout.m_uqTableOffset = Get<uint64_t>(bytes, 16);
    std::size_t at = static_cast<std::size_t>(layout.m_uqTableOffset);
    layout.m_ulObjects = Get<uint32_t>(bytes, at);
    layout.m_StartsAt = at + 4;
    layout.m_SizesAt = layout.m_StartsAt + layout.m_ulObjects * 8u;
    layout.m_TypeTableAt = layout.m_SizesAt + layout.m_ulObjects * 8u;
    layout.m_XRefTableAt = layout.m_TypeTableAt + 4 + Get<uint32_t>(bytes, layout.m_TypeTableAt) * 8u;
    return layout;
}

// A stream over bytes the test holds that is not a memory stream (so readers cannot use its buffer in
// place) and counts the bytes it hands out.
class tCountingStream : public MXIOStream
{
public:
    explicit tCountingStream(std::vector<uint8_t> bytes) : m_aBytes(std::move(bytes)) {}
    bool Open(const char*, int32_t) override { return true; }
    void Close() override {}
    bool IsEOF() override { return m_uqPosition >= m_aBytes.size(); }
    void Seek(uint64_t position) override { m_uqPosition = position; }
    int64_t Read(void* buffer, uint64_t length) override
    {
        const uint64_t count =
            m_uqPosition < m_aBytes.size() ? std::min<uint64_t>(length, m_aBytes.size() - m_uqPosition) : 0;
        if (count)
            std::memcpy(buffer, m_aBytes.data() + m_uqPosition, count);
        m_uqPosition += count;
        m_uqBytesRead += count;
        return int64_t(count);
    }
    int64_t Write(const void*, uint64_t) override { return 0; }
    int64_t GetSize() override { return int64_t(m_aBytes.size()); }
    int64_t Tell() override { return int64_t(m_uqPosition); }
    std::string GetName() override { return "counting"; }

    uint64_t m_uqBytesRead = 0;

private:
    std::vector<uint8_t> m_aBytes;
    uint64_t m_uqPosition = 0;
};

// Every occurrence of `from` replaced by `to` (same length): how a test stores a type under another name.
inline void RenameInPlace(std::vector<uint8_t>& bytes, const std::string& from, const std::string& to)
{
    for (std::size_t i = 0; i + from.size() <= bytes.size(); ++i)
    {
        if (std::memcmp(bytes.data() + i, from.data(), from.size()) == 0)
            std::memcpy(bytes.data() + i, to.data(), to.size());
    }
}
} // namespace archive_test
