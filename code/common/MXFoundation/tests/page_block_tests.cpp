#include "Foundation/MXPageBlock.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <fstream>
#include <string>
#include <utility>

#include <sys/mman.h>

namespace
{
// The flags the kernel holds for the mapping that starts at `start`: "hg" is huge-page advice, "nh" the
// advice against.
std::string MappingFlags(const void* start)
{
    std::ifstream maps("/proc/self/smaps");
    bool found = false;
    for (std::string line; std::getline(maps, line);)
    {
        if (line.find('-') != std::string::npos && line.find(' ') > line.find('-') &&
            std::isxdigit(static_cast<unsigned char>(line[0])))
            found = std::stoull(line.substr(0, line.find('-')), nullptr, 16) ==
                    reinterpret_cast<uintptr_t>(start);
        else if (found && line.starts_with("VmFlags:"))
            return line + ' ';
    }
    return {};
}
} // namespace

// The pages are zeroed and writable, on the page size asked for, and they go with the block that owns them:
// a move hands them on, an assignment frees the old ones, Release keeps them mapped and leaves nothing to
// unmap twice.
TEST(PageBlock, OwnsZeroedPagesOfItsSizeUntilMovedOrReleased)
{
    constexpr std::size_t kBytes = (3u << 20) + 4096;
    const struct
    {
        MXPageBlock::ePageSize m_PageSize;
        std::size_t m_uSize;
        const char* m_szAdvice;
    } cases[] = {
        {MXPageBlock::ePageSize::Small, kBytes, " nh "},
        {MXPageBlock::ePageSize::Huge, 2 * MXPageBlock::kHugePageBytes, " hg "},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.m_szAdvice);
        MXPageBlock block(kBytes, each.m_PageSize);
        ASSERT_NE(block.GetData(), nullptr);
        ASSERT_EQ(block.GetSize(), each.m_uSize);
        if (each.m_PageSize == MXPageBlock::ePageSize::Huge)
        {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block.GetData()) % MXPageBlock::kHugePageBytes, 0u);
        }
        EXPECT_NE(MappingFlags(block.GetData()).find(each.m_szAdvice), std::string::npos)
            << MappingFlags(block.GetData());
        EXPECT_EQ(block.GetData()[0], 0);
        EXPECT_EQ(block.GetData()[each.m_uSize - 1], 0);
        block.GetData()[each.m_uSize - 1] = 7;

        MXPageBlock moved(std::move(block));
        EXPECT_EQ(block.GetData(), nullptr);
        EXPECT_EQ(block.GetSize(), 0u);
        MXPageBlock other(4096, each.m_PageSize);
        other = std::move(moved);
        EXPECT_EQ(moved.GetData(), nullptr);
        ASSERT_EQ(other.GetSize(), each.m_uSize);
        EXPECT_EQ(other.GetData()[each.m_uSize - 1], 7);

        uint8_t* kept = other.Release();
        EXPECT_EQ(other.GetData(), nullptr);
        EXPECT_EQ(other.GetSize(), 0u);
        kept[0] = 1;
        munmap(kept, each.m_uSize);

        EXPECT_EQ(MXPageBlock(0, each.m_PageSize).GetData(), nullptr);
    }
}
