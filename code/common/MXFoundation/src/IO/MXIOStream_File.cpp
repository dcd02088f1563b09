#include "IO/MXIOStream_File.h"

#include "Foundation/MXError.h"
#include "MXOSPath.h"

#include <sys/types.h>

MX_IMPLEMENT_TYPE(MXIOStream_File, MXIOStream)

bool MXIOStream_File::Open(const char* path, int32_t mode)
{
    m_strPath = path ? path : "";
    if (m_strPath.empty())
        return false;
    if (m_pFile)
        MXFatal("File '%s' has already been opened", m_strPath.c_str());

    // UTF-8 goes to the C runtime unchanged.
    const char* fileMode = mode == OPEN_READ ? "rb" : mode == OPEN_WRITE ? "wb" : "ab";
    m_pFile = std::fopen(MXToOSPath(m_strPath).c_str(), fileMode);
    if (!m_pFile)
        return false;
    m_bReading = mode == OPEN_READ;
    fseeko(m_pFile, 0, SEEK_END);
    m_iSize = ftello(m_pFile);
    if (m_iSize < 0)
        m_iSize = 0;
    std::rewind(m_pFile);
    return true;
}

void MXIOStream_File::Close()
{
    if (!m_pFile)
        MXFatal("File '%s' has already been closed, or was never opened", m_strPath.c_str());
    std::fflush(m_pFile);
    std::fclose(m_pFile);
    m_strPath.clear();
    m_pFile = nullptr;
    m_iSize = 0;
}

std::FILE* MXIOStream_File::RequireHandle() const
{
    if (!m_pFile)
        MXFatal("No file handle opened!");
    return m_pFile;
}

bool MXIOStream_File::IsEOF()
{
    // Also at the end when the last read stopped exactly there, as for the memory streams. A stream
    // opened for writing grows past the size measured at opening: only a failed read ends it.
    std::FILE* file = RequireHandle();
    return std::feof(file) || (m_bReading && ftello(file) >= m_iSize);
}

void MXIOStream_File::Seek(uint64_t position)
{
    fseeko(RequireHandle(), static_cast<off_t>(position), SEEK_SET);
}

int64_t MXIOStream_File::Read(void* buffer, uint64_t length)
{
    std::FILE* file = RequireHandle();
    if (length == 0)
        return 0; // the buffer may be null
    return static_cast<int64_t>(std::fread(buffer, 1, length, file));
}

int64_t MXIOStream_File::Write(const void* buffer, uint64_t length)
{
    std::FILE* file = RequireHandle();
    if (length == 0)
        return 0; // the buffer may be null
    return static_cast<int64_t>(std::fwrite(buffer, 1, length, file));
}

int64_t MXIOStream_File::Tell()
{
    return ftello(RequireHandle());
}
