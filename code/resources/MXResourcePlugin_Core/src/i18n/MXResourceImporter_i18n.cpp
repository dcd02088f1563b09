#include "i18n/MXResourceImporter_i18n.h"

#include "IO/MXIOStream.h"
#include "ResourceSystem/MXResource.h"
#include "i18n/MXProjectData_Core_Raw_i18nStringTable.h"

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// First match wins: "zh_cnt" must come before "zh_cn", which it contains.
constexpr struct
{
    const char* m_szCode;
    tLocale m_eLocale;
} kNameCodes[] = {
    {"en_us", LOCALE_EN_US}, {"fr_fr", LOCALE_FR_FR},   {"it_it", LOCALE_IT_IT}, {"de_de", LOCALE_DE_DE},
    {"es_es", LOCALE_ES_ES}, {"ja_ja", LOCALE_JA_JA},   {"pt_br", LOCALE_PT_BR}, {"pt_pt", LOCALE_PT_PT},
    {"ru_ru", LOCALE_RU_RU}, {"zh_cnt", LOCALE_ZH_CNT}, {"zh_cn", LOCALE_ZH_CN}, {"tr_tr", LOCALE_TR_TR},
    {"pl_pl", LOCALE_PL_PL}, {"nl_nl", LOCALE_NL_NL},
};

tLocale LocaleFromName(const std::string& name)
{
    for (const auto& code : kNameCodes)
        if (name.find(code.m_szCode) != std::string::npos)
            return code.m_eLocale;
    return LOCALE_EN_US;
}

std::string ExpandLineBreaks(const char* begin, const char* end)
{
    std::string text;
    text.reserve(static_cast<std::size_t>(end - begin));
    for (const char* c = begin; c < end; ++c)
    {
        if (c[0] == '\\' && c + 1 < end && c[1] == 'n')
        {
            text.push_back('\n');
            ++c;
        }
        else
            text.push_back(*c);
    }
    return text;
}
} // namespace

MXResourceDescriptor* MXResourceImporter_i18n::GetDescriptor() const
{
    return MXResourceDescriptor_Core_i18nStringTable::GetInstance();
}

void* MXResourceImporter_i18n::ConvertToRaw(void*&, MXResource* resource, MXIOStream* source, void*)
{
    auto* table = new MXProjectData_Core_Raw_i18nStringTable();
    table->m_strName = resource ? resource->GetName() : std::string();
    table->m_eLocale = LocaleFromName(table->m_strName);

    const int64_t size = source ? source->GetSize() : 0;
    if (size <= 0)
        return table;
    std::vector<char> buffer(static_cast<std::size_t>(size));
    const int64_t got = source->Read(buffer.data(), buffer.size());
    buffer.resize(got > 0 ? static_cast<std::size_t>(got) : 0);

    const char* at = buffer.data();
    const char* const end = buffer.data() + buffer.size();
    if (buffer.size() >= 3 && std::memcmp(at, "\xEF\xBB\xBF", 3) == 0)
        at += 3;
    while (at < end)
    {
        const char* equals =
            static_cast<const char*>(std::memchr(at, '=', static_cast<std::size_t>(end - at)));
        if (!equals)
            break;
        const char* text = equals + 1;
        const char* cr =
            static_cast<const char*>(std::memchr(text, '\r', static_cast<std::size_t>(end - text)));
        if (!cr)
            break;
        auto* entry = new MXProjectData_Core_Raw_i18nStringTable_Entry();
        entry->m_strStringId.assign(at, equals);
        entry->m_strLocalizedString = ExpandLineBreaks(text, cr);
        table->m_apEntries.push_back(entry);
        // The byte after CR is taken as the LF without a look.
        if (end - cr <= 2)
            break;
        at = cr + 2;
    }
    return table;
}
