/*
 * Tests the object that owns the LAN platform services: how command line, user file and
 * environment settle language, build number and lobby, which services exist before and after
 * Initialize, which calls are fatal, what a dying process leaves behind, and the names in the
 * locale tables. The PlatformTest fixture creates the owner but leaves Initialize to the test, so
 * a test can first write files or set variables. The crash tests let a child process die and then
 * read its report from the user folder in the parent.
 */
#include "FatalSetting.h"
#include "Foundation/MXError.h"
#include "Framework/MXUserMusic.h"
#include "Platform/MXPlatformCrashReport.h"
#include "Platform/MXPlatformLocale.h"
#include "Platform/MXPlatformServiceUser.h"
#include "Platform/MXPlatformServicesProcess.h"
#include "PlatformTestSupport.h"

#include <csignal>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace
{
// One command line, the LANG it runs under and what must come of it. m_szOverride is the word as
// typed, even an unknown one. An unknown word leads to English and not to the environment's
// language: "/language klingon" under de_DE gives LOCALE_EN_US.
struct tCommandLineCase
{
    const char* m_szLine;
    const char* m_szLang; // the environment's locale
    // A line that does not begin with /build gives 1.
    uint32_t m_ulBuild;
    int64_t m_iLobby;
    const char* m_szOverride;
    tLocale m_eLanguage;
    bool m_bWarns = false; // an unknown word is named in a warning with the accepted ones
};

// Only the switch that begins the command line is read.
const tCommandLineCase kCommandLines[] = {
    {"", "C", 1, 0, "", LOCALE_EN_US},
    {"/language german", "C", 1, 0, "german", LOCALE_DE_DE},
    {"/build 7 /language german", "fr_FR.UTF-8", 7, 0, "", LOCALE_FR_FR},
    {"+connect_lobby 1234567890123", "C", 1, 1234567890123, "", LOCALE_EN_US},
    {"+connect_lobby 0", "C", 1, 0, "", LOCALE_EN_US},
    {"-windowed /language german", "de_DE", 1, 0, "", LOCALE_DE_DE},
    {"/language klingon", "de_DE", 1, 0, "klingon", LOCALE_EN_US, true},
    {"/language de", "C", 1, 0, "de", LOCALE_EN_US, true},
    {"/language German", "C", 1, 0, "German", LOCALE_EN_US, true},
    {"/language tchinese", "C", 1, 0, "tchinese", LOCALE_ZH_CNT},
};
} // namespace

TEST_F(PlatformTest, TheCommandLineSwitchesTakeEffectOnlyAtItsStart)
{
    for (const tCommandLineCase& c : kCommandLines)
    {
        SCOPED_TRACE(c.m_szLine);
        tScopedEnv lang("LANG", c.m_szLang);
        // The old owner must be gone before the new one is made. Assigning directly would
        // construct the second while the first still lives, and a second owner at the same time is
        // fatal.
        m_pServices.reset();
        m_pServices = std::make_unique<MXPlatformServiceLan>();
        // A log for this row alone, made before Initialize, so that the warnings of earlier rows
        // are not counted.
        MXTestLogInterface log;
        Initialize(c.m_szLine);
        std::vector<std::string> warnings;
        for (const tLoggedMessage& message : log.m_aMessages)
        {
            if (message.m_ulLevel == MX_LOG_WARNING)
                warnings.push_back(message.m_strText);
        }
        if (c.m_bWarns)
        {
            // An assertion that stops the test, because the next line reads the first warning.
            ASSERT_EQ(warnings.size(), 1u);
            const std::string& text = warnings[0];
            EXPECT_NE(text.find(std::string("'") + c.m_szOverride + "'"), std::string::npos) << text;
            // The start of the word list and one more word show that the warning spells the
            // choices out, without pinning its whole text.
            EXPECT_NE(text.find("english, german, french"), std::string::npos) << text;
            EXPECT_NE(text.find("polish"), std::string::npos) << text;
        }
        else
            EXPECT_TRUE(warnings.empty()) << warnings[0];
        EXPECT_EQ(m_pServices->GetBuildNumber(), c.m_ulBuild);
        EXPECT_EQ(m_pServices->GetLobbyToJoin(), c.m_iLobby);
        EXPECT_EQ(m_pServices->GetLanguageOverride(), c.m_szOverride);
        EXPECT_EQ(m_pServices->GetLanguage(), c.m_eLanguage);
    }
}

