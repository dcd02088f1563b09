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

#include "playerdata/GHPlayerDataTypes.h"
#include "projectdata/GHHeroClass.h"
#include "projectdata/GHProjectData_GlobalConfig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

namespace
{
// Reads in binary so that the bytes can be compared exactly. A file that cannot be opened gives an
// empty string, not an error.
std::string ReadProfileFile(const std::filesystem::path& path)
{
    std::ifstream input(path, std::ios::binary);
    std::stringstream text;
    text << input.rdbuf();
    return text.str();
}

// Replaces whatever the file held. The bytes go in as given, so a test can plant a damaged
// container, a bare archive or an empty marker file.
void WriteProfileFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream output(path, std::ios::binary);
    output << bytes;
}

// Gives the bare archive, without the header that the storage puts before it when it saves.
// Planted as a container it takes the path for files without the magic, which the storage still
// reads.
std::string ProfileBytes(const GHPlayerData& profile)
{
    MXIOStream_MemoryDynamic stream;
    MXReflectionInterface::GetInstance()->Serialize(&stream, &profile, GHPlayerData::GetReflectedDataType(),
                                                    nullptr, true);
    return std::string(reinterpret_cast<const char*>(stream.GetBuffer()),
                       static_cast<size_t>(stream.GetSize()));
}

// Asks again after every round of jobs, because one round may not be enough: with several saves in
// a row, the first round can land an older profile while the newest is still pending. A write that
// stayed pending after failing would keep this loop from ending, so returning is itself part of
// what the tests check.
void WaitUntilSaved(GHProfileStorage& storage)
{
    while (!storage.IsSavingDone())
        MXStandaloneFramework()->GetJobSystem()->WaitForGroups(1u, nullptr, true);
}
} // namespace

// Gives each test a user folder and a marker folder of its own, and a log whose messages can be
// counted. A program start is played by a new GHProfileStorage; since separate storages share
// nothing but the files, a second one shows what really reached the disk.
class ProfileStorageTest : public testing::Test
{
public:
    // The members, and with them the environment variables, are in place before this runs, so the
    // platform service starts with the scratch folder as the user's data folder.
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
        // Storage jobs may still be queued when a test ends; they are finished before the service
        // whose folder they use goes away.
        MXStandaloneFramework()->GetJobSystem()->WaitForGroups(1u, nullptr, true);
        m_pServices.reset();
        m_pConfig.reset();
    }
    // Plays one start up to the point where the profile is in use. The default objects are made
    // before the read is requested, so there is something to fall back on when the read finds no
    // file or refuses it. The caller owns the storage, and destroying it ends that run.
    std::unique_ptr<GHProfileStorage> Loaded()
    {
        auto storage = std::make_unique<GHProfileStorage>(m_Markers.Path().string());
        storage->EnsureObjects();
        storage->RequestProfileLoad();
        storage->WaitForProfileLoad();
        return storage;
    }
    // An empty name gives the user folder itself, which the tests use to list or clear it.
    std::filesystem::path Container(const char* name) const
    {
        return std::filesystem::path(m_pServices->GetProfile()->GetUserFolder()) / name;
    }
    // The kept copies of a container, oldest first.
    std::vector<std::string> KeptCopies(const std::string& container) const
    {
        std::vector<std::filesystem::path> names;
        // The search is limited to position 0, so it accepts only names that begin with the
        // prefix. The container itself and the copies of the other container are left out.
        for (const auto& entry : std::filesystem::directory_iterator(Container("")))
            if (entry.path().filename().string().rfind(container + "_unreadable_", 0) == 0)
                names.push_back(entry.path());
        // A directory is listed in no particular order. Sorting by name gives the order of age as
        // long as the part after the prefix grows from copy to copy.
        std::sort(names.begin(), names.end());
        std::vector<std::string> kept;
        for (const auto& name : names)
            kept.push_back(ReadProfileFile(name));
        return kept;
    }

    // Must be declared before m_UserData, whose initializer takes its path.
    tScratchFolder m_Scratch;
    // Passed to the storage as the folder of the executable, where it looks for the marker files.
    // It is separate from the user folder, so markers and saves cannot be confused.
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
        // With false the save covers the settings as well as the profile; the second run reads
        // back both changes.
        first->SaveProfile(false);
        // The call only starts the save. It stays pending until the write has been done by a job
        // and its result taken.
        EXPECT_FALSE(first->IsSavingDone());
        WaitUntilSaved(*first);
        EXPECT_FALSE(first->HasLastWriteFailed(GHProfileStorage::kSlotSaveGame));
    }
    // The first storage is gone by now, so 1234 and 50 can come only from the files.
    std::unique_ptr<GHProfileStorage> second = Loaded();
    EXPECT_EQ(second->GetPlayerData()->m_uiTotalXP, 1234u);
    EXPECT_EQ(second->GetConfigSettings()->GetMusicVolume(), 50u);
    EXPECT_EQ(m_Log.Count(MX_LOG_WARNING, ""), 0);
}

