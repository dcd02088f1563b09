// Missions on the booted engine: the sample's mission worlds are loaded with their level templates, a
// saved seed repeats the draw, the weights share the draws, the gate level stays out below its band, the tags
// give the objectives, moods and texts, and lost and won missions move the window by the sample
// configuration.
#include "Interface/MXInterfaceInternalization.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "SampleSession.h"
#include "i18n/MXProjectData_Core_Raw_i18nStringTable.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "projectdata/GHTags.h"
#include "session/GHGameSession.h"
#include "world/GHWorldCode_LevelTemplate.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <string>

TEST(MissionsAtStartup, ASavedSeedRepeatsTheSampleDrawAndTheWindowMovesByTheSampleRules)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    tSampleSessionEngine engine;
    GHGameSession* session = engine.Session();
    ASSERT_NE(session, nullptr);
    GHPlayerData* profile = engine.Profile();
    ASSERT_NE(profile, nullptr);
    MXProjectData_Core_Raw_ActorWorld* outpost =
        MXProjectData_Core_Raw_ActorWorld::FindByName("mission_outpost");
    MXProjectData_Core_Raw_ActorWorld* mine = MXProjectData_Core_Raw_ActorWorld::FindByName("mission_mine");
    ASSERT_NE(outpost, nullptr);
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(MXProjectData_Core_Raw_ActorWorld::FindByName("mission_gate"), nullptr);

    profile->m_iDifficultyMin = 0;
    profile->m_iDifficultyMax = 12;
    std::map<std::string, int> drawn;
    for (uint32_t i = 1; i <= 800; ++i)
    {
        // Neighbouring seeds start their sequences close together: spread them over the 32 bits.
        const uint32_t seed = i * 2654435761u;
        profile->m_uiSavedRandomSeed = seed;
        GHGameSession::tMissionList first;
        GHGameSession::tMissionList again;
        ASSERT_TRUE(session->DetermineValidMissions(first, true));
        ASSERT_TRUE(session->DetermineValidMissions(again, true));
        ASSERT_EQ(first[0]->m_pMission, again[0]->m_pMission) << "seed " << seed;
        ASSERT_EQ(first[0]->m_ulDifficulty, again[0]->m_ulDifficulty) << "seed " << seed;
        ASSERT_EQ(first[0]->m_ulLifeTime, again[0]->m_ulLifeTime) << "seed " << seed;
        ASSERT_NE(first[0]->m_pLevelTemplate, nullptr);
        EXPECT_GE(first[0]->m_ulDifficulty, first[0]->m_pLevelTemplate->m_ulMinDifficulty);
        EXPECT_GE(first[0]->m_ulLifeTime, 2u);
        EXPECT_LE(first[0]->m_ulLifeTime, 5u);
        ++drawn[first[0]->m_pLevelTemplate->m_strName];
    }
    EXPECT_EQ(drawn.size(), 2u) << "the gate level is drawn only from difficulty 16";
    EXPECT_NEAR(drawn["outpost"] / 800.0, 0.75, 0.05) << "weight 3 against 1";

    // The outpost's tags: kill then collect give secondary objectives 1 and 2, and its own mood.
    std::unique_ptr<tMissionInstance> mission;
    for (uint32_t i = 1; !mission && i < 100; ++i)
    {
        const uint32_t seed = i * 2654435761u;
        profile->m_uiSavedRandomSeed = seed;
        GHGameSession::tMissionList missions;
        ASSERT_TRUE(session->DetermineValidMissions(missions, true));
        if (missions[0]->m_pMission == outpost)
            mission = std::move(missions[0]);
    }
    ASSERT_NE(mission, nullptr);
    EXPECT_EQ(mission->m_eSecondaryMissionType_1, QUESTOBJECTIVE_QUEST_ITEMS);
    EXPECT_EQ(mission->m_eSecondaryMissionType_2, QUESTOBJECTIVE_MOB_KILLS);
    EXPECT_EQ(mission->m_fSecondaryMissionData1, 25.0f);
    std::string icon, typeKey, label, text, extras;
    session->GetMissionTexts(mission.get(), icon, typeKey, label, text, extras);
    EXPECT_EQ(icon, "mission_main");
    EXPECT_EQ(typeKey, "missiontype_kill");
    EXPECT_EQ(label, "str_mission_outpost_label");
    EXPECT_EQ(text, "str_missiontext_default");
    EXPECT_EQ(extras, "str_mission_secondary_kill + str_mission_secondary_collect");
    session->SetSelectedMission(std::move(mission));
    ASSERT_NE(session->GetMoodTag(), nullptr);
    EXPECT_EQ(session->GetMoodTag()->m_strName, "mood_tense");

    // Window [0,10]: lost at 2 gives [0,9]; won at 7 gives [1,11], the highest ceiling 11.
    const struct
    {
        uint32_t m_ulDifficulty;
        bool m_bSuccess;
        int32_t m_iMin;
        int32_t m_iMax;
    } kCases[] = {{2, false, 0, 9}, {7, true, 1, 11}};
    for (const auto& entry : kCases)
    {
        auto played = std::make_unique<tMissionInstance>();
        played->m_pMission = mine;
        played->m_ulDifficulty = entry.m_ulDifficulty;
        session->SetSelectedMission(std::move(played));
        // A run's first mission starts the window from the configuration's [0,12].
        session->StartMission();
        EXPECT_EQ(profile->m_iDifficultyMax, 12);
        EXPECT_EQ(session->GetMissionState(), GHGameSession::MISSIONSTATE_RUNNING);
        profile->m_iDifficultyMin = 0;
        profile->m_iDifficultyMax = 10;
        profile->m_iHighestDifficultyMax = 10;
        EXPECT_TRUE(session->FinishMission(entry.m_bSuccess, 0.0f, 0.0f, false));
        EXPECT_EQ(profile->m_iDifficultyMin, entry.m_iMin);
        EXPECT_EQ(profile->m_iDifficultyMax, entry.m_iMax);
        EXPECT_EQ(profile->m_iHighestDifficultyMax, entry.m_bSuccess ? 11 : 10);
    }
    session->SetSelectedMission(nullptr);
}

