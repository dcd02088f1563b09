// The platform services: how every part of the program reaches the platform (the signed-in user and the
// local players, remote storage, statistics and achievements, leaderboards, matchmaking, controllers, the
// platform's music player, the language). One process-wide owner publishes itself in the cell
// "MXPlatformServices"/"instance"; GetInstance is null until then. Main thread only.
#pragma once

#include "Foundation/MXAutoSingleton_ProcessShared.h"
#include "i18n/MXProjectData_Core_Raw_i18nStringTable.h"

#include <cstdint>

class MXJob;
class MXPlatformServiceUser;
class MXPlatformServiceStorage;
class MXPlatformServiceAchievement;
class MXPlatformServiceLeaderboard;
class MXPlatformServiceMatchmaking;
class MXPlatformServiceInput;
class MXPlatform_Player;
class MXEnumConverterBase;

// Listens for platform events that only other platforms send; never called here.
class MXPlatformServices_Callback
{
public:
    virtual ~MXPlatformServices_Callback() = default;
    virtual void OnPlatformEvent(uint32_t event, void* data) = 0;
};

// Rich presence: nothing to show it on the LAN.
class MXPlatformServicePresence
{
public:
    virtual ~MXPlatformServicePresence() = default;
    virtual void Update() = 0;
    // The presence string `value` of the table under `key`.
    virtual void SetPresence(MXPlatform_Player* player, uint32_t key, uint32_t value,
                             const MXEnumConverterBase* table) = 0;
    // The context and mission number shown beside the presence.
    virtual void SetPresenceContext(MXPlatform_Player* player, uint32_t context, uint32_t mission,
                                    const MXEnumConverterBase* contextTable,
                                    const MXEnumConverterBase* missionTable) = 0;
};

// The platform's own music player, which the game's background music gives way to.
class MXPlatformServiceBGM
{
public:
    virtual ~MXPlatformServiceBGM() = default;
    virtual bool IsUserMusicPlaying() = 0;
    // Resumes the player only if this service paused it.
    virtual void SetUserMusicSuspended(bool suspended) = 0;
};

class MXPlatformServices : public MXAutoSingleton_ProcessShared<MXPlatformServices>
{
public:
    static constexpr const char* kCellTypeKey = "MXPlatformServices";
    static constexpr const char* kCellGroupKey = "instance";

    ~MXPlatformServices() override = default;

    // Input reaches the platform first; nothing is consumed here.
    virtual bool HandleInput() { return true; }
    virtual void Update() = 0;
    // True: the game session seeds seed 0 with 1 instead of the clock.
    virtual bool UseFixedRandomSeed() { return false; }
    // Null before Initialize.
    virtual MXPlatformServiceUser* GetUserService() = 0;
    virtual MXPlatformServiceStorage* GetStorageService() = 0;
    virtual MXPlatformServicePresence* GetPresenceService() = 0;
    virtual MXPlatformServiceAchievement* GetAchievementService() = 0;
    virtual MXPlatformServiceMatchmaking* GetMatchmakingService() = 0;
    virtual MXPlatformServiceLeaderboard* GetLeaderboardService() = 0;
    virtual MXPlatformServiceBGM* GetBGMService() = 0;
    virtual MXPlatformServiceInput* GetInputService() = 0;
    // True: sign-in, controller-disconnect and new-user handlers do nothing.
    virtual bool IsUserEventHandlingSuspended() { return false; }
    virtual tLocale GetLanguage() = 0;
    // Constant answers here; other platforms give them meaning.
    virtual int32_t QueryIntegerOption() { return 1; }
    virtual bool QueryEnabledOption() { return true; }
    virtual void PlatformHookFirst() {}
    virtual void PlatformHookSecond() {}
    virtual void PlatformHookThird() {}
    virtual bool QueryDisabledOption() { return false; }
    virtual bool RequiresHealthWarning() = 0;
    virtual void SetContentAgeRestriction() = 0;
    // True: movies take the second face button as accept.
    virtual bool AreConfirmCancelButtonsSwapped() { return false; }
    // A new job with no reference; the caller takes the first.
    virtual MXJob* CreateStartupJob() = 0;
    virtual void AddCallback(MXPlatformServices_Callback*) {}
    virtual void RemoveCallback(MXPlatformServices_Callback*) {}
    virtual uint32_t GetApplicationVersionNumber() = 0;
};
