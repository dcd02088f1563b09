#include "MXYCbCrToRgb.h"

#include <immintrin.h>

// The per-pixel formula in 16-bit lanes: 298 = 256 + 42, 409 = 512 - 103, -208 = -256 + 48 and
// 516 = 512 + 4, so each channel is whole multiples of 256 (exact without the shift) plus a remainder
// shifted by 8 that stays within 16 bits for every input:
//   R = yy + 2e + ((42 yy + 128 - 103 e) >> 8)
//   G = yy - e  + ((42 yy + 128 - 100 d + 48 e) >> 8)
//   B = yy + 2d + ((42 yy + 128 + 4 d) >> 8)
// with yy = Y - 16. The terms of d and e are worked out once for the rows that share a chroma row.
namespace
{
// The multipliers are kept in registers the compiler cannot see into: it would otherwise turn each
// multiplication into a longer chain of shifts and adds.
struct tMultipliers
{
    __m128i m_Luma, m_RedCr, m_GreenCb, m_GreenCr;
};

inline tMultipliers Multipliers()
{
    tMultipliers m{_mm_set1_epi16(42), _mm_set1_epi16(103), _mm_set1_epi16(100), _mm_set1_epi16(48)};
    __asm__("" : "+x"(m.m_Luma), "+x"(m.m_RedCr), "+x"(m.m_GreenCb), "+x"(m.m_GreenCr));
    return m;
}

struct tChromaTerms
{
    __m128i m_Shifted[3]; // added before the shift
    __m128i m_Whole[3];   // added after it
};

inline tChromaTerms ChromaTerms(__m128i d, __m128i e, const tMultipliers& m)
{
    const __m128i half = _mm_set1_epi16(128);
    const __m128i d2 = _mm_add_epi16(d, d);
    const __m128i e2 = _mm_add_epi16(e, e);
    tChromaTerms terms;
    terms.m_Shifted[0] = _mm_sub_epi16(half, _mm_mullo_epi16(e, m.m_RedCr));
    terms.m_Shifted[1] =
        _mm_add_epi16(_mm_sub_epi16(half, _mm_mullo_epi16(d, m.m_GreenCb)), _mm_mullo_epi16(e, m.m_GreenCr));
    terms.m_Shifted[2] = _mm_add_epi16(half, _mm_add_epi16(d2, d2));
    terms.m_Whole[0] = e2;
    terms.m_Whole[1] = _mm_sub_epi16(_mm_setzero_si128(), e);
    terms.m_Whole[2] = d2;
    return terms;
}

// One channel's bytes in the low half (clamped by the saturating pack).
inline __m128i Channel(__m128i t, __m128i yy, __m128i shifted, __m128i whole)
{
    const __m128i sum = _mm_add_epi16(_mm_srai_epi16(_mm_add_epi16(t, shifted), 8), _mm_add_epi16(yy, whole));
    return _mm_packus_epi16(sum, sum);
}

// Eight pixels of yy (signed 16-bit) to eight RGBA pixels; the saturating packs do the clamping.
inline void ConvertEight(__m128i yy, const tChromaTerms& c, const tMultipliers& m, uint8_t* out)
{
    const __m128i t = _mm_mullo_epi16(yy, m.m_Luma);
    const __m128i r = Channel(t, yy, c.m_Shifted[0], c.m_Whole[0]);
    const __m128i g = Channel(t, yy, c.m_Shifted[1], c.m_Whole[1]);
    const __m128i b = Channel(t, yy, c.m_Shifted[2], c.m_Whole[2]);
    const __m128i rg = _mm_unpacklo_epi8(r, g);
    const __m128i ba = _mm_unpacklo_epi8(b, _mm_set1_epi8(-1));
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
    const __m128i doubled = _mm_unpacklo_epi8(_mm_cvtsi32_si128(four), _mm_cvtsi32_si128(four));
    return _mm_sub_epi16(_mm_unpacklo_epi8(doubled, _mm_setzero_si128()), bias);
}

inline void ConvertPixel(const uint8_t* luma, const uint8_t* cb, const uint8_t* cr, uint32_t column,
                         int xShift, uint8_t* pixel, uint32_t bytesPerPixel)
{
    MXConvertYCbCrPixel(luma[column], cb[column >> xShift], cr[column >> xShift], pixel);
    if (bytesPerPixel == 4)
        pixel[3] = 255;
}

// The same sums sixteen pixels at a time where the processor has AVX2, built for it function by function
// (both compilers honour the attribute) and chosen at run time. Its unpacks and packs work within each
// 128-bit half, so the halves are put back in pixel order before the stores.
#define MX_AVX2 __attribute__((target("avx2")))

struct tMultipliers256
{
    __m256i m_Luma, m_RedCr, m_GreenCb, m_GreenCr;
};

MX_AVX2 inline tMultipliers256 Multipliers256()
{
    tMultipliers256 m{_mm256_set1_epi16(42), _mm256_set1_epi16(103), _mm256_set1_epi16(100),
                      _mm256_set1_epi16(48)};
    __asm__("" : "+x"(m.m_Luma), "+x"(m.m_RedCr), "+x"(m.m_GreenCb), "+x"(m.m_GreenCr));
    return m;
}

struct tChromaTerms256
{
    __m256i m_Shifted[3];
    __m256i m_Whole[3];
};

MX_AVX2 inline tChromaTerms256 ChromaTerms(__m256i d, __m256i e, const tMultipliers256& m)
{
    const __m256i half = _mm256_set1_epi16(128);
    const __m256i d2 = _mm256_add_epi16(d, d);
    tChromaTerms256 terms;
    terms.m_Shifted[0] = _mm256_sub_epi16(half, _mm256_mullo_epi16(e, m.m_RedCr));
    terms.m_Shifted[1] = _mm256_add_epi16(_mm256_sub_epi16(half, _mm256_mullo_epi16(d, m.m_GreenCb)),
                                          _mm256_mullo_epi16(e, m.m_GreenCr));
    terms.m_Shifted[2] = _mm256_add_epi16(half, _mm256_add_epi16(d2, d2));
    terms.m_Whole[0] = _mm256_add_epi16(e, e);
    terms.m_Whole[1] = _mm256_sub_epi16(_mm256_setzero_si256(), e);
    terms.m_Whole[2] = d2;
    return terms;
}

MX_AVX2 inline __m256i Channel(__m256i t, __m256i yy, __m256i shifted, __m256i whole)
{
    const __m256i sum =
        _mm256_add_epi16(_mm256_srai_epi16(_mm256_add_epi16(t, shifted), 8), _mm256_add_epi16(yy, whole));
    return _mm256_packus_epi16(sum, sum);
}

MX_AVX2 inline void ConvertSixteen(__m256i yy, const tChromaTerms256& c, const tMultipliers256& m,
                                   uint8_t* out)
{
    const __m256i t = _mm256_mullo_epi16(yy, m.m_Luma);
    const __m256i r = Channel(t, yy, c.m_Shifted[0], c.m_Whole[0]);
    const __m256i g = Channel(t, yy, c.m_Shifted[1], c.m_Whole[1]);
    const __m256i b = Channel(t, yy, c.m_Shifted[2], c.m_Whole[2]);
    const __m256i rg = _mm256_unpacklo_epi8(r, g);
    const __m256i ba = _mm256_unpacklo_epi8(b, _mm256_set1_epi8(-1));
    const __m256i lo = _mm256_unpacklo_epi16(rg, ba); // pixels 0-3 | 8-11
    const __m256i hi = _mm256_unpackhi_epi16(rg, ba); // pixels 4-7 | 12-15
    auto* pixels = reinterpret_cast<__m256i*>(out);
    _mm256_storeu_si256(pixels, _mm256_permute2x128_si256(lo, hi, 0x20));
    _mm256_storeu_si256(pixels + 1, _mm256_permute2x128_si256(lo, hi, 0x31));
}

MX_AVX2 inline __m256i SixteenAsWords(const uint8_t* bytes, __m256i bias)
{
    return _mm256_sub_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes))),
                            bias);
}

