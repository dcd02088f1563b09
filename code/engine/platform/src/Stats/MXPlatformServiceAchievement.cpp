/*
 * Keeps statistics, achievements and leaderboards in the local profile while answering leaderboard
 * calls asynchronously, as an online platform would. A query or write checks its arguments, stores
 * its state in members and posts a first step to the callback queue; that step posts a second one,
 * which reports to the caller's callback. Each step carries a request number and does nothing if
 * the service no longer waits for that number. One query and one write can be in progress at a
 * time, each marked by its callback pointer being set.
 */
#include "Platform/MXPlatformServiceAchievement.h"

#include "Foundation/MXError.h"
#include "Platform/MXPlatformLanCallbacks.h"
#include "Platform/MXPlatformLanProfile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// The platform copies names into fixed buffers of these sizes.
constexpr size_t kAchievementNameChars = 128;
// Both sizes include the terminator, so a leaderboard name keeps at most 63 characters.
constexpr size_t kLeaderboardNameChars = 64;

std::string NameAt(const MXEnumConverterBase& table, uint32_t index, size_t capacity)
{
    // A name that fills the buffer is cut to capacity - 1: with a capacity of 64, a name of 64
    // characters loses its last one. Two names that differ only beyond the cut become the same
    // name.
    std::string name = table.GetString(index);
    if (name.size() >= capacity)
        name.resize(capacity - 1);
    return name;
}
} // namespace

void MXPlatformLanCallbacks::Post(std::function<void()> result)
{
    // Only queues the result; nothing is called until Run, so a caller never gets its callback
    // from inside its own request.
    std::lock_guard<std::mutex> lock(m_Lock);
    m_aPending.push_back(std::move(result));
}

void MXPlatformLanCallbacks::Run()
{
    // The queue is swapped out under the lock and run without it. A result may therefore call Post
    // without locking the mutex twice, and what it posts waits for the next Run.
    std::vector<std::function<void()>> ready;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        ready.swap(m_aPending);
    }
    for (std::function<void()>& result : ready)
        result();
}

// --- Achievements -------------------------------------------------------------------------------------

std::string MXPlatformServiceAchievementLan::GetStatisticName(uint32_t statistic)
{
    return "stat_" + std::to_string(statistic);
}

void MXPlatformServiceAchievementLan::PostUserStatistic(MXPlatform_Player*, uint32_t statistic, uint32_t,
                                                        float amount)
{
    // NaN and infinity must be stopped here: NaN would pass through the clamp, and its conversion
    // to int32_t is undefined.
    if (!std::isfinite(amount))
    {
        MXWarning("Statistic %u: amount is not a number - dropped", statistic);
        return;
    }
    const std::string name = GetStatisticName(statistic);
    // A statistic with no stored value counts from 0. The amount is rounded to the nearest whole
    // number, halves away from zero: 10 plus 2.5 gives 13.
    int32_t current = 0;
    (void)m_pProfile->GetStat(name, current);
    // Saturates: a long-lived profile must not wrap to a negative total.
    const double sum = std::clamp(static_cast<double>(current) + std::round(static_cast<double>(amount)),
                                  static_cast<double>(std::numeric_limits<int32_t>::min()),
                                  static_cast<double>(std::numeric_limits<int32_t>::max()));
    if (m_pProfile->SetStat(name, static_cast<int32_t>(sum)))
        (void)m_pProfile->StoreStats();
}

void MXPlatformServiceAchievementLan::UnlockAchievementByIndex(MXPlatform_Player* player, uint32_t index,
                                                               const MXEnumConverterBase* table)
{
    if (!table)
        MXFatal("a table converter must be set");
    UnlockAchievement(player, index, NameAt(*table, index, kAchievementNameChars).c_str());
}

void MXPlatformServiceAchievementLan::UnlockAchievement(MXPlatform_Player*, uint32_t, const char* name)
{
    // Cut here as well, for callers that pass a name directly. A null name becomes an empty one,
    // and SetAchievement decides what happens to it.
    std::string copy = name ? name : "";
    if (copy.size() >= kAchievementNameChars)
        copy.resize(kAchievementNameChars - 1);
    // An unlock reports nothing; the file write warns by itself when it fails.
    if (m_pProfile->SetAchievement(copy))
        (void)m_pProfile->StoreStats();
}

// --- Leaderboards -------------------------------------------------------------------------------------

uint64_t MXPlatformServiceLeaderboardLan::FindLeaderboard(const std::string& name)
{
    const uint64_t request = NextRequest();
    // A local board exists once it is named; "[ERROR]" stands for a bad index and is never a board.
    uint64_t leaderboard = 0;
    if (name != "[ERROR]" && MXPlatformLanProfile::IsStorableName(name))
    {
        // The position in this list is the board's number. New names go in at the end, so numbers
        // already held by pending steps stay right.
        auto found = std::find(m_astrLeaderboards.begin(), m_astrLeaderboards.end(), name);
        if (found == m_astrLeaderboards.end())
            found = m_astrLeaderboards.insert(found, name);
        // Counted from 1, which leaves 0 free to mean that no board was found.
        leaderboard = static_cast<uint64_t>(found - m_astrLeaderboards.begin()) + 1;
    }
    // The request sits in the upper 32 bits and the board in the lower: request 3 for the second
    // board gives 0x300000002. The callers mask with 0xFFFFFFFF to get the board back.
    return leaderboard == 0 ? 0 : (request << 32 | leaderboard);
}

