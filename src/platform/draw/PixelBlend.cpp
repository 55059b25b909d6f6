// Blending 0xAARRGGBB pixels: four at a time with SSE2, eight with AVX2 where
// the processor has it (asked once, when first needed), one at a time
// elsewhere; tinted blends four at a time with SSE2. MAPGAME_BLEND_NO_AVX2 and
// MAPGAME_BLEND_NO_SIMD build without the wider forms (the tests check each form against SDL's
// blend).
#include "draw/PixelBlend.h"

#include <cstring>

#if defined(__SSE2__) && !defined(MAPGAME_BLEND_NO_SIMD)
#define MAPGAME_BLEND_SSE2 1
#include <emmintrin.h>
#endif
#if defined(MAPGAME_BLEND_SSE2) && !defined(MAPGAME_BLEND_NO_AVX2) && defined(__GNUC__) &&         \
    (defined(__x86_64__) || defined(__i386__))
#define MAPGAME_BLEND_AVX2 1
#include <immintrin.h>
#endif

namespace mapgame {

namespace {

[[maybe_unused]] uint32_t BlendPixel(uint32_t S, uint32_t D) {
    const uint32_t A = S >> 24;
    if (A == 0) return D;
    if (A == 255) return S;
    const uint32_t Rest = 255 - A;
    uint32_t Out = (((A * 255) >> 8) + (((D >> 24) * Rest) >> 8)) << 24;
    for (int Shift = 0; Shift < 24; Shift += 8) {
        const uint32_t SC = (S >> Shift) & 0xFF, DC = (D >> Shift) & 0xFF;
        Out |= (((SC * A) >> 8) + ((DC * Rest) >> 8)) << Shift;
    }
    return Out;
}

// SDL's rule for a tinted blend: the colour scaled by the tint, then by
// alpha, over the destination scaled by what alpha leaves; each product
// divided by 255, rounding down. Tint is 0x00BBGGRR.
[[maybe_unused]] uint32_t TintPixel(uint32_t S, uint32_t D, uint32_t Tint) {
    const uint32_t A = S >> 24, Rest = 255 - A;
    uint32_t Out = (A + Rest * (D >> 24) / 255) << 24;
    for (int Shift = 0; Shift < 24; Shift += 8) {
        const uint32_t SC = (S >> Shift) & 0xFF, DC = (D >> Shift) & 0xFF;
        const uint32_t Scale = (Tint >> (16 - Shift)) & 0xFF; // B, G, R in turn
        Out |= (SC * Scale / 255 * A / 255 + Rest * DC / 255) << Shift;
    }
    return Out;
}

#if defined(MAPGAME_BLEND_SSE2)
// The weights of two source pixels widened to 16 bits a channel (B, G, R,
// A, B, G, R, A): each pixel's alpha in its colour lanes and 255 in its
// alpha lane (the source's own alpha is weighed by 255), and 255 minus its
// alpha in all four, for the destination.
struct TWeights {
    __m128i Source, Rest;
};

TWeights WeightsOf(__m128i S) {
    const __m128i Alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(S, _MM_SHUFFLE(3, 3, 3, 3)),
                                              _MM_SHUFFLE(3, 3, 3, 3));
    return {_mm_or_si128(Alpha, _mm_set_epi16(0xFF, 0, 0, 0, 0xFF, 0, 0, 0)),
            _mm_xor_si128(Alpha, _mm_set1_epi16(0xFF))};
}

// BlendPixel on two widened pixels.
__m128i BlendWide(__m128i S, __m128i D) {
    const TWeights W = WeightsOf(S);
    return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(S, W.Source), 8),
                         _mm_srli_epi16(_mm_mullo_epi16(D, W.Rest), 8));
}

// Four pixels.
void Blend4(const uint32_t* Src, uint32_t* Dst) {
    const __m128i Zero = _mm_setzero_si128();
    const __m128i AlphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i S = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Src));
    const __m128i A = _mm_and_si128(S, AlphaMask);
    const __m128i Clear = _mm_cmpeq_epi32(A, Zero);
    const __m128i Solid = _mm_cmpeq_epi32(A, AlphaMask);
    if (_mm_movemask_epi8(Clear) == 0xFFFF) return;
    __m128i* To = reinterpret_cast<__m128i*>(Dst);
    if (_mm_movemask_epi8(Solid) == 0xFFFF) return _mm_storeu_si128(To, S);
    const __m128i D = _mm_loadu_si128(To);
    const __m128i Mixed =
        _mm_packus_epi16(BlendWide(_mm_unpacklo_epi8(S, Zero), _mm_unpacklo_epi8(D, Zero)),
                         BlendWide(_mm_unpackhi_epi8(S, Zero), _mm_unpackhi_epi8(D, Zero)));
    __m128i Out = _mm_or_si128(_mm_and_si128(Solid, S), _mm_andnot_si128(Solid, Mixed));
    Out = _mm_or_si128(_mm_and_si128(Clear, D), _mm_andnot_si128(Clear, Out));
    _mm_storeu_si128(To, Out);
}

