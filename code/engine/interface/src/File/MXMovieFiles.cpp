#include "Interface/MXMovieFiles.h"

#include "FileManager/MXFileSystemInterface.h"
#include "Foundation/MXError.h"

std::string MXURLBuilder::BuildURL(const std::string& fileName, const std::string& parentPath)
{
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
    MXRefPtr<MXIOStream> stream = OpenFile(path);
    if (!stream)
        return false;
    const int64_t size = stream->GetSize();
    if (size < 0 || size > (int64_t(64) << 20))
        return false;
    bytes.resize(static_cast<std::size_t>(size));
    const bool ok = size == 0 || stream->Read(bytes.data(), static_cast<uint64_t>(size)) == size;
    stream->Close();
    return ok;
}
