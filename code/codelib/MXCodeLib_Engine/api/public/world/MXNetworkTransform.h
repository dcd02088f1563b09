// The packed transform of the world's network records: half floats for position and scale, one byte
// per angle (the angle wrapped into [0, 2 pi) in 127ths of a turn).
#pragma once

#include "Reflection/MXReflectionDeclaration.h"

#include <cstdint>

struct MXMatrix3x3;

struct tNetwork_TransformQuantized
{
    MX_DECLARE_REFLECTED_TYPE(tNetwork_TransformQuantized)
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

struct MXVector3;

// Position and scale as half floats; the angles from the rotation when one is given, else left as they are.
void MXPackQuantizedTransform(tNetwork_TransformQuantized& transform, const MXVector3& position,
                              const MXMatrix3x3* rotation, const MXVector3& scale);
// Fills the three angle bytes from a rotation (rows as in MXMatrix3x3::SetFromYawPitchRoll).
void MXPackQuantizedRotation(tNetwork_TransformQuantized& transform, const MXMatrix3x3& rotation);

// The scale of the three half floats.
MXVector3 MXUnpackQuantizedScale(const tNetwork_TransformQuantized& transform);
// The rotation of the three angle bytes (each b / 127 of a turn; the pitch byte holds the negated pitch).
void MXUnpackQuantizedRotation(MXMatrix3x3& rotation, const tNetwork_TransformQuantized& transform);
