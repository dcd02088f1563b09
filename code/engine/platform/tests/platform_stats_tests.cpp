/*
 * Drives the LAN platform service through leaderboard, statistic and achievement requests and
 * compares the outcome with exact text. A leaderboard request returns at once and makes progress
 * only in the service's Update, first looking the board up, then moving the data, so the tests
 * decide how far it gets by how often they update. Its callback ends in a recorder that turns the
 * answer into one line of text, and one comparison then covers order, ids and values. Statistics
 * and achievements are checked through the user's stats.txt, both as written and as read by a
 * newly made service.
 */
#include "FatalSetting.h"
#include "Platform/MXPlatformServiceAchievement.h"
#include "Platform/MXPlatformServiceUser.h"
#include "PlatformTestSupport.h"

#include <cmath>
#include <limits>

namespace
{
enum eBoard : int32_t
{
    BOARD_SPEEDRUN = 1,
    BOARD_KILLS = 2,
};
} // namespace

template <> struct MXEnumDeclaration<eBoard>
{
    // One more than the highest value, 2 + 1 = 3, although only two values have a string: 0 is
    // left without one. A new board with a higher value must raise this too.
    static constexpr int32_t kCount = 3;
    static void Declare(MXEnumConverterBase& table)
    {
        table.AddString(BOARD_SPEEDRUN, "speedrun");
        table.AddString(BOARD_KILLS, "kills");
    }
};

namespace
{
// Both kinds of answer go into the same list, so a test also sees whether the write or the query
// was answered first.
class MXLeaderboardRecorder final : public MXPlatformServiceLeaderboard_QueryCallback,
                                    public MXPlatformServiceLeaderboard_WriteCallback
{
public:
    void OnLeaderboardQueryDone(int32_t queryId, int32_t leaderboardIndex, int32_t total, int32_t lastRank,
                                int32_t count, const tLeaderboardEntry* entries) override
    {
        std::string text = "query " + std::to_string(queryId) + " board " + std::to_string(leaderboardIndex) +
                           " total " + std::to_string(total) + " last " + std::to_string(lastRank);
        // With a count of 0 the line ends after the last rank and the entries pointer is not
        // touched. One entry gives, for example, "query 8 board 2 total 1 last 1 [1 420 ann]".
        for (int32_t i = 0; i < count; ++i)
            text += " [" + std::to_string(entries[i].m_iRank) + " " + std::to_string(entries[i].m_iScore) +
                    " " + entries[i].m_szName + "]";
        m_aEvents.push_back(text);
    }
    void OnLeaderboardWritten(int32_t writeId) override
    {
        m_aEvents.push_back("written " + std::to_string(writeId));
    }
    // Hands the events over and leaves the list empty, so each expectation covers only what
    // arrived since the previous call.
    std::vector<std::string> Take() { return std::exchange(m_aEvents, {}); }

    std::vector<std::string> m_aEvents;
};
using tEvents = std::vector<std::string>;
} // namespace

class PlatformStatsTest : public PlatformTest
{
public:
    void SetUp() override
    {
        PlatformTest::SetUp();
        Initialize();
        // Belongs to the service made for this test. After a test replaces m_pServices this
        // pointer must not be used without fetching it again.
        m_pBoards = m_pServices->GetLeaderboardService();
    }
    // Runs owner updates until nothing more arrives.
    void Settle()
    {
        // A fixed number of passes, not a wait for idleness: one request takes two updates, lookup
        // and transfer, so a query and a write started together are both done within four.
        for (int i = 0; i < 4; ++i)
            m_pServices->Update();
    }
    const MXEnumConverterBase* Table() { return &MXEnumConverter<eBoard>::Get(); }

    // Members are built before SetUp runs, so the login is already in place when Initialize makes
    // the local user. This is where the "ann" in the expected entries comes from.
    tScopedEnv m_Login{"USER", "ann"};
    MXPlatformServiceLeaderboard* m_pBoards = nullptr;
    MXLeaderboardRecorder m_Recorder;
};