TEST(PlatformLanguage, WordsAndLocaleNamesMapToTheLanguages)
{
    // The match is exact: "German" with a capital, "german " with a trailing space and the empty
    // word all come out as English.
    const std::pair<const char*, tLocale> words[] = {
        {"english", LOCALE_EN_US},    {"german", LOCALE_DE_DE},   {"french", LOCALE_FR_FR},
        {"italian", LOCALE_IT_IT},    {"spanish", LOCALE_ES_ES},  {"russian", LOCALE_RU_RU},
        {"japanese", LOCALE_JA_JA},   {"schinese", LOCALE_ZH_CN}, {"brazilian", LOCALE_PT_BR},
        {"portuguese", LOCALE_PT_PT}, {"turkish", LOCALE_TR_TR},  {"tchinese", LOCALE_ZH_CNT},
        {"dutch", LOCALE_NL_NL},      {"polish", LOCALE_PL_PL},   {"German", LOCALE_EN_US},
        {"german ", LOCALE_EN_US},    {"", LOCALE_EN_US},
    };
    for (const auto& [word, locale] : words)
        EXPECT_EQ(MXPlatformServiceLan::LocaleFromLanguage(word), locale) << word;

    // The encoding after the dot and the modifier after the @ play no part, while the country does
    // separate pt_BR from pt_PT and zh_TW from zh_CN. "den_XX" starts with "de" but is not German:
    // the language part has to match as a whole.
    const std::pair<const char*, const char*> names[] = {
        {"de_DE.UTF-8", "german"},
        {"pt_BR", "brazilian"},
        {"pt_PT.UTF-8", "portuguese"},
        {"zh_TW.UTF-8", "tchinese"},
        {"zh_CN", "schinese"},
        {"nl_NL@euro", "dutch"},
        {"C", "english"},
        {"POSIX", "english"},
        {"den_XX", "english"},
        {"", "english"},
    };
    for (const auto& [name, word] : names)
        EXPECT_STREQ(MXPlatformServiceLan::LanguageFromLocaleName(name), word) << name;
}

TEST_F(PlatformTest, TheUsersLanguageSettingComesBeforeTheEnvironment)
{
    // Written before Initialize, which reads it. Polish from the file beats German from LANG here,
    // and Dutch from the command line beats both below, so the order is command line, user file,
    // environment.
    m_Scratch.Write("Kelvaran/user.txt", "id=77\nname=Ann\nlanguage=polish\n");
    tScopedEnv lang("LANG", "de_DE.UTF-8");
    EXPECT_EQ(Initialize().GetLanguage(), LOCALE_PL_PL);
    m_pServices.reset();
    m_pServices = std::make_unique<MXPlatformServiceLan>();
    EXPECT_EQ(Initialize("/language dutch").GetLanguage(), LOCALE_NL_NL);
}

