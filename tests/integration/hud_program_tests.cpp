// The HUD over the booted sample's mission: its movies are playing, the HUD job fills the local player's
// panel from the running game, a scripted hit and a gain of gold reach the panel (and the gold flies up
// from the hero), and the panel's pixels are drawn where its movie puts them, over the drawn world. A hero's
// shots into the target dummy put a health bar over it that shrinks with its health.
#include "Framework/MXTime.h"
#include "Interface/MXInterfaceProcess.h"
#include "MXScreenshot.h"
#include "MissionPlay.h"
#include "Movie/MXMovie.h"
#include "RenderGL/MXRenderer_GL.h"
#include "Rendering/MXProjectData_Core_RenderShape.h"
#include "Rendering/MXRenderPipeline.h"
#include "SampleSession.h"
#include "TargetReadback.h"
#include "WorldChecks.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_GenericMob.h"
#include "actorcode/GHActorCode_Hero.h"
#include "actorcode/chunk/GHChunkActorCodes.h"
#include "actorcomponents/GHActorComponents.h"
#include "actorcomponents/GHMissionComponents.h"
#include "actorcomponents/MXActorComponent_MeshShape.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "gamestates/GHGameStates.h"
#include "interfacecode/GHInterfaceCode_DynamicDisplays.h"
#include "interfacecode/GHInterfaceCodes.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "process/MXGameLogicInterface.h"
#include "projectdata/GHTags.h"
#include "session/GHCoopSession.h"
#include "world/MXWorldImpl.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

namespace
{
MXMovieInstance* FindMovie(const char* name)
{
    for (const MXRefPtr<MXMovieInstance>& movie : MXInterfaceProcess::GetInstance()->GetInterfaces())
        if (movie->GetName() == name)
            return movie.get();
    return nullptr;
}

std::string Text(MXMovieInstance* movie, const char* path)
{
    std::string text;
    movie->FindMovie()->GetText(path, false, text);
    return text;
}

bool Visible(MXMovieInstance* movie, const char* path)
{
    tMovieDisplayInfo info;
    return movie->FindMovie()->GetDisplayInfo(path, info) && info.m_bVisible;
}

tTargetImage ShownFrame(tSampleSessionEngine& engine)
{
    MXRenderWindow* swapChain =
        static_cast<MXRenderPipelineImpl*>(engine.m_Engine.m_pPipeline)->GetSwapChain();
    if (!swapChain)
        return {};
    return ReadGLTexture(swapChain->m_uBackBufferTexture, swapChain->m_ulWidth, swapChain->m_ulHeight);
}

// The booted sample's mission entered with program frames, the loading screen skipped, and a second more
// played.
class HudInTheMission : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(chdir(MX_DATA_DIR), 0);
        m_pMission = std::make_unique<tScopedEnv>("KELVARAN_MISSION", "1");
        m_pEngine = std::make_unique<tSampleSessionEngine>();
        GHGameStateGame_PlayMission* play = EnterMission(*m_pEngine, 1.0f / 30.0f, RunProgramFrame);
        ASSERT_NE(play, nullptr);
        ASSERT_TRUE(play->IsLevelEntryFinished());
        for (int frame = 0; frame < 30; ++frame)
            RunProgramFrame(Framework());
    }
    void TearDown() override
    {
        m_pEngine.reset();
        m_pMission.reset();
    }
    MXFramework* Framework() const { return m_pEngine->m_Engine.m_pFramework; }
    // The frame for a person to look at, among the test's artefacts.
    void SaveFrame(const char* file) const
    {
        const std::string artefacts = MX_TEST_BINARY_DIR "/test-artefacts";
        std::filesystem::create_directories(artefacts);
        std::string error;
        EXPECT_TRUE(MXWriteScreenshot(m_pEngine->m_Engine.m_pPipeline, artefacts + "/" + file, error))
            << error;
    }

    std::unique_ptr<tScopedEnv> m_pMission;
    std::unique_ptr<tSampleSessionEngine> m_pEngine;
};

// The same mission, for what stands behind its level.
class MissionBackdrop : public HudInTheMission
{
};
} // namespace

