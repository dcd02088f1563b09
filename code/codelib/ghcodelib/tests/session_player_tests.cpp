// The session's local players: controllers filling the slots, freed slots reused, names from the platform,
// bad slot indices, one session per process, which local player owns a controller, and the tag links that
// hold while the session is attached.
#include "FatalSetting.h"
#include "Framework/MXTime.h"
#include "GHNetworkTestSupport.h"
#include "JobSystem/MXJobSystem.h"
#include "Platform/MXPlatformController.h"
#include "Platform/MXPlatformLanProfile.h"
#include "Platform/MXPlatformServiceLan.h"
#include "Platform/MXPlatformServiceUser.h"
#include "Platform/MXPlatformUser.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "ScopedEnv.h"
#include "ScratchFolder.h"
#include "StandaloneFramework.h"
#include "TestLog.h"
#include "codelib/GHPlatformPlayerLookup.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "projectdata/GHTags.h"
#include "session/GHGameSession.h"
#include "session/GHHeroStats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace
{
// The new controller has no other owner, so the returned reference pointer is what keeps it alive.
// Callers store it in a variable or vector for as long as they use the raw pointer from get().
MXRefPtr<MXPlatform_Controller> SessionPad(uint64_t id)
{
    return MXRefPtr<MXPlatform_Controller>(
        new MXPlatformController_SDL(id, MX_CONTROLLER_KIND_GAMEPAD, MX_CONTROLLER_PROVIDER_SDLGAMECONTROLLER,
                                     0, true, MX_CONTROLLER_NO_USER));
}
} // namespace

// The string handed to the fixture is the persona name, which the guest name checks below rely on.
class SessionPlayerTest : public GHGameSessionFixture
{
public:
    SessionPlayerTest() : GHGameSessionFixture("player") {}
};

TEST_F(SessionPlayerTest, ControllersFillTheSlotsInOrderAndAFreedSlotIsReused)
{
    GHGameSession& session = *m_pSession;
    EXPECT_EQ(GHGameSession::GetInstance(), &session);
    std::vector<MXRefPtr<MXPlatform_Controller>> pads;
    // Five pads have different jobs: the first three fill slots 1 to 3, the fourth is refused and
    // later takes a freed slot, and the fifth is never added, so its light can be compared at the
    // end.
    for (uint64_t id = 1; id <= 5; ++id)
        pads.push_back(SessionPad(id));

    // Each new controller's guest takes the lowest free slot of 1-3, and its pad lights in the slot's colour.
    const int64_t slotColours[] = {0x0099FF, 0xFF0000, 0x00FF00, 0xFFCC00};
    const auto light = [&pads](size_t pad)
    { return static_cast<MXPlatformController_SDL&>(*pads[pad]).GetLightColor(); };
    // The slot is always one more than the pad's index, since guests start at slot 1: pad 0 lands
    // in slot 1 and shows 0xFF0000. Slot 0 is not handed out on this path.
    for (uint32_t i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(session.AddUIPlayerByPlatformController(pads[i].get()));
        EXPECT_EQ(session.FindSlotOfController(pads[i].get()), i + 1);
        EXPECT_EQ(light(i), slotColours[i + 1]);
    }
    EXPECT_TRUE(session.IsLocalMultiplayer());
    // Slots 1 to 3 are all taken now, so a new pad is turned away, and so is one that already sits
    // in slot 2.
    EXPECT_FALSE(session.AddUIPlayerByPlatformController(pads[3].get()));
    EXPECT_FALSE(session.AddUIPlayerByPlatformController(pads[1].get()));
    EXPECT_EQ(session.FindSlotOfController(pads[3].get()), GHGameSession::kNoSlot);

    // The persona "player" numbers the guests by their slot.
    EXPECT_EQ(session.GetPlayerName(1), u"player 2");
    // The number in the name is the slot plus one, so slot 3 reads "player 4".
    EXPECT_EQ(session.GetPlayerName(3), u"player 4");

    // Slot 2 is freed before slot 1 on purpose: the free list must come back as 1, 2, in slot
    // order and not in the order of removal. Removing an already empty slot returns false.
    ASSERT_TRUE(session.RemoveUIPlayer(2));
    EXPECT_FALSE(session.RemoveUIPlayer(2));
    ASSERT_TRUE(session.RemoveUIPlayer(1));
    EXPECT_EQ(session.GetFreeLocalSlots(), (std::vector<uint32_t>{1, 2}));
    // The pad refused earlier now gets in, and takes slot 1 although slot 2 was freed first.
    ASSERT_TRUE(session.AddUIPlayerByPlatformController(pads[3].get()));
    EXPECT_EQ(session.FindSlotOfController(pads[3].get()), 1u);
    EXPECT_EQ(session.GetFreeLocalSlots(), (std::vector<uint32_t>{2}));
    EXPECT_EQ(light(3), slotColours[1]);
    EXPECT_EQ(light(4), -1) << "a pad without a player stays as it is";
}

