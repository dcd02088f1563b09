// Achievements and leaderboards of the local user, kept in the user's statistics file. Achievements and
// leaderboards are named by their platform name or by an index into a name table ("[ERROR]" beyond its
// end). Leaderboard requests are asynchronous: each step's result arrives in a later owner Update, and a
// caller hears of success only. One query and one write may be pending at a time, each with a lookup of
// its own. Main thread only.
#pragma once

#include "Foundation/MXEnumConverter.h"

#include <cstdint>
#include <string>
#include <vector>

class MXPlatform_Player;
class MXPlatformLanProfile;
class MXPlatformLanCallbacks;

struct tLeaderboardEntry
{
    int32_t m_iRank = 0; // friends mode: query offset plus position; else the global rank
    int32_t m_iGlobalRank = 0;
    int32_t m_iScore = 0;
    uint64_t m_uqUser = 0;
    char m_szName[32] = {};
};

class MXPlatformServiceLeaderboard_QueryCallback
{
public:
    virtual ~MXPlatformServiceLeaderboard_QueryCallback() = default;
    // The entries stay valid until the next download.
    virtual void OnLeaderboardQueryDone(int32_t queryId, int32_t leaderboardIndex, int32_t totalEntries,
                                        int32_t lastRank, int32_t entryCount,
                                        const tLeaderboardEntry* entries) = 0;
};

class MXPlatformServiceLeaderboard_WriteCallback
{
public:
    virtual ~MXPlatformServiceLeaderboard_WriteCallback() = default;
    virtual void OnLeaderboardWritten(int32_t writeId) = 0;
};

class MXPlatformServiceAchievement
{
public:
    virtual ~MXPlatformServiceAchievement() = default;
    virtual void Update() = 0;
    virtual void PostUserStatistic(MXPlatform_Player* player, uint32_t statistic, uint32_t value,
                                   float amount) = 0;
    virtual void AchievementHookSecond() {}
    virtual void UnlockAchievementByIndex(MXPlatform_Player* player, uint32_t index,
                                          const MXEnumConverterBase* table) = 0;
    virtual void UnlockAchievement(MXPlatform_Player* player, uint32_t index, const char* name) = 0;
    // Progress towards a numbered achievement; this platform keeps none.
    virtual void SetAchievementProgress(MXPlatform_Player*, uint32_t, uint32_t) {}
    virtual void AchievementHookLate() {}
};

// Leaderboard query modes.
enum eLeaderboardFilter : int32_t
{
    LEADERBOARD_FILTER_AROUND_USER = 0,
    LEADERBOARD_FILTER_FRIENDS = 1,
    LEADERBOARD_FILTER_GLOBAL = 2,
};

class MXPlatformServiceLeaderboard
{
public:
    virtual ~MXPlatformServiceLeaderboard() = default;
    virtual void Update() = 0;
    // Parameter errors are fatal; a second query while one is pending is refused with a warning.
    virtual void QueryLeaderboardAsync(int32_t queryId, int32_t offset, int32_t count, int32_t filterMode,
                                       uint32_t leaderboardIndex, const MXEnumConverterBase* table,
                                       MXPlatformServiceLeaderboard_QueryCallback* callback) = 0;
    virtual void WriteLeaderboardAsync(int32_t writeId, MXPlatform_Player* player, uint32_t leaderboardIndex,
                                       const MXEnumConverterBase* table, int32_t score,
                                       MXPlatformServiceLeaderboard_WriteCallback* callback) = 0;
    // Forgets the pending query: its result, when it comes, calls nobody.
    virtual int32_t CancelLeaderboardQuery() = 0;
    virtual void CancelLeaderboardQueryFor(uint32_t leaderboardIndex) = 0;
    virtual void LeaderboardHookLate() {}
};

class MXPlatformServiceAchievementLan final : public MXPlatformServiceAchievement
{
public:
    explicit MXPlatformServiceAchievementLan(MXPlatformLanProfile* profile) : m_pProfile(profile) {}

    void Update() override {}
    // Adds the amount (rounded, saturating) to the user's statistic "stat_<index>" and stores the file;
    // a non-finite amount is dropped with a warning. The second value is not used.
    void PostUserStatistic(MXPlatform_Player* player, uint32_t statistic, uint32_t value,
                           float amount) override;
    // The name under which a statistic index is kept.
    static std::string GetStatisticName(uint32_t statistic);
    void UnlockAchievementByIndex(MXPlatform_Player* player, uint32_t index,
                                  const MXEnumConverterBase* table) override;
    void UnlockAchievement(MXPlatform_Player* player, uint32_t index, const char* name) override;

private:
    MXPlatformLanProfile* m_pProfile; // not owned
};

class MXPlatformServiceLeaderboardLan final : public MXPlatformServiceLeaderboard
{
public:
    MXPlatformServiceLeaderboardLan(MXPlatformLanProfile* profile, MXPlatformLanCallbacks* callbacks)
        : m_pProfile(profile), m_pCallbacks(callbacks)
    {
    }

    void Update() override {}
    void QueryLeaderboardAsync(int32_t queryId, int32_t offset, int32_t count, int32_t filterMode,
                               uint32_t leaderboardIndex, const MXEnumConverterBase* table,
                               MXPlatformServiceLeaderboard_QueryCallback* callback) override;
    void WriteLeaderboardAsync(int32_t writeId, MXPlatform_Player* player, uint32_t leaderboardIndex,
                               const MXEnumConverterBase* table, int32_t score,
                               MXPlatformServiceLeaderboard_WriteCallback* callback) override;
    int32_t CancelLeaderboardQuery() override;
    void CancelLeaderboardQueryFor(uint32_t leaderboardIndex) override;

    const std::vector<tLeaderboardEntry>& GetEntries() const { return m_aEntries; }

private:
    // A request's handle: the result of an older handle of the same slot is dropped.
    uint64_t FindLeaderboard(const std::string& name);
    void OnFindLeaderboard_Query(uint64_t request, uint64_t leaderboard, bool found);
    void OnLeaderboardDownloaded(uint64_t request, uint64_t leaderboard);
    void OnFindLeaderboard_Write(uint64_t request, uint64_t leaderboard, bool found);
    void OnLeaderboardUploaded(uint64_t request, bool success);
    void ResetQuery();
    void ResetWrite();
    uint64_t NextRequest() { return ++m_uqLastRequest; }

    MXPlatformLanProfile* m_pProfile;            // not owned
    MXPlatformLanCallbacks* m_pCallbacks;        // not owned
    std::vector<std::string> m_astrLeaderboards; // handle = position + 1
    uint64_t m_uqLastRequest = 0;
    uint64_t m_uqQueryFind = 0; // pending request handles; 0 when none
    uint64_t m_uqDownload = 0;
    uint64_t m_uqWriteFind = 0;
    uint64_t m_uqUpload = 0;

    MXPlatformServiceLeaderboard_WriteCallback* m_pWriteCallback = nullptr;
    int32_t m_iScore = 0;
    int32_t m_iWriteId = -1;
    MXPlatformServiceLeaderboard_QueryCallback* m_pQueryCallback = nullptr;
    int32_t m_iQueryOffset = 0;
    int32_t m_iQueryCount = 0;
    int32_t m_iFilterMode = 0;
    int32_t m_iQueryId = -1;
    uint32_t m_ulLeaderboardIndex = 0;
    std::vector<tLeaderboardEntry> m_aEntries;
};
