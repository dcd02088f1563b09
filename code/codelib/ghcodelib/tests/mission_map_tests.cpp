// The hub's mission map on the real interface process: where the screen puts the flags of the missions on
// offer, which mission "startmission" selects, the details it shows for a flag, and the map state's box on a
// client. An echo movie reports every call the screen makes, with its values.
#include "GHCoopTestNetwork.h"
#include "Input/MXInputState.h"
#include "Movie/MXMovie.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "ScriptedInputState.h"
#include "gamestates/GHGameStates.h"
#include "interfacecode/GHInterfaceCode_Messagebox.h"
#include "interfacecode/GHInterfaceCode_MissionMap.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "projectdata/GHTags.h"
#include "world/GHWorldCode_LevelTemplate.h"

#include "EchoMovieTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
// initBaseClass is listed although no test expects it; the fill test strips it from the log before
// counting calls.
const std::vector<std::string> kMapMethods = {"ClearMissionFlags", "SetMissionFlagData", "SelectFlag",
                                              "SetMissionInformation", "initBaseClass"};

// A world of the fixture's with one level template tagged as a main story mission with a kill objective.
class MissionMapTest : public GHEchoMovieTest
{
protected:
    void SetUp() override
    {
        GHEchoMovieTest::SetUp();
        // The results are dropped on purpose: both calls come first so that the types are
        // reflected before the record below creates its object by type.
        GHWorldCode_LevelTemplate::GetReflectedDataType();
        GHProjectData_TagRef::GetReflectedDataType();
        m_pConfig = std::make_unique<GHProjectData_GlobalConfig>();
        m_pSession->GetPlayerData()->m_iDifficultyMin = 0;
        m_pSession->GetPlayerData()->m_iDifficultyMax = 10;
        m_pWorld = std::make_unique<MXProjectData_Core_Raw_ActorWorld>();
        m_pWorld->m_strName = "mission_world";
        auto* record = new MXProjectData_Core_Raw_ActorWorldCode(*GHWorldCode_LevelTemplate::GetStaticType());
        m_pWorld->m_apWorldCode.push_back(record);
        // The record made the template and keeps it in m_pData. This pointer only borrows it and
        // is valid as long as m_pWorld is.
        m_pLevel = static_cast<GHWorldCode_LevelTemplate*>(record->m_pData);
        m_pLevel->m_fFrequencyWeight = 1.0f;
        // The icon disagrees with the kill tag below on purpose. 'missiontype_collect' in the log
        // shows that it came from the template's field, not from the tags or from the
        // 'missiontype_kill' an untagged mission gets.
        m_pLevel->m_eMissionIcon = MISSIONTYPE_COLLECT;
        for (const char* name : {"TAG_Mission_Story_Main", "TAG_Mission_Secondary_Kill"})
        {
            // The vector may move its pointers as it grows, but each tag stays where it is on the
            // heap, so the address kept in the TagRef remains valid.
            auto& tag = m_apTags.emplace_back(std::make_unique<GHProjectData_Tag>());
            tag->m_strName = name;
            auto* ref = new GHProjectData_TagRef;
            ref->m_pTag = tag.get();
            m_pLevel->m_apTags.push_back(ref);
        }
    }
    void TearDown() override
    {
        // The order follows who points to whom: the selected mission refers to the world and its
        // template, and the template's references point to the tags. Each goes before what it
        // refers to.
        m_pSession->SetSelectedMission(nullptr);
        m_pWorld.reset();
        m_apTags.clear();
        m_pConfig.reset();
        GHEchoMovieTest::TearDown();
    }
    // Missions of the world, untagged (no template) unless asked, at difficulties 0, 1, 2...
    static GHGameSession::tMissionList Missions(size_t count, MXProjectData_Core_Raw_ActorWorld* world,
                                                GHWorldCode_LevelTemplate* levelTemplate = nullptr)
    {
        GHGameSession::tMissionList missions;
        for (size_t i = 0; i < count; ++i)
        {
            auto mission = std::make_unique<tMissionInstance>();
            mission->m_pMission = world;
            mission->m_pLevelTemplate = levelTemplate;
            mission->m_ulDifficulty = static_cast<uint32_t>(i);
            // Every mission lives 3, so the constant 3 in the expected calls is the lifetime and
            // the number that varies is the difficulty.
            mission->m_ulLifeTime = 3;
            missions.push_back(std::move(mission));
        }
        return missions;
    }
    void Push(GHInterfaceCode_MissionMap& screen, const char* method, std::vector<MXInterfaceValue> values)
    {
        // This plays the movie's part: the screen gets the callback directly, so a test needs no
        // running movie to press a button.
        screen.OnCallback(method, values.data(), static_cast<uint32_t>(values.size()));
    }

