// Three-component float vector: positions, directions, scales and yaw/pitch/roll triples.
// Vectors are rows and multiply matrices from the left (v' = v × M).
#pragma once

#include "Foundation/MXError.h"

#include <cmath>

struct MXVector3
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr MXVector3() = default;
    constexpr MXVector3(float fX, float fY, float fZ) : x(fX), y(fY), z(fZ) {}

    constexpr MXVector3 operator+(const MXVector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr MXVector3 operator-(const MXVector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr MXVector3 operator-() const { return {-x, -y, -z}; }
    constexpr MXVector3 operator*(float f) const { return {x * f, y * f, z * f}; }
    MXVector3 operator/(float fDivisor) const
    {
        // -0 compares equal to 0 and is refused too; a NaN divisor divides.
        if (fDivisor == 0.0f) [[unlikely]]
            MXFatal("Tried to divide by zero");
        const float r = 1.0f / fDivisor;
        return {x * r, y * r, z * r};
    }
    MXVector3& operator+=(const MXVector3& o)
    {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    MXVector3& operator-=(const MXVector3& o)
    {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    MXVector3& operator*=(float f)
    {
        x *= f;
        y *= f;
        z *= f;
        return *this;
    }
    MXVector3& operator/=(float fDivisor)
    {
        if (fDivisor == 0.0f) [[unlikely]]
            MXFatal("Tried to divide by zero");
        const float r = 1.0f / fDivisor;
        x *= r;
        y *= r;
        z *= r;
        return *this;
    }
    constexpr bool operator==(const MXVector3& o) const { return x == o.x && y == o.y && z == o.z; }

    // Component-wise product, used for per-axis scales.
    constexpr MXVector3 Scale(const MXVector3& o) const { return {x * o.x, y * o.y, z * o.z}; }
    constexpr float Dot(const MXVector3& o) const { return x * o.x + y * o.y + z * o.z; }
    constexpr MXVector3 Cross(const MXVector3& o) const
    {
        return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
    }
    constexpr float LengthSquared() const { return x * x + y * y + z * z; }
    float Length() const { return std::sqrt(LengthSquared()); }

    // A zero vector stays as it is rather than turning into NaN.
    void Normalize()
    {
        const float fLength = Length();
        if (fLength != 0.0f)
            *this *= 1.0f / fLength;
    }
    // -0 counts as zero; a NaN component makes the vector non-zero.
    constexpr bool IsZero() const { return x == 0.0f && y == 0.0f && z == 0.0f; }
};

constexpr MXVector3 operator*(float f, const MXVector3& v)
{
    return v * f;
}

static_assert(sizeof(MXVector3) == 3 * sizeof(float), "stored as three packed floats");
