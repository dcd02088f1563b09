// Start-up's game registration in a process of its own, where nothing is declared before it: the game's
// types print and register in their fixed order, which is the order peers number network types in.
#include "Framework/MXPluginInitContext.h"
#include "GHNetworkTestSupport.h"
#include "codelib/GHCodeLib_Registration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> GameLines(const std::string& output)
{
    std::vector<std::string> lines;
    std::istringstream stream(output);
    for (std::string line; std::getline(stream, line);)
        if (line.starts_with("GH") || line.starts_with("tMissionInstance") ||
            line.starts_with("tRuntimeMissionStat") || line.starts_with("tOverdriveBonusData") ||
            line.starts_with("tInitalData_ClientWorldSpawn"))
            lines.push_back(line);
    return lines;
}

int CheckRegistrationOrder()
{
    GHTestReflection();
    testing::internal::CaptureStdout();
    GHCodeLib_RegisterTypes(MXPluginInitContext{});
    const std::vector<std::string> lines = GameLines(testing::internal::GetCapturedStdout());

    std::vector<std::string> expected = {"GHActorCode_SubChunkPrefab",
                                         "GHGameState_BumperVideo",
                                         "GHGameStateInterface_MainMenu",
                                         "GHGameState_LoadingScreen",
                                         "GHGameStateGame_WaitForFade",
                                         "GHGameStateInterface_BossIntro",
                                         "GHGameStateInterface_CharSelection",
                                         "GHGameStateInterface_FinishGame",
                                         "GHGameStateInterface_HQ",
                                         "GHGameStateInterface_LostMissionMenu",
                                         "GHGameStateInterface_Multiplayer",
                                         "GHGameStateInterface_SubtitledVideo",
                                         "GHGameStateInterface_SuccessfulMissionMenu",
                                         "GHInterfaceCode_TutorialMessages",
                                         "GHInterfaceCode_SuccessfulMissionMenu",
                                         "GHInterfaceCode_MultiplayerMenu",
                                         "GHInterfaceCode_Messagebox",
                                         "GHInterfaceCode_MainMenu",
                                         "GHInterfaceCode_LostMissionMenu",
                                         "GHInterfaceCode_LoadingScreen",
                                         "GHInterfaceCode_HUD",
                                         "GHInterfaceCode_FinishGame",
                                         "GHInterfaceCode_DynamicDisplays",
                                         "GHInterfaceCode_CharSelection",
                                         "GHInterfaceCode_Subtitles",
                                         "GHProjectData_Core_InterfaceCodeRef",
                                         "GHWorldCode_AmbientAudioPlayer",
                                         "GHWorldCode_NavigationRequests",
                                         "GHWorldCode_ProjectileShots",
                                         "GHWorldCode_LightFlagManager",
                                         "GHWorld_ProjectileShotData",
                                         "GHProjectData_ShotPattern_Element",
                                         "tOverdriveBonusData",
                                         "GHGameSession_Datagram_P2S_HeroClassInfo",
                                         "GHGameSession_Datagram_P2P_RequestPlayers",
                                         "GHGameSession_Datagram_S2P_SendBossCutscene",
                                         "GHGameSession_Datagram_S2P_SendUpgradePickedUp",
                                         "GHGameSession_Datagram_S2P_SendWeaponPickedUp",
                                         "GHGameSession_Datagram_S2P_SendJackpodBought",
                                         "GHProjectData_ShotPattern",
                                         "GHWorld_ProjectileShotInfo",
                                         "GHWorldCode_MusicAudioPlayer",
                                         "GHWorldComponent_ArcConnectorDatagram_S2P",
                                         "GHNetwork_CreateProjectileShot_P2P",
                                         "GHNetwork_CreateProjectileShot_Entry"};
    for (const char* trigger : {"Element",           "BlowChunks",           "GainOverdrive",
                                "GainSalvage",       "SpecialSpawnEvent",    "SpecialSpawnResponse",
                                "SetShotPattern",    "GainCraftingResource", "SetInvulnerable",
                                "GetHealed",         "GetWeaponHealed",      "GetAmmo",
                                "GetPushed",         "RocketDrag",           "TaxiTether",
                                "CustomCamera",      "HarpoonTether",        "TakeDamage",
                                "BulletEvaded",      "FlyInArmor",           "ActivateInterface",
                                "Tutorial",          "StorylineObject",      "LevelExit",
                                "ItemPickupContact", "ShootSquid",           "TriggerSquid",
                                "ItemPickupBid",     "ItemPickupBidRefused", "ItemPickupTransaction",
                                "StartVictory"})
    {
        expected.push_back(std::string("GHActorTrigger_") + trigger);
        expected.push_back(std::string("GHActorTrigger_") + trigger + "_Payload");
    }
    for (const char* type :
         {"GHProjectData_TrailInfo", "GHActorComponent_ElementalArc", "GHActorCode_ElementalArc",
          "GHActorCode_ElementalArcTarget", "GHActorComponent_HealthBar", "GHActorComponent_DeleteOffscreen",
          "GHActorComponent_AmbientAudioRegion", "GHActorComponent_MusicAudioRegion",
          "GHActorComponent_BodyShield", "GHActorComponent_Trail", "GHActorComponent_AimTurret",
          "GHAimTurretHelper", "GHActorComponent_AttractedToPlayer", "tInitalData_ClientWorldSpawn",
          "GHProjectData_Tag", "GHProjectData_TagRef", "GHProjectData_ConfigAudio"})
        expected.push_back(type);
    if (lines.size() < expected.size())
    {
        std::fprintf(stderr, "%zu game types printed\n", lines.size());
        return 1;
    }
    for (std::size_t i = 0; i < expected.size(); ++i)
        if (lines[i] != expected[i])
        {
            std::fprintf(stderr, "line %zu: '%s', expected '%s'\n", i, lines[i].c_str(), expected[i].c_str());
            return 1;
        }
    // The type list declares the other 36 datagrams and the records they carry, each once.
    std::set<std::string> rest(lines.begin() + static_cast<std::ptrdiff_t>(expected.size()), lines.end());
    std::size_t datagrams = 0;
    for (const std::string& name : rest)
        datagrams +=
            name.starts_with("GHGameSession_Datagram_") || name.starts_with("GHGameSesssion_Datagram_");
    if (rest.size() != lines.size() - expected.size() || datagrams != 36 || !rest.contains("GHPlayerData") ||
        !rest.contains("tMissionInstance"))
    {
        std::fprintf(stderr, "type list: %zu types, %zu datagrams\n", rest.size(), datagrams);
        return 1;
    }

    std::vector<MXReflectedDataType*> networked;
    GHTestReflection()->GetDataTypesWithAttribute(networked, *MXAttribute_Network::GetStaticType());
    std::vector<std::string> gameNetworked;
    for (MXReflectedDataType* type : networked)
        if (std::string(type->GetName()).starts_with("GH") ||
            std::set<std::string>{"tMissionInstance", "tOverdriveBonusData", "tInitalData_ClientWorldSpawn"}
                .contains(type->GetName()))
            gameNetworked.push_back(type->GetName());
    // Every declared network type is in the table a session builds.
    std::vector<std::string> declaredNetworked;
    for (const std::string& line : lines)
        if (GHTestReflection()->FindDataType(line.c_str())->GetAttribute<MXAttribute_Network>())
            declaredNetworked.push_back(line);
    if (std::set<std::string>(gameNetworked.begin(), gameNetworked.end()) !=
        std::set<std::string>(declaredNetworked.begin(), declaredNetworked.end()))
    {
        std::fprintf(stderr, "the networked types differ from the declared ones\n");
        return 1;
    }
    // A second run declares nothing new.
    testing::internal::CaptureStdout();
    GHCodeLib_RegisterTypes(MXPluginInitContext{});
    if (!GameLines(testing::internal::GetCapturedStdout()).empty())
    {
        std::fprintf(stderr, "second registration printed game types\n");
        return 1;
    }
    return 0;
}
} // namespace

TEST(GameRegistrationDeathTest, StartUpDeclaresTheGameTypesOnceInTheirFixedOrder)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(CheckRegistrationOrder()), testing::ExitedWithCode(0), "");
}
