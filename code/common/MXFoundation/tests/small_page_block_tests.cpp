#include "Foundation/MXSmallPageBlock.h"

#include <gtest/gtest.h>

#include <utility>

#include <sys/mman.h>

// The pages are zeroed and writable, and they go with the block that owns them: a move hands them on, an
// assignment frees the old ones, Release keeps them mapped and leaves nothing to unmap twice.
TEST(SmallPageBlock, OwnsZeroedPagesUntilMovedOrReleased)
{
    constexpr std::size_t kBytes = 3u << 20;
    MXSmallPageBlock block(kBytes);
    ASSERT_NE(block.GetData(), nullptr);
    EXPECT_EQ(block.GetSize(), kBytes);
    EXPECT_EQ(block.GetData()[0], 0);
    EXPECT_EQ(block.GetData()[kBytes - 1], 0);
    block.GetData()[kBytes - 1] = 7;

    MXSmallPageBlock moved(std::move(block));
    EXPECT_EQ(block.GetData(), nullptr);
    EXPECT_EQ(block.GetSize(), 0u);
    MXSmallPageBlock other(4096);
    other = std::move(moved);
    EXPECT_EQ(moved.GetData(), nullptr);
    ASSERT_EQ(other.GetSize(), kBytes);
    EXPECT_EQ(other.GetData()[kBytes - 1], 7);

    uint8_t* kept = other.Release();
    EXPECT_EQ(other.GetData(), nullptr);
    EXPECT_EQ(other.GetSize(), 0u);
    kept[0] = 1;
    munmap(kept, kBytes);

    EXPECT_EQ(MXSmallPageBlock(0).GetData(), nullptr);
}