TEST_F(SessionPlayerTest, ASlotOutsideTheFourIsNamedAndYieldsNothing)
{
    MXTestLogInterface log;
    EXPECT_EQ(m_pSession->GetPlayer(4, true), nullptr);
    EXPECT_EQ(m_pSession->GetPlayer(-2, false), nullptr);
    // Index -1 is a valid request that stands for the local slot. It returns null here because
    // that slot is empty, and it logs nothing, which is why the total below stays at two warnings.
    EXPECT_EQ(m_pSession->GetPlayer(-1, true), nullptr);
    EXPECT_EQ(log.Count("Invalid player index 4 (max 4)"), 1);
    EXPECT_EQ(log.Count("Invalid player index -2 (max 4)"), 1);
    EXPECT_EQ(log.Count(MX_LOG_WARNING, "Invalid player index"), 2);
}

TEST_F(SessionPlayerTest, ASecondSessionIsFatalAndANullControllerToo)
{
    // The threadsafe style runs the test binary afresh for each death check instead of only
    // forking, which matters once other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    MX_EXPECT_FATAL_THROWN(GHGameSession second, "Tried to instantiate singleton more than once");
    MX_EXPECT_FATAL_THROWN(m_pSession->AddUIPlayerByPlatformController(nullptr), "The controller was null");
}

TEST_F(SessionPlayerTest, AttachingLinksEveryTagToItsParentAndDetachingClearsTheLinks)
{
    auto biome = std::make_unique<GHProjectData_Tag>();
    biome->m_strName = "session_biome";
    auto* cave = new GHProjectData_Tag;
    cave->m_strName = "session_cave";
    biome->m_apChildTags.push_back(cave);
    // Being in the parent's child list is not enough for a match: the upward link is still null
    // until the session is attached.
    EXPECT_FALSE(cave->MatchesFilter(biome.get()));
    m_pSession->OnAttachInstance(nullptr, nullptr);
    EXPECT_EQ(cave->m_pParent, biome.get());
    EXPECT_TRUE(cave->MatchesFilter(biome.get()));
    EXPECT_FALSE(m_pSession->OnDetachInstance(nullptr)) << "no instance left attached";
    EXPECT_EQ(cave->m_pParent, nullptr);
    EXPECT_FALSE(cave->MatchesFilter(biome.get()));
}

