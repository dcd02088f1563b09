// The profile and settings containers through the LAN platform's remote storage: defaults on a first start,
// a save that the next run reads back, the clean-profile marker, old and unreadable saves, failing writes,
// back-to-back saves and the hand-over of what the storage jobs read.
#include "GHNetworkTestSupport.h"
#include "IO/MXIOStream_MemoryDynamic.h"
#include "JobSystem/MXJobSystem.h"
#include "Platform/MXPlatformFiles.h"
#include "Platform/MXPlatformLanProfile.h"
#include "Platform/MXPlatformServiceLan.h"
#include "Reflection/MXReflectionInterface.h"
#include "ScopedEnv.h"
#include "ScratchFolder.h"
#include "StandaloneFramework.h"
#include "TestLog.h"
#include "session/GHProfileStorage.h"

#include "projectdata/GHProjectData_GlobalConfig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace
{
std::string ReadProfileFile(const std::filesystem::path& path)
{
    std::ifstream input(path, std::ios::binary);
    std::stringstream text;
    text << input.rdbuf();
    return text.str();
}

void WriteProfileFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream output(path, std::ios::binary);
    output << bytes;
}

std::string ProfileBytes(const GHPlayerData& profile)
{
    MXIOStream_MemoryDynamic stream;
    MXReflectionInterface::GetInstance()->Serialize(&stream, &profile, GHPlayerData::GetReflectedDataType(),
                                                    nullptr, true);
    return std::string(reinterpret_cast<const char*>(stream.GetBuffer()),
                       static_cast<size_t>(stream.GetSize()));
}

void WaitUntilSaved(GHProfileStorage& storage)
{
    while (!storage.IsSavingDone())
        MXStandaloneFramework()->GetJobSystem()->WaitForGroups(1u, nullptr, true);
}
} // namespace

class ProfileStorageTest : public testing::Test
{
public:
    void SetUp() override
    {
        MXStandaloneFramework();
        GHDeclarePlayerDataTypes();
        // As in the program, the game's configuration is loaded before any profile is made.
        GHProjectData_GlobalConfig::GetReflectedDataType();
        m_pConfig = std::make_unique<GHProjectData_GlobalConfig>();
        m_pServices = std::make_unique<MXPlatformServiceLan>();
        m_pServices->Initialize("");
    }
    void TearDown() override
    {
        MXStandaloneFramework()->GetJobSystem()->WaitForGroups(1u, nullptr, true);
        m_pServices.reset();
        m_pConfig.reset();
    }
    std::unique_ptr<GHProfileStorage> Loaded()
    {
        auto storage = std::make_unique<GHProfileStorage>(m_Markers.Path().string());
        storage->EnsureObjects();
        storage->RequestProfileLoad();
        storage->WaitForProfileLoad();
        return storage;
    }
    std::filesystem::path Container(const char* name) const
    {
        return std::filesystem::path(m_pServices->GetProfile()->GetUserFolder()) / name;
    }
    // The kept copies of a container, oldest first.
    std::vector<std::string> KeptCopies(const std::string& container) const
    {
        std::vector<std::filesystem::path> names;
        for (const auto& entry : std::filesystem::directory_iterator(Container("")))
            if (entry.path().filename().string().rfind(container + "_unreadable_", 0) == 0)
                names.push_back(entry.path());
        std::sort(names.begin(), names.end());
        std::vector<std::string> kept;
        for (const auto& name : names)
            kept.push_back(ReadProfileFile(name));
        return kept;
    }

    tScratchFolder m_Scratch;
    tScratchFolder m_Markers;
    tScopedEnv m_UserData{"XDG_DATA_HOME", m_Scratch.Path().string()};
    tScopedEnv m_Lang{"LANG", "C"};
    tScopedEnv m_Lan{"KELVARAN_LAN", "loopback"};
    MXTestLogInterface m_Log;
    tGHBindingResources m_Bindings;
    std::unique_ptr<GHProjectData_GlobalConfig> m_pConfig;
    std::unique_ptr<MXPlatformServiceLan> m_pServices;
};

