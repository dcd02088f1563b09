// The game's types at start-up and a profile of realistic size (four runs with full weapons, 200 items,
// 20 weapons, 8 mission statistics of 123 counters, 10 hero records) through the reflection archive,
// against cereal's binary archive of the same data in the same run: the figures that matter are the ratios.
#include "Framework/MXPluginInitContext.h"
#include "IO/MXIOStream_Memory.h"
#include "IO/MXIOStream_MemoryDynamic.h"
#include "JobSystem/MXJobSystem.h"
#include "Platform/MXPlatformLanProfile.h"
#include "Platform/MXPlatformServiceLan.h"
#include "StandaloneFramework.h"
#include "codelib/GHCodeLib_Registration.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "session/GHProfileStorage.h"

#include <benchmark/benchmark.h>
#include <cereal/archives/binary.hpp>
#include <cereal/types/string.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// Writes a presence flag and then the object if there is one, since cereal has no support for raw
// pointers. One function serves both directions: is_loading is a compile-time constant of the
// archive, so each instantiation keeps only its own branch and the flag stays in step between
// write and read.
template <class A, class T> void ProfileBenchOwned(A& archive, T*& object)
{
    if constexpr (A::is_loading::value)
    {
        bool present = false;
        archive(present);
        // The target may already own something: a new GHPlayerData comes with its run objects
        // made. They are freed here before being replaced, so the pointer must be null or come
        // from new. A false flag leaves it null.
        delete object;
        object = present ? new T : nullptr;
        if (present)
            archive(*object);
    }
    else
    {
        const bool present = object != nullptr;
        archive(present);
        if (present)
            archive(*object);
    }
}

// Elements are stored inline behind a 32-bit count. When writing, the count is the array's size;
// when loading, archive(count) overwrites that first value with the stored one.
template <class A, class T> void ProfileBenchValues(A& archive, MXArray<T>& values)
{
    uint32_t count = static_cast<uint32_t>(values.size());
    archive(count);
    // Resizing has to come before the loop, which then reads into the slots just made. Three
    // stored values give count 3, three slots and three reads.
    if constexpr (A::is_loading::value)
        values.resize(count);
    for (T& value : values)
        archive(value);
}

// Same layout as ProfileBenchValues, but each element carries its own presence flag, so null
// entries survive the round trip. Slots added by resize must start out null, because
// ProfileBenchOwned deletes whatever pointer it finds.
template <class A, class T> void ProfileBenchOwnedArray(A& archive, MXArray<T*>& objects)
{
    uint32_t count = static_cast<uint32_t>(objects.size());
    archive(count);
    if constexpr (A::is_loading::value)
        objects.resize(count);
    for (T*& object : objects)
        ProfileBenchOwned(archive, object);
}
} // namespace

