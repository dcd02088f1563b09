#include "Foundation/MXGuid.h"

#include <array>
#include <cstring>
#include <random>
#include <uuid/uuid.h>

namespace
{
// One random node per thread: libuuid keeps its clock state per thread, so distinct nodes keep two
// threads that hit the same clock tick from producing the same identifier.
const std::array<uint8_t, 6>& GetThreadNode()
{
    thread_local const std::array<uint8_t, 6> s_Node = []
    {
        std::random_device entropy;
        std::array<uint8_t, 6> node{};
        for (uint8_t& byte : node)
            byte = static_cast<uint8_t>(entropy());
        node[0] |= 0x01; // multicast bit: cannot collide with a real adapter address
        return node;
    }();
    return s_Node;
}

uint64_t ReadLittleEndian64(const uint8_t* bytes)
{
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}
} // namespace

void MXGuid::GenerateNew(MXGuid& destination)
{
    uuid_t id;
    uuid_generate_time(id);

    // libuuid stores the time fields big-endian; the GUID layout keeps them little-endian.
    uint8_t bytes[16];
    std::memcpy(bytes, id, sizeof(bytes));
    std::swap(bytes[0], bytes[3]);
    std::swap(bytes[1], bytes[2]);
    std::swap(bytes[4], bytes[5]);
    std::swap(bytes[6], bytes[7]);

    const std::array<uint8_t, 6>& node = GetThreadNode();
    std::memcpy(bytes + 10, node.data(), node.size());

    destination.m_uqData1 = ReadLittleEndian64(bytes);
    destination.m_uqData2 = ReadLittleEndian64(bytes + 8);
}