    std::unique_ptr<GHProjectData_GlobalConfig> m_pConfig;
    std::vector<std::unique_ptr<GHProjectData_Tag>> m_apTags;
    std::unique_ptr<MXProjectData_Core_Raw_ActorWorld> m_pWorld;
    GHWorldCode_LevelTemplate* m_pLevel = nullptr;
};
} // namespace

TEST_F(MissionMapTest, FlagsGoToTheirPlacesOnTheMapAndMissionsBeyondTheTenthAreLeftOut)
{
    GHInterfaceCode_MissionMap screen;
    screen.SetInterface(Echo(kMapMethods));
    screen.ShowMissionFlags(Missions(11, m_pWorld.get()));
    EXPECT_EQ(screen.GetMissions().size(), 10u);
    const auto flags = m_Log.Of("SetMissionFlagData");
    // Each call holds the flag, its x and y, the mission key, the difficulty, the lifetime and the
    // type. Difficulty equals the index here, so flag 5 shows 5 and then 3, and the eleventh
    // mission is missing.
    ASSERT_EQ(flags.size(), 10u) << "the map has ten places";
    // Untagged missions show as main missions against enemies.
    EXPECT_EQ(flags[0], "SetMissionFlagData 0 437 323 'mission_main' 0 3 'missiontype_kill'");
    EXPECT_EQ(flags[5], "SetMissionFlagData 5 1557 400 'mission_main' 5 3 'missiontype_kill'");
    EXPECT_EQ(flags[9], "SetMissionFlagData 9 1291 400 'mission_main' 9 3 'missiontype_kill'");
}

// The screen draws the session's mission itself, on the owner's first fill and again once the movie
// reports "uicreated", each fill clearing the flags of the one before.
TEST_F(MissionMapTest, EachFillClearsTheOldFlagsAndShowsTheDrawnMissionWithItsTemplatesKeys)
{
    GHInterfaceCode_MissionMap screen;
    screen.SetInterface(Echo(kMapMethods));
    // This first fill makes two calls, a clear and one flag. The one after "uicreated" makes
    // three, as it also selects flag 0, which gives the five calls checked below.
    screen.FillMissionFlags();
    Push(screen, "buttonPushed", {GHInterfaceCode::StringValue("uicreated")});
    std::vector<std::string> calls;
    for (const std::string& call : m_Log.m_aCalls)
        if (call.rfind("initBaseClass", 0) != 0)
            calls.push_back(call);
    // Difficulty and lifetime are drawn; the rest is fixed.
    const auto isFlag = [](const std::string& call)
    {
        // Only the start and the end of the call are compared, since the two drawn numbers stand
        // between them.
        return call.rfind("SetMissionFlagData 0 437 323 'mission_main' ", 0) == 0 &&
               call.ends_with(" 'missiontype_collect'");
    };
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0], "ClearMissionFlags");
    EXPECT_TRUE(isFlag(calls[1])) << calls[1];
    EXPECT_EQ(calls[2], "ClearMissionFlags");
    EXPECT_TRUE(isFlag(calls[3])) << calls[3];
    EXPECT_EQ(calls[4], "SelectFlag 0");
    ASSERT_EQ(screen.GetMissions().size(), 1u);
    EXPECT_EQ(screen.GetMissions()[0]->m_pLevelTemplate, m_pLevel);
}