TEST_F(PlatformTest, ServicesExistFromInitializeAndTheProcessUpdatesThem)
{
    // The constructor alone registers the singleton; the services themselves stay null until
    // Initialize.
    EXPECT_EQ(m_pServices->GetUserService(), nullptr);
    EXPECT_EQ(m_pServices->GetStorageService(), nullptr);
    EXPECT_EQ(MXPlatformServices::GetInstance(), m_pServices.get());
    m_pServices->Update(); // nothing to update yet
    Initialize();
    EXPECT_NE(m_pServices->GetUserService(), nullptr);
    EXPECT_NE(m_pServices->GetStorageService(), nullptr);
    EXPECT_NE(m_pServices->GetPresenceService(), nullptr);
    EXPECT_NE(m_pServices->GetAchievementService(), nullptr);
    EXPECT_NE(m_pServices->GetLeaderboardService(), nullptr);
    EXPECT_NE(m_pServices->GetInputService(), nullptr);
    EXPECT_NE(m_pServices->GetBGMService(), nullptr);
    EXPECT_NE(m_pServices->GetMatchmakingService(), nullptr);
    EXPECT_FALSE(m_pServices->GetBGMService()->IsUserMusicPlaying());
    // The audio's background-music rule asks the music service through the query the services install.
    ASSERT_NE(MXGetUserMusicPlayingQuery(), nullptr);
    EXPECT_FALSE(MXGetUserMusicPlayingQuery()());

    // The process drives the owner's Update: the results queued for it arrive there.
    int delivered = 0;
    // The posted function must wait for the owner's Update and run once: the count is 0 before the
    // first process update, 1 after it and still 1 after the second.
    m_pServices->GetCallbacks().Post([&] { ++delivered; });
    MXPlatformServicesProcess process;
    EXPECT_EQ(delivered, 0);
    process.Update();
    EXPECT_EQ(delivered, 1);
    process.Update();
    EXPECT_EQ(delivered, 1);

    MXRefPtr<MXJob> job(m_pServices->CreateStartupJob());
    // A count of 1 is the reference of the pointer just made, so the services keep none of their
    // own.
    EXPECT_EQ(job->GetRefCount(), 1);
    // This call only warns, with the same text that is fatal for the two queries in the next test.
    m_pServices->SetContentAgeRestriction();
    EXPECT_TRUE(m_Log.Contains(MX_LOG_WARNING, "The method or operation is not implemented."));
}

TEST_F(PlatformTest, ASecondOwnerAndTheUnimplementedQueriesAreFatal)
{
    // The fixture's SetUp has already made one owner, so constructing another is enough to trigger
    // the error.
    MX_EXPECT_FATAL_THROWN(MXPlatformServiceLan second, "Tried to instantiate singleton more than once");
    Initialize();
    MX_EXPECT_FATAL_THROWN(m_pServices->RequiresHealthWarning(),
                           "The method or operation is not implemented.");
    MX_EXPECT_FATAL_THROWN(m_pServices->GetApplicationVersionNumber(),
                           "The method or operation is not implemented.");
}

// --- Crash reports ------------------------------------------------------------------------------------

// The signal goes on to whoever handled it before (a sanitizer reports and exits; else the default kills).
bool EndedByTheEarlierHandler(int status)
{
    // A normal exit with code 0 is refused, as it would mean that the signal had been swallowed.
    return WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0);
}

class CrashReportTest : public PlatformTest
{
public:
    // The single report the child left in the user folder.
    std::string Report()
    {
        // The dying child shares the folder with the test but not its memory, so the file is what
        // can be checked. Only the start of the name is compared.
        std::vector<std::filesystem::path> reports;
        for (const auto& entry : std::filesystem::directory_iterator(UserFolder()))
        {
            if (entry.path().filename().string().rfind("crash-", 0) == 0)
                reports.push_back(entry.path());
        }
        // EXPECT and not ASSERT, since a function that returns a value cannot use ASSERT. With no
        // report the result is an empty string, and the searches in the tests then fail instead of
        // reading a missing element.
        EXPECT_EQ(reports.size(), 1u);
        return reports.empty() ? std::string() : ReadText(reports.front());
    }
};

TEST_F(CrashReportTest, AFatalErrorLeavesAReportWithItsText)
{
    Initialize();
    // The block runs in a child process, so switching the message box off does not reach this one.
    // The empty pattern makes no demand on what the child prints.
    EXPECT_EXIT(
        {
            MXGetErrorGlobals()->m_bShowMessageBox = 0;
            MXFatal("the bridge collapsed under %d trolls", 3);
        },
        testing::ExitedWithCode(255), "");
    const std::string report = Report();
    // The report holds the formatted text, with the argument 3 already in place of %d.
    EXPECT_NE(report.find("the bridge collapsed under 3 trolls"), std::string::npos) << report;
    EXPECT_NE(report.find("backtrace:"), std::string::npos);
}

