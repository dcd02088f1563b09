// The session's missions offline: the seeded weighted draw over level templates and which templates it
// leaves out, the objectives the tags give, selection and mood, how a lost or won mission moves the
// difficulty window and the run's auto-save, the effective difficulty, chunk data and mission texts.
#include "Framework/MXTime.h"
#include "GHNetworkTestSupport.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "TestLog.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "projectdata/GHTags.h"
#include "session/GHGameSession.h"
#include "session/GHMissionTags.h"
#include "world/GHWorldCode_LevelTemplate.h"

#include <gtest/gtest.h>

#include <bit>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Builds level templates, tags and a difficulty window in memory, then drives the session through
// draws, selections, starts and finishes and compares the outcome with results worked out by hand.
// AddLevel fills a world in call order, which is also the order the weighted draw walks. Draw and
// Select then turn that world into a mission, and StartMission and FinishMission write their
// effects to the player profile the tests read back. Missions, templates and tag references point
// at each other with raw pointers, so the fixture has to outlive a selection and be taken down in
// a fixed order.
class MissionTest : public GHGameSessionFixture
{
public:
    MissionTest() : GHGameSessionFixture("player") {}
    void SetUp() override
    {
        GHGameSessionFixture::SetUp();
        GHWorldCode_LevelTemplate::GetReflectedDataType();
        GHProjectData_TagRef::GetReflectedDataType();
        // The session is never handed this object, yet its values show up in the session's
        // results, so it has to exist before a test draws a mission or asks for a mood.
        m_pConfig = std::make_unique<GHProjectData_GlobalConfig>();
        m_pConfig->m_ulFixedSeed = 77;
        // The lifetime range that drawn missions are checked against: 2 to 5, both ends included.
        m_pConfig->m_pDifficulty->m_ulMinRandomMissionLifetime = 2;
        m_pConfig->m_pDifficulty->m_ulMaxRandomMissionLifetime = 5;
        m_pProfile = m_pSession->GetPlayerData();
        ASSERT_NE(m_pProfile, nullptr);
        m_pProfile->m_iDifficultyMin = 0;
        m_pProfile->m_iDifficultyMax = 10;
        m_pWorld = std::make_unique<MXProjectData_Core_Raw_ActorWorld>();
    }
    void TearDown() override
    {
        // The selected mission holds raw pointers to the world and its template, so the selection
        // goes before the world does. The world in turn goes before the tags, because its tag
        // references point at them.
        m_pSession->SetSelectedMission(nullptr);
        m_pWorld.reset();
        m_aTags.clear();
        m_pConfig.reset();
        GHGameSessionFixture::TearDown();
    }

    // Hands out one object per name: asking twice for "mood_calm" gives the same pointer. The
    // tests compare tags by address, so a second object of the same name would make them fail.
    GHProjectData_Tag* Tag(const std::string& name)
    {
        std::unique_ptr<GHProjectData_Tag>& tag = m_aTags[name];
        if (!tag)
        {
            tag = std::make_unique<GHProjectData_Tag>();
            tag->m_strName = name;
        }
        return tag.get();
    }
    // A level template appended to the world's codes.
    GHWorldCode_LevelTemplate* AddLevel(float weight, std::initializer_list<const char*> tags,
                                        MXProjectData_Core_Raw_ActorWorld* world = nullptr)
    {
        // The record creates its own data object from the reflected type, and that object is the
        // template filled in below. The record is pushed into the world and not deleted here.
        // Passing no world means the fixture's own.
        auto* record = new MXProjectData_Core_Raw_ActorWorldCode(*GHWorldCode_LevelTemplate::GetStaticType());
        (world ? world : m_pWorld.get())->m_apWorldCode.push_back(record);
        auto* level = static_cast<GHWorldCode_LevelTemplate*>(record->m_pData);
        level->m_fFrequencyWeight = weight;
        for (const char* name : tags)
        {
            auto* ref = new GHProjectData_TagRef;
            ref->m_pTag = Tag(name);
            level->m_apTags.push_back(ref);
        }
        return level;
    }
    // One draw from the saved seed.
    std::unique_ptr<tMissionInstance> Draw(uint32_t savedSeed)
    {
        // Passing true to DetermineValidMissions makes it take its seed from the profile, so the
        // seed has to be stored first. The checks here do not stop the test; a failed draw returns
        // null, which callers assert on before they use the mission.
        m_pProfile->m_uiSavedRandomSeed = savedSeed;
        GHGameSession::tMissionList missions;
        EXPECT_TRUE(m_pSession->DetermineValidMissions(missions, true));
        EXPECT_EQ(missions.size(), 1u);
        return missions.empty() ? nullptr : std::move(missions.front());
    }
    // A selected mission of the world's first template at that difficulty.
    void Select(uint32_t difficulty)
    {
        // Only the world and the difficulty are set. The template is not, yet the win test still
        // sees its gate and tutorial flags take effect, so the session gets them by way of the
        // world. A world without templates works too when only the difficulty is asked for.
        auto mission = std::make_unique<tMissionInstance>();
        mission->m_pMission = m_pWorld.get();
        mission->m_ulDifficulty = difficulty;
        m_pSession->SetSelectedMission(std::move(mission));
    }