MX_AVX2 inline __m256i EachTwiceAsWords(const uint8_t* bytes, __m256i bias)
{
    const __m128i eight = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes));
    return _mm256_sub_epi16(_mm256_cvtepu8_epi16(_mm_unpacklo_epi8(eight, eight)), bias);
}

MX_AVX2 uint32_t ConvertSixteens(const uint8_t* luma0, const uint8_t* luma1, const uint8_t* cb,
                                 const uint8_t* cr, uint32_t firstColumn, int xShift, uint32_t x,
                                 uint32_t width, uint8_t* out0, uint8_t* out1)
{
    const __m256i lumaBias = _mm256_set1_epi16(16);
    const __m256i chromaBias = _mm256_set1_epi16(128);
    const tMultipliers256 m = Multipliers256();
    for (; x + 16 <= width; x += 16)
    {
        const uint32_t column = firstColumn + x;
        const __m256i d = xShift ? EachTwiceAsWords(cb + (column >> 1), chromaBias)
                                 : SixteenAsWords(cb + column, chromaBias);
        const __m256i e = xShift ? EachTwiceAsWords(cr + (column >> 1), chromaBias)
                                 : SixteenAsWords(cr + column, chromaBias);
        const tChromaTerms256 terms = ChromaTerms(d, e, m);
        ConvertSixteen(SixteenAsWords(luma0 + column, lumaBias), terms, m, out0 + std::size_t(x) * 4);
        if (luma1)
            ConvertSixteen(SixteenAsWords(luma1 + column, lumaBias), terms, m, out1 + std::size_t(x) * 4);
    }
    return x;
}
#undef MX_AVX2

