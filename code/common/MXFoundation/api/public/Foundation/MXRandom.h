// The engine's random generator: the C runtime's linear congruential step, kept in an object so that a
// sequence can be seeded and repeated. Peers draw the same numbers from the same seeds, so the step and
// the mappings below must not change.
//
// Not synchronised. The program-wide instance serves game logic on the main thread; job workers that
// step it too make its sequence depend on timing.
#pragma once

#include "Foundation/MXError.h"

#include <bit>
#include <cstdint>

class MXRandomGeneratorCRT
{
public:
    static constexpr uint32_t kDefaultSeed = 123456;

    explicit MXRandomGeneratorCRT(uint32_t seed = kDefaultSeed) { Seed(seed); }

    // Starts the sequence again from the seed.
    void Seed(uint32_t seed)
    {
        m_ulSeed = seed;
        m_ulState = seed;
    }
    uint32_t GetSeed() const { return m_ulSeed; }
    uint32_t GetState() const { return m_ulState; }

    // One step; the drawn value is 0 to 32767.
    uint32_t NextValue()
    {
        m_ulState = m_ulState * 214013u + 2531011u;
        return (m_ulState >> 16) & 0x7FFF;
    }

    // A value in [min, max]. Only 15 bits are drawn: a range wider than 32768 never yields more than
    // min + 32767. Equal bounds return min without a step.
    int32_t GetRandom(int32_t min, int32_t max)
    {
        if (max < min)
            MXWarning("Max < min");
        if (max == min)
            return min;
        return static_cast<int32_t>(MapToRange(static_cast<uint32_t>(min),
                                               static_cast<uint32_t>(max) - static_cast<uint32_t>(min) + 1));
    }
    uint32_t GetRandom(uint32_t min, uint32_t max)
    {
        if (max < min)
            MXWarning("Max < min");
        if (max == min)
            return min;
        return MapToRange(min, max - min + 1);
    }
    // A value in [min, max); always one step, also for equal bounds.
    float GetRandom(float min, float max)
    {
        if (min > max)
            MXWarning("Max < min");
        // The value becomes the upper 15 mantissa bits of a float in [1, 2): exact, no division.
        const float fraction = std::bit_cast<float>(0x3F800000u | (NextValue() << 8)) - 1.0f;
        return min + (max - min) * fraction;
    }

    // The program-wide instance (cell "MXRandomGeneratorCRT"/"instance"), seed 123456 until the game
    // session seeds it.
    static MXRandomGeneratorCRT& GetProgramInstance();

private:
    // The span wraps in 32 bits; a span of 0 stands for all 2^32 values and so keeps the drawn value.
    uint32_t MapToRange(uint32_t min, uint32_t span)
    {
        const uint32_t value = NextValue();
        return min + (span == 0 ? value : value % span);
    }

    uint32_t m_ulSeed;
    uint32_t m_ulState;
};
