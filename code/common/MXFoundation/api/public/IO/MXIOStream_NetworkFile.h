// A read-only file served by a development file server over TCP. All streams share one connection, made
// on the first Open to the server of the process-wide settings; with no server set (the default) Open
// fails at once without touching the network.
//
// Wire protocol, little-endian: open = u32 1, path, NUL -> u32 2, u64 size (u32 0, u64 0: refused);
// read = u32 3, u64 offset, u64 length, path, NUL -> u32 4, then exactly length bytes (u32 0 alone:
// refused); close = u32 5, path, NUL, no reply. Small reads are served from a 128 KiB read-ahead window
// per stream; reads of 128 KiB or more go straight into the caller's memory. Replies are read to exactly
// what was asked; any other reply word means the server is out of step, and the connection is closed.
//
// One process-wide lock serialises every stream's use of the connection.
#pragma once

#include "Foundation/MXRefCounter.h"
#include "IO/MXIOStream.h"
#include "Networking/MXNetworkClient.h"

#include <memory>
#include <string>

struct tNetworkFileServer
{
    std::string m_strHost;          // empty: no network files
    std::string m_strPort;          // service name or number
    uint32_t m_ulTimeoutMs = 10000; // for connecting and for each reply
};

class MXIOStream_NetworkFile : public MXIOStream
{
    MX_DECLARE_TYPE(MXIOStream_NetworkFile)

    static constexpr uint32_t kWindowSize = 0x20000;

    MXIOStream_NetworkFile() = default;
    ~MXIOStream_NetworkFile() override;

    // The server all network files come from. A change drops the shared connection; open streams keep the
    // one they use.
    static void SetServer(const tNetworkFileServer& server);
    static tNetworkFileServer GetServer();

    // Any mode other than read is warned about and read all the same.
    bool Open(const char* path, int32_t mode) override;
    void Close() override;
    bool IsEOF() override { return m_uqPosition >= m_uqSize; }
    void Seek(uint64_t position) override { m_uqPosition = position; }
    // Clamped to the file's end; a failed request or a lost connection reads nothing.
    int64_t Read(void* buffer, uint64_t length) override;
    int64_t Write(const void*, uint64_t) override { return 0; }
    int64_t GetSize() override { return static_cast<int64_t>(m_uqSize); }
    int64_t Tell() override { return static_cast<int64_t>(m_uqPosition); }
    std::string GetName() override { return m_strPath; }

private:
    bool RequestRead(uint64_t offset, uint64_t length, uint8_t* destination);

    std::string m_strPath;
    uint64_t m_uqSize = ~0ull;
    uint64_t m_uqPosition = ~0ull;
    std::unique_ptr<uint8_t[]> m_pWindow;
    uint64_t m_uqWindowStart = ~0ull; // all bits: the window holds nothing
    uint64_t m_uqWindowLength = 0;
    MXRefPtr<MXNetworkClient> m_pConnection;
};