    std::unique_ptr<GHProjectData_GlobalConfig> m_pConfig;
    std::map<std::string, std::unique_ptr<GHProjectData_Tag>> m_aTags;
    std::unique_ptr<MXProjectData_Core_Raw_ActorWorld> m_pWorld;
    // Borrowed from the session, so TearDown does not free it.
    GHPlayerData* m_pProfile = nullptr;
};

TEST_F(MissionTest, EachSeedDrawsByWeightAmongTheTemplatesThatFitAndAFixedSeedRepeatsTheDraw)
{
    // With a window of 5 to 10, just two of the nine templates below qualify, with weights 3 and
    // 1. The others mostly weigh 9, so letting one in would upset the expected choice at once.
    m_pProfile->m_iDifficultyMin = 5;
    m_pProfile->m_iDifficultyMax = 10;
    // Every template the draw must leave out sits between the two that may be drawn.
    AddLevel(9.0f, {"TAG_Mission_Story_Main"})->m_bIsTutorialLevel = true;
    GHWorldCode_LevelTemplate* often = AddLevel(3.0f, {"TAG_Mission_Secondary_Kill"});
    // Raises the lower end for this template alone: it plays at 8 to 10, while the window would
    // allow 5.
    often->m_ulMinDifficulty = 8;
    AddLevel(9.0f, {"TAG_Mission_Story_Main"})->m_bIsGateMission = true;
    // A template without tags is not drawn, whatever its weight.
    AddLevel(9.0f, {});
    // Weights of zero and below take a template out. If the -2 on the next line counted, the sum
    // would shrink from 4 to 2 and the expected choice would no longer hold.
    AddLevel(0.0f, {"TAG_Mission_Story_Main"});
    AddLevel(-2.0f, {"TAG_Mission_Story_Main"});
    // Each of these two misses the window by one: a minimum of 11 against the ceiling of 10, a
    // maximum of 4 against the floor of 5.
    AddLevel(9.0f, {"TAG_Mission_Story_Main"})->m_ulMinDifficulty = 11;
    AddLevel(9.0f, {"TAG_Mission_Story_Main"})->m_ulMaxDifficulty = 4;
    GHWorldCode_LevelTemplate* seldom = AddLevel(1.0f, {"TAG_Mission_Secondary_Collect"});

    uint32_t oftenCount = 0;
    for (uint32_t i = 1; i <= 2000; ++i)
    {
        // Neighbouring seeds start their sequences close together: spread them over the 32 bits.
        const uint32_t seed = i * 2654435761u;
        const std::unique_ptr<tMissionInstance> mission = Draw(seed);
        ASSERT_NE(mission, nullptr);
        // The draw: r in [0, 4) from a generator seeded with the seed, minus each weight in order.
        MXRandomGeneratorCRT expected(seed);
        // With r = 2.5, subtracting 3 gives -0.5, so the first template is taken. With r = 3.4,
        // 0.4 is left, and subtracting 1 brings it below zero at the second. This matches only
        // while choosing the template is the first number drawn after seeding; drawing difficulty
        // or lifetime earlier would shift the sequence.
        const GHWorldCode_LevelTemplate* chosen = expected.GetRandom(0.0f, 4.0f) <= 3.0f ? often : seldom;
        ASSERT_EQ(mission->m_pLevelTemplate, chosen) << "seed " << seed;
        EXPECT_EQ(mission->m_pMission, m_pWorld.get());
        // The lower bound is the higher of the template's minimum and the window's floor, hence
        // this check as well as the one against 5.
        EXPECT_GE(mission->m_ulDifficulty, chosen->m_ulMinDifficulty);
        EXPECT_LE(mission->m_ulDifficulty, 10u);
        EXPECT_GE(mission->m_ulDifficulty, 5u);
        EXPECT_GE(mission->m_ulLifeTime, 2u);
        EXPECT_LE(mission->m_ulLifeTime, 5u);
        // A drawn mission carries mode 1; one made straight from a gate template carries 3, as the
        // tag test checks.
        EXPECT_EQ(mission->m_ulDrawMode, 1u);
        oftenCount += chosen == often;
    }
    // The share's standard deviation over 2000 draws is about 0.0097, so 0.03 leaves roughly three
    // of them. The seeds are fixed, so the count is the same on every run.
    EXPECT_NEAR(oftenCount / 2000.0, 0.75, 0.03) << "three to one";

    // The configured seed, twice: the same mission, difficulty and lifetime.
    GHGameSession::tMissionList first;
    GHGameSession::tMissionList second;
    // With false the seed is the configured 77 and not the profile's. The second call has to seed
    // again before drawing, or it would carry on the sequence and could give another mission.
    ASSERT_TRUE(m_pSession->DetermineValidMissions(first, false));
    EXPECT_EQ(m_pSession->GetRandomSeed(), 77u);
    ASSERT_TRUE(m_pSession->DetermineValidMissions(second, false));
    EXPECT_EQ(first[0]->m_pLevelTemplate, second[0]->m_pLevelTemplate);
    EXPECT_EQ(first[0]->m_ulDifficulty, second[0]->m_ulDifficulty);
    EXPECT_EQ(first[0]->m_ulLifeTime, second[0]->m_ulLifeTime);
}

