#include "Foundation/MXGuid.h"

#include <array>
#include <atomic>
#include <cstring>
#include <ctime>
#include <random>

// Time-based identifiers (version 1) made in process. libuuid's time-based generator asks for a uuidd
// daemon over a socket on every call, which made each identifier cost several microseconds of system
// calls; the layout it produces is the same as this one.
namespace
{
// 100 ns intervals between 1582-10-15 and 1970-01-01.
constexpr uint64_t kGregorianOffset = 0x01B21DD213814000ull;

struct tGeneratorState
{
    std::array<uint8_t, 6> m_Node{};
    uint16_t m_uClockSequence = 0;
};

const tGeneratorState& PosixGetState()
{
    static const tGeneratorState s_State = []
    {
        std::random_device entropy;
        tGeneratorState state;
        for (uint8_t& byte : state.m_Node)
            byte = static_cast<uint8_t>(entropy());
        state.m_Node[0] |= 0x01; // multicast bit: never a real adapter address, never the MAC
        state.m_uClockSequence = static_cast<uint16_t>(entropy() & 0x3FFF);
        return state;
    }();
    return s_State;
}

// Strictly increasing across the process, so no two calls share a timestamp.
uint64_t NextTimestamp()
{
    static std::atomic<uint64_t> s_uqLast{0};
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const uint64_t ticks = static_cast<uint64_t>(now.tv_sec) * 10000000ull +
                           static_cast<uint64_t>(now.tv_nsec) / 100u + kGregorianOffset;
    uint64_t last = s_uqLast.load(std::memory_order_relaxed);
    uint64_t next;
    do
    {
        next = ticks > last ? ticks : last + 1;
    } while (!s_uqLast.compare_exchange_weak(last, next, std::memory_order_relaxed));
    return next;
}
} // namespace

void MXGuid::GenerateNew(MXGuid& destination)
{
    const tGeneratorState& state = PosixGetState();
    const uint64_t timestamp = NextTimestamp() & 0x0FFFFFFFFFFFFFFFull;
    const uint32_t timeLow = static_cast<uint32_t>(timestamp);
    const uint16_t timeMid = static_cast<uint16_t>(timestamp >> 32);
    const uint16_t timeHighAndVersion = static_cast<uint16_t>((timestamp >> 48) | 0x1000);

    // GUID layout: the three time fields little-endian, then clock sequence (variant 10) and node in
    // byte order.
    destination.m_uqData1 = timeLow | (static_cast<uint64_t>(timeMid) << 32) |
                            (static_cast<uint64_t>(timeHighAndVersion) << 48);
    uint8_t tail[8];
    tail[0] = static_cast<uint8_t>(0x80 | (state.m_uClockSequence >> 8));
    tail[1] = static_cast<uint8_t>(state.m_uClockSequence);
    std::memcpy(tail + 2, state.m_Node.data(), state.m_Node.size());
    uint64_t data2 = 0;
    for (int i = 7; i >= 0; --i)
        data2 = (data2 << 8) | tail[i];
    destination.m_uqData2 = data2;
}
