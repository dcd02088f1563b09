/*
 * Replaces a file so that its path shows either the old content or the whole new one, and reads
 * whole files back. A write goes to a temporary file beside the target, is flushed, and then takes
 * the target's name by rename. A process killed before the rename leaves its temporary file
 * behind; the cleanup finds it by the mark and the process id in its name.
 */
#include "Platform/MXPlatformFiles.h"

#include "Foundation/MXError.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr const char* kTemporaryMark = ".tmp.";

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    // "a/b" gives "a", "/a" gives "/" and a bare "a" gives ".", so the result can be opened in
    // each case.
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

bool WriteAll(int fd, const uint8_t* data, size_t size)
{
    while (size > 0)
    {
        // A write may take only part of the bytes, so the loop moves on by what was taken.
        const ssize_t written = ::write(fd, data, size);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}
} // namespace

bool MXWriteFileAtomic(const std::string& path, const void* data, size_t size, int* error)
{
    int ignored = 0;
    int& cause = error ? *error : ignored;
    cause = 0;
    // Unique per process and write: two writers never share a temporary file.
    static std::atomic<uint64_t> s_uqCounter{0};
    const std::string temporary = path + kTemporaryMark + std::to_string(getpid()) + "." +
                                  std::to_string(s_uqCounter.fetch_add(1, std::memory_order_relaxed));
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
    {
        cause = errno;
        MXWarning("Cannot create '%s': %s", temporary.c_str(), std::strerror(cause));
        return false;
    }
    // The data has to be on the disk before the rename, or a power loss could leave the new name
    // on an incomplete file.
    bool ok = WriteAll(fd, static_cast<const uint8_t*>(data), size) && ::fsync(fd) == 0;
    if (!ok)
        cause = errno;
    // A close can report a late write error. It counts only if nothing failed earlier, so that the
    // first cause is kept.
    if (::close(fd) != 0 && ok)
    {
        ok = false;
        cause = errno;
    }
    if (ok && ::rename(temporary.c_str(), path.c_str()) == 0)
    {
        // The rename itself lasts only once the folder is on the disk.
        const int folder = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0)
        {
            ::fsync(folder);
            ::close(folder);
        }
        return true;
    }
    if (ok)
        cause = errno;
    MXWarning("Cannot write '%s': %s", path.c_str(), std::strerror(cause));
    ::unlink(temporary.c_str());
    return false;
}

bool MXReadWholeFile(const std::string& path, std::vector<uint8_t>& out)
{
    out.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        // A file that is not there is an ordinary answer for callers, so it fails without a
        // warning.
        if (errno != ENOENT)
            MXWarning("Cannot open '%s': %s", path.c_str(), std::strerror(errno));
        return false;
    }
    struct stat info;
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (ok)
    {
        out.resize(static_cast<size_t>(info.st_size));
        size_t done = 0;
        while (ok && done < out.size())
        {
            const ssize_t got = ::read(fd, out.data() + done, out.size() - done);
            if (got < 0 && errno == EINTR)
                continue;
            // Zero bytes before the expected size means the file shrank after fstat; that fails
            // instead of returning a short buffer.
            ok = got > 0;
            if (ok)
                done += static_cast<size_t>(got);
        }
    }
    if (!ok)
    {
        MXWarning("Cannot read '%s'", path.c_str());
        out.clear();
    }
    ::close(fd);
    return ok;
}

bool MXMakeFolders(const std::string& path)
{
    // For "/a/b" this makes "/a", then "/a/b": the search starts at 1 to pass over the leading
    // slash, and npos as the length takes the whole path.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1))
    {
        const std::string part = path.substr(0, slash);
        if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            break;
        if (slash == std::string::npos)
            break;
    }
    // The loop's errors are not the answer: what counts is that a folder stands at the path in the
    // end.
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void MXRemoveStaleTemporaryFiles(const std::string& folder)
{
    DIR* directory = ::opendir(folder.c_str());
    if (!directory)
        return;
    while (const dirent* entry = ::readdir(directory))
    {
        const std::string name = entry->d_name;
        const size_t mark = name.rfind(kTemporaryMark);
        if (mark == std::string::npos)
            continue;
        // For "user.txt.tmp.812.3" the number read is 812, as atol stops at the next dot.
        const pid_t owner = static_cast<pid_t>(std::atol(name.c_str() + mark + std::strlen(kTemporaryMark)));
        // Signal 0 sends nothing and only asks whether the process exists. ESRCH means it is gone;
        // a live process may still be writing its file.
        if (owner > 0 && owner != getpid() && ::kill(owner, 0) != 0 && errno == ESRCH)
            ::unlink((folder + "/" + name).c_str());
    }
    ::closedir(directory);
}