TEST_F(HudInTheMission, TheHudJobShowsTheHerosHealthAndGoldOverTheWorld)
{
    tSampleSessionEngine& engine = *m_pEngine;
    MXFramework* framework = Framework();

    GHGameSession* session = engine.Session();
    auto* hud = dynamic_cast<GHInterfaceCode_HUD*>(session->GetHUD());
    ASSERT_NE(hud, nullptr) << "the mission made its HUD from the interface data";
    MXMovieInstance* panels = FindMovie("interface_hud.gfx");
    ASSERT_NE(panels, nullptr);
    EXPECT_EQ(static_cast<MXInterface*>(panels), hud->GetInterface());
    EXPECT_NE(FindMovie("interface_minimap.gfx"), nullptr);
    EXPECT_NE(FindMovie("interface_dynamicDisplays.gfx"), nullptr);
    EXPECT_TRUE(hud->ArePlayersInitialised());
    EXPECT_TRUE(hud->IsPanelShown(0));
    EXPECT_TRUE(Visible(panels, "panel0"));
    EXPECT_FALSE(Visible(panels, "panel1")) << "one player: one panel";

    MXActorEntry* actor = session->GetPlayer(-1, false);
    ASSERT_NE(actor, nullptr);
    GHActorCode_Hero* hero = actor->GetActorCode<GHActorCode_Hero>();
    ASSERT_NE(hero, nullptr);
    const uint32_t maximum = static_cast<uint32_t>(hero->GetMaxHealth());
    EXPECT_EQ(hud->GetLastMaxHealth(0), maximum);
    EXPECT_EQ(Text(panels, "panel0.health.value"),
              std::to_string(hud->GetLastHealth(0)) + " / " + std::to_string(maximum));

    // The key counters under the minimap say what they count: a count of none is no stray "0" over the
    // world. A key picked up reaches the small counter through the job.
    MXMovieInstance* minimap = FindMovie("interface_minimap.gfx");
    ASSERT_NE(minimap, nullptr);
    GHCoopSession& coop = session->GetCoopSession();
    EXPECT_EQ(Text(minimap, "keys.small"), std::to_string(coop.GetTreasureKeys(1)));
    EXPECT_EQ(Text(minimap, "keys.super"), std::to_string(coop.GetTreasureKeys(2)));
    coop.SetTreasureKeys(1, coop.GetTreasureKeys(1) + 2);

    // A hit of 30 and 25 gold: the job sends both to the panel within a few frames.
    const uint32_t before = hud->GetLastHealth(0);
    hero->m_fHealth -= 30.0f;
    hero->SendPlayerHealthChanged();
    GHPlayerRunData* run = engine.Profile()->m_ppRunData[0];
    ASSERT_NE(run, nullptr);
    const uint32_t gold = run->m_iGold + 25;
    run->m_iGold = gold;
    for (int frame = 0; frame < 5; ++frame)
        RunProgramFrame(framework);
    EXPECT_EQ(hud->GetLastHealth(0), before - 30);
    EXPECT_EQ(Text(panels, "panel0.health.value"),
              std::to_string(before - 30) + " / " + std::to_string(maximum));
    EXPECT_EQ(hud->GetLastGold(0), gold);
    EXPECT_EQ(Text(panels, "panel0.gold"), std::to_string(gold));
    EXPECT_EQ(Text(minimap, "keys.small"), std::to_string(coop.GetTreasureKeys(1)));
    MXMovieInstance* displays = FindMovie("interface_dynamicDisplays.gfx");
    ASSERT_NE(displays, nullptr);
    bool flown = false;
    for (int serial = 0; serial < 8 && !flown; ++serial)
        flown = Text(displays, ("texts.f" + std::to_string(serial) + ".label").c_str()) == "25";
    EXPECT_TRUE(flown) << "the gained gold flies up from the hero in the gold colour";

    // 20 of it spent: the panel drops to the new sum and "-20" flies in the same colour.
    run->m_iGold = gold - 20;
    hero->SendPlayerHealthChanged();
    for (int frame = 0; frame < 3; ++frame)
        RunProgramFrame(framework);
    EXPECT_EQ(Text(panels, "panel0.gold"), std::to_string(gold - 20));
    bool spent = false;
    for (int serial = 0; serial < 32 && !spent; ++serial)
        spent = Text(displays, ("texts.f" + std::to_string(serial) + ".label").c_str()) == "-20";
    EXPECT_TRUE(spent) << "spent gold flies up as a negative number in the gold colour";

    // The panel's dark back at its top left shows over the world, blue above red.
    const tTargetImage shown = ShownFrame(engine);
    ASSERT_GT(shown.m_ulWidth, 0u);
    const float scale = std::min(float(shown.m_ulWidth) / 1280.0f, float(shown.m_ulHeight) / 720.0f);
    const float left = (float(shown.m_ulWidth) - 1280.0f * scale) / 2.0f,
                top = (float(shown.m_ulHeight) - 720.0f * scale) / 2.0f;
    // The health bar's red fill, inside the panel at stage (20 + 14 + 10, 20 + 32 + 10).
    const auto bar = shown.At(uint32_t(left + 44.0f * scale), uint32_t(top + 62.0f * scale));
    EXPECT_GT(int(bar[0]), int(bar[2]) + 60) << "the health bar's red";
    // The panel's stripe in the first player's blue at stage (22, 100).
    const auto stripe = shown.At(uint32_t(left + 22.0f * scale), uint32_t(top + 100.0f * scale));
    EXPECT_GT(int(stripe[2]), int(stripe[0]) + 60) << "the local player's blue stripe";
    // Right of the panel the sky, below it the ground: the mission's meshes are drawn, not the black of a
    // world whose loads never arrived.
    for (const auto& [x, y] : {std::pair{400.0f, 120.0f}, std::pair{160.0f, 430.0f}})
    {
        const auto world = shown.At(uint32_t(left + x * scale), uint32_t(top + y * scale));
        EXPECT_GT(int(world[0]) + int(world[1]) + int(world[2]), 90)
            << "the world at stage " << x << ", " << y;
    }

    SaveFrame("hud_in_the_mission.png");
}

