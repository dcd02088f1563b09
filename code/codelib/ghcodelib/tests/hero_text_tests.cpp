// The texts built from hero classes and weapon names: the six described blocks with their keys, short
// names, peer-sent weapon name parts (only string-table keys, escaped, within limits), and the hero
// classes' resource.
#include "GHNetworkTestSupport.h"
#include "Interface/MXInterfaceInternalization.h"
#include "TestLog.h"
#include "projectdata/GHHeroClass.h"
#include "projectdata/GHProjectData_Interface.h"
#include "resources/GHResourcePlugin_GameData.h"
#include "session/GHGameSessionDatagrams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// An English string table with the given pairs, selected for the process's interface texts.
struct tHeroTextTable
{
    // The pairs are copied into entries before the language is selected, so a text lookup made
    // afterwards already finds them. Declare the table before asking for a text, as its entries
    // are members of this object.
    explicit tHeroTextTable(std::initializer_list<std::pair<const char*, const char*>> pairs)
    {
        GHTestReflection();
        MXProjectData_Core_Raw_i18nStringTable::GetReflectedDataType();
        table.m_strName = "pc_en_us";
        for (auto [id, text] : pairs)
        {
            auto* entry = new MXProjectData_Core_Raw_i18nStringTable_Entry;
            entry->m_strStringId = id;
            entry->m_strLocalizedString = text;
            table.m_apEntries.push_back(entry);
        }
        MXInterfaceInternalization::GetOrCreateInstance()->SetLanguage(LOCALE_EN_US);
    }
    MXProjectData_Core_Raw_i18nStringTable table;
};

// Keys go in as raw parts, the way a peer would send them, and the joined text comes out. The
// vector is taken by value because its strings are moved into the datagram.
std::string HeroTextWeaponName(std::vector<std::string> keys)
{
    GHGameSession_Datagram_P2S_PlayerWeaponChanged datagram;
    for (std::string& key : keys)
        datagram.m_aWeaponNamePartsNotTranslated.push_back(std::move(key));
    // The output starts with text in it, so the expected "" for an empty list proves that the call
    // overwrites its argument rather than appending to it or leaving it alone.
    std::string out = "stale";
    datagram.GetTranslatedWeaponName(out);
    return out;
}
} // namespace

// Only three of the six keys have a text in the table. The other three must appear as the key
// itself, which is also how the test can see that the name's core was put into the key in lower
// case.
TEST(HeroClassTexts, TheDescriptionIsSixFontBlocksOfTheCoreNamesKeys)
{
    tHeroTextTable texts({{"str_primary_weapon_gunner_name", "Twin Cannon"},
                          {"str_primary_weapon_gunner_description", "Fires <two> shells."},
                          {"str_passive_ability_gunner_name", "Grit"}});
    GHProjectData_HeroClass heroClass;
    // The name has 25 characters: without the first 10 and the last 9, the 6 of "GUNNER" are left.
    heroClass.m_strName = "heroclass_GUNNER_template"; // the core drops 10 in front and 9 behind
    std::string out = "stale";
    heroClass.GetDescriptionText(out);
    EXPECT_EQ(out, "<font size=\"25\">Twin Cannon </font>"
                   "<font size=\"18\">\nFires <two> shells. </font>"
                   "<font size=\"25\">\nstr_cooldown_ability_gunner_name </font>"
                   "<font size=\"18\">\nstr_cooldown_ability_gunner_description </font>"
                   "<font size=\"25\">\nGrit </font>"
                   "<font size=\"18\">\nstr_passive_ability_gunner_description </font>");

    // Short names: 19 characters leave an empty core, 10 to 18 keep everything after the first 10, and
    // fewer than 10 have no core at all (nothing is read past the name).
    const struct
    {
        const char* m_szName;
        const char* m_szFirstKey;
    } cases[] = {{"heroclass_123456789", "str_primary_weapon__name"},
                 {"heroclass_Ab", "str_primary_weapon_ab_name"},
                 {"heroclass_ABCDEFGH", "str_primary_weapon_abcdefgh_name"},
                 {"short", "str_primary_weapon__name"},
                 {"", "str_primary_weapon__name"}};
    // One object and one string are used again for each name, so a description that kept anything
    // of the one before would fail here.
    for (const auto& entry : cases)
    {
        heroClass.m_strName = entry.m_szName;
        heroClass.GetDescriptionText(out);
        // The opening tag is 16 characters long and has a space inside it. Searching from 16 skips
        // that space and stops at the one after the first text, so the comparison covers the tag
        // and the whole first key.
        EXPECT_EQ(out.substr(0, out.find(' ', 16)), std::string("<font size=\"25\">") + entry.m_szFirstKey)
            << entry.m_szName;
    }
}

