// A new run on the booted sample game: each player's run data is equipped from the class's starting
// templates (what the class lacks from the random-loot templates), and the damage the heroes dealt during
// a mission reaches the platform's statistics file through the session's own updates.
#include "Framework/MXTime.h"
#include "Platform/MXPlatformController.h"
#include "Platform/MXPlatformLanProfile.h"
#include "Platform/MXPlatformServiceLan.h"
#include "Platform/MXPlatformServiceUser.h"
#include "Platform/MXPlatformServices.h"
#include "SampleSession.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "projectdata/GHEquipmentVariant.h"
#include "projectdata/GHHeroClass.h"
#include "session/GHGameSession.h"
#include "session/GHHeroStats.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

// Two independent checks, each entering the data folder before it constructs its own session
// engine. The first sets a class on two run data slots, resets the profile and reads the equipment
// back by variant name. The second registers a platform player, starts a mission, books damage,
// lets the engine's loop run and then looks for the total on disk. It touches state reached
// through static calls, such as the hero counters and the time data, so the order of set-up, run
// and clean-up matters.
TEST(NewRunAtStartup, EveryRunHoldsAWeaponAndArmourMadeFromItsClasssStartingTemplates)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    tSampleSessionEngine engine;
    GHPlayerData* profile = engine.Profile();
    ASSERT_NE(profile, nullptr);
    GHProjectData_HeroClass* gunner = GHProjectData_HeroClass::FindByName("heroclass_Gunner_template");
    GHProjectData_HeroClass* scout = GHProjectData_HeroClass::FindByName("heroclass_Scout_template");
    ASSERT_NE(gunner, nullptr);
    ASSERT_NE(scout, nullptr);
    // A missing item or variant yields "(none)", so an empty slot shows up as a readable mismatch
    // instead of a null dereference.
    const auto variant = [](const GHProjectData_EquipmentInstance* item)
    { return item && item->m_ppVariant ? item->m_ppVariant->m_strName : std::string("(none)"); };

    // The classes have to be in place before ResetRunData, since the equipment checked below
    // depends on them.
    profile->m_ppRunData[0]->m_pClass = gunner;
    profile->m_ppRunData[1]->m_pClass = scout;
    profile->ResetRunData();
    const GHPlayerRunData& gunnerRun = *profile->m_ppRunData[0];
    ASSERT_NE(gunnerRun.m_pWeapon, nullptr);
    EXPECT_EQ(variant(gunnerRun.m_pWeapon->m_pFrame), "sample_frame");
    EXPECT_EQ(variant(gunnerRun.m_pWeapon->m_pEngine), "sample_engine");
    EXPECT_EQ(variant(gunnerRun.m_pWeapon->m_pBarrel), "sample_long_barrel");
    EXPECT_EQ(gunnerRun.m_pWeapon->m_pFrame->m_ppCategory->m_strName, "sample_cannon_category");
    EXPECT_FALSE(gunnerRun.m_pWeapon->m_pFrame->m_apAttributes.empty());
    EXPECT_EQ(variant(gunnerRun.m_ppEquippedArmorAndAmmo[ITEMTYPE_ARMOR_3_CHESTPLATE]), "sample_chestplate");
    EXPECT_EQ(variant(gunnerRun.m_ppEquippedArmorAndAmmo[ITEMTYPE_ARMOR_1_HELMET]), "sample_helmet");
    EXPECT_EQ(variant(gunnerRun.m_ppEquippedArmorAndAmmo[ITEMTYPE_ARMOR_2_GAUNTLETS]), "sample_gauntlets");
    EXPECT_EQ(variant(gunnerRun.m_ppEquippedArmorAndAmmo[ITEMTYPE_ARMOR_4_GREAVES]), "sample_greaves");
    ASSERT_NE(gunnerRun.m_pSecondaryWeapon, nullptr);
    EXPECT_EQ(variant(gunnerRun.m_pSecondaryWeapon->m_pFrame), "sample_secondary_frame");
    EXPECT_EQ(variant(gunnerRun.m_pSecondaryWeapon->m_pEngine), "sample_engine");
    EXPECT_EQ(variant(gunnerRun.m_pSecondaryWeapon->m_pBarrel), "sample_long_barrel");

    // The scout's class names its whole weapon, a spread gun on the scatter frame, a chestplate and a
    // helmet, and the same secondary weapon.
    const GHPlayerRunData& scoutRun = *profile->m_ppRunData[1];
    ASSERT_NE(scoutRun.m_pWeapon, nullptr);
    // Despite its name, this frame belongs to the main weapon here; the same variant is expected
    // again in the secondary slot.
    EXPECT_EQ(variant(scoutRun.m_pWeapon->m_pFrame), "sample_secondary_frame");
    EXPECT_EQ(variant(scoutRun.m_pWeapon->m_pBarrel), "sample_long_barrel");
    EXPECT_EQ(variant(scoutRun.m_pWeapon->m_pEngine), "sample_engine");
    EXPECT_EQ(variant(scoutRun.m_ppEquippedArmorAndAmmo[ITEMTYPE_ARMOR_3_CHESTPLATE]), "sample_chestplate");
    EXPECT_EQ(variant(scoutRun.m_ppEquippedArmorAndAmmo[ITEMTYPE_ARMOR_1_HELMET]), "sample_helmet");
    ASSERT_NE(scoutRun.m_pSecondaryWeapon, nullptr);
    EXPECT_EQ(variant(scoutRun.m_pSecondaryWeapon->m_pFrame), "sample_secondary_frame");

    profile->m_ppRunData[1]->m_pClass = nullptr;
}

