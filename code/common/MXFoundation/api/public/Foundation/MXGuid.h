// 128-bit identifiers of cross-referenced objects, in files, archives and on the wire.
//
// The 16 bytes follow the little-endian GUID layout: bytes 0-3, 4-5 and 6-7 are the leading 32-bit,
// 16-bit and 16-bit groups, each little-endian; m_uqData1 holds bytes 0-7 and m_uqData2 bytes 8-15,
// both read as little-endian 64-bit integers. Stored data keeps the two halves.
#pragma once

#include <compare>
#include <cstdint>

struct MXGuid
{
    uint64_t m_uqData1 = 0;
    uint64_t m_uqData2 = 0;

    // Fills the destination with a new time-based identifier. The node part is a random number (with
    // the multicast bit set, as a random node must have), never the machine's network address: GUIDs
    // travel to other players in saves and references. Never fails: an identifier that is unique only
    // on this computer is good enough here.
    static void GenerateNew(MXGuid& destination);

    friend bool operator==(const MXGuid&, const MXGuid&) = default;
    // m_uqData1 first, then m_uqData2, each as an unsigned 64-bit integer.
    friend auto operator<=>(const MXGuid&, const MXGuid&) = default;
};

static_assert(sizeof(MXGuid) == 16);
