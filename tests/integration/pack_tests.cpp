// The game as it ships: a game folder whose data folder holds only the pack the data builder wrote, or the
// one the pack tool made of the built data folder. The start-up mounts it, runs from it (no file scan, no
// import, the raw-data cache from the pack), loads the same resources as the loose folder and draws the
// same frame.
#include "Framework/MXFramework.h"
#include "Framework/MXTime.h"
#include "IO/MXPackFile.h"
#include "MXBootstrap.h"
#include "Rendering/MXRenderPipeline.h"
#include "ResourceSystem/MXResourceSystem_Impl.h"
#include "ScratchFolder.h"

#include "SampleChecks.h"
#include "SampleEngine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// The pack the data builder wrote, or one that the pack tool makes of the built data folder.
class PackedGameTest : public testing::TestWithParam<bool>
{
    // It looks at the picture.
    tPlayersPictureSize m_PlayersPictureSize;
};

// The pack tool's exit code.
int RunPackTool(const std::string& folder, const std::string& output)
{
    std::string program = MX_PACK_EXECUTABLE;
    std::string from = folder, to = output;
    char* argv[] = {program.data(), from.data(), to.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
} // namespace

INSTANTIATE_TEST_SUITE_P(BuilderOrPackTool, PackedGameTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info)
                         { return info.param ? "MadeByThePackTool" : "WrittenByTheDataBuilder"; });

TEST_P(PackedGameTest, AFolderHoldingOnlyThePackLoadsTheSameResourcesAndDrawsTheSameFrame)
{
    namespace fs = std::filesystem;
    const std::set<std::string> written = BuiltResourceNames(MX_GAME_DIR);
    ASSERT_FALSE(written.empty()) << "no resources listed by the data builder";
    tScratchFolder folder;
    fs::create_directories(folder.Path() / "data");
    fs::copy_file(MX_GAME_DIR "/project.xml", folder.Path() / "project.xml");
    if (GetParam())
        ASSERT_EQ(RunPackTool(MX_DATA_DIR, (folder.Path() / "data" / "data.pak").string()), 0);
    else
        fs::copy_file(MX_GAME_DIR "/pack/data.pak", folder.Path() / "data" / "data.pak");
    const tEnteredGameDataFolder entered(folder.Path() / "data");
    ASSERT_TRUE(entered.m_bEntered);

    tSampleEngine engine = BootSampleEngine();
    MXResourceSystem_Impl* resources = engine.m_pResources;
    MXFramework* framework = engine.m_pFramework;
    EXPECT_TRUE(resources->IsRunningFromPackFiles());
    std::set<std::string> present, loaded;
    ListResources(*resources, present, loaded);
    EXPECT_EQ(loaded, written);
    EXPECT_EQ(present, written);

    auto* pipeline = static_cast<MXRenderPipelineImpl*>(InitializeRendering());
    ASSERT_NE(pipeline, nullptr);
    ASSERT_NE(pipeline->GetInstance(), nullptr) << "the pack has no \"deferred_pipeline\"";
    MXRenderWindow* swapChain = pipeline->GetSwapChain();
    ASSERT_NE(swapChain, nullptr);
    RunSampleFrames(*framework, 100);
    EXPECT_EQ(swapChain->m_uqPresents, 100u);
    ExpectSampleFrame(*swapChain);

    // Nothing was written beside the pack: a shipped folder is read, not imported into or cooked.
    EXPECT_FALSE(fs::exists(folder.Path() / "data" / "raw"));
    EXPECT_FALSE(fs::exists(folder.Path() / "data" / "cooked"));
    framework->Shutdown();
    delete resources;
}
