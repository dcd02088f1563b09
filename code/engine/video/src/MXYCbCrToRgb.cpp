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

// Thirty-two pixels at a time where the processor has AVX-512 with byte permutes (VBMI). The biases of
// Y, Cb and Cr are folded into the chroma terms, so the planes' bytes are used as they are:
//   R = Y + (2 Cr - 272) + ((42 Y + 12640 - 103 Cr) >> 8)
//   G = Y + (112 - Cr)    + ((42 Y + 6112 - 100 Cb + 48 Cr) >> 8)
//   B = Y + (2 Cb - 272)  + ((42 Y - 1056 + 4 Cb) >> 8)
// the same integers as above, every partial sum within 16 bits.
#define MX_AVX512 __attribute__((target("avx2,avx512f,avx512bw,avx512vbmi")))

struct tChromaTerms512
{
    __m512i m_Shifted[3];
    __m512i m_Whole[3];
};

MX_AVX512 inline tChromaTerms512 ChromaTerms512(__m512i cb, __m512i cr, const __m512i* multipliers)
{
    tChromaTerms512 terms;
    terms.m_Shifted[0] = _mm512_sub_epi16(_mm512_set1_epi16(12640), _mm512_mullo_epi16(cr, multipliers[1]));
    terms.m_Shifted[1] =
        _mm512_add_epi16(_mm512_sub_epi16(_mm512_set1_epi16(6112), _mm512_mullo_epi16(cb, multipliers[2])),
                         _mm512_mullo_epi16(cr, multipliers[3]));
    terms.m_Shifted[2] = _mm512_add_epi16(_mm512_set1_epi16(-1056), _mm512_slli_epi16(cb, 2));
    terms.m_Whole[0] = _mm512_sub_epi16(_mm512_add_epi16(cr, cr), _mm512_set1_epi16(272));
    terms.m_Whole[1] = _mm512_sub_epi16(_mm512_set1_epi16(112), cr);
    terms.m_Whole[2] = _mm512_sub_epi16(_mm512_add_epi16(cb, cb), _mm512_set1_epi16(272));
    return terms;
}

MX_AVX512 inline __m512i Channel512(__m512i t, __m512i y, __m512i shifted, __m512i whole)
{
    return _mm512_add_epi16(_mm512_srai_epi16(_mm512_add_epi16(t, shifted), 8), _mm512_add_epi16(y, whole));
}

// The byte permutes that put the packed channels in pixel order (each 128-bit lane of the packs holds
// eight pixels' red then green, or blue then alpha, the second source), and the one that widens sixteen
// chroma bytes to the words of two neighbouring pixels each (the odd bytes zeroed by a mask).
struct tPermutes512
{
    alignas(64) uint8_t m_aPixels[2][64];
    alignas(64) uint8_t m_aDoubled[64];
};

constexpr tPermutes512 kPermutes512 = []
{
    tPermutes512 permutes{};
    for (uint32_t pixel = 0; pixel < 32; ++pixel)
    {
        uint8_t* bytes = &permutes.m_aPixels[pixel / 16][(pixel % 16) * 4];
        const uint8_t red = static_cast<uint8_t>((pixel / 8) * 16 + pixel % 8);
        bytes[0] = red;
        bytes[1] = static_cast<uint8_t>(red + 8);
        bytes[2] = static_cast<uint8_t>(red + 64);
        bytes[3] = static_cast<uint8_t>(red + 72);
    }
    for (uint32_t i = 0; i < 64; ++i)
        permutes.m_aDoubled[i] = static_cast<uint8_t>(i / 4);
    return permutes;
}();

struct tPixelOrder512
{
    __m512i m_First, m_Second;
};

MX_AVX512 inline void ConvertThirtyTwo(const uint8_t* luma, const tChromaTerms512& c,
                                       const __m512i* multipliers, const tPixelOrder512& order, uint8_t* out)
{
    const __m512i y = _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(luma)));
    const __m512i t = _mm512_mullo_epi16(y, multipliers[0]);
    const __m512i rg = _mm512_packus_epi16(Channel512(t, y, c.m_Shifted[0], c.m_Whole[0]),
                                           Channel512(t, y, c.m_Shifted[1], c.m_Whole[1]));
    const __m512i ba =
        _mm512_packus_epi16(Channel512(t, y, c.m_Shifted[2], c.m_Whole[2]), _mm512_set1_epi16(255));
    _mm512_storeu_si512(out, _mm512_permutex2var_epi8(rg, order.m_First, ba));
    _mm512_storeu_si512(out + 64, _mm512_permutex2var_epi8(rg, order.m_Second, ba));
}

// Sixteen chroma bytes, each widened to the words of two neighbouring pixels.
MX_AVX512 inline __m512i SixteenTwiceAsWords(const uint8_t* bytes, __m512i doubling)
{
    const __m512i sixteen = _mm512_castsi128_si512(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)));
    return _mm512_maskz_permutexvar_epi8(0x5555555555555555ull, doubling, sixteen);
}

MX_AVX512 inline __m512i ThirtyTwoAsWords(const uint8_t* bytes)
{
    return _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes)));
}

MX_AVX512 uint32_t ConvertThirtyTwos(const uint8_t* luma0, const uint8_t* luma1, const uint8_t* cb,
                                     const uint8_t* cr, uint32_t firstColumn, int xShift, uint32_t width,
                                     uint8_t* out0, uint8_t* out1)
{
    __m512i multipliers[4] = {_mm512_set1_epi16(42), _mm512_set1_epi16(103), _mm512_set1_epi16(100),
                              _mm512_set1_epi16(48)};
    __asm__("" : "+v"(multipliers[0]), "+v"(multipliers[1]), "+v"(multipliers[2]), "+v"(multipliers[3]));
    const tPixelOrder512 order{_mm512_load_si512(kPermutes512.m_aPixels[0]),
                               _mm512_load_si512(kPermutes512.m_aPixels[1])};
    const __m512i doubling = _mm512_load_si512(kPermutes512.m_aDoubled);
    uint32_t x = 0;
    for (; x + 32 <= width; x += 32)
    {
        const uint32_t column = firstColumn + x;
        const __m512i b =
            xShift ? SixteenTwiceAsWords(cb + (column >> 1), doubling) : ThirtyTwoAsWords(cb + column);
        const __m512i r =
            xShift ? SixteenTwiceAsWords(cr + (column >> 1), doubling) : ThirtyTwoAsWords(cr + column);
        const tChromaTerms512 terms = ChromaTerms512(b, r, multipliers);
        ConvertThirtyTwo(luma0 + column, terms, multipliers, order, out0 + std::size_t(x) * 4);
        if (luma1)
            ConvertThirtyTwo(luma1 + column, terms, multipliers, order, out1 + std::size_t(x) * 4);
    }
    return x;
}
#undef MX_AVX512

const bool kHasAvx2 = __builtin_cpu_supports("avx2");
const bool kHasAvx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                        __builtin_cpu_supports("avx512vbmi");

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