TEST_F(ProfileStorageTest, AFirstStartGivesDefaultsSilentlyAndWhatWasSavedComesBackNextRun)
{
    {
        std::unique_ptr<GHProfileStorage> first = Loaded();
        EXPECT_EQ(m_Log.Count(MX_LOG_WARNING, ""), 0);
        ASSERT_NE(first->GetPlayerData(), nullptr);
        ASSERT_NE(first->GetConfigSettings(), nullptr);
        EXPECT_FLOAT_EQ(first->GetPlayerData()->m_fPlayerVersion, GHProfileStorage::kPlayerVersion);
        EXPECT_EQ(first->GetConfigSettings()->GetMusicVolume(), 75u);

        first->GetPlayerData()->m_uiTotalXP = 1234;
        first->GetConfigSettings()->SetMusicVolume(50);
        first->SaveProfile(false);
        EXPECT_FALSE(first->IsSavingDone());
        WaitUntilSaved(*first);
        EXPECT_FALSE(first->HasLastWriteFailed(GHProfileStorage::kSlotSaveGame));
    }
    std::unique_ptr<GHProfileStorage> second = Loaded();
    EXPECT_EQ(second->GetPlayerData()->m_uiTotalXP, 1234u);
    EXPECT_EQ(second->GetConfigSettings()->GetMusicVolume(), 50u);
    EXPECT_EQ(m_Log.Count(MX_LOG_WARNING, ""), 0);
}

TEST_F(ProfileStorageTest, TheCleanProfileMarkerSkipsTheSavedProfileAndLeavesItsFileUntouched)
{
    GHPlayerData saved;
    saved.m_fPlayerVersion = GHProfileStorage::kPlayerVersion;
    saved.m_uiTotalXP = 77;
    const std::string bytes = ProfileBytes(saved);
    WriteProfileFile(Container("savegamev2.dat"), bytes);
    WriteProfileFile(m_Markers / GHProfileStorage::kCleanProfileMarker, "");

    std::unique_ptr<GHProfileStorage> storage = Loaded();
    EXPECT_TRUE(storage->FileExistsBesideExecutable(GHProfileStorage::kCleanProfileMarker));
    EXPECT_FALSE(storage->FileExistsBesideExecutable("forcenotutorial.txt"));
    EXPECT_EQ(storage->GetPlayerData()->m_uiTotalXP, 0u);
    EXPECT_EQ(ReadProfileFile(Container("savegamev2.dat")), bytes);
}

TEST_F(ProfileStorageTest, TheNoTutorialMarkerMarksOnlyAFreshProfileDone)
{
    WriteProfileFile(m_Markers / GHProfileStorage::kNoTutorialMarker, "");
    std::unique_ptr<GHProfileStorage> storage = Loaded();
    EXPECT_TRUE(storage->GetPlayerData()->m_bHasDoneTutorial);
    storage->GetPlayerData()->m_bHasDoneTutorial = false;
    storage->SaveProfile(true);
    WaitUntilSaved(*storage);
    storage.reset();
    EXPECT_FALSE(Loaded()->GetPlayerData()->m_bHasDoneTutorial) << "a saved profile keeps its own flag";
}

TEST_F(ProfileStorageTest, AProfileOfAnEarlierVersionLoadsFreshAsTheCurrentOne)
{
    GHPlayerData old;
    old.m_fPlayerVersion = 1.0f;
    old.m_uiTotalXP = 500;
    WriteProfileFile(Container("savegamev2.dat"), ProfileBytes(old));

    std::unique_ptr<GHProfileStorage> storage = Loaded();
    EXPECT_EQ(storage->GetPlayerData()->m_uiTotalXP, 0u);
    EXPECT_FLOAT_EQ(storage->GetPlayerData()->m_fPlayerVersion, 1.1f);
    // Said, and kept where the next save cannot reach it.
    EXPECT_EQ(
        m_Log.Count("The saved profile is of version 1, older than 1.1: a new profile starts and the old "
                    "one is kept as 'savegamev2_unreadable_"),
        1);
    storage->SaveProfile(true);
    WaitUntilSaved(*storage);
    EXPECT_EQ(KeptCopies("savegamev2"), std::vector<std::string>{ProfileBytes(old)});
}