TEST_F(MissionTest, WorldsAreDrawnInNameOrderWhateverOrderTheyLoadedIn)
{
    // "zeta" loads before "alpha": the draw still takes alpha's template first.
    m_pWorld->m_strName = "zeta";
    GHWorldCode_LevelTemplate* zeta = AddLevel(1.0f, {"TAG_Mission_Story_Main"});
    // Creating the world is enough for the draw to find it; nothing here registers it. It is made
    // after "zeta", so load order and name order disagree.
    auto alphaWorld = std::make_unique<MXProjectData_Core_Raw_ActorWorld>();
    alphaWorld->m_strName = "alpha";
    GHWorldCode_LevelTemplate* alpha = AddLevel(3.0f, {"TAG_Mission_Story_Main"}, alphaWorld.get());
    for (uint32_t i = 1; i <= 200; ++i)
    {
        const uint32_t seed = i * 2654435761u;
        const std::unique_ptr<tMissionInstance> mission = Draw(seed);
        ASSERT_NE(mission, nullptr);
        MXRandomGeneratorCRT expected(seed);
        // The two orders give different answers at both ends: r = 0.5 picks alpha by name but
        // would pick zeta by load order, and r = 3.5 picks zeta by name but would pick alpha.
        ASSERT_EQ(mission->m_pLevelTemplate, expected.GetRandom(0.0f, 4.0f) <= 3.0f ? alpha : zeta)
            << "seed " << seed;
    }
}

TEST_F(MissionTest, AWindowBelowZeroStillDrawsTheTemplatesItReachesAndPlaysThemAtZeroOrMore)
{
    // Compared unsigned, a floor of -6 lies above every maximum and nothing could be drawn.
    m_pProfile->m_iDifficultyMin = -6;
    m_pProfile->m_iDifficultyMax = 2;
    GHWorldCode_LevelTemplate* level = AddLevel(1.0f, {"TAG_Mission_Story_Main"});
    // The template reaches no higher than 1, so it overlaps the window from its floor up to 1 and
    // must be drawn.
    level->m_ulMaxDifficulty = 1;
    for (uint32_t seed = 1; seed <= 50; ++seed)
    {
        const std::unique_ptr<tMissionInstance> mission = Draw(seed);
        ASSERT_NE(mission, nullptr);
        EXPECT_EQ(mission->m_pLevelTemplate, level);
        // A difficulty of -1 kept in an unsigned field would read 4294967295 and fail this bound.
        EXPECT_LE(mission->m_ulDifficulty, 2u) << "never a wrapped negative";
    }
}

