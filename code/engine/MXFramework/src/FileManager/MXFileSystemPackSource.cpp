#include "MXFileSystemPackSource.h"

namespace
{
// No pack reader is linked in yet: nothing mounts.
class MXFileSystemPackSource_None final : public MXFileSystemPackSource
{
public:
    int32_t Mount(const std::string&) override { return -1; }
    void Unmount(int32_t) override {}
    MXRefPtr<MXIOStream> OpenMember(const std::string&) override { return nullptr; }
};
} // namespace

std::unique_ptr<MXFileSystemPackSource> MXCreateDefaultPackSource()
{
    return std::make_unique<MXFileSystemPackSource_None>();
}