// A query that is accepted takes two runs of the callback queue: the first finds the board, the
// second reads the score and calls the callback. A query refused with a warning never calls it.
void MXPlatformServiceLeaderboardLan::QueryLeaderboardAsync(
    int32_t queryId, int32_t offset, int32_t count, int32_t filterMode, uint32_t leaderboardIndex,
    const MXEnumConverterBase* table, MXPlatformServiceLeaderboard_QueryCallback* callback)
{
    if (!table)
        MXFatal("a table converter must be set");
    if (!callback)
        MXFatal("a query callback must be set");
    if (count == 0)
        MXFatal("number of leaderboard entries cannot be zero");
    if ((filterMode == LEADERBOARD_FILTER_FRIENDS || filterMode == LEADERBOARD_FILTER_GLOBAL) && offset == 0)
        MXFatal("query offset cannot be zero in FRIENDS OR GLOBAL filter mode");
    if (m_pQueryCallback)
    {
        MXWarning("failed to query leaderboard: a leaderboard query is already in progress");
        return;
    }
    const std::string name = NameAt(*table, leaderboardIndex, kLeaderboardNameChars);
    const uint64_t handle = FindLeaderboard(name);
    if (handle == 0)
    {
        MXWarning("failed to find leaderboard for reading: %s", name.c_str());
        ResetQuery();
        return;
    }
    // The steps read these members when they run, so they stay untouched until the query is reset
    // or cancelled.
    m_uqQueryFind = handle;
    m_pQueryCallback = callback;
    m_iQueryOffset = offset;
    m_iQueryCount = count;
    m_iFilterMode = filterMode;
    m_iQueryId = queryId;
    m_ulLeaderboardIndex = leaderboardIndex;
    m_pCallbacks->Post([this, handle] { OnFindLeaderboard_Query(handle, handle & 0xFFFFFFFFu, true); });
}

void MXPlatformServiceLeaderboardLan::OnFindLeaderboard_Query(uint64_t request, uint64_t leaderboard,
                                                              bool found)
{
    // ResetQuery sets the awaited number to 0, which no handle equals, so a find step still queued
    // at that point ends here.
    if (request != m_uqQueryFind)
        return;
    m_uqQueryFind = 0;
    if (!found)
    {
        MXWarning("failed to find leaderboard (query)");
        ResetQuery();
        return;
    }
    // A range check, so the filter values must stay consecutive, from AROUND_USER up to GLOBAL.
    if (m_iFilterMode < LEADERBOARD_FILTER_AROUND_USER || m_iFilterMode > LEADERBOARD_FILTER_GLOBAL)
    {
        MXWarning("failed to download leaderboard entries");
        ResetQuery();
        return;
    }
    const uint64_t download = NextRequest();
    m_uqDownload = download;
    m_pCallbacks->Post([this, download, leaderboard] { OnLeaderboardDownloaded(download, leaderboard); });
}

void MXPlatformServiceLeaderboardLan::OnLeaderboardDownloaded(uint64_t request, uint64_t leaderboard)
{
    if (request != m_uqDownload)
        return;
    m_uqDownload = 0;
    // The only user on a local board is this one, ranked first.
    const std::string& name = m_astrLeaderboards[leaderboard - 1];
    int32_t score = 0;
    const bool hasScore = m_pProfile->GetScore(name, score);
    const int32_t total = hasScore ? 1 : 0;
    bool inRange = hasScore;
    // The global filter asks for ranks offset to offset + count - 1, and the one entry has rank 1.
    // Offset 1 with count 10 includes it; offset 2 with count 10 does not. The sum is made in 64
    // bits because offset plus count can overflow an int32_t.
    if (m_iFilterMode == LEADERBOARD_FILTER_GLOBAL)
        inRange =
            hasScore && m_iQueryOffset <= 1 && static_cast<int64_t>(m_iQueryOffset) + m_iQueryCount - 1 >= 1;

    m_aEntries.clear();
    if (inRange)
    {
        tLeaderboardEntry& entry = m_aEntries.emplace_back();
        entry.m_iGlobalRank = 1;
        // In the friends filter the entry takes the requested offset as its rank: with offset 5 it
        // gets rank 5, and lastRank below is 5 too, or 4 when there is no entry.
        entry.m_iRank = m_iFilterMode == LEADERBOARD_FILTER_FRIENDS ? m_iQueryOffset : 1;
        entry.m_iScore = score;
        entry.m_uqUser = m_pProfile->GetUserId();
        std::strncpy(entry.m_szName, m_pProfile->GetPersonaName().c_str(), sizeof(entry.m_szName) - 1);
    }
    else
        MXWarning("leaderboard has no entries");

    const int32_t entryCount = static_cast<int32_t>(m_aEntries.size());
    if (m_pQueryCallback)
    {
        const int32_t lastRank =
            m_iFilterMode == LEADERBOARD_FILTER_FRIENDS ? m_iQueryOffset + entryCount - 1 : total;
        // Called for an empty result too, with an entry count of 0. The entries belong to the
        // service and are cleared by the next download. The query still counts as in progress
        // during this call, so a new one started from inside the callback is refused.
        m_pQueryCallback->OnLeaderboardQueryDone(m_iQueryId, static_cast<int32_t>(m_ulLeaderboardIndex),
                                                 total, lastRank, entryCount, m_aEntries.data());
    }
    ResetQuery();
}

