// Localization string tables: one resource per language, pairs of a string id and its text. The table of
// a language is the one named "pc_" + the language's code (pc_de_de); the interface looks texts up in it
// by id through a map it fills when it selects the table.
#pragma once

#include "Foundation/MXEnumConverter.h"
#include "Foundation/MXStringUtils.h"
#include "Reflection/MXArray.h"
#include "Reflection/MXReflectedDataType.h"
#include "Reflection/MXReflectionInterface.h"
#include "ResourceTypes/MXResourceDescriptor_CoreType.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

enum tLocale : int32_t
{
    LOCALE_EN_US = 1,
    LOCALE_FR_FR = 2,
    LOCALE_IT_IT = 3,
    LOCALE_DE_DE = 4,
    LOCALE_ES_ES = 5,
    LOCALE_PL_PL = 6,
    LOCALE_RU_RU = 7,
    LOCALE_JA_JA = 8,
    LOCALE_ZH_CN = 9,
    LOCALE_PT_BR = 10,
    LOCALE_PT_PT = 11,
    LOCALE_TR_TR = 12,
    LOCALE_ZH_CNT = 13,
    LOCALE_NL_NL = 14,
};

template <> struct MXEnumDeclaration<tLocale>
{
    static constexpr int32_t kCount = 15;
    static void Declare(MXEnumConverterBase& table);
};

// The code of a language in table names ("de_de"); "en_us" for a value without one.
const char* MXGetLocaleCode(tLocale locale);

class MXProjectData_Core_Raw_i18nStringTable_Entry
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_i18nStringTable_Entry)

    std::string m_strStringId;
    std::string m_strLocalizedString; // UTF-8, may hold line breaks
};

class MXProjectData_Core_Raw_i18nStringTable : public MXXRefObject<MXProjectData_Core_Raw_i18nStringTable>
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_i18nStringTable)

    MXProjectData_Core_Raw_i18nStringTable() = default;
    ~MXProjectData_Core_Raw_i18nStringTable() override;
    MXProjectData_Core_Raw_i18nStringTable(const MXProjectData_Core_Raw_i18nStringTable&) = delete;
    MXProjectData_Core_Raw_i18nStringTable& operator=(const MXProjectData_Core_Raw_i18nStringTable&) = delete;

    // The registered table named "pc_" + the language's code, or null.
    static MXProjectData_Core_Raw_i18nStringTable* FindForLocale(tLocale locale);

    // Maps every entry's id to it when the map is empty; a later entry with an id replaces an earlier one.
    void FillLookupMap();
    // The text of the id (spaces and tabs at both ends ignored), or null when the map lacks it.
    const std::string* FindText(std::string_view id) const;
    bool IsLookupMapEmpty() const { return m_LookupMap.empty(); }

    std::string m_strName;
    tLocale m_eLocale = LOCALE_EN_US;
    MXArray<MXProjectData_Core_Raw_i18nStringTable_Entry*> m_apEntries; // owned, in file order

private:
    std::unordered_map<std::string, MXProjectData_Core_Raw_i18nStringTable_Entry*, MXStringHash,
                       std::equal_to<>>
        m_LookupMap;
};

// Selects the table of a language and looks texts up in it: what the interface's localisation relies on.
class MXi18nLookup
{
public:
    // False when the language has no table: no table is selected then, and the language stays.
    bool SetLanguage(tLocale locale);
    tLocale GetLanguage() const { return m_eLanguage; }
    // The text of the id; the id itself when it has none. Before any language was set, English is
    // selected first.
    std::string Translate(const char* id);

private:
    tLocale m_eLanguage = static_cast<tLocale>(0);
    MXProjectData_Core_Raw_i18nStringTable* m_pTable = nullptr; // not owned
};

MX_DECLARE_CORE_RESOURCE_TYPE(MXResourceDescriptor_Core_i18nStringTable,
                              MXResourcePlugin_Core_i18nStringTable)
