// The HUD's panels, minimap and prompts, the dynamic displays and the tutorial messages, on the real
// interface process with echo movies that report every call back with its values.
#include "FileManager/MXFileSystemInterface.h"
#include "GHNetworkTestSupport.h"
#include "Geometry/MXAABB.h"
#include "Geometry/MXVector3.h"
#include "Interface/MXInterfaceProcess.h"
#include "JobSystem/MXJobSystem.h"
#include "StandaloneFramework.h"
#include "actorcomponents/GHMissionComponents.h"
#include "interfacecode/GHInterfaceCodes.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "projectdata/GHProjectData_Interface.h"
#include "session/GHCoopSession.h"
#include "session/GHGameSessionDatagrams.h"

#include "EchoMovie.h"
#include "GHHeroTestInput.h"
#include "actortrigger/GHActorTriggers.h"
#include "codelib/GHInputCommand.h"
#include "gamestates/GHGameStateConventions.h"
#include "interfacecode/GHBindingLabels.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Turns each call out of a movie into one line of text, so a test can compare a whole call, method
// name and arguments, with one string. The calls pile up in m_aCalls until Take or a direct clear
// empties it.
class HudEchoReceiver final : public MXInterfaceCallback
{
public:
    // The first value is the called method's name and is written bare; the rest go through
    // DescribeInterfaceValue, which puts strings in single quotes. A call with the name, 0 and 120
    // becomes "SetPlayerGoldValue 0 120". With no values an empty line is still recorded.
    void OnCallback(const char*, const MXInterfaceValue* values, uint32_t count) override
    {
        std::string line;
        for (uint32_t i = 0; i < count; ++i)
            line += (i ? " " : "") + (i ? DescribeInterfaceValue(values[i]) : values[i].m_strValue);
        m_aCalls.push_back(line);
    }
    void ReceiveCallback(const char*, const char*) override {}
    // The calls of one method, then forgets everything heard.
    std::vector<std::string> Take(const std::string& method)
    {
        // The space behind the name keeps a search for "ShowPlayer" from also finding
        // "ShowPlayerLevel"; the second test finds calls without arguments. Calls of other methods
        // are dropped as well, so a test that needs two methods from the same step must read
        // m_aCalls itself or repeat the step.
        std::vector<std::string> out;
        for (const std::string& call : m_aCalls)
            if (call.rfind(method + " ", 0) == 0 || call == method)
                out.push_back(call);
        m_aCalls.clear();
        return out;
    }
    std::vector<std::string> m_aCalls;
};

// SetUp hands these names to EchoMovie, which makes the content of interface_hud.gfx from them.
// ShowPlayer stands here and in the minimap's list, and a recorded line does not tell which of the
// two movies it came from.
const std::vector<std::string> kHudMethods = {
    "initBaseClass",         "ShowPlayer",       "SetPlayerPortrait",    "SetPlayerColor",
    "SetPlayerHealth",       "SetDeathCounter",  "SetPlayerLevelUp",     "ShowPlayerXPBar",
    "ShowPlayerLevel",       "SetPlayerXP",      "SetPlayerGoldValue",   "CreateWeaponDisplay",
    "SetPlayerWeaponHealth", "SetPlayerAmmo",    "DestroyWeaponDisplay", "SetArmorAbilityValue",
    "SetArmorAbilityInfo",   "ShowTimerCounter", "SetTimerCounter",      "SetPlayerDead",
    "ShowBuyInfo",           "HideInfo",         "PlayCollectAnimation", "AddUpgradeToList",
    "ShowUnlockPopup",       "ShowSwapInfo"};
const std::vector<std::string> kMinimapMethods = {
    "initBaseClass", "SetupChunk",   "UpdateChunk",      "ShowPlayer",      "UpdatePlayerPosition",
    "CreateObject",  "RemoveObject", "SetKeyCountSmall", "SetKeyCountSuper"};

// A session, the interface process and echo movies under the HUD's file names.
class HudTest : public GHSessionTest
{
protected:
    // The movie files must be written before a test creates its movies, and the old root must be
    // read before it is replaced, or TearDown would have nothing to restore. Each temporary stream
    // closes at the end of its statement, so the content is on disk by then.
    void SetUp() override
    {
        GHSessionTest::SetUp();
        // The file system is one instance for the whole test program, so it is made here just when
        // no earlier test has done so.
        if (!MXFileSystemInterface::GetInstance())
            MXFileSystemInterface::DoOneTimeInit();
        m_pFiles = MXFileSystemInterface::GetInstance();
        m_pFiles->GetLocationRoot(MXFileSystemInterface::LOCATION_STARTUP, m_strSavedRoot);
        std::ofstream(m_Movies.File("import/common/interface/interface_hud.gfx")) << EchoMovie(kHudMethods);
        std::ofstream(m_Movies.File("import/common/interface/interface_minimap.gfx"))
            << EchoMovie(kMinimapMethods);
        m_pFiles->SetLocationRoot(MXFileSystemInterface::LOCATION_STARTUP, m_Movies.EnginePath().c_str());
        m_pFiles->AddSearchPath(".\\", 0);
    }
    // Undoes SetUp in reverse: the movies go while the session and the interface process still
    // exist, then the search path and the startup root are put back, because the file system lives
    // on into the next test.
    void TearDown() override
    {
        m_Hud.RemoveMovies();
        m_pFiles->RemoveSearchPath(".\\", 0);
        m_pFiles->SetLocationRoot(MXFileSystemInterface::LOCATION_STARTUP, m_strSavedRoot.c_str());
        GHSessionTest::TearDown();
    }
    // Called by the tests that use the HUD's own movies. The others leave it out, create their own
    // screen and register m_Echo on that.
    void Listen()
    {
        m_Hud.CreateMovies();
        ASSERT_NE(m_Hud.GetInterface(), nullptr);
        ASSERT_NE(m_Hud.GetMinimapMovie(), nullptr);
        // A call out of any movie reaches the receivers of every movie: one registration hears both.
        m_Hud.GetInterface()->RegisterCallback("echo", &m_Echo);
    }
    // The player index and the death flag keep the values the datagram is built with. A test about
    // another slot or a dead hero sets them itself after this call.
    GHGameSession_Datagram_P2S_PlayerHealthChanged Status(uint16_t id, float health, uint32_t gold)
    {
        GHGameSession_Datagram_P2S_PlayerHealthChanged status;
        status.m_usNetworkId = id;
        status.m_fHealth = health;
        status.m_fCurrentMaxHealth = 100.0f;
        status.m_ulGold = gold;
        return status;
    }

