// The platform services of the LAN: the owner of the sub-services, made once at start-up. Initialize reads
// the command line ("/build %u", "+connect_lobby %lld", "/language %64s", each only when it begins the
// command line), creates the sub-services and installs the crash report in the user's folder. Results of
// platform requests are delivered only inside Update, on the main thread.
#pragma once

#include "Foundation/MXAutoSingleton_ProcessShared.h"
#include "JobSystem/MXJob.h"
#include "Platform/MXPlatformLanCallbacks.h"
#include "Platform/MXPlatformServices.h"

#include <cstdint>
#include <memory>
#include <string>

class MXPlatformLanProfile;
class MXPlatformServiceUserLan;
class MXPlatformServiceStorageLan;
class MXPlatformServiceAchievementLan;
class MXPlatformServiceLeaderboardLan;
class MXPlatformServiceInputLan;
class MXPlatformLanNetwork;
class MXPlatformServices_Matchmaking_Lan;

class MXPlatformServicePresenceLan final : public MXPlatformServicePresence
{
public:
    void Update() override {}
    void SetPresence(MXPlatform_Player*, uint32_t, uint32_t, const MXEnumConverterBase*) override {}
    void SetPresenceContext(MXPlatform_Player*, uint32_t, uint32_t, const MXEnumConverterBase*,
                            const MXEnumConverterBase*) override
    {
    }
};

// No music player of the platform here: nothing plays, nothing is paused or resumed.
class MXPlatformServiceBGMLan final : public MXPlatformServiceBGM
{
public:
    bool IsUserMusicPlaying() override { return false; }
    void SetUserMusicSuspended(bool suspended) override;

private:
    uint8_t m_bPausedByService = 0;
};

class MXPlatformLanStartupJob final : public MXJob
{
public:
    void Run() override {}
};

class MXPlatformServiceLan final : public MXPlatformServices, public MXAutoSingleton<MXPlatformServiceLan>
{
public:
    using MXAutoSingleton<MXPlatformServiceLan>::GetInstance;

    MXPlatformServiceLan();
    ~MXPlatformServiceLan() override;

    // Main thread, once.
    void Initialize(const char* commandLine);

    void Update() override;
    MXPlatformServiceUser* GetUserService() override;
    MXPlatformServiceStorage* GetStorageService() override;
    MXPlatformServicePresence* GetPresenceService() override { return m_pPresence.get(); }
    MXPlatformServiceAchievement* GetAchievementService() override;
    MXPlatformServiceMatchmaking* GetMatchmakingService() override;
    MXPlatformServiceLeaderboard* GetLeaderboardService() override;
    MXPlatformServiceBGM* GetBGMService() override { return m_pBGM.get(); }
    MXPlatformServiceInput* GetInputService() override;
    tLocale GetLanguage() override;
    bool RequiresHealthWarning() override;
    void SetContentAgeRestriction() override;
    MXJob* CreateStartupJob() override { return new MXPlatformLanStartupJob; }
    uint32_t GetApplicationVersionNumber() override;

    // What the command line gave; the platform's language word when no override is given.
    uint32_t GetBuildNumber() const { return m_ulBuildNumber; }
    int64_t GetLobbyToJoin() const { return m_iLobbyToJoin; }
    const std::string& GetLanguageOverride() const { return m_strLanguageOverride; }
    std::string GetPlatformLanguage() const;
    MXPlatformLanProfile* GetProfile() { return m_pProfile.get(); }
    MXPlatformLanCallbacks& GetCallbacks() { return m_Callbacks; }
    MXPlatformLanNetwork* GetNetwork() { return m_pNetwork.get(); }

    // The language word for a POSIX locale name ("de_DE.UTF-8" gives "german"); "english" when unknown.
    static const char* LanguageFromLocaleName(const char* name);
    // The language value of a word of the table; LOCALE_EN_US for any other word.
    static tLocale LocaleFromLanguage(const std::string& word);

private:
    MXPlatformLanCallbacks m_Callbacks;
    std::unique_ptr<MXPlatformLanProfile> m_pProfile;
    std::unique_ptr<MXPlatformServiceUserLan> m_pUser;
    std::unique_ptr<MXPlatformServiceStorageLan> m_pStorage;
    std::unique_ptr<MXPlatformServicePresenceLan> m_pPresence;
    std::unique_ptr<MXPlatformServiceAchievementLan> m_pAchievement;
    std::unique_ptr<MXPlatformServiceLeaderboardLan> m_pLeaderboard;
    std::unique_ptr<MXPlatformServiceInputLan> m_pInput;
    std::unique_ptr<MXPlatformServiceBGMLan> m_pBGM;
    std::unique_ptr<MXPlatformLanNetwork> m_pNetwork;
    std::unique_ptr<MXPlatformServices_Matchmaking_Lan> m_pMatchmaking;
    std::string m_strLanguageOverride;
    uint32_t m_ulBuildNumber = 1;
    int64_t m_iLobbyToJoin = 0;
};