// Four(Src, Dst) on the W pixels of a row, four at a time; the last one to
// three through a four-pixel buffer, its spare pixels fully transparent
// (which every blend leaves as they are).
template <typename TFour> void EachFour(const uint32_t* Src, uint32_t* Dst, int W, TFour Four) {
    int X = 0;
    for (; X + 4 <= W; X += 4)
        Four(Src + X, Dst + X);
    if (X == W) return;
    const std::size_t Bytes = static_cast<std::size_t>(W - X) * 4;
    uint32_t S[4] = {0, 0, 0, 0}, D[4] = {0, 0, 0, 0};
    std::memcpy(S, Src + X, Bytes);
    std::memcpy(D, Dst + X, Bytes);
    Four(S, D);
    std::memcpy(Dst + X, D, Bytes);
}

void BlendRow(const uint32_t* Src, uint32_t* Dst, int W) {
    EachFour(Src, Dst, W, Blend4);
}

// X / 255, rounded down, for X up to 255 * 255.
__m128i Div255(__m128i X) {
    return _mm_mulhi_epu16(_mm_add_epi16(X, _mm_set1_epi16(1)), _mm_set1_epi16(257));
}

// TintPixel on two widened pixels; Scale holds the tint's B, G, R and 255.
__m128i TintWide(__m128i S, __m128i D, __m128i Scale) {
    const TWeights W = WeightsOf(S);
    const __m128i Coloured = Div255(_mm_mullo_epi16(S, Scale));
    return _mm_add_epi16(Div255(_mm_mullo_epi16(Coloured, W.Source)),
                         Div255(_mm_mullo_epi16(D, W.Rest)));
}

// Four pixels. The rule needs no case for clear or opaque pixels: it gives
// the destination and the tinted source for them.
void Tint4(const uint32_t* Src, uint32_t* Dst, __m128i Scale) {
    const __m128i Zero = _mm_setzero_si128();
    const __m128i S = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Src));
    const __m128i A = _mm_and_si128(S, _mm_set1_epi32(static_cast<int>(0xFF000000u)));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(A, Zero)) == 0xFFFF) return;
    __m128i* To = reinterpret_cast<__m128i*>(Dst);
    const __m128i D = _mm_loadu_si128(To);
    _mm_storeu_si128(
        To,
        _mm_packus_epi16(TintWide(_mm_unpacklo_epi8(S, Zero), _mm_unpacklo_epi8(D, Zero), Scale),
                         TintWide(_mm_unpackhi_epi8(S, Zero), _mm_unpackhi_epi8(D, Zero), Scale)));
}

void TintRow(const uint32_t* Src, uint32_t* Dst, int W, uint32_t Tint) {
    const auto R = static_cast<short>(Tint & 0xFF), G = static_cast<short>((Tint >> 8) & 0xFF),
               B = static_cast<short>((Tint >> 16) & 0xFF);
    const __m128i Scale = _mm_set_epi16(0xFF, R, G, B, 0xFF, R, G, B);
    EachFour(Src, Dst, W, [&](const uint32_t* S, uint32_t* D) { Tint4(S, D, Scale); });
}
#else
void BlendRow(const uint32_t* Src, uint32_t* Dst, int W) {
    for (int X = 0; X < W; ++X)
        Dst[X] = BlendPixel(Src[X], Dst[X]);
}

void TintRow(const uint32_t* Src, uint32_t* Dst, int W, uint32_t Tint) {
    for (int X = 0; X < W; ++X)
        Dst[X] = TintPixel(Src[X], Dst[X], Tint);
}
#endif