    tScratchFolder m_Movies;
    MXFileSystemInterface* m_pFiles = nullptr;
    std::string m_strSavedRoot;
    // Declared before m_Hud so that it is built first and destroyed last: the HUD never outlives
    // the process its movies run in.
    MXInterfaceProcess m_Process;
    GHInterfaceCode_HUD m_Hud;
    HudEchoReceiver m_Echo;
};
} // namespace

TEST(HudValues, SlotsTimeHealthAndPrices)
{
    // Online with local index 2: the local player takes slot 0, player 0 moves to slot 2, the rest stay.
    struct SlotCase
    {
        uint32_t player, local, slot;
    };
    for (const SlotCase& c : {SlotCase{2, 2, 0}, SlotCase{0, 2, 2}, SlotCase{1, 2, 1}, SlotCase{3, 2, 3},
                              SlotCase{0, 0, 0}, SlotCase{3, 0, 3}})
    {
        // The mapping swaps the local player with player 0, and a swap undoes itself. With local
        // index 2, player 0 goes to slot 2 and slot 2 leads back to player 0, so the same function
        // serves both directions.
        EXPECT_EQ(GHInterfaceCode_HUD::SlotForPlayer(c.player, c.local), c.slot)
            << c.player << " " << c.local;
        EXPECT_EQ(GHInterfaceCode_HUD::SlotForPlayer(c.slot, c.local), c.player) << "its own inverse";
    }
    // 125.5 seconds are 2 minutes and 5 seconds with the fraction cut. Cutting also keeps 3599.9
    // at 59:59, where rounding would show 60:00.
    EXPECT_EQ(GHInterfaceCode_HUD::FormatTime(125.5f), "02:05");
    EXPECT_EQ(GHInterfaceCode_HUD::FormatTime(0.0f), "00:00");
    EXPECT_EQ(GHInterfaceCode_HUD::FormatTime(3599.9f), "59:59");
    // Whole health is cut, 7.9 to 7, and a negative value becomes 0. Below one the rule differs:
    // 0.6 shows as 1 although cutting would give 0, while 0.4 does show as 0.
    EXPECT_EQ(GHInterfaceCode_HUD::AdjustedHealth(0.6f), 1u);
    EXPECT_EQ(GHInterfaceCode_HUD::AdjustedHealth(0.4f), 0u);
    EXPECT_EQ(GHInterfaceCode_HUD::AdjustedHealth(7.9f), 7u);
    EXPECT_EQ(GHInterfaceCode_HUD::AdjustedHealth(-3.0f), 0u);
    // The last argument decides the colour: false wraps the number in red, true leaves it bare. A
    // price of 0 gives an empty text even with false, without an empty font tag around it.
    EXPECT_EQ(GHInterfaceCode_HUD::PriceText(10, 0.95f, false), "<font color=\"#ff0000\">10</font>");
    EXPECT_EQ(GHInterfaceCode_HUD::PriceText(10, 0.95f, true), "10");
    EXPECT_EQ(GHInterfaceCode_HUD::PriceText(0, 1.0f, false), "");
}