TEST(PlatformPlayerLookup, TheFirstLocalPlayerListingThePadOwnsItAndNoReferenceIsKept)
{
    EXPECT_EQ(GHGetPlatformPlayerByController(SessionPad(9).get()), nullptr) << "no user service";
    MXStandaloneFramework();
    tScratchFolder scratch;
    // XDG_DATA_HOME points at the scratch folder so that the user file written below is used in
    // place of the real user's data. These settings must stand before the services are
    // initialized.
    tScopedEnv userData{"XDG_DATA_HOME", scratch.Path().string()};
    tScopedEnv lang{"LANG", "C"};
    tScopedEnv lan{"KELVARAN_LAN", "loopback"};
    scratch.Write("Kelvaran/user.txt", "id=78\nname=player\n");
    auto services = std::make_unique<MXPlatformServiceLan>();
    services->Initialize("");
    MXPlatformServiceUser* users = services->GetUserService();
    ASSERT_NE(users, nullptr);

    const MXRefPtr<MXPlatform_Controller> first = SessionPad(1);
    const MXRefPtr<MXPlatform_Controller> shared = SessionPad(2);
    const MXRefPtr<MXPlatform_Controller> stranger = SessionPad(3);
    MXPlatform_Player* one = users->CreatePlayer(users->GetLocalUser(), first.get());
    MXPlatform_Player* two = users->CreatePlayer(users->GetLocalUser(), shared.get());
    ASSERT_TRUE(one && two);
    // The shared pad is now listed by both players, which makes the lookup ambiguous and its order
    // matter.
    one->AddController(shared.get());
    std::vector<MXPlatform_Player*> order;
    users->GetPlayers(order);
    // The expected owner is worked out from the service's own list, so the test does not assume
    // that players are listed in order of creation.
    const auto firstListed =
        std::find_if(order.begin(), order.end(), [&](auto* p) { return p == one || p == two; });
    ASSERT_NE(firstListed, order.end());

    // Counts are taken after the players have received their pads, so any later difference could
    // only come from the lookups.
    const int32_t before[] = {first->GetRefCount(), shared->GetRefCount(), stranger->GetRefCount()};
    EXPECT_EQ(GHGetPlatformPlayerByController(first.get()), one);
    EXPECT_EQ(GHGetPlatformPlayerByController(shared.get()), *firstListed)
        << "the first in the service's order";
    EXPECT_EQ(GHGetPlatformPlayerByController(stranger.get()), nullptr);
    EXPECT_EQ(GHGetPlatformPlayerByController(nullptr), nullptr);
    const int32_t after[] = {first->GetRefCount(), shared->GetRefCount(), stranger->GetRefCount()};
    EXPECT_TRUE(std::equal(std::begin(before), std::end(before), std::begin(after)));

    // The service lets go of both players before they are deleted, so it is never left with a
    // dangling pointer.
    users->RemovePlayer(one);
    users->RemovePlayer(two);
    delete one;
    delete two;
}

// Spawning a hero without a world reaches no actor; each missing piece is named and the slot stays empty.
TEST_F(SessionPlayerTest, ASpawnThatLacksATemplateAStartOrAWorldSaysWhichAndLeavesTheSlotEmpty)
{
    GHProjectData_GlobalConfig::GetReflectedDataType();
    auto config = std::make_unique<GHProjectData_GlobalConfig>();
    auto prefab = std::make_unique<MXProjectData_Core_Raw_ActorPrefab>();
    prefab->m_strName = "hero";
    GHCoopSession& coop = m_pSession->GetCoopSession();
    // Each row gets one step further than a missing piece allows: template, then start position,
    // then world. A slot of 4 ends in the same warning as a slot without a start.
    const struct
    {
        const char* m_szCase;
        bool m_bTemplate;
        uint32_t m_ulSlot;
        bool m_bStart;
        const char* m_szWarning;
    } cases[] = {
        {"no template", false, 1, true, "No player template specified in the global config"},
        {"no start position", true, 1, false, "No player statring location was found"},
        {"a slot beyond the four", true, 4, false, "No player statring location was found"},
        {"no world", true, 2, true, "No active world found"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_szCase);
        config->m_pPlayer->m_pDefaultPlayerPrefab = c.m_bTemplate ? prefab.get() : nullptr;
        // The rows share one coop session. The first row sets a start for slot 1, so the second
        // must remove it, or that spawn would get past the check it is meant to fail. Slot 4 has
        // no start to set or clear.
        if (c.m_bStart && c.m_ulSlot < 4)
            coop.SetStartingLocation(MXVector3(1.0f, 2.0f, 3.0f), c.m_ulSlot, false);
        else if (c.m_ulSlot < 4)
            coop.RemoveStartingLocation(c.m_ulSlot);
        // A fresh log for each row keeps the count of one from including an earlier row's warning.
        MXTestLogInterface log;
        m_pSession->SpawnPlayer(c.m_ulSlot, nullptr, true);
        EXPECT_EQ(log.Count(c.m_szWarning), 1);
        EXPECT_EQ(m_pSession->GetNumPlayers(), 0);
        EXPECT_EQ(coop.GetPlayerStatus(c.m_ulSlot).m_usNetworkId, 0xFFFF);
    }
    MXTestLogInterface log;
    m_pSession->DespawnPlayer(4);
    m_pSession->DespawnPlayer(-1); // the local slot, empty: nothing to do
    EXPECT_EQ(log.Count(MX_LOG_WARNING, "Invalid player index 4 (max 4)"), 1);
    EXPECT_EQ(log.Count(MX_LOG_WARNING, ""), 1);
}