TEST(HeroClassTexts, WeaponNamePartsJoinTheirTextsAndRefuseWhatIsNoKey)
{
    tHeroTextTable texts(
        {{"wn_a", "A"}, {"wn_empty", ""}, {"wn_b", "B"}, {"wn_markup", "<b>Big</b> & bold"}});
    MXTestLogInterface log;
    // "wn_empty" is a known key with an empty text: it drops out together with its separator, so
    // the result is "A + B" and not "A +  + B".
    EXPECT_EQ(HeroTextWeaponName({"wn_a", "wn_empty", "wn_b"}), "A + B");
    EXPECT_EQ(HeroTextWeaponName({"wn_b"}), "B");
    EXPECT_EQ(HeroTextWeaponName({}), "");
    // Checked before the first bad part is sent, since the log keeps what it has seen: neither an
    // empty text nor an empty list counts as a missing key.
    EXPECT_FALSE(log.Contains("no text key"));
    // A peer's text that is no key is never shown, and the movie gets markup as text.
    EXPECT_EQ(HeroTextWeaponName({"wn_a", "<font size=\"99\">pwned</font>", "wn_b"}), "A + B");
    EXPECT_TRUE(log.Contains("no text key"));
    EXPECT_EQ(HeroTextWeaponName({"wn_markup"}), "&lt;b&gt;Big&lt;/b&gt; &amp; bold");
    // A refused part at the front leaves no separator behind either.
    EXPECT_EQ(HeroTextWeaponName({std::string(129, 'k'), "wn_a"}), "A");
    // Eight parts are within the limit and the ninth is not. It is the only "A", so its absence
    // from the result shows that the end of the list was cut.
    std::vector<std::string> many(8, "wn_b");
    many.push_back("wn_a");
    EXPECT_EQ(HeroTextWeaponName(many), "B + B + B + B + B + B + B + B");
    EXPECT_TRUE(log.Contains("cut after 8"));
}

TEST(HeroClassTexts, TheClassesResourceDeclaresItsTypesAndTheGermanFontIsChosenForGerman)
{
    GHTestReflection();
    MXResourceDescriptor* descriptor = GHResourceDescriptor_HeroClasses::GetInstance();
    EXPECT_STREQ(descriptor->GetTypeName(), "ghHeroClasses");
    EXPECT_STREQ(descriptor->GetShortName(), "gh_heroclasses");
    MXReflectedDataType* root = GHProjectData_HeroClassesTopLevel::GetReflectedDataType();
    EXPECT_EQ(descriptor->GetRawDataType(), root);
    EXPECT_EQ(GHMemberNames(root), std::vector<std::string>{"m_apClasses"});
    auto* classes = new GHProjectData_HeroClassesTopLevel;
    classes->m_apClasses.push_back(new GHProjectData_HeroClass);
    classes->m_apClasses[0]->m_strName = "heroclass_text_rt";
    classes->m_apClasses[0]->m_iStartingKeys = 3;
    const std::vector<uint8_t> bytes = GHArchive(classes, root);
    // The written object is gone before the archive is read, so FindByName below can answer only
    // with the loaded copy.
    delete classes;
    auto* loaded = static_cast<GHProjectData_HeroClassesTopLevel*>(GHReadArchive(bytes, root));
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->m_apClasses.size(), 1u);
    EXPECT_EQ(GHProjectData_HeroClass::FindByName("heroclass_text_rt"), loaded->m_apClasses[0]);
    EXPECT_EQ(loaded->m_apClasses[0]->m_iStartingKeys, 3);
    root->GetObjectConstructor()->Destroy(loaded);

    GHResourceDescriptor_FontMapping::GetInstance();
    // An address that is merely not null. Nothing may read through it, so the test holds only as
    // long as Choose does no more than look at the pointer.
    auto* movie = reinterpret_cast<MXProjectData_Core_Raw_Interface*>(0x40);
    // The fallback keeps its default locale. French has no mapping of its own here and so ends at
    // it.
    GHProjectData_FontMapping fallback, english, german;
    fallback.m_pInterface = english.m_pInterface = german.m_pInterface = movie;
    english.m_eLocale = LOCALE_EN_US;
    german.m_eLocale = LOCALE_DE_DE;
    EXPECT_EQ(GHProjectData_FontMapping::Choose(LOCALE_DE_DE), &german);
    EXPECT_EQ(GHProjectData_FontMapping::Choose(LOCALE_EN_US), &english);
    EXPECT_EQ(GHProjectData_FontMapping::Choose(LOCALE_FR_FR), &fallback);
}
