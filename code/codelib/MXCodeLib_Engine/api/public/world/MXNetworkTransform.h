// The packed transform of the world's network records: half floats for position and scale, one byte
// per angle (the angle wrapped into [0, 2 pi) in 127ths of a turn).
#pragma once

#include <cstdint>

struct MXMatrix3x3;

struct tNetwork_TransformQuantized
{
    uint16_t m_usPosX = 0;
    uint16_t m_usPosY = 0;
    uint16_t m_usPosZ = 0;
    uint16_t m_usScaleX = 0x3C00; // 1.0
    uint16_t m_usScaleY = 0x3C00;
    uint16_t m_usScaleZ = 0x3C00;
    int8_t m_cYaw = 0;
    int8_t m_cPitch = 0; // from the negated pitch
    int8_t m_cRoll = 0;
};

// Fills the three angle bytes from a rotation (rows as in MXMatrix3x3::SetFromYawPitchRoll).
void MXPackQuantizedRotation(tNetwork_TransformQuantized& transform, const MXMatrix3x3& rotation);
