// Y'CbCr (BT.601, video range) to RGB(A) bytes for rows of a decoded picture, thirty-two pixels at a time
// in AVX-512 (with byte permutes), sixteen in AVX2 and eight in SSE2 (whichever the processor has) where
// a whole group fits; every pixel comes out as the integer formula below gives it.
#pragma once

#include <cstdint>

// luma/cb/cr point at column 0 of the row's planes; pixels firstColumn .. firstColumn + width - 1 are
// converted, chroma read at column >> xShift (1 for 4:2:0 and 4:2:2). bytesPerPixel is 3 or 4 (alpha 255).
void MXConvertYCbCrRow(const uint8_t* luma, const uint8_t* cb, const uint8_t* cr, uint32_t firstColumn,
                       int xShift, uint32_t width, uint32_t bytesPerPixel, uint8_t* out);

// Two rows that read the same chroma rows (vertically subsampled chroma): as two calls, with the chroma's
// share of the sums worked out once.
void MXConvertYCbCrRowPair(const uint8_t* luma0, const uint8_t* luma1, const uint8_t* cb, const uint8_t* cr,
                           uint32_t firstColumn, int xShift, uint32_t width, uint32_t bytesPerPixel,
                           uint8_t* out0, uint8_t* out1);

// One pixel: c = 298 (Y - 16) + 128, d = Cb - 128, e = Cr - 128; R = (c + 409 e) >> 8,
// G = (c - 100 d - 208 e) >> 8, B = (c + 516 d) >> 8, each clamped to 0..255.
inline void MXConvertYCbCrPixel(uint8_t y, uint8_t cb, uint8_t cr, uint8_t* pixel)
{
    auto clamp = [](int32_t value) {
        return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
    };
    const int32_t c = 298 * (int32_t(y) - 16) + 128;
    const int32_t d = int32_t(cb) - 128;
    const int32_t e = int32_t(cr) - 128;
    pixel[0] = clamp((c + 409 * e) >> 8);
    pixel[1] = clamp((c - 100 * d - 208 * e) >> 8);
    pixel[2] = clamp((c + 516 * d) >> 8);
}