// Thirty-two pixels at a time where the processor has AVX-512 (byte and word operations).
#define MX_AVX512 __attribute__((target("avx2,avx512f,avx512bw")))

struct tMultipliers512
{
    __m512i m_Luma, m_RedCr, m_GreenCb, m_GreenCr;
};

struct tChromaTerms512
{
    __m512i m_Shifted[3];
    __m512i m_Whole[3];
};

MX_AVX512 inline tChromaTerms512 ChromaTerms(__m512i d, __m512i e, const tMultipliers512& m)
{
    const __m512i half = _mm512_set1_epi16(128);
    const __m512i d2 = _mm512_add_epi16(d, d);
    tChromaTerms512 terms;
    terms.m_Shifted[0] = _mm512_sub_epi16(half, _mm512_mullo_epi16(e, m.m_RedCr));
    terms.m_Shifted[1] = _mm512_add_epi16(_mm512_sub_epi16(half, _mm512_mullo_epi16(d, m.m_GreenCb)),
                                          _mm512_mullo_epi16(e, m.m_GreenCr));
    terms.m_Shifted[2] = _mm512_add_epi16(half, _mm512_add_epi16(d2, d2));
    terms.m_Whole[0] = _mm512_add_epi16(e, e);
    terms.m_Whole[1] = _mm512_sub_epi16(_mm512_setzero_si512(), e);
    terms.m_Whole[2] = d2;
    return terms;
}

MX_AVX512 inline __m512i Channel(__m512i t, __m512i yy, __m512i shifted, __m512i whole)
{
    const __m512i sum =
        _mm512_add_epi16(_mm512_srai_epi16(_mm512_add_epi16(t, shifted), 8), _mm512_add_epi16(yy, whole));
    return _mm512_packus_epi16(sum, sum);
}

MX_AVX512 inline void ConvertThirtyTwo(__m512i yy, const tChromaTerms512& c, const tMultipliers512& m,
                                       uint8_t* out)
{
    const __m512i t = _mm512_mullo_epi16(yy, m.m_Luma);
    const __m512i r = Channel(t, yy, c.m_Shifted[0], c.m_Whole[0]);
    const __m512i g = Channel(t, yy, c.m_Shifted[1], c.m_Whole[1]);
    const __m512i b = Channel(t, yy, c.m_Shifted[2], c.m_Whole[2]);
    const __m512i rg = _mm512_unpacklo_epi8(r, g);
    const __m512i ba = _mm512_unpacklo_epi8(b, _mm512_set1_epi8(-1));
    const __m512i lo = _mm512_unpacklo_epi16(rg, ba); // pixels 0-3 | 8-11 | 16-19 | 24-27
    const __m512i hi = _mm512_unpackhi_epi16(rg, ba); // pixels 4-7 | 12-15 | 20-23 | 28-31
    const __m512i first = _mm512_setr_epi64(0, 1, 8, 9, 2, 3, 10, 11);
    const __m512i second = _mm512_setr_epi64(4, 5, 12, 13, 6, 7, 14, 15);
    _mm512_storeu_si512(out, _mm512_permutex2var_epi64(lo, first, hi));
    _mm512_storeu_si512(out + 64, _mm512_permutex2var_epi64(lo, second, hi));
}

MX_AVX512 inline __m512i ThirtyTwoAsWords(const uint8_t* bytes, __m512i bias)
{
    return _mm512_sub_epi16(_mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes))),
                            bias);
}

MX_AVX512 inline __m512i SixteenTwiceAsWords(const uint8_t* bytes, __m512i bias)
{
    const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    const __m256i doubled =
        _mm256_set_m128i(_mm_unpackhi_epi8(sixteen, sixteen), _mm_unpacklo_epi8(sixteen, sixteen));
    return _mm512_sub_epi16(_mm512_cvtepu8_epi16(doubled), bias);
}

