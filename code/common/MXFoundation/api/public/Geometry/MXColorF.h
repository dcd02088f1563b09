// Float colours (red, green, blue, alpha, nominally 0..1) and their four-byte form.
#pragma once

#include <array>
#include <cstdint>

struct MXColorF
{
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    constexpr MXColorF() = default;
    constexpr MXColorF(float fR, float fG, float fB, float fA) : r(fR), g(fG), b(fB), a(fA) {}

    // Four bytes, red first: each channel clamped to 0..1, times 255, truncated. NaN gives 0.
    constexpr std::array<uint8_t, 4> ToColor() const { return {ToByte(r), ToByte(g), ToByte(b), ToByte(a)}; }

private:
    static constexpr uint8_t ToByte(float f)
    {
        // Written so that NaN fails the first test: converting NaN to an integer is undefined.
        const float fClamped = f > 0.0f ? (f < 1.0f ? f : 1.0f) : 0.0f;
        return static_cast<uint8_t>(fClamped * 255.0f);
    }
};

static_assert(sizeof(MXColorF) == 4 * sizeof(float), "stored as four packed floats");
