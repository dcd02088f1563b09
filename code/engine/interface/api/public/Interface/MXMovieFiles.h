// Where movie files come from: names become paths below the interface folder, opened through the
// engine's file system so movies come from the same places as every other data file.
#pragma once

#include "Foundation/MXRefCounter.h"
#include "IO/MXIOStream.h"

#include <string>
#include <vector>

class MXURLBuilder
{
public:
    static constexpr const char* kRoot = "import\\common\\interface\\";
    // parentPath + name for nested loads, else the root + name. A name a movie supplies (parentPath set)
    // must stay inside the data folders: "..", rooted and drive names give an empty path (refused).
    static std::string BuildURL(const std::string& fileName, const std::string& parentPath);
};

class MXMovieRemoteFileOpener
{
public:
    // A movie file as the runtime reads it: read-only, over the engine's stream, which it closes when it
    // goes.
    class File : public MXRefCounter
    {
    public:
        File(MXRefPtr<MXIOStream> stream, std::string path);
        ~File() override;
        const std::string& GetFilePath() const { return m_strPath; }
        bool IsValid() const { return true; }
        bool IsWritable() const { return false; }
        int64_t Tell();
        int64_t GetLength();
        int32_t GetErrorCode() const { return 0; }
        // Movie files are read-only: nothing is written.
        int32_t Write(const void*, int32_t) { return -1; }
        int64_t Read(void* buffer, int64_t count);
        // The bytes skipped, counted up to the end of the file only.
        int64_t SkipBytes(int64_t count);
        int64_t BytesAvailable();
        bool Flush() { return true; }
        // Origin 0 from the start, 1 from the position, 2 from the end; another origin does not move.
        // Returns the new position.
        int64_t Seek(int64_t offset, int32_t origin);
        int64_t Rewind() { return Seek(0, 0); }
        // Fatal "Not supported".
        [[noreturn]] void ChangeSize(int64_t size);
        [[noreturn]] void CopyFromStream(File* source, int64_t size);
        bool Close();

    private:
        MXRefPtr<MXIOStream> m_pStream;
        std::string m_strPath;
        bool m_bClosed = false;
    };

    // Lower-cased ASCII letters, '/' as '\'.
    static std::string NormalisePath(const std::string& path);
    // The path a request opens, and the name its file reports. A console texture (".gnf" in the path) is
    // redirected below "cooked/ps4/scaleform_texture/" and reports the extension "tga"; a ".gnf" path
    // with no "interface\" in it is opened as it is.
    static void RedirectPath(const std::string& normalised, std::string& openPath, std::string& fileName);
    // The file of the path through the engine's file system, or null.
    static MXRefPtr<File> Open(const std::string& path);
    // The engine's stream of the normalised path, or null.
    static MXRefPtr<MXIOStream> OpenFile(const std::string& path, std::string* normalisedName = nullptr);
    // The whole file; false when it cannot be opened or read.
    static bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes);
};
