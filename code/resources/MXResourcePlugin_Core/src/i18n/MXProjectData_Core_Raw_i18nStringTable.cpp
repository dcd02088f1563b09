/*
 * Holds the localized string tables and answers text lookups by string id. A language maps to a
 * resource name through the locale table, that name finds the string table, and a map from id to
 * entry is filled once before lookups use it. MXi18nLookup keeps the current table and language
 * and hands back the id itself where no text is found. The table owns its entries, while the map
 * merely points at them.
 */
#include "i18n/MXProjectData_Core_Raw_i18nStringTable.h"

#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"

#include <iterator>

namespace
{
// One row per language: the mixed-case name serves the enum converter, the lower-case code serves
// resource names.
struct tLocaleName
{
    tLocale m_eLocale;
    const char* m_szName;
    const char* m_szCode;
};
constexpr tLocaleName kLocales[] = {
    {LOCALE_EN_US, "en_US", "en_us"},    {LOCALE_FR_FR, "fr_FR", "fr_fr"}, {LOCALE_IT_IT, "it_IT", "it_it"},
    {LOCALE_DE_DE, "de_DE", "de_de"},    {LOCALE_ES_ES, "es_ES", "es_es"}, {LOCALE_PL_PL, "pl_PL", "pl_pl"},
    {LOCALE_RU_RU, "ru_RU", "ru_ru"},    {LOCALE_JA_JA, "ja_JA", "ja_ja"}, {LOCALE_ZH_CN, "zh_CN", "zh_cn"},
    {LOCALE_PT_BR, "pt_BR", "pt_br"},    {LOCALE_PT_PT, "pt_PT", "pt_pt"}, {LOCALE_TR_TR, "tr_TR", "tr_tr"},
    {LOCALE_ZH_CNT, "zh_CNT", "zh_cnt"}, {LOCALE_NL_NL, "nl_NL", "nl_nl"},
};
// Fourteen rows plus one must equal the enum's count, so a language added to the enum without a
// row here stops the build.
static_assert(std::size(kLocales) + 1 == MXEnumDeclaration<tLocale>::kCount, "one name per language");

constexpr bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}
} // namespace

void MXEnumDeclaration<tLocale>::Declare(MXEnumConverterBase& table)
{
    for (const tLocaleName& locale : kLocales)
        table.AddString(static_cast<uint32_t>(locale.m_eLocale), locale.m_szName);
}

const char* MXGetLocaleCode(tLocale locale)
{
    for (const tLocaleName& entry : kLocales)
        if (entry.m_eLocale == locale)
            return entry.m_szCode;
    // A value without a row falls back to English instead of returning null, so callers can append
    // the result directly.
    return "en_us";
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_i18nStringTable_Entry, declaration)
{
    declaration.TypeAttribute<MXAttribute_ReadOnly>();
    MX_MEMBER(declaration, m_strStringId).With<MXAttribute_DisplayNameFromMember>("Entry: %s");
    MX_MEMBER(declaration, m_strLocalizedString).With<MXAttribute_MultilineTextboxEditor>();
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_i18nStringTable, declaration)
{
    declaration.TypeAttribute<MXAttribute_Icon>("icon_i8n");
    declaration.XRefKeys();
    declaration.TypeAttribute<MXAttribute_ReadOnly>();
    MX_MEMBER(declaration, m_eLocale);
    MX_MEMBER(declaration, m_apEntries);
}

MXProjectData_Core_Raw_i18nStringTable::~MXProjectData_Core_Raw_i18nStringTable()
{
    // The map points at the entries deleted next, so it is emptied first.
    m_LookupMap.clear();
    for (MXProjectData_Core_Raw_i18nStringTable_Entry* entry : m_apEntries)
        delete entry;
    m_apEntries.clear();
}

MXProjectData_Core_Raw_i18nStringTable* MXProjectData_Core_Raw_i18nStringTable::FindForLocale(tLocale locale)
{
    // LOCALE_FR_FR becomes "pc_fr_fr". The table has to be registered under exactly that name.
    const std::string name = std::string("pc_") + MXGetLocaleCode(locale);
    return FindByName(name.c_str());
}

// Fills the map once: a map with content is left alone, so entries added afterwards are not picked
// up. Null entries are skipped, and if an id occurs twice the later entry wins.
void MXProjectData_Core_Raw_i18nStringTable::FillLookupMap()
{
    if (!m_LookupMap.empty())
        return;
    for (MXProjectData_Core_Raw_i18nStringTable_Entry* entry : m_apEntries)
        if (entry)
            m_LookupMap.insert_or_assign(entry->m_strStringId, entry);
}

// Ignores spaces and tabs around the id, so " MENU_OK\t" finds "MENU_OK". Only the view shrinks;
// the caller's string is untouched. Null means not found, which is also the answer before
// FillLookupMap has run. The returned pointer refers to the entry's own string and is valid only
// as long as the table lives.
const std::string* MXProjectData_Core_Raw_i18nStringTable::FindText(std::string_view id) const
{
    while (!id.empty() && IsBlank(id.front()))
        id.remove_prefix(1);
    while (!id.empty() && IsBlank(id.back()))
        id.remove_suffix(1);
    const auto found = m_LookupMap.find(id);
    return found == m_LookupMap.end() ? nullptr : &found->second->m_strLocalizedString;
}

bool MXi18nLookup::SetLanguage(tLocale locale)
{
    if (locale == m_eLanguage)
        return true;
    m_pTable = MXProjectData_Core_Raw_i18nStringTable::FindForLocale(locale);
    if (!m_pTable)
        return false;
    // FindText reads only the map, so it has to be filled before the table is used for lookups.
    m_pTable->FillLookupMap();
    m_eLanguage = locale;
    return true;
}

// Returns a copy, so the result outlives the table. A null id gives an empty string.
std::string MXi18nLookup::Translate(const char* id)
{
    if (!id)
        return {};
    if (!m_pTable && !SetLanguage(LOCALE_EN_US))
        return id;
    const std::string* text = m_pTable->FindText(id);
    // An unknown id comes back as it was passed, with any blanks around it, since FindText trims
    // only its own view.
    return text ? *text : std::string(id);
}

MX_IMPLEMENT_TYPE(MXResourcePlugin_Core_i18nStringTable, MXResource)

namespace
{
// Type name, short name, import folder, then per render API, payload, cooked, raw load priority, static,
// critical, start-up import, payload at start-up.
constexpr tCoreTypeSettings kStringTable = {
    "LocalizationStringTable", "i18n", nullptr, false, false, false, 1, true, false, false, true};
} // namespace

MXResourceDescriptor_Core_i18nStringTable* MXResourceDescriptor_Core_i18nStringTable::GetInstance()
{
    static MXResourceDescriptor_Core_i18nStringTable s_Instance;
    return &s_Instance;
}

MXResourceDescriptor_Core_i18nStringTable::MXResourceDescriptor_Core_i18nStringTable()
    : MXResourceDescriptor_CoreType(kStringTable)
{
    // The raw type can be requested only once the reflection interface exists.
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
    m_pRawDataType = MXProjectData_Core_Raw_i18nStringTable::GetReflectedDataType();
}
