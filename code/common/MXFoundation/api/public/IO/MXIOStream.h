// The engine's byte stream. Every file, memory block, compressed file, pack member and network file is read
// and written through this interface, so readers never see where the bytes come from. Positions and sizes
// are 64-bit byte counts from the start of the stream. One stream is used by one thread at a time.
#pragma once

#include "Foundation/MXTypedObject.h"
#include "TypeManager/MXObjectFactory.h"

#include <cstdint>
#include <string>

class MXIOStream : public MXTypedObject
{
    MX_DECLARE_TYPE(MXIOStream)

    // Modes of Open; every value other than read and write appends.
    enum eOpenMode : int32_t
    {
        OPEN_READ = 0,
        OPEN_WRITE = 1, // creates or truncates
        OPEN_APPEND = 2,
    };

    ~MXIOStream() override = default;

    // path: UTF-8 engine path ('\' separators); null or empty fails.
    virtual bool Open(const char* path, int32_t mode) = 0;
    virtual void Close() = 0;
    virtual bool IsEOF() = 0;
    // Absolute, from the start of the stream.
    virtual void Seek(uint64_t position) = 0;
    // Bytes moved; short counts are the only report of an end or an error.
    virtual int64_t Read(void* buffer, uint64_t length) = 0;
    virtual int64_t Write(const void* buffer, uint64_t length) = 0;
    virtual int64_t GetSize() = 0;
    virtual int64_t Tell() = 0;
    virtual std::string GetName() = 0;
};