TEST_F(ProfileStorageTest, TheCleanProfileMarkerSkipsTheSavedProfileAndLeavesItsFileUntouched)
{
    GHPlayerData saved;
    // With the current version the file would load normally, so the 0 experience below is due to
    // the marker and not to a refused profile.
    saved.m_fPlayerVersion = GHProfileStorage::kPlayerVersion;
    saved.m_uiTotalXP = 77;
    const std::string bytes = ProfileBytes(saved);
    WriteProfileFile(Container("savegamev2.dat"), bytes);
    // The marker works by being there; the file is empty.
    WriteProfileFile(m_Markers / GHProfileStorage::kCleanProfileMarker, "");

    std::unique_ptr<GHProfileStorage> storage = Loaded();
    EXPECT_TRUE(storage->FileExistsBesideExecutable(GHProfileStorage::kCleanProfileMarker));
    EXPECT_FALSE(storage->FileExistsBesideExecutable("forcenotutorial.txt"));
    EXPECT_EQ(storage->GetPlayerData()->m_uiTotalXP, 0u);
    // Comparing all bytes shows that skipping the profile neither rewrote nor moved its container.
    EXPECT_EQ(ReadProfileFile(Container("savegamev2.dat")), bytes);
}

TEST_F(ProfileStorageTest, TheNoTutorialMarkerMarksOnlyAFreshProfileDone)
{
    WriteProfileFile(m_Markers / GHProfileStorage::kNoTutorialMarker, "");
    std::unique_ptr<GHProfileStorage> storage = Loaded();
    EXPECT_TRUE(storage->GetPlayerData()->m_bHasDoneTutorial);
    // The marker file is still in place at the next start. The flag is saved as false, so if the
    // marker applied to loaded profiles too, the last check would read true.
    storage->GetPlayerData()->m_bHasDoneTutorial = false;
    storage->SaveProfile(true);
    WaitUntilSaved(*storage);
    storage.reset();
    EXPECT_FALSE(Loaded()->GetPlayerData()->m_bHasDoneTutorial) << "a saved profile keeps its own flag";
}

TEST_F(ProfileStorageTest, AProfileOfAnEarlierVersionLoadsFreshAsTheCurrentOne)
{
    GHPlayerData old;
    // 1.0 is below the current 1.1, so the profile is refused for its age although the archive
    // itself is readable.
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
    // The save has replaced the container by now, and the copy still holds the old profile byte
    // for byte.
    EXPECT_EQ(KeptCopies("savegamev2"), std::vector<std::string>{ProfileBytes(old)});
}

