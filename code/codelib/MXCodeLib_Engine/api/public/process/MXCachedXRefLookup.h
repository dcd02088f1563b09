// Enum value -> the cross-referenced object named like the value. The first lookup of an (enum, type)
// pair resolves every name of the enum once; later lookups index the cached array, so objects created
// afterwards are not seen until Clear (the game-logic process clears on attach and detach). Does not own
// the objects. Process-wide, created on first use; main thread only.
#pragma once

#include "Foundation/MXAutoSingleton_ProcessShared.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

class MXEnumConverterBase;
class MXReflectedDataType;

class MXCachedXRefLookup : public MXSingleton_ProcessShared<MXCachedXRefLookup>
{
public:
    static constexpr const char* kCellTypeKey = "MXCachedXRefLookup";
    static constexpr const char* kCellGroupKey = "instance";

    ~MXCachedXRefLookup() override { Clear(); }

    // The object of the type named like the enum value; null when none has the name, or (with a
    // warning) when the index is not a value of the enum.
    void* Lookup(const MXEnumConverterBase* enumTable, MXReflectedDataType* type, uint32_t index);
    void Clear()
    {
        m_Entries.clear();
        s_uiGeneration.fetch_add(1, std::memory_order_relaxed);
    }
    // Changes with every Clear (and so when the instance goes): a caller that keeps resolved objects of
    // its own, to read them by pointer, refills them when this differs from what it saw.
    static uint32_t GetGeneration() { return s_uiGeneration.load(std::memory_order_relaxed); }

private:
    static inline std::atomic<uint32_t> s_uiGeneration{0};
    // Ordered by the table's address, then the type's.
    std::map<std::pair<const MXEnumConverterBase*, MXReflectedDataType*>, std::vector<void*>> m_Entries;
};
