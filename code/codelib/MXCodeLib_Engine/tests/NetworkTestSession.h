// A session of three in one process: us, the host (or we are the host) and another client, with the id
// blocks a real session hands out. It records every datagram the world sends, and its bytes on request, so
// a test can hand them to another world as a peer would receive them.
#pragma once

#include "IO/MXIOStream_Memory.h"
#include "IO/MXIOStream_MemoryDynamic.h"
#include "Platform/MXPlatformNetworkSession.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXNetworkTypeTable.h"
#include "Reflection/MXReflectionInterface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

// Every networked type numbered in the order they were declared, as a session does before play. Types
// alone: nothing sent with this table names a cross-referenced object.
inline void NumberEveryNetworkType()
{
    std::vector<MXReflectedDataType*> types;
    MXReflectionInterface::GetInstance()->GetDataTypesWithAttribute(types,
                                                                    *MXAttribute_Network::GetStaticType());
    std::vector<tNetworkTypeRecord> records(types.size());
    for (size_t i = 0; i < types.size(); ++i)
        records[i].m_pType = types[i];
    MXReflectionInterface::GetInstance()->SetNetworkTypeTable(records);
}

class NetworkTestHandle final : public MXPlatformNetworkPlayerHandle
{
public:
    NetworkTestHandle(const char* name, uint16_t prefix) : m_strName(name), m_usPrefix(prefix) {}
    const std::string& GetName() const override { return m_strName; }
    std::string m_strName;
    uint16_t m_usPrefix; // 0xFFFF: not a member
};

class NetworkTestSession final : public MXPlatformNetworkSession
{
public:
    struct tSent
    {
        MXPlatformNetworkPlayerHandle* m_pPeer;
        MXReflectedDataType* m_pType;
        int32_t m_iKind;
        std::vector<uint8_t> m_aBytes; // with m_bKeepBytes: the datagram in network form, type id first
    };

    void Update() override {}
    bool IsHost() override { return m_bHost; }
    void GetPlayers(std::vector<MXPlatformNetworkPlayerHandle*>& out) override { out = {&m_Host, &m_Other}; }
    MXPlatformNetworkPlayerHandle* GetHostPlayer() override { return m_bHost ? nullptr : &m_Host; }
    void GetSessionName(std::string& out) override { out = "test"; }
    uint64_t GetSessionHandle() override { return 1; }
    int32_t GetPlayerCount() override { return 3; }
    bool HasNetworkTypeTables() override { return true; }
    uint16_t GetNetworkIdPrefix(const MXPlatformNetworkPlayerHandle* player) override
    {
        if (!player)
            return m_bHost ? 0 : m_bPlaced ? 0x4000 : 0xFFFF;
        return static_cast<const NetworkTestHandle*>(player)->m_usPrefix;
    }
    void RegisterForNetworkDatagram(MXReflectedDataType* type, MXNetworkDatagramCallback*) override
    {
        m_apRegistered.push_back(type);
    }
    void UnregisterForNetworkDatagram(MXReflectedDataType* type, MXNetworkDatagramCallback*) override
    {
        if (auto it = std::find(m_apRegistered.begin(), m_apRegistered.end(), type);
            it != m_apRegistered.end())
            m_apRegistered.erase(it);
    }
    void SendDatagram(MXPlatformNetworkPlayerHandle* peer, const void* object, MXReflectedDataType* type,
                      int32_t kind) override
    {
        // Counting keeps no record, so a long run does not grow.
        if (m_uiCountedPeers > 0)
        {
            MXIOStream_MemoryDynamic stream;
            MXReflectionInterface::GetInstance()->SerializeNetwork(&stream, object, type, true);
            m_uqBytesSent += static_cast<uint64_t>(stream.GetSize()) * (peer ? 1u : m_uiCountedPeers);
            return;
        }
        tSent& sent = m_aSent.emplace_back(tSent{peer, type, kind, {}});
        if (!m_bKeepBytes)
            return;
        MXIOStream_MemoryDynamic stream;
        MXReflectionInterface::GetInstance()->SerializeNetwork(&stream, object, type, true);
        sent.m_aBytes.assign(stream.GetBuffer(), stream.GetBuffer() + stream.GetSize());
    }
    size_t CountSent(MXReflectedDataType* type) const
    {
        return std::count_if(m_aSent.begin(), m_aSent.end(),
                             [type](const tSent& sent) { return sent.m_pType == type; });
    }

    bool m_bHost = false;
    // False: the session has not placed us yet (no id block of our own).
    bool m_bPlaced = true;
    bool m_bKeepBytes = false;
    // Non-zero: only the bytes are counted, a datagram to every peer this many times.
    uint32_t m_uiCountedPeers = 0;
    uint64_t m_uqBytesSent = 0;
    NetworkTestHandle m_Host{"host", 0};
    NetworkTestHandle m_Other{"other", 0x4800};
    std::vector<MXReflectedDataType*> m_apRegistered;
    std::vector<tSent> m_aSent;
};

// Decodes recorded bytes as the receiving session does and hands the object to the receiver; false when
// they do not decode.
inline bool DeliverNetworkTestDatagram(const std::vector<uint8_t>& bytes,
                                       MXPlatformNetworkPlayerHandle* sender,
                                       MXNetworkDatagramCallback& receiver)
{
    std::vector<uint8_t> copy(bytes);
    copy.push_back(0);
    MXIOStream_Memory stream(copy.data(), bytes.size());
    MXReflectedDataType* type = nullptr;
    void* object =
        MXReflectionInterface::GetInstance()->DeserializeNetwork(&stream, nullptr, nullptr, &type, true);
    if (!object)
        return false;
    receiver.OnNetworkDatagram(sender, object, type);
    type->GetObjectConstructor()->Destroy(object);
    return true;
}

// A type's row of the table as a host lists it: cross-referenced objects carry their local index as
// network index, so every world of the process resolves them to the same objects.
inline tNetworkTypeRecord NetworkTestTypeRecord(MXReflectedDataType* type)
{
    tNetworkTypeRecord record;
    record.m_pType = type;
    if (!type->IsXRefType())
        return record;
    std::vector<void*> objects;
    MXReflectionInterface::GetInstance()->GetXRefObjectsOfType(objects, type, false);
    for (void* object : objects)
    {
        tNetworkXRefRecord& xref = record.m_aXRefs.emplace_back();
        xref.m_strName = type->GetXRefName(object);
        type->GetXRefGUID(xref.m_Guid, object);
        xref.m_usNetworkIndex = static_cast<uint16_t>(type->GetXRefIndex(object));
    }
    return record;
}

// A record sent through the network encoding (without header) and decoded as the peer receives it; the
// types it names, cross-referenced objects included, must be in the network type table.
template <typename T> T NetworkTestRoundTrip(const T& record)
{
    MXIOStream_MemoryDynamic out;
    MXReflectionInterface::GetInstance()->SerializeNetwork(&out, &record, T::GetReflectedDataType(), false);
    std::vector<uint8_t> bytes(out.GetBuffer(), out.GetBuffer() + out.GetSize());
    const size_t size = bytes.size();
    bytes.push_back(0);
    MXIOStream_Memory in(bytes.data(), size);
    T received;
    if (!MXReflectionInterface::GetInstance()->DeserializeNetwork(&in, &received, T::GetReflectedDataType(),
                                                                  nullptr, false))
        ADD_FAILURE() << "the record did not decode";
    return received;
}