// The minimap lays out the level's chunks and shows the hero; the exit, once in view, is placed as its own
// mark, and a grid rebuilt on "minimap_created" has it placed again.
TEST_F(HudInTheMission, TheMinimapShowsTheChunksTheHeroAndTheExitAndPlacesThemAgainOnANewGrid)
{
    GHGameSession* session = m_pEngine->Session();
    auto* hud = dynamic_cast<GHInterfaceCode_HUD*>(session->GetHUD());
    ASSERT_NE(hud, nullptr);
    MXMovieInstance* minimap = FindMovie("interface_minimap.gfx");
    ASSERT_NE(minimap, nullptr);
    ASSERT_TRUE(hud->IsMinimapSetUp());
    const uint32_t chunks = hud->GetMinimapColumns() * hud->GetMinimapRows();
    for (uint32_t chunk = 0; chunk < chunks; ++chunk)
        EXPECT_TRUE(Visible(minimap, ("frame.map.c" + std::to_string(chunk) + ".unknown").c_str())) << chunk;
    EXPECT_TRUE(Visible(minimap, "frame.players.p0")) << "the hero's marker";

    // The minimap keeps clear of the middle of the frame, where the heroes are.
    tMovieDisplayInfo frame;
    ASSERT_TRUE(minimap->FindMovie()->GetDisplayInfo("frame", frame));
    EXPECT_GE(frame.m_dY, 720.0 * 0.7);

    MXWorld* world = MXGameLogicInterface::GetInstance()->GetWorld();
    ASSERT_NE(world, nullptr);
    GHActorComponent_ShowOnMinimap* exit = nullptr;
    for (MXActorEntry* actor : world->GetAllActors())
        if (auto* marker = actor->GetComponent<GHActorComponent_ShowOnMinimap>())
            if (marker->m_eDisplayOnMapAs == GHInterfaceCode_HUD::MAPOBJECT_FLAG)
                exit = marker;
    ASSERT_NE(exit, nullptr) << "the level exit carries its minimap marker";
    auto held = [hud, exit]
    {
        const auto& owners = hud->GetMinimapObjectOwners();
        return std::find(owners.begin(), owners.end(), exit) != owners.end();
    };
    // The hero set down short of the exit, clear of its trigger: the camera brings the exit into view.
    MXActorEntry* heroActor = session->GetPlayer(-1, false);
    ASSERT_NE(heroActor, nullptr);
    EXPECT_FALSE(exit->IsOnMinimap()) << "the exit lies out of view at the start";
    const MXVector3 door = exit->GetActorEntry()->m_vPosition;
    GHGameSession::PlaceHeroAt(heroActor, MXVector3(door.x - 500.0f, door.y, door.z));
    auto placeWithin = [&](int frames)
    {
        for (int frame = 0; frame < frames && !exit->IsOnMinimap(); ++frame)
            RunProgramFrame(Framework());
        return exit->IsOnMinimap();
    };
    ASSERT_TRUE(placeWithin(150));
    EXPECT_TRUE(held());
    const std::string object = "frame.map.o" + std::to_string(exit->GetActorEntry()->m_usNetworkId);
    RunProgramFrame(Framework());
    EXPECT_TRUE(Visible(minimap, (object + ".Flag").c_str())) << "the exit's own mark";
    EXPECT_FALSE(Visible(minimap, (object + ".other").c_str()));
    SaveFrame("minimap_hero_and_exit.png");

    hud->SetupMinimap(true);
    EXPECT_FALSE(exit->IsOnMinimap()) << "a new grid: every owner places its object again";
    EXPECT_TRUE(hud->GetMinimapObjectOwners().empty());
    ASSERT_TRUE(placeWithin(5));
    EXPECT_TRUE(held());
    EXPECT_TRUE(Visible(minimap, (object + ".Flag").c_str()));
}

