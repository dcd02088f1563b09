/*
 * Adapts the static functions of MXPackFile to the pack source interface, so that the file system
 * manager can work with packs without naming that class.
 */
#include "MXFileSystemPackSource.h"

#include "IO/MXPackFile.h"

namespace
{
class MXFileSystemPackSource_PackFile final : public MXFileSystemPackSource
{
public:
    int32_t Mount(const std::string& path) override { return MXPackFile::Mount(path); }
    void Unmount(int32_t packId) override { MXPackFile::Unmount(packId); }
    MXRefPtr<MXIOStream> OpenMember(const std::string& normalisedPath) override
    {
        std::unique_ptr<MXPackFile::tMemberHandle> handle = MXPackFile::OpenMember(normalisedPath);
        // Without a handle there is no stream; otherwise the stream takes over the handle.
        if (!handle)
            return nullptr;
        return new MXIOStream_PackFile(std::move(handle), normalisedPath);
    }
};
} // namespace

std::unique_ptr<MXFileSystemPackSource> MXCreateDefaultPackSource()
{
    return std::make_unique<MXFileSystemPackSource_PackFile>();
}