TEST_F(ProfileStorageTest, ASaveWithMissingRecordsAndShortListsLoadsWhole)
{
    GHPlayerData written;
    written.m_fPlayerVersion = 1.1f;
    written.m_uiTotalXP = 500;
    delete written.m_ppRunData[3];
    written.m_ppRunData[3] = nullptr;
    written.m_ppRunData[1]->m_ulPlayerIndex = 9;
    written.m_ulLeaderPlayerIndex = 4;
    written.m_uiTutorialIndex = UINT32_MAX;
    written.m_bHasProgressSaved = true;
    delete written.m_pUnlockables;
    written.m_pUnlockables = nullptr;
    auto* perks = new GHPlayerCharacterPerks;
    perks->m_strCharacterName = "class_gunner";
    perks->m_auiKillCountPerCategory.resize(2);
    written.m_apCharacterPerks.push_back(perks);
    WriteProfileFile(Container("savegamev2.dat"), ProfileBytes(written));

    std::unique_ptr<GHProfileStorage> storage = Loaded();
    const GHPlayerData& loaded = *storage->GetPlayerData();
    EXPECT_EQ(loaded.m_uiTotalXP, 500u);
    ASSERT_NE(loaded.m_ppRunData[3], nullptr);
    EXPECT_EQ(loaded.m_ppRunData[3]->m_ulPlayerIndex, 3u);
    EXPECT_EQ(loaded.m_ppRunData[1]->m_ulPlayerIndex, 1u);
    EXPECT_EQ(loaded.m_ulLeaderPlayerIndex, 0u);
    EXPECT_EQ(loaded.m_uiTutorialIndex, GHPlayerData::kMaxTutorialIndex)
        << "the next step must not wrap to 0";
    EXPECT_EQ(
        m_Log.Count("Saved tutorial index 4294967295 out of range; every tutorial step counts as unlocked"),
        1);
    EXPECT_FALSE(loaded.m_bHasProgressSaved) << "no run to restore";
    EXPECT_EQ(m_Log.Count("The saved run in progress is missing; the auto-save is dropped"), 1);
    ASSERT_NE(loaded.m_pUnlockables, nullptr);
    EXPECT_EQ(loaded.m_pUnlockables->m_auiKillCountPerCategory.size(), 47u);
    ASSERT_EQ(loaded.m_apCharacterPerks.size(), 1u);
    EXPECT_EQ(loaded.m_apCharacterPerks[0]->m_auiKillCountPerCategory.size(), 47u);
}

TEST_F(ProfileStorageTest, AnUnreadableSaveIsReportedAndKeptBeforeAnySaveCanReplaceIt)
{
    const std::string damaged = "not an archive at all";
    WriteProfileFile(Container("savegamev2.dat"), damaged);

    std::unique_ptr<GHProfileStorage> storage = Loaded();
    EXPECT_EQ(m_Log.Count("Storage error [Savegame] - Corrupt data"), 1);
    EXPECT_EQ(storage->GetPlayerData()->m_uiTotalXP, 0u);
    storage->GetPlayerData()->m_uiTotalXP = 5;
    storage->SaveProfile(true);
    WaitUntilSaved(*storage);
    storage.reset();

    EXPECT_EQ(KeptCopies("savegamev2"), std::vector<std::string>{damaged});
    EXPECT_EQ(Loaded()->GetPlayerData()->m_uiTotalXP, 5u);

    // Each unreadable save is kept beside the earlier ones, the settings too.
    WriteProfileFile(Container("savegamev2.dat"), "damaged again");
    WriteProfileFile(Container("settingsv5.dat"), "damaged settings");
    Loaded().reset();
    MXStandaloneFramework()->GetJobSystem()->WaitForGroups(1u, nullptr, true);
    EXPECT_EQ(KeptCopies("savegamev2"), (std::vector<std::string>{damaged, "damaged again"}));
    EXPECT_EQ(KeptCopies("settingsv5"), std::vector<std::string>{"damaged settings"});
}

TEST_F(ProfileStorageTest, AProfileGivingAnAttributeTwoOwnersIsKeptAsideAndNothingIsFreedTwice)
{
    GHPlayerData written;
    written.m_fPlayerVersion = GHProfileStorage::kPlayerVersion;
    written.m_uiTotalXP = 40;
    auto* weapon = new GHProjectData_EquipmentWeaponInstance;
    weapon->m_pFrame = GHMakeTestItem({GHMakeTestAttribute(ITEMATTRIBUTE_PROJECTILE_EFFECT)});
    weapon->m_pBarrel = GHMakeTestItem({GHMakeTestAttribute(ITEMATTRIBUTE_PROJECTILE_EFFECT)});
    delete written.m_ppRunData[0]->m_pWeapon;
    written.m_ppRunData[0]->m_pWeapon = weapon;
    // The damage: the barrel's attribute is stored as the frame's one.
    MXArray<GHEquipmentAttribute*>& barrel = weapon->m_pBarrel->m_apAttributes[0]->m_apAttributes;
    GHEquipmentAttribute* const own = barrel[0];
    barrel[0] = weapon->m_pFrame->m_apAttributes[0]->m_apAttributes[0];
    const std::string bytes = ProfileBytes(written);
    barrel[0] = own;
    WriteProfileFile(Container("savegamev2.dat"), bytes);

    {
        std::unique_ptr<GHProfileStorage> storage = Loaded();
        EXPECT_EQ(m_Log.Count("would have a second owner"), 1);
        EXPECT_EQ(m_Log.Count("Storage error [Savegame] - Corrupt data"), 1);
        EXPECT_EQ(m_Log.Count("The unreadable profile is kept as 'savegamev2_unreadable_"), 1);
        EXPECT_EQ(storage->GetPlayerData()->m_uiTotalXP, 0u);
        storage->SaveProfile(true);
        WaitUntilSaved(*storage);
    } // the exit: a profile read with a shared attribute would free it twice here

    EXPECT_EQ(KeptCopies("savegamev2"), std::vector<std::string>{bytes});
}

