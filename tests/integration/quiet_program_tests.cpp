// What a user sees on standard error when the program runs on the sample data: nothing, but for the one
// warning of a machine without a sound device, whichever way the program is started.
#include "ProgramProcesses.h"
#include "ScratchFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// A sanitizer build reports the leak suppressions it used as the process ends: not the program's output.
const char* const kQuietSanitizer = "LSAN_OPTIONS=print_suppressions=0";
} // namespace

TEST(QuietProgram, StandardErrorHoldsAtMostTheNoSoundWarningFromTheGameFolderAPackOnlyFolderAndHeadless)
{
    tScratchFolder scratch;
    const fs::path packed = scratch.Path() / "packed";
    fs::create_directories(packed / "data");
    fs::copy_file(MX_GAME_DIR "/project.xml", packed / "project.xml");
    fs::copy_file(MX_GAME_DIR "/pack/data.pak", packed / "data" / "data.pak");
    // Headless: no display of any kind and no driver asked for, so the program finds out by itself.
    const std::vector<std::string> headless = {"SDL_VIDEODRIVER=", "DISPLAY=", "WAYLAND_DISPLAY="};
    const struct
    {
        const char* m_szName;
        std::string m_strFolder;
        std::vector<std::string> m_astrSettings;
    } starts[] = {{"game folder", MX_DATA_DIR, {}},
                  {"pack-only folder", (packed / "data").string(), {}},
                  {"game folder, headless", MX_DATA_DIR, headless}};
    for (const auto& start : starts)
    {
        SCOPED_TRACE(start.m_szName);
        ASSERT_EQ(chdir(start.m_strFolder.c_str()), 0);
        const fs::path errors = scratch.Path() / "errors.txt";
        std::vector<std::string> settings = {"KELVARAN_FRAME_LIMIT=60", "KELVARAN_UNPACED=1",
                                             "XDG_DATA_HOME=" + (scratch.Path() / "user").string(),
                                             kQuietSanitizer};
        settings.insert(settings.end(), start.m_astrSettings.begin(), start.m_astrSettings.end());
        tProcess program = StartProgram({MX_KELVARAN_EXECUTABLE}, settings, false, errors.string());
        tProgramReaper reaper{{&program}};
        ASSERT_GT(program.m_iPid, 0);
        EXPECT_EQ(FinishProgram(program, ProgramDeadline()), 0) << program.m_strOutput;
        EXPECT_THAT(UnexpectedErrorEntries(errors.string()), testing::IsEmpty());
    }
    ASSERT_EQ(chdir("/"), 0);
}

// A test that stops a program which never started (or was collected already) must signal nobody: a process
// id of -1 reaches every process of the user, this test binary among them.
TEST(ProgramProcesses, StoppingProgramsThatDoNotRunSignalsNobodyAndSaysSo)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    tProcess never;
    EXPECT_EQ(StopProgram(never, deadline), -1);
    tProcess other;
    EXPECT_THAT(StopPrograms({&never, &other}, deadline), testing::ElementsAre(-1, -1));
}
