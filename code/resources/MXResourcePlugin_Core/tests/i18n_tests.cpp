// String tables: the ".i18n" line format, the language taken from the table's name, and lookups through
// the "pc_" table of a language.
#include "IO/MXIOStream_MemoryDynamic.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "ResourceSystem/MXResource.h"
#include "TestLog.h"
#include "i18n/MXProjectData_Core_Raw_i18nStringTable.h"
#include "i18n/MXResourceImporter_i18n.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
using tEntries = std::vector<std::pair<std::string, std::string>>;

// Runs the importer on bytes in memory. The resource supplies only its name, from which the table
// takes both its own name and its language. The caller owns the table, and has to hold on to it
// for as long as lookups should find it.
std::unique_ptr<MXProjectData_Core_Raw_i18nStringTable> ImportTable(const std::string& name,
                                                                    const std::string& bytes)
{
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
    MXResource resource;
    resource.m_strName = name;
    MXIOStream_MemoryDynamic stream;
    if (!bytes.empty())
    {
        stream.Write(bytes.data(), bytes.size());
        // Writing leaves the position at the end, so the stream is rewound for the importer to
        // start at the first byte.
        stream.Seek(0);
    }
    MXResourceImporter_i18n importer;
    void* payload = nullptr;
    auto* table = static_cast<MXProjectData_Core_Raw_i18nStringTable*>(
        importer.ConvertToRaw(payload, &resource, &stream, nullptr));
    EXPECT_EQ(payload, nullptr);
    return std::unique_ptr<MXProjectData_Core_Raw_i18nStringTable>(table);
}

// Flattens the entries in stored order and keeps duplicates, so a comparison also covers their
// order and number.
tEntries Entries(const MXProjectData_Core_Raw_i18nStringTable& table)
{
    tEntries entries;
    for (const MXProjectData_Core_Raw_i18nStringTable_Entry* entry : table.m_apEntries)
        entries.emplace_back(entry->m_strStringId, entry->m_strLocalizedString);
    return entries;
}
} // namespace

TEST(i18nImporter, LinesBecomeEntries)
{
    struct tCase
    {
        const char* m_szName;
        std::string m_strBytes;
        tEntries m_aEntries;
    };
    // An id is everything up to the next equals sign, line ends included, which is why a blank
    // line ends up in front of the following id. In the escape row the text is \t\\n: \t stays as
    // it is, the next backslash is plain text, and the last backslash with n becomes the line
    // break, so a backslash cannot itself be escaped.
    const tCase cases[] = {
        {"two lines, one line break", "A=x\r\nB=y\\nz\r\n", {{"A", "x"}, {"B", "y\nz"}}},
        {"byte-order mark skipped", "\xEF\xBB\xBFkey=W\xC3\xA4rme\r\n", {{"key", "W\xC3\xA4rme"}}},
        {"last line without line end dropped", "A=x\r\nB=y", {{"A", "x"}}},
        {"LF line ends", "A=x\nB=y\\nz\n", {{"A", "x"}, {"B", "y\nz"}}},
        {"lone CR line ends", "A=x\rB=y\r", {{"A", "x"}, {"B", "y"}}},
        {"mixed line ends", "A=x\r\nB=y\nC=z\r\n", {{"A", "x"}, {"B", "y"}, {"C", "z"}}},
        {"blank line joins the next id", "A=x\r\n\r\nB=y\r\n", {{"A", "x"}, {"\r\nB", "y"}}},
        {"text keeps later equals signs", "A=b=c\r\n", {{"A", "b=c"}}},
        {"only backslash-n is an escape", "A=\\t\\\\n\r\n", {{"A", "\\t\\\n"}}},
        {"CR as the last byte still ends an entry", "A=x\r", {{"A", "x"}}},
        {"empty file", "", {}},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.m_szName);
        auto table = ImportTable("pc_en_us", c.m_strBytes);
        ASSERT_TRUE(table);
        EXPECT_EQ(table->m_strName, "pc_en_us");
        EXPECT_EQ(Entries(*table), c.m_aEntries);
    }
}

// What cannot be read is said: the rest of a file after its last whole line, not a trailing line end.
TEST(i18nImporter, TextLeftUnreadIsAWarning)
{
    // In the first two rows one entry is read and real text remains, B=y without a line end or a
    // line without an equals sign. In "A=x\n\n" only a line end remains, which is not worth a
    // warning.
    const std::pair<std::string, int> cases[] = {
        {"A=x\r\nB=y", 1}, {"A=x\nno equals sign\n", 1}, {"A=x\r\n", 0}, {"A=x\n\n", 0}, {"", 0}};
    for (const auto& [bytes, warnings] : cases)
    {
        SCOPED_TRACE(bytes);
        // Has to exist before the import, since the warning is raised while the table is being
        // read.
        MXTestLogInterface log;
        ASSERT_TRUE(ImportTable("pc_en_us", bytes));
        EXPECT_EQ(log.Count(MX_LOG_WARNING, "String table pc_en_us: the text after entry 1"), warnings);
    }
}