TEST_F(ProfileStorageTest, AFailedSettingsWriteIsReportedAndRememberedAndNoLongerPending)
{
    std::unique_ptr<GHProfileStorage> storage = Loaded();
    // A folder where the file belongs: the rename onto it fails.
    std::filesystem::create_directories(Container("settingsv5.dat"));
    storage->SaveProfile(false);
    WaitUntilSaved(*storage);
    EXPECT_EQ(m_Log.Count("Storage error [Settings] - Is a directory"), 1)
        << "the cause, not 'Unknown error'";
    EXPECT_TRUE(storage->HasLastWriteFailed(GHProfileStorage::kSlotSettings));
    EXPECT_FALSE(storage->HasLastWriteFailed(GHProfileStorage::kSlotSaveGame));

    std::filesystem::remove(Container("settingsv5.dat"));
    storage->SaveProfile(false);
    WaitUntilSaved(*storage);
    EXPECT_FALSE(storage->HasLastWriteFailed(GHProfileStorage::kSlotSettings));
}

TEST_F(ProfileStorageTest, BackToBackSavesLeaveTheNewestProfileAndStayPendingUntilItLands)
{
    std::unique_ptr<GHProfileStorage> storage = Loaded();
    for (uint32_t xp = 1; xp <= 3; ++xp)
    {
        storage->GetPlayerData()->m_uiTotalXP = xp;
        storage->SaveProfile(true);
    }
    // The first write may finish now; the newest is still to land.
    MXStandaloneFramework()->GetJobSystem()->WaitForGroups(1u, nullptr, true);
    storage->Update();
    WaitUntilSaved(*storage);
    storage.reset();
    EXPECT_EQ(Loaded()->GetPlayerData()->m_uiTotalXP, 3u);
}

TEST_F(ProfileStorageTest, WhatTheJobsReadReplacesTheObjectsOnlyWhenTheMainThreadTakesIt)
{
    GHPlayerData saved;
    saved.m_fPlayerVersion = GHProfileStorage::kPlayerVersion;
    saved.m_uiTotalXP = 9;
    WriteProfileFile(Container("savegamev2.dat"), ProfileBytes(saved));

    GHProfileStorage storage(m_Markers.Path().string());
    storage.EnsureObjects();
    GHPlayerData* before = storage.GetPlayerData();
    storage.RequestProfileLoad();
    MXStandaloneFramework()->GetJobSystem()->WaitForGroups(1u, nullptr, true);
    EXPECT_EQ(storage.GetPlayerData(), before);
    EXPECT_FALSE(storage.IsReadDone(GHProfileStorage::kSlotSaveGame));
    storage.Update();
    EXPECT_TRUE(storage.IsReadDone(GHProfileStorage::kSlotSaveGame));
    EXPECT_EQ(storage.GetPlayerData()->m_uiTotalXP, 9u);
}

TEST(ProfileStorageText, EachStorageErrorKindHasItsText)
{
    const struct
    {
        uint32_t m_ulSlot;
        int32_t m_iKind;
        const char* m_szText;
    } cases[] = {
        {1, 1, ""},
        {0, 2, "Storage error [Savegame] - Device removed"},
        {1, 3, "Storage error [Settings] - Corrupt data"},
        {0, 4, "Storage error [Savegame] - Not valid owner of data"},
        {0, 5, "Storage error [Savegame] - Not enough space"},
        {0, 6, "Storage error [Savegame] - Cancelled by user"},
        {0, 7, "Storage error [Savegame] - File already exists"},
        {0, 8, "Storage error [Savegame] - Not implemented"},
        {1, 9, "Storage error [Settings] - Unknown error"},
        {0, 42, "Storage error [Savegame] - Unknown error"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GHProfileStorage::StorageErrorText(c.m_ulSlot, c.m_iKind), c.m_szText) << c.m_iKind;
}