// Each step stores a status, runs one update and reads the echo. Since Take empties the record,
// what the next Take finds comes from the update between them alone.
TEST_F(HudTest, TheUpdateSendsPanelValuesOnlyWhenTheyChange)
{
    Listen();
    GHCoopSession& coop = m_pSession->GetCoopSession();
    coop.StorePlayerStatus(Status(0, 80.0f, 120), 0);
    m_Hud.Update(0.016f);
    EXPECT_EQ(m_Echo.Take("SetPlayerGoldValue"), std::vector<std::string>{"SetPlayerGoldValue 0 120"});
    m_Hud.Update(0.016f);
    // The Take after the first update also threw away that update's health call, so a call found
    // here could come from the second update alone.
    EXPECT_TRUE(m_Echo.Take("SetPlayerHealth").empty()) << "unchanged health is not sent again";

    coop.StorePlayerStatus(Status(0, 80.0f, 100), 0);
    m_Hud.Update(0.016f);
    EXPECT_EQ(m_Echo.Take("SetPlayerGoldValue"), std::vector<std::string>{"SetPlayerGoldValue 0 100"});
    EXPECT_EQ(m_Hud.GetLastGold(0), 100u);

    coop.StorePlayerStatus(Status(0, 0.6f, 100), 0);
    m_Hud.Update(0.016f);
    // The health passes through AdjustedHealth on its way out, so a hero at 0.6 of 100 is sent as
    // 1 and not as 0.
    EXPECT_EQ(m_Echo.Take("SetPlayerHealth"), std::vector<std::string>{"SetPlayerHealth 0 1 100 false"});

    // A slot whose record holds no player is hidden and not dead.
    GHGameSession_Datagram_P2S_PlayerHealthChanged dead = Status(1, 0.0f, 0);
    // Status fills in the network id but not the index, and the index is what picks the panel.
    // Without this line the record would not be player 1's.
    dead.m_ulPlayerIndex = 1;
    dead.m_bIsDead = true;
    coop.StorePlayerStatus(dead, 0);
    m_Hud.Update(0.016f);
    EXPECT_TRUE(m_Hud.IsPanelShown(1));
    // The network id 0xFFFF marks a record without a player. The index still names player 1, so
    // this record replaces the dead hero's and the panel that was just shown disappears.
    GHGameSession_Datagram_P2S_PlayerHealthChanged empty = Status(0xFFFF, 0.0f, 0);
    empty.m_ulPlayerIndex = 1;
    coop.StorePlayerStatus(empty, 0);
    m_Hud.Update(0.016f);
    EXPECT_FALSE(m_Hud.IsPanelShown(1));
}

// A downed hero's counter counts the revival's drop-pod time of the configuration, truncated; without a
// configuration it starts at 0.
TEST_F(HudTest, TheDeathCounterShowsTheConfiguredReviveTime)
{
    Listen();
    GHGameSession_Datagram_P2S_PlayerHealthChanged dead = Status(0, 0.0f, 0);
    dead.m_bIsDead = true;
    m_pSession->GetCoopSession().StorePlayerStatus(dead, 0);
    {
        // A configuration registers itself as the global one when built, which the next line
        // checks. The inner block ends its life before the second update, and that update then
        // runs without any configuration.
        GHProjectData_GlobalConfig config;
        ASSERT_EQ(GHProjectData_GlobalConfig::GetGlobalConfig(), &config);
        config.m_pPlayer->m_fDropPodTimer = 7.8f;
        m_Hud.Update(0.016f);
        // 7.8 seconds are cut to 7. After the block the value falls from 7 to 0, and that change
        // is what makes the next update send the counter again.
        EXPECT_EQ(m_Echo.Take("SetDeathCounter"), std::vector<std::string>{"SetDeathCounter 0 0 7"});
    }
    m_Hud.Update(0.016f);
    EXPECT_EQ(m_Echo.Take("SetDeathCounter"), std::vector<std::string>{"SetDeathCounter 0 0 0"});
}

TEST_F(HudTest, TheQueuedJobUpdatesAtTheInterfaceUpdateAndNotAfterItsHudIsGone)
{
    Listen();
    GHCoopSession& coop = m_pSession->GetCoopSession();
    coop.StorePlayerStatus(Status(0, 80.0f, 120), 0);
    m_Hud.QueueUpdateJob();
    // Queuing alone sends nothing: the job waits for the process's Update, which runs it. This
    // Take finds no gold call, so the one found after Update must come from the job.
    EXPECT_TRUE(m_Echo.Take("SetPlayerGoldValue").empty()) << "nothing before the interface update";
    m_Process.Update();
    EXPECT_EQ(m_Echo.Take("SetPlayerGoldValue"), std::vector<std::string>{"SetPlayerGoldValue 0 120"});
    // The same job queued again next frame runs again.
    coop.StorePlayerStatus(Status(0, 80.0f, 100), 0);
    m_Hud.QueueUpdateJob();
    m_Process.Update();
    EXPECT_EQ(m_Echo.Take("SetPlayerGoldValue"), std::vector<std::string>{"SetPlayerGoldValue 0 100"});

    // A HUD destroyed with its job still queued: the job finds nothing to update.
    MXRefPtr<GHInterfaceCode_HUD> gone = new GHInterfaceCode_HUD;
    gone->QueueUpdateJob();
    gone = nullptr;
    // Nothing is compared here. The test holds if the process gets through the leftover job
    // although the last reference to its HUD is gone, so the job must not rely on the HUD being
    // alive.
    m_Process.Update();
}

