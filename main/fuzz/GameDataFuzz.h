// The fuzz targets of the game's own data files: the bytes stand for one built data file as the resource
// system loads it into the running game. The mission's level is assembled from the data, the game's own
// check decides whether it can be played, the hero is spawned, the world runs for some frames, its mobs
// are killed so that their loot drops, and the world runs on before it is torn down; the file's own bytes
// are loaded back after every input. The data either plays or is refused with a warning: nothing crashes,
// reads out of bounds, leaks or stops the program.
//
// The engine boots once per process on the build's game folder, offscreen, with a user folder of its own;
// it works in the game's data folder, so the corpus folders are given as absolute paths.
#pragma once

#include "Framework/MXFramework.h"
#include "Framework/MXTime.h"
#include "Reflection/MXReflectionInterface.h"
#include "ResourceSystem/MXResource.h"
#include "SampleEngine.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_GenericMob.h"
#include "gamestates/GHUnbuiltWorld.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "process/MXGameLogicInterface.h"
#include "session/GHGameSession.h"
#include "world/MXWorld.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

struct tGameDataFile
{
    const char* m_szType;     // the resource type's short name
    const char* m_szName;     // the resource
    const char* m_szRootType; // the reflected type the file holds, as the archive names it
};

class tGameDataFuzzer
{
public:
    // The input replaces the first file whose root type and name (followed by its terminator, near the
    // start) it holds, so every built file of the list is a seed as it stands; else the size picks one.
    explicit tGameDataFuzzer(std::vector<tGameDataFile> files) : m_aFiles(std::move(files)) {}

    // Before the first input, so that the start-up is not timed as one.
    static void Boot()
    {
        tSampleEngine& engine = Engine();
        if (engine.m_pFramework)
            return;
        std::freopen("/dev/null", "w", stdout);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("KELVARAN_NO_DIALOGS", "1", 1);
        setenv("KELVARAN_RENDER_SIZE", "64x36", 1);
        setenv("LP_NUM_THREADS", "0", 1);
        std::string folder = "/tmp/kelvaran-fuzz-XXXXXX";
        if (!mkdtemp(folder.data()))
            std::abort();
        setenv("XDG_DATA_HOME", folder.c_str(), 1);
        UserFolder() = folder;
        // The user folder and the input file go with the process.
        std::atexit(
            []
            {
                std::error_code ignored;
                std::filesystem::remove_all(UserFolder(), ignored);
            });
        InputFile() = folder + "/input.raw";
        if (chdir(MX_FUZZ_DATA_DIR) != 0)
            std::abort();
        engine = BootSampleEngine(true, true);
        // Game time goes on by a fixed step a frame, whatever the machine takes.
        MXTime::GetTimeData()->m_fFixedDelta = 0.1f;
    }

    void Run(const uint8_t* data, size_t size)
    {
        Boot();
        const std::string& input = InputFile();
        const tGameDataFile& file = Pick(data, size);
        MXResourceSystem_Impl* resources = Engine().m_pResources;
        const std::string fileName = std::string(file.m_szName) + ".raw" + file.m_szType;
        MXResource* resource = resources->GetResourceForFileName(fileName.c_str());
        if (!resource || resource->GetPartState(RESOURCE_PART_RAW) != RESOURCE_STATE_LOADED)
        {
            std::fprintf(stderr, "the game folder has no %s '%s'\n", file.m_szType, file.m_szName);
            std::abort();
        }
        std::string original;
        resources->GetResourcePath(original, resource, nullptr, RESOURCE_PART_RAW);
        if (FILE* out = std::fopen(input.c_str(), "wb"))
        {
            if (size > 0)
                std::fwrite(data, 1, size, out);
            std::fclose(out);
        }
        Load(resource, input);
        PlayMission(size);
        Load(resource, original);
    }

private:
    const tGameDataFile& Pick(const uint8_t* data, size_t size) const
    {
        const std::string_view bytes(reinterpret_cast<const char*>(data), size);
        const std::string_view start = bytes.substr(0, 256);
        for (const tGameDataFile& file : m_aFiles)
            if (bytes.find(file.m_szRootType) != std::string_view::npos &&
                start.find(std::string_view(file.m_szName, std::strlen(file.m_szName) + 1)) !=
                    std::string_view::npos)
                return file;
        return m_aFiles[size % m_aFiles.size()];
    }

    // The resource's raw part read again from the file, as the resource system reads it. Whatever points
    // into the data lets go of the old objects first and finds the new ones by name after: the other
    // resources' data, and the profile, whose run names its hero class.
    void Load(MXResource* resource, const std::string& path)
    {
        MXResourceSystem_Impl* resources = Engine().m_pResources;
        MXReflectionInterface* reflection = MXReflectionInterface::GetInstance();
        GHGameSession* session = GHGameSession::GetInstance();
        GHPlayerData* profile = session ? session->GetPlayerData() : nullptr;
        if (profile)
            reflection->DetachXRefs(profile, GHPlayerData::GetReflectedDataType(), true);
        resources->UpdateAllXRef(true);
        resources->RequestResourceUnload(resource, true, false, false);
        static_cast<void>(UpdateResourcesUntil(
            resources, [&] { return resource->GetPartState(RESOURCE_PART_RAW) == RESOURCE_STATE_UNLOADED; }));
        resources->RequestResourceLoadFromRawFile(resource, path.c_str(), true);
        static_cast<void>(UpdateResourcesUntil(
            resources, [&] { return resource->GetPartState(RESOURCE_PART_RAW) != RESOURCE_STATE_LOADING; }));
        if (profile)
            reflection->DetachXRefs(profile, GHPlayerData::GetReflectedDataType(), false);
        resources->UpdateAllXRef(false);
    }

    void RunFrames(int frames)
    {
        for (int frame = 0; frame < frames; ++frame)
            Engine().m_pFramework->RunFrame();
    }

    void PlayMission(size_t size)
    {
        MXGameLogicInterface* gameLogic = MXGameLogicInterface::GetInstance();
        GHGameSession* session = GHGameSession::GetInstance();
        if (!gameLogic || !session)
            std::abort();
        session->SetRandomSeed(static_cast<uint32_t>(size));
        MXWorld* world = gameLogic->ActivateWorld("mission_outpost", nullptr);
        // What the game refuses to play it never enters.
        if (GHFindUnbuiltPart(world, true, true).empty())
        {
            const uint32_t local = session->GetLocalPlayerIndex();
            session->SpawnPlayer(local, session->GetPlatformPlayer(0), true);
            RunFrames(10);
            // Killing a mob drops its loot into the world: walk a copy of the list.
            const std::vector<MXActorEntry*> actors = world->GetAllActors();
            for (MXActorEntry* actor : actors)
                if (auto* mob = actor->GetActorCode<GHActorCode_GenericMob>();
                    mob && !actor->m_bDestructionQueued)
                    mob->ForceKill();
            RunFrames(10);
            session->DespawnPlayer(-1);
            RunFrames(1);
        }
        gameLogic->ActivateWorld(nullptr, nullptr);
        // The physics frees what the world's ragdolls held 16 frames after they stop: the game runs on.
        RunFrames(20);
    }

    static tSampleEngine& Engine()
    {
        static tSampleEngine s_Engine;
        return s_Engine;
    }
    static std::string& UserFolder()
    {
        static std::string s_strFolder;
        return s_strFolder;
    }
    static std::string& InputFile()
    {
        static std::string s_strInput;
        return s_strInput;
    }

    std::vector<tGameDataFile> m_aFiles;
};

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tGameDataFuzzer::Boot();
    return 0;
}
