// What someone else on this machine can send to a program's UDP ports: stray datagrams and ENet
// connection requests that nobody will follow up.
#pragma once

#include <arpa/inet.h>
#include <cstdint>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

// A UDP socket of the test's own on loopback.
struct tRawSocket
{
    tRawSocket() : m_iSocket(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {}
    ~tRawSocket() { close(m_iSocket); }
    tRawSocket(const tRawSocket&) = delete;
    tRawSocket& operator=(const tRawSocket&) = delete;
    void SendTo(uint16_t port, const std::vector<uint8_t>& bytes) const
    {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        sendto(m_iSocket, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
    }
    int m_iSocket;
};

// An ENet connection request as its protocol writes it (big-endian fields), which nobody will answer.
inline std::vector<uint8_t> ConnectionRequest(uint32_t connectId)
{
    std::vector<uint8_t> bytes = {0x0F, 0xFF,              // no peer yet
                                  0x82, 0xFF, 0x00, 0x01,  // connect, acknowledged; channel; sequence 1
                                  0x00, 0x00, 0xFF, 0xFF}; // its peer id, session ids
    const auto put32 = [&](uint32_t value)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<uint8_t>(value >> shift));
    };
    put32(1400);  // mtu
    put32(32768); // window
    put32(2);     // channels
    for (int i = 0; i < 5; ++i)
        put32(0); // bandwidths and throttle
    put32(connectId);
    put32(0);
    return bytes;
}

// Junk that names peer 0 or 1 (a member's place) from an address that is no member's.
inline std::vector<uint8_t> StrayDatagram(int i)
{
    std::vector<uint8_t> junk(48);
    for (size_t b = 0; b < junk.size(); ++b)
        junk[b] = static_cast<uint8_t>((static_cast<size_t>(i) * 131 + b * 29) ^ 0x5A);
    junk[0] = 0x00;
    return junk;
}