TEST_F(HudTest, LevelInfoCapsAndClampsThePercent)
{
    Listen();
    // 150 of 100 would be 150 percent and is capped at 100. In the next call a need of 0 counts as
    // 1, so 50 of 1 is far above the cap and gives 100 again. It is sent a second time although
    // nothing changed: unlike Update, this method does not compare with the last value.
    m_Hud.SetPlayerLevelInfo(1, 150, 100, 0, false);
    EXPECT_EQ(m_Echo.Take("SetPlayerXP"), std::vector<std::string>{"SetPlayerXP 1 100 true"});
    m_Hud.SetPlayerLevelInfo(1, 50, 0, 0, false);
    EXPECT_EQ(m_Echo.Take("SetPlayerXP"), std::vector<std::string>{"SetPlayerXP 1 100 true"})
        << "no experience needed divides by 1";
    m_Hud.SetPlayerLevelInfo(1, 60, 100, 5, false);
    // Reads the record directly because the number and order of the calls matter. With 5 as the
    // fourth argument the 60 of 100 is not sent at all: the level is shown and the experience bar
    // is hidden.
    const std::vector<std::string> capped = m_Echo.m_aCalls;
    EXPECT_EQ(capped, (std::vector<std::string>{"ShowPlayerLevel 1 true 5 5", "ShowPlayerXPBar 1 false"}));
}

TEST_F(HudTest, TheMinimapGridChunksAndVisits)
{
    Listen();
    // Two areas side by side; the second has all four flags set and is never lit.
    const std::vector<MXAABB> areas = {MXAABB({0, 0, -8000}, {7500, 0, 0}),
                                       MXAABB({7500, 0, -8000}, {15000, 0, 0})};
    ASSERT_TRUE(m_Hud.SetupMinimapFromAreas(areas, {{0, 0, 0, 0}, {1, 1, 1, 1}}));
    EXPECT_EQ(m_Hud.GetMinimapColumns(), 2u);
    EXPECT_EQ(m_Hud.GetMinimapRows(), 2u);
    struct ChunkCase
    {
        float x, z;
        uint32_t chunk;
    };
    // The index is column times rows plus row, and rows count up as z falls. x 7600 and z -100 lie
    // in column 1, row 0: 1 * 2 + 0 = 2. Positions outside the grid are clamped to its edge, so
    // -500, 900 gives chunk 0 and the far corner gives 1 * 2 + 1 = 3.
    for (const ChunkCase& c : {ChunkCase{7600, -100, 2}, ChunkCase{-500, 900, 0}, ChunkCase{1e7f, -1e7f, 3},
                               ChunkCase{100, -4100, 1}})
        EXPECT_EQ(m_Hud.GetChunkIndex(c.x, c.z), c.chunk) << c.x << ", " << c.z;
    EXPECT_EQ(m_Echo.Take("SetupChunk").size(), 6u) << "four cells, then one per area";

    // Areas left of 7500 share chunk 0 or 1 (centre z -4000 is row 1: chunk 1).
    const MXVector3 here(100, 0, -4100), there(7600, 0, -4100), far(7600, 0, -100);
    // Both players enter chunk 1, yet it is lit once: the second arrival finds it active already.
    m_Hud.MovePlayerOnMinimap(0, &here);
    m_Hud.MovePlayerOnMinimap(1, &here);
    EXPECT_EQ(m_Echo.Take("UpdateChunk"), std::vector<std::string>{"UpdateChunk 1 'active'"});
    m_Hud.MovePlayerOnMinimap(0, &there);
    EXPECT_TRUE(m_Echo.Take("UpdateChunk").empty())
        << "player 1 still stands in chunk 1; chunk 3 is all flags";
    // Player 1 was the last one in chunk 1, so leaving turns it to 'visited'. The new position is
    // column 1, row 0, which is chunk 2. Neither area has its centre there, so no call follows for
    // it.
    m_Hud.MovePlayerOnMinimap(1, &far);
    EXPECT_EQ(m_Echo.Take("UpdateChunk"), std::vector<std::string>{"UpdateChunk 1 'visited'"});
    // A null position means the player has no place on the map, and the marker is hidden.
    m_Hud.MovePlayerOnMinimap(1, nullptr);
    EXPECT_EQ(m_Echo.Take("ShowPlayer"), std::vector<std::string>{"ShowPlayer 1 false"});

    // The world position is scaled to the map: 7500 across, one column, becomes 60, and -4000, one
    // row down, becomes 40 with its sign turned. The id travels as text and the type as its name.
    EXPECT_TRUE(m_Hud.CreateMapObject(7, GHInterfaceCode_HUD::MAPOBJECT_SHOP, 7500, -4000));
    EXPECT_EQ(m_Echo.Take("CreateObject"), std::vector<std::string>{"CreateObject '7' 60 40 'Shop'"});
}

TEST_F(HudTest, ATinyLevelStillHasOneChunkAndNoGridWaitsForAreas)
{
    Listen();
    EXPECT_FALSE(m_Hud.SetupMinimapFromAreas({}, {}));
    EXPECT_FALSE(m_Hud.CreateMapObject(1, 1, 0, 0)) << "owners retry until the grid exists";
    // An area of 100 by 100 is far smaller than a chunk, but the grid never shrinks below one by
    // one. The clamping then puts any position, such as 5000, -5000, into chunk 0.
    ASSERT_TRUE(m_Hud.SetupMinimapFromAreas({MXAABB({0, 0, -100}, {100, 0, 0})}, {{0, 0, 0, 0}}));
    EXPECT_EQ(m_Hud.GetMinimapColumns(), 1u);
    EXPECT_EQ(m_Hud.GetMinimapRows(), 1u);
    EXPECT_EQ(m_Hud.GetChunkIndex(5000, -5000), 0u);
}

