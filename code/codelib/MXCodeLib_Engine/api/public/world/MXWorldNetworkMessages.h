// The datagrams worlds exchange in a co-op session: the host's initial world state and its end, heartbeats
// and their answers, batches of actor updates, keyframes with build states and removed ids, and snapshots
// of the ids a peer still sends. The world registers for every one of them while a session exists.
#pragma once

#include "Reflection/MXArray.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "world/MXWorldNetworkRecords.h"

#include <cstdint>

class MXProjectData_Core_Raw_ActorWorld;
class MXReflectedDataType;

struct MXWorldDatagram_P2S_RequestInitialWorldState
{
    MX_DECLARE_REFLECTED_TYPE(MXWorldDatagram_P2S_RequestInitialWorldState)
};

// Only used inside the initial world state: the snapshot a world code made, of its own reflected type.
struct MXNetworkMessage_S2P_InitialWorldState_WorldCodeEntry
{
    MX_DECLARE_REFLECTED_TYPE(MXNetworkMessage_S2P_InitialWorldState_WorldCodeEntry)
    MXReflectedDataType* m_pDataType = nullptr;
    void* m_pData = nullptr;
};

struct MXNetworkMessage_S2P_InitialWorldState
{
    MX_DECLARE_REFLECTED_TYPE(MXNetworkMessage_S2P_InitialWorldState)
    MXNetworkMessage_S2P_InitialWorldState() = default;
    // The snapshots are owned: a state that no world takes (none was there to hear it) still frees them.
    ~MXNetworkMessage_S2P_InitialWorldState();
    MXNetworkMessage_S2P_InitialWorldState(const MXNetworkMessage_S2P_InitialWorldState&) = delete;
    MXNetworkMessage_S2P_InitialWorldState& operator=(const MXNetworkMessage_S2P_InitialWorldState&) = delete;
    MXProjectData_Core_Raw_ActorWorld* m_pWorld = nullptr; // XRef
    MXArray<MXNetworkMessage_S2P_InitialWorldState_WorldCodeEntry> m_aWorldCode;
};

struct MXNetworkMessage_S2P_WorldDestroyed
{
    MX_DECLARE_REFLECTED_TYPE(MXNetworkMessage_S2P_WorldDestroyed)
};

struct MXNetworkMessage_S2P_Heartbeat
{
    MX_DECLARE_REFLECTED_TYPE(MXNetworkMessage_S2P_Heartbeat)
    uint32_t m_ulFrameIndex = 0; // the highest update frame the sender has seen from the receiver
};

struct MXNetworkMessage_P2P_Heartbeat_Discovery
{
    MX_DECLARE_REFLECTED_TYPE(MXNetworkMessage_P2P_Heartbeat_Discovery)
};

struct MXNetworkMessage_UpdateWorldState
{
    MX_DECLARE_REFLECTED_TYPE(MXNetworkMessage_UpdateWorldState)
    static constexpr uint32_t kMaxUpdates = 50;
    MXArray<tNetworkUpdate_ActorState> m_aUpdateActors;
    uint32_t m_ulFrameIndex = 0;
    bool m_bIsLastUpdate = false;
};

struct MXNetworkMessage_UpdateNetworkFinished
{
    MX_DECLARE_REFLECTED_TYPE(MXNetworkMessage_UpdateNetworkFinished)
};

struct MXNetworkMessage_Keyframe_UpdateWorldState
{
    MX_DECLARE_REFLECTED_TYPE(MXNetworkMessage_Keyframe_UpdateWorldState)
    static constexpr uint32_t kMaxBuildStates = 25;
    static constexpr uint32_t kMaxDeletedIds = 64;
    MXArray<tNetworkBuild_ActorState> m_aActiveActors;
    MXArray<uint16_t> m_ausDeletedActors;
    uint32_t m_ulFrameIndex = 0;
};

struct MXNetworkMessage_Keyframe_UpdateWorldStateSnapshot
{
    MX_DECLARE_REFLECTED_TYPE(MXNetworkMessage_Keyframe_UpdateWorldStateSnapshot)
    MXArray<uint16_t> m_ausActiveActors;
    uint32_t m_ulFrameIndex = 0;
};

// Declares every record and datagram of the world's replication, so that a session's type table lists them.
void MXDeclareWorldNetworkTypes();
