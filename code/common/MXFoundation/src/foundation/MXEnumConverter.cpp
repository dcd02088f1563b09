/*
 * Maps enum values to names and back through a table indexed by value. The constructor sizes the
 * table, AddString fills it, and FinishDeclarations closes it and checks that nothing was left
 * out; lookups belong after that.
 */
#include "Foundation/MXEnumConverter.h"

#include "Foundation/MXError.h"

#include <algorithm>
#include <cstring>

MXEnumConverterBase::MXEnumConverterBase(int32_t count)
{
    MXCheck(count >= 0, "Enum table with negative count %i", count);
    m_iCount = count;
    // One entry more than there are values: a count of 3 gives indices 0 to 3, the last being the
    // closing entry.
    m_apNames.assign(static_cast<std::size_t>(count) + 1, nullptr);
}

void MXEnumConverterBase::AddString(uint32_t index, const char* name)
{
    MXCheck(index < m_apNames.size(), "Enum value %u (%s) outside the table of %i values", index, name,
            m_iCount);
    const char*& entry = m_apNames[index];
    // Redeclaring count - 1 is let through as well as 0: the closing entry is count, not count - 1.
    if (entry && index != 0 && static_cast<int64_t>(index) != static_cast<int64_t>(m_iCount) - 1)
        MXFatal("String %i (%s) already defined as %s", static_cast<int>(index), name, entry);
    entry = name;
    ++m_iDeclarations;
}

void MXEnumConverterBase::FinishDeclarations(const std::source_location& location)
{
    // With a count of 3 and only 1 and 2 named, the two fillers bring the declarations to 4, which
    // is m_iCount + 1.
    if (!m_apNames.front())
        AddString(0, "[NONE]");
    if (!m_apNames.back())
        AddString(static_cast<uint32_t>(m_iCount), "[NONE]");
    // The count alone lets a value go unnamed when value 0 or count - 1 was named twice.
    const bool allNamed = std::find(m_apNames.begin(), m_apNames.end(), nullptr) == m_apNames.end();
    if (m_iDeclarations != m_iCount + 1 || !allNamed)
        MXFatal(MXSourceFormat("Failed to declare all strings in enum table", location));
}

const char* MXEnumConverterBase::GetString(uint32_t value) const
{
    return value < m_apNames.size() ? m_apNames[value] : "[ERROR]";
}

bool MXEnumConverterBase::GetValue(const char* name, uint32_t& value) const
{
    if (!name)
        return false;
    // The first match wins, so "[NONE]" used for both ends gives 0. On failure value is left
    // untouched.
    for (std::size_t i = 0; i < m_apNames.size(); ++i)
    {
        if (m_apNames[i] && std::strcmp(m_apNames[i], name) == 0)
        {
            value = static_cast<uint32_t>(i);
            return true;
        }
    }
    return false;
}
