// Two-component float vector: screen and map positions, poly-line points.
#pragma once

#include "Foundation/MXError.h"

#include <cmath>

struct MXVector2
{
    float x = 0.0f;
    float y = 0.0f;

    constexpr MXVector2() = default;
    constexpr MXVector2(float fX, float fY) : x(fX), y(fY) {}

    constexpr MXVector2 operator+(const MXVector2& o) const { return {x + o.x, y + o.y}; }
    constexpr MXVector2 operator-(const MXVector2& o) const { return {x - o.x, y - o.y}; }
    constexpr MXVector2 operator-() const { return {-x, -y}; }
    constexpr MXVector2 operator*(float f) const { return {x * f, y * f}; }
    MXVector2 operator/(float fDivisor) const
    {
        // -0 compares equal to 0 and is refused too; a NaN divisor divides.
        if (fDivisor == 0.0f) [[unlikely]]
            MXFatal("Tried to divide by zero");
        const float r = 1.0f / fDivisor;
        return {x * r, y * r};
    }
    MXVector2& operator+=(const MXVector2& o)
    {
        x += o.x;
        y += o.y;
        return *this;
    }
    MXVector2& operator-=(const MXVector2& o)
    {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    MXVector2& operator*=(float f)
    {
        x *= f;
        y *= f;
        return *this;
    }
    MXVector2& operator/=(float fDivisor) { return *this = *this / fDivisor; }
    constexpr bool operator==(const MXVector2& o) const { return x == o.x && y == o.y; }

    constexpr float Dot(const MXVector2& o) const { return x * o.x + y * o.y; }
    float Length() const { return std::sqrt(x * x + y * y); }

    // A zero vector stays as it is rather than turning into NaN.
    void Normalize()
    {
        const float fLength = Length();
        if (fLength != 0.0f)
        {
            x /= fLength;
            y /= fLength;
        }
    }
    // -0 counts as zero; a NaN component makes the vector non-zero.
    constexpr bool IsZero() const { return x == 0.0f && y == 0.0f; }
    constexpr bool IsNonZero() const { return !IsZero(); }
};

constexpr MXVector2 operator*(float f, const MXVector2& v)
{
    return v * f;
}

static_assert(sizeof(MXVector2) == 2 * sizeof(float), "stored as two packed floats");