TEST(i18nImporter, TheLanguageComesFromTheName)
{
    // The code may stand anywhere in the name but must match in case; with no match the language
    // is US English. "pc_zh_cnt" also contains "zh_cn", so the longer code has to be tested before
    // the shorter one.
    const std::pair<const char*, tLocale> cases[] = {
        {"pc_de_de", LOCALE_DE_DE},
        {"pc_zh_cnt", LOCALE_ZH_CNT},
        {"pc_zh_cn", LOCALE_ZH_CN},
        {"menu_nl_nl_extra", LOCALE_NL_NL},
        {"pc_DE_DE", LOCALE_EN_US},
        {"strings", LOCALE_EN_US},
        // The first code in the test order wins, not the first in the name.
        {"ru_ru_ja_ja", LOCALE_JA_JA},
    };
    for (const auto& [name, locale] : cases)
        EXPECT_EQ(ImportTable(name, "")->m_eLocale, locale) << name;
    EXPECT_STREQ(MXEnumConverter<tLocale>::Get().GetString(LOCALE_ZH_CNT), "zh_CNT");
    EXPECT_STREQ(MXEnumConverter<tLocale>::Get().GetString(0), "[NONE]");
}

TEST(i18nLookup, GermanTextsAreTrimmedAndFallBack)
{
    // The lookup is never handed a table and finds the living ones itself, so both pointers must
    // stay in scope until the last check.
    auto english = ImportTable("pc_en_us", "hello=Hello\r\n");
    auto german = ImportTable("pc_de_de", "hello=Hallo\r\nbye=Tschuess\r\nbye=Auf Wiedersehen\r\n");

    MXi18nLookup lookup;
    // Nothing selected yet: English first.
    EXPECT_EQ(lookup.Translate(" hello\t"), "Hello");
    EXPECT_EQ(lookup.GetLanguage(), LOCALE_EN_US);

    ASSERT_TRUE(lookup.SetLanguage(LOCALE_DE_DE));
    EXPECT_FALSE(german->IsLookupMapEmpty());
    EXPECT_EQ(lookup.Translate("\t hello  "), "Hallo");
    // The later of two entries with one id wins.
    EXPECT_EQ(lookup.Translate("bye"), "Auf Wiedersehen");
    // Missing ids come back as asked, untrimmed.
    EXPECT_EQ(lookup.Translate("  missing "), "  missing ");
    // Only blanks at the ends are trimmed; one inside the id stays, so this does not match
    // "hello".
    EXPECT_EQ(lookup.Translate("hel lo"), "hel lo");

    // Selecting a language that has no table fails and leaves the current selection in place.
    EXPECT_FALSE(lookup.SetLanguage(LOCALE_FR_FR));
    EXPECT_EQ(lookup.GetLanguage(), LOCALE_DE_DE);
    // Searching for a table directly is more lenient than selecting a language: an unknown locale
    // yields the English table.
    EXPECT_EQ(MXProjectData_Core_Raw_i18nStringTable::FindForLocale(static_cast<tLocale>(99)), english.get());
}

TEST(i18nLookup, WithoutAnyTableTextsComeBackUnchanged)
{
    // Depends on the tables of earlier tests being gone, which their owning pointers see to; a
    // leftover English table could be picked up here.
    MXi18nLookup lookup;
    EXPECT_EQ(lookup.Translate(" id "), " id ");
    EXPECT_FALSE(lookup.SetLanguage(LOCALE_PL_PL));
}

TEST(i18nTable, StoredLayout)
{
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
    std::vector<std::string> names;
    for (const MXReflectedPrimitive* member :
         MXProjectData_Core_Raw_i18nStringTable::GetReflectedDataType()->GetMembers())
        names.push_back(member->m_strName);
    // Names and order are both compared, so renaming, moving or adding a reflected member fails
    // here.
    EXPECT_EQ(names, (std::vector<std::string>{"m_strName", "m_XRefGUID", "m_ulLocalIndex", "m_eLocale",
                                               "m_apEntries"}));
    MXResourceDescriptor* descriptor = MXResourceDescriptor_Core_i18nStringTable::GetInstance();
    EXPECT_STREQ(descriptor->GetTypeName(), "LocalizationStringTable");
    EXPECT_STREQ(descriptor->GetImportFolder(), "i18n");
    EXPECT_EQ(descriptor->GetRawDataType(), MXProjectData_Core_Raw_i18nStringTable::GetReflectedDataType());
}
