/*
 * Packs a payload behind a ten-byte header, unpacks it again, and judges sequence numbers.
 * Building tries to compress when the header asks for it and clears the flag when that gains
 * nothing, so the decoder can rely on the flag in the packet. The header's length is that of the
 * uncompressed payload, which tells the decoder how much an inflated body must yield.
 */
#include "Platform/MXPlatformNetworkPacket.h"

#include <cstring>
#include <mutex>
#include <zlib.h>

namespace
{
// Setting up a level-9 deflate state costs more than deflating a small datagram: one state is reset per
// packet instead. The sends run on one worker, so the lock is not contended.
class MXPacketDeflater
{
public:
    MXPacketDeflater()
    {
        // Window bits of 15 give the zlib wrapper that uncompress expects in
        // MXDecodeNetworkPacket; a raw or gzip stream would not inflate there.
        m_bReady = deflateInit2(&m_Stream, 9, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~MXPacketDeflater()
    {
        if (m_bReady)
            deflateEnd(&m_Stream);
    }
    // A copy would share one zlib state, and both destructors would end it.
    MXPacketDeflater(const MXPacketDeflater&) = delete;
    MXPacketDeflater& operator=(const MXPacketDeflater&) = delete;

    // The compressed size when it is smaller than `length`, else 0.
    size_t Deflate(const uint8_t* payload, size_t length, uint8_t* out)
    {
        std::lock_guard lock(m_Lock);
        if (!m_bReady || deflateReset(&m_Stream) != Z_OK)
            return 0;
        m_Stream.next_in = const_cast<Bytef*>(payload);
        m_Stream.avail_in = static_cast<uInt>(length);
        m_Stream.next_out = out;
        // The output room equals the input length, so data that does not shrink fails to reach
        // Z_STREAM_END or fills the room, and both cases give 0.
        m_Stream.avail_out = static_cast<uInt>(length);
        const int result = deflate(&m_Stream, Z_FINISH);
        const size_t written = length - m_Stream.avail_out;
        return result == Z_STREAM_END && written < length ? written : 0;
    }

private:
    std::mutex m_Lock;
    z_stream m_Stream{};
    bool m_bReady = false;
};

MXPacketDeflater& Deflater()
{
    static MXPacketDeflater s_Deflater;
    return s_Deflater;
}
} // namespace

void MXWriteNetworkPacketHeader(const tNetworkPacketHeader& header, uint8_t* out)
{
    // Only the low 20 bits of the length and 12 of the sequence are written, low byte first: a
    // length of 300 gives 0x2C, 0x01, 0x00.
    const uint32_t length = header.m_ulLength & kNetworkPacketMaxPayload;
    const uint16_t sequence = header.m_usSequence & 0x0FFF;
    out[0] = static_cast<uint8_t>(length);
    out[1] = static_cast<uint8_t>(length >> 8);
    out[2] = static_cast<uint8_t>(length >> 16);
    out[3] = 0;
    out[4] = static_cast<uint8_t>(sequence);
    out[5] = static_cast<uint8_t>(sequence >> 8);
    out[6] = static_cast<uint8_t>(header.m_usTypeId);
    out[7] = static_cast<uint8_t>(header.m_usTypeId >> 8);
    out[8] = header.m_ucFlags;
    out[9] = header.m_ucAuthId;
}

bool MXReadNetworkPacketHeader(const uint8_t* data, size_t size, tNetworkPacketHeader& header)
{
    if (!data || size < kNetworkPacketHeaderSize)
        return false;
    const uint32_t word = data[0] | (data[1] << 8) | (data[2] << 16) | (uint32_t(data[3]) << 24);
    header.m_ulLength = word & kNetworkPacketMaxPayload;
    header.m_usSequence = static_cast<uint16_t>((data[4] | (data[5] << 8)) & 0x0FFF);
    header.m_usTypeId = static_cast<uint16_t>(data[6] | (data[7] << 8));
    header.m_ucFlags = data[8];
    header.m_ucAuthId = data[9];
    return true;
}

void MXBuildNetworkPacket(const uint8_t* header, const uint8_t* payload, size_t length,
                          std::vector<uint8_t>& out)
{
    out.resize(kNetworkPacketHeaderSize + length);
    std::memcpy(out.data(), header, kNetworkPacketHeaderSize);
    if (length == 0)
        return;
    if (out[8] & NETWORK_PACKET_COMPRESSED)
    {
        // On success the buffer is cut to the compressed size. On 0 it may hold part of a stream,
        // which the copy at the end overwrites.
        if (const size_t written = Deflater().Deflate(payload, length, out.data() + kNetworkPacketHeaderSize))
        {
            out.resize(kNetworkPacketHeaderSize + written);
            return;
        }
        out[8] &= static_cast<uint8_t>(~NETWORK_PACKET_COMPRESSED);
    }
    std::memcpy(out.data() + kNetworkPacketHeaderSize, payload, length);
}

// On success `payload` points into `packet` or `inflated` and stays good only while that buffer is
// unchanged. Its length is header.m_ulLength, since `inflated` grows but never shrinks.
eNetworkPacketDecode MXDecodeNetworkPacket(const uint8_t* packet, size_t size, tNetworkPacketHeader& header,
                                           std::vector<uint8_t>& inflated, const uint8_t*& payload)
{
    payload = nullptr;
    if (!MXReadNetworkPacketHeader(packet, size, header))
        return NETWORK_PACKET_TOO_SHORT;
    if (header.m_ucFlags & 0xC0)
        return NETWORK_PACKET_BAD_LENGTH;
    const size_t body = size - kNetworkPacketHeaderSize;
    if (!(header.m_ucFlags & NETWORK_PACKET_COMPRESSED))
    {
        // A body longer than the stated length passes, and the surplus is ignored.
        if (header.m_ulLength > body)
            return NETWORK_PACKET_BAD_LENGTH;
        payload = packet + kNetworkPacketHeaderSize;
        return NETWORK_PACKET_DECODED;
    }
    if (header.m_ulLength == 0)
        return NETWORK_PACKET_INFLATE_FAILED;
    // The length field has 20 bits, so this allocation stays under 1 MiB whatever the sender claims.
    if (inflated.size() < header.m_ulLength)
        inflated.resize(header.m_ulLength);
    uLongf produced = header.m_ulLength;
    const int result = uncompress(inflated.data(), &produced, packet + kNetworkPacketHeaderSize, body);
    // A stream that ends early is refused too: 80 bytes produced for a stated 100 fail.
    if (result != Z_OK || produced != header.m_ulLength)
        return NETWORK_PACKET_INFLATE_FAILED;
    payload = inflated.data();
    return NETWORK_PACKET_DECODED;
}

eNetworkSequenceCheck MXCheckNetworkSequence(uint16_t& last, uint16_t sequence)
{
    // 0xFFFF lies outside the 12-bit range and means nothing was received yet, so any first number
    // is taken.
    if (last == 0xFFFF)
    {
        last = sequence;
        return NETWORK_SEQUENCE_ADVANCE;
    }
    int32_t delta = int32_t(sequence) - int32_t(last);
    // Undoes the wrap at 4096: after 4095 a 0 gives -4095, which becomes 1 and advances.
    if (delta < -2048)
        delta += 4096;
    if (delta < -1 || delta > 2048)
        return NETWORK_SEQUENCE_REJECT;
    if (delta >= 1 && delta <= 2047)
    {
        last = sequence;
        return NETWORK_SEQUENCE_ADVANCE;
    }
    // Reached for the same number again or the one just before, for example, and `last` stays as
    // it was.
    return NETWORK_SEQUENCE_ACCEPT;
}
