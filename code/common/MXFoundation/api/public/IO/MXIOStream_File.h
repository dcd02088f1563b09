// A stream over a C runtime file. The size is measured when the file is opened. Owners call Close before
// destroying an open stream: the destructor does not close the handle.
#pragma once

#include "IO/MXIOStream.h"

#include <cstdio>

class MXIOStream_File : public MXIOStream
{
    MX_DECLARE_TYPE(MXIOStream_File)

    MXIOStream_File() = default;
    ~MXIOStream_File() override = default;

    bool Open(const char* path, int32_t mode) override;
    void Close() override;
    bool IsEOF() override;
    void Seek(uint64_t position) override;
    int64_t Read(void* buffer, uint64_t length) override;
    int64_t Write(const void* buffer, uint64_t length) override;
    int64_t GetSize() override { return m_iSize; }
    int64_t Tell() override;
    std::string GetName() override { return m_strPath; }
    // The operating system's descriptor of the open file, or -1: for mapping a file read-only.
    int GetDescriptor() const { return m_pFile ? fileno(m_pFile) : -1; }

private:
    std::FILE* RequireHandle() const;

    std::string m_strPath;
    std::FILE* m_pFile = nullptr;
    int64_t m_iSize = 0;
    bool m_bReading = false;
};
