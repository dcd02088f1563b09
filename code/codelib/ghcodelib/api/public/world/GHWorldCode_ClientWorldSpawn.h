// Makes every peer of a co-op mission start its level from the host's seeds: the host puts its starting
// seed, the mission's mood, the level's fixed inputs and every chunk choice so far into the initial world
// state; a client takes them before it builds its actors. Main thread only.
#pragma once

#include "codelib/GHReflection.h"
#include "world/MXWorldCode.h"

#include <cstdint>
#include <map>

class MXProjectData_Core_Raw_ActorPrefab;
struct tInitalData_ClientWorldSpawn;

class GHWorldCode_ClientWorldSpawn final : public MXWorldCode
{
    MX_DECLARE_TYPE(GHWorldCode_ClientWorldSpawn)
    MX_DECLARE_REFLECTED_TYPE(GHWorldCode_ClientWorldSpawn)

    // Replaces an entry of the same seed.
    void RecordSelection(uint32_t seed, MXProjectData_Core_Raw_ActorPrefab* prefab);
    void CollectInitialWorldState(std::vector<std::pair<MXReflectedDataType*, void*>>& out) override;
    void OnReceiveInitialWorldFromServer(void* message) override;

    // The host's record of this world (the caller owns it).
    tInitalData_ClientWorldSpawn* MakeRecord() const;
    // Takes a host's record: seeds, mood and level inputs to the session, the pairs kept. A record whose
    // seeds and prefabs do not pair up has its pairs ignored.
    void ApplyRecord(const tInitalData_ClientWorldSpawn& record);

    const std::map<uint32_t, MXProjectData_Core_Raw_ActorPrefab*>& GetSelections() const
    {
        return m_mapSeedToPrefab;
    }

private:
    std::map<uint32_t, MXProjectData_Core_Raw_ActorPrefab*> m_mapSeedToPrefab; // prefabs not owned
};