TEST_F(MissionMapTest, StartMissionSelectsTheFlagsMissionAndClosesExceptForNoFlag)
{
    const struct
    {
        const char* m_szCase;
        // The flag comes in different kinds. A double of 1.0 counts as index 1, while a string
        // selects nothing yet still closes the screen, just as an index beyond the list does.
        MXInterfaceValue m_Flag;
        int32_t m_iAction;
        size_t m_ulMissionsLeft;
        int32_t m_iSelected; // index of the selected mission among those shown, -1 none
    } cases[] = {
        {"no flag", GHInterfaceCode::UnsignedValue(GHInterfaceCode_MissionMap::kNoFlag), 1, 3, -1},
        {"no flag as the movie sends it",
         []
         {
             // The signed form of "no flag", which must have the same result as the unsigned
             // kNoFlag in the case before.
             MXInterfaceValue value;
             value.m_ulKind = MXInterfaceValue::KIND_INT;
             value.m_slValue = -1;
             return value;
         }(),
         1, 3, -1},
        {"flag 1", GHInterfaceCode::NumberValue(1.0), 2, 0, 1},
        {"a flag beyond the list", GHInterfaceCode::UnsignedValue(7), 2, 0, -1},
        {"no number", GHInterfaceCode::StringValue("one"), 2, 0, -1},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.m_szCase);
        // Without this the mission selected by "flag 1" would still be set in the next case, which
        // expects none.
        m_pSession->SetSelectedMission(nullptr);
        // This screen is given no interface, so these cases also need flags and callbacks to work
        // without a movie.
        GHInterfaceCode_MissionMap screen;
        screen.ShowMissionFlags(Missions(3, m_pWorld.get()));
        // The addresses are taken before the callback because it may empty the list. Afterwards
        // they are only compared, not followed, as the missions that were not selected may be
        // gone.
        const tMissionInstance* shown[3] = {screen.GetMissions()[0].get(), screen.GetMissions()[1].get(),
                                            screen.GetMissions()[2].get()};
        Push(screen, "buttonPushed", {GHInterfaceCode::StringValue("startmission"), test.m_Flag});
        EXPECT_EQ(screen.m_iPendingAction, test.m_iAction);
        EXPECT_EQ(screen.GetMissions().size(), test.m_ulMissionsLeft);
        EXPECT_EQ(m_pSession->GetSelectedMission(), test.m_iSelected < 0 ? nullptr : shown[test.m_iSelected]);
    }
    GHInterfaceCode_MissionMap screen;
    Push(screen, "buttonPushed", {GHInterfaceCode::StringValue("exit")});
    EXPECT_EQ(screen.m_iPendingAction, 0);
}

TEST_F(MissionMapTest, TheDetailsFallBackToDefaultsAndNameTheWorldOfAnUntaggedMission)
{
    GHInterfaceCode_MissionMap screen;
    screen.SetInterface(Echo(kMapMethods));
    GHGameSession::tMissionList missions = Missions(1, m_pWorld.get());
    // The list becomes one untagged mission at index 0 and two at 1 and 2 that share the template.
    for (auto& tagged : Missions(2, m_pWorld.get(), m_pLevel))
        missions.push_back(std::move(tagged));
    // The helper gave this mission difficulty 1. A 7 matches no index or lifetime here, so it
    // shows that the details belong to the selected flag.
    missions[2]->m_ulDifficulty = 7;
    screen.ShowMissionFlags(std::move(missions));
    auto select = [&](uint32_t flag)
    {
        Push(screen, "flagselected",
             {GHInterfaceCode::StringValue("mission"), GHInterfaceCode::UnsignedValue(flag)});
    };
    select(0);
    select(3); // beyond the list: nothing
    // The texts are set after the flags were shown and still appear in the details, so the
    // template is read when a flag is selected and not when the list is filled.
    m_pLevel->m_strInterfaceRewardsText = "str_rewards_own";
    m_pLevel->m_strInterfaceExtrasLabel = "str_extras_label_own";
    select(2);
    const auto shown = m_Log.Of("SetMissionInformation");
    ASSERT_EQ(shown.size(), 2u);
    // The numbers are the lifetime and then the difficulty. Without a template the world's name
    // stands in for both the mission text and the extras.
    EXPECT_EQ(shown[0], "SetMissionInformation 'str_missiontextlabel_default' 'mission_world' 3 0 "
                        "'str_extraslabel_default' 'mission_world' 'str_rewardslabel_default' "
                        "'\n + str_challenge_bonus' 'missiontype_kill'");
    // Only the two texts set above replace their defaults. The extras come from the secondary tag:
    // TAG_Mission_Secondary_Kill turns into 'str_mission_secondary_kill'.
    EXPECT_EQ(shown[1], "SetMissionInformation 'str_missiontextlabel_default' 'str_missiontext_default' 3 7 "
                        "'str_extras_label_own' 'str_mission_secondary_kill' 'str_rewardslabel_default' "
                        "'str_rewards_own' 'missiontype_collect'");
}

