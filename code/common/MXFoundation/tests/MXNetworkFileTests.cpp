// The network file stream against a loopback file server in the test: small reads through the read-ahead
// window, large reads straight through, replies in pieces, and servers that refuse, stall, drop the
// connection or send more than was asked.
#include "IO/MXIOStream_NetworkFile.h"
#include "MXIOTestSupport.h"
#include "Networking/MXNetworkClient.h"
#include "TestLog.h"
#include "TypeManager/MXTypeManager.h"

#include <gmock/gmock.h>

#include <arpa/inet.h>
#include <atomic>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>

namespace
{
using ::testing::ElementsAre;
using ::testing::Pair;

// Serves files over the protocol on 127.0.0.1, one connection at a time, with optional misbehaviour.
class tLoopbackFileServer
{
public:
    // The mode is set before the server thread starts and does not change afterwards, so that
    // thread reads it without the lock.
    enum class eMode
    {
        NORMAL,
        TRICKLE,          // every reply in pieces of 1000 bytes
        DROP_AFTER,       // closes the connection instead of answering request number m_iDropAfter (from 1)
        STALL_READS,      // never answers a read
        OVERRUN,          // sends 100 bytes more than a read asked for
        SHORT_OPEN_REPLY, // answers an open with 11 bytes
        BLAST,            // sends 20000 bytes as soon as a client connects
    };

