/*
 * Builds the platform services around one user profile, updates them and hands out pointers to
 * them that they keep owning. Initialize has to run first; until then those pointers are null and
 * Update skips the services. It also reads one command-line switch: a build number, a lobby to
 * join or a language. The language in force comes from that switch, else from the profile's
 * setting, else from the environment, and turns into a locale through one word table. Constructor
 * and destructor set and clear the query that tells the audio whether user music is playing.
 */
#include "Platform/MXPlatformServiceLan.h"

#include "Foundation/MXError.h"
#include "Framework/MXUserMusic.h"
#include "Platform/MXPlatformCrashReport.h"
#include "Platform/MXPlatformLanNetwork.h"
#include "Platform/MXPlatformLanProfile.h"
#include "Platform/MXPlatformServiceAchievement.h"
#include "Platform/MXPlatformServiceInput.h"
#include "Platform/MXPlatformServiceMatchmaking.h"
#include "Platform/MXPlatformServiceStorage.h"
#include "Platform/MXPlatformServiceUser.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr const char* kNotImplemented = "The method or operation is not implemented.";

struct tLanguageWord
{
    const char* m_szWord;
    tLocale m_eLocale;
};
constexpr tLanguageWord kLanguages[] = {
    {"english", LOCALE_EN_US},    {"german", LOCALE_DE_DE},   {"french", LOCALE_FR_FR},
    {"italian", LOCALE_IT_IT},    {"spanish", LOCALE_ES_ES},  {"russian", LOCALE_RU_RU},
    {"japanese", LOCALE_JA_JA},   {"schinese", LOCALE_ZH_CN}, {"brazilian", LOCALE_PT_BR},
    {"portuguese", LOCALE_PT_PT}, {"turkish", LOCALE_TR_TR},  {"tchinese", LOCALE_ZH_CNT},
    {"dutch", LOCALE_NL_NL},      {"polish", LOCALE_PL_PL},
};
// One locale has no word of its own, hence the + 1: 14 words go with 15 enum values. A new locale
// without a word stops the build here.
static_assert(std::size(kLanguages) + 1 == MXEnumDeclaration<tLocale>::kCount, "one word per language");

// POSIX locale prefixes, most specific first.
struct tLocalePrefix
{
    const char* m_szPrefix;
    const char* m_szWord;
};
// The first match wins, so "zh_TW" must stand before "zh" and "pt_BR" before "pt"; the other way
// round, Taiwan would get "schinese" and Brazil "portuguese". Each word here must also be in
// kLanguages, or LocaleFromLanguage turns it into English.
constexpr tLocalePrefix kLocalePrefixes[] = {
    {"zh_TW", "tchinese"}, {"zh_HK", "tchinese"}, {"zh", "schinese"}, {"pt_BR", "brazilian"},
    {"pt", "portuguese"},  {"en", "english"},     {"de", "german"},   {"fr", "french"},
    {"it", "italian"},     {"es", "spanish"},     {"ru", "russian"},  {"ja", "japanese"},
    {"tr", "turkish"},     {"nl", "dutch"},       {"pl", "polish"},
};

// Exact, case-sensitive; null for any other text.
const tLanguageWord* FindLanguageWord(const char* text)
{
    for (const tLanguageWord& word : kLanguages)
    {
        if (std::strcmp(word.m_szWord, text) == 0)
            return &word;
    }
    return nullptr;
}
} // namespace

void MXPlatformServiceBGMLan::SetUserMusicSuspended(bool suspended)
{
    // Notes a pause only if music is playing at the moment of the call; suspending in silence, or
    // resuming, leaves 0.
    m_bPausedByService = suspended && IsUserMusicPlaying() ? 1 : 0;
}

namespace
{
// The audio's background-music rule asks the published services' music service.
bool LanUserMusicPlaying()
{
    // Answers false while no services are published or they have no music service, so the audio
    // may ask at any time.
    MXPlatformServices* services = MXPlatformServices::GetInstance();
    MXPlatformServiceBGM* music = services ? services->GetBGMService() : nullptr;
    return music && music->IsUserMusicPlaying();
}
} // namespace

MXPlatformServiceLan::MXPlatformServiceLan()
{
    MXSetUserMusicPlayingQuery(&LanUserMusicPlaying);
}

MXPlatformServiceLan::~MXPlatformServiceLan()
{
    // The query goes first, so the audio stops asking before the services are taken down.
    // Matchmaking holds a raw pointer to the network and must be gone before it.
    MXSetUserMusicPlayingQuery(nullptr);
    m_pMatchmaking.reset();
    m_pNetwork.reset();
    MXRemoveCrashReport();
}