// A profile's reference to a record the data no longer has reads as null and is dropped by the repair after
// the load, which moves the entries behind it; a profile refused for its version is freed at once. A later
// resolve must touch neither (the kept class must stay, and AddressSanitizer sees a write into the freed
// one).
TEST_F(ProfileStorageTest, AReferenceToARecordTheDataNoLongerHasIsNotResolvedLaterIntoTheReadProfile)
{
    // Lives through all rounds, so the reference to it can be resolved in each load.
    GHProjectData_HeroClass kept;
    kept.m_strName = "class_kept";
    // The current version is accepted and repaired, 1.0 is refused as too old and 9.0 as too new.
    // The two refusals free the profile that was read, the first case keeps it.
    for (const float version : {GHProfileStorage::kPlayerVersion, 1.0f, 9.0f})
    {
        SCOPED_TRACE(version);
        {
            // This class is destroyed at the end of the block, before the load, so the name stored
            // for it finds no record.
            GHProjectData_HeroClass gone;
            gone.m_strName = "class_gone";
            GHPlayerData written;
            written.m_fPlayerVersion = version;
            // The order matters. The lost class takes entry 0 and the kept one entry 1; once the
            // repair drops the null, the kept class moves to entry 0, exactly where a late resolve
            // of the lost reference would write.
            written.m_pUnlockables->UnlockHeroClass(&gone);
            written.m_pUnlockables->UnlockHeroClass(&kept);
            WriteProfileFile(Container("savegamev2.dat"), ProfileBytes(written));
        }
        std::unique_ptr<GHProfileStorage> storage = Loaded();
        // Plays the later resolve. If the load had left a reference pending, this would overwrite
        // the kept class or write into the freed profile.
        MXReflectionInterface::GetInstance()->ResolvePendingXRefs(false);
        const MXArray<GHProjectData_HeroClass*>& classes =
            storage->GetPlayerData()->m_pUnlockables->m_apHeroClasses;
        if (version == GHProfileStorage::kPlayerVersion)
            EXPECT_EQ(std::vector<GHProjectData_HeroClass*>(classes.begin(), classes.end()),
                      std::vector<GHProjectData_HeroClass*>{&kept});
        else
            EXPECT_TRUE(classes.empty());
        storage.reset();
        // The next version must not meet this round's container or kept copies. The folder itself
        // is removed too and has to be made again, since writing a file does not create its
        // folder.
        std::filesystem::remove_all(Container(""));
        std::filesystem::create_directories(Container(""));
    }
}

TEST_F(ProfileStorageTest, ASaveWithMissingRecordsAndShortListsLoadsWhole)
{
    GHPlayerData written;
    written.m_fPlayerVersion = 1.1f;
    written.m_uiTotalXP = 500;
    // The record is freed before its pointer is cleared, so the archive stores a null in slot 3
    // and nothing leaks.
    delete written.m_ppRunData[3];
    written.m_ppRunData[3] = nullptr;
    written.m_ppRunData[1]->m_ulPlayerIndex = 9;
    written.m_ulLeaderPlayerIndex = 4;
    // One step past this value would wrap to 0 and begin the tutorial again, so the load has to
    // bring it down to the maximum.
    written.m_uiTutorialIndex = UINT32_MAX;
    // The flag promises a saved run, but none is attached; the two have to agree after the load.
    written.m_bHasProgressSaved = true;
    delete written.m_pUnlockables;
    written.m_pUnlockables = nullptr;
    auto* perks = new GHPlayerCharacterPerks;
    perks->m_strCharacterName = "class_gunner";
    // Two counters stand for a save from a time with fewer kill categories; the load has to extend
    // the list to 47, or an index such as 46 would lie outside it.
    perks->m_auiKillCountPerCategory.resize(2);
    written.m_apCharacterPerks.push_back(perks);
    WriteProfileFile(Container("savegamev2.dat"), ProfileBytes(written));

    std::unique_ptr<GHProfileStorage> storage = Loaded();
    const GHPlayerData& loaded = *storage->GetPlayerData();
    // The experience survives, which tells a repaired profile from a new one put in its place.
    EXPECT_EQ(loaded.m_uiTotalXP, 500u);
    ASSERT_NE(loaded.m_ppRunData[3], nullptr);
    // A run created for an empty slot gets that slot's index, and the stored 9 in slot 1 is
    // corrected to 1 in the same way.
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
    // This save overwrites the damaged container, so the copy found below must have been made
    // without relying on that file staying as it was.
    storage->SaveProfile(true);
    WaitUntilSaved(*storage);
    storage.reset();

    EXPECT_EQ(KeptCopies("savegamev2"), std::vector<std::string>{damaged});
    EXPECT_EQ(Loaded()->GetPlayerData()->m_uiTotalXP, 5u);

    // Each unreadable save is kept beside the earlier ones, the settings too.
    WriteProfileFile(Container("savegamev2.dat"), "damaged again");
    WriteProfileFile(Container("settingsv5.dat"), "damaged settings");
    // A start that ends at once. The read has been taken by then, but the copies are written by
    // jobs, so the wait after it is needed before the folder is looked at.
    Loaded().reset();
    MXStandaloneFramework()->GetJobSystem()->WaitForGroups(1u, nullptr, true);
    // The earlier copy is still there and comes first; a second damage does not replace the first.
    EXPECT_EQ(KeptCopies("savegamev2"), (std::vector<std::string>{damaged, "damaged again"}));
    EXPECT_EQ(KeptCopies("settingsv5"), std::vector<std::string>{"damaged settings"});
}