// The serialize overloads stay in the global namespace, beside the game's types: cereal finds them
// by argument-dependent lookup, which would not search the unnamed namespace. That lookup happens
// at instantiation, so their order here is free.
template <class A> void serialize(A& archive, GHProjectData_EquipmentAttributeInstance& value)
{
    archive(value.m_fValue);
}
template <class A> void serialize(A& archive, GHProjectData_EquipmentInstance& value)
{
    // The binary archive stores no field names, so the order of these calls is the format. Reading
    // and writing share the function, and a reordered or added field changes both at once.
    archive(value.m_ulTier, value.m_eQuality, value.m_fRandomModifier);
    ProfileBenchOwnedArray(archive, value.m_apAttributes);
    // The name modifiers are strings, not pointers, despite the prefix, and so go through the
    // by-value helper.
    ProfileBenchValues(archive, value.m_apNameModifiers);
}
template <class A> void serialize(A& archive, GHProjectData_EquipmentWeaponInstance& value)
{
    ProfileBenchOwned(archive, value.m_pFrame);
    ProfileBenchOwned(archive, value.m_pEngine);
    ProfileBenchOwned(archive, value.m_pBarrel);
    archive(value.m_bFavorite, value.m_bIsPrimaryWeapon);
}
template <class A> void serialize(A& archive, GHPerkRunData& value)
{
    archive(value.m_strPerkName, value.m_TriggerCount);
}
template <class A> void serialize(A& archive, GHPlayerRunData& value)
{
    ProfileBenchOwned(archive, value.m_pWeapon);
    ProfileBenchOwned(archive, value.m_pSecondaryWeapon);
    // Just the slots listed in kSavedEquipmentSlots are archived; a part in another slot would not
    // come back after a load.
    for (eGHItemType slot : GHPlayerRunData::kSavedEquipmentSlots)
        ProfileBenchOwned(archive, value.m_ppEquippedArmorAndAmmo[slot]);
    ProfileBenchOwned(archive, value.m_pTemporaryWeapon);
    archive(value.m_ulPlayerIndex, value.m_iGold, value.m_iGoldSpent, value.m_fHealth,
            value.m_fSecondWeaponAmmo, value.m_fSecondWeaponHealth, value.m_fSecondWeaponHealthMax,
            value.m_fProcReadiness_RechargePercentage);
    ProfileBenchOwnedArray(archive, value.m_aPerkRunData);
}
template <class A> void serialize(A& archive, GHPlayerInventoryData& value)
{
    for (eGHItemType list : GHPlayerInventoryData::kSavedItemLists)
        ProfileBenchOwnedArray(archive, value.m_apInventoryItems[list]);
    ProfileBenchOwnedArray(archive, value.m_apInventoryWeapons);
    // No count is written for the materials, so the loading object must have as many entries as
    // the one that was written.
    for (uint32_t& material : value.m_ulInventoryMaterial)
        archive(material);
}
// Writes 9 single counters, 10 pickup pairs and one pair per kill category, 29 + 2 *
// KILLCATEGORY_COUNT values in all. The lengths are fixed, so none is stored.
template <class A> void serialize(A& archive, tRuntimeMissionStat& value)
{
    archive(value.m_ulXPCollected, value.m_ulGoldCollected, value.m_ulNumGoldInstancesCollected,
            value.m_ulNumKeysCollected, value.m_ulNumBigKeysCollected, value.m_ulNumGoldInstancesSpent,
            value.m_ulGoldSpent, value.m_fDamageDealt, value.m_fDamageReceived);
    for (uint32_t i = 0; i < 10; ++i)
        archive(value.m_pulPickupsSpawned[i], value.m_pulPickupsCollected[i]);
    for (uint32_t i = 0; i < KILLCATEGORY_COUNT; ++i)
        archive(value.m_pulNumEnemiesSpawned[i], value.m_pulNumEnemiesKilled[i]);
}
template <class A> void serialize(A& archive, GHPlayerUnlockableData& value)
{
    archive(value.m_ulNumRunsSuccess, value.m_ulNumRunsFailed);
    ProfileBenchValues(archive, value.m_abUnlockedUpgradeIsNew);
    ProfileBenchValues(archive, value.m_abUnlockedHeroIsNew);
    ProfileBenchValues(archive, value.m_auiKillCountPerCategory);
    archive(value.m_uiKeysPickedup_Normal, value.m_uiKeysPickedup_Big, value.m_uiHealthPickedup,
            value.m_uiGoldPickedup, value.m_RunningTotal);
    // Each element goes through the tRuntimeMissionStat overload above, as does the single
    // m_RunningTotal.
    ProfileBenchValues(archive, value.m_aMissionStats);
}
template <class A> void serialize(A& archive, GHPlayerCharacterPerks& value)
{
    archive(value.m_strCharacterName, value.m_ulLevel, value.m_ulLevelUnclaimed, value.m_ulCurrentXP);
    ProfileBenchValues(archive, value.m_auiKillCountPerCategory);
}
template <class A> void serialize(A& archive, GHPlayerBossData_BossStat& value)
{
    archive(value.m_strBossName, value.m_bKilled);
}
template <class A> void serialize(A& archive, GHPlayerBossData_Character& value)
{
    archive(value.m_strHeroClassName);
    ProfileBenchOwnedArray(archive, value.m_apBossesData);
}
template <class A> void serialize(A& archive, GHPlayerBossData& value)
{
    ProfileBenchOwnedArray(archive, value.m_apCharactersBossData);
}
template <class A> void serialize(A& archive, GHPlayerData& value)
{
    archive(value.m_iDifficultyMin, value.m_iDifficultyMax, value.m_bHasDoneTutorial,
            value.m_bSkippedTutorial, value.m_uiTotalXP, value.m_uiUnclaimedXP, value.m_uiPlayerLevel,
            value.m_uiXPCheckpoint, value.m_fPlayerVersion, value.m_eOverdriveMode,
            value.m_bCraftingTutorialShown);
    // The number of run slots is fixed, so each slot costs a flag plus its run and no count comes
    // first.
    for (GHPlayerRunData*& run : value.m_ppRunData)
        ProfileBenchOwned(archive, run);
    ProfileBenchOwned(archive, value.m_pInventoryData);
    ProfileBenchOwned(archive, value.m_pUnlockables);
    ProfileBenchOwnedArray(archive, value.m_apCharacterPerks);
    ProfileBenchOwned(archive, value.m_pBossData);
    archive(value.m_ulLeaderPlayerIndex, value.m_bInMultiplayerSession, value.m_ulSessionPlayerIndex,
            value.m_uiNumBoons, value.m_bHasProgressSaved, value.m_iSavedDifficultyMin,
            value.m_iSavedDifficultyMax, value.m_uiSavedRandomSeed, value.m_eAutoSaveMissionStatus,
            value.m_uiSavedGold, value.m_strSavedHeroClass);
    ProfileBenchOwned(archive, value.m_pSavedRundata);
    ProfileBenchValues(archive, value.m_apSavedTreasuryKeys);
    archive(value.m_uiTutorialIndex);
}