// The owners the HUD keeps are exactly those whose object it took: a refusal before the grid keeps none, a
// second placing is not a second entry, and a removal forgets the owner even without an object to remove.
TEST_F(HudTest, TheMinimapKeepsTheOwnersOfThePlacedObjectsOnly)
{
    Listen();
    // The HUD keeps plain pointers to these two locals, so both are removed from it again before
    // the test body ends and destroys them.
    GHActorComponent_ShowOnMinimap exit, chest;
    EXPECT_FALSE(m_Hud.AddMinimapObject(&exit, 3, GHInterfaceCode_HUD::MAPOBJECT_FLAG, 100, -100));
    EXPECT_TRUE(m_Hud.GetMinimapObjectOwners().empty()) << "refused: the owner tries again";
    ASSERT_TRUE(m_Hud.SetupMinimapFromAreas({MXAABB({0, 0, -4000}, {7500, 0, 0})}, {{0, 0, 0, 0}}));
    EXPECT_TRUE(m_Hud.AddMinimapObject(&exit, 3, GHInterfaceCode_HUD::MAPOBJECT_FLAG, 100, -100));
    // Placing the same owner again reports success, since its object is on the map, but the list
    // below still holds it once.
    EXPECT_TRUE(m_Hud.AddMinimapObject(&exit, 3, GHInterfaceCode_HUD::MAPOBJECT_FLAG, 100, -100));
    EXPECT_TRUE(m_Hud.AddMinimapObject(&chest, 4, GHInterfaceCode_HUD::MAPOBJECT_VAULT, 200, -100));
    using tOwners = std::vector<GHActorComponent_ShowOnMinimap*>;
    EXPECT_EQ(m_Hud.GetMinimapObjectOwners(), (tOwners{&exit, &chest}));
    // The id -1 stands for an owner without an object. No object can be found for it, yet the
    // owner must leave the list, or the HUD would keep a pointer to a component that may be gone.
    m_Hud.RemoveMinimapObject(&chest, -1);
    EXPECT_EQ(m_Hud.GetMinimapObjectOwners(), (tOwners{&exit}));
    m_Hud.RemoveMinimapObject(&exit, 3);
    EXPECT_TRUE(m_Hud.GetMinimapObjectOwners().empty());
}

TEST_F(HudTest, DynamicDisplaysKeepTheBarListAndNameTheColours)
{
    std::ofstream(m_Movies.File("import/common/interface/interface_dynamicDisplays.gfx")) << EchoMovie(
        {"ShowPlayerName", "SetPlayerName", "addFlyingText", "createEnemyHealthBar", "removeEnemyHealthBar"});
    GHInterfaceCode_DynamicDisplays screen;
    // A request made before CreateMovie is not remembered: the flag stays false, so the caller has
    // to ask again once the movie exists.
    screen.ShowPlayerName(2, true);
    EXPECT_FALSE(screen.IsNameShown(2)) << "without a movie the flag stays";
    screen.CreateMovie();
    ASSERT_NE(screen.GetInterface(), nullptr);
    screen.GetInterface()->RegisterCallback("echo", &m_Echo);
    screen.CreateEnemyHealthBar("12", 10, 20, 1.0f, "fodder", 100, "");
    screen.CreateEnemyHealthBar("12", 10, 20, 1.0f, "fodder", 100, "");
    screen.CreateEnemyHealthBar("40", 10, 20, 1.0f, "boss", 900, "Ogre");
    screen.RemoveEnemyHealthBar("12");
    // Bar 12 was created twice and removed once, and it is still listed, ahead of 40.
    // RemoveAllEnemyHealthBars therefore sends a removal for 12 as well, then for 40, and leaves
    // the list empty.
    EXPECT_EQ(screen.GetEnemyHealthBars(), (std::vector<std::string>{"12", "40"}));
    m_Echo.m_aCalls.clear();
    screen.RemoveAllEnemyHealthBars();
    EXPECT_EQ(m_Echo.Take("removeEnemyHealthBar"),
              (std::vector<std::string>{"removeEnemyHealthBar '12'", "removeEnemyHealthBar '40'"}));
    EXPECT_TRUE(screen.GetEnemyHealthBars().empty());

    // The last argument picks a colour by number: 3 is yellow. 5 has no colour name, so the movie
    // gets '[ERROR]' in its place and the call is still made.
    screen.SetPlayerName(1, u"Ana", 5, 6, 3);
    screen.SetPlayerName(1, u"Ana", 5, 6, 5);
    EXPECT_EQ(m_Echo.Take("SetPlayerName"),
              (std::vector<std::string>{"SetPlayerName 1 'Ana' 5 6 'yellow'",
                                        "SetPlayerName 1 'Ana' 5 6 '[ERROR]'"}));
    // No render camera here: the text stands at the world x and y.
    screen.AddFlyingText("-20", GHInterfaceCode_HUD::kGoldColour, MXVector3(300, 400, 50), 0.5f, 20);
    // The z of 50 is dropped and the colour goes out as text. The 5 between the scale of 0.5 and
    // the final 20 is not among the arguments; the method adds it.
    EXPECT_EQ(m_Echo.Take("addFlyingText"),
              std::vector<std::string>{"addFlyingText '-20' '0xFFF200' 300 400 0.5 5 20"});
    // TearDown removes the movies of m_Hud alone. This screen is a local, so its movie is taken
    // out of the process here, while the screen still exists.
    m_Process.RemoveInterface(screen.GetInterface());
}

