// Rotation quaternions, stored (x, y, z, w); the identity is (0, 0, 0, 1).
// GetMatrix3x3 and RotateVector agree: v × GetMatrix3x3() equals RotateVector(v) for a unit quaternion.
#pragma once

#include "Geometry/MXMatrix3x3.h"
#include "Geometry/MXVector3.h"

#include <cmath>

struct MXQuaternion
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr MXQuaternion() = default;
    constexpr MXQuaternion(float fX, float fY, float fZ, float fW) : x(fX), y(fY), z(fZ), w(fW) {}

    void SetIdentity() { *this = MXQuaternion(); }

    // Hamilton product this × other.
    constexpr MXQuaternion operator*(const MXQuaternion& o) const
    {
        return {x * o.w + w * o.x + y * o.z - z * o.y, y * o.w + w * o.y + z * o.x - x * o.z,
                z * o.w + w * o.z + x * o.y - y * o.x, w * o.w - (x * o.x + y * o.y + z * o.z)};
    }
    MXQuaternion& operator*=(const MXQuaternion& o) { return *this = *this * o; }
    constexpr bool operator==(const MXQuaternion& o) const
    {
        return x == o.x && y == o.y && z == o.z && w == o.w;
    }

    // Negates x, y and z: the inverse of a unit quaternion.
    void Conjugate()
    {
        x = -x;
        y = -y;
        z = -z;
    }
    constexpr MXQuaternion GetConjugate() const { return {-x, -y, -z, w}; }
    constexpr float Dot(const MXQuaternion& o) const { return x * o.x + y * o.y + z * o.z + w * o.w; }
    float Length() const { return std::sqrt(Dot(*this)); }

    // A zero quaternion stays as it is.
    void Normalize()
    {
        const float fLength = Length();
        if (fLength != 0.0f)
        {
            x /= fLength;
            y /= fLength;
            z /= fLength;
            w /= fLength;
        }
    }

    // q × (v, 0) × conjugate(q); q is not normalised first.
    constexpr MXVector3 RotateVector(const MXVector3& v) const
    {
        const MXQuaternion r = *this * MXQuaternion(v.x, v.y, v.z, 0.0f) * GetConjugate();
        return {r.x, r.y, r.z};
    }

    // The normalised quaternion of a rotation matrix.
    void SetFromMatrix3x3(const MXMatrix3x3& m);
    // The rotation matrix of a unit quaternion.
    void GetMatrix3x3(MXMatrix3x3& m) const;

    // Spherical interpolation of unit quaternions along the shorter arc (b is negated when the two
    // point apart); nearly equal inputs (cosine >= 0.9999) are blended linearly. qOut may alias a or b.
    static void Slerp(MXQuaternion& qOut, const MXQuaternion& a, const MXQuaternion& b, float fT);
};

static_assert(sizeof(MXQuaternion) == 4 * sizeof(float), "stored as four packed floats");
