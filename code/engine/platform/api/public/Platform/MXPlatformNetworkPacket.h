// The peer-to-peer packet: a 10-byte little-endian header (payload length before compression in 20 bits,
// the sender's frame sequence in 12 bits, the datagram's network type id, flags, the sender's session
// authentication id), then the payload, deflated when that makes it smaller. Pure functions: the session
// fills and checks headers with them on the main thread, its send jobs compress on a worker.
//
// Packets come from other machines: decoding checks every length against the bytes received and never
// allocates more than the 20-bit length allows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr size_t kNetworkPacketHeaderSize = 10;
// The length field has 20 bits; a payload this long or longer cannot be described.
constexpr uint32_t kNetworkPacketMaxPayload = (1u << 20) - 1;
// Received packets up to this size need no heap allocation.
constexpr size_t kNetworkPacketReceiveBuffer = 0x40000;

enum eNetworkPacketFlags : uint8_t
{
    NETWORK_PACKET_SERVER_INFO = 0x01,
    NETWORK_PACKET_SERVER_TYPE_INFO = 0x02,
    NETWORK_PACKET_READY_TO_JOIN = 0x04,
    NETWORK_PACKET_HANDSHAKE = 0x08,
    NETWORK_PACKET_SEQUENCED = 0x10,
    NETWORK_PACKET_COMPRESSED = 0x20,
    NETWORK_PACKET_CONTROL_MASK = 0x0F,
};

struct tNetworkPacketHeader
{
    uint32_t m_ulLength = 0;   // 0 .. kNetworkPacketMaxPayload
    uint16_t m_usSequence = 0; // 0 .. 4095
    uint16_t m_usTypeId = 0xFFFF;
    uint8_t m_ucFlags = 0;
    uint8_t m_ucAuthId = 0;
};

// Writes the fields, each cut to its width.
void MXWriteNetworkPacketHeader(const tNetworkPacketHeader& header, uint8_t* out);
// False when fewer than 10 bytes are given.
[[nodiscard]] bool MXReadNetworkPacketHeader(const uint8_t* data, size_t size, tNetworkPacketHeader& header);

// The whole packet: the header, then the payload deflated (zlib, level 9, window bits 15, memory level 8)
// when the header asks for it and the result is smaller than the payload, else the payload as it is with
// 0x20 cleared. `header` holds the 10 header bytes; `length` is the header's length field.
void MXBuildNetworkPacket(const uint8_t* header, const uint8_t* payload, size_t length,
                          std::vector<uint8_t>& out);

enum eNetworkPacketDecode
{
    NETWORK_PACKET_DECODED,
    NETWORK_PACKET_TOO_SHORT,      // under 10 bytes
    NETWORK_PACKET_BAD_LENGTH,     // raw payload shorter than the header says, or bits 0x40/0x80 set
    NETWORK_PACKET_INFLATE_FAILED, // not a zlib stream of exactly the header's length
};

// Splits a received packet. The payload points into `packet` (raw) or into `inflated` (compressed; sized
// to the header's length, at most 1 MiB).
[[nodiscard]] eNetworkPacketDecode MXDecodeNetworkPacket(const uint8_t* packet, size_t size,
                                                         tNetworkPacketHeader& header,
                                                         std::vector<uint8_t>& inflated,
                                                         const uint8_t*& payload);

enum eNetworkSequenceCheck
{
    NETWORK_SEQUENCE_ADVANCE, // accepted, the last sequence becomes the new one
    NETWORK_SEQUENCE_ACCEPT,  // accepted, the last sequence stays
    NETWORK_SEQUENCE_REJECT,  // more than one frame old or more than 2048 frames ahead
};

// The window of sequenced packets; `last` is 0xFFFF before the first packet and is updated here.
eNetworkSequenceCheck MXCheckNetworkSequence(uint16_t& last, uint16_t sequence);