TEST_F(MissionTest, RoundingThatLeavesTheDrawShortTakesTheLastTemplateAndNoTemplateDrawsNothing)
{
    // Each tiny weight rounds the float sum up by twice its size, so after subtracting them all a draw
    // near the top of the sum stays above 0 (seed 30091 draws the largest value).
    AddLevel(1.0f, {"TAG_Mission_Story_Main"});
    GHWorldCode_LevelTemplate* last = nullptr;
    // Floats just above 1 lie about 1.19e-7 apart, and 6e-8 is slightly more than half of that, so
    // each addition rounds up a whole step. The sum ends near 1.000119, while the weights really
    // subtracted come to about 1.00006. A draw at the top keeps about 0.00006 after the last
    // template, and the draw must still return one.
    for (int i = 0; i < 1000; ++i)
        last = AddLevel(6e-8f, {"TAG_Mission_Story_Main"});
    const std::unique_ptr<tMissionInstance> mission = Draw(30091);
    ASSERT_NE(mission, nullptr);
    EXPECT_EQ(mission->m_pLevelTemplate, last);

    // Drops the thousand and one templates of the first half, so the gate mission added next is
    // the only candidate and the list must come back empty.
    m_pWorld = std::make_unique<MXProjectData_Core_Raw_ActorWorld>();
    AddLevel(1.0f, {})->m_bIsGateMission = true;
    // Has to exist before the call, so that the warning is logged while it is listening.
    MXTestLogInterface log;
    GHGameSession::tMissionList missions;
    EXPECT_FALSE(m_pSession->DetermineValidMissions(missions, false));
    EXPECT_TRUE(missions.empty());
    EXPECT_EQ(
        log.Count(MX_LOG_WARNING, "ERROR: Somehow managed to end up with something other than one mission."),
        1);
}

TEST_F(MissionTest, TagsGiveTheObjectivesInTagOrderTheLowerSecondaryFirst)
{
    // QUESTOBJECTIVE_COUNT stands for no objective. The first case lists the kill tag before the
    // collect tag, yet collecting comes first, so the slots do not simply follow the template's
    // order. The fourth has three secondary tags for two slots, and the time limit is the one that
    // drops out. In the last, the lower-case tag is not recognised and the evade tag gives no
    // objective.
    const struct
    {
        std::initializer_list<const char*> m_aTags;
        eGHMissionObjectiveType m_ePrimary;
        eGHMissionObjectiveType m_eSecondary1;
        eGHMissionObjectiveType m_eSecondary2;
    } kCases[] = {
        {{"TAG_Mission_Secondary_Kill", "TAG_Mission_Secondary_Collect"},
         QUESTOBJECTIVE_COUNT,
         QUESTOBJECTIVE_QUEST_ITEMS,
         QUESTOBJECTIVE_MOB_KILLS},
        {{"TAG_Mission_Secondary_Collect"},
         QUESTOBJECTIVE_COUNT,
         QUESTOBJECTIVE_QUEST_ITEMS,
         QUESTOBJECTIVE_COUNT},
        {{"TAG_Mission_Primary_Defend", "TAG_Mission_Secondary_TimeLimit", "TAG_Mission_Story_Main"},
         QUESTOBJECTIVE_SURVIVE_TIME,
         QUESTOBJECTIVE_TIMELIMIT,
         QUESTOBJECTIVE_COUNT},
        {{"TAG_Mission_Secondary_TimeLimit", "TAG_Mission_Secondary_Kill", "TAG_Mission_Secondary_Speedrun"},
         QUESTOBJECTIVE_COUNT,
         QUESTOBJECTIVE_MOB_KILLS,
         QUESTOBJECTIVE_RUSH},
        {{"tag_mission_secondary_kill", "TAG_Mission_Secondary_Evade"},
         QUESTOBJECTIVE_COUNT,
         QUESTOBJECTIVE_COUNT,
         QUESTOBJECTIVE_COUNT},
    };
    for (const auto& entry : kCases)
    {
        // A fresh instance per case, so that an objective from the case before cannot stay behind
        // in a slot.
        tMissionInstance mission;
        GHGameSession::ApplyMissionTags(mission, *AddLevel(1.0f, entry.m_aTags));
        EXPECT_EQ(mission.m_ePrimaryMissionType, entry.m_ePrimary) << *entry.m_aTags.begin();
        EXPECT_EQ(mission.m_eSecondaryMissionType_1, entry.m_eSecondary1) << *entry.m_aTags.begin();
        EXPECT_EQ(mission.m_eSecondaryMissionType_2, entry.m_eSecondary2) << *entry.m_aTags.begin();
    }
    // The boss tag is matched by its beginning and needs something after it: with "_Warden" it is
    // identified, while the bare name gives MAPTAG_COUNT, the answer for no match.
    EXPECT_EQ(GHIdentifyMapTag("TAG_Mission_Primary_Boss_Warden"), MAPTAG_MISSION_PRIMARY_BOSS);
    EXPECT_EQ(GHIdentifyMapTag("TAG_Mission_Primary_Boss"), MAPTAG_COUNT);
    EXPECT_STREQ(
        MXEnumConverter<eGHMapTagIdentifyHelper>::Get().GetString(MAPTAG_MISSION_SECONDARY_TIMELIMIT),
        "TAG_Mission_Secondary_TimeLimit");

    // A gate mission plays at the top of the window; the objectives' numbers come along.
    GHWorldCode_LevelTemplate* gate = AddLevel(1.0f, {"TAG_Mission_Story_Main"});
    gate->m_bIsGateMission = true;
    // A minimum of 50 lies far above the window's ceiling of 10, and the mission still plays at
    // 10: a gate's own minimum does not count.
    gate->m_ulMinDifficulty = 50;
    gate->m_fPrimaryMissionData = 90.0f;
    gate->m_fSecondaryMissionData2 = 12.0f;
    // Made directly, because the weighted draw leaves gate missions out.
    const std::unique_ptr<tMissionInstance> mission = m_pSession->MakeMissionInstance(m_pWorld.get(), gate);
    EXPECT_EQ(mission->m_ulDifficulty, 10u);
    EXPECT_EQ(mission->m_ulDrawMode, 3u);
    EXPECT_EQ(mission->m_fPrimaryMissionData, 90.0f);
    EXPECT_EQ(mission->m_fSecondaryMissionData2, 12.0f);
}