TEST_F(ProfileStorageTest, AProfileGivingAnAttributeTwoOwnersIsKeptAsideAndNothingIsFreedTwice)
{
    GHPlayerData written;
    written.m_fPlayerVersion = GHProfileStorage::kPlayerVersion;
    written.m_uiTotalXP = 40;
    auto* weapon = new GHProjectData_EquipmentWeaponInstance;
    // Frame and barrel each get an attribute with one inner attribute of their own, so that every
    // object has one owner before the damage is made.
    weapon->m_pFrame = GHMakeTestItem({GHMakeTestAttribute(ITEMATTRIBUTE_PROJECTILE_EFFECT)});
    weapon->m_pBarrel = GHMakeTestItem({GHMakeTestAttribute(ITEMATTRIBUTE_PROJECTILE_EFFECT)});
    // The run may already have a weapon, which would leak if the pointer were just replaced;
    // deleting a null pointer does nothing.
    delete written.m_ppRunData[0]->m_pWeapon;
    written.m_ppRunData[0]->m_pWeapon = weapon;
    // The damage: the barrel's attribute is stored as the frame's one.
    MXArray<GHEquipmentAttribute*>& barrel = weapon->m_pBarrel->m_apAttributes[0]->m_apAttributes;
    // Remembers the barrel's own attribute. While the list points at the frame's one, nothing else
    // refers to it.
    GHEquipmentAttribute* const own = barrel[0];
    barrel[0] = weapon->m_pFrame->m_apAttributes[0]->m_apAttributes[0];
    const std::string bytes = ProfileBytes(written);
    // The sharing lasts only while the bytes are made. Put back, each attribute is freed once when
    // the written profile is destroyed, and the barrel's own is not lost.
    barrel[0] = own;
    WriteProfileFile(Container("savegamev2.dat"), bytes);

    {
        std::unique_ptr<GHProfileStorage> storage = Loaded();
        // The second owner is found while the archive is read, and the whole profile is then
        // treated as corrupt: default values are used and the file is kept aside.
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
    // Failures are remembered for each slot separately, so the profile, written by the same save,
    // does not count as failed.
    EXPECT_TRUE(storage->HasLastWriteFailed(GHProfileStorage::kSlotSettings));
    EXPECT_FALSE(storage->HasLastWriteFailed(GHProfileStorage::kSlotSaveGame));

    // Removes the obstacle; this call deletes a folder only when it is empty.
    std::filesystem::remove(Container("settingsv5.dat"));
    storage->SaveProfile(false);
    WaitUntilSaved(*storage);
    // A write that succeeds clears the failure remembered from the one before.
    EXPECT_FALSE(storage->HasLastWriteFailed(GHProfileStorage::kSlotSettings));
}

TEST_F(ProfileStorageTest, BackToBackSavesLeaveTheNewestProfileAndStayPendingUntilItLands)
{
    std::unique_ptr<GHProfileStorage> storage = Loaded();
    // Three saves without a wait between them, with experience 1, 2 and 3. The later ones are
    // requested while an earlier write may still be under way, and the newest has to win.
    for (uint32_t xp = 1; xp <= 3; ++xp)
    {
        storage->GetPlayerData()->m_uiTotalXP = xp;
        storage->SaveProfile(true);
    }
    // The first write may finish now; the newest is still to land.
    MXStandaloneFramework()->GetJobSystem()->WaitForGroups(1u, nullptr, true);
    // Takes the result of the finished write, which lets a save that was held back go on.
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

    // The storage is built by hand here because Loaded() would also wait for the load and take it,
    // hiding the moment between the two.
    GHProfileStorage storage(m_Markers.Path().string());
    storage.EnsureObjects();
    // Kept only to compare addresses; once Update() has put the read profile in place, this
    // pointer must not be followed.
    GHPlayerData* before = storage.GetPlayerData();
    storage.RequestProfileLoad();
    // After this the job has read the file, yet the storage still shows the old object and reports
    // the slot as not read. Code on the main thread can therefore use the profile until its next
    // Update() without it changing underneath.
    MXStandaloneFramework()->GetJobSystem()->WaitForGroups(1u, nullptr, true);
    EXPECT_EQ(storage.GetPlayerData(), before);
    EXPECT_FALSE(storage.IsReadDone(GHProfileStorage::kSlotSaveGame));
    storage.Update();
    EXPECT_TRUE(storage.IsReadDone(GHProfileStorage::kSlotSaveGame));
    EXPECT_EQ(storage.GetPlayerData()->m_uiTotalXP, 9u);
}

TEST(ProfileStorageText, EachStorageErrorKindHasItsText)
{
    // Slot 0 is named Savegame and slot 1 Settings. Kind 1 gives no text at all, and a number
    // outside the known kinds, such as 42, falls back to the same text as 9.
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

// Refused containers: each damage is kept once, the damaged container is replaced by what the game holds,
// the player is told once, and a newer container is never written over.
class ProfileStorageRefusalTest : public ProfileStorageTest
{
public:
    // A container as this build writes it, with the profile's experience set.
    std::string SavedProfile(uint32_t xp)
    {
        // Goes through a real start and save, so unlike ProfileBytes() the result has the
        // container header. The file stays in the folder; callers run StartCase() before they
        // plant their own.
        std::unique_ptr<GHProfileStorage> storage = Loaded();
        storage->GetPlayerData()->m_uiTotalXP = xp;
        storage->SaveProfile(true);
        WaitUntilSaved(*storage);
        storage.reset();
        return ReadProfileFile(Container("savegamev2.dat"));
    }
    // Each case starts from a folder without profile files and a clean log.
    void StartCase()
    {
        // The paths are collected first and removed afterwards, because a directory listing need
        // not stay accurate while entries are being deleted. The prefix covers the container and
        // its kept copies; the settings stay.
        std::vector<std::filesystem::path> saves;
        for (const auto& entry : std::filesystem::directory_iterator(Container("")))
            if (entry.path().filename().string().rfind("savegamev2", 0) == 0)
                saves.push_back(entry.path());
        for (const auto& path : saves)
            std::filesystem::remove(path);
        // Messages can come from the job threads, so the list is cleared under its lock. Emptying
        // it lets each case expect a count of exactly one.
        std::lock_guard lock(m_Log.m_Lock);
        m_Log.m_aMessages.clear();
    }
};

// The header takes 16 bytes: the magic at 0, the version at 4, the archive's length at 8 and its
// checksum at 12, each number with its lowest byte first. The archive follows at 16, so three
// bytes of archive make a container of 19.
TEST(ProfileStorageContainer, TheHeaderCarriesMagicVersionLengthAndTheArchiveChecksum)
{
    const uint8_t archive[] = {'a', 'b', 'c'};
    // CRC-32 of "abc" is 0x352441C2.
    const std::vector<uint8_t> golden = {'K', 'V', 'S',  'V',  1,    0,    0,   0,   3,  0,
                                         0,   0,   0xC2, 0x41, 0x24, 0x35, 'a', 'b', 'c'};
    EXPECT_EQ(GHProfileStorage::WrapContainer(archive, sizeof(archive)), golden);

    // Every case starts from the golden bytes and differs in one place. A cut to 18 loses the last
    // archive byte and a cut to 10 ends inside the header. A changed magic is not called damage:
    // the file then counts as one from before the header existed.
    const struct
    {
        const char* m_szWhat;
        size_t m_ulAt; // the byte changed, or the length cut to when m_bCut
        bool m_bCut;
        GHProfileStorage::eUnwrap m_eExpected;
    } cases[] = {
        {"whole", 0, false, GHProfileStorage::eUnwrap::OK},
        {"archive byte", 17, false, GHProfileStorage::eUnwrap::CORRUPT},
        {"checksum byte", 13, false, GHProfileStorage::eUnwrap::CORRUPT},
        {"length byte", 8, false, GHProfileStorage::eUnwrap::CORRUPT},
        {"version 2", 4, false, GHProfileStorage::eUnwrap::NEWER},
        {"cut archive", 18, true, GHProfileStorage::eUnwrap::CORRUPT},
        {"cut header", 10, true, GHProfileStorage::eUnwrap::CORRUPT},
        {"magic changed", 0, false, GHProfileStorage::eUnwrap::LEGACY},
    };
    for (const auto& c : cases)
    {
        // A fresh copy for each case, so the changes do not add up.
        std::vector<uint8_t> bytes = golden;
        if (c.m_bCut)
            bytes.resize(c.m_ulAt);
        else if (std::string(c.m_szWhat) == "version 2")
            bytes[4] = 2;
        else if (std::string(c.m_szWhat) != "whole")
            bytes[c.m_ulAt] ^= 0x01;
        // Starts from values that cannot be right, so the check for 16 and 3 passes only if the
        // call set both.
        size_t offset = 99;
        size_t size = 99;
        EXPECT_EQ(GHProfileStorage::UnwrapContainer(bytes, offset, size), c.m_eExpected) << c.m_szWhat;
        if (c.m_eExpected == GHProfileStorage::eUnwrap::OK)
        {
            EXPECT_TRUE(offset == 16 && size == 3) << c.m_szWhat;
        }
    }
}

TEST_F(ProfileStorageRefusalTest, ADamagedSettingsContainerIsKeptOnceReplacedByDefaultsAndToldOnce)
{
    const std::string damaged = "damaged settings";
    WriteProfileFile(Container("settingsv5.dat"), damaged);
    {
        std::unique_ptr<GHProfileStorage> storage = Loaded();
        EXPECT_EQ(m_Log.Count("Storage error [Settings] - Corrupt data"), 1);
        // The player is told after the copy has landed, so the copy's job has to finish before the
        // notice is asked for.
        MXStandaloneFramework()->GetJobSystem()->WaitForGroups(1u, nullptr, true);
        EXPECT_EQ(storage->TakePlayerNotice(), "str_error_settings_set_aside");
        // Taking the notice also clears it; a second call in the same run gets nothing.
        EXPECT_EQ(storage->TakePlayerNotice(), "");
    }
    EXPECT_NE(ReadProfileFile(Container("settingsv5.dat")), damaged) << "the defaults replace it";

    // The next starts read the defaults without a word and keep nothing more.
    for (int start = 0; start < 2; ++start)
    {
        std::unique_ptr<GHProfileStorage> storage = Loaded();
        EXPECT_EQ(storage->TakePlayerNotice(), "");
    }
    // The log runs through the whole test, so a count still at one means that the later starts
    // found nothing to complain about.
    EXPECT_EQ(m_Log.Count("Storage error [Settings] - Corrupt data"), 1);
    EXPECT_EQ(KeptCopies("settingsv5"), std::vector<std::string>{damaged});

    // The same bytes again: known, not kept a second time, and the player was told already.
    WriteProfileFile(Container("settingsv5.dat"), damaged);
    {
        std::unique_ptr<GHProfileStorage> storage = Loaded();
        // The damage is recognised by comparing it with the copy already kept, and not by anything
        // remembered in memory, since each start has a new storage.
        EXPECT_EQ(m_Log.Count("(the same bytes, kept before)"), 1);
        EXPECT_EQ(storage->TakePlayerNotice(), "");
    }
    EXPECT_EQ(KeptCopies("settingsv5"), std::vector<std::string>{damaged});
    // Although nothing new is kept, the damaged container is replaced again; otherwise every later
    // start would find it.
    EXPECT_NE(ReadProfileFile(Container("settingsv5.dat")), damaged);
}

TEST_F(ProfileStorageRefusalTest, ADamagedProfileIsKeptOnceAndNotFoundAgainAtTheNextStart)
{
    WriteProfileFile(Container("savegamev2.dat"), "not a profile");
    {
        std::unique_ptr<GHProfileStorage> storage = Loaded();
        // Told once the copy has landed.
        MXStandaloneFramework()->GetJobSystem()->WaitForGroups(1u, nullptr, true);
        EXPECT_EQ(storage->TakePlayerNotice(), "str_error_progress_set_aside");
    }
    // Two more starts. They read the container that the first one wrote in place of the damaged
    // one, so neither the error count nor the list of copies grows.
    Loaded().reset();
    Loaded().reset();
    EXPECT_EQ(m_Log.Count("Storage error [Savegame] - Corrupt data"), 1);
    EXPECT_EQ(KeptCopies("savegamev2"), std::vector<std::string>{"not a profile"});
}

TEST_F(ProfileStorageRefusalTest, ASavedProfileDamagedAnywhereIsRefusedByItsChecksumAndKept)
{
    const std::string saved = SavedProfile(700);
    // Makes sure the container is long enough for every change and cut below to fall inside it.
    ASSERT_GT(saved.size(), 64u);
    // The name is searched for in the whole container, so the position found can be used directly
    // to change its first letter.
    const size_t name = saved.find("m_uiTotalXP");
    ASSERT_NE(name, std::string::npos) << "the archive stores its member names";
    // The damages are one letter in the middle, one flipped bit in the last byte, one byte missing
    // at the end, and a file of 10 bytes that breaks off within the 16 bytes of the header.
    const struct
    {
        const char* m_szWhat;
        std::string m_strBytes;
    } cases[] = {
        // Only a stored member name: the archive alone would read it and drop the member.
        {"member name", saved.substr(0, name) + 'n' + saved.substr(name + 1)},
        {"last byte", saved.substr(0, saved.size() - 1) + static_cast<char>(saved.back() ^ 0x40)},
        {"cut by one", saved.substr(0, saved.size() - 1)},
        {"cut in the header", saved.substr(0, 10)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_szWhat);
        // Clears the container and the copy of the case before; with the same damage already kept,
        // or a second copy in the folder, the counts below would be off.
        StartCase();
        WriteProfileFile(Container("savegamev2.dat"), c.m_strBytes);
        {
            std::unique_ptr<GHProfileStorage> storage = Loaded();
            EXPECT_EQ(m_Log.Count("Storage error [Savegame] - Corrupt data"), 1);
            EXPECT_EQ(storage->GetPlayerData()->m_uiTotalXP, 0u);
        }
        // The copy has to match the damaged bytes, not a repaired or shortened form of them.
        EXPECT_EQ(KeptCopies("savegamev2"), std::vector<std::string>{c.m_strBytes});
    }
}

TEST_F(ProfileStorageRefusalTest, ANewerContainerOrProfileIsKeptAndNeverWrittenOverOlder)
{
    const std::string saved = SavedProfile(900);
    std::string newerContainer = saved;
    // Byte 4 is the lowest byte of the container's version, so this turns version 1 into 2 and
    // leaves everything else as saved.
    newerContainer[4] = 2;
    GHPlayerData newerProfile;
    // Here the profile inside is the newer part: 1.2 against 1.1, stored as a bare archive. Both
    // ways of being newer have to end in the same refusal.
    newerProfile.m_fPlayerVersion = 1.2f;
    newerProfile.m_uiTotalXP = 900;
    const struct
    {
        const char* m_szWhat;
        std::string m_strBytes;
    } cases[] = {
        {"container version", newerContainer},
        {"profile version", ProfileBytes(newerProfile)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_szWhat);
        StartCase();
        WriteProfileFile(Container("savegamev2.dat"), c.m_strBytes);
        // The second start finds the same file, because the first was not allowed to replace it,
        // and has to refuse it again without keeping another copy.
        for (int start = 0; start < 2; ++start)
        {
            std::unique_ptr<GHProfileStorage> storage = Loaded();
            EXPECT_EQ(storage->GetPlayerData()->m_uiTotalXP, 0u);
            EXPECT_TRUE(storage->AreWritesRefused(GHProfileStorage::kSlotSaveGame));
            // A value that would be seen in the file if the save went through.
            storage->GetPlayerData()->m_uiTotalXP = 5;
            storage->SaveProfile(false);
            // Comes back although the profile is not written: a refused save must not count as
            // pending.
            WaitUntilSaved(*storage);
            // Unlike the notice about a damaged file, this one appears at each start, as the
            // progress of each such run is not saved.
            EXPECT_EQ(storage->TakePlayerNotice(), "str_error_saves_newer");
        }
        EXPECT_EQ(ReadProfileFile(Container("savegamev2.dat")), c.m_strBytes);
        EXPECT_EQ(KeptCopies("savegamev2"), std::vector<std::string>{c.m_strBytes});
        // Once for each of the two starts.
        EXPECT_EQ(m_Log.Count("this run does not write over it"), 2);
        EXPECT_FALSE(Loaded()->AreWritesRefused(GHProfileStorage::kSlotSettings)) << "the settings are saved";
    }
}

namespace
{
// Holds the storage's worker until released, so that a read queued behind it gets no answer meanwhile.
class tHeldStorageWorker final : public MXJob
{
public:
    const char* GetName() const override { return "tHeldStorageWorker"; }
    // Reports that it has the worker before it begins to wait, so the test can tell a running job
    // from a queued one. It ends only when released; a test that forgot to do so would hang in the
    // final wait for the jobs.
    void Run() override
    {
        m_bRunning = true;
        while (!m_bReleased)
            std::this_thread::yield();
    }
    // Both flags are written on one thread and read on another, hence atomic.
    std::atomic<bool> m_bRunning{false};
    std::atomic<bool> m_bReleased{false};
};
} // namespace

// A storage that does not answer holds the start-up only until the wait's limit: both containers keep
// their defaults for the run, a save does not write over what is stored, and the answers that come late
// change nothing; the next run reads what was stored.
TEST_F(ProfileStorageTest, AStorageThatDoesNotAnswerIsGivenUpAtTheLimitAndItsLateAnswerDropped)
{
    {
        std::unique_ptr<GHProfileStorage> first = Loaded();
        first->GetPlayerData()->m_uiTotalXP = 1234;
        first->SaveProfile(false);
        WaitUntilSaved(*first);
    }
    MXJobSystem* jobs = MXStandaloneFramework()->GetJobSystem();
    // The reference keeps the job alive while the test reads and sets its flags, whatever the job
    // system does with its own.
    const MXRefPtr<tHeldStorageWorker> held(new tHeldStorageWorker);
    held->SetThreadHint(6); // the storage's worker
    held->SetJobGroupId(MXJobSystem::kDefaultGroup);
    jobs->AddJob(held.get(), true);
    // The read may be requested only once the worker is really occupied; otherwise it could run
    // first and be answered in time.
    while (!held->m_bRunning)
        std::this_thread::yield();

    auto storage = std::make_unique<GHProfileStorage>(m_Markers.Path().string());
    storage->EnsureObjects();
    storage->RequestProfileLoad();
    // The worker is still held, so this wait can end only through its limit.
    storage->WaitForProfileLoad(0.05f);
    // Giving up counts as done for both containers, so a start that waits for them can go on.
    EXPECT_TRUE(storage->IsReadDone(GHProfileStorage::kSlotSaveGame));
    EXPECT_TRUE(storage->IsReadDone(GHProfileStorage::kSlotSettings));
    EXPECT_EQ(m_Log.Count(MX_LOG_WARNING, "did not load within"), 2);
    ASSERT_NE(storage->GetPlayerData(), nullptr);
    EXPECT_EQ(storage->GetPlayerData()->m_uiTotalXP, 0u) << "the defaults";
    storage->GetPlayerData()->m_uiTotalXP = 5;
    // At this point the run has never seen the stored profile. Writing 5 over it would destroy
    // progress, so this save has to leave the file alone.
    storage->SaveProfile(false);

    held->m_bReleased = true;
    // With the worker free, the two delayed reads finish here, and the Update() after it is where
    // their results are received and thrown away.
    jobs->WaitForGroups(1u, nullptr, true);
    storage->Update();
    EXPECT_EQ(storage->GetPlayerData()->m_uiTotalXP, 5u) << "the late answer replaced nothing";
    EXPECT_EQ(m_Log.Count(MX_LOG_WARNING, "came after the wait"), 2);
    storage.reset();
    // Reading 1234 rules out both mistakes: a 5 would mean the save was written after all, a 0
    // that the stored profile was lost or replaced by the defaults.
    EXPECT_EQ(Loaded()->GetPlayerData()->m_uiTotalXP, 1234u) << "what was stored is still there";
}
