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

/// Two texels in one register: the unit of the wide (AVX2) canvas loops. Only code compiled for
/// that target holds one in a register; elsewhere it is never formed.
typedef float Texel8 __attribute__((vector_size(32)));

/// Helpers on texel packs (Texel4, or Texel8 holding two texels side by side) without branches or
/// traps, so that every loop using them stays vectorised. Each lane gets exactly the operations a
/// scalar loop would do, in the same order, so a pack of any width gives the same bits.
namespace texel {

/// Texels a pack holds.
template <class Pack>
inline constexpr int kTexelsIn = static_cast<int>(sizeof(Pack) / (4 * sizeof(float)));

inline Texel4 Splat(float v) {
    return Texel4{v, v, v, v};
}
/// A pack with `v` in every lane.
template <class Pack>
[[gnu::always_inline]] inline Pack SplatPack(float v) {
    Pack out;
    for (int i = 0; i < 4 * kTexelsIn<Pack>; ++i) {
        out[i] = v;
    }
    return out;
}
/// A pack whose every texel is (r, g, b, a).
template <class Pack>
[[gnu::always_inline]] inline Pack Repeat(float r, float g, float b, float a) {
    Pack out;
    for (int i = 0; i < kTexelsIn<Pack>; ++i) {
        out[4 * i] = r;
        out[4 * i + 1] = g;
        out[4 * i + 2] = b;
        out[4 * i + 3] = a;
    }
    return out;
}
/// 0, 1, 2, ... in the lanes of an integer pack.
template <class Lanes>
[[gnu::always_inline]] inline Lanes LaneIndices() {
    if constexpr (sizeof(Lanes) == 16) {
        return Lanes{0, 1, 2, 3};
    } else {
        static_assert(sizeof(Lanes) == 32);
        return Lanes{0, 1, 2, 3, 4, 5, 6, 7};
    }
}
/// Each texel's lanes rearranged: lane i of a texel takes that texel's lane I<i>.
template <int A, int B, int C, int D, class Pack>
[[gnu::always_inline]] inline Pack Shuffle(Pack v) {
    if constexpr (kTexelsIn<Pack> == 1) {
        return __builtin_shufflevector(v, v, A, B, C, D);
    } else {
        static_assert(kTexelsIn<Pack> == 2);
        return __builtin_shufflevector(v, v, A, B, C, D, A + 4, B + 4, C + 4, D + 4);
    }
}
/// Every lane of each texel set to that texel's lane `L`.
template <int L, class Pack>
[[gnu::always_inline]] inline Pack Broadcast(Pack v) {
    return Shuffle<L, L, L, L>(v);
}
/// Each texel's lanes from `a`, but those whose flag is 1 from `b` (a fixed choice of lanes).
template <int A, int B, int C, int D, class Pack>
[[gnu::always_inline]] inline Pack Blend(Pack a, Pack b) {
    constexpr int n = 4 * kTexelsIn<Pack>;
    if constexpr (kTexelsIn<Pack> == 1) {
        return __builtin_shufflevector(a, b, A * n, 1 + B * n, 2 + C * n, 3 + D * n);
    } else {
        static_assert(kTexelsIn<Pack> == 2);
        return __builtin_shufflevector(a, b, A * n, 1 + B * n, 2 + C * n, 3 + D * n, 4 + A * n, 5 + B * n,
                                       6 + C * n, 7 + D * n);
    }
}
/// The texels given by `at(0)`, `at(1)`, ... side by side in one pack.
template <class Pack, class At>
[[gnu::always_inline]] inline Pack Gather(At at) {
    if constexpr (kTexelsIn<Pack> == 1) {
        return at(0);
    } else {
        static_assert(kTexelsIn<Pack> == 2);
        return __builtin_shufflevector(at(0), at(1), 0, 1, 2, 3, 4, 5, 6, 7);
    }
}
/// Spreads one value per lane over a texel each: out[4 i .. 4 i + 3] = v[i] for every lane i of
/// `v` (4 × its lanes floats), so that a loop over texels later loads its weights as one pack.
template <class Pack>
[[gnu::always_inline]] inline void StoreSpread(float* out, Pack v);
/// A Texel4 that may sit at any float boundary./// A Texel4 that may sit at any float boundary. Accesses
/// through it alias only floats, so the compiler keeps everything else of a loop in registers across stores
/// to the canvas.
typedef float UnalignedTexel4 __attribute__((vector_size(16), aligned(4)));
typedef float UnalignedTexel8 __attribute__((vector_size(32), aligned(4)));

inline Texel4 Load(const float* p) {
    return *reinterpret_cast<const UnalignedTexel4*>(p);
}
inline void Store(float* p, Texel4 t) {
    *reinterpret_cast<UnalignedTexel4*>(p) = t;
}
/// The pack of texels starting at `p` (four floats a texel).
template <class Pack>
[[gnu::always_inline]] inline Pack LoadPack(const float* p) {
    if constexpr (kTexelsIn<Pack> == 1) {
        return *reinterpret_cast<const UnalignedTexel4*>(p);
    } else {
        return *reinterpret_cast<const UnalignedTexel8*>(p);
    }
}
template <class Pack>
[[gnu::always_inline]] inline void StorePack(float* p, Pack t) {
    if constexpr (kTexelsIn<Pack> == 1) {
        *reinterpret_cast<UnalignedTexel4*>(p) = t;
    } else {
        *reinterpret_cast<UnalignedTexel8*>(p) = t;
    }
}
template <class Pack>
[[gnu::always_inline]] inline void StoreSpread(float* out, Pack v) {
    if constexpr (kTexelsIn<Pack> == 1) {
        StorePack(out, __builtin_shufflevector(v, v, 0, 0, 0, 0));
        StorePack(out + 4, __builtin_shufflevector(v, v, 1, 1, 1, 1));
        StorePack(out + 8, __builtin_shufflevector(v, v, 2, 2, 2, 2));
        StorePack(out + 12, __builtin_shufflevector(v, v, 3, 3, 3, 3));
    } else {
        static_assert(kTexelsIn<Pack> == 2);
        StorePack(out, __builtin_shufflevector(v, v, 0, 0, 0, 0, 1, 1, 1, 1));
        StorePack(out + 8, __builtin_shufflevector(v, v, 2, 2, 2, 2, 3, 3, 3, 3));
        StorePack(out + 16, __builtin_shufflevector(v, v, 4, 4, 4, 4, 5, 5, 5, 5));
        StorePack(out + 24, __builtin_shufflevector(v, v, 6, 6, 6, 6, 7, 7, 7, 7));
    }
}
/// Lanes of `a` where the mask is set, of `b` elsewhere (load-blend, no masked store).
template <class Mask, class Pack>
[[gnu::always_inline]] inline Pack Select(Mask mask, Pack a, Pack b) {
    return reinterpret_cast<Pack>((reinterpret_cast<Mask>(a) & mask) | (reinterpret_cast<Mask>(b) & ~mask));
}
/// Lane-wise maximum; a NaN lane in `a` gives `b`. Written as the comparison it is, so each target
/// picks its own exact instruction (a maximum where its rule for NaN and zeros agrees).
template <class Pack>
[[gnu::always_inline]] inline Pack Max(Pack a, Pack b) {
    return a > b ? a : b;
}
/// Lane-wise minimum; a NaN lane in `a` gives `b`.
template <class Pack>
[[gnu::always_inline]] inline Pack Min(Pack a, Pack b) {
    return a < b ? a : b;
}
/// Lanes limited to 0..1; NaN becomes 0.
template <class Pack>
[[gnu::always_inline]] inline Pack Clamp01(Pack v) {
    return Min(Max(v, SplatPack<Pack>(0.0f)), SplatPack<Pack>(1.0f));
}
template <class Pack>
[[gnu::always_inline]] inline Pack Abs(Pack v) {
    using Mask = decltype(v < v);
    return reinterpret_cast<Pack>(reinterpret_cast<Mask>(v) & 0x7fffffff);
}
template <class Pack>
[[gnu::always_inline]] inline Pack Lerp(Pack from, Pack to, Pack t) {
    return from + (to - from) * t;
}
template <class Pack>
[[gnu::always_inline]] inline Pack Lerp(Pack from, Pack to, float t) {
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
/// The bytes of kTexelsIn<Pack> consecutive 8-bit texels as floats 0..255 (exact).
template <class Pack>
[[gnu::always_inline]] inline Pack PackFromBytes(const Color32* c) {
    if constexpr (kTexelsIn<Pack> == 1) {
        return FromBytes(*c);
    } else {
#if defined(__SSE2__)
        // Widened with SSE2 steps: a generic conversion of eight bytes becomes eight scalar ones.
        const __m128i zero = _mm_setzero_si128();
        const __m128i words = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(c)), zero);
        const auto lo = reinterpret_cast<Texel4>(_mm_cvtepi32_ps(_mm_unpacklo_epi16(words, zero)));
        const auto hi = reinterpret_cast<Texel4>(_mm_cvtepi32_ps(_mm_unpackhi_epi16(words, zero)));
        return __builtin_shufflevector(lo, hi, 0, 1, 2, 3, 4, 5, 6, 7);
#else
        typedef std::uint8_t Bytes __attribute__((vector_size(sizeof(Pack) / sizeof(float))));
        Bytes b;
        std::memcpy(&b, c, sizeof b);
        return __builtin_convertvector(b, Pack);
#endif
    }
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
