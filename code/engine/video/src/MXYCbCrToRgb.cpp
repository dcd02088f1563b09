#include "MXYCbCrToRgb.h"

#include <immintrin.h>

namespace
{
// Eight pixels of signed 16-bit y - 16, d and e to eight RGBA pixels. pmaddwd forms each channel's sum
// of two products exactly in 32 bits; the saturating packs do the clamping.
inline void ConvertEight(__m128i y, __m128i d, __m128i e, uint8_t* out)
{
    const __m128i yr = _mm_set1_epi32((409 << 16) | 298);
    const __m128i yb = _mm_set1_epi32((516 << 16) | 298);
    const __m128i yg = _mm_set1_epi32(int32_t((uint32_t(uint16_t(-100)) << 16) | 298u));
    const __m128i eg = _mm_set1_epi32((128 << 16) | uint16_t(-208));
    const __m128i half = _mm_set1_epi32(128);
    const __m128i one = _mm_set1_epi16(1);

    const __m128i yeLo = _mm_unpacklo_epi16(y, e), yeHi = _mm_unpackhi_epi16(y, e);
    const __m128i ydLo = _mm_unpacklo_epi16(y, d), ydHi = _mm_unpackhi_epi16(y, d);
    const __m128i e1Lo = _mm_unpacklo_epi16(e, one), e1Hi = _mm_unpackhi_epi16(e, one);

    auto channel = [](__m128i lo, __m128i hi)
    { return _mm_packs_epi32(_mm_srai_epi32(lo, 8), _mm_srai_epi32(hi, 8)); };
    const __m128i r =
        channel(_mm_add_epi32(_mm_madd_epi16(yeLo, yr), half), _mm_add_epi32(_mm_madd_epi16(yeHi, yr), half));
    const __m128i g = channel(_mm_add_epi32(_mm_madd_epi16(ydLo, yg), _mm_madd_epi16(e1Lo, eg)),
                              _mm_add_epi32(_mm_madd_epi16(ydHi, yg), _mm_madd_epi16(e1Hi, eg)));
    const __m128i b =
        channel(_mm_add_epi32(_mm_madd_epi16(ydLo, yb), half), _mm_add_epi32(_mm_madd_epi16(ydHi, yb), half));

    const __m128i rg = _mm_unpacklo_epi8(_mm_packus_epi16(r, r), _mm_packus_epi16(g, g));
    const __m128i ba = _mm_unpacklo_epi8(_mm_packus_epi16(b, b), _mm_set1_epi8(-1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(rg, ba));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_unpackhi_epi16(rg, ba));
}

inline __m128i LoadEightBytesAsWords(const uint8_t* bytes, __m128i bias)
{
    const __m128i eight = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes));
    return _mm_sub_epi16(_mm_unpacklo_epi8(eight, _mm_setzero_si128()), bias);
}

// Four chroma bytes, each for two neighbouring pixels.
inline __m128i LoadFourBytesTwiceAsWords(const uint8_t* bytes, __m128i bias)
{
    int32_t four;
    __builtin_memcpy(&four, bytes, 4);
    const __m128i words = _mm_unpacklo_epi8(_mm_cvtsi32_si128(four), _mm_setzero_si128());
    return _mm_sub_epi16(_mm_unpacklo_epi16(words, words), bias);
}
// The same sums sixteen pixels at a time where the processor has AVX2. Its unpacks and packs work within
// each 128-bit half, so the halves are put back in pixel order before the stores.
inline void ConvertPixel(const uint8_t* luma, const uint8_t* cb, const uint8_t* cr, uint32_t column,
                         int xShift, uint8_t* pixel, uint32_t bytesPerPixel)
{
    MXConvertYCbCrPixel(luma[column], cb[column >> xShift], cr[column >> xShift], pixel);
    if (bytesPerPixel == 4)
        pixel[3] = 255;
}

// Built for AVX2 function by function (both compilers honour the attribute), chosen at run time.
#define MX_AVX2 __attribute__((target("avx2")))

MX_AVX2 inline __m256i EachTwiceAsWords(const uint8_t* bytes, __m256i bias)
{
    const __m128i words =
        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes)), _mm_setzero_si128());
    return _mm256_sub_epi16(
        _mm256_set_m128i(_mm_unpackhi_epi16(words, words), _mm_unpacklo_epi16(words, words)), bias);
}

MX_AVX2 inline __m256i SixteenAsWords(const uint8_t* bytes, __m256i bias)
{
    return _mm256_sub_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes))),
                            bias);
}

MX_AVX2 inline __m256i Channel(__m256i lo, __m256i hi)
{
    return _mm256_packs_epi32(_mm256_srai_epi32(lo, 8), _mm256_srai_epi32(hi, 8));
}