// The map state over the hub: offline it clears the session's choice each time it opens; a client keeps the
// host's choice and sees only a box saying the host chooses, which takes input after a second and whose ok
// closes the map.
TEST_F(MissionMapTest, AClientsMapOnlySaysTheHostChoosesAndItsOkClosesItOnceInputIsTaken)
{
    // The copy is made once, ahead of the loop, because copy_file without options fails if the
    // target already exists.
    std::filesystem::copy_file(MX_TEST_SOURCE_DIR "/data/import/common/interface/interface_messagebox.gfx",
                               m_Movies.File("import/common/interface/interface_messagebox.gfx"));
    for (const bool client : {false, true})
    {
        SCOPED_TRACE(client ? "client" : "offline");
        GHCoopTestPeer host("host");
        GHCoopTestNetwork network(false, {&host}, &host);
        if (client)
            m_pSession->JoinAsClient(&network);
        // The choice is made anew in each pass, since opening the map offline clears it. It must
        // be set before OnEnter for either outcome to show.
        m_pSession->SetSelectedMission(std::move(Missions(1, m_pWorld.get()).front()));
        const tMissionInstance* chosen = m_pSession->GetSelectedMission();
        const MXRefPtr<GHGameStateInterface_MissionMap> map(new GHGameStateInterface_MissionMap());
        map->OnEnter();
        GHInterfaceCode_Messagebox* box = map->GetMessageBox();
        if (!client)
        {
            EXPECT_EQ(box, nullptr);
            EXPECT_EQ(m_pSession->GetSelectedMission(), nullptr) << "the choice starts afresh";
            EXPECT_EQ(m_pSession->GetMissionState(), GHGameSession::MISSIONSTATE_NONE);
            map->OnExit();
            // Leaving here skips network.End(), which is only needed after the session has joined
            // the network.
            continue;
        }
        EXPECT_EQ(m_pSession->GetSelectedMission(), chosen) << "a client keeps the host's choice";
        ASSERT_NE(box, nullptr);
        MXInterface* movie = box->GetInterface();
        ASSERT_NE(movie, nullptr);
        static_cast<MXMovieInstance*>(movie)->SetInputDelta(0.05f); // no frame clock here
        std::string text;
        static_cast<MXMovieInstance*>(movie)->FindMovie()->GetText("box.message", false, text);
        EXPECT_EQ(text, GHGameStateInterface_MissionMap::kOnlyHostText);
        // The box counts as created only once its movie has run, so this update must come before
        // any key is pressed.
        m_Process.UpdateMovies(0.05f, 1920, 1080);
        ASSERT_TRUE(box->m_bCreated);
        tScriptedInputState input;
        const auto pressSpace = [&]
        {
            bool answered = false;
            // One key press is two states, down and then released. The |= does not short-circuit,
            // so the map handles both even if the first was already answered.
            for (const int32_t state : {2, 0})
            {
                input.m_Keys[INPUTKEY_SPACE] = state;
                answered |= map->HandleInput(&input);
            }
            return answered;
        };
        // The map's clock stands at 0.9 seconds here, just short of the one second it waits. The
        // next update brings it to 1.1, and the same key press is then taken.
        map->OnUpdate(0.9f);
        EXPECT_FALSE(pressSpace()) << "no input within the first second";
        EXPECT_EQ(box->m_iAnswer, GHInterfaceCode_Messagebox::ANSWER_NONE);
        map->OnUpdate(0.2f);
        EXPECT_FALSE(map->IsFinished());
        pressSpace();
        EXPECT_EQ(box->m_iAnswer, GHInterfaceCode_Messagebox::ANSWER_OK);
        // The answer alone is not checked as closing the map; this further update lets the state
        // act on it first.
        map->OnUpdate(0.1f);
        EXPECT_TRUE(map->IsFinished()) << "ok closes the map";
        map->OnExit();
        // The network is local to this pass while the session lives on, so it has to be ended
        // before it goes out of scope.
        network.End();
    }
}
