// The hub between missions as a player meets it, driven through SDL's event queue: a won mission's results
// lead to the hub, where the hero stands at the map table; Interact opens the mission map, whose start button
// chooses the mission, and walking onto the mission pad starts it. Each state entered is printed.
#include "Audio/MXProjectData_Core_AudioDatabase.h"
#include "Framework/MXTime.h"
#include "Interface/MXInterface.h"
#include "MissionPlay.h"
#include "Movie/MXMovie.h"
#include "Rendering/MXRendererProcess.h"
#include "SampleSession.h"
#include "StateSteps.h"
#include "actor/MXActorEntry.h"
#include "actorcode/chunk/GHChunkActorCodes.h"
#include "audio/GHAudioManager.h"
#include "codelib/GHWorldAccess.h"
#include "gamestates/GHGameStates.h"
#include "gamestates/MXGameStateManager.h"
#include "interfacecode/GHInterfaceCode_DynamicDisplays.h"
#include "interfacecode/GHInterfaceCode_HubScreens.h"
#include "interfacecode/GHInterfaceCode_LoadingScreen.h"
#include "interfacecode/GHInterfaceCode_MissionMap.h"
#include "interfacecode/GHInterfaceCode_MissionResults.h"
#include "interfacecode/GHInterfaceCode_TutorialMessages.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "process/MXGameLogicInterface.h"
#include "projectdata/GHHeroClass.h"
#include "session/GHProfileStorage.h"
#include "world/MXWorld.h"
#include "world/MXWorldImpl.h"
#include "worldcomponents/MXWorldComponent_Camera.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr float kHubStep = 1.0f / 30.0f;