TEST_F(SessionPlayerTest, EachPlayersDamageReachesThePlatformsStatisticsEveryTenSecondsAndStartsAgain)
{
    // The damage sums are static and outlive a test, so they are cleared here and again at the
    // end.
    GHHeroStats::Reset();
    // The file is opened anew on each call to see the latest posts. If it does not exist yet the
    // text is empty and the searches below find nothing.
    const auto statistics = [this]
    {
        std::ifstream file(std::filesystem::path(m_pServices->GetProfile()->GetUserFolder()) / "stats.txt");
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    };
    MXPlatformServiceUser* users = m_pServices->GetUserService();
    const MXRefPtr<MXPlatform_Controller> pad = SessionPad(1);
    MXPlatform_Player* local = users->CreatePlayer(users->GetLocalUser(), pad.get());
    ASSERT_TRUE(m_pSession->AddUIPlayer(local));
    GHHeroStats::AddDamage(0, 120);
    GHHeroStats::AddDamage(0, 30);
    GHHeroStats::AddDamage(2, 7); // nobody plays slot 2 here: its sum waits

    tTimeData* time = MXTime::GetTimeData();
    ASSERT_NE(time, nullptr);
    const float delta = time->m_fDelta;
    // Two updates of 6 seconds straddle the ten second limit: 6 is too early, 12 posts 120 + 30 =
    // 150 and empties slot 0's sum. The time data is shared by the process, so the old delta is
    // put back afterwards.
    time->m_fDelta = 6.0f;
    m_pSession->Update();
    EXPECT_EQ(GHHeroStats::GetDamage(0), 150) << "six seconds: not yet";
    m_pSession->Update();
    time->m_fDelta = delta;
    EXPECT_EQ(GHHeroStats::GetDamage(0), 0);
    EXPECT_EQ(GHHeroStats::GetDamage(2), 7);
    EXPECT_NE(statistics().find("stat stat_0 150\n"), std::string::npos) << statistics();

    // Flushing does not wait for the ten seconds. The file holds a running total, 150 + 50 = 200,
    // and the second flush leaves it there because the sum is already zero.
    GHHeroStats::AddDamage(0, 50);
    m_pSession->FlushPlayerStats();
    m_pSession->FlushPlayerStats(); // nothing more to post
    EXPECT_NE(statistics().find("stat stat_0 200\n"), std::string::npos) << "posts add up: " << statistics();
    GHHeroStats::Reset();
    // Undone in reverse: the session gives up slot 0, the service drops the player, and only then
    // is it deleted.
    ASSERT_TRUE(m_pSession->RemoveUIPlayer(0));
    users->RemovePlayer(local);
    delete local;
}

TEST(HeroStats, ASlotBeyondTheFourIsFatal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    MX_EXPECT_FATAL_THROWN(GHHeroStats::AddDamage(4, 1), "Wrong player index");
    // The player is null as well, yet the failure names the index, so the slot is checked before
    // the player is used.
    MX_EXPECT_FATAL_THROWN(GHHeroStats::FlushDamage(nullptr, 4), "Wrong player index");
}