    explicit tLoopbackFileServer(std::map<std::string, std::vector<uint8_t>> files,
                                 eMode mode = eMode::NORMAL)
        : m_Files(std::move(files)), m_eMode(mode)
    {
        m_iListen = socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed address leaves the port at 0, so the system picks a free one; getsockname
        // reads it back below and m_strPort passes it on through Settings().
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (bind(m_iListen, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            listen(m_iListen, 4) != 0 ||
            getsockname(m_iListen, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            ADD_FAILURE() << "cannot listen on loopback";
        m_strPort = std::to_string(ntohs(address.sin_port));
        // Started last, because Run() uses the listening socket and the members set up above.
        m_Thread = std::thread([this] { Run(); });
    }
    // Wakes the thread before joining it: the first shutdown ends a blocked accept, the second
    // ends a blocked recv or send in Serve(). The listening socket is closed only after the join,
    // so the thread cannot use a descriptor number that has been handed out again.
    ~tLoopbackFileServer()
    {
        m_bStop = true;
        shutdown(m_iListen, SHUT_RDWR);
        {
            std::lock_guard lock(m_Lock);
            if (m_iClient >= 0)
                shutdown(m_iClient, SHUT_RDWR);
        }
        m_Thread.join();
        close(m_iListen);
    }

    // The default of 5000 ms leaves room for slow machines. Tests that expect silence pass 200 or
    // 300, since they wait that long and then look for the number in the warning.
    tNetworkFileServer Settings(uint32_t timeoutMs = 5000) const
    {
        return {"127.0.0.1", m_strPort, timeoutMs};
    }
    // Returns a copy taken under the lock, because the server thread may append while the test
    // looks. Each pair is the offset and length of one read request, in order of arrival.
    std::vector<std::pair<uint64_t, uint64_t>> Reads()
    {
        std::lock_guard lock(m_Lock);
        return m_aReads;
    }
    // Set it before a client connects, as the server thread reads it without the lock. Requests
    // are counted from 1 on each connection, so the default 0 matches none.
    int m_iDropAfter = 0;
    std::atomic<int> m_iCloses{0};

private:
    // TCP may deliver a request in parts, so this loops until the full length is there. False
    // means that the peer closed the connection or the receive failed, possibly after some bytes
    // were stored.
    bool ReceiveAll(int client, void* buffer, std::size_t length)
    {
        auto* bytes = static_cast<uint8_t*>(buffer);
        for (std::size_t got = 0; got < length;)
        {
            const ssize_t r = recv(client, bytes + got, length - got, 0);
            if (r <= 0)
                return false;
            got += static_cast<std::size_t>(r);
        }
        return true;
    }
    void SendAll(int client, const std::vector<uint8_t>& bytes)
    {
        // An empty reply makes the piece 0, which is harmless because the loop below then does not
        // run.
        const std::size_t piece = m_eMode == eMode::TRICKLE ? 1000 : bytes.size();
        for (std::size_t sent = 0; sent < bytes.size();)
        {
            // MSG_NOSIGNAL turns a write to a closed connection into an error return; without it
            // the signal would end the whole test process.
            const ssize_t s =
                send(client, bytes.data() + sent, std::min(piece, bytes.size() - sent), MSG_NOSIGNAL);
            if (s <= 0)
                return;
            sent += static_cast<std::size_t>(s);
        }
    }
    // Appends the lowest byte first: Put(out, 2, 4) adds 02 00 00 00.
    static void Put(std::vector<uint8_t>& out, uint64_t value, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            out.push_back(uint8_t(value >> (8 * i)));
    }

    // Answers requests until the connection ends. A request is a 4-byte command, two 8-byte
    // numbers (offset and length) if the command is 3, and a path ended by NUL. Returning is how a
    // mode drops the client, since Run() closes the socket right after.
    void Serve(int client)
    {
        if (m_eMode == eMode::BLAST)
            SendAll(client, std::vector<uint8_t>(20000, 0x5A));
        for (int request = 1;; ++request)
        {
            uint32_t command = 0;
            uint64_t numbers[2] = {};
            // The order matters: the command decides whether 16 more bytes come before the path.
            // Reading them for another command would swallow part of the path.
            if (!ReceiveAll(client, &command, 4) || (command == 3 && !ReceiveAll(client, numbers, 16)))
                return;
            std::string path;
            // Stops at the NUL or when the connection ends; the NUL itself is not added.
            for (char c; ReceiveAll(client, &c, 1) && c;)
                path += c;
            if (m_eMode == eMode::DROP_AFTER && request == m_iDropAfter)
                return;
            auto file = m_Files.find(path);
            std::vector<uint8_t> reply;
            if (command == 1)
            {
                // An open reply is 12 bytes: a 4-byte status, 2 for found and 0 for refused, then
                // the 8-byte size, which is 0 on refusal.
                Put(reply, file == m_Files.end() ? 0 : 2, 4);
                Put(reply, file == m_Files.end() ? 0 : file->second.size(), 8);
                if (m_eMode == eMode::SHORT_OPEN_REPLY)
                    reply.pop_back();
            }
            else if (command == 3)
            {
                {
                    // Recorded before the reply goes out, so a client that has its data will find
                    // the request in Reads(). Stalled reads are recorded too.
                    std::lock_guard lock(m_Lock);
                    m_aReads.emplace_back(numbers[0], numbers[1]);
                }
                if (m_eMode == eMode::STALL_READS)
                    continue;
                // A read that ends exactly at the file's size fits, such as offset 0 and length 10
                // in a 10-byte file. One that runs over is refused whole, not shortened, so the
                // client has to clamp its requests.
                const bool fits = file != m_Files.end() && numbers[0] + numbers[1] <= file->second.size();
                Put(reply, fits ? 4 : 0, 4);
                if (fits)
                    reply.insert(reply.end(), file->second.begin() + std::ptrdiff_t(numbers[0]),
                                 file->second.begin() + std::ptrdiff_t(numbers[0] + numbers[1]));
                // The status in front still announces a normal reply, so the client gets no hint
                // that 100 more bytes follow.
                if (fits && m_eMode == eMode::OVERRUN)
                    reply.insert(reply.end(), 100, 0xEE);
            }
            else
                ++m_iCloses;
            // After a close command the reply is empty and nothing is sent.
            SendAll(client, reply);
        }
    }
    void Run()
    {
        while (!m_bStop)
        {
            const int client = accept(m_iListen, nullptr, nullptr);
            // Reached when the destructor shuts the listening socket down, which ends the thread.
            if (client < 0)
                return;
            {
                std::lock_guard lock(m_Lock);
                m_iClient = client;
            }
            Serve(client);
            {
                // Cleared before the close, so the destructor cannot shut down a descriptor that
                // is already closed and perhaps reused.
                std::lock_guard lock(m_Lock);
                m_iClient = -1;
            }
            close(client);
        }
    }

    std::map<std::string, std::vector<uint8_t>> m_Files;
    eMode m_eMode;
    int m_iListen = -1;
    int m_iClient = -1;
    std::string m_strPort;
    std::atomic<bool> m_bStop{false};
    // Guards m_iClient and m_aReads, which the server thread and the test thread share.
    std::mutex m_Lock;
    std::vector<std::pair<uint64_t, uint64_t>> m_aReads;
    std::thread m_Thread;
};

std::vector<uint8_t> Pattern(std::size_t size)
{
    std::vector<uint8_t> bytes(size);
    // The shift adds 1 every 512 bytes, so neighbouring blocks differ: byte 0 is 0 and byte 512 is
    // 1. Data taken from a nearby wrong offset then fails the comparison.
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(i * 131 + (i >> 9));
    return bytes;
}

// Leaves no server configured for the next test.
class NetworkFile : public ::testing::Test
{
protected:
    // The server setting is static and outlives a test; this also runs when an ASSERT ends the
    // test early.
    void TearDown() override { MXIOStream_NetworkFile::SetServer({}); }
};

constexpr uint64_t kWindow = MXIOStream_NetworkFile::kWindowSize;

TEST_F(NetworkFile, WithoutAServerNothingOpens)
{
    MXIOStream_NetworkFile::SetServer({});
    MXRefPtr<MXTypedObject> created =
        MXTypeManagerImpl::GetInstance()->CreateObject("MXIOStream_NetworkFile");
    auto* stream = MXTypedCast<MXIOStream_NetworkFile>(created.get());
    ASSERT_NE(stream, nullptr) << "created by name";
    // An unopened stream reports -1, which keeps it apart from an empty file of size 0.
    EXPECT_EQ(stream->GetSize(), -1);
    EXPECT_EQ(stream->Tell(), -1);
    EXPECT_FALSE(stream->Open("data\\a.bin", MXIOStream::OPEN_READ));
    uint8_t byte;
    EXPECT_EQ(stream->Read(&byte, 1), 0);
}

TEST_F(NetworkFile, SmallReadsUseTheWindowLargeReadsGoStraightThrough)
{
    // Three windows and a tail leave room for a full-window read after the seek to 127 KiB and for
    // a short read at the end.
    const std::vector<uint8_t> content = Pattern(3 * kWindow + 5000);
    for (auto mode : {tLoopbackFileServer::eMode::NORMAL, tLoopbackFileServer::eMode::TRICKLE})
    {
        SCOPED_TRACE(mode == tLoopbackFileServer::eMode::NORMAL ? "whole replies" : "replies in pieces");
        tLoopbackFileServer server({{"root\\big.bin", content}}, mode);
        MXIOStream_NetworkFile::SetServer(server.Settings());
        MXTestLog log;
        MXIOStream_NetworkFile stream;
        // Opening for writing still succeeds; it only logs the one warning counted next.
        ASSERT_TRUE(stream.Open("root\\big.bin", MXIOStream::OPEN_WRITE));
        EXPECT_EQ(log.Count("Network streamed files are read-only"), 1);
        EXPECT_EQ(stream.GetSize(), int64_t(content.size()));
        EXPECT_EQ(stream.GetName(), "root\\big.bin");

        std::vector<uint8_t> got(kWindow + 16);
        // Checks the position first, so a wrong seek is told apart from wrong data. An ASSERT in
        // here leaves only the lambda, and the test goes on with the next step.
        auto expect = [&](uint64_t at, uint64_t length)
        {
            ASSERT_EQ(stream.Tell(), int64_t(at));
            ASSERT_EQ(stream.Read(got.data(), length), int64_t(length));
            EXPECT_TRUE(std::equal(got.begin(), got.begin() + std::ptrdiff_t(length),
                                   content.begin() + std::ptrdiff_t(at)));
        };
        expect(0, 100);
        expect(100, 900); // same window
        stream.Seek(127 * 1024);
        expect(127 * 1024, 2048);           // past the window's end: refilled from here
        expect(127 * 1024 + 2048, kWindow); // exactly a window: straight through
        stream.Seek(128 * 1024);
        expect(128 * 1024, 10); // still inside the refilled window
        // Five reads cost three requests. The first fills the window from 0 and the second is
        // served from it. The read at 127 KiB runs to 129 KiB and refills the window from its own
        // start. The full-window read makes its own request and leaves the window alone, which is
        // why the last read, at 128 KiB, needs none.
        EXPECT_THAT(server.Reads(), ElementsAre(Pair(0, kWindow), Pair(127 * 1024, kWindow),
                                                Pair(127 * 1024 + 2048, kWindow)));

        stream.Seek(content.size() - 10);
        EXPECT_EQ(stream.Read(got.data(), 100), 10) << "clamped to the end";
        EXPECT_TRUE(stream.IsEOF());
        EXPECT_EQ(stream.Read(got.data(), 1), 0);
        stream.Close();
        EXPECT_EQ(stream.Read(got.data(), 1), 0) << "closed";
        // Forgets this round's server before it is destroyed; the next round listens on another
        // port.
        MXIOStream_NetworkFile::SetServer({});
    }
}

TEST_F(NetworkFile, OpenRepliesAreChecked)
{
    tLoopbackFileServer server({{"a", Pattern(10)}});
    MXIOStream_NetworkFile::SetServer(server.Settings());
    // A refusal is a complete 12-byte reply, so it leaves nothing behind in the connection that
    // could upset the next open.
    MXIOStream_NetworkFile missing, present, twice;
    EXPECT_FALSE(missing.Open("nothing", MXIOStream::OPEN_READ)) << "refused by the server";
    ASSERT_TRUE(present.Open("a", MXIOStream::OPEN_READ)) << "the connection stays usable";
    EXPECT_EQ(present.GetSize(), 10);
    present.Close();
    ASSERT_TRUE(twice.Open("a", MXIOStream::OPEN_READ));
    twice.Close();

    tLoopbackFileServer shortReply({{"a", Pattern(10)}}, tLoopbackFileServer::eMode::SHORT_OPEN_REPLY);
    // The timeout is short because the client waits all of it for the twelfth byte.
    MXIOStream_NetworkFile::SetServer(shortReply.Settings(200));
    MXTestLog log;
    MXIOStream_NetworkFile stream;
    EXPECT_FALSE(stream.Open("a", MXIOStream::OPEN_READ)) << "11 bytes are not an open reply";
    EXPECT_EQ(log.Count("No reply from the file server within 200 ms"), 1);

    // Nothing is expected to listen on port 1, so the connection attempt itself fails, which gives
    // a different message from a missing reply.
    MXIOStream_NetworkFile::SetServer({"127.0.0.1", "1", 1000});
    EXPECT_FALSE(stream.Open("a", MXIOStream::OPEN_READ));
    EXPECT_EQ(log.Count("Couldnt open connection to server 127.0.0.1:1."), 1);
}

TEST_F(NetworkFile, LostSilentOrOverrunningServersEndReadsWithAnError)
{
    const std::vector<uint8_t> content = Pattern(2 * kWindow);
    struct tCase
    {
        const char* m_szLabel;
        tLoopbackFileServer::eMode m_eMode;
        const char* m_szWarning;
    };
    const tCase cases[] = {
        {"dropped", tLoopbackFileServer::eMode::DROP_AFTER, "The remote side has closed the connection!"},
        {"stalled", tLoopbackFileServer::eMode::STALL_READS, "No reply from the file server within 300 ms"},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.m_szLabel);
        tLoopbackFileServer server({{"f", content}}, c.m_eMode);
        // Set for both cases, but only DROP_AFTER looks at it. It has to be in place before Open()
        // connects.
        server.m_iDropAfter = 3; // open, the first read, then gone
        MXIOStream_NetworkFile::SetServer(server.Settings(300));
        MXTestLog log;
        MXIOStream_NetworkFile stream;
        ASSERT_TRUE(stream.Open("f", MXIOStream::OPEN_READ));
        std::vector<uint8_t> got(kWindow);
        // Only the dropping server answers a first read; the stalled one would already time out
        // here.
        if (c.m_eMode == tLoopbackFileServer::eMode::DROP_AFTER)
        {
            EXPECT_EQ(stream.Read(got.data(), 10), 10);
        }
        // Lies beyond the window filled from 0, so the read must ask the server again.
        stream.Seek(kWindow + 10);
        EXPECT_EQ(stream.Read(got.data(), 10), 0);
        // A full-window read takes the direct path, and it has to fail as well. The single warning
        // expected below shows that the second failure neither waits nor logs again.
        EXPECT_EQ(stream.Read(got.data(), kWindow), 0);
        EXPECT_EQ(log.Count(c.m_szWarning), 1);
        MXIOStream_NetworkFile other;
        EXPECT_FALSE(other.Open("f", MXIOStream::OPEN_READ)) << "a lost connection is not remade";
        stream.Close();
    }

    // A reply longer than the request fills no more than was asked; the surplus desynchronises the
    // connection, which the next reply shows.
    tLoopbackFileServer server({{"f", content}}, tLoopbackFileServer::eMode::OVERRUN);
    MXIOStream_NetworkFile::SetServer(server.Settings(300));
    MXIOStream_NetworkFile stream;
    ASSERT_TRUE(stream.Open("f", MXIOStream::OPEN_READ));
    // The 200 spare bytes are more than the 100 surplus ones, so a spill would land in the 0x11
    // filling and be seen there.
    std::vector<uint8_t> got(kWindow + 200, 0x11);
    ASSERT_EQ(stream.Read(got.data(), kWindow), int64_t(kWindow));
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + std::ptrdiff_t(kWindow), content.begin()));
    EXPECT_EQ(got[kWindow], 0x11) << "nothing stored past the request";
    MXTestLog log;
    EXPECT_EQ(stream.Read(got.data(), 10), 0);
    // 4008636142 is 0xEEEEEEEE: the client takes the first four surplus bytes of the previous
    // reply for the status of this one.
    EXPECT_EQ(log.Count("Unexpected reply 4008636142 from the file server"), 1);
    MXIOStream_NetworkFile other;
    EXPECT_FALSE(other.Open("f", MXIOStream::OPEN_READ)) << "closed, not read out of step";
    stream.Close();
}

TEST_F(NetworkFile, ClientReceivesAtMostOneMessageAtATime)
{
    tLoopbackFileServer server({}, tLoopbackFileServer::eMode::BLAST);
    MXRefPtr<MXNetworkClient> client =
        MXNetworkClient::ConnectTo("127.0.0.1", server.Settings().m_strPort.c_str(), 1000);
    ASSERT_TRUE(client);
    ASSERT_EQ(client->GetConnectionState(), MXNetworkClient::STATE_CONNECTED);
    // Holds exactly one message, so a call that delivered more would write past it; the assertion
    // in the loop states that limit.
    std::vector<uint8_t> buffer(MXNetworkClient::kMessageSize);
    uint32_t total = 0;
    // How many rounds it takes depends on how the bytes arrive. If some are missing, the wait
    // times out and the total fails, so the test does not hang.
    while (total < 20000 && client->WaitForData(1000))
    {
        const uint32_t got = client->ReceiveData(buffer.data());
        ASSERT_LE(got, MXNetworkClient::kMessageSize);
        total += got;
    }
    EXPECT_EQ(total, 20000u);
    client->Disconnect();
    MXTestLog log;
    EXPECT_EQ(client->SendData("x", 1), 0);
    EXPECT_EQ(client->ReceiveData(buffer.data()), 0u);
    // One message from the send and one from the receive, both refused after Disconnect().
    EXPECT_EQ(log.Count("client is not connected!"), 2);
}
} // namespace
