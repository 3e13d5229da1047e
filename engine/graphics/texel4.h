#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/graphics/color.h"
#include "engine/graphics/color32.h"

namespace engine {

/// Four floats (r, g, b, a) computed as one SIMD register: the unit of canvas arithmetic. Written
/// with the compiler's vector extension so it maps to SSE or NEON at every optimisation level.
typedef float Texel4 __attribute__((vector_size(16)));
/// Lane mask produced by comparing two Texel4 (all bits set where true).
typedef std::int32_t TexelMask4 __attribute__((vector_size(16)));

/// Helpers on Texel4 without branches or traps, so that every loop using them stays vectorised.
namespace texel {

inline Texel4 Splat(float v) {
    return Texel4{v, v, v, v};
}
/// A Texel4 that may sit at any float boundary. Accesses through it alias only floats, so the
/// compiler keeps everything else of a loop in registers across stores to the canvas.
typedef float UnalignedTexel4 __attribute__((vector_size(16), aligned(4)));

inline Texel4 Load(const float* p) {
    return *reinterpret_cast<const UnalignedTexel4*>(p);
}
inline void Store(float* p, Texel4 t) {
    *reinterpret_cast<UnalignedTexel4*>(p) = t;
}
/// Lanes of `a` where the mask is set, of `b` elsewhere (load-blend, no masked store).
inline Texel4 Select(TexelMask4 mask, Texel4 a, Texel4 b) {
    return reinterpret_cast<Texel4>((reinterpret_cast<TexelMask4>(a) & mask) |
                                    (reinterpret_cast<TexelMask4>(b) & ~mask));
}
/// Lane-wise maximum; a NaN lane in `a` gives `b`.
inline Texel4 Max(Texel4 a, Texel4 b) {
    return Select(a > b, a, b);
}
/// Lane-wise minimum; a NaN lane in `a` gives `b`.
inline Texel4 Min(Texel4 a, Texel4 b) {
    return Select(a < b, a, b);
}
/// Lanes limited to 0..1; NaN becomes 0.
inline Texel4 Clamp01(Texel4 v) {
    return Min(Max(v, Splat(0.0f)), Splat(1.0f));
}
inline Texel4 Abs(Texel4 v) {
    return reinterpret_cast<Texel4>(reinterpret_cast<TexelMask4>(v) &
                                    TexelMask4{0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff});
}
inline Texel4 Lerp(Texel4 from, Texel4 to, Texel4 t) {
    return from + (to - from) * t;
}
inline Texel4 Lerp(Texel4 from, Texel4 to, float t) {
    return from + (to - from) * t;
}

/// Bytes of an 8-bit texel as floats 0..255.
inline Texel4 FromBytes(const Color32& c) {
    const auto word = std::bit_cast<std::int32_t>(c);
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i wide = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(word), zero), zero);
    return reinterpret_cast<Texel4>(_mm_cvtepi32_ps(wide));
#else
    typedef std::uint8_t Bytes4 __attribute__((vector_size(4)));
    const auto b = std::bit_cast<Bytes4>(word);
    return __builtin_convertvector(b, Texel4);
#endif
}
/// Lanes clamped to 0..1 (NaN as 0), times 255, rounded to the nearest step.
inline Color32 ToBytes(Texel4 v) {
    const Texel4 scaled = Clamp01(v) * 255.0f + 0.5f;
    Color32 out;
#if defined(__SSE2__)
    const __m128i i = _mm_cvttps_epi32(reinterpret_cast<__m128>(scaled));
    out = std::bit_cast<Color32>(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(i, i), i)));
#else
    typedef std::int32_t Int4 __attribute__((vector_size(16)));
    const Int4 i = __builtin_convertvector(scaled, Int4);
    out = {static_cast<std::uint8_t>(i[0]), static_cast<std::uint8_t>(i[1]), static_cast<std::uint8_t>(i[2]),
           static_cast<std::uint8_t>(i[3])};
#endif
    return out;
}
inline Texel4 FromColor(const Color& c) {
    return Texel4{c.r, c.g, c.b, c.a};
}
inline Color ToColor(Texel4 t) {
    return {t[0], t[1], t[2], t[3]};
}

}  // namespace texel
}  // namespace engine