TEST_F(MissionTest, TheMoodComesFromTheMissionsTagsElseFromTheConfiguredMoods)
{
    GHProjectData_Tag* calm = Tag("mood_calm");
    GHProjectData_Tag* tense = Tag("mood_tense");
    m_pConfig->m_apMoodTags.push_back(calm);
    m_pConfig->m_apMoodTags.push_back(tense);
    auto mission = std::make_unique<tMissionInstance>();
    // The template lists tense before calm and the configuration calm before tense. Getting tense
    // shows that the template's order decides; the story tag is no configured mood and is passed
    // over.
    mission->m_pLevelTemplate = AddLevel(1.0f, {"TAG_Mission_Story_Main", "mood_tense", "mood_calm"});
    m_pSession->SetSelectedMission(std::move(mission));
    EXPECT_EQ(m_pSession->GetMoodTag(), tense);

    std::map<GHProjectData_Tag*, int> drawn;
    for (int i = 0; i < 40; ++i)
    {
        auto untagged = std::make_unique<tMissionInstance>();
        untagged->m_pLevelTemplate = AddLevel(1.0f, {"TAG_Mission_Story_Main"});
        m_pSession->SetSelectedMission(std::move(untagged));
        ++drawn[m_pSession->GetMoodTag()];
    }
    // The size is checked before the map is indexed, since indexing would insert a missing mood
    // and hide its absence. The sum of 40 then rules out a draw that gave anything but these two.
    EXPECT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[calm] + drawn[tense], 40);

    m_pSession->StartMission();
    // Clearing the selection ends the running mission's state, but a mood is still there, because
    // the configured moods do not depend on a mission.
    m_pSession->SetSelectedMission(nullptr);
    EXPECT_EQ(m_pSession->GetMissionState(), GHGameSession::MISSIONSTATE_NONE);
    EXPECT_NE(m_pSession->GetMoodTag(), nullptr);
    m_pSession->SetMoodTag(calm);
    EXPECT_EQ(m_pSession->GetMoodTag(), calm);
    // The list is emptied before the mood is set to null, so there is nothing left to draw a
    // replacement from.
    m_pConfig->m_apMoodTags.clear();
    m_pSession->SetMoodTag(nullptr);
    EXPECT_EQ(m_pSession->GetMoodTag(), nullptr);
}

// A mission's start leaves nothing of the last one: deaths, the boss introduction, the tutorial and pick-up
// flags.
TEST_F(MissionTest, AMissionStartClearsWhatTheLastMissionLeft)
{
    // Every value checked after the start is first moved off its resting state where the test can
    // do so; otherwise the checks could pass without StartMission clearing anything.
    m_pSession->RecordMobDeath(10.0f, 0.0f, 0.0f, 0.0f, 3.0f, 1);
    m_pSession->RecordMobDeath(5.0f, 0.0f, 0.0f, 0.0f, 7.0f, 1);
    ASSERT_EQ(m_pSession->GetMobDeathRecords().size(), 2u);
    m_pSession->SetBossIntroRunning(true);
    m_pSession->SetWeaponPickedUp(true);
    m_pSession->SetPerkPointGained(true);
    m_pSession->StartMission();
    EXPECT_TRUE(m_pSession->GetMobDeathRecords().empty());
    EXPECT_EQ(m_pSession->GetLastMobDeathOffset(), 0.0f);
    EXPECT_FALSE(m_pSession->IsBossIntroRunning());
    // The timer goes back to its full 5, not to zero.
    EXPECT_EQ(m_pSession->GetBossIntroTimer(), 5.0f);
    EXPECT_FALSE(m_pSession->IsWeaponPickedUp());
    EXPECT_FALSE(m_pSession->IsPerkPointGained());
    m_pSession->SetSelectedMission(nullptr);
}