// A string table's texts by key, as the data builder reads its lines.
std::map<std::string, std::string> TableTexts(const char* table)
{
    std::map<std::string, std::string> texts;
    std::ifstream file(table, std::ios::binary);
    std::string line;
    while (std::getline(file, line))
    {
        if (line.rfind("\xEF\xBB\xBF", 0) == 0)
            line.erase(0, 3);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (const size_t equals = line.find('='); equals != std::string::npos && equals > 0)
            texts[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return texts;
}

class HubTest : public ::testing::Test, protected tStateSteps
{
protected:
    HubTest() : tStateSteps("hub", kHubStep) {}
    void SetUp() override
    {
        ASSERT_EQ(chdir(MX_DATA_DIR), 0);
        m_pEngine = std::make_unique<tSampleSessionEngine>();
        m_pFramework = m_pEngine->m_Engine.m_pFramework;
        m_pStates = MXGameLogicInterface::GetInstance()->GetGameStateManager();
        ASSERT_NE(EnterMissionToPlay(*m_pEngine, kHubStep), nullptr);
        FocusProgramWindow();
    }
    void TearDown() override
    {
        if (MXTime::GetTimeData())
            MXTime::GetTimeData()->m_fFixedDelta = 0.0f;
        m_pEngine.reset();
    }

    static std::string Text(MXInterface* movie, const char* path)
    {
        std::string text;
        static_cast<MXMovieInstance*>(movie)->FindMovie()->GetText(path, false, text);
        return text;
    }
    // The local hero, standing and not on its way out.
    MXActorEntry* Hero() const
    {
        MXActorEntry* hero = m_pEngine->Session()->GetPlayer(-1, false);
        return hero && !hero->m_bDestructionQueued ? hero : nullptr;
    }

    // A won mission with missions left: Enter on the results' last page leads to the hub, whose loading
    // screen a key lets go once the hub is ready. The window moves as the run's rules move it only when
    // kept; otherwise its top is lowered so that no later mission can be the run's last.
    enum class eWindow
    {
        Lowered,
        Kept,
    };
    void WinAndReturnToTheHub(eWindow window = eWindow::Lowered)
    {
        GHGameSession* session = m_pEngine->Session();
        session->FinishMission(true, 0.0f, 0.0f, false);
        if (window == eWindow::Lowered)
            session->GetPlayerData()->m_iDifficultyMax = 2;
        ASSERT_TRUE(WaitFor<GHGameStateInterface_SuccessfulMissionMenu>());
        auto* results = Top<GHGameStateInterface_SuccessfulMissionMenu>();
        const MXRefPtr<MXGameState> keep(results); // read after the switch has let it go
        ASSERT_TRUE(RunUntil([results] { return results->GetCode() && results->GetCode()->GetInterface(); }));
        Frames(5);
        TapKey(SDL_SCANCODE_RETURN);
        EXPECT_EQ(results->GetNextState(), "interface_hq");
        ASSERT_TRUE(
            RunUntil([this] { return dynamic_cast<GHGameStateInterface_HQ*>(m_pStates->GetBottomState()); }));
        ASSERT_TRUE(RunUntil(
            [this]
            {
                auto* loading = Top<GHGameState_LoadingScreen>();
                if (loading && loading->GetCode() && loading->GetCode()->m_bButtonShown)
                    TapKey(SDL_SCANCODE_RETURN);
                return Top<GHGameStateInterface_HQ>() && Hero();
            },
            60.0f))
            << "the loading screen lets go and the hero stands in the hub";
    }

    // Interact at the map table opens the map; once the first flag's details show, the map, else null.
    GHGameStateInterface_MissionMap* OpenTheMap()
    {
        Frames(10);
        TapKey(SDL_SCANCODE_R);
        if (!WaitFor<GHGameStateInterface_MissionMap>(2.0f))
            return nullptr;
        auto* map = Top<GHGameStateInterface_MissionMap>();
        if (!map->GetCode() || !RunUntil([map] { return Text(map->GetMovie(), "info.label") != ""; }, 2.0f))
            return nullptr;
        return map;
    }

    // Enter on "Start mission" chooses the flag in focus and the map closes; walking right onto the pad
    // starts it, and the next mission replaces the hub and `previous`.
    ::testing::AssertionResult StartTheChosenMissionFromThePad(const MXGameState* previous)
    {
        TapKey(SDL_SCANCODE_RETURN);
        if (!m_pEngine->Session()->GetSelectedMission())
            return ::testing::AssertionFailure() << "Enter chose no mission";
        if (!WaitFor<GHGameStateInterface_HQ>(2.0f))
            return ::testing::AssertionFailure() << "the map stays open";
        PushKey(SDL_SCANCODE_D, true);
        const bool started = RunUntil(
            [this] { return Top<GHGameStateGame_WaitForFade>() || !Top<GHGameStateInterface_HQ>(); }, 10.0f);
        PushKey(SDL_SCANCODE_D, false);
        if (!started)
            return ::testing::AssertionFailure() << "the pad never started the chosen mission";
        const bool replaced = RunUntil(
            [this, previous]
            {
                auto* play = dynamic_cast<GHGameStateGame_PlayMission*>(m_pStates->GetBottomState());
                return play && play != previous;
            },
            30.0f);
        if (!replaced)
            return ::testing::AssertionFailure() << "the next mission never replaced the hub";
        return ::testing::AssertionSuccess();
    }

    std::unique_ptr<tSampleSessionEngine> m_pEngine;
    tScopedEnv m_Preview{"KELVARAN_PREVIEW", nullptr};
    tScopedEnv m_Mission{"KELVARAN_MISSION", "1"};
};
} // namespace

TEST_F(HubTest, TheResultsLeadToTheHubWhoseMapAndPadStartTheNextMissionByKeyboard)
{
    const MXRefPtr<MXGameState> firstMission(m_pStates->GetBottomState()); // compared once it has gone
    WinAndReturnToTheHub();
    GHGameSession* session = m_pEngine->Session();
    auto* hub = Top<GHGameStateInterface_HQ>();
    ASSERT_NE(hub, nullptr);
    EXPECT_TRUE(session->IsInHub());
    EXPECT_EQ(session->GetSelectedMission(), nullptr) << "the hub leaves the choice to its map";
    ASSERT_NE(hub->GetWorld(), nullptr);
    EXPECT_EQ(hub->GetWorld(), MXGameLogicInterface::GetInstance()->GetWorld()) << "the hub world is active";
    MXWorldComponent_Camera* cameras = GHGetWorldCameras(hub->GetWorld());
    ASSERT_NE(cameras, nullptr);
    EXPECT_EQ(cameras->GetStack().size(), 1u) << "the hub is seen through its follow camera";
    EXPECT_NE(session->GetHUD(), nullptr);
    const MXProjectData_Core_Raw_AudioSoundEntry* music =
        GHAudioManager::GetInstance().GetRequestedMusic().m_pSound;
    EXPECT_EQ(music ? music->m_strName : "", "music_hub") << "the hub asks for its music";

    // A hero taken away comes back at the next update.
    session->DespawnPlayer(-1);
    ASSERT_TRUE(RunUntil([this] { return Hero() != nullptr; }, 2.0f)) << "the missing hero respawns";

    // Interact at the map table opens the map; it offers the drawn mission at the first flag, in focus.
    auto* map = OpenTheMap();
    ASSERT_NE(map, nullptr) << "Interact at the map table shows the first flag's details";
    EXPECT_EQ(map->GetCode()->GetMissions().size(), 1u);
    EXPECT_EQ(Text(map->GetMovie(), "title"), "Mission map");
    EXPECT_EQ(map->GetMessageBox(), nullptr) << "offline the map is the player's";
    ASSERT_TRUE(StartTheChosenMissionFromThePad(firstMission.get()));
    EXPECT_FALSE(session->IsInHub());
    for (const char* name : {"GHGameStateInterface_SuccessfulMissionMenu", "GHGameStateGame_WaitForFade",
                             "GHGameState_LoadingScreen", "GHGameStateInterface_HQ",
                             "GHGameStateInterface_MissionMap", "GHGameStateGame_PlayMission"})
        EXPECT_TRUE(Entered(name)) << name;
}

// A won run as the sample's fixed seed draws it: after each win the hub's map offers the next mission, the
// outpost while the window's floor is low, then the defended mine, then the gate at the top of the window;
// the gate's level is built with its arenas, a worm in each.
TEST_F(HubTest, AWonRunsMapOffersTheOutpostThenTheMineThenTheGateWhoseLevelHasItsWormArenas)
{
    GHGameSession* session = m_pEngine->Session();
    ASSERT_NE(session->GetSelectedMission(), nullptr);
    // The run starts as the hero selection starts it: the program's mission start leaves that to the menu,
    // and a first win without the run's auto-save would start the run over at the first window.
    session->StartMission();
    // The run's first mission is drawn as the map draws.
    std::vector<std::string> offered{session->GetSelectedMission()->m_pMission->m_strName};
    while (offered.back() != "mission_gate" && offered.size() < 6)
    {
        SCOPED_TRACE("after " + offered.back() + ", mission " + std::to_string(offered.size()));
        const MXRefPtr<MXGameState> played(m_pStates->GetBottomState());
        WinAndReturnToTheHub(eWindow::Kept);
        auto* map = OpenTheMap();
        ASSERT_NE(map, nullptr);
        ASSERT_EQ(map->GetCode()->GetMissions().size(), 1u);
        offered.push_back(map->GetCode()->GetMissions()[0]->m_pMission->m_strName);
        ASSERT_TRUE(StartTheChosenMissionFromThePad(played.get()));
        ASSERT_NE(PlayUntilMissionEntered(m_pFramework, m_pStates, kHubStep), nullptr);
    }
    const std::vector<std::string> run = {"mission_outpost", "mission_outpost", "mission_outpost",
                                          "mission_mine", "mission_gate"};
    EXPECT_EQ(offered, run);
    const tMissionInstance* gate = session->GetSelectedMission();
    ASSERT_NE(gate, nullptr);
    ASSERT_EQ(gate->m_pMission->m_strName, "mission_gate");
    EXPECT_EQ(gate->m_ulDifficulty, 16u) << "the window's top, the gate's floor";
    auto* play = dynamic_cast<GHGameStateGame_PlayMission*>(m_pStates->GetBottomState());
    ASSERT_NE(play, nullptr);
    ASSERT_TRUE(play->IsLevelEntryFinished());
    ASSERT_NE(play->GetWorld(), nullptr);
    EXPECT_EQ(std::string(play->GetWorld()->GetWorldName()), "mission_gate");
    int arenas = 0;
    int worms = 0;
    for (MXActorEntry* actor : static_cast<MXWorldImpl*>(play->GetWorld())->GetAllActors())
    {
        auto* chunk = actor->GetActorCode<GHActorCode_ChunkSelector>();
        arenas += chunk && chunk->m_pChosenPrefab && chunk->m_pChosenPrefab->m_strName == "chunk_arena";
        worms += actor->m_pPrefab && actor->m_pPrefab->m_strName == "mob_worm";
    }
    EXPECT_GE(arenas, 2) << "the gate's quota of arenas";
    EXPECT_EQ(worms, arenas) << "a worm in every arena";
}

// The crafting bench stands along the start's line to the left: walking there with A and pressing Interact
// opens it over the hub with the close-up camera; its first visit shows the tutorial and the profile keeps
// that it did, on disk too; Escape closes the bench and the hub view comes back.
TEST_F(HubTest, TheCraftingBenchAndTheArmoryOpenByKeyboardAndTheProfileKeepsTheTutorialShown)
{
    WinAndReturnToTheHub();
    GHGameSession* session = m_pEngine->Session();
    ASSERT_NE(Top<GHGameStateInterface_HQ>(), nullptr);
    session->GetPlayerData()->m_bCraftingTutorialShown = false;
    MXWorldComponent_Camera* cameras = GHGetWorldCameras(GHGetActiveWorld());
    ASSERT_NE(cameras, nullptr);

    Frames(10);
    PushKey(SDL_SCANCODE_A, true);
    const bool arrived = RunUntil([this] { return Hero() && Hero()->m_vPosition.x < -760.0f; }, 10.0f);
    PushKey(SDL_SCANCODE_A, false);
    ASSERT_TRUE(arrived) << "the hero walks to the bench";
    Frames(10);
    TapKey(SDL_SCANCODE_R);
    ASSERT_TRUE(WaitFor<GHGameStateInterface_CraftingMenu>(2.0f)) << "Interact at the crafting bench";
    auto* bench = Top<GHGameStateInterface_CraftingMenu>();
    ASSERT_NE(bench->GetCode(), nullptr);
    ASSERT_NE(bench->GetMovie(), nullptr);
    EXPECT_EQ(cameras->GetStack().size(), 2u) << "the view closes in on the hero";
    ASSERT_TRUE(RunUntil([session] { return session->GetPlayerData()->m_bCraftingTutorialShown; }, 2.0f))
        << "the movie reports itself and the tutorial shows";
    {
        MXRefPtr<MXInterfaceUIElement> tutorial(
            bench->GetMovie()->GetRootElement()->GetChildElement("tutorial"));
        ASSERT_TRUE(tutorial);
        EXPECT_TRUE(tutorial->GetVisible()) << "the first visit shows the tutorial";
    }
    EXPECT_EQ(bench->GetCode()->m_iTab, 1) << "the engines";
    EXPECT_EQ(Text(bench->GetMovie(), "title"), "Crafting bench");

    // Any key closes the tutorial, then Right shows the barrels, Escape leaves.
    TapKey(SDL_SCANCODE_SPACE);
    TapKey(SDL_SCANCODE_RIGHT);
    EXPECT_EQ(bench->GetCode()->m_iTab, 2) << "the barrels";
    TapKey(SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(WaitFor<GHGameStateInterface_HQ>(2.0f)) << "Escape closes the bench";

    // The armory stands past the bench on the line the hero walks.
    PushKey(SDL_SCANCODE_A, true);
    const bool atArmory = RunUntil([this] { return Hero() && Hero()->m_vPosition.x < -1000.0f; }, 10.0f);
    PushKey(SDL_SCANCODE_A, false);
    ASSERT_TRUE(atArmory) << "the hero walks on to the armory";
    Frames(10);
    TapKey(SDL_SCANCODE_R);
    ASSERT_TRUE(WaitFor<GHGameStateInterface_ArmoryMenu>(2.0f)) << "Interact at the armory";
    TapKey(SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(WaitFor<GHGameStateInterface_HQ>(2.0f)) << "Escape closes the armory";
    ASSERT_TRUE(RunUntil([session] { return session->IsSavingDone(); }, 5.0f));
    EXPECT_FALSE(session->GetProfileStorage().HasLastWriteFailed(GHProfileStorage::kSlotSaveGame));

    // What is on disk says so too.
    session->GetPlayerData()->m_bCraftingTutorialShown = false;
    session->GetProfileStorage().ClearReadDone();
    session->GetProfileStorage().RequestProfileLoad();
    session->GetProfileStorage().WaitForProfileLoad();
    EXPECT_TRUE(session->GetPlayerData()->m_bCraftingTutorialShown);
}

// A lost mission after a hero was unlocked: behind the defeat screen the newspaper announces the hero, and
// showing it consumes the news; Enter reads the page and the defeat screen goes on.
TEST_F(HubTest, ALostMissionWithANewHeroShowsTheNewspaperWhichEnterReads)
{
    GHGameSession* session = m_pEngine->Session();
    GHPlayerUnlockableData* unlocks = session->GetPlayerData()->m_pUnlockables;
    GHProjectData_HeroClass* scout = GHProjectData_HeroClass::FindByName("heroclass_Scout_template");
    ASSERT_NE(scout, nullptr);
    if (!unlocks->IsHeroClassUnlocked(scout))
        unlocks->UnlockHeroClass(scout);
    for (size_t i = 0; i < unlocks->m_apHeroClasses.size(); ++i)
        unlocks->m_abUnlockedHeroIsNew[i] = unlocks->m_apHeroClasses[i] == scout;

    session->FinishMission(false, 0.0f, 0.0f, false);
    ASSERT_TRUE(WaitFor<GHGameStateInterface_LostMissionMenu>()) << "the defeat screen";
    Frames(20);
    TapKey(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(WaitFor<GHGameStateInterface_Newspaper>(5.0f)) << "the news behind the defeat";
    auto* paper = Top<GHGameStateInterface_Newspaper>();
    const MXRefPtr<MXGameState> keep(paper); // read after it has gone
    ASSERT_NE(paper->GetMovie(), nullptr);
    EXPECT_EQ(Text(paper->GetMovie(), "articles.article0.headline"), "A new hero joins the fight");
    EXPECT_EQ(Text(paper->GetMovie(), "articles.article0.body"), "Scout") << "the class's name, translated";
    for (bool isNew : unlocks->m_abUnlockedHeroIsNew)
        EXPECT_FALSE(isNew) << "showing the news consumes it";

    Frames(5);
    TapKey(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(RunUntil([this] { return !Top<GHGameStateInterface_Newspaper>(); }, 5.0f))
        << "Enter reads it";
    EXPECT_TRUE(paper->GetCode() == nullptr || paper->GetCode()->IsFinished());
}

// Escape in the hub pauses it: the pause menu covers the hub, the world stands still offline, and the hub
// shows no abort of a mission; Enter on resume returns to the walking hero.
TEST_F(HubTest, EscapeInTheHubOpensThePauseMenuWhichFreezesTheHubUntilResumed)
{
    WinAndReturnToTheHub();
    auto* hub = Top<GHGameStateInterface_HQ>();
    ASSERT_NE(hub, nullptr);
    MXWorld* world = hub->GetWorld();
    ASSERT_NE(world, nullptr);
    ASSERT_TRUE(world->IsUpdateEnabled());
    Frames(10);
    TapKey(SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(WaitFor<GHGameStateInterface_PauseMenu>(2.0f)) << "Escape in the hub";
    auto* pause = Top<GHGameStateInterface_PauseMenu>();
    EXPECT_EQ(m_pStates->GetPreviousState(), hub) << "over the hub";
    EXPECT_FALSE(world->IsUpdateEnabled()) << "offline the hub stops";
    EXPECT_FALSE(pause->ShowsAbortMission()) << "no mission to abort in the hub";
    ASSERT_NE(pause->GetMovie(), nullptr);
    Frames(5);
    EXPECT_EQ(Text(pause->GetMovie(), "title"), "Paused");
    TapKey(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(WaitFor<GHGameStateInterface_HQ>(2.0f)) << "Enter on the focused resume button";
    EXPECT_TRUE(world->IsUpdateEnabled());
    EXPECT_TRUE(m_pEngine->Session()->IsInHub());
    EXPECT_TRUE(Entered("GHGameStateInterface_PauseMenu"));
}

// Each station of the hub is named over where it stands, in the words of the language's string table: a
// newcomer walking along the hub reads what the table, the rack, the bench, the console and the plate are,
// never a key.
TEST_F(HubTest, EveryStationIsLabelledInTheWorldWithItsNameFromTheStringTable)
{
    WinAndReturnToTheHub();
    auto* hub = Top<GHGameStateInterface_HQ>();
    ASSERT_NE(hub, nullptr);
    ASSERT_NE(hub->GetWorld(), nullptr);
    const std::map<std::string, std::string> table = TableTexts("import/common/i18n/pc_en_us.i18n");
    struct tStation
    {
        const char* m_szPrefab;
        const char* m_szKey;
    };
    constexpr tStation kStations[] = {
        {"hub_map_table", "str_hub_map_label"},
        {"hub_armory_station", "str_hub_armory_label"},
        {"hub_crafting_station", "str_hub_crafting_label"},
        {"hub_menu_terminal", "str_hub_menu_label"},
        {"hub_mission_pad", "str_hub_pad_label"},
    };
    // The stations far from the camera are not updated: their labels are read from the start and from the
    // bench, to which the hero walks.
    std::vector<MXRenderDebugManager::Text> texts;
    const auto readLabels = [&texts]
    {
        MXRendererProcess::GetInstance()->GetDebugDrawLists().m_Texts.ForEach(
            [&](const MXRenderDebugManager::Text& text) { texts.push_back(text); });
    };
    Frames(5);
    readLabels();
    PushKey(SDL_SCANCODE_A, true);
    const bool arrived = RunUntil([this] { return Hero() && Hero()->m_vPosition.x < -760.0f; }, 10.0f);
    PushKey(SDL_SCANCODE_A, false);
    ASSERT_TRUE(arrived) << "the hero walks to the bench";
    Frames(10);
    readLabels();
    for (const tStation& station : kStations)
    {
        SCOPED_TRACE(station.m_szPrefab);
        const auto entry = table.find(station.m_szKey);
        ASSERT_NE(entry, table.end()) << "the table names the station";
        const MXActorEntry* actor = nullptr;
        for (MXActorEntry* candidate : static_cast<MXWorldImpl*>(hub->GetWorld())->GetAllActors())
            if (candidate->m_pPrefab && candidate->m_pPrefab->m_strName == station.m_szPrefab)
                actor = candidate;
        ASSERT_NE(actor, nullptr) << "the hub holds the station";
        // Over the station, not across the hub: the label starts a little left of it and above its foot.
        const bool labelled =
            std::any_of(texts.begin(), texts.end(),
                        [&](const MXRenderDebugManager::Text& text)
                        {
                            return !text.m_bScreen && text.m_strText == entry->second &&
                                   std::abs(text.m_vPosition.x - actor->m_vPosition.x) < 200.0f &&
                                   text.m_vPosition.z > actor->m_vPosition.z;
                        });
        EXPECT_TRUE(labelled) << "\"" << entry->second << "\" over the station";
    }
    for (const MXRenderDebugManager::Text& text : texts)
        EXPECT_FALSE(text.m_strText.starts_with("str_")) << "a key shown: " << text.m_strText;
}

// Standing at a station, its Interact popup and its name over it both read: the popup's panel covers no
// part of the station's label (the panel once stood at the left middle of the screen, over the labels of
// the map table and the menu terminal beside it). Checked at the map table, where the hero starts, and at
// the crafting bench and the menu terminal on the walk to the left.
TEST_F(HubTest, AStationsInteractPopupLeavesItsLabelReadable)
{
    WinAndReturnToTheHub();
    auto* hub = Top<GHGameStateInterface_HQ>();
    ASSERT_NE(hub, nullptr);
    GHInterfaceTutorialMessages* messages = GHInterfaceTutorialMessages::GetInstance();
    ASSERT_NE(messages, nullptr);
    ASSERT_NE(messages->GetScreen(), nullptr);
    auto* instance = static_cast<MXMovieInstance*>(messages->GetScreen()->GetInterface());
    ASSERT_NE(instance, nullptr);
    MXMovie* movie = instance->FindMovie();
    ASSERT_NE(movie, nullptr);
    const std::map<std::string, std::string> table = TableTexts("import/common/i18n/pc_en_us.i18n");

    // The popup's panel on the 1920x1080 frame the HUD projects to (the movie's stage is 1280x720).
    const auto panel = [movie](float& left, float& top, float& right, float& bottom)
    {
        tMovieDisplayInfo info;
        MXMovieValue width, height;
        if (!movie->GetDisplayInfo("message", info) || !info.m_bVisible ||
            !movie->GetMember("message.back", "width", width) ||
            !movie->GetMember("message.back", "height", height))
            return false;
        // The runtime gives a whole width as an integer.
        const auto number = [](const MXMovieValue& value)
        {
            return value.m_eType == MXMovieValue::TYPE_INT    ? static_cast<double>(value.m_slValue)
                   : value.m_eType == MXMovieValue::TYPE_UINT ? static_cast<double>(value.m_ulValue)
                                                              : value.m_dValue;
        };
        constexpr double kScale = 1920.0 / 1280.0;
        left = static_cast<float>(info.m_dX * kScale);
        top = static_cast<float>(info.m_dY * kScale);
        right = static_cast<float>((info.m_dX + number(width)) * kScale);
        bottom = static_cast<float>((info.m_dY + number(height)) * kScale);
        return true;
    };
    struct tStation
    {
        const char* m_szKey;
        float m_fWalkTo; // the hero walks left until it is this far
    };
    for (const tStation& station :
         {tStation{"str_hub_map_label", 1.0e9f}, tStation{"str_hub_menu_label", -460.0f},
          tStation{"str_hub_crafting_label", -760.0f}})
    {
        SCOPED_TRACE(station.m_szKey);
        if (station.m_fWalkTo < 1.0e8f)
        {
            PushKey(SDL_SCANCODE_A, true);
            const bool arrived =
                RunUntil([&] { return Hero() && Hero()->m_vPosition.x < station.m_fWalkTo; }, 10.0f);
            PushKey(SDL_SCANCODE_A, false);
            ASSERT_TRUE(arrived) << "the hero walks to the station";
        }
        float left = 0, top = 0, right = 0, bottom = 0;
        ASSERT_TRUE(
            RunUntil([&] { return messages->IsMessageShown() && panel(left, top, right, bottom); }, 3.0f))
            << "the popup shows at the station";
        Frames(5);
        ASSERT_TRUE(panel(left, top, right, bottom));
        ASSERT_GT(right, left + 100.0f) << "a panel wide enough to read";
        const auto text = table.find(station.m_szKey);
        ASSERT_NE(text, table.end());
        std::vector<MXRenderDebugManager::Text> labels;
        MXRendererProcess::GetInstance()->GetDebugDrawLists().m_Texts.ForEach(
            [&](const MXRenderDebugManager::Text& label)
            {
                if (!label.m_bScreen && label.m_strText == text->second)
                    labels.push_back(label);
            });
        ASSERT_FALSE(labels.empty()) << "the station's label stands over it";
        for (const MXRenderDebugManager::Text& label : labels)
        {
            uint32_t x = 0, y = 0;
            ASSERT_TRUE(GHInterfaceCode_DynamicDisplays::ProjectToHud(label.m_vPosition, x, y));
            // The label reads rightwards from where it stands, a debug font's line high (generously).
            const float labelLeft = static_cast<float>(x);
            const float labelRight = labelLeft + 14.0f * static_cast<float>(label.m_strText.size());
            const float labelTop = static_cast<float>(y) - 24.0f;
            const float labelBottom = static_cast<float>(y) + 24.0f;
            const bool covered =
                labelLeft < right && labelRight > left && labelTop < bottom && labelBottom > top;
            EXPECT_FALSE(covered) << "label at (" << labelLeft << ".." << labelRight << ", " << labelTop
                                  << ".." << labelBottom << "), popup (" << left << ".." << right << ", "
                                  << top << ".." << bottom << ")";
        }
    }
}

// The hub's floor ends in a wall at each side: a hero walking right past the launch plate, and then left
// past the armory, is stopped there and still stands on the floor (without them it walked off the edge and
// fell).
TEST_F(HubTest, TheHeroWalkingToEitherEndOfTheHubStaysOnItsFloor)
{
    WinAndReturnToTheHub();
    ASSERT_NE(Top<GHGameStateInterface_HQ>(), nullptr);
    Frames(10);
    struct tWalk
    {
        SDL_Scancode m_eKey;
        const char* m_szWay;
        float m_fSeconds; // longer than the hero takes from the far end to this one
    };
    for (const tWalk& walk : {tWalk{SDL_SCANCODE_D, "right", 8.0f}, tWalk{SDL_SCANCODE_A, "left", 14.0f}})
    {
        SCOPED_TRACE(walk.m_szWay);
        const MXActorEntry* hero = Hero();
        ASSERT_NE(hero, nullptr);
        float lowest = hero->m_vPosition.z;
        PushKey(walk.m_eKey, true);
        RunUntil(
            [&]
            {
                // A hero that fell is taken away and made anew at the start: the same actor must stay.
                if (Hero() != hero)
                    return true;
                lowest = std::min(lowest, hero->m_vPosition.z);
                return false;
            },
            walk.m_fSeconds);
        PushKey(walk.m_eKey, false);
        Frames(30);
        ASSERT_EQ(Hero(), hero) << "the hero never fell off and came back";
        EXPECT_GT(lowest, -20.0f) << "never below the floor's top";
        EXPECT_GT(hero->m_vPosition.z, -20.0f);
        EXPECT_LT(std::abs(hero->m_vPosition.x), 1100.0f) << "within the floor, at " << hero->m_vPosition.x;
        EXPECT_GT(std::abs(hero->m_vPosition.x), 900.0f) << "at the far end, at " << hero->m_vPosition.x;
    }
}

// At long frames (an eighth of a second, as a slow software-drawn frame takes) a hero running and jumping
// into either end wall stays on its own side of it and never rises over it: a step that reached the wall's
// face lifted the hero up it, a frame at a time, until it came out over the top.
TEST_F(HubTest, TheHeroRunningAndJumpingIntoEitherEndWallAtLongFramesStaysInsideTheHub)
{
    WinAndReturnToTheHub();
    ASSERT_NE(Top<GHGameStateInterface_HQ>(), nullptr);
    Frames(10);
    MXTime::GetTimeData()->m_fFixedDelta = 1.0f / 8.0f;
    for (const SDL_Scancode way : {SDL_SCANCODE_D, SDL_SCANCODE_A})
    {
        SCOPED_TRACE(way == SDL_SCANCODE_D ? "right" : "left");
        const MXActorEntry* hero = Hero();
        ASSERT_NE(hero, nullptr);
        float highest = hero->m_vPosition.z;
        float farthest = 0.0f;
        PushKey(way, true);
        // 20 s of long frames: the far end is reached within the first 2 s, then a jump every second.
        for (int frame = 0; frame < 160 && Hero() == hero; ++frame)
        {
            if (frame % 8 == 0)
                PushKey(SDL_SCANCODE_SPACE, true);
            else if (frame % 8 == 3)
                PushKey(SDL_SCANCODE_SPACE, false);
            Frame();
            highest = std::max(highest, hero->m_vPosition.z);
            farthest = std::max(farthest, std::abs(hero->m_vPosition.x));
        }
        PushKey(SDL_SCANCODE_SPACE, false);
        PushKey(way, false);
        Frames(8);
        ASSERT_EQ(Hero(), hero) << "the hero never fell off and came back";
        EXPECT_LT(farthest, 1100.0f) << "never in or past the wall";
        EXPECT_LT(highest, 900.0f) << "never up to the wall's top";
        EXPECT_GT(std::abs(hero->m_vPosition.x), 900.0f) << "at the far end, at " << hero->m_vPosition.x;
    }
}