TEST_F(HudTest, TutorialMessagesBelongToThePlayerWhoShowedThem)
{
    GHInterfaceTutorialMessages manager; // no interface resource here: the rules run without a screen
    // A message belongs to the player who showed it last. Another player's hide request is
    // ignored, but another player's show request takes the message over, so the owner goes from 1
    // to 2 below.
    manager.ShowMessageForPlayer(1, true);
    manager.ShowMessageForPlayer(2, false);
    EXPECT_TRUE(manager.IsMessageShown()) << "player 2 cannot hide player 1's message";
    EXPECT_EQ(manager.GetOwner(), 1);
    manager.ShowMessageForPlayer(2, true);
    EXPECT_EQ(manager.GetOwner(), 2);
    manager.ShowObjective();
    EXPECT_FALSE(manager.IsMessageShown()) << "the objective hides the message first";
    EXPECT_EQ(manager.GetOwner(), GHInterfaceTutorialMessages::kNoOwner);
    EXPECT_TRUE(manager.IsObjectiveShown());
    // ShowObjective has cleared the owner, so player 3, who never showed anything, is not turned
    // away as player 2 was, and the objective goes.
    manager.ShowMessageForPlayer(3, false);
    EXPECT_FALSE(manager.IsObjectiveShown()) << "any hide request that is not a repeat hides the objective";
    EXPECT_FALSE(manager.IsMessageShown());
}

TEST_F(HudTest, TurningTheTutorialOffStoresIndexFiveAndSaves)
{
    std::ofstream(m_Movies.File("import/common/interface/interface_tutorialmessages.gfx"))
        << EchoMovie({"initBaseClass", "ShowTutorial", "ShowMessage", "enableMouse", "enableGamePad"});
    // The screen comes from this definition, whose name matches the movie file and whose code
    // entry names the class to create. File and definition must both exist before the manager is
    // asked for its screen; without them the manager runs with no screen.
    GHProjectData_Interface definition;
    definition.m_strName = "interface_tutorialmessages";
    definition.m_apCode.push_back(
        new GHProjectData_Core_InterfaceCodeRef(*GHInterfaceCode_TutorialMessages::GetStaticType()));
    GHInterfaceTutorialMessages manager;
    GHInterfaceCode_TutorialMessages* screen = manager.GetScreen();
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->GetInterface(), nullptr);
    screen->GetInterface()->RegisterCallback("echo", &m_Echo);

    GHInterfaceCode_Tutorial tutorial;
    // Starts at 2 so that the 5 expected at the end must have been written by turning the tutorial
    // off.
    m_pSession->GetPlayerData()->m_uiTutorialIndex = 2;
    tutorial.Open();
    EXPECT_TRUE(screen->IsTutorialOpen());
    EXPECT_EQ(m_Echo.Take("ShowTutorial").size(), 1u);
    screen->ShowMessage(true);
    EXPECT_TRUE(m_Echo.Take("ShowMessage").empty()) << "no message over the open pages";

    // "close" before "turn_tutorial_off" would end the pages; only an open tutorial hears the key.
    const MXInterfaceValue off = GHInterfaceCode::StringValue("turn_tutorial_off");
    // The answer is given straight to the screen, as if the movie had called. It ends the pages
    // and leaves a request behind. Once Close has run, the profile holds index 5 and its save is
    // under way.
    screen->OnCallback("tutorial", &off, 1);
    EXPECT_FALSE(screen->IsTutorialOpen());
    EXPECT_TRUE(screen->IsTurnOffRequested());
    tutorial.Close();
    EXPECT_EQ(m_pSession->GetPlayerData()->m_uiTutorialIndex, 5u);
    EXPECT_FALSE(m_pSession->IsSavingDone()) << "the profile is being saved";
    // The save runs in the job system, so the test waits for it here; otherwise TearDown could
    // take the session down with the save still pending.
    while (!m_pSession->IsSavingDone())
        MXStandaloneFramework()->GetJobSystem()->WaitForGroups(1u, nullptr, true);
}

