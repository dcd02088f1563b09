/*
 * Packs a transform into a small network form and back: positions and scales as half floats, the
 * rotation as yaw, pitch and roll of one byte each. A turn is divided into 127 steps, about 2.8
 * degrees apiece, so packing and unpacking must use the same constants and the same angle order.
 */
#include "world/MXNetworkTransform.h"

#include "Geometry/MXHalfFloat.h"
#include "Geometry/MXMatrix3x3.h"
#include "Geometry/MXVector3.h"

#include <algorithm>
#include <cmath>

namespace
{
// The turn both peers use.
constexpr float kTwoPi = 6.2831855f;

// Wraps the angle into one turn and scales it to 0 to 127, cutting off the fraction. For -pi/2 the
// wrapped angle is 3/4 of a turn, 0.75 * 127 is 95.25, and 95 is stored.
int8_t PackAngle(float radians)
{
    const float wrapped = radians - std::floor(radians / kTwoPi) * kTwoPi;
    // A broken (NaN or infinite) rotation must not reach the integer conversion.
    if (!(wrapped >= 0.0f && wrapped <= kTwoPi))
        return 0;
    return static_cast<int8_t>(static_cast<int32_t>(wrapped / kTwoPi * 127.0f));
}
} // namespace

void MXPackQuantizedRotation(tNetwork_TransformQuantized& transform, const MXMatrix3x3& m)
{
    // A product of rotations can drift just past 1, where asin has no value.
    const float a = std::asin(std::clamp(m[1][2], -1.0f, 1.0f));
    const float c = std::cos(-a);
    float yaw;
    float roll;
    // Near a pitch of 90 degrees the cosine goes to zero and yaw and roll turn about the same
    // axis. The other branch then puts the whole turn into yaw and sets roll to 0.
    if (std::fabs(c) > 0.005f)
    {
        yaw = std::atan2(m[1][0] / c, m[1][1] / c);
        roll = std::atan2(m[0][2] / c, m[2][2] / c);
    }
    else
    {
        yaw = std::atan2(-m[0][1], m[0][0]);
        roll = 0.0f;
    }
    transform.m_cYaw = PackAngle(yaw);
    transform.m_cPitch = PackAngle(-a);
    transform.m_cRoll = PackAngle(roll);
}

void MXUnpackQuantizedRotation(MXMatrix3x3& rotation, const tNetwork_TransformQuantized& transform)
{
    const auto angle = [](int8_t packed) { return static_cast<float>(packed) / 127.0f * kTwoPi; };
    rotation.SetFromYawPitchRoll(angle(transform.m_cYaw), angle(transform.m_cPitch), angle(transform.m_cRoll));
}

MXVector3 MXUnpackQuantizedScale(const tNetwork_TransformQuantized& transform)
{
    return {MXConvertHalfToFloat(transform.m_usScaleX), MXConvertHalfToFloat(transform.m_usScaleY),
            MXConvertHalfToFloat(transform.m_usScaleZ)};
}

void MXPackQuantizedTransform(tNetwork_TransformQuantized& transform, const MXVector3& position,
                              const MXMatrix3x3* rotation, const MXVector3& scale)
{
    transform.m_usPosX = MXConvertFloatToHalf(position.x);
    transform.m_usPosY = MXConvertFloatToHalf(position.y);
    transform.m_usPosZ = MXConvertFloatToHalf(position.z);
    // Without a rotation the three angle bytes keep what the caller had in them.
    if (rotation)
        MXPackQuantizedRotation(transform, *rotation);
    transform.m_usScaleX = MXConvertFloatToHalf(scale.x);
    transform.m_usScaleY = MXConvertFloatToHalf(scale.y);
    transform.m_usScaleZ = MXConvertFloatToHalf(scale.z);
}
