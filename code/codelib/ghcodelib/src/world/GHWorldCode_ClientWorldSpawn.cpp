/*
 * Gives a client the same inputs for building the world as the server used. The server notes which
 * prefab each seed selected, packs these pairs with the session's seed, mood and level inputs into
 * one record, and adds it to the initial world state. The client finds that record by its data
 * type, writes the inputs to its own session and stores the pairs in the same map.
 */
#include "world/GHWorldCode_ClientWorldSpawn.h"

#include "Foundation/MXError.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionInterface.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "projectdata/GHTags.h"
#include "session/GHGameSession.h"
#include "world/GHWorldNetworkRecords.h"
#include "world/MXWorldNetworkMessages.h"

MX_IMPLEMENT_TYPE(GHWorldCode_ClientWorldSpawn, MXWorldCode)
GH_IMPLEMENT_REFLECTED_TYPE(GHWorldCode_ClientWorldSpawn, declaration)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
}

// A repeated seed overwrites its earlier prefab, so applying the same record twice leaves the map
// unchanged.
void GHWorldCode_ClientWorldSpawn::RecordSelection(uint32_t seed, MXProjectData_Core_Raw_ActorPrefab* prefab)
{
    m_mapSeedToPrefab[seed] = prefab;
}

// The record is allocated here and not freed here: whoever receives the pointer takes it over.
// CollectInitialWorldState passes it on as a void pointer, with its data type beside it to say
// what it points to.
tInitalData_ClientWorldSpawn* GHWorldCode_ClientWorldSpawn::MakeRecord() const
{
    auto* record = new tInitalData_ClientWorldSpawn;
    const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    if (GHGameSession* session = GHGameSession::GetInstance())
    {
        record->m_ulStartingSeed = session->GetRandomSeed();
        // A configured override beats the session's own mood. The tag travels by name, as
        // ApplyRecord looks it up again on the other side.
        const GHProjectData_Tag* mood =
            config && config->m_pOverrideMood ? config->m_pOverrideMood : session->GetMoodTag();
        if (mood)
            record->m_strMood = mood->m_strName;
        const GHGameSession::tLevelGeneration& level = session->GetLevelGeneration();
        record->m_iLifetimeDifficulty = level.m_iLifetimeDifficulty;
        record->m_ulNumPlayers = level.m_ulNumPlayers;
    }
    // Both arrays are filled in step, so index i in one belongs to index i in the other;
    // ApplyRecord relies on this.
    for (const auto& [seed, prefab] : m_mapSeedToPrefab)
    {
        record->m_aSeed.push_back(seed);
        record->m_apPrefabs.push_back(prefab);
    }
    return record;
}

void GHWorldCode_ClientWorldSpawn::CollectInitialWorldState(
    std::vector<std::pair<MXReflectedDataType*, void*>>& out)
{
    out.emplace_back(tInitalData_ClientWorldSpawn::GetReflectedDataType(), MakeRecord());
}

void GHWorldCode_ClientWorldSpawn::ApplyRecord(const tInitalData_ClientWorldSpawn& record)
{
    // Session inputs are applied before the pairs are checked, so a record with uneven arrays
    // still sets the seed, mood and level inputs.
    if (GHGameSession* session = GHGameSession::GetInstance())
    {
        session->SetStartingSeed(record.m_ulStartingSeed);
        // Only a loaded tag may be named; an unknown one gives a random mood.
        auto* mood =
            static_cast<GHProjectData_Tag*>(MXReflectionInterface::GetInstance()->FindXRefObjectByName(
                record.m_strMood.c_str(), GHProjectData_Tag::GetReflectedDataType()));
        session->SetMoodTag(mood);
        session->SetLevelInputs(record.m_iLifetimeDifficulty, record.m_ulNumPlayers);
    }
    // The pairs are only kept; a record whose counts disagree is the peer's fault, not a reason to stop.
    if (!record.IsConsistent())
        return;
    for (size_t i = 0; i < record.m_aSeed.size(); ++i)
        RecordSelection(record.m_aSeed[i], record.m_apPrefabs[i]);
}

void GHWorldCode_ClientWorldSpawn::OnReceiveInitialWorldFromServer(void* message)
{
    const tInitalData_ClientWorldSpawn* record = nullptr;
    // The payload is untyped, so the data type must match before the cast. The first matching
    // entry is used.
    if (message)
        for (const MXNetworkMessage_S2P_InitialWorldState_WorldCodeEntry& entry :
             static_cast<MXNetworkMessage_S2P_InitialWorldState*>(message)->m_aWorldCode)
            if (entry.m_pDataType == tInitalData_ClientWorldSpawn::GetReflectedDataType())
            {
                record = static_cast<const tInitalData_ClientWorldSpawn*>(entry.m_pData);
                break;
            }
    if (!record)
    {
        MXWarning(
            "No client world data on initial world message found - check with a network programmer on what "
            "went wrong!");
        return;
    }
    ApplyRecord(*record);
}