// Mappings are (kind, element): 0 a button, 1 a key, 2 an analog control.
TEST(HudBindingLabels, PadLabelsNumberButtonsInFreeModeAndNameThemOtherwise)
{
    tGHScriptedTranslator pad;
    struct Case
    {
        int32_t kind, element;
        bool free;
        const char *key, *text;
        uint32_t found;
    };
    // In free mode the number is not a fixed step from the element: buttons 7 and 8 give B6 and
    // B7, but 4 and 5 both give B5. Analog control 2 gives A3, one higher. A key counts as found
    // there with empty labels. Outside free mode an analog control or button 16 is not found at
    // all.
    for (const Case& c : {Case{0, 7, true, "B6", "Button", 1}, Case{0, 8, true, "B7", "Button", 1},
                          Case{0, 4, true, "B5", "Button", 1}, Case{0, 5, true, "B5", "Button", 1},
                          Case{0, 12, true, " ", "BUTTON_DPAD_UP", 1}, Case{2, 2, true, "A3", "", 1},
                          Case{1, 30, true, "", "", 1}, Case{0, 0, false, "str_BUTTON_A", "BUTTON_A", 1},
                          Case{2, 2, false, "", "", 0}, Case{0, 16, false, "", "", 0}})
    {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.element << " " << c.free);
        pad.m_aMappings[GHINPUTCOMMAND_OVERDRIVE] = {{c.kind, c.element}};
        // A fresh label for each case, so the empty key expected where nothing is found cannot be
        // left over from the case before.
        tGHBindingLabel label;
        EXPECT_EQ(GHGamepadLabels(&pad, GHINPUTCOMMAND_OVERDRIVE, c.free, &label, 1), c.found);
        EXPECT_EQ(label.m_strKey, c.key);
        if (c.kind != 2)
        {
            EXPECT_EQ(label.m_strText, c.text);
        }
        else if (c.found)
        {
            EXPECT_FALSE(label.m_strText.empty()) << "the analog control's name";
        }
    }
    // Only a command's first two mappings are the pad's.
    pad.m_aMappings[GHINPUTCOMMAND_OVERDRIVE] = {{1, 30}, {1, 31}, {0, 3}};
    tGHBindingLabel labels[3];
    EXPECT_EQ(GHGamepadLabels(&pad, GHINPUTCOMMAND_OVERDRIVE, false, labels, 3), 0u);
    EXPECT_EQ(GHGamepadLabels(nullptr, GHINPUTCOMMAND_OVERDRIVE, true, labels, 3), 0u);
    EXPECT_STREQ(GHGamepadButtonName(99), "[ERROR]");
}

TEST(HudBindingLabels, KeyboardLabelsTakeButtonsOnlyFromTheThirdMapping)
{
    tGHScriptedTranslator keys;
    // All four mappings are buttons, but the first two are skipped: button 3 gives the Y label and
    // button 4 the left shoulder. The count is what was written, 2 of the 3 places offered.
    keys.m_aMappings[GHINPUTCOMMAND_INTERACT] = {{0, 1}, {0, 2}, {0, 3}, {0, 4}};
    std::string labels[3];
    ASSERT_EQ(GHKeyboardLabels(&keys, GHINPUTCOMMAND_INTERACT, labels, 3), 2u);
    EXPECT_EQ(labels[0], "str_BUTTON_Y");
    EXPECT_EQ(labels[1], "str_BUTTON_LEFT_SHOULDER");
    EXPECT_EQ(GHKeyboardLabels(&keys, GHINPUTCOMMAND_INTERACT, labels, 1), 1u) << "at most as many as asked";
}

TEST_F(HudTest, TheArmorAbilityInfoLabelsTheOverdriveFromTheLiveBindings)
{
    Listen();
    tGHScriptedTranslator pad;
    MXInputTranslator* saved = g_pGamepadTranslator;
    g_pGamepadTranslator = &pad;
    GHPlayerConfigSettings* settings = GHGetSessionSettings();
    ASSERT_NE(settings, nullptr);
    pad.m_aMappings[GHINPUTCOMMAND_OVERDRIVE] = {{0, 7}};
    settings->m_eGamepadMode = GAMEPADMODE_FREE;
    m_Hud.SetArmorAbility(2, 40);
    // Mode 0 is a layout other than free, so the second call names button 1 as BUTTON_B where the
    // first gave a number, and the flag behind the labels changes from false to true.
    settings->m_eGamepadMode = static_cast<eGHPreDefinedGamepadModes>(0);
    pad.m_aMappings[GHINPUTCOMMAND_OVERDRIVE] = {{0, 1}};
    m_Hud.SetArmorAbility(3, 40);
    g_pGamepadTranslator = saved;
    EXPECT_EQ(m_Echo.Take("SetArmorAbilityInfo"),
              (std::vector<std::string>{"SetArmorAbilityInfo 2 'B6' 'Button' false false",
                                        "SetArmorAbilityInfo 3 'str_BUTTON_B' 'BUTTON_B' true false"}));
}