TEST(NewRunAtStartup, TheHeroesDamageIsInThePlatformsStatisticsFileAfterAMissionsUpdates)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    tSampleSessionEngine engine;
    GHGameSession* session = engine.Session();
    ASSERT_NE(session, nullptr);
    // The statistics path below comes from this service's profile, so any other implementation
    // gives null and ends the test here.
    auto* services = dynamic_cast<MXPlatformServiceLan*>(MXPlatformServices::GetInstance());
    ASSERT_NE(services, nullptr);
    MXPlatformServiceUser* users = services->GetUserService();
    // This reference lasts until the end of the scope, so the controller outlives the player
    // deleted on the last line.
    const MXRefPtr<MXPlatform_Controller> pad(
        new MXPlatformController_SDL(1, MX_CONTROLLER_KIND_GAMEPAD, MX_CONTROLLER_PROVIDER_SDLGAMECONTROLLER,
                                     0, true, MX_CONTROLLER_NO_USER));
    // An already active player is reused and leaves this null, which later tells the clean-up that
    // there is nothing of its own to remove.
    MXPlatform_Player* created =
        users->GetFirstActivePlayer() ? nullptr : users->CreatePlayer(users->GetLocalUser(), pad.get());
    MXPlatform_Player* player = created ? created : users->GetFirstActivePlayer();
    ASSERT_NE(player, nullptr);
    session->AddUIPlayer(player);
    ASSERT_EQ(session->GetPlatformPlayer(0), player);

    // A mission of the sample plays twelve seconds while the hero of slot 0 deals damage.
    GHGameSession::tMissionList missions;
    ASSERT_TRUE(session->DetermineValidMissions(missions, false));
    // Moving the entry out hands the mission to the session; the list's first element must not be
    // used afterwards.
    session->SetSelectedMission(std::move(missions.front()));
    session->StartMission();
    // Clearing comes before the two hits, so that earlier damage cannot add to the expected 240 +
    // 35 = 275.
    GHHeroStats::Reset();
    GHHeroStats::AddDamage(0, 240);
    GHHeroStats::AddDamage(0, 35);
    tTimeData& time = *MXTime::GetTimeData();
    const float fixedDelta = time.m_fFixedDelta;
    // With a step of one second, the limit of 12 frames makes twelve seconds of game time.
    time.m_fFixedDelta = 1.0f;
    engine.m_Engine.m_pFramework->SetFrameLimit(12);
    StartGame(engine.m_Engine.m_pResources, engine.m_Engine.m_pFramework);
    // The time data outlives this test's use of it, so the saved step returns as soon as the loop
    // ends.
    time.m_fFixedDelta = fixedDelta;

    EXPECT_EQ(GHHeroStats::GetDamage(0), 0) << "flushed";
    std::ifstream file(std::filesystem::path(services->GetProfile()->GetUserFolder()) / "stats.txt");
    std::stringstream text;
    text << file.rdbuf();
    // The newline in the pattern keeps a longer number such as 2750 from matching. A file that
    // could not be opened leaves the text empty and fails here too.
    EXPECT_NE(text.str().find("stat stat_0 275\n"), std::string::npos) << text.str();
    session->SetSelectedMission(nullptr);
    // The session lets go of the player before it is removed from the user service and deleted.
    session->RemoveUIPlayer(0);
    if (created)
        users->RemovePlayer(created);
    // RemovePlayer does not free the player, so the test does; for a reused player this deletes
    // null, which does nothing.
    delete created;
}
