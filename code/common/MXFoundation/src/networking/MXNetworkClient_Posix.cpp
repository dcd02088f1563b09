/*
 * Implements a TCP client over IPv4 whose waits all go through PollFor. ConnectTo resolves the
 * host, connects within a timeout and hands the socket and address list to a new client. From then
 * on m_iState guards the calls: sending, peeking, receiving and waiting need STATE_CONNECTED.
 * Socket errors while sending, peeking or receiving go through Disconnect, which releases both
 * resources, so a broken client cannot be used again and a new one must be made.
 */
#include "Networking/MXNetworkClient.h"

#include "Foundation/MXError.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// Polls one descriptor, retrying interrupted waits against the same deadline: >0 ready, 0 timed out, <0
// error.
int PollFor(int socket, short events, uint32_t timeoutMs, short& returned)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd entry = {socket, events, 0};
        // Once the deadline has passed the wait is clamped to 0, since poll takes a negative
        // timeout as endless. The descriptor is still checked one last time.
        const int result = poll(&entry, 1, static_cast<int>(std::max<int64_t>(left.count(), 0)));
        if (result < 0 && errno == EINTR)
            continue;
        returned = entry.revents;
        return result;
    }
}
} // namespace

MXRefPtr<MXNetworkClient> MXNetworkClient::ConnectTo(const char* host, const char* service,
                                                     uint32_t timeoutMs)
{
    addrinfo hints = {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* address = nullptr;
    // getaddrinfo returns its own error codes, not errno. Of the addresses found, only the first
    // is tried.
    if (const int error = getaddrinfo(host, service, &hints, &address); error != 0)
    {
        MXWarning("Get addr info (client/%s:%s) failed: socket error %i", host, service, error);
        return nullptr;
    }
    const int socket = ::socket(address->ai_family, address->ai_socktype, address->ai_protocol);
    const int one = 1;
    if (socket < 0 || setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one)) != 0)
    {
        MXWarning("Set reuse failed (%s:%s): socket error %i", host, service, errno);
        if (socket >= 0)
            close(socket);
        freeaddrinfo(address);
        return nullptr;
    }

    // Connect without blocking so an unreachable server costs the timeout, not the system's minutes.
    const int flags = fcntl(socket, F_GETFL);
    fcntl(socket, F_SETFL, flags | O_NONBLOCK);
    // From here error holds 0 or an errno value; EINPROGRESS means the attempt is still running.
    int error = connect(socket, address->ai_addr, address->ai_addrlen) == 0 ? 0 : errno;
    if (error == EINPROGRESS)
    {
        short returned = 0;
        // Becoming writable says only that the attempt has ended. SO_ERROR then tells how, and
        // getsockopt puts 0 into error on success.
        const int ready = PollFor(socket, POLLOUT, timeoutMs, returned);
        socklen_t length = sizeof(error);
        if (ready <= 0)
            error = ready == 0 ? ETIMEDOUT : errno;
        else if (getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
            error = errno;
    }
    if (error != 0)
    {
        MXWarning("Connecting to server failed (%s:%s): socket error %i", host, service, error);
        close(socket);
        freeaddrinfo(address);
        return nullptr;
    }
    // Back to blocking mode, so send waits for buffer space instead of spinning on EAGAIN. The
    // reads pass MSG_DONTWAIT themselves.
    fcntl(socket, F_SETFL, flags);
    // The address list is not freed on this path: the client takes it with the socket, and
    // Disconnect releases both.
    return MXRefPtr<MXNetworkClient>(new MXNetworkClient(socket, address));
}

MXNetworkClient::~MXNetworkClient()
{
    Disconnect();
}

void MXNetworkClient::Disconnect()
{
    // The exchange lets one caller through per closing, so the destructor may follow an explicit
    // Disconnect.
    if (m_iState.exchange(STATE_CLOSED) == STATE_CLOSED)
        return;
    if (m_pAddress)
        freeaddrinfo(m_pAddress);
    m_pAddress = nullptr;
    close(m_iSocket);
    // These resets matter when STATE_FAILED has replaced STATE_CLOSED: the next Disconnect passes
    // the test above, skips the null address, and close(-1) merely fails.
    m_iSocket = -1;
}