void MXPlatformServiceLeaderboardLan::WriteLeaderboardAsync(
    int32_t writeId, MXPlatform_Player*, uint32_t leaderboardIndex, const MXEnumConverterBase* table,
    int32_t score, MXPlatformServiceLeaderboard_WriteCallback* callback)
{
    if (!table)
        MXFatal("a table converter must be set");
    if (!callback)
        MXFatal("a write callback must be set");
    // Separate from the query's state, so a write can run beside a query.
    if (m_pWriteCallback)
    {
        MXWarning("failed to write leaderboard: a leaderboard write is already in progress");
        return;
    }
    const std::string name = NameAt(*table, leaderboardIndex, kLeaderboardNameChars);
    const uint64_t handle = FindLeaderboard(name);
    if (handle == 0)
    {
        MXWarning("failed to find leaderboard for writing: '%s'", name.c_str());
        ResetWrite();
        return;
    }
    m_uqWriteFind = handle;
    m_pWriteCallback = callback;
    m_iWriteId = writeId;
    m_iScore = score;
    m_pCallbacks->Post([this, handle] { OnFindLeaderboard_Write(handle, handle & 0xFFFFFFFFu, true); });
}

void MXPlatformServiceLeaderboardLan::OnFindLeaderboard_Write(uint64_t request, uint64_t leaderboard,
                                                              bool found)
{
    // The same guard as for queries: after ResetWrite the awaited number is 0 and a queued find
    // step is dropped.
    if (request != m_uqWriteFind)
        return;
    m_uqWriteFind = 0;
    if (!found)
    {
        MXWarning("failed to find leaderboard (write)");
        ResetWrite();
        return;
    }
    // Forced update: the new score replaces the old one, better or not.
    const bool stored =
        m_pProfile->SetScore(m_astrLeaderboards[leaderboard - 1], m_iScore) && m_pProfile->StoreStats();
    // The score is already in the profile by now; this second step only brings the outcome to the
    // caller on the next run of the queue.
    const uint64_t upload = NextRequest();
    m_uqUpload = upload;
    m_pCallbacks->Post([this, upload, stored] { OnLeaderboardUploaded(upload, stored); });
}

void MXPlatformServiceLeaderboardLan::OnLeaderboardUploaded(uint64_t request, bool success)
{
    if (request != m_uqUpload)
        return;
    m_uqUpload = 0;
    // A failed write ends with the warning alone; the callback hears of success only.
    if (!success)
        MXWarning("failed to upload leaderboard score");
    else if (m_pWriteCallback)
        m_pWriteCallback->OnLeaderboardWritten(m_iWriteId);
    ResetWrite();
}

int32_t MXPlatformServiceLeaderboardLan::CancelLeaderboardQuery()
{
    // The pending steps still arrive; with no callback they call nobody.
    m_pQueryCallback = nullptr;
    // Clearing the callback above is what lets the next query start. The two request numbers stay
    // as they are; ResetQuery clears those too.
    m_iQueryOffset = 0;
    m_iQueryCount = 0;
    m_iFilterMode = 0;
    m_iQueryId = -1;
    m_ulLeaderboardIndex = 0;
    return 0;
}

void MXPlatformServiceLeaderboardLan::CancelLeaderboardQueryFor(uint32_t leaderboardIndex)
{
    // The callback is tested as well because a cancelled query leaves index 0, which can be a real
    // board's index.
    if (m_pQueryCallback && m_ulLeaderboardIndex == leaderboardIndex)
        CancelLeaderboardQuery();
}

void MXPlatformServiceLeaderboardLan::ResetQuery()
{
    CancelLeaderboardQuery();
    m_uqQueryFind = 0;
    m_uqDownload = 0;
}

void MXPlatformServiceLeaderboardLan::ResetWrite()
{
    // Frees the service for the next write; each path that ends a write must come through here, or
    // later writes are refused as still in progress.
    m_pWriteCallback = nullptr;
    m_iScore = 0;
    m_iWriteId = -1;
    m_uqWriteFind = 0;
    m_uqUpload = 0;
}
