/*
 * Reads files from a remote file server over one connection that the streams share. Open asks for
 * the file's size, Read fetches ranges by path and offset, either into the stream's own window or
 * straight into the caller's buffer, and Close tells the server. Replies carry no request number,
 * so a request and its whole reply must finish under the shared lock before the next one starts.
 * When the byte stream can no longer be matched to requests, the connection is dropped.
 */
#include "IO/MXIOStream_NetworkFile.h"

#include "Foundation/MXCriticalSection.h"
#include "Foundation/MXError.h"
#include "Networking/MXNetworkClient.h"

#include <algorithm>
#include <cstring>
#include <vector>

MX_IMPLEMENT_TYPE(MXIOStream_NetworkFile, MXIOStream)

namespace
{
// These values travel as the first four bytes of a message or reply, so they must agree with the
// server's.
enum eCommand : uint32_t
{
    REPLY_REFUSED = 0,
    COMMAND_OPEN = 1,
    REPLY_OPEN = 2,
    COMMAND_READ = 3,
    REPLY_DATA = 4,
    COMMAND_CLOSE = 5,
};

// The lock guards the settings, the shared connection and the order of requests and replies on it.
// Streams hold further references to the connection, so it can outlive m_pConnection here.
struct tNetworkFileState
{
    MXCriticalSection m_Lock;
    tNetworkFileServer m_Server;
    MXRefPtr<MXNetworkClient> m_pConnection;
};

tNetworkFileState& GetState()
{
    static tNetworkFileState s_State;
    return s_State;
}

// Writes the lowest byte first whatever the host's byte order: the value 3 in 4 bytes becomes 03
// 00 00 00.
void AppendWord(std::vector<uint8_t>& message, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        message.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Starts at the last, most significant byte: 00 01 gives 1, then 1 << 8 | 0 = 256.
uint64_t LoadLittleEndian(const uint8_t* bytes, int count)
{
    uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | bytes[i];
    return value;
}

// A reply word other than the expected one or a refusal means the byte stream is out of step.
bool CheckReplyWord(MXNetworkClient& client, uint32_t word, uint32_t expected)
{
    if (word == expected)
        return true;
    // A refusal is a proper answer and leaves the connection usable for other files.
    if (word != REPLY_REFUSED)
    {
        MXWarning("Unexpected reply %u from the file server", word);
        client.Disconnect();
    }
    return false;
}

// Sends one request: the command, its numbers and the path with its NUL, in one message.
bool SendRequest(MXNetworkClient& client, uint32_t command, const std::string& path, uint64_t offset = 0,
                 uint64_t length = 0)
{
    std::vector<uint8_t> message;
    AppendWord(message, command, 4);
    if (command == COMMAND_READ)
    {
        AppendWord(message, offset, 8);
        AppendWord(message, length, 8);
    }
    message.insert(message.end(), path.begin(), path.end());
    message.push_back(0);
    // Checked before anything is sent, so a path that is too long fails alone and leaves the
    // connection in step.
    if (message.size() > MXNetworkClient::kMessageSize)
    {
        MXWarning("The path '%s' is too long for the file server", path.c_str());
        return false;
    }
    return client.SendData(message.data(), message.size()) == static_cast<int32_t>(message.size());
}

// Receives exactly length bytes. A silent or lost server closes the connection: a late reply would be
// taken for the answer to a later request.
bool ReceiveExactly(MXNetworkClient& client, uint8_t* destination, uint64_t length, uint32_t timeoutMs)
{
    uint64_t count = 0;
    while (count < length)
    {
        // The timeout applies to each wait, not to the whole transfer: a large reply may take
        // longer as long as data keeps arriving.
        if (!client.WaitForData(timeoutMs))
        {
            if (client.GetConnectionState() == MXNetworkClient::STATE_CONNECTED)
            {
                MXWarning("No reply from the file server within %u ms", timeoutMs);
                client.Disconnect();
            }
            return false;
        }
        const uint32_t piece =
            static_cast<uint32_t>(std::min<uint64_t>(length - count, MXNetworkClient::kMessageSize));
        const uint32_t got = client.ReceiveData(destination + count, piece);
        if (got == MXNetworkClient::kReceiveFailed ||
            client.GetConnectionState() != MXNetworkClient::STATE_CONNECTED)
            return false;
        count += got;
    }
    return true;
}
} // namespace

// Streams already open keep their reference to the old connection; dropping the shared one makes
// the next Open connect to the new server. The new timeout applies to the old streams too, as
// RequestRead reads it from the shared state.
void MXIOStream_NetworkFile::SetServer(const tNetworkFileServer& server)
{
    tNetworkFileState& state = GetState();
    MXScopedLock lock(state.m_Lock);
    state.m_Server = server;
    state.m_pConnection = nullptr;
}

tNetworkFileServer MXIOStream_NetworkFile::GetServer()
{
    tNetworkFileState& state = GetState();
    MXScopedLock lock(state.m_Lock);
    return state.m_Server;
}

MXIOStream_NetworkFile::~MXIOStream_NetworkFile()
{
    // Owners close; the connection reference and the window go with the object either way.
    MXScopedLock lock(GetState().m_Lock);
    m_pConnection = nullptr;
}

// The members are set only after the server's reply has passed every check, so a failed Open
// leaves the stream as it was.
bool MXIOStream_NetworkFile::Open(const char* path, int32_t mode)
{
    tNetworkFileState& state = GetState();
    MXScopedLock lock(state.m_Lock);
    if (mode != OPEN_READ)
        MXWarning("Network streamed files are read-only. Write attempts are ignored.");
    if (state.m_Server.m_strHost.empty() || !path || !*path)
        return false;
    if (m_pConnection)
        MXFatal("Network file '%s' has already been opened", m_strPath.c_str());

    if (!state.m_pConnection)
    {
        state.m_pConnection = MXNetworkClient::ConnectTo(
            state.m_Server.m_strHost.c_str(), state.m_Server.m_strPort.c_str(), state.m_Server.m_ulTimeoutMs);
        if (!state.m_pConnection)
        {
            MXWarning("Couldnt open connection to server %s:%s.", state.m_Server.m_strHost.c_str(),
                      state.m_Server.m_strPort.c_str());
            return false;
        }
    }
    MXRefPtr<MXNetworkClient> connection = state.m_pConnection;
    if (connection->GetConnectionState() != MXNetworkClient::STATE_CONNECTED)
        return false;

    // Four bytes of reply word, then eight of file size. All twelve are awaited before the word is
    // examined, so a refused open must be twelve bytes long as well.
    uint8_t reply[12];
    if (!SendRequest(*connection, COMMAND_OPEN, path) ||
        !ReceiveExactly(*connection, reply, sizeof(reply), state.m_Server.m_ulTimeoutMs) ||
        !CheckReplyWord(*connection, static_cast<uint32_t>(LoadLittleEndian(reply, 4)), REPLY_OPEN))
        return false;
    const uint64_t size = LoadLittleEndian(reply + 4, 8);
    // Stream sizes and counts are handed out as int64_t, where a larger value would turn negative.
    if (size > static_cast<uint64_t>(INT64_MAX))
    {
        MXWarning("The file server reported an impossible size for '%s'", path);
        return false;
    }

    m_strPath = path;
    m_uqSize = size;
    m_uqPosition = 0;
    // ~0 marks an empty window; Read tests for it before comparing offsets.
    m_uqWindowStart = ~0ull;
    m_uqWindowLength = 0;
    // Each stream has its own window: no pool to run dry.
    m_pWindow.reset(new uint8_t[kWindowSize]);
    // A non-null connection is what marks the stream as open for Read, Close and a second Open.
    m_pConnection = connection;
    return true;
}

void MXIOStream_NetworkFile::Close()
{
    tNetworkFileState& state = GetState();
    MXScopedLock lock(state.m_Lock);
    // No reply is awaited, so the server must not send one: it would be taken for the answer to
    // the next request.
    if (m_pConnection && m_pConnection->GetConnectionState() == MXNetworkClient::STATE_CONNECTED)
        SendRequest(*m_pConnection, COMMAND_CLOSE, m_strPath);
    m_pWindow.reset();
    m_pConnection = nullptr;
    m_uqWindowStart = ~0ull;
    m_uqWindowLength = 0;
}

// The caller holds the shared lock and has checked m_pConnection. Unlike for an open, the reply
// word is received alone, because a refusal carries no data after it; on success exactly length
// bytes follow. A failure may leave destination partly written.
bool MXIOStream_NetworkFile::RequestRead(uint64_t offset, uint64_t length, uint8_t* destination)
{
    MXNetworkClient& client = *m_pConnection;
    const uint32_t timeout = GetState().m_Server.m_ulTimeoutMs;
    uint8_t word[4];
    if (!SendRequest(client, COMMAND_READ, m_strPath, offset, length) ||
        !ReceiveExactly(client, word, 4, timeout))
        return false;
    if (!CheckReplyWord(client, static_cast<uint32_t>(LoadLittleEndian(word, 4)), REPLY_DATA))
    {
        MXWarning("The file server could not read '%s'", m_strPath.c_str());
        return false;
    }
    return ReceiveExactly(client, destination, length, timeout);
}

int64_t MXIOStream_NetworkFile::Read(void* buffer, uint64_t length)
{
    MXScopedLock lock(GetState().m_Lock);
    if (!m_pConnection || m_uqPosition >= m_uqSize)
        return 0;
    // Cannot underflow, as positions at or past the end have already returned.
    length = std::min(length, m_uqSize - m_uqPosition);
    if (length == 0)
        return 0;

    // Large reads bypass the window and leave its content valid for later short ones.
    if (length >= kWindowSize)
    {
        if (!RequestRead(m_uqPosition, length, static_cast<uint8_t*>(buffer)))
            return 0;
    }
    else
    {
        // With a window of 500 bytes at 1000, 100 bytes at 1400 fit (400 + 100 <= 500), but at
        // 1401 they do not.
        const bool inWindow = m_uqWindowStart != ~0ull && m_uqPosition >= m_uqWindowStart &&
                              m_uqPosition - m_uqWindowStart + length <= m_uqWindowLength;
        if (!inWindow)
        {
            // The fill always covers the request, since length is below kWindowSize and already
            // cut to the bytes left in the file.
            const uint64_t fill = std::min<uint64_t>(m_uqSize - m_uqPosition, kWindowSize);
            // Emptied before the request, because a transfer that fails halfway has already
            // overwritten part of the old bytes.
            m_uqWindowStart = ~0ull;
            m_uqWindowLength = 0;
            if (!RequestRead(m_uqPosition, fill, m_pWindow.get()))
                return 0;
            m_uqWindowStart = m_uqPosition;
            m_uqWindowLength = fill;
        }
        std::memcpy(buffer, m_pWindow.get() + (m_uqPosition - m_uqWindowStart), length);
    }
    // Reached only on success: a failed request returns 0 with the position unchanged.
    m_uqPosition += length;
    return static_cast<int64_t>(length);
}