int32_t MXNetworkClient::GetConnectionState()
{
    if (m_iState != STATE_CONNECTING)
        return m_iState;
    // A timeout of 0 only looks: a pending connection stays in STATE_CONNECTING and the caller
    // must ask again.
    short returned = 0;
    const int ready = PollFor(m_iSocket, POLLOUT, 0, returned);
    if (ready < 0)
    {
        MXWarning("Error retrieving the state of socket: socket error %i", errno);
        Disconnect();
    }
    else if (ready > 0 && (returned & (POLLERR | POLLHUP)))
    {
        Disconnect();
        // Must follow Disconnect, which sets STATE_CLOSED and would overwrite the failure.
        m_iState = STATE_FAILED;
    }
    else if (ready > 0)
        m_iState = STATE_CONNECTED;
    return m_iState;
}

int32_t MXNetworkClient::SendData(const void* data, uint64_t length)
{
    if (GetConnectionState() != STATE_CONNECTED)
    {
        MXWarning("Can't send message, client is not connected!");
        return 0;
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    uint64_t sent = 0;
    while (sent < length)
    {
        // send may take only part of the data, so the loop goes on from what was accepted.
        // MSG_NOSIGNAL makes a broken connection return an error instead of raising SIGPIPE, which
        // by default ends the process.
        const ssize_t result = send(m_iSocket, bytes + sent, length - sent, MSG_NOSIGNAL);
        if (result < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (result <= 0)
        {
            MXWarning("Did not send the message: socket error %i", errno);
            // Part of the message may already be out, and the peer could not tell where the next
            // one starts, so the connection is given up.
            Disconnect();
            return 0;
        }
        sent += static_cast<uint64_t>(result);
    }
    return static_cast<int32_t>(length);
}

bool MXNetworkClient::PeekData()
{
    if (m_iState != STATE_CONNECTED)
    {
        MXWarning("Can't peek, client is not connected!");
        return false;
    }
    short returned = 0;
    // Does not wait; without pending data the answer is false and the connection stays open.
    const int ready = PollFor(m_iSocket, POLLIN, 0, returned);
    if (ready < 0)
    {
        MXWarning("Did not peek the message, error in poll(): socket error %i", errno);
        Disconnect();
        return false;
    }
    if (ready == 0)
        return false;
    uint8_t probe = 0;
    // MSG_PEEK leaves the byte in the socket for ReceiveData.
    const ssize_t result = recv(m_iSocket, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
    if (result > 0)
        return true;
    if (result < 0 && (errno == EAGAIN || errno == EINTR))
        return false;
    // Readable with nothing to read: the peer is gone.
    if (result == 0)
        MXWarning("The remote side has closed the connection!");
    Disconnect();
    return false;
}

uint32_t MXNetworkClient::ReceiveData(void* buffer, uint32_t capacity)
{
    if (m_iState != STATE_CONNECTED)
    {
        MXWarning("Can't receive message, client is not connected!");
        return 0;
    }
    // Data beyond kMessageSize stays in the socket for the next call.
    capacity = std::min(capacity, kMessageSize);
    auto* bytes = static_cast<uint8_t*>(buffer);
    uint32_t count = 0;
    // Collects what has already arrived without waiting for more, so 0 can simply mean no data
    // yet. If PeekData finds the peer gone after some bytes were read, the loop ends and those
    // bytes are still returned.
    while (count < capacity && PeekData())
    {
        const ssize_t result = recv(m_iSocket, bytes + count, capacity - count, MSG_DONTWAIT);
        if (result < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (result < 0)
        {
            MXWarning("Did not receive the message: socket error %i", errno);
            Disconnect();
            // Differs from 0 so that the caller can tell an error from having no data.
            return kReceiveFailed;
        }
        if (result == 0)
        {
            MXWarning("The remote side has closed the connection!");
            Disconnect();
            return 0;
        }
        count += static_cast<uint32_t>(result);
    }
    return count;
}

bool MXNetworkClient::WaitForData(uint32_t timeoutMs)
{
    if (m_iState != STATE_CONNECTED)
        return false;
    short returned = 0;
    const int ready = PollFor(m_iSocket, POLLIN, timeoutMs, returned);
    // Ready also covers a closed or broken connection, since poll reports those too; the following
    // PeekData or ReceiveData finds out which it is.
    if (ready > 0)
        return true;
    if (ready < 0)
        MXWarning("Did not wait for the message, error in poll(): socket error %i", errno);
    return false;
}
