/*
 * Turns a text file of id=text lines into a string table record. The language is taken from the
 * resource's name, the file is read into memory in one go, and a single cursor walks it entry by
 * entry. Reading stops at the first stretch without a '=' or a line end, and anything but white
 * space left there is reported. A missing or empty source still gives a named table without
 * entries.
 */
#include "i18n/MXResourceImporter_i18n.h"

#include "Foundation/MXError.h"
#include "IO/MXIOStream.h"
#include "ResourceSystem/MXResource.h"
#include "i18n/MXProjectData_Core_Raw_i18nStringTable.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// First match wins: "zh_cnt" must come before "zh_cn", which it contains.
constexpr struct
{
    // Searched as a lower-case substring of the resource name, with case taken into account.
    const char* m_szCode;
    tLocale m_eLocale;
} kNameCodes[] = {
    {"en_us", LOCALE_EN_US}, {"fr_fr", LOCALE_FR_FR},   {"it_it", LOCALE_IT_IT}, {"de_de", LOCALE_DE_DE},
    {"es_es", LOCALE_ES_ES}, {"ja_ja", LOCALE_JA_JA},   {"pt_br", LOCALE_PT_BR}, {"pt_pt", LOCALE_PT_PT},
    {"ru_ru", LOCALE_RU_RU}, {"zh_cnt", LOCALE_ZH_CNT}, {"zh_cn", LOCALE_ZH_CN}, {"tr_tr", LOCALE_TR_TR},
    {"pl_pl", LOCALE_PL_PL}, {"nl_nl", LOCALE_NL_NL},
};

// "pc_pt_br" gives Brazilian Portuguese. A name that contains no known code counts as English.
tLocale LocaleFromName(const std::string& name)
{
    for (const auto& code : kNameCodes)
        if (name.find(code.m_szCode) != std::string::npos)
            return code.m_eLocale;
    return LOCALE_EN_US;
}

// Replaces each backslash followed by 'n' with one line feed, so the four characters a\nb become
// three. Any other backslash is kept, also one at the very end, where the bound check keeps the
// look-ahead inside the range. The result is never longer than the input, so one reservation is
// enough.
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
    // The read may deliver less than the stated size. Cutting the buffer to the real count keeps
    // unread zero bytes out of the last text; a failed read leaves it empty.
    buffer.resize(got > 0 ? static_cast<std::size_t>(got) : 0);

    const char* at = buffer.data();
    const char* const end = buffer.data() + buffer.size();
    // Skips a UTF-8 byte order mark, which would otherwise become part of the first id.
    if (buffer.size() >= 3 && std::memcmp(at, "\xEF\xBB\xBF", 3) == 0)
        at += 3;
    // Lines end in CR LF as the format has them, or in a lone LF or CR as other editors write them.
    while (at < end)
    {
        // The first '=' ends the id, so later ones belong to the text: "A=b=c" gives id "A" and
        // text "b=c".
        const char* equals =
            static_cast<const char*>(std::memchr(at, '=', static_cast<std::size_t>(end - at)));
        const char* text = equals ? equals + 1 : end;
        const char* lineEnd = std::find_if(text, end, [](char c) { return c == '\r' || c == '\n'; });
        // Leaves the cursor at the start of the unfinished entry, so the check after the loop can
        // report it.
        if (!equals || lineEnd == end)
            break;
        auto* entry = new MXProjectData_Core_Raw_i18nStringTable_Entry();
        entry->m_strStringId.assign(at, equals);
        entry->m_strLocalizedString = ExpandLineBreaks(text, lineEnd);
        table->m_apEntries.push_back(entry);
        at = lineEnd;
        // CR LF is passed in two steps and a lone CR or LF in one. The cursor is below the end at
        // the first test, but after a final CR it may have reached it, hence the bound in the
        // second.
        if (*at == '\r')
            ++at;
        if (at < end && *at == '\n')
            ++at;
    }
    // Trailing blank lines are no loss and stay silent; only other characters cause the warning.
    if (std::any_of(at, end, [](char c) { return !std::isspace(static_cast<unsigned char>(c)); }))
        MXWarning("String table %s: the text after entry %u has no '=' or no line end and is not imported",
                  table->m_strName.c_str(), static_cast<uint32_t>(table->m_apEntries.size()));
    return table;
}