MX_AVX2 uint32_t ConvertSixteens(const uint8_t* luma, const uint8_t* cb, const uint8_t* cr,
                                 uint32_t firstColumn, int xShift, uint32_t width, uint8_t* out)
{
    uint32_t x = 0;
    const __m256i yr = _mm256_set1_epi32((409 << 16) | 298);
    const __m256i yb = _mm256_set1_epi32((516 << 16) | 298);
    const __m256i yg = _mm256_set1_epi32(int32_t((uint32_t(uint16_t(-100)) << 16) | 298u));
    const __m256i eg = _mm256_set1_epi32((128 << 16) | uint16_t(-208));
    const __m256i half = _mm256_set1_epi32(128);
    const __m256i one = _mm256_set1_epi16(1);
    const __m256i lumaBias = _mm256_set1_epi16(16);
    const __m256i chromaBias = _mm256_set1_epi16(128);
    for (; x + 16 <= width; x += 16)
    {
        const uint32_t column = firstColumn + x;
        const __m256i y = SixteenAsWords(luma + column, lumaBias);
        const __m256i d = xShift ? EachTwiceAsWords(cb + (column >> 1), chromaBias)
                                 : SixteenAsWords(cb + column, chromaBias);
        const __m256i e = xShift ? EachTwiceAsWords(cr + (column >> 1), chromaBias)
                                 : SixteenAsWords(cr + column, chromaBias);
        const __m256i yeLo = _mm256_unpacklo_epi16(y, e), yeHi = _mm256_unpackhi_epi16(y, e);
        const __m256i ydLo = _mm256_unpacklo_epi16(y, d), ydHi = _mm256_unpackhi_epi16(y, d);
        const __m256i e1Lo = _mm256_unpacklo_epi16(e, one), e1Hi = _mm256_unpackhi_epi16(e, one);
        const __m256i r = Channel(_mm256_add_epi32(_mm256_madd_epi16(yeLo, yr), half),
                                  _mm256_add_epi32(_mm256_madd_epi16(yeHi, yr), half));
        const __m256i g = Channel(_mm256_add_epi32(_mm256_madd_epi16(ydLo, yg), _mm256_madd_epi16(e1Lo, eg)),
                                  _mm256_add_epi32(_mm256_madd_epi16(ydHi, yg), _mm256_madd_epi16(e1Hi, eg)));
        const __m256i b = Channel(_mm256_add_epi32(_mm256_madd_epi16(ydLo, yb), half),
                                  _mm256_add_epi32(_mm256_madd_epi16(ydHi, yb), half));
        const __m256i rg = _mm256_unpacklo_epi8(_mm256_packus_epi16(r, r), _mm256_packus_epi16(g, g));
        const __m256i ba = _mm256_unpacklo_epi8(_mm256_packus_epi16(b, b), _mm256_set1_epi8(-1));
        const __m256i lo = _mm256_unpacklo_epi16(rg, ba); // pixels 0-3 | 8-11
        const __m256i hi = _mm256_unpackhi_epi16(rg, ba); // pixels 4-7 | 12-15
        auto* pixels = reinterpret_cast<__m256i*>(out + std::size_t(x) * 4);
        _mm256_storeu_si256(pixels, _mm256_permute2x128_si256(lo, hi, 0x20));
        _mm256_storeu_si256(pixels + 1, _mm256_permute2x128_si256(lo, hi, 0x31));
    }
    return x;
}
#undef MX_AVX2

const bool kHasAvx2 = __builtin_cpu_supports("avx2");
} // namespace

void MXConvertYCbCrRow(const uint8_t* luma, const uint8_t* cb, const uint8_t* cr, uint32_t firstColumn,
                       int xShift, uint32_t width, uint32_t bytesPerPixel, uint8_t* out)
{
    uint32_t x = 0;
    // Shared chroma pairs must start on an even column for the vector path.
    if (bytesPerPixel == 4 && (xShift == 0 || (firstColumn & 1) == 0))
    {
        const __m128i lumaBias = _mm_set1_epi16(16);
        const __m128i chromaBias = _mm_set1_epi16(128);
        if (kHasAvx2)
            x = ConvertSixteens(luma, cb, cr, firstColumn, xShift, width, out);
        for (; x + 8 <= width; x += 8)
        {
            const uint32_t column = firstColumn + x;
            const __m128i y = LoadEightBytesAsWords(luma + column, lumaBias);
            __m128i d, e;
            if (xShift)
            {
                d = LoadFourBytesTwiceAsWords(cb + (column >> 1), chromaBias);
                e = LoadFourBytesTwiceAsWords(cr + (column >> 1), chromaBias);
            }
            else
            {
                d = LoadEightBytesAsWords(cb + column, chromaBias);
                e = LoadEightBytesAsWords(cr + column, chromaBias);
            }
            ConvertEight(y, d, e, out + std::size_t(x) * 4);
        }
    }
    for (; x < width; ++x)
        ConvertPixel(luma, cb, cr, firstColumn + x, xShift, out + std::size_t(x) * bytesPerPixel,
                     bytesPerPixel);
}
