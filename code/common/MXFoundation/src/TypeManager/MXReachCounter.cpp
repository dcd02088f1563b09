#include "TypeManager/MXReachCounter.h"

#include "Foundation/MXError.h"

#include <atomic>
#include <cstddef>
#include <map>
#include <mutex>
#include <utility>

namespace
{
// Far more slots than the program has types (a few thousand class and reflected records together): probes
// stay short, and a full table only stops counting new records.
constexpr size_t kSlotCount = 16384;

struct tSlot
{
    std::atomic<const void*> m_pKey{nullptr};
    std::atomic<uint32_t> m_ulCount{0};
};

tSlot* Slots()
{
    // Zero-initialised static storage: usable from static initialisers of other modules.
    static tSlot s_aSlots[kSlotCount];
    return s_aSlots;
}

size_t HashOf(const void* key)
{
    auto value = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key));
    value ^= value >> 33;
    value *= 0xff51afd7ed558ccdull;
    value ^= value >> 33;
    return static_cast<size_t>(value) & (kSlotCount - 1);
}

// The record's slot, claimed on its first bump when `claim` is set; null when absent (or the table is full).
tSlot* Find(const void* key, bool claim)
{
    tSlot* slots = Slots();
    size_t index = HashOf(key);
    for (size_t probe = 0; probe < kSlotCount; ++probe, index = (index + 1) & (kSlotCount - 1))
    {
        const void* held = slots[index].m_pKey.load(std::memory_order_acquire);
        if (held == key)
            return &slots[index];
        if (held)
            continue;
        if (!claim)
            return nullptr;
        const void* expected = nullptr;
        if (slots[index].m_pKey.compare_exchange_strong(expected, key, std::memory_order_acq_rel) ||
            expected == key)
            return &slots[index];
    }
    return nullptr;
}

std::mutex& NamesLock()
{
    static std::mutex s_Lock;
    return s_Lock;
}

std::map<std::pair<std::string, std::string>, uint32_t>& Names()
{
    static std::map<std::pair<std::string, std::string>, uint32_t> s_Names;
    return s_Names;
}
} // namespace

void MXCountReached(const void* typeRecord)
{
    if (!typeRecord)
        return;
    if (tSlot* slot = Find(typeRecord, true))
        slot->m_ulCount.fetch_add(1, std::memory_order_relaxed);
    else
    {
        static std::atomic<bool> s_bWarned{false};
        if (!s_bWarned.exchange(true))
            MXWarning("The reach counters are full: types first reached from now on are not counted");
    }
}

uint32_t MXGetReachedCount(const void* typeRecord)
{
    const tSlot* slot = typeRecord ? Find(typeRecord, false) : nullptr;
    return slot ? slot->m_ulCount.load(std::memory_order_relaxed) : 0;
}

void MXCountReachedName(const char* kind, const char* name)
{
    std::lock_guard lock(NamesLock());
    ++Names()[{kind ? kind : "", name ? name : ""}];
}

std::vector<tMXReachedName> MXGetReachedNames()
{
    std::lock_guard lock(NamesLock());
    std::vector<tMXReachedName> out;
    out.reserve(Names().size());
    for (const auto& [key, count] : Names())
        out.push_back({key.first, key.second, count});
    return out;
}