TEST_F(PlatformStatsTest, LeaderboardResultsArriveOnlyInsideUpdate)
{
    m_pBoards->WriteLeaderboardAsync(5, nullptr, BOARD_KILLS, Table(), 420, &m_Recorder);
    EXPECT_TRUE(m_Recorder.Take().empty());
    m_pServices->Update(); // the lookup
    EXPECT_TRUE(m_Recorder.Take().empty());
    m_pServices->Update(); // the upload
    EXPECT_EQ(m_Recorder.Take(), (tEvents{"written 5"}));

    // Asks for up to five entries around the user with offset 0, which this filter accepts. The
    // score written above is the only one on the board, so it comes back as rank 1.
    m_pBoards->QueryLeaderboardAsync(8, 0, 5, LEADERBOARD_FILTER_AROUND_USER, BOARD_KILLS, Table(),
                                     &m_Recorder);
    m_pServices->Update();
    EXPECT_TRUE(m_Recorder.Take().empty());
    m_pServices->Update();
    EXPECT_EQ(m_Recorder.Take(), (tEvents{"query 8 board 2 total 1 last 1 [1 420 ann]"}));
}

TEST_F(PlatformStatsTest, QueriesNumberTheirEntriesByMode)
{
    m_pBoards->WriteLeaderboardAsync(1, nullptr, BOARD_SPEEDRUN, Table(), 77, &m_Recorder);
    Settle();
    // Drops the "written 1" line, so that the list compared at the end holds the five query
    // answers alone.
    m_Recorder.Take();
    m_pBoards->QueryLeaderboardAsync(1, 1, 10, LEADERBOARD_FILTER_FRIENDS, BOARD_SPEEDRUN, Table(),
                                     &m_Recorder);
    Settle();
    // The friends filter numbers from the offset: the only entry is still returned, but as rank 4,
    // and the last rank is 4 as well.
    m_pBoards->QueryLeaderboardAsync(2, 4, 10, LEADERBOARD_FILTER_FRIENDS, BOARD_SPEEDRUN, Table(),
                                     &m_Recorder);
    Settle();
    m_pBoards->QueryLeaderboardAsync(3, 1, 3, LEADERBOARD_FILTER_GLOBAL, BOARD_SPEEDRUN, Table(),
                                     &m_Recorder);
    Settle();
    // The global filter takes the offset as a place on the board. Place 2 lies past the only
    // entry, so none is returned, while total and last rank still say 1.
    m_pBoards->QueryLeaderboardAsync(4, 2, 3, LEADERBOARD_FILTER_GLOBAL, BOARD_SPEEDRUN, Table(),
                                     &m_Recorder);
    Settle();
    // Nothing was ever written to this board: the callback still comes, with total 0, and the
    // warning checked below is logged.
    m_pBoards->QueryLeaderboardAsync(5, 0, 3, LEADERBOARD_FILTER_AROUND_USER, BOARD_KILLS, Table(),
                                     &m_Recorder);
    Settle();
    EXPECT_EQ(
        m_Recorder.Take(),
        (tEvents{"query 1 board 1 total 1 last 1 [1 77 ann]", "query 2 board 1 total 1 last 4 [4 77 ann]",
                 "query 3 board 1 total 1 last 1 [1 77 ann]", "query 4 board 1 total 1 last 1",
                 "query 5 board 2 total 0 last 0"}));
    EXPECT_TRUE(m_Log.Contains(MX_LOG_WARNING, "leaderboard has no entries"));
}

// A query and a write look their boards up each on their own: neither blocks the other.
TEST_F(PlatformStatsTest, AQueryAndAWriteInFlightTogetherBothFinish)
{
    m_pBoards->WriteLeaderboardAsync(1, nullptr, BOARD_KILLS, Table(), 9, &m_Recorder);
    // Asks for the board the write does not touch. Its total of 0 shows that the score of 9 went
    // to the other board only.
    m_pBoards->QueryLeaderboardAsync(2, 1, 5, LEADERBOARD_FILTER_GLOBAL, BOARD_SPEEDRUN, Table(),
                                     &m_Recorder);
    Settle();
    EXPECT_EQ(m_Recorder.Take(), (tEvents{"written 1", "query 2 board 1 total 0 last 0"}));
    // Both slots are free again.
    m_pBoards->WriteLeaderboardAsync(3, nullptr, BOARD_KILLS, Table(), 10, &m_Recorder);
    // Returns a single entry with 10: the second write changed the user's score and did not add an
    // entry beside the earlier 9.
    m_pBoards->QueryLeaderboardAsync(4, 1, 5, LEADERBOARD_FILTER_GLOBAL, BOARD_KILLS, Table(), &m_Recorder);
    Settle();
    EXPECT_EQ(m_Recorder.Take(), (tEvents{"written 3", "query 4 board 2 total 1 last 1 [1 10 ann]"}));
}

