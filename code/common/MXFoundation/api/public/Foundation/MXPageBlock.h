// Anonymous memory of its own, each page zeroed when it is first written, on the page size its use calls
// for. Where the program's heap is on huge pages a first write there zeroes 2 MiB at once, while each
// small page is a fault of its own: small pages for large buffers of which little is ever used, huge ones
// for buffers filled from the front.
#pragma once

#include <cstddef>
#include <cstdint>

class MXPageBlock
{
public:
    enum class ePageSize : uint8_t
    {
        Small,
        // Starts on a huge page boundary and is a whole number of huge pages long.
        Huge,
    };
    static constexpr std::size_t kHugePageBytes = std::size_t(2) << 20;

    MXPageBlock() = default;
    // Empty (no data, size 0) when the system has no room for it.
    MXPageBlock(std::size_t bytes, ePageSize pageSize);
    ~MXPageBlock();
    MXPageBlock(MXPageBlock&& other) noexcept;
    MXPageBlock& operator=(MXPageBlock&& other) noexcept;
    MXPageBlock(const MXPageBlock&) = delete;
    MXPageBlock& operator=(const MXPageBlock&) = delete;

    uint8_t* GetData() const { return m_pData; }
    // At least the bytes asked for.
    std::size_t GetSize() const { return m_uSize; }
    // Gives the pages up for the rest of the process: they stay mapped and are never returned.
    uint8_t* Release();

private:
    uint8_t* m_pData = nullptr;
    std::size_t m_uSize = 0;
};
