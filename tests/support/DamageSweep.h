// Feeds a reader every truncation of a valid input and five single-byte corruptions at every position,
// for tests that show damaged outside data is refused or read safely.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

template <typename Attempt>
void MXForEachDamagedCopy(const std::vector<uint8_t>& valid, Attempt&& attempt)
{
    for (std::size_t length = 0; length < valid.size(); ++length)
        attempt(std::vector<uint8_t>(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(length)));
    for (std::size_t position = 0; position < valid.size(); ++position)
    {
        const uint8_t original = valid[position];
        for (uint8_t replacement : {uint8_t(0x00), uint8_t(0xFF), uint8_t(original ^ 0x01), uint8_t(original ^ 0x80),
                                    uint8_t(original + 4)})
        {
            if (replacement == original)
                continue;
            std::vector<uint8_t> bytes = valid;
            bytes[position] = replacement;
            attempt(bytes);
        }
    }
}
