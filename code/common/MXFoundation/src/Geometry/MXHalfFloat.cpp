#include "Geometry/MXHalfFloat.h"

#include "Geometry/MXVector4.h"

#include <bit>

uint16_t MXConvertFloatToHalf(float fValue)
{
    const uint32_t ulBits = std::bit_cast<uint32_t>(fValue);
    const uint32_t ulSign = (ulBits >> 16) & 0x8000u;
    const uint32_t ulMagnitude = ulBits & 0x7FFFFFFFu;

    // From 131040 up (the first value that would round past 0x7FFF), infinities and NaN included.
    if (ulMagnitude > 0x47FFEFFFu)
        return static_cast<uint16_t>(ulSign | 0x7FFFu);

    uint32_t v;
    if (ulMagnitude < 0x38800000u)
    {
        // Below 2^-14: denormal; bits shifted out here take no part in the rounding below.
        const uint32_t ulExponent = ulMagnitude >> 23;
        const uint32_t ulShift = 113u - ulExponent;
        v = ulShift >= 32u ? 0u : ((ulMagnitude & 0x7FFFFFu) | 0x800000u) >> ulShift;
    }
    else
    {
        v = ulMagnitude - 0x38000000u; // rebias the exponent from 127 to 15
    }
    // Round to nearest, ties to even, on the 13 bits that are dropped.
    return static_cast<uint16_t>(ulSign | (((v + 0x0FFFu + ((v >> 13) & 1u)) >> 13) & 0x7FFFu));
}

float MXConvertHalfToFloat(uint32_t ulHalf)
{
    const uint32_t ulSign = (ulHalf & 0x8000u) << 16;
    uint32_t ulMantissa = ulHalf & 0x3FFu;
    int32_t iExponent;
    if (ulHalf & 0x7C00u)
    {
        iExponent = static_cast<int32_t>((ulHalf >> 10) & 0x1Fu);
    }
    else if (ulMantissa != 0)
    {
        // Denormal: shift the mantissa up until its leading one reaches the implicit bit.
        iExponent = 1;
        do
        {
            --iExponent;
            ulMantissa <<= 1;
        } while ((ulMantissa & 0x400u) == 0);
        ulMantissa &= 0x3FFu;
    }
    else
    {
        iExponent = -112; // zero: the biased float exponent becomes 0
    }
    const uint32_t ulBits = ulSign | (static_cast<uint32_t>(iExponent + 112) << 23) | (ulMantissa << 13);
    return std::bit_cast<float>(ulBits);
}

void MXVector4::ConvertToHalf(uint16_t& usX, uint16_t& usY, uint16_t& usZ, uint16_t& usW) const
{
    usX = MXConvertFloatToHalf(x);
    usY = MXConvertFloatToHalf(y);
    usZ = MXConvertFloatToHalf(z);
    usW = MXConvertFloatToHalf(w);
}
