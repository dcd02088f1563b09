// The program's start-up declares the game layer's types after the engine's, before any network session
// can lock registration: every datagram and trigger type is registered as a network type, and the first
// ones print in their fixed order; the game's type list ends the registration with its names.
#include "SampleEngine.h"

#include "Reflection/MXAttributes.h"
#include "codelib/GHCodeLib_Registration.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

TEST(GameTypesAtStartup, StartUpRegistersEveryGameNetworkTypeAndPrintsTheFirstInOrder)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
    MXReflectionInterface* reflection = MXReflectionInterface::GetInstance();
    // Earlier boots in this process have declared them already and print nothing.
    const bool firstBoot = reflection->FindDataType("GHActorTrigger_Element") == nullptr;
    testing::internal::CaptureStdout();
    tSampleEngine engine = BootSampleEngine();
    const std::string output = testing::internal::GetCapturedStdout();

    if (firstBoot)
    {
        std::vector<std::string> gameLines;
        std::istringstream lines(output);
        for (std::string line; std::getline(lines, line);)
            if (line.starts_with("GH"))
                gameLines.push_back(line);
        std::string order;
        for (std::size_t i = 0; i < gameLines.size(); ++i)
            order += std::to_string(i) + " " + gameLines[i] + "\n";
        SCOPED_TRACE("registration order:\n" + order);
        ASSERT_GE(gameLines.size(), 67u);
        EXPECT_EQ(gameLines[0], "GHActorCode_SubChunkPrefab");
        EXPECT_EQ(gameLines[1], "GHGameState_BumperVideo");
        EXPECT_EQ(gameLines[46], "GHProjectData_Core_InterfaceCodeRef");
        EXPECT_EQ(gameLines[47], "GHWorldCode_AmbientAudioPlayer");
        EXPECT_EQ(gameLines[51], "GHWorld_ProjectileShotData");
        EXPECT_EQ(gameLines[53], "GHGameSession_Datagram_P2S_HeroClassInfo");
        EXPECT_EQ(gameLines[58], "GHGameSession_Datagram_S2P_SendJackpodBought");
        EXPECT_EQ(gameLines[59], "GHProjectData_ShotPattern");
        EXPECT_EQ(gameLines[61], "GHWorldCode_MusicAudioPlayer");
        // The data tables' descriptors come next, each declaring its table's types.
        EXPECT_EQ(gameLines[62], "GHProjectData_Achievement");
        EXPECT_EQ(gameLines[63], "GHProjectData_AchievementTopLevel");
        const auto arc =
            std::find(gameLines.begin(), gameLines.end(), "GHWorldComponent_ArcConnectorDatagram_S2P");
        ASSERT_LE(arc + 5, gameLines.end());
        EXPECT_NE(std::find(gameLines.begin() + 64, arc, "GHProjectData_VideoSubtitlesTopLevel"), arc);
        EXPECT_EQ(arc[1], "GHNetwork_CreateProjectileShot_P2P");
        EXPECT_EQ(arc[3], "GHActorTrigger_Element");
        EXPECT_EQ(arc[4], "GHActorTrigger_Element_Payload");
        // The game's types come after the engine's.
        EXPECT_LT(output.find("MXActorComponent_"), output.find("GHActorCode_"));
    }

    // On every boot the type list writes its names in its order, whatever was declared before.
    std::size_t listCount = 0;
    const tGHTypeListEntry* list = GHGetTypeList(listCount);
    std::istringstream lines(output);
    std::string line;
    std::size_t written = 0;
    for (std::size_t i = 0; i < listCount; ++i)
    {
        if (list[i].m_bDeclare)
            continue;
        while (std::getline(lines, line) && line != list[i].m_szName)
        {
        }
        ASSERT_EQ(line, list[i].m_szName) << "after " << written << " of the list's names";
        ++written;
    }
    EXPECT_EQ(written, 204u);

    std::vector<MXReflectedDataType*> networked;
    reflection->GetDataTypesWithAttribute(networked, *MXAttribute_Network::GetStaticType());
    int triggers = 0;
    int datagrams = 0;
    for (MXReflectedDataType* type : networked)
    {
        const std::string_view name = type->GetName();
        triggers += name.starts_with("GHActorTrigger_");
        datagrams +=
            name.starts_with("GHGameSession_Datagram_") || name.starts_with("GHGameSesssion_Datagram_");
    }
    EXPECT_EQ(triggers, 62);
    EXPECT_EQ(datagrams, 42);
    for (const char* saved : {"GHPlayerData", "GHPlayerConfigSettings", "tMissionInstance", "GHLootItem",
                              "GHWorld_ProjectileShotInfo", "tInitalData_ClientWorldSpawn"})
    {
        MXReflectedDataType* type = reflection->FindDataType(saved);
        ASSERT_NE(type, nullptr) << saved;
        EXPECT_TRUE(type->IsDeclarationSealed()) << saved;
    }

    engine.m_pFramework->SetFrameLimit(2);
    engine.m_pFramework->RunLoop();
    engine.m_pFramework->Shutdown();
    delete engine.m_pResources;
}
