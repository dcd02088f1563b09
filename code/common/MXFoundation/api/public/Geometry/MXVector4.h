// Four-component float vector: homogeneous points and packed network values.
#pragma once

#include "Foundation/MXError.h"
#include "Geometry/MXMatrix4x4.h"

#include <cmath>
#include <cstdint>

struct MXVector4
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr MXVector4() = default;
    constexpr MXVector4(float fX, float fY, float fZ, float fW) : x(fX), y(fY), z(fZ), w(fW) {}
    constexpr MXVector4(const MXVector3& v, float fW) : x(v.x), y(v.y), z(v.z), w(fW) {}

    constexpr MXVector4 operator+(const MXVector4& o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
    constexpr MXVector4 operator-(const MXVector4& o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
    constexpr MXVector4 operator-() const { return {-x, -y, -z, -w}; }
    constexpr MXVector4 operator*(float f) const { return {x * f, y * f, z * f, w * f}; }
    MXVector4 operator/(float fDivisor) const
    {
        MXVector4 result = *this;
        return result /= fDivisor;
    }
    MXVector4& operator/=(float fDivisor)
    {
        // -0 compares equal to 0 and is refused too; a NaN divisor divides.
        if (fDivisor == 0.0f) [[unlikely]]
            MXFatal("Tried to divide by zero");
        const float r = 1.0f / fDivisor;
        x *= r;
        y *= r;
        z *= r;
        w *= r;
        return *this;
    }
    constexpr bool operator==(const MXVector4& o) const
    {
        return x == o.x && y == o.y && z == o.z && w == o.w;
    }

    constexpr float Dot(const MXVector4& o) const { return x * o.x + y * o.y + z * o.z + w * o.w; }
    constexpr MXVector3 GetXYZ() const { return {x, y, z}; }

    // this = this × matrix, the vector taken as a row.
    void Transform(const MXMatrix4x4& m)
    {
        const MXVector4 v = *this;
        x = v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0] + v.w * m[3][0];
        y = v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1] + v.w * m[3][1];
        z = v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2] + v.w * m[3][2];
        w = v.x * m[0][3] + v.y * m[1][3] + v.z * m[2][3] + v.w * m[3][3];
    }

    // Packs x, y, z and w in that order as 16-bit floats (see MXHalfFloat.h).
    void ConvertToHalf(uint16_t& usX, uint16_t& usY, uint16_t& usZ, uint16_t& usW) const;
};

static_assert(sizeof(MXVector4) == 4 * sizeof(float), "stored as four packed floats");