// Each mission's objective panel is titled by its own label from the string tables, in English and German,
// never by the default "Mission": the gate's template had no label of its own.
TEST(MissionsAtStartup, EachMissionsObjectivePanelIsTitledByItsOwnLabelInEnglishAndGerman)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    tSampleSessionEngine engine;
    GHGameSession* session = engine.Session();
    ASSERT_NE(session, nullptr);
    GHPlayerData* profile = engine.Profile();
    ASSERT_NE(profile, nullptr);
    MXInterfaceInternalization* texts = MXInterfaceInternalization::GetOrCreateInstance();
    ASSERT_NE(texts, nullptr);
    const int32_t language = texts->GetLanguage();
    const struct
    {
        const char* m_szWorld;
        int32_t m_iMin; // a difficulty window that offers the mission
        int32_t m_iMax;
        const char* m_szEnglish;
        const char* m_szGerman;
    } kCases[] = {{"mission_outpost", 0, 2, "Outpost", "Außenposten"},
                  {"mission_mine", 41, 60, "Mine", "Mine"},
                  {"mission_gate", 16, 16, "Gate", "Tor"}};
    for (const auto& entry : kCases)
    {
        SCOPED_TRACE(entry.m_szWorld);
        const MXProjectData_Core_Raw_ActorWorld* world =
            MXProjectData_Core_Raw_ActorWorld::FindByName(entry.m_szWorld);
        ASSERT_NE(world, nullptr);
        profile->m_iDifficultyMin = entry.m_iMin;
        profile->m_iDifficultyMax = entry.m_iMax;
        std::unique_ptr<tMissionInstance> mission;
        for (uint32_t i = 1; !mission && i < 200; ++i)
        {
            profile->m_uiSavedRandomSeed = i * 2654435761u;
            GHGameSession::tMissionList missions;
            ASSERT_TRUE(session->DetermineValidMissions(missions, true));
            for (auto& offered : missions)
                if (offered && offered->m_pMission == world)
                    mission = std::move(offered);
        }
        ASSERT_NE(mission, nullptr) << "offered in its window";
        std::string icon, typeKey, label, text, extras;
        session->GetMissionTexts(mission.get(), icon, typeKey, label, text, extras);
        EXPECT_NE(label, "str_missiontextlabel_default");
        ASSERT_TRUE(texts->SetLanguage(LOCALE_EN_US));
        EXPECT_EQ(texts->Translate(label), entry.m_szEnglish);
        ASSERT_TRUE(texts->SetLanguage(LOCALE_DE_DE));
        EXPECT_EQ(texts->Translate(label), entry.m_szGerman);
    }
    EXPECT_TRUE(texts->SetLanguage(language));
}