TEST_F(MissionTest, LossAndWinMoveTheWindowByTheConfiguredRules)
{
    AddLevel(1.0f, {"TAG_Mission_Story_Main"});
    // Each case starts from the window 0 to 10, whose midpoint is 5. Losing at 2 would take the
    // floor to -1, but it is held at 0, and the ceiling falls to 9. Winning at 7 moves both ends
    // up to 1 and 11; winning at 2 moves only the floor.
    const struct
    {
        uint32_t m_ulDifficulty;
        bool m_bSuccess;
        bool m_bAborted;
        int32_t m_iMin;
        int32_t m_iMax;
    } kCases[] = {
        {2, false, false, 0, 9},  // below the midpoint: the ceiling drops too
        {7, false, false, 0, 10}, // at or above it: only the floor, held at the starting floor
        {2, false, true, 0, 10},  // an aborted mission moves nothing
        {7, true, false, 1, 11},  // at or above the midpoint: the ceiling rises too
        {2, true, false, 1, 10},
    };
    for (const auto& entry : kCases)
    {
        // FinishMission writes the window back to the profile, so it is reset here or each case
        // would start from the last one's result.
        m_pProfile->m_iDifficultyMin = 0;
        m_pProfile->m_iDifficultyMax = 10;
        m_pProfile->m_iHighestDifficultyMax = 1;
        Select(entry.m_ulDifficulty);
        m_pSession->StartMission();
        EXPECT_EQ(m_pSession->GetMissionState(), GHGameSession::MISSIONSTATE_RUNNING);
        // The return value is false for an aborted mission, which leaves the window alone.
        EXPECT_EQ(m_pSession->FinishMission(entry.m_bSuccess, 0.0f, 0.0f, entry.m_bAborted),
                  !entry.m_bAborted);
        EXPECT_EQ(m_pProfile->m_iDifficultyMin, entry.m_iMin) << entry.m_ulDifficulty << entry.m_bSuccess;
        EXPECT_EQ(m_pProfile->m_iDifficultyMax, entry.m_iMax) << entry.m_ulDifficulty << entry.m_bSuccess;
        // An aborted mission also ends as lost; only IsMissionFinishedNormally tells it apart from
        // a real defeat.
        EXPECT_EQ(m_pSession->GetMissionState(),
                  entry.m_bSuccess ? GHGameSession::MISSIONSTATE_WON : GHGameSession::MISSIONSTATE_LOST);
        EXPECT_EQ(m_pSession->IsMissionFinishedNormally(), !entry.m_bAborted);
        // A won mission is done with; a lost one stays selected for the menus.
        EXPECT_EQ(m_pSession->GetSelectedMission() == nullptr, entry.m_bSuccess);
        // Starting the record at 1 makes a change visible. A win lifts it to the new ceiling,
        // while a loss leaves it at 1 even though the current ceiling of 9 or 10 is higher.
        EXPECT_EQ(m_pProfile->m_iHighestDifficultyMax, entry.m_bSuccess ? entry.m_iMax : 1);
    }
}

