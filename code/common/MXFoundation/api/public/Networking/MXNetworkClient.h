// A thin blocking TCP client (IPv4). Every wait on the peer is bounded: a lost connection or a silent peer
// ends in the closed state instead of a hang. Messages are logged as warnings on "Default".
#pragma once

#include "Foundation/MXRefCounter.h"

#include <atomic>
#include <cstdint>

struct addrinfo;

class MXNetworkClient : public MXRefCounter
{
public:
    enum eState : int32_t
    {
        STATE_CONNECTED = 0,
        STATE_CONNECTING = 1, // not confirmed yet
        STATE_FAILED = 2,
        STATE_CLOSED = 3,
    };
    // The largest piece one ReceiveData delivers.
    static constexpr uint32_t kMessageSize = 8192;
    static constexpr uint32_t kReceiveFailed = 0xFFFFFFFF;

    // Null (with a warning) when the host cannot be resolved or reached within the timeout.
    static MXRefPtr<MXNetworkClient> ConnectTo(const char* host, const char* service, uint32_t timeoutMs);
    ~MXNetworkClient() override;

    // The length, or 0 when not connected or the send failed (the connection is then closed).
    int32_t SendData(const void* data, uint64_t length);
    // What is waiting, up to capacity (at most kMessageSize): 0 when nothing waits or the peer closed,
    // kReceiveFailed on an error; both of the latter close the connection.
    uint32_t ReceiveData(void* buffer, uint32_t capacity = kMessageSize);
    // True when bytes wait to be received. A peer that closed closes this side too.
    bool PeekData();
    // Waits until something can be received; false on timeout or when the connection is gone.
    bool WaitForData(uint32_t timeoutMs);
    int32_t GetConnectionState();
    // Ends the connection; later calls report "not connected".
    void Disconnect();

private:
    MXNetworkClient(int socket, addrinfo* address) : m_iSocket(socket), m_pAddress(address) {}

    int m_iSocket = -1;
    addrinfo* m_pAddress = nullptr;
    std::atomic<int32_t> m_iState{STATE_CONNECTING};
};