TEST_F(CrashReportTest, AFatalSignalLeavesAReportAndStillEndsTheProcess)
{
    Initialize();
    EXPECT_EXIT(std::raise(SIGSEGV), EndedByTheEarlierHandler, "");
    const std::string report = Report();
    EXPECT_NE(report.find("General Exception"), std::string::npos) << report;
    // 11 is the number of SIGSEGV on Linux.
    EXPECT_NE(report.find("signal: 11"), std::string::npos) << report;
}

TEST_F(CrashReportTest, AReportThatCannotBeWrittenIsSkipped)
{
    Initialize();
    // Without write permission on the folder no file can be created in it. The process must still
    // end through the earlier handler.
    std::filesystem::permissions(UserFolder(),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_EXIT(std::raise(SIGABRT), EndedByTheEarlierHandler, "");
    // Given back at once, because files in a folder cannot be deleted without write permission on
    // it.
    std::filesystem::permissions(UserFolder(), std::filesystem::perms::owner_all);
    if (geteuid() != 0) // root writes anyway
    {
        EXPECT_FALSE(std::filesystem::exists(MXGetCrashReportPath()));
    }
    // Removed with its owner.
    m_pServices.reset();
    // The path lives only as long as the owner, which is why the check above comes before the
    // reset.
    EXPECT_TRUE(MXGetCrashReportPath().empty());
}

// --- Locale, region and country -----------------------------------------------------------------------

TEST(PlatformLocale, NameTablesHoldTheExactNames)
{
    const auto& locales = MXEnumConverter<tLocale>::Get();
    EXPECT_STREQ(locales.GetString(0), "[NONE]");
    EXPECT_STREQ(locales.GetString(8), "ja_JA");
    EXPECT_STREQ(locales.GetString(13), "zh_CNT");
    EXPECT_STREQ(locales.GetString(15), "[NONE]");
    EXPECT_STREQ(locales.GetString(16), "[ERROR]");

    // Both ends of this table read "[NONE]", so its six strings name four regions.
    const auto& regions = MXEnumConverter<tRegion>::Get();
    EXPECT_EQ(regions.GetNumStrings(), 6u);
    const char* regionNames[] = {"[NONE]",      "REGION_NORTH_AMERICA", "REGION_EUROPE",
                                 "REGION_ASIA", "REGION_REST_OF_WORLD", "[NONE]"};
    for (uint32_t i = 0; i < 6; ++i)
        EXPECT_STREQ(regions.GetString(i), regionNames[i]);

    const auto& countries = MXEnumConverter<tCountry>::Get();
    EXPECT_EQ(countries.GetNumStrings(), 61u);
    EXPECT_STREQ(countries.GetString(COUNTRY_UNKNOWN), "COUNTRY_UNKNOWN");
    EXPECT_STREQ(countries.GetString(COUNTRY_ARGENTINA), "COUNTRY_ARGENTINA");
    // Plain numbers pin the position of a name: inserting a country earlier in the enumeration
    // would shift it and fail here.
    EXPECT_STREQ(countries.GetString(17), "COUNTRY_GERMANY");
    EXPECT_STREQ(countries.GetString(56), "COUNTRY_UAE");
    EXPECT_STREQ(countries.GetString(COUNTRY_UNITED_STATES), "COUNTRY_UNITED_STATES");
    EXPECT_STREQ(countries.GetString(60), "[NONE]");
    // The way back from name to number must agree with the table: COUNTRY_UK is 57, right after
    // COUNTRY_UAE at 56.
    uint32_t value = 0;
    ASSERT_TRUE(countries.GetValue("COUNTRY_UK", value));
    EXPECT_EQ(value, 57u);
}