TEST_F(MissionTest, WinningGateTutorialAndFinalMissionsIsRememberedAndTheRunsAutoSaveFollows)
{
    GHWorldCode_LevelTemplate* level = AddLevel(1.0f, {"TAG_Mission_Story_Main"});
    level->m_bIsGateMission = true;
    level->m_bIsTutorialLevel = true;
    m_pConfig->m_uiNumMissionsForVictory = 10;
    // Set before the start, because StartMission copies the session's current seed into the
    // profile.
    m_pSession->SetRandomSeed(4321);

    Select(9);
    m_pSession->StartMission();
    EXPECT_EQ(m_pProfile->m_uiSavedRandomSeed, 4321u) << "an offline run is saved when a mission starts";
    EXPECT_TRUE(m_pProfile->m_bHasProgressSaved);
    EXPECT_EQ(m_pProfile->m_eAutoSaveMissionStatus, AUTOSAVEMISSIONSTATUS_STARTED);
    // Window [0,10] won at 9: [1,11], one past the victory count.
    m_pSession->FinishMission(true, 0.0f, 0.0f, false);
    EXPECT_TRUE(m_pProfile->m_bHasDoneTutorial);
    ASSERT_EQ(m_pProfile->m_apFinishedGateMissions.size(), 1u);
    EXPECT_EQ(m_pProfile->m_apFinishedGateMissions[0]->m_pWorld, m_pWorld.get());
    // The first win of this gate earns one boon, counted in the total and among the newly gained
    // ones.
    EXPECT_EQ(m_pProfile->m_uiNumBoons, 1u);
    EXPECT_EQ(m_pProfile->m_pUnlockables->m_uiNewlyGainedBoons, 1u);
    EXPECT_FALSE(m_pProfile->m_bHasProgressSaved) << "a finished game keeps no auto-save";

    // Before victory a win keeps the run for later, a loss drops it.
    m_pProfile->m_iDifficultyMin = 0;
    m_pProfile->m_iDifficultyMax = 3;
    Select(1);
    m_pSession->StartMission();
    m_pSession->FinishMission(true, 0.0f, 0.0f, false);
    // The saved seed is cleared after a win, while the progress itself stays marked as saved and
    // completed.
    EXPECT_EQ(m_pProfile->m_uiSavedRandomSeed, 0u);
    EXPECT_TRUE(m_pProfile->m_bHasProgressSaved);
    EXPECT_EQ(m_pProfile->m_eAutoSaveMissionStatus, AUTOSAVEMISSIONSTATUS_COMPLETED);
    // The same gate has now been won twice, but only the first win gives a boon.
    EXPECT_EQ(m_pProfile->m_uiNumBoons, 1u);
    // The win cleared the selection, so a mission has to be selected again. After the aborted one
    // below this is not needed: it stays selected and is simply started again.
    Select(1);
    m_pSession->StartMission();
    m_pSession->FinishMission(false, 0.0f, 0.0f, true);
    EXPECT_TRUE(m_pProfile->m_bHasProgressSaved) << "an aborted mission leaves the auto-save";
    m_pSession->StartMission();
    m_pSession->FinishMission(false, 0.0f, 0.0f, false);
    EXPECT_FALSE(m_pProfile->m_bHasProgressSaved);
}

TEST_F(MissionTest, TheDifficultyIsLoweredOnlyByNegativeModifiersAndNeverBelowZero)
{
    // Without a selected mission the difficulty is -1, which a selected one cannot reach since it
    // is held at zero or more.
    EXPECT_EQ(m_pSession->GetMissionDifficulty(), -1);
    Select(7);
    EXPECT_EQ(m_pSession->GetMissionDifficulty(), 7);
    m_pSession->AddDifficultyModifier(3.0f);
    m_pSession->AddDifficultyModifier(-2.5f);
    // The +3 is ignored: 7 - 2.5 = 4.5, cut to 4. Had it counted, 7.5 would give 7.
    EXPECT_EQ(m_pSession->GetMissionDifficulty(), 4);
    m_pSession->AddDifficultyModifier(-10.0f);
    EXPECT_EQ(m_pSession->GetMissionDifficulty(), 0);
    // The negative modifiers add up to -12.5, so 30 becomes 17.5 and is cut to 17. Taking back the
    // -10 below leaves 27.5, hence 27.
    Select(30);
    EXPECT_EQ(m_pSession->GetMissionDifficulty(), 17) << "the modifiers stay until the level builder goes";
    // A chunk selector takes back the modifier it pushed, newest first; popping none changes nothing.
    m_pSession->PopDifficultyModifier();
    EXPECT_EQ(m_pSession->GetMissionDifficulty(), 27);
    // Two modifiers are left, +3 and -2.5, so the third call meets an empty stack.
    for (int i = 0; i < 3; ++i)
        m_pSession->PopDifficultyModifier();
    EXPECT_EQ(m_pSession->GetMissionDifficulty(), 30);

    // A non-empty start shows that the name is overwritten with nothing, not merely left alone.
    std::string chunk = "stale";
    m_pSession->AddChunkBounds(MXAABB({0.0f, 0.0f, 0.0f}, {10.0f, 10.0f, 10.0f}), "hall");
    m_pSession->GetCurrentChunkName(chunk);
    EXPECT_EQ(chunk, "") << "no local hero";
    ASSERT_EQ(m_pSession->GetChunkBounds().size(), 1u);
    EXPECT_EQ(m_pSession->GetChunkBounds()[0].m_strName, "hall");
    GHProjectData_Tag* cave = Tag("cave");
    GHProjectData_Tag* lava = Tag("lava");
    // Duplicates are dropped and the first appearance keeps its place. The later call with cave
    // alone shows that a new list replaces the old one instead of adding to it.
    m_pSession->SetActiveSelectionTags({lava, cave, lava});
    EXPECT_EQ(m_pSession->GetActiveSelectionTags(), (std::vector<GHProjectData_Tag*>{lava, cave}));
    m_pSession->SetActiveSelectionTags({cave});
    EXPECT_EQ(m_pSession->GetActiveSelectionTags(), (std::vector<GHProjectData_Tag*>{cave}));
    // A chunk's tag references: a reference without a tag is passed over.
    GHProjectData_TagRef lavaRef, emptyRef, caveRef;
    lavaRef.m_pTag = lava;
    caveRef.m_pTag = cave;
    // The list also holds a null reference, which is skipped like the one without a tag.
    m_pSession->SetActiveSelectionTags(
        MXArray<GHProjectData_TagRef*>{&lavaRef, &emptyRef, &caveRef, nullptr});
    EXPECT_EQ(m_pSession->GetActiveSelectionTags(), (std::vector<GHProjectData_Tag*>{lava, cave}));
}

