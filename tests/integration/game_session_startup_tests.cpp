// The game's start-up with its session: the data first, then the session with the player's profile and
// settings, then the picture made with those settings; and the settings carried from one start to the next.
#include "Audio/MXAudioInterface.h"
#include "Audio/MXOpenALLibraryWrapper.h"
#include "ProcessManager/MXProcess.h"
#include "ProcessManager/MXProcessManagerImpl.h"
#include "SampleEngine.h"
#include "ScopedEnv.h"
#include "ScratchFolder.h"
#include "session/GHGameSession.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace
{
std::vector<std::string> g_aStartupSteps;

void RecordGameStartupStep(const char* step)
{
    g_aStartupSteps.emplace_back(step);
}

// The program's start-up up to the frame loop, with the platform services that keep the profile.
tSampleEngine BootGameWithSession()
{
    return BootSampleEngine(true, true);
}

void ShutdownGame(tSampleEngine& engine)
{
    ShutdownWithPads(engine);
    delete engine.m_pResources;
}
} // namespace

class GameSessionStartupTest : public testing::Test
{
public:
    void SetUp() override { ASSERT_EQ(chdir(MX_DATA_DIR), 0); }

    tScratchFolder m_UserData;
    tScopedEnv m_Xdg{"XDG_DATA_HOME", m_UserData.Path().string()};
};

TEST_F(GameSessionStartupTest, TheSessionComesAfterTheDataAndItsSettingsBeforeTheSwapChain)
{
    g_aStartupSteps.clear();
    MXSetStartupStepListener(&RecordGameStartupStep);
    tSampleEngine engine = BootGameWithSession();
    MXSetStartupStepListener(nullptr);

    const std::vector<std::string> expected = {"InitializeResources",         "SetInterfaceLanguage",
                                               "ActivateGameSessionInstance", "ApplyRenderSettings",
                                               "CheckAndFixResolution",       "CreateSwapChain"};
    EXPECT_EQ(g_aStartupSteps, expected);
    GHGameSession* session = GHGameSession::GetInstance();
    ASSERT_NE(session, nullptr);
    // Its instance came second: the session is updated after the renderer.
    auto& processes = *static_cast<MXProcessManagerImpl*>(engine.m_pFramework->GetProcessManager());
    const uint32_t count = processes.GetProcessCount();
    ASSERT_GE(count, 2u);
    EXPECT_EQ(processes.GetProcess(count - 1), session);
    EXPECT_EQ(processes.GetProcess(count - 2)->GetType()->m_strName, "MXRendererProcess");
    ASSERT_NE(session->GetConfigSettings(), nullptr);
    ASSERT_NE(session->GetPlayerData(), nullptr);
    // A first start: the defaults, silently.
    EXPECT_EQ(session->GetConfigSettings()->m_ulWindowStyle, 1u);
    EXPECT_FLOAT_EQ(session->GetPlayerData()->m_fPlayerVersion, 1.1f);
    ShutdownGame(engine);
    EXPECT_EQ(GHGameSession::GetInstance(), nullptr);
}

TEST_F(GameSessionStartupTest, AMusicVolumeOfFiftyIsHalfTheMusicGroupAndComesBackAtTheNextStart)
{
    // The loopback device: groups keep their volumes only with a device behind them.
    MXOpenALLibraryWrapper::SetDeviceSettings({true, 44100, false});
    {
        tSampleEngine engine = BootGameWithSession();
        GHGameSession* session = GHGameSession::GetInstance();
        ASSERT_NE(session, nullptr);
        session->GetConfigSettings()->SetMusicVolume(50);
        EXPECT_FLOAT_EQ(
            MXAudioInterface::GetInstance()->GetVolumeGroupUserSettingVolumeMultiplierByName("MUSIC"), 0.5f);
        session->SaveProfile(false);
        while (!session->IsSavingDone())
            usleep(10000);
        EXPECT_FALSE(session->GetProfileStorage().HasLastWriteFailed(GHProfileStorage::kSlotSettings));
        ShutdownGame(engine);
    }
    tSampleEngine engine = BootGameWithSession();
    GHGameSession* session = GHGameSession::GetInstance();
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->GetConfigSettings()->GetMusicVolume(), 50u);
    EXPECT_FLOAT_EQ(MXAudioInterface::GetInstance()->GetVolumeGroupUserSettingVolumeMultiplierByName("MUSIC"),
                    0.5f);
    ShutdownGame(engine);
    MXOpenALLibraryWrapper::SetDeviceSettings({});
}
