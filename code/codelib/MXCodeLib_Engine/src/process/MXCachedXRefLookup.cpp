/*
 * Turns an enum value into the cross-referenced object named like it, resolving a whole table once
 * per table and type and answering later calls from that list.
 */
#include "process/MXCachedXRefLookup.h"

#include "Foundation/MXEnumConverter.h"
#include "Reflection/MXReflectionInterface.h"

void* MXCachedXRefLookup::Lookup(const MXEnumConverterBase* enumTable, MXReflectedDataType* type,
                                 uint32_t index)
{
    auto [entry, inserted] = m_Entries.try_emplace({enumTable, type});
    std::vector<void*>& objects = entry->second;
    if (inserted)
    {
        MXReflectionInterface* reflection = MXReflectionInterface::GetInstance();
        const uint32_t count = static_cast<uint32_t>(enumTable->GetCount());
        objects.resize(count);
        for (uint32_t value = 0; value < count; ++value)
        {
            const char* name = enumTable->GetString(value);
            // A value without a string is searched as "[ERROR]" rather than skipped, so each
            // object stays at its value's index.
            objects[value] = reflection->FindXRefObjectByName(name ? name : "[ERROR]", type);
        }
    }
    if (index >= objects.size())
    {
        MXWarning("Enum value %u is outside the %u values of its table", index,
                  static_cast<uint32_t>(objects.size()));
        return nullptr;
    }
    return objects[index];
}