namespace
{
// The initialiser of a function-local static runs once per process, so each benchmark can call
// this first and work alone under a filter, while later calls cost just the guard check.
void DeclareGameTypesOnce()
{
    static const bool s_bDone = []
    {
        // Discards stdout for the rest of the process, not just while the types register.
        std::freopen("/dev/null", "w", stdout);
        GHCodeLib_RegisterTypes(MXPluginInitContext{});
        return true;
    }();
    (void)s_bDone;
}

// Everything derives from the seed, so each run archives the same data. Seed 27 gives tier 2,
// modifier 0.9 + 7 * 0.01 = 0.97 and the name "str_mod_27"; the modifier stays between 0.90 and
// 1.09. The caller owns the part and its three attributes.
GHProjectData_EquipmentInstance* BenchPart(uint32_t seed)
{
    auto* part = new GHProjectData_EquipmentInstance;
    part->m_ulTier = seed % 5;
    // The modulo keeps the cast inside the enum, below ITEMQUALITY_COUNT.
    part->m_eQuality = static_cast<eGHItemQuality>(seed % ITEMQUALITY_COUNT);
    part->m_fRandomModifier = 0.9f + static_cast<float>(seed % 20) * 0.01f;
    part->m_apNameModifiers = {"str_mod_" + std::to_string(seed), "str_suffix"};
    for (uint32_t i = 0; i < 3; ++i)
    {
        auto* attribute = new GHProjectData_EquipmentAttributeInstance;
        attribute->m_fValue = static_cast<float>(i) * 0.3f;
        part->m_apAttributes.push_back(attribute);
    }
    return part;
}

// Three neighbouring seeds make the three parts differ in tier and name. The weapon takes
// ownership of them.
GHProjectData_EquipmentWeaponInstance* BenchWeapon(uint32_t seed)
{
    auto* weapon = new GHProjectData_EquipmentWeaponInstance;
    weapon->m_pFrame = BenchPart(seed);
    weapon->m_pEngine = BenchPart(seed + 1);
    weapon->m_pBarrel = BenchPart(seed + 2);
    return weapon;
}

// Builds the data that both archives are measured on, so a change here shifts both sides of the
// ratios. The caller deletes the result.
GHPlayerData* MakeRealisticProfile()
{
    auto* profile = new GHPlayerData;
    for (uint32_t slot = 0; slot < GHPlayerData::kPlayerSlots; ++slot)
    {
        // The profile's constructor has already made the run of each slot, hence the dereference
        // without a check.
        GHPlayerRunData& run = *profile->m_ppRunData[slot];
        run.m_pWeapon = BenchWeapon(slot * 10);
        // The offset of 5 keeps the two weapons' seeds apart: slot 1 uses 10 to 12 for the first
        // and 15 to 17 for the second.
        run.m_pSecondaryWeapon = BenchWeapon(slot * 10 + 5);
        for (eGHItemType armour : GHPlayerRunData::kSavedEquipmentSlots)
            run.m_ppEquippedArmorAndAmmo[armour] = BenchPart(slot + armour);
        for (uint32_t i = 0; i < 5; ++i)
        {
            auto* perk = new GHPerkRunData;
            perk->m_strPerkName = "perk_" + std::to_string(i);
            run.m_aPerkRunData.push_back(perk);
        }
    }
    // The index modulo 4 deals the 200 items out evenly, 50 to each of the first four saved lists,
    // so kSavedItemLists needs at least four entries.
    for (uint32_t i = 0; i < 200; ++i)
        profile->m_pInventoryData->m_apInventoryItems[GHPlayerInventoryData::kSavedItemLists[i % 4]]
            .push_back(BenchPart(i));
    for (uint32_t i = 0; i < 20; ++i)
        profile->m_pInventoryData->m_apInventoryWeapons.push_back(BenchWeapon(i));
    // Fills the statistics the constructor made and adds none; their number is therefore set by
    // GHPlayerUnlockableData.
    for (tRuntimeMissionStat& stat : profile->m_pUnlockables->m_aMissionStats)
        for (uint32_t i = 0; i < KILLCATEGORY_COUNT; ++i)
            stat.m_pulNumEnemiesKilled[i] = i * 3;
    for (uint32_t i = 0; i < 10; ++i)
    {
        auto* perks = new GHPlayerCharacterPerks;
        perks->m_strCharacterName = "hero_" + std::to_string(i);
        perks->m_ulLevel = i;
        profile->m_apCharacterPerks.push_back(perks);
    }
    return profile;
}

void BM_DeclareEveryGameTypeCold(benchmark::State& state)
{
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        // Has to be the process's first call to be worth timing: after an earlier one, just the
        // static's guard check would be measured. Benchmarks run in order of registration, so this
        // one is registered ahead of the others in this file.
        DeclareGameTypesOnce();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
// A declaration runs once per process: the first and only iteration is the start-up cost.
BENCHMARK(BM_DeclareEveryGameTypeCold)
    ->Iterations(1)
    ->Repetitions(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void BM_ProfileArchiveWriteAndRead(benchmark::State& state)
{
    // Done before the type is asked for and outside the loop, so registration does not count
    // towards the round trip.
    DeclareGameTypesOnce();
    GHPlayerData* profile = MakeRealisticProfile();
    MXReflectedDataType* type = GHPlayerData::GetReflectedDataType();
    MXReflectionInterface* reflection = MXReflectionInterface::GetInstance();
    int64_t bytes = 0;
    for (auto _ : state)
    {
        MXIOStream_MemoryDynamic stream;
        reflection->Serialize(&stream, profile, type, nullptr, true);
        bytes = stream.GetSize();
        // The write leaves the position at the end of the stream; reading has to start from the
        // beginning.
        stream.Seek(0);
        // Deserialize gets the address of this pointer and may change it, so each iteration passes
        // a fresh copy and type stays valid for Destroy.
        MXReflectedDataType* expected = type;
        void* loaded = reflection->Deserialize(&stream, &expected, true, false, true);
        // Kept ahead of Destroy, so that whatever the load left pending runs while the object
        // still exists.
        reflection->RunPendingPostLoads();
        benchmark::DoNotOptimize(loaded);
        // The object arrives as a void pointer, on which delete would run no destructor, so its
        // type destroys it. This is timed, as is the delete in the cereal counterpart.
        type->GetObjectConstructor()->Destroy(loaded);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    delete profile;
}
BENCHMARK(BM_ProfileArchiveWriteAndRead)->Unit(benchmark::kMicrosecond);

void BM_ProfileCerealWriteAndRead(benchmark::State& state)
{
    DeclareGameTypesOnce();
    GHPlayerData* profile = MakeRealisticProfile();
    int64_t bytes = 0;
    for (auto _ : state)
    {
        std::stringstream stream;
        {
            // The inner block ends the archive's life before the size is read: cereal guarantees
            // complete output only once the archive is destroyed.
            cereal::BinaryOutputArchive output(stream);
            output(*profile);
        }
        // The stream began empty, so the put position equals the bytes written. Reading has its
        // own position, still at 0, so no seek is needed here.
        bytes = static_cast<int64_t>(stream.tellp());
        auto* loaded = new GHPlayerData;
        {
            cereal::BinaryInputArchive input(stream);
            input(*loaded);
        }
        benchmark::DoNotOptimize(loaded);
        delete loaded;
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    delete profile;
}
BENCHMARK(BM_ProfileCerealWriteAndRead)->Unit(benchmark::kMicrosecond);

// What a save costs the main thread: the profile archived into memory and handed to the storage, whose
// worker writes it (a save while one is in flight replaces the queued bytes).
void BM_ProfileSaveOnTheMainThread(benchmark::State& state)
{
    DeclareGameTypesOnce();
    // A writable array and not a pointer to a literal, because mkdtemp replaces the six X
    // characters in place.
    char folder[] = "/tmp/profile-bench-XXXXXX";
    if (!mkdtemp(folder))
    {
        state.SkipWithError("no scratch folder");
        return;
    }
    // Set before the framework and services start, so that they see the scratch folder when they
    // look up the data directory. The 1 overwrites a value that is already set.
    setenv("XDG_DATA_HOME", folder, 1);
    MXStandaloneFramework();
    int64_t bytes = 0;
    {
        // This block bounds the lifetimes: the storage is destroyed first, then the services, and
        // both are gone before the folder is removed.
        MXPlatformServiceLan services;
        services.Initialize("");
        const std::filesystem::path container =
            std::filesystem::path(services.GetProfile()->GetUserFolder()) / "savegamev2.dat";
        {
            // The realistic profile is what the storage loads.
            GHPlayerData* profile = MakeRealisticProfile();
            // Stamps the file with the version the storage itself declares, which a newly made
            // profile need not carry.
            profile->m_fPlayerVersion = GHProfileStorage::kPlayerVersion;
            MXIOStream_MemoryDynamic stream;
            MXReflectionInterface::GetInstance()->Serialize(
                &stream, profile, GHPlayerData::GetReflectedDataType(), nullptr, true);
            FILE* file = std::fopen(container.c_str(), "wb");
            if (file)
            {
                std::fwrite(stream.GetBuffer(), 1, static_cast<size_t>(stream.GetSize()), file);
                // Closing flushes the buffered bytes, which must happen before the storage opens
                // the file to load it.
                std::fclose(file);
            }
            delete profile;
        }
        GHProfileStorage storage;
        storage.EnsureObjects();
        storage.RequestProfileLoad();
        // The load finishes outside the timed loop, so the iterations measure saving the loaded
        // profile and no waiting for it.
        storage.WaitForProfileLoad();
        for (auto _ : state)
            storage.SaveProfile(true);
        // The last save may still be in flight when the loop ends. Waiting here, untimed, lets the
        // worker finish before the file is measured, the storage destroyed and the folder deleted.
        while (!storage.IsSavingDone())
            MXStandaloneFramework()->GetJobSystem()->WaitForGroups(1u, nullptr, true);
        std::error_code ignored;
        // The error_code overload does not throw; if the file is missing it returns the largest
        // unsigned value, which the cast turns into a counter of -1.
        bytes = static_cast<int64_t>(std::filesystem::file_size(container, ignored));
    }
    std::filesystem::remove_all(folder);
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ProfileSaveOnTheMainThread)->Unit(benchmark::kMillisecond);

// The write alone, beside cereal's write below: what a save costs before the storage takes the bytes.
void BM_ProfileArchiveWrite(benchmark::State& state)
{
    DeclareGameTypesOnce();
    GHPlayerData* profile = MakeRealisticProfile();
    MXReflectedDataType* type = GHPlayerData::GetReflectedDataType();
    MXReflectionInterface* reflection = MXReflectionInterface::GetInstance();
    int64_t bytes = 0;
    for (auto _ : state)
    {
        // A new stream per iteration, so growing its buffer from empty is part of the measured
        // cost, as it is for the stringstream in the cereal version.
        MXIOStream_MemoryDynamic stream;
        reflection->Serialize(&stream, profile, type, nullptr, true);
        bytes = stream.GetSize();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    delete profile;
}
BENCHMARK(BM_ProfileArchiveWrite)->Unit(benchmark::kMillisecond);

void BM_ProfileCerealWrite(benchmark::State& state)
{
    DeclareGameTypesOnce();
    GHPlayerData* profile = MakeRealisticProfile();
    int64_t bytes = 0;
    for (auto _ : state)
    {
        std::stringstream stream;
        {
            cereal::BinaryOutputArchive output(stream);
            output(*profile);
        }
        bytes = static_cast<int64_t>(stream.tellp());
        // Marks the whole stream as used, so the compiler cannot drop the writes into it.
        benchmark::DoNotOptimize(stream);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    delete profile;
}
BENCHMARK(BM_ProfileCerealWrite)->Unit(benchmark::kMillisecond);
} // namespace
