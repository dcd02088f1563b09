// Arbitrary bytes as a peer-to-peer packet from another machine: the header and payload checks, the
// inflation and the decoding of the payload (as any datagram, and as the handshake's type-table records a
// host sends) must accept or drop every input, never crash, leak, read past the bytes or stop the program.
#include "IO/MXIOStream_Memory.h"
#include "Platform/MXPlatformNetworkPacket.h"
#include "Platform/MXPlatformNetworkSession.h"
#include "Reflection/MXNetworkTypeTable.h"
#include "Reflection/MXReflectionInterface.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
// The session's own types in one table, as a joined client has them.
void SetUpTable()
{
    static const bool s_bDone = []
    {
        if (!MXReflectionInterface::GetInstance())
            MXReflectionInterface::DoOneTimeInit();
        MXPlatformServices_NetworkSession_Lan::DeclarePacketTypes();
        std::vector<tNetworkTypeRecord> records;
        for (MXReflectedDataType* type :
             {tServerInfoPacket::GetReflectedDataType(), tServerTypeInfoPacket::GetReflectedDataType(),
              tPlayerReadyToJoin::GetReflectedDataType(), tHandshake::GetReflectedDataType(),
              tServerCreatedLobby::GetReflectedDataType(), tDroppedPlayer::GetReflectedDataType(),
              tSessionRestricted::GetReflectedDataType()})
            records.push_back({type, {}});
        MXReflectionInterface::GetInstance()->SetNetworkTypeTable(records);
        return true;
    }();
    (void)s_bDone;
}

void Decode(const uint8_t* payload, uint32_t length, MXReflectedDataType* type, bool withHeader)
{
    static uint8_t s_Empty = 0;
    MXIOStream_Memory stream(length ? const_cast<uint8_t*>(payload) : &s_Empty, length);
    MXReflectedDataType* decoded = nullptr;
    void* object = MXReflectionInterface::GetInstance()->DeserializeNetwork(
        &stream, nullptr, type, withHeader ? &decoded : nullptr, withHeader);
    MXReflectedDataType* owner = withHeader ? decoded : type;
    if (object && owner)
        owner->GetObjectConstructor()->Destroy(object);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpTable();
    static std::vector<uint8_t> s_Inflated;
    tNetworkPacketHeader header;
    const uint8_t* payload = nullptr;
    if (MXDecodeNetworkPacket(data, size, header, s_Inflated, payload) != NETWORK_PACKET_DECODED)
        return 0;
    const uint32_t length = header.m_ulLength;
    Decode(payload, length, nullptr, true);
    // Control records are read after their two-byte type id, as their flag names the type.
    if (length >= 2)
    {
        if (header.m_ucFlags & NETWORK_PACKET_SERVER_INFO)
            Decode(payload + 2, length - 2, tServerInfoPacket::GetReflectedDataType(), false);
        if (header.m_ucFlags & NETWORK_PACKET_SERVER_TYPE_INFO)
            Decode(payload + 2, length - 2, tServerTypeInfoPacket::GetReflectedDataType(), false);
    }
    return 0;
}
