// Anonymous memory on small pages, each zeroed when it is first written. For large buffers of which little
// may ever be used: the program's heap is on huge pages, where a first write zeroes 2 MiB at once.
#pragma once

#include <cstddef>
#include <cstdint>

class MXSmallPageBlock
{
public:
    MXSmallPageBlock() = default;
    // Empty (no data, size 0) when the system has no room for it.
    explicit MXSmallPageBlock(std::size_t bytes);
    ~MXSmallPageBlock();
    MXSmallPageBlock(MXSmallPageBlock&& other) noexcept;
    MXSmallPageBlock& operator=(MXSmallPageBlock&& other) noexcept;
    MXSmallPageBlock(const MXSmallPageBlock&) = delete;
    MXSmallPageBlock& operator=(const MXSmallPageBlock&) = delete;

    uint8_t* GetData() const { return m_pData; }
    std::size_t GetSize() const { return m_uSize; }
    // Gives the pages up for the rest of the process: they stay mapped and are never returned.
    uint8_t* Release();

private:
    uint8_t* m_pData = nullptr;
    std::size_t m_uSize = 0;
};
