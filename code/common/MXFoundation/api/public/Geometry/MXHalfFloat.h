// 16-bit floats for network records. Sender and receiver must agree bit for bit, so the conversions
// are exact integer operations on the bit patterns.
//
// Layout as IEEE binary16 (sign bit 15, exponent bits 10-14 biased by 15, mantissa bits 0-9), except
// that exponent 31 is an ordinary exponent: there is no infinity or NaN, 0x7C00 reads as 65536 and
// 0x7FFF as 131008. Larger magnitudes, infinities and NaN saturate to 0x7FFF with their sign.
#pragma once

#include <cstdint>

// Rounds to nearest, ties to even; magnitudes below 2^-14 become denormals or a signed zero.
uint16_t MXConvertFloatToHalf(float fValue);
// Only the low 16 bits of the argument are read; every pattern gives a finite float.
float MXConvertHalfToFloat(uint32_t ulHalf);