TEST_F(PlatformStatsTest, PendingRequestsRefuseSecondsAndCancelledOnesCallNobody)
{
    m_pBoards->QueryLeaderboardAsync(1, 1, 5, LEADERBOARD_FILTER_GLOBAL, BOARD_KILLS, Table(), &m_Recorder);
    // Refused although it names another board, since the limit is one query at a time and not one
    // per board. Its id 2 never reaches the recorder.
    m_pBoards->QueryLeaderboardAsync(2, 1, 5, LEADERBOARD_FILTER_GLOBAL, BOARD_SPEEDRUN, Table(),
                                     &m_Recorder);
    EXPECT_TRUE(m_Log.Contains(MX_LOG_WARNING, "a leaderboard query is already in progress"));
    m_pBoards->WriteLeaderboardAsync(3, nullptr, BOARD_KILLS, Table(), 1, &m_Recorder);
    // The refused write leaves no trace either: the query below reports the score 1 of the
    // accepted write, not 2.
    m_pBoards->WriteLeaderboardAsync(4, nullptr, BOARD_KILLS, Table(), 2, &m_Recorder);
    EXPECT_TRUE(m_Log.Contains(MX_LOG_WARNING, "a leaderboard write is already in progress"));
    Settle();
    // The download comes after the upload's store: the query sees the new score.
    EXPECT_EQ(m_Recorder.Take(), (tEvents{"query 1 board 2 total 1 last 1 [1 1 ann]", "written 3"}));

    m_pBoards->QueryLeaderboardAsync(5, 1, 5, LEADERBOARD_FILTER_GLOBAL, BOARD_KILLS, Table(), &m_Recorder);
    m_pBoards->CancelLeaderboardQueryFor(BOARD_SPEEDRUN); // another board: still pending
    // One update takes the query through its lookup. The cancel that follows therefore hits it
    // between lookup and download, and no callback may come from the later updates.
    m_pServices->Update();
    m_pBoards->CancelLeaderboardQueryFor(BOARD_KILLS);
    Settle();
    EXPECT_TRUE(m_Recorder.Take().empty());

    // An index beyond the table names "[ERROR]", which is no board.
    m_pBoards->QueryLeaderboardAsync(6, 1, 5, LEADERBOARD_FILTER_GLOBAL, 40, Table(), &m_Recorder);
    EXPECT_TRUE(m_Log.Contains(MX_LOG_WARNING, "failed to find leaderboard for reading: [ERROR]"));
    // The bad index is found inside the call, so that request must not keep the query slot. If it
    // did, this one would be refused and the single event expected below would be missing.
    m_pBoards->QueryLeaderboardAsync(7, 1, 5, LEADERBOARD_FILTER_GLOBAL, BOARD_KILLS, Table(), &m_Recorder);
    Settle();
    EXPECT_EQ(m_Recorder.Take().size(), 1u);
}

// Each call breaks one rule and keeps the other arguments valid, so the message shows which check
// threw. None of them gets as far as a pending request.
TEST_F(PlatformStatsTest, BadRequestsAreFatal)
{
    MX_EXPECT_FATAL_THROWN(m_pBoards->QueryLeaderboardAsync(1, 1, 5, 2, 1, nullptr, &m_Recorder),
                           "a table converter must be set");
    MX_EXPECT_FATAL_THROWN(m_pBoards->QueryLeaderboardAsync(1, 1, 5, 2, 1, Table(), nullptr),
                           "a query callback must be set");
    MX_EXPECT_FATAL_THROWN(m_pBoards->QueryLeaderboardAsync(1, 1, 0, 2, 1, Table(), &m_Recorder),
                           "number of leaderboard entries cannot be zero");
    MX_EXPECT_FATAL_THROWN(m_pBoards->QueryLeaderboardAsync(1, 0, 5, 1, 1, Table(), &m_Recorder),
                           "query offset cannot be zero in FRIENDS OR GLOBAL filter mode");
    MX_EXPECT_FATAL_THROWN(m_pBoards->WriteLeaderboardAsync(1, nullptr, 1, Table(), 5, nullptr),
                           "a write callback must be set");
}

