/*
 * Turns the file names a movie uses into paths and opens them through the engine's file system. A
 * path is lower-cased and given backslashes, then .gnf textures under an interface folder are
 * redirected to their cooked versions, and the resulting stream is wrapped in a File. ReadFile
 * runs that whole chain and copies the contents out, while OpenFile skips the redirection and
 * hands back the bare stream.
 */
#include "Interface/MXMovieFiles.h"

#include "FileManager/MXFileSystemInterface.h"
#include "Foundation/MXError.h"

#include <algorithm>
#include <cstring>

std::string MXURLBuilder::BuildURL(const std::string& fileName, const std::string& parentPath)
{
    // A name without a parent goes straight under kRoot; the check below is for names that come
    // with a parent path.
    if (parentPath.empty())
        return kRoot + fileName;
    // The name is the movie's: it may not climb out of the data folders.
    if (!MXFileSystemInterface::IsOutsidePathAllowed(fileName))
    {
        MXWarning("A movie asked for the file '%s' outside the data folders: refused", fileName.c_str());
        return std::string();
    }
    return parentPath + fileName;
}

// Changes only ASCII capitals and forward slashes; other bytes, UTF-8 sequences included, pass
// through. RedirectPath relies on this, as it searches for lower-case text with a backslash.
std::string MXMovieRemoteFileOpener::NormalisePath(const std::string& path)
{
    std::string normalised = path;
    for (char& c : normalised)
    {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        else if (c == '/')
            c = '\\';
    }
    return normalised;
}

// Gives two names: the one to open and the one the File reports. "data\interface\icons\star.gnf"
// opens "cooked/ps4/scaleform_texture/icons\star.cookedscaleform_texturegnm" but is reported as
// "data\interface\icons\star.tga". Any other path is returned unchanged in both.
void MXMovieRemoteFileOpener::RedirectPath(const std::string& normalised, std::string& openPath,
                                           std::string& fileName)
{
    openPath = normalised;
    fileName = normalised;
    const std::size_t folder = normalised.find("interface\\");
    if (normalised.size() < 4 || normalised.find(".gnf") == std::string::npos || folder == std::string::npos)
        return;
    std::string part = normalised.substr(folder + std::strlen("interface\\"));
    const std::size_t partDot = part.rfind('.');
    if (partDot != std::string::npos)
        part.erase(partDot);
    openPath = "cooked/ps4/scaleform_texture/" + part + ".cookedscaleform_texturegnm";
    const std::size_t dot = fileName.rfind('.');
    fileName = fileName.substr(0, dot + 1) + "tga";
}

MXRefPtr<MXMovieRemoteFileOpener::File> MXMovieRemoteFileOpener::Open(const std::string& path)
{
    std::string openPath, fileName;
    RedirectPath(NormalisePath(path), openPath, fileName);
    MXFileSystemInterface* files = MXFileSystemInterface::GetInstance();
    if (!files || openPath.empty())
        return nullptr;
    MXRefPtr<MXIOStream> stream = files->OpenFile(openPath.c_str(), MXFileSystemInterface::FLAG_ALL);
    if (!stream)
        return nullptr;
    return MXRefPtr<File>(new File(std::move(stream), fileName));
}

// The normalised name is handed out before anything can fail, so the caller has it even when the
// result is null.
MXRefPtr<MXIOStream> MXMovieRemoteFileOpener::OpenFile(const std::string& path, std::string* normalisedName)
{
    const std::string normalised = NormalisePath(path);
    if (normalisedName)
        *normalisedName = normalised;
    MXFileSystemInterface* files = MXFileSystemInterface::GetInstance();
    if (!files || normalised.empty())
        return nullptr;
    return files->OpenFile(normalised.c_str(), MXFileSystemInterface::FLAG_ALL);
}

bool MXMovieRemoteFileOpener::ReadFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    MXRefPtr<File> file = Open(path);
    if (!file)
        return false;
    const int64_t size = file->GetLength();
    // Files over 64 MiB are refused before the buffer is allocated; bytes is still untouched at
    // this point.
    if (size < 0 || size > (int64_t(64) << 20))
        return false;
    bytes.resize(static_cast<std::size_t>(size));
    // A short read counts as failure, though bytes has already been resized. An empty file
    // succeeds without a read.
    const bool ok = size == 0 || file->Read(bytes.data(), size) == size;
    file->Close();
    return ok;
}

MXMovieRemoteFileOpener::File::File(MXRefPtr<MXIOStream> stream, std::string path)
    : m_pStream(std::move(stream)), m_strPath(std::move(path))
{
}

MXMovieRemoteFileOpener::File::~File()
{
    Close();
}

int64_t MXMovieRemoteFileOpener::File::Tell()
{
    return m_pStream->Tell();
}

int64_t MXMovieRemoteFileOpener::File::GetLength()
{
    return m_pStream->GetSize();
}

int64_t MXMovieRemoteFileOpener::File::Read(void* buffer, int64_t count)
{
    // A negative count must not reach the cast, where -1 would turn into a huge unsigned length.
    return count > 0 ? m_pStream->Read(buffer, static_cast<uint64_t>(count)) : 0;
}

int64_t MXMovieRemoteFileOpener::File::SkipBytes(int64_t count)
{
    const int64_t start = Tell();
    // Stops at the end of the file: at 90 of 100, skipping 20 moves 10 and returns 10. A negative
    // count moves nothing, and a position already past the end stays put, because the upper bound
    // is never below start.
    const int64_t end = std::clamp(start + std::max<int64_t>(count, 0), start, std::max(start, GetLength()));
    m_pStream->Seek(static_cast<uint64_t>(end));
    return end - start;
}

int64_t MXMovieRemoteFileOpener::File::BytesAvailable()
{
    return GetLength() - Tell();
}

// Origin 0 counts from the start, 1 from the current position and 2 from the end: with length 100,
// offset -10 from the end gives 90. Any other origin keeps the position.
int64_t MXMovieRemoteFileOpener::File::Seek(int64_t offset, int32_t origin)
{
    int64_t target = Tell();
    if (origin == 0)
        target = offset;
    else if (origin == 1)
        target = Tell() + offset;
    else if (origin == 2)
        target = GetLength() + offset;
    // Before the start is the start: the stream takes no negative position.
    m_pStream->Seek(static_cast<uint64_t>(std::max<int64_t>(target, 0)));
    return Tell();
}

void MXMovieRemoteFileOpener::File::ChangeSize(int64_t)
{
    MXFatal("Not supported");
}

void MXMovieRemoteFileOpener::File::CopyFromStream(File*, int64_t)
{
    MXFatal("Not supported");
}

// Callers may close explicitly, as ReadFile does, and the destructor's later call then does
// nothing.
bool MXMovieRemoteFileOpener::File::Close()
{
    // Once: a stream closed twice may close what another file opened since.
    if (!m_bClosed)
        m_pStream->Close();
    m_bClosed = true;
    return true;
}
