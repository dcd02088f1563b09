// Start-up's game registration in a process of its own, where nothing is declared before it: the game's
// types print and register in their fixed order, which is the order peers number network types in, and the
// type list ends the output with its names on every run.
#include "Framework/MXPluginInitContext.h"
#include "GHNetworkTestSupport.h"
#include "TypeManager/MXPendingClasses.h"
#include "TypeManager/MXTypeManager.h"
#include "codelib/GHCodeLib_Registration.h"
#include "resources/GHResourcePlugin_GameData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace
{
// Keeps the lines that begin with a game type's name and drops the rest, such as engine types.
// Four prefixes are spelled out because those names lack the GH prefix. Order and repeats are
// kept, since the caller checks both the sequence and that nothing is printed twice.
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

// Splits without filtering, so that an unexpected line of any kind shows up in a comparison.
// getline yields no empty last entry after a closing newline, so text ending in one compares equal
// to a plain list of names.
std::vector<std::string> OutputLines(const std::string& output)
{
    std::vector<std::string> lines;
    std::istringstream stream(output);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// Returns 0 when every stage holds, else 1 after writing the first mismatch to stderr. The result
// becomes the exit code of a child process, which is why plain returns are used here and not test
// assertions. The stages depend on their order: the first registration has to be captured before
// anything else declares game types, and the repeat run comes last.
int CheckRegistrationOrder()
{
    // Called before the capture starts, so anything it prints stays out of the text that is
    // compared.
    GHTestReflection();
    std::size_t count = 0;
    const tGHTypeListEntry* list = GHGetTypeList(count);
    std::vector<std::string> written;
    std::size_t declared = 0;
    // Splits the list in two: entries marked for declaring are counted, the others keep their
    // names in list order. The ", 0" gives the second branch a value, because push_back returns
    // void and the conditional needs a common type.
    for (std::size_t i = 0; i < count; ++i)
        list[i].m_bDeclare ? ++declared : (written.push_back(list[i].m_szName), 0);
    if (count != 481 || written.size() != 204 || declared != 277 || written[0] != "GHLocalConfigSettings" ||
        written[2] != "GHVariantBlacklistEntry" ||
        written[13] != "GHActorComponent_Overdrive::tOverdriveRampingParams" ||
        written[16] != "GHActorTrigger_ActivateInterface_Payload" ||
        written[155] != "GHGameSession_Datagram_P2S_RequestPlayerStart" ||
        written[156] != "GHGameSesssion_Datagram_S2P_UpdateMissionStatus" ||
        written[197] != "tInitalData_ClientWorldSpawn" ||
        written[203] != "GHNetwork_CreateProjectileShot_P2P")
    {
        std::fprintf(stderr, "type list: %zu entries, %zu written\n", count, written.size());
        return 1;
    }

    // Standard output is the only record of the declaring order, so the run is captured. The size
    // test that follows has to come before the iterator arithmetic: with fewer lines than names,
    // output.end() minus that count would point before the beginning.
    testing::internal::CaptureStdout();
    GHCodeLib_RegisterTypes(MXPluginInitContext{});
    std::vector<std::string> output = OutputLines(testing::internal::GetCapturedStdout());
    // The list's names close the output, in its order, though many of them were declared before.
    if (output.size() < written.size() ||
        !std::equal(written.begin(), written.end(),
                    output.end() - static_cast<std::ptrdiff_t>(written.size())))
    {
        std::fprintf(stderr, "the output does not end with the type list's names\n");
        return 1;
    }
    // The closing names are cut off so that only the declarations remain. Left in, a name such as
    // tInitalData_ClientWorldSpawn, which is also in the written list, would be seen a second time
    // and upset the later counts.
    output.resize(output.size() - written.size());
    std::string declarations;
    for (const std::string& line : output)
        declarations += line + "\n";
    std::vector<std::string> lines = GameLines(declarations);

    // Between the first group and the arc-connector datagram, building the data tables' descriptors
    // declares each table's root type, in the family's order.
    const auto firstGroupEnd = std::find(lines.begin(), lines.end(), "GHWorldCode_MusicAudioPlayer");
    // The two landmarks bound the stretch in which the tables' root types are looked for. The test
    // below also refuses a third group that comes before the first one's end, since both the
    // search and the erase need a forward range.
    const auto thirdGroup =
        std::find(lines.begin(), lines.end(), "GHWorldComponent_ArcConnectorDatagram_S2P");
    if (firstGroupEnd == lines.end() || thirdGroup == lines.end() || thirdGroup < firstGroupEnd)
    {
        std::fprintf(stderr, "the first or third group is missing\n");
        return 1;
    }
    std::size_t tableCount = 0;
    const tGHGameDataType* tables = GHGetGameDataTypes(tableCount);
    // Each search resumes where the last one stopped, so a root type printed before its
    // predecessor is not found and the check fails. Other types may stand between two roots. The
    // position is not moved past a match, so two tables sharing one root type would both be
    // satisfied by a single line.
    auto tablePosition = firstGroupEnd;
    for (std::size_t i = 0; i < tableCount; ++i)
    {
        const std::string root = tables[i].m_pGetDescriptor()->GetRawDataType()->GetName();
        tablePosition = std::find(tablePosition, thirdGroup, root);
        if (tablePosition == thirdGroup)
        {
            std::fprintf(stderr, "'%s' is not declared in order between the groups\n", root.c_str());
            return 1;
        }
    }
    // Copied before the erase, because later checks still need the names from the stretch that is
    // removed, and the network check goes through all of them.
    const std::set<std::string> everyDeclared(lines.begin(), lines.end());
    // Leaves GHWorldCode_MusicAudioPlayer directly followed by the arc-connector datagram, as the
    // expected list has them. The two iterators must not be used after this, since erasing
    // invalidates thirdGroup and everything behind it.
    lines.erase(firstGroupEnd + 1, thirdGroup);

    // The exact sequence, compared position by position further down. A type added to the
    // registration has to be entered here at the place where it prints, or each later line is off
    // by one.
    std::vector<std::string> expected = {"GHActorCode_SubChunkPrefab",
                                         "GHGameState_BumperVideo",
                                         "GHGameStateInterface_MainMenu",
                                         "GHGameState_LoadingScreen",
                                         "GHGameStateGame_WaitForFade",
                                         "GHGameStateGame_PlayMission",
                                         "GHGameStateGame_LevelEntry",
                                         "GHGameStateGame_PreviewMission",
                                         "GHGameStateInterface_BossIntro",
                                         "GHGameStateInterface_CharSelection",
                                         "GHGameStateInterface_ManagePerks",
                                         "GHGameStateInterface_MainMenu_PressStart",
                                         "GHGameStateInterface_Singleplayer",
                                         "GHGameStateInterface_FinishGame",
                                         "GHGameStateInterface_HQ",
                                         "GHGameStateInterface_LostMissionMenu",
                                         "GHGameStateInterface_Multiplayer",
                                         "GHGameStateInterface_SubtitledVideo",
                                         "GHGameStateInterface_SuccessfulMissionMenu",
                                         "GHGameStateInterface_OptionsMenu",
                                         "GHGameStateInterface_PauseMenu",
                                         "GHGameStateInterface_MissionMap",
                                         "GHGameState_HandleConfirmNewUser",
                                         "GHGameState_HandleControllerDisconnect",
                                         "GHGameState_HandleGameInvitation",
                                         "GHGameStateInterface_Tutorial",
                                         "GHGameStateGame_DebugInspect",
                                         "GHGameStateInterface_MainMenu_SwitchProfile",
                                         "GHInterfaceCode_TutorialMessages",
                                         "GHInterfaceCode_Tutorial",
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
                                         "GHInterfaceCode_ManagePerks",
                                         "GHInterfaceCode_SingleplayerMenu",
                                         "GHInterfaceCode_Subtitles",
                                         "GHInterfaceCode_OptionsMenu",
                                         "GHInterfaceCode_PauseMenu",
                                         "GHInterfaceCode_MissionMap",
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
    // Each trigger is declared directly before its payload, so the 31 words give 62 names:
    // "Element" stands for GHActorTrigger_Element and then GHActorTrigger_Element_Payload.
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
    // The last names with a fixed position. Whatever is printed after them is only checked as a
    // set, so its order is not pinned here.
    for (const char* type :
         {"GHProjectData_TrailInfo", "GHActorComponent_ElementalArc", "GHActorCode_ElementalArc",
          "GHActorCode_ElementalArcTarget", "GHActorComponent_HealthBar", "GHActorComponent_DeleteOffscreen",
          "GHActorComponent_AmbientAudioRegion", "GHActorComponent_MusicAudioRegion",
          "GHActorComponent_BodyShield", "GHActorComponent_Trail", "GHActorComponent_AimTurret",
          "GHAimTurretHelper", "GHActorComponent_AttractedToPlayer", "tInitalData_ClientWorldSpawn"})
        expected.push_back(type);
    // The tag and its reference, next in that group, came with the tags' descriptor; the audio block, last,
    // with the global configuration's.
    if (lines.size() < expected.size())
    {
        std::fprintf(stderr, "%zu game types printed\n", lines.size());
        return 1;
    }
    // The size test above keeps lines[i] in range. The loop stops at the first difference, because
    // one missing or extra name shifts all that follow and further messages would add nothing.
    for (std::size_t i = 0; i < expected.size(); ++i)
        if (lines[i] != expected[i])
        {
            std::fprintf(stderr, "line %zu: '%s', expected '%s'\n", i, lines[i].c_str(), expected[i].c_str());
            return 1;
        }
    // The type list declares the other 36 datagrams and the records they carry, each once; the saved
    // profile came with the global configuration's descriptor.
    std::set<std::string> rest(lines.begin() + static_cast<std::ptrdiff_t>(expected.size()), lines.end());
    // Two prefixes are counted because one datagram is registered with three s in "Sesssion". That
    // spelling is the type's name, so the test has to match it as it stands.
    std::size_t datagrams = 0;
    for (const std::string& name : rest)
        datagrams +=
            name.starts_with("GHGameSession_Datagram_") || name.starts_with("GHGameSesssion_Datagram_");
    // A set drops repeats, so its size equals the number of remaining lines only if each was
    // printed once. The last two names are looked up in everyDeclared, because they may have been
    // printed in the stretch that was erased from lines.
    if (rest.size() != lines.size() - expected.size() || datagrams != 36 ||
        !everyDeclared.contains("GHPlayerData") || !everyDeclared.contains("tMissionInstance"))
    {
        std::fprintf(stderr, "type list: %zu types, %zu datagrams\n", rest.size(), datagrams);
        return 1;
    }

    // Asks the reflection manager for the types that carry the network attribute, then keeps the
    // game's own. The three names listed below lack the GH prefix and would otherwise be lost from
    // the comparison.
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
    // Approaches the same question from the printed names. The lookup result is used directly, so
    // this relies on each printed game line being exactly the name of a type in the reflection
    // manager.
    for (const std::string& line : everyDeclared)
        if (GHTestReflection()->FindDataType(line.c_str())->GetAttribute<MXAttribute_Network>())
            declaredNetworked.push_back(line);
    // Compared as sets because the two sides are collected in different orders: everyDeclared is
    // sorted by name, while the other side comes in the manager's order.
    if (std::set<std::string>(gameNetworked.begin(), gameNetworked.end()) !=
        std::set<std::string>(declaredNetworked.begin(), declaredNetworked.end()))
    {
        std::fprintf(stderr, "the networked types differ from the declared ones\n");
        return 1;
    }
    // The data tables' descriptors now come before anything names the story snippet: its link to the next
    // snippet must still be the declared type itself, with its name key.
    MXReflectedDataType* snippet = GHTestReflection()->FindDataType("GHProjectData_StorylineSnippet");
    // A missing snippet type gives -1, the same as a missing member, so the one test for a
    // negative index covers both and ends the condition before snippet is dereferenced.
    const int32_t next = snippet ? snippet->FindMemberIndex("m_pNextSnippet") : -1;
    if (next < 0 || snippet->GetMemberInfo(static_cast<uint32_t>(next))->m_pPointerType != snippet ||
        !snippet->GetXRefNameMember())
    {
        std::fprintf(stderr, "the story snippet's link names another record\n");
        return 1;
    }
    // Every class the list declares can be created by name, but the controller-disconnect state, which
    // needs the player whose controller was lost.
    MXTypeManagerImpl* types = MXTypeManagerImpl::GetInstance();
    for (std::size_t i = 0; i < count; ++i)
    {
        // Entries without a declare function are either names that are only written or classes
        // still pending. The loop after this one deals with the pending ones.
        if (!list[i].m_pDeclare)
            continue;
        if (std::string_view(list[i].m_szName) == "GHGameState_HandleControllerDisconnect")
        {
            // Creating this state by name has to give null. An object here would mean that it was
            // built without the player it depends on.
            if (types->CreateObject(list[i].m_szName))
            {
                std::fprintf(stderr, "the controller-disconnect state was made without a player\n");
                return 1;
            }
            continue;
        }
        // An abstract class only has to be found by name. For the others Create is called, and the
        // new object has to report the very type it was asked for, which catches a factory that
        // builds a base class or another class.
        const MXTypeInfo* info = types->FindTypeByName(list[i].m_szName);
        MXTypedObject* object = info && !info->m_bAbstract ? info->Create() : nullptr;
        if (!info || (!info->m_bAbstract && (!object || object->GetType() != info)))
        {
            std::fprintf(stderr, "'%s' cannot be created by name\n", list[i].m_szName);
            return 1;
        }
        // For an abstract class the pointer is null, and deleting null does nothing.
        delete object;
    }
    // Every class it still only names is pending, so asking for one says which is missing.
    for (std::size_t i = 0; i < count; ++i)
    {
        // An entry that is marked for declaring but has no declare function is the pending case.
        // Giving a class its function moves it from this check to the creation check above.
        if (list[i].m_bDeclare && !list[i].m_pDeclare && !MXIsPendingClass(list[i].m_szName))
        {
            std::fprintf(stderr, "'%s' is not reported as pending\n", list[i].m_szName);
            return 1;
        }
    }
    // The profile switch, the last class to be built, is declared and made by name like the others.
    MXTypedObject* switchProfile = types->CreateObject("GHGameStateInterface_MainMenu_SwitchProfile");
    // Worked out before the delete, because GetType needs the living object. A null object makes
    // the result false without calling it.
    const bool switchMade =
        switchProfile &&
        switchProfile->GetType() == types->FindTypeByName("GHGameStateInterface_MainMenu_SwitchProfile");
    delete switchProfile;
    if (MXIsPendingClass("GHActorCode_SubChunkPrefab") ||
        MXIsPendingClass("GHGameStateInterface_MainMenu_SwitchProfile") || !switchMade)
    {
        std::fprintf(stderr, "a built class is pending or cannot be made by name\n");
        return 1;
    }
    // A second run writes the list's names again and declares or registers nothing new.
    const uint32_t registered = types->GetTypeCount();
    // The type count was taken just before this, so a registration that prints nothing is still
    // noticed.
    testing::internal::CaptureStdout();
    GHCodeLib_RegisterTypes(MXPluginInitContext{});
    // Unlike the first run, the whole output has to equal the written names. A single declaration
    // line ahead of them makes the vectors differ.
    if (OutputLines(testing::internal::GetCapturedStdout()) != written || types->GetTypeCount() != registered)
    {
        std::fprintf(stderr, "the second registration differs\n");
        return 1;
    }
    return 0;
}
} // namespace

// Runs the check in a child process, because the order can only be seen where nothing has declared
// a game type yet. Other tests in the same binary may have done so.
TEST(GameRegistrationDeathTest, StartUpDeclaresTheGameTypesOnceInTheirFixedOrder)
{
    // The threadsafe style starts the test binary afresh for the child. The fast style would fork
    // the current process and carry along the types it has already declared.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The function's result is passed to exit, so any failed stage ends with code 1 and fails the
    // test. GoogleTest then shows the child's stderr, which holds the message naming the stage.
    EXPECT_EXIT(std::exit(CheckRegistrationOrder()), testing::ExitedWithCode(0), "");
}