TEST_F(PlatformStatsTest, StatisticsAchievementsAndScoresOutliveTheRun)
{
    MXPlatform_User* user = m_pServices->GetUserService()->GetLocalUser();
    // A statistic that was never set reads as 0 and leaves a warning, so a caller cannot tell it
    // from a stored 0 by the value.
    EXPECT_EQ(user->GetUserStatAsSINT32("damage_dealt"), 0);
    EXPECT_TRUE(m_Log.Contains(MX_LOG_WARNING, "Failed to find user stat 'damage_dealt'"));
    user->SetUserStat("damage_dealt", -12, true);
    // The fields of a line in stats.txt are separated by spaces, so a name holding one would not
    // read back as a single field. It is refused and is absent from the file below.
    user->SetUserStat("bad name", 1, false);
    EXPECT_TRUE(m_Log.Contains(MX_LOG_WARNING, "Failed to write user stat 'bad name' with value 1"));
    // The table turns the index into a name, here "speedrun", and the file stores that name and
    // not the number.
    m_pServices->GetAchievementService()->UnlockAchievementByIndex(nullptr, BOARD_SPEEDRUN, Table());
    m_pServices->GetAchievementService()->UnlockAchievement(nullptr, 0, "FIRST_BLOOD");
    m_pBoards->WriteLeaderboardAsync(1, nullptr, BOARD_KILLS, Table(), 33, &m_Recorder);
    Settle();
    // Grouped by kind, and not in the order of the calls: FIRST_BLOOD was unlocked second but
    // stands first.
    EXPECT_EQ(ReadText(UserFolder() / "stats.txt"),
              "stat damage_dealt -12\nachievement FIRST_BLOOD\nachievement speedrun\nscore kills 33\n");

    // Ends the old service before the next one is made, as between two runs. A plain assignment
    // would build the new one while the old still lived. The user pointer from above is no longer
    // valid after this.
    m_pServices.reset();
    m_pServices = std::make_unique<MXPlatformServiceLan>();
    Initialize();
    EXPECT_EQ(m_pServices->GetUserService()->GetLocalUser()->GetUserStatAsSINT32("damage_dealt"), -12);
    EXPECT_TRUE(m_pServices->GetProfile()->IsAchievementUnlocked("FIRST_BLOOD"));
}

TEST_F(PlatformStatsTest, PostedStatisticsAddUpInTheStatisticsFile)
{
    MXPlatformServiceAchievement* achievements = m_pServices->GetAchievementService();
    achievements->PostUserStatistic(nullptr, 0, 0, 120.4f);
    // Adds to the same statistic although the third argument differs: 120.4 and 30.6 make 151 in
    // the file. Cutting off each fraction would give 120 + 30 = 150.
    achievements->PostUserStatistic(nullptr, 0, 7, 30.6f);
    achievements->PostUserStatistic(nullptr, 3, 0, -2.0f);
    // Not a number is dropped with a warning, and the total of 151 stays as it was.
    achievements->PostUserStatistic(nullptr, 0, 0, std::nanf(""));
    EXPECT_TRUE(m_Log.Contains(MX_LOG_WARNING, "Statistic 0: amount is not a number - dropped"));
    EXPECT_EQ(ReadText(UserFolder() / "stats.txt"), "stat stat_0 151\nstat stat_3 -2\n");
    // A total past the 32-bit range stays at its end instead of wrapping.
    achievements->PostUserStatistic(nullptr, 3, 0, -3.0e9f);
    int32_t value = 0;
    EXPECT_TRUE(m_pServices->GetProfile()->GetStat("stat_3", value));
    EXPECT_EQ(value, std::numeric_limits<int32_t>::min());
}

TEST_F(PlatformStatsTest, AStatisticsFileWrittenByHandIsReadLineByLine)
{
    m_Scratch.Write("Kelvaran/" + std::to_string(m_pServices->GetProfile()->GetUserId()) + "/stats.txt",
                    "stat kills 5\n"
                    "stat kills2 99999999999\n" // beyond 32 bits
                    "stat\n"
                    "achievement WON\n"
                    "achievement WON extra\n"
                    "score speedrun -3\n"
                    "bogus line here\n"
                    "\n");
    m_pServices.reset();
    m_pServices = std::make_unique<MXPlatformServiceLan>();
    Initialize();
    MXPlatformLanProfile* profile = m_pServices->GetProfile();
    int32_t value = 0;
    EXPECT_TRUE(profile->GetStat("kills", value));
    EXPECT_EQ(value, 5);
    // A value read from the file that does not fit is dropped with its line, unlike a posted
    // total, which stops at the end of the range.
    EXPECT_FALSE(profile->GetStat("kills2", value));
    EXPECT_TRUE(profile->IsAchievementUnlocked("WON"));
    EXPECT_TRUE(profile->GetScore("speedrun", value));
    EXPECT_EQ(value, -3);
    // The four are the value beyond 32 bits, the bare "stat", the achievement with an extra word
    // and the bogus line. The empty line is passed over without a message, and the good lines
    // between them still count.
    EXPECT_EQ(m_Log.Count("is not a statistic, score or achievement"), 4);
}