TEST_F(HudInTheMission, ShotsIntoTheDummyPutAHealthBarOverItThatFollowsItsHealth)
{
    MXFramework* framework = Framework();

    auto* world = static_cast<MXWorldImpl*>(MXGameLogicInterface::GetInstance()->GetWorld());
    ASSERT_NE(world, nullptr);
    MXActorEntry* dummyActor = FindActorOfEntry(*world, "target_dummy");
    ASSERT_NE(dummyActor, nullptr);
    auto* dummy = dummyActor->GetActorCode<GHActorCode_GenericMob>();
    auto* bar = dummyActor->GetComponent<GHActorComponent_HealthBar>();
    ASSERT_NE(dummy, nullptr);
    ASSERT_NE(bar, nullptr);
    GHInterfaceCode_DynamicDisplays* screen = GHInterfaceDynamicDisplays::GetActiveScreen();
    ASSERT_NE(screen, nullptr);
    MXMovieInstance* displays = FindMovie("interface_dynamicDisplays.gfx");
    ASSERT_NE(displays, nullptr);
    const std::string id = std::to_string(dummyActor->m_usNetworkId);
    const std::string path = "bars.b" + id;

    // Unhurt and on screen: no bar.
    EXPECT_EQ(bar->GetMaximumHealth(), 1000.0f);
    EXPECT_FALSE(bar->IsShown());
    EXPECT_TRUE(screen->GetEnemyHealthBars().empty());
    EXPECT_FALSE(Visible(displays, path.c_str()));

    // The hero shoots until the first bullet lands; that hit shows the bar with the health left.
    FocusProgramWindow();
    PushMouseButton(SDL_BUTTON_LEFT, true);
    for (int frame = 0; frame < 60 && dummy->m_fCurrentHealth == 1000.0f; ++frame)
        RunProgramFrame(framework);
    PushMouseButton(SDL_BUTTON_LEFT, false);
    for (int frame = 0; frame < 30; ++frame)
        RunProgramFrame(framework);
    ASSERT_LT(dummy->m_fCurrentHealth, 1000.0f) << "a shot hit the dummy";
    EXPECT_TRUE(bar->IsShown());
    EXPECT_EQ(screen->GetEnemyHealthBars(), std::vector<std::string>{id});
    ASSERT_TRUE(Visible(displays, path.c_str())) << "the movie shows the bar";

    // The fill is the health's share of the bar (the dummy is a grunt: a 78-pixel fill).
    MXMovieValue width;
    ASSERT_TRUE(displays->FindMovie()->GetMember((path + ".fill").c_str(), "width", width));
    const double fill = width.m_eType == MXMovieValue::TYPE_INT ? width.m_slValue : width.m_dValue;
    EXPECT_NEAR(fill, 78.0 * dummy->m_fCurrentHealth / 1000.0, 0.5);
    EXPECT_LT(fill, 78.0);

    // It sits over the dummy: where the first camera shows the top of its box, in the movie's stage (the
    // bar moved with the frame's update; the camera following the hero may have gone on a little since, by up
    // to a few pixels a frame).
    uint32_t x = 0, y = 0;
    ASSERT_TRUE(GHInterfaceCode_DynamicDisplays::ProjectToHud(
        dummyActor->GetComponent<MXActorComponent_Object3D>()->m_vPosition + MXVector3(0, 0, 180), x, y));
    tMovieDisplayInfo info;
    ASSERT_TRUE(displays->FindMovie()->GetDisplayInfo(path.c_str(), info));
    EXPECT_NEAR(info.m_dX, x * 2.0 / 3.0, 16.0);
    EXPECT_NEAR(info.m_dY, y * 2.0 / 3.0, 16.0);
    SaveFrame("hud_dummy_health_bar.png");
}