TEST_F(MissionTest, MissionTextsFallBackToDefaultsAndComposeTheExtrasFromTheTags)
{
    // The old values show which outputs are written without a mission: the extras are cleared, the
    // label is left as it was.
    std::string icon, typeKey, label = "old", text = "old", extras = "old";
    m_pSession->GetMissionTexts(nullptr, icon, typeKey, label, text, extras);
    EXPECT_EQ(icon, "mission_generic");
    EXPECT_EQ(typeKey, "missiontype_none");
    EXPECT_EQ(extras, "");
    EXPECT_EQ(label, "old") << "no mission: only the defaults";

    GHWorldCode_LevelTemplate* level = AddLevel(
        1.0f, {"TAG_Mission_Secondary_Kill", "TAG_Mission_Story_Main", "TAG_Mission_Secondary_Speedrun"});
    // This value decides the type key only; the main icon comes from the story tag.
    level->m_eMissionIcon = MISSIONTYPE_DEFEND;
    tMissionInstance mission;
    mission.m_pLevelTemplate = level;
    m_pSession->GetMissionTexts(&mission, icon, typeKey, label, text, extras);
    EXPECT_EQ(icon, "mission_main");
    EXPECT_EQ(typeKey, "missiontype_defend");
    EXPECT_EQ(label, "str_missiontextlabel_default");
    EXPECT_EQ(text, "str_missiontext_default");
    // The story tag between the two secondaries adds no text and no stray separator. The speedrun
    // tag maps to the time_attack key, not to one of its own name.
    EXPECT_EQ(extras, "str_mission_secondary_kill + str_mission_secondary_time_attack");

    level->m_strInterfaceExtrasText = "str_extras_own";
    level->m_strInterfacePrimaryMissionText = "str_text_own";
    auto selected = std::make_unique<tMissionInstance>();
    selected->m_pLevelTemplate = level;
    m_pSession->SetSelectedMission(std::move(selected));
    // Null now means the selected mission, whereas the first call above had none to fall back on.
    m_pSession->GetMissionTexts(nullptr, icon, typeKey, label, text, extras);
    EXPECT_EQ(icon, "mission_generic") << "the tags are not read when the template has its own extras";
    EXPECT_EQ(text, "str_text_own");
    EXPECT_EQ(extras, "str_extras_own");
}

TEST_F(MissionTest, ASeedSeedsBothGeneratorsAttachingUsesTheConfiguredOneAndZeroTakesTheClock)
{
    m_pSession->SetRandomSeed(555);
    EXPECT_EQ(m_pSession->GetRandomSeed(), 555u);
    // The state equals the seed only until the first number is drawn, so both generators are
    // checked right after seeding.
    EXPECT_EQ(MXRandomGeneratorCRT::GetProgramInstance().GetState(), 555u);
    EXPECT_EQ(m_pSession->GetSessionRandom().GetSeed(), 555u);
    EXPECT_EQ(m_pSession->GetSessionRandom().GetState(), 555u);

    // With a single mood configured, attaching can pick no other, so the result does not depend on
    // the seed.
    m_pConfig->m_apMoodTags.push_back(Tag("mood_calm"));
    m_pSession->OnAttachInstance(nullptr, nullptr);
    EXPECT_EQ(m_pSession->GetRandomSeed(), 77u);
    EXPECT_EQ(m_pSession->GetMoodTag(), Tag("mood_calm"));
    EXPECT_FALSE(m_pSession->OnDetachInstance(nullptr));

    tTimeData* time = MXTime::GetTimeData();
    ASSERT_NE(time, nullptr);
    // The clock is set by hand to make the result predictable. The seed is the float's bit
    // pattern, 1095237632 for 12.5, and not the rounded number 12.
    time->m_fTotal = 12.5f;
    m_pSession->SetRandomSeed(0);
    EXPECT_EQ(m_pSession->GetRandomSeed(), std::bit_cast<uint32_t>(12.5f));
}