MX_AVX512 uint32_t ConvertThirtyTwos(const uint8_t* luma0, const uint8_t* luma1, const uint8_t* cb,
                                     const uint8_t* cr, uint32_t firstColumn, int xShift, uint32_t width,
                                     uint8_t* out0, uint8_t* out1)
{
    const __m512i lumaBias = _mm512_set1_epi16(16);
    const __m512i chromaBias = _mm512_set1_epi16(128);
    tMultipliers512 m{_mm512_set1_epi16(42), _mm512_set1_epi16(103), _mm512_set1_epi16(100),
                      _mm512_set1_epi16(48)};
    __asm__("" : "+v"(m.m_Luma), "+v"(m.m_RedCr), "+v"(m.m_GreenCb), "+v"(m.m_GreenCr));
    uint32_t x = 0;
    for (; x + 32 <= width; x += 32)
    {
        const uint32_t column = firstColumn + x;
        const __m512i d = xShift ? SixteenTwiceAsWords(cb + (column >> 1), chromaBias)
                                 : ThirtyTwoAsWords(cb + column, chromaBias);
        const __m512i e = xShift ? SixteenTwiceAsWords(cr + (column >> 1), chromaBias)
                                 : ThirtyTwoAsWords(cr + column, chromaBias);
        const tChromaTerms512 terms = ChromaTerms(d, e, m);
        ConvertThirtyTwo(ThirtyTwoAsWords(luma0 + column, lumaBias), terms, m, out0 + std::size_t(x) * 4);
        if (luma1)
            ConvertThirtyTwo(ThirtyTwoAsWords(luma1 + column, lumaBias), terms, m, out1 + std::size_t(x) * 4);
    }
    return x;
}
#undef MX_AVX512

const bool kHasAvx2 = __builtin_cpu_supports("avx2");
const bool kHasAvx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");

// One row, or two sharing their chroma (luma1 and out1 null for one).
void ConvertRows(const uint8_t* luma0, const uint8_t* luma1, const uint8_t* cb, const uint8_t* cr,
                 uint32_t firstColumn, int xShift, uint32_t width, uint32_t bytesPerPixel, uint8_t* out0,
                 uint8_t* out1)
{
    uint32_t x = 0;
    // Shared chroma pairs must start on an even column for the vector path.
    if (bytesPerPixel == 4 && (xShift == 0 || (firstColumn & 1) == 0))
    {
        if (kHasAvx512)
            x = ConvertThirtyTwos(luma0, luma1, cb, cr, firstColumn, xShift, width, out0, out1);
        if (kHasAvx2)
            x = ConvertSixteens(luma0, luma1, cb, cr, firstColumn, xShift, x, width, out0, out1);
        const __m128i lumaBias = _mm_set1_epi16(16);
        const __m128i chromaBias = _mm_set1_epi16(128);
        const tMultipliers m = Multipliers();
        for (; x + 8 <= width; x += 8)
        {
            const uint32_t column = firstColumn + x;
            const __m128i d = xShift ? LoadFourBytesTwiceAsWords(cb + (column >> 1), chromaBias)
                                     : LoadEightBytesAsWords(cb + column, chromaBias);
            const __m128i e = xShift ? LoadFourBytesTwiceAsWords(cr + (column >> 1), chromaBias)
                                     : LoadEightBytesAsWords(cr + column, chromaBias);
            const tChromaTerms terms = ChromaTerms(d, e, m);
            ConvertEight(LoadEightBytesAsWords(luma0 + column, lumaBias), terms, m,
                         out0 + std::size_t(x) * 4);
            if (luma1)
                ConvertEight(LoadEightBytesAsWords(luma1 + column, lumaBias), terms, m,
                             out1 + std::size_t(x) * 4);
        }
    }
    for (; x < width; ++x)
    {
        ConvertPixel(luma0, cb, cr, firstColumn + x, xShift, out0 + std::size_t(x) * bytesPerPixel,
                     bytesPerPixel);
        if (luma1)
            ConvertPixel(luma1, cb, cr, firstColumn + x, xShift, out1 + std::size_t(x) * bytesPerPixel,
                         bytesPerPixel);
    }
}
} // namespace

void MXConvertYCbCrRow(const uint8_t* luma, const uint8_t* cb, const uint8_t* cr, uint32_t firstColumn,
                       int xShift, uint32_t width, uint32_t bytesPerPixel, uint8_t* out)
{
    ConvertRows(luma, nullptr, cb, cr, firstColumn, xShift, width, bytesPerPixel, out, nullptr);
}

void MXConvertYCbCrRowPair(const uint8_t* luma0, const uint8_t* luma1, const uint8_t* cb, const uint8_t* cr,
                           uint32_t firstColumn, int xShift, uint32_t width, uint32_t bytesPerPixel,
                           uint8_t* out0, uint8_t* out1)
{
    ConvertRows(luma0, luma1, cb, cr, firstColumn, xShift, width, bytesPerPixel, out0, out1);
}
