// A copy of the game folder with one file of the game's data damaged, played as a player meets it: the
// mission (or the hub) that cannot be built is not entered; the player is told in a message box what is
// missing and is back in the menu the world was entered from, which works as before.
#include "Interface/MXInterface.h"
#include "Interface/MXInterfaceInternalization.h"
#include "MXScreenshot.h"
#include "Movie/MXMovie.h"
#include "Platform/MXPlatformLanProfile.h"
#include "Platform/MXPlatformServiceLan.h"
#include "Platform/MXPlatformServices.h"
#include "SDLInputScript.h"
#include "SampleSession.h"
#include "ScopedEnv.h"
#include "ScratchFolder.h"
#include "StateSteps.h"
#include "TestLog.h"
#include "gamestates/GHGameStates.h"
#include "gamestates/GHGameStates_Hub.h"
#include "interfacecode/GHInterfaceCode_LoadingScreen.h"
#include "interfacecode/GHInterfaceCode_Messagebox.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "process/MXGameLogicInterface.h"
#include "session/GHProfileStorage.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace
{
constexpr float kDamagedDataStep = 1.0f / 30.0f;

struct tDataDamage
{
    const char* m_szName;
    const char* m_szFile; // below the game folder's data
    const char* m_szTold; // the string the box shows
    bool m_bFromHub = false;
    const char* m_szAlsoFile = nullptr; // a second file damaged the same way
    int m_iRefusals = 1;                // worlds refused on the way
    bool m_bZeroed = false;             // its last two thirds zeroed rather than cut off
};

// Where this process's copy of the game folder goes, one place for every test of the file.
std::filesystem::path GameCopyRoot()
{
    return std::filesystem::temp_directory_path() / ("kelvaran-damaged-data-" + std::to_string(getpid()));
}

// A fresh copy of the game folder's data and the project file above it, without the build's working
// folder; the copy's game folder.
std::filesystem::path CopyGameFolder()
{
    const std::filesystem::path data(MX_DATA_DIR);
    const std::filesystem::path copy = GameCopyRoot() / "game";
    std::filesystem::remove_all(copy);
    std::filesystem::create_directories(copy / "data");
    std::filesystem::copy_file(data.parent_path() / "project.xml", copy / "project.xml");
    for (const auto& entry : std::filesystem::directory_iterator(data))
        if (entry.path().filename() != "tmp")
            std::filesystem::copy(entry.path(), copy / "data" / entry.path().filename(),
                                  std::filesystem::copy_options::recursive);
    return copy;
}

std::string DamagedDataShownText(MXInterface* movie, const char* path)
{
    std::string text;
    if (movie)
        static_cast<MXMovieInstance*>(movie)->FindMovie()->GetText(path, false, text);
    return text;
}

class DamagedGameFolderTest : public ::testing::TestWithParam<tDataDamage>, protected tStateSteps
{
protected:
    DamagedGameFolderTest() : tStateSteps("damaged data", kDamagedDataStep) {}
    void SetUp() override
    {
        const std::filesystem::path copy = CopyGameFolder();
        for (const char* file : {GetParam().m_szFile, GetParam().m_szAlsoFile})
        {
            if (!file)
                continue;
            const std::filesystem::path damaged = copy / "data" / file;
            ASSERT_TRUE(std::filesystem::exists(damaged)) << damaged;
            const auto size = std::filesystem::file_size(damaged);
            if (GetParam().m_bZeroed)
            {
                std::fstream stream(damaged, std::ios::in | std::ios::out | std::ios::binary);
                stream.seekp(static_cast<std::streamoff>(size / 3));
                const std::string zeros(size - size / 3, '\0');
                stream.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
            }
            else
                std::filesystem::resize_file(damaged, size / 3);
        }
        ASSERT_TRUE(EnterGameDataFolder(copy / "data"));
        m_pEngine = std::make_unique<tSampleSessionEngine>();
        m_pFramework = m_pEngine->m_Engine.m_pFramework;
        m_pStates = MXGameLogicInterface::GetInstance()->GetGameStateManager();
        m_pFramework->SetFrameLimit(1);
        StartGame(m_pEngine->m_Engine.m_pResources, m_pFramework);
        // A later mission of the run, which the hub's map chose (the start of a run resets the window).
        if (GetParam().m_bFromHub)
            if (GHPlayerData* profile = m_pEngine->Profile())
                profile->m_iDifficultyMin = 2;
        MXTime::GetTimeData()->m_fFixedDelta = kDamagedDataStep;
        FocusProgramWindow();
    }
    void TearDown() override
    {
        m_pEngine.reset();
        ASSERT_TRUE(EnterGameDataFolder(MX_DATA_DIR));
        std::filesystem::remove_all(GameCopyRoot());
    }
    static std::string Translated(const std::string& key)
    {
        return MXInterfaceInternalization::GetOrCreateInstance()->Translate(key);
    }
    // Frames until `done`, the loading screen's play button pressed as soon as it shows, as the player would.
    bool RunPressingPlay(const std::function<bool()>& done)
    {
        return RunUntil(
            [&]
            {
                auto* loading = Top<GHGameState_LoadingScreen>();
                if (loading && loading->GetCode()->m_bButtonShown)
                    loading->GetCode()->m_iCancelRequested = 1;
                return done();
            },
            60.0f);
    }
    // The box is up with its movie built and the text of `key` in it.
    bool Told(GHInterfaceCode_Messagebox* box, const std::string& key)
    {
        return box && box->m_bCreated &&
               DamagedDataShownText(box->GetInterface(), "box.message") == Translated(key);
    }

    MXTestLogInterface m_Log;
    tScopedEnv m_Mission{"KELVARAN_MISSION", "1"};
    tScopedEnv m_Size{"KELVARAN_RENDER_SIZE", "1280x720"};
    tScopedEnv m_Preview{"KELVARAN_PREVIEW", nullptr};
    std::unique_ptr<tSampleSessionEngine> m_pEngine;
};

TEST_P(DamagedGameFolderTest, TheWorldIsNotEnteredThePlayerIsToldAndTheMenuWorks)
{
    const tDataDamage& damage = GetParam();
    const std::string refused = std::string("The world cannot be played ('") + damage.m_szTold + "')";
    ASSERT_TRUE(RunPressingPlay([&] { return m_Log.Contains(refused); })) << "never refused";
    EXPECT_EQ(m_Log.Count("The world cannot be played"), damage.m_iRefusals);
    EXPECT_FALSE(Entered("GHGameStateGame_LevelEntry")) << "refused before the level entry";

    if (damage.m_bFromHub && damage.m_iRefusals == 1)
    {
        // Back in the hub, which is built and tells the player once it is up.
        ASSERT_TRUE(RunPressingPlay(
            [&]
            {
                auto* hub = Top<GHGameStateInterface_HQ>();
                return hub && Told(hub->GetNoticeBox(), damage.m_szTold);
            }));
        auto* hub = Top<GHGameStateInterface_HQ>();
        EXPECT_NE(hub->GetWorld(), nullptr);
        TapKey(SDL_SCANCODE_RETURN);
        EXPECT_TRUE(RunUntil([hub] { return !hub->GetNoticeBox(); }, 5.0f)) << "ok closes the box";
        EXPECT_EQ(Top<GHGameStateInterface_HQ>(), hub);
        return;
    }
    // The main menu again, behind press start as always.
    ASSERT_TRUE(WaitFor<GHGameStateInterface_MainMenu_PressStart>(60.0f));
    TapKey(SDL_SCANCODE_SPACE);
    ASSERT_TRUE(WaitFor<GHGameStateInterface_MainMenu>());
    auto* menu = Top<GHGameStateInterface_MainMenu>();
    ASSERT_TRUE(RunUntil([&] { return Told(menu->GetMessageBox(), damage.m_szTold); }, 10.0f))
        << DamagedDataShownText(menu->GetMessageBox() ? menu->GetMessageBox()->GetInterface() : nullptr,
                                "box.message");
    Frames(10);
    if (const char* folder = std::getenv("KELVARAN_SHOT_FOLDER"); folder && *folder)
    {
        std::string error;
        const std::string shot = std::string(folder) + "/" + damage.m_szName + ".png";
        EXPECT_TRUE(MXWriteScreenshot(m_pEngine->m_Engine.m_pPipeline, shot, error)) << error;
    }
    // Ok closes the box; the menu takes the player on into the hero selection (the same press may already
    // reach the focused button, so the menu is looked up again).
    TapKey(SDL_SCANCODE_RETURN);
    const auto closed = [this]
    {
        auto* top = Top<GHGameStateInterface_MainMenu>();
        return (top && !top->GetMessageBox()) || Top<GHGameStateInterface_CharSelection>() ||
               Top<GHGameStateGame_WaitForFade>();
    };
    EXPECT_TRUE(RunUntil(closed, 5.0f)) << "ok closes the box";
    Frames(5);
    if (Top<GHGameStateInterface_MainMenu>())
        TapKey(SDL_SCANCODE_RETURN);
    EXPECT_TRUE(WaitFor<GHGameStateInterface_CharSelection>(10.0f));
}

INSTANTIATE_TEST_SUITE_P(
    OneDamagedFile, DamagedGameFolderTest,
    ::testing::Values(
        tDataDamage{"start_chunk", "raw/actorprefab/chunk_start.rawactorprefab",
                    "str_error_mission_no_start"},
        tDataDamage{"chunk_layer", "raw/actorlayer/mission_chunks.rawactorlayer",
                    "str_error_mission_no_level", false, nullptr, 1, true},
        tDataDamage{"chunk_tags", "raw/gh_tags/chunk_tags.rawgh_tags", "str_error_mission_no_level"},
        tDataDamage{"hero_prefab", "raw/actorprefab/hero_gunner.rawactorprefab", "str_error_mission_no_hero"},
        tDataDamage{"global_config", "raw/gh_globalconfig/globalconfig.rawgh_globalconfig",
                    "str_error_mission_no_config"},
        tDataDamage{"exit_chunk", "raw/actorprefab/chunk_exit.rawactorprefab", "str_error_mission_no_exit"},
        tDataDamage{"exit_chunk_from_hub", "raw/actorprefab/chunk_exit.rawactorprefab",
                    "str_error_mission_no_exit", true},
        // The mission refused for its exit, then the hub it goes back to for its start.
        tDataDamage{"hub_layer", "raw/actorlayer/hub.rawactorlayer", "str_error_hub_no_start", true,
                    "raw/actorprefab/chunk_exit.rawactorprefab", 2}),
    [](const ::testing::TestParamInfo<tDataDamage>& info) { return std::string(info.param.m_szName); });

// Damaged settings in the player's folder, read as a profile switch reads them: set aside, and the main
// menu says so once, in a box the player closes.
class DamagedSavesTest : public ::testing::Test, protected tStateSteps
{
protected:
    DamagedSavesTest() : tStateSteps("damaged saves", kDamagedDataStep) {}
    void SetUp() override
    {
        ASSERT_TRUE(EnterGameDataFolder(CopyGameFolder() / "data"));
        m_pEngine = std::make_unique<tSampleSessionEngine>();
        m_pFramework = m_pEngine->m_Engine.m_pFramework;
        m_pStates = MXGameLogicInterface::GetInstance()->GetGameStateManager();
        m_pFramework->SetFrameLimit(1);
        StartGame(m_pEngine->m_Engine.m_pResources, m_pFramework);
        MXTime::GetTimeData()->m_fFixedDelta = kDamagedDataStep;
        FocusProgramWindow();
    }
    void TearDown() override
    {
        m_pEngine.reset();
        ASSERT_TRUE(EnterGameDataFolder(MX_DATA_DIR));
        std::filesystem::remove_all(GameCopyRoot());
    }

    tScopedEnv m_Preview{"KELVARAN_PREVIEW", nullptr};
    tScopedEnv m_Mission{"KELVARAN_MISSION", nullptr};
    std::unique_ptr<tSampleSessionEngine> m_pEngine;
};

TEST_F(DamagedSavesTest, DamagedSettingsAreSetAsideAndTheMainMenuSaysSoOnce)
{
    auto* lan = dynamic_cast<MXPlatformServiceLan*>(MXPlatformServices::GetInstance());
    ASSERT_NE(lan, nullptr);
    const std::filesystem::path folder = lan->GetProfile()->GetUserFolder();
    std::ofstream(folder / "settingsv5.dat", std::ios::binary) << "not a settings archive";
    GHProfileStorage& storage = m_pEngine->Session()->GetProfileStorage();
    storage.ClearReadDone();
    storage.RequestProfileLoad();
    storage.WaitForProfileLoad();

    ASSERT_TRUE(WaitFor<GHGameState_BumperVideo>());
    TapKey(SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(WaitFor<GHGameStateInterface_MainMenu_PressStart>());
    TapKey(SDL_SCANCODE_SPACE);
    ASSERT_TRUE(WaitFor<GHGameStateInterface_MainMenu>());
    auto* menu = Top<GHGameStateInterface_MainMenu>();
    const auto told = [menu]
    {
        GHInterfaceCode_Messagebox* box = menu->GetMessageBox();
        return box && box->m_bCreated &&
               DamagedDataShownText(box->GetInterface(), "box.message") ==
                   MXInterfaceInternalization::GetOrCreateInstance()->Translate(
                       "str_error_settings_set_aside");
    };
    ASSERT_TRUE(RunUntil(told, 10.0f));
    TapKey(SDL_SCANCODE_RETURN);
    // The menu may be gone by now: it is looked up again.
    EXPECT_TRUE(RunUntil(
        [this]
        {
            auto* top = Top<GHGameStateInterface_MainMenu>();
            return !top || !top->GetMessageBox();
        },
        5.0f))
        << "ok closes the box";
    EXPECT_EQ(storage.TakePlayerNotice(), "") << "told once";

    // Kept once, and the defaults took the damaged file's place.
    ASSERT_TRUE(RunUntil([&storage] { return storage.IsSavingDone(); }, 10.0f));
    size_t kept = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        kept += entry.path().filename().string().rfind("settingsv5_unreadable_", 0) == 0;
    EXPECT_EQ(kept, 1u);
    std::ifstream settings(folder / "settingsv5.dat", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(settings)), std::istreambuf_iterator<char>());
    EXPECT_NE(bytes, "not a settings archive");
}
} // namespace