#if defined(MAPGAME_BLEND_AVX2)
// BlendWide on four pixels (unpacking and packing keep to each 128-bit half).
__attribute__((target("avx2"))) __m256i BlendWide8(__m256i S, __m256i D) {
    const __m256i Alpha = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(S, _MM_SHUFFLE(3, 3, 3, 3)),
                                                 _MM_SHUFFLE(3, 3, 3, 3));
    const __m256i Rest = _mm256_xor_si256(Alpha, _mm256_set1_epi16(0xFF));
    const __m256i Weight = _mm256_or_si256(
        Alpha, _mm256_set_epi16(0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0));
    return _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(S, Weight), 8),
                            _mm256_srli_epi16(_mm256_mullo_epi16(D, Rest), 8));
}

// Eight pixels; Tail: only the first Count (1 to 7) of them, read and
// written through a lane mask.
template <bool Tail>
__attribute__((target("avx2"))) inline void Blend8(const uint32_t* Src, uint32_t* Dst, int Count) {
    const __m256i Zero = _mm256_setzero_si256();
    const __m256i AlphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    __m256i Lanes = Zero;
    if constexpr (Tail)
        Lanes =
            _mm256_cmpgt_epi32(_mm256_set1_epi32(Count), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    const __m256i S = Tail ? _mm256_maskload_epi32(reinterpret_cast<const int*>(Src), Lanes)
                           : _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Src));
    const __m256i A = _mm256_and_si256(S, AlphaMask);
    const __m256i Clear = _mm256_cmpeq_epi32(A, Zero);
    const __m256i Solid = _mm256_cmpeq_epi32(A, AlphaMask);
    if (_mm256_movemask_epi8(Clear) == -1) return;
    __m256i Out = S;
    if (_mm256_movemask_epi8(Solid) != -1) {
        const __m256i D = Tail ? _mm256_maskload_epi32(reinterpret_cast<const int*>(Dst), Lanes)
                               : _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Dst));
        const __m256i Mixed = _mm256_packus_epi16(
            BlendWide8(_mm256_unpacklo_epi8(S, Zero), _mm256_unpacklo_epi8(D, Zero)),
            BlendWide8(_mm256_unpackhi_epi8(S, Zero), _mm256_unpackhi_epi8(D, Zero)));
        Out = _mm256_blendv_epi8(_mm256_blendv_epi8(Mixed, S, Solid), D, Clear);
    }
    if constexpr (Tail)
        _mm256_maskstore_epi32(reinterpret_cast<int*>(Dst), Lanes, Out);
    else
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(Dst), Out);
}

__attribute__((target("avx2"))) void BlendRowAvx2(const uint32_t* Src, uint32_t* Dst, int W) {
    int X = 0;
    for (; X + 8 <= W; X += 8)
        Blend8<false>(Src + X, Dst + X, 8);
    if (X < W) Blend8<true>(Src + X, Dst + X, W - X);
}

bool HasAvx2() {
    static const bool Has = __builtin_cpu_supports("avx2");
    return Has;
}
#endif

// Calls Row(Source row, Target row) for each of H rows.
template <typename TRow>
void EachRow(const uint32_t* Src, std::ptrdiff_t SrcPitch, uint32_t* Dst, std::ptrdiff_t DstPitch,
             int H, TRow Row) {
    const auto* From = reinterpret_cast<const uint8_t*>(Src);
    auto* To = reinterpret_cast<uint8_t*>(Dst);
    for (std::ptrdiff_t Y = 0; Y < H; ++Y)
        Row(reinterpret_cast<const uint32_t*>(From + Y * SrcPitch),
            reinterpret_cast<uint32_t*>(To + Y * DstPitch));
}

} // namespace

void BlendTinted(const uint32_t* Src, std::ptrdiff_t SrcPitch, uint32_t* Dst,
                 std::ptrdiff_t DstPitch, int W, int H, uint32_t Tint) {
    if (W <= 0) return;
    EachRow(Src, SrcPitch, Dst, DstPitch, H,
            [&](const uint32_t* From, uint32_t* To) { TintRow(From, To, W, Tint); });
}

void BlendOver(const uint32_t* Src, std::ptrdiff_t SrcPitch, uint32_t* Dst, std::ptrdiff_t DstPitch,
               int W, int H) {
    if (W <= 0) return;
#if defined(MAPGAME_BLEND_AVX2)
    if (HasAvx2())
        return EachRow(Src, SrcPitch, Dst, DstPitch, H,
                       [&](const uint32_t* From, uint32_t* To) { BlendRowAvx2(From, To, W); });
#endif
    EachRow(Src, SrcPitch, Dst, DstPitch, H,
            [&](const uint32_t* From, uint32_t* To) { BlendRow(From, To, W); });
}

} // namespace mapgame