// Every chunk of the level stands before a backdrop of the mission's mood: a near rock wall, ridges and a
// far range, each at a depth of its own behind the ground, drawn in the mood's colours; and the sky over the
// level's ground is no longer one even colour (it was: the level floated in an empty sky).
TEST_F(MissionBackdrop, EveryChunkStandsBeforeThreeLayersOfItsMoodsBackdropAndTheSkyBehindIsNoLongerEven)
{
    auto* world = static_cast<MXWorldImpl*>(MXGameLogicInterface::GetInstance()->GetWorld());
    ASSERT_NE(world, nullptr);
    const GHProjectData_Tag* mood = m_pEngine->Session()->GetMoodTag();
    ASSERT_NE(mood, nullptr);
    const std::string suffix = mood->m_strName.substr(mood->m_strName.rfind('_') + 1);
    std::vector<float> chunks;
    for (MXActorEntry* actor : world->GetAllActors())
        if (actor->GetActorCode<GHActorCode_ChunkPrefab>())
            chunks.push_back(actor->m_vPosition.x);
    ASSERT_GE(chunks.size(), 3u);
    const char* const layers[] = {"backdrop_near", "backdrop_ridges", "backdrop_far"};
    float lastDepth = 300.0f; // the ground's back edge
    for (const char* layer : layers)
    {
        SCOPED_TRACE(layer);
        const std::string shape = std::string(layer) + "_" + suffix;
        std::vector<float> at;
        float depth = -1.0f;
        for (MXActorEntry* actor : world->GetAllActors())
        {
            if (!actor->m_pEntryData || actor->m_pEntryData->m_strName != layer)
                continue;
            const auto* mesh = actor->GetComponent<MXActorComponent_MeshShape>();
            ASSERT_NE(mesh, nullptr);
            ASSERT_NE(mesh->GetMesh(), nullptr);
            EXPECT_EQ(mesh->GetMesh()->m_strName, shape) << "the mood's colours";
            if (depth < 0.0f)
                depth = actor->m_vPosition.y;
            EXPECT_EQ(actor->m_vPosition.y, depth) << "one depth a layer, so that the chunks' pieces join";
            at.push_back(actor->m_vPosition.x);
        }
        EXPECT_GT(depth, lastDepth) << "behind the layer before it";
        lastDepth = depth;
        for (const float chunk : chunks)
            EXPECT_TRUE(
                std::any_of(at.begin(), at.end(), [chunk](float x) { return std::abs(x - chunk) < 1.0f; }))
                << "a piece behind the chunk at " << chunk;
    }

    // The band of sky between the letterbox's top and the ground behind the hero, right of the HUD's panel:
    // an even sky with a prop or two standing into it keeps most of the band at its one colour.
    const tTargetImage shown = ShownFrame(*m_pEngine);
    ASSERT_GT(shown.m_ulWidth, 0u);
    std::vector<float> band;
    for (float x = 0.3f; x < 0.95f; x += 0.02f)
        for (float y = 0.12f; y < 0.24f; y += 0.02f)
        {
            const auto texel = shown.At(x, y);
            band.push_back(float(texel[0]) + float(texel[1]) + float(texel[2]));
        }
    std::vector<float> sorted = band;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const float median = sorted[sorted.size() / 2];
    const auto apart = std::count_if(band.begin(), band.end(),
                                     [median](float sum) { return std::abs(sum - median) > 45.0f; });
    EXPECT_GT(apart * 5, static_cast<long>(band.size()))
        << apart << " of " << band.size() << " apart from the band's middle";
    SaveFrame("mission_backdrop.png");
}