// Every prompt names the key that answers it, from the live bindings of Interact: the pad's button for a pad
// player, the key's label for a keyboard player. A weapon offered for free comes without ammunition, and one
// with no maximum health shows as whole.
TEST_F(HudTest, PromptsNameTheInteractBindingAndTheSwapShowsWhatTheWeaponReallyHolds)
{
    Listen();
    tGHScriptedTranslator pad, keys;
    MXInputTranslator* savedPad = g_pGamepadTranslator;
    MXInputTranslator* savedKeys = g_pKeyboardTranslator;
    g_pGamepadTranslator = &pad;
    g_pKeyboardTranslator = &keys;
    GHPlayerConfigSettings* settings = GHGetSessionSettings();
    ASSERT_NE(settings, nullptr);
    settings->m_eGamepadMode = static_cast<eGHPreDefinedGamepadModes>(0);
    pad.m_aMappings[GHINPUTCOMMAND_INTERACT] = {{0, 0}};
    // Keyboard labels begin at the third mapping, so buttons 1 and 2 are passed over and button 3
    // gives str_BUTTON_Y, the label expected for player 1 below.
    keys.m_aMappings[GHINPUTCOMMAND_INTERACT] = {{0, 1}, {0, 2}, {0, 3}};
    m_Hud.ShowLevelEndInfo(0, true);
    m_Hud.ShowLevelEndInfo(1, true);
    // Taken before the swaps are shown, because Take empties the whole record: asking for
    // ShowBuyInfo later would throw the swap calls away.
    const std::vector<std::string> levelEnd = m_Echo.Take("ShowBuyInfo");

    GHActorTrigger_ItemPickupContact_Payload offer;
    // The first offer costs nothing, so its 7 rounds become 0, and its maximum health of 0 shows
    // as 100 of 100. The second has -3 rounds, which show as 0. The third cuts 6.9 to 6. Health 20
    // of 40 passes through unchanged.
    const struct
    {
        int32_t m_iCost;
        float m_fAmmo, m_fHealth, m_fHealthMax;
    } offers[] = {{0, 7.0f, 3.0f, 0.0f}, {5, -3.0f, 20.0f, 40.0f}, {5, 6.9f, 20.0f, 40.0f}};
    for (const auto& values : offers)
    {
        offer.m_iCost = values.m_iCost;
        offer.m_fAmmo = values.m_fAmmo;
        offer.m_fHealth = values.m_fHealth;
        offer.m_fHealthMax = values.m_fHealthMax;
        m_Hud.ShowSwapInfo(0, offer);
    }
    // The globals are put back before the checks, since a failing ASSERT leaves the function at
    // once and they would then point at translators that no longer exist.
    g_pGamepadTranslator = savedPad;
    g_pKeyboardTranslator = savedKeys;
    ASSERT_EQ(levelEnd.size(), 2u);
    // The flag in front of the label is false for the pad player and true for the keyboard player,
    // whose prompt has a label but no button name.
    EXPECT_NE(levelEnd[0].find("false 'str_BUTTON_A' 'BUTTON_A' true"), std::string::npos) << levelEnd[0];
    EXPECT_NE(levelEnd[1].find("true 'str_BUTTON_Y' '' true"), std::string::npos) << levelEnd[1];
    const std::vector<std::string> swaps = m_Echo.Take("ShowSwapInfo");
    ASSERT_EQ(swaps.size(), 3u);
    std::vector<std::string> counts;
    // The quoted name may contain spaces, so reading starts behind its closing quote; from there
    // on spaces separate the numbers.
    for (const std::string& swap : swaps)
    {
        // slot, name, then ammunition, health and maximum.
        std::istringstream words(swap.substr(swap.find('\'', swap.find('\'') + 1) + 1));
        std::string ammo, health, maximum;
        words >> ammo >> health >> maximum;
        counts.push_back(ammo + " " + health + " " + maximum);
    }
    EXPECT_EQ(counts, (std::vector<std::string>{"0 100 100", "0 20 40", "6 20 40"}));
}

// A tutorial zone's message names the buttons its command is bound to now (never a fixed word): the pad's
// labels and names, up to three of them, and whether the pad has a fixed layout.
TEST_F(HudTest, ATutorialMessageNamesTheCommandsLiveBindings)
{
    std::ofstream(m_Movies.File("import/common/interface/interface_tutorialmessages.gfx"))
        << EchoMovie({"initBaseClass", "SetMessageData", "ShowMessage", "enableMouse", "enableGamePad"});
    GHProjectData_Interface definition;
    definition.m_strName = "interface_tutorialmessages";
    definition.m_apCode.push_back(
        new GHProjectData_Core_InterfaceCodeRef(*GHInterfaceCode_TutorialMessages::GetStaticType()));
    GHInterfaceTutorialMessages manager;
    GHInterfaceCode_TutorialMessages* screen = manager.GetScreen();
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->GetInterface(), nullptr);
    screen->GetInterface()->RegisterCallback("echo", &m_Echo);
    tGHScriptedTranslator pad;
    MXInputTranslator* saved = g_pGamepadTranslator;
    g_pGamepadTranslator = &pad;
    GHPlayerConfigSettings* settings = GHGetSessionSettings();
    ASSERT_NE(settings, nullptr);
    settings->m_eGamepadMode = GAMEPADMODE_FREE;
    // Two buttons in free mode fill two of the three label pairs, B6 and B7, and the third pair is
    // sent empty. With mode 0 and a single button, one named pair is followed by two empty ones,
    // and the last flag turns true for the fixed layout.
    pad.m_aMappings[GHINPUTCOMMAND_SHOOT] = {{0, 7}, {0, 8}};
    screen->SetMessageData("str_tutorial_shoot", GHINPUTCOMMAND_SHOOT);
    settings->m_eGamepadMode = static_cast<eGHPreDefinedGamepadModes>(0);
    pad.m_aMappings[GHINPUTCOMMAND_SHOOT] = {{0, 0}};
    screen->SetMessageData("str_tutorial_shoot", GHINPUTCOMMAND_SHOOT);
    g_pGamepadTranslator = saved;
    EXPECT_EQ(
        m_Echo.Take("SetMessageData"),
        (std::vector<std::string>{
            "SetMessageData 'str_tutorial_shoot' 'B6' 'Button' 'B7' 'Button' '' '' false false false",
            "SetMessageData 'str_tutorial_shoot' 'str_BUTTON_A' 'BUTTON_A' '' '' '' '' false false true"}));
}
