#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#include <glm/glm.hpp>

namespace game {

// The vector rules of vertex deformation. Every path that must agree bit for bit (the plain loop,
// the indexed one, the worker) calls these very functions; they rely on IEEE arithmetic without
// contraction into fused multiply-adds.

/// The equality threshold on the squared distance: 9.9999994e-11, the float just below 1e-10 (the
/// literal 1e-10f rounds up to 1.00000001e-10 instead).
inline constexpr float kVertexEqualSquaredDistance = 9.9999994e-11f;

/// Squared length of the difference below kVertexEqualSquaredDistance, i.e. closer than 1e-5.
inline bool VerticesEqual(const glm::vec3& a, const glm::vec3& b) {
    const glm::vec3 d = a - b;
    return glm::dot(d, d) < kVertexEqualSquaredDistance;
}

/// Clamps to [0, 1]; NaN (an infinite speed times a zero frame) counts as 0, so nothing moves.
inline float ClampUnit(float t) {
    if (t > 0.0f) {
        return t < 1.0f ? t : 1.0f;
    }
    return 0.0f;
}

/// a + (b - a) * t, t clamped to [0, 1] first.
inline glm::vec3 Interpolate(const glm::vec3& a, const glm::vec3& b, float t) {
    return a + (b - a) * ClampUnit(t);
}

/// Length of (p.x - q.x, 0, p.z - q.z): heights are ignored.
inline float HorizontalDistance(const glm::vec3& p, const glm::vec3& q) {
    return glm::length(glm::vec3(p.x - q.x, 0.0f, p.z - q.z));
}

/// Same bits in all three components.
inline bool BitEqual(const glm::vec3& a, const glm::vec3& b) {
    return std::bit_cast<std::uint32_t>(a.x) == std::bit_cast<std::uint32_t>(b.x) &&
           std::bit_cast<std::uint32_t>(a.y) == std::bit_cast<std::uint32_t>(b.y) &&
           std::bit_cast<std::uint32_t>(a.z) == std::bit_cast<std::uint32_t>(b.z);
}

/// Finite and no negative zero: a vertex whose interpolation toward an equal value keeps every bit.
inline bool Settles(const glm::vec3& v) {
    const auto clean = [](float x) {
        const std::uint32_t bits = std::bit_cast<std::uint32_t>(x);
        return (bits & 0x7f800000u) != 0x7f800000u && bits != 0x80000000u;
    };
    return clean(v.x) && clean(v.y) && clean(v.z);
}

/// The same rules on one vertex held in four float lanes (x, y, z, 0): the step loops keep a
/// vertex in one register instead of three, and test it without branching per component. Each
/// lane does the scalar rule's operations in its order, so the bits are the same.
namespace lanes {

using Lanes = float __attribute__((vector_size(16)));
using Bits = std::int32_t __attribute__((vector_size(16)));

inline Lanes Load(const glm::vec3& v) {
    return Lanes{v.x, v.y, v.z, 0.0f};
}
inline glm::vec3 ToVec3(Lanes v) {
    return glm::vec3(v[0], v[1], v[2]);
}
inline Lanes Broadcast(float t) {
    return Lanes{t, t, t, t};
}
/// Interpolate(a, b, t) with t already clamped and broadcast.
inline Lanes Interpolate(Lanes a, Lanes b, Lanes t) {
    return a + (b - a) * t;
}
inline bool BitEqual(Lanes a, Lanes b) {
    const Bits same = reinterpret_cast<Bits>(a) == reinterpret_cast<Bits>(b);
    return (same[0] & same[1] & same[2]) != 0;
}
/// a == b component by component, as floats (glm's operator==).
inline bool ValueEqual(Lanes a, Lanes b) {
    const Bits same = a == b;
    return (same[0] & same[1] & same[2]) != 0;
}
inline bool VerticesEqual(Lanes a, Lanes b) {
    const Lanes d = a - b;
    const Lanes squared = d * d;
    return (squared[0] + squared[1]) + squared[2] < kVertexEqualSquaredDistance;
}
inline bool Settles(Lanes v) {
    const Bits bits = reinterpret_cast<Bits>(v);
    const Bits clean = ((bits & 0x7f800000) != 0x7f800000) & (bits != static_cast<std::int32_t>(0x80000000u));
    return (clean[0] & clean[1] & clean[2]) != 0;
}

}  // namespace lanes

}  // namespace game