void MXPlatformServiceLan::Initialize(const char* commandLine)
{
    // The profile doubles as the mark that Initialize has run. It is made first because most of
    // the services below keep a raw pointer to it.
    if (m_pProfile)
        MXFatal("The platform services are initialized once");
    m_pProfile = std::make_unique<MXPlatformLanProfile>();
    m_pUser = std::make_unique<MXPlatformServiceUserLan>(m_pProfile.get());
    m_pStorage = std::make_unique<MXPlatformServiceStorageLan>(m_pProfile.get());
    m_pPresence = std::make_unique<MXPlatformServicePresenceLan>();
    m_pAchievement = std::make_unique<MXPlatformServiceAchievementLan>(m_pProfile.get());
    m_pLeaderboard = std::make_unique<MXPlatformServiceLeaderboardLan>(m_pProfile.get(), &m_Callbacks);
    m_pInput = std::make_unique<MXPlatformServiceInputLan>();
    m_pBGM = std::make_unique<MXPlatformServiceBGMLan>();

    // Each switch is read from the first character only, so at most one of them takes effect.
    const char* line = commandLine ? commandLine : "";
    unsigned int build = 1;
    // sscanf returns the number of values it read, so anything but 1 means the switch is absent or
    // has no number: "/build 7" gives 7, while "/build x" and an empty line give 1.
    if (std::sscanf(line, "/build %u", &build) != 1)
        build = 1;
    int64_t lobby = 0;
    if (std::sscanf(line, "+connect_lobby %" SCNd64, &lobby) != 1)
        lobby = 0;
    // Room for the 64 characters that %64s may store, plus the terminator.
    char language[65] = {};
    if (std::sscanf(line, "/language %64s", language) != 1)
        language[0] = '\0';
    m_ulBuildNumber = build;
    m_iLobbyToJoin = lobby;
    m_strLanguageOverride = language;
    // An unknown word is reported but stays in the override. GetLanguage then finds no entry for
    // it and gives English, not the platform's language.
    if (language[0] && !FindLanguageWord(language))
    {
        std::string accepted;
        for (const tLanguageWord& word : kLanguages)
            accepted += (accepted.empty() ? "" : ", ") + std::string(word.m_szWord);
        MXWarningOn("Platform", "Unknown language '%s' after /language, English is used; the words are: %s",
                    language, accepted.c_str());
    }

    // Made last: it reads the build and the lobby of the command line.
    m_pNetwork = std::make_unique<MXPlatformLanNetwork>(m_pProfile->GetUserId(),
                                                        MXPlatformLanNetwork::ConfigFromEnvironment());
    m_pMatchmaking = std::make_unique<MXPlatformServices_Matchmaking_Lan>(
        m_pNetwork.get(), m_pProfile->GetPersonaName(), m_ulBuildNumber, static_cast<uint64_t>(lobby));

    // Needs the profile for its folder, so it cannot move above the profile's creation.
    MXInstallCrashReport(m_pProfile->GetUserFolder());
}

void MXPlatformServiceLan::Update()
{
    // Runs what was posted since the last Update. A result posted by a service further down waits
    // for the next one.
    m_Callbacks.Run();
    if (m_pUser)
        m_pUser->Update();
    if (m_pStorage)
        m_pStorage->Update();
    if (m_pPresence)
        m_pPresence->Update();
    if (m_pAchievement)
        m_pAchievement->Update();
    if (m_pLeaderboard)
        m_pLeaderboard->Update();
    // Polled before matchmaking, so that matchmaking updates after this round's network traffic
    // has been handled.
    if (m_pNetwork)
        m_pNetwork->Poll();
    if (m_pMatchmaking)
        m_pMatchmaking->Update();
}

MXPlatformServiceMatchmaking* MXPlatformServiceLan::GetMatchmakingService()
{
    return m_pMatchmaking.get();
}

MXPlatformServiceUser* MXPlatformServiceLan::GetUserService()
{
    return m_pUser.get();
}

MXPlatformServiceStorage* MXPlatformServiceLan::GetStorageService()
{
    return m_pStorage.get();
}

MXPlatformServiceAchievement* MXPlatformServiceLan::GetAchievementService()
{
    return m_pAchievement.get();
}

MXPlatformServiceLeaderboard* MXPlatformServiceLan::GetLeaderboardService()
{
    return m_pLeaderboard.get();
}

MXPlatformServiceInput* MXPlatformServiceLan::GetInputService()
{
    return m_pInput.get();
}

const char* MXPlatformServiceLan::LanguageFromLocaleName(const char* name)
{
    if (name)
    {
        for (const tLocalePrefix& prefix : kLocalePrefixes)
        {
            const size_t length = std::strlen(prefix.m_szPrefix);
            // The character after the prefix must end the language part. "pt_BR.UTF-8" matches
            // "pt_BR", "zh_CN.UTF-8" falls through to "zh", and "eng" does not match "en". Reading
            // name[length] stays in bounds because the prefix has just matched in full.
            if (std::strncmp(name, prefix.m_szPrefix, length) == 0 &&
                (name[length] == '\0' || name[length] == '_' || name[length] == '.' || name[length] == '@'))
                return prefix.m_szWord;
        }
    }
    // Also the answer for a null name and for locales such as "C" or "POSIX".
    return "english";
}

tLocale MXPlatformServiceLan::LocaleFromLanguage(const std::string& word)
{
    const tLanguageWord* entry = FindLanguageWord(word.c_str());
    return entry ? entry->m_eLocale : LOCALE_EN_US;
}

std::string MXPlatformServiceLan::GetPlatformLanguage() const
{
    // The user's own setting first, then the environment's locale.
    if (m_pProfile && !m_pProfile->GetLanguageSetting().empty())
        return m_pProfile->GetLanguageSetting();
    // In the order POSIX gives them. The first variable that is set and not empty decides, even if
    // its locale is not in the table: LC_ALL=C gives English although LANG says de_DE.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
    {
        const char* value = std::getenv(variable);
        if (value && *value)
            return LanguageFromLocaleName(value);
    }
    return "english";
}

tLocale MXPlatformServiceLan::GetLanguage()
{
    // The profile's setting is not checked against the table either; a word it does not know ends
    // as LOCALE_EN_US.
    return LocaleFromLanguage(m_strLanguageOverride.empty() ? GetPlatformLanguage() : m_strLanguageOverride);
}

bool MXPlatformServiceLan::RequiresHealthWarning()
{
    MXFatalOn("PLATFORM_SERVICE", kNotImplemented);
}

void MXPlatformServiceLan::SetContentAgeRestriction()
{
    MXWarningOn("PLATFORM_SERVICE", kNotImplemented);
}

uint32_t MXPlatformServiceLan::GetApplicationVersionNumber()
{
    MXFatalOn("PLATFORM_SERVICE", kNotImplemented);
}
