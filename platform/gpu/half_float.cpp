/*
 * Converts floats to halves by integer work on their bits, with separate paths for infinity and
 * NaN, overflow, subnormals and normal values.
 */
#include "platform/gpu/half_float.h"

#include <cstddef>
#include <cstring>

namespace platform::gpu {

std::uint16_t FloatToHalf(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const std::uint32_t sign = (bits >> 16) & 0x8000u;
    const std::uint32_t magnitude = bits & 0x7fffffffu;
    if (magnitude >= 0x7f800000u) {  // infinity or NaN
        // The extra bit keeps a NaN's mantissa nonzero; without it the result would read as
        // infinity.
        return static_cast<std::uint16_t>(sign | 0x7c00u | (magnitude > 0x7f800000u ? 0x200u : 0u));
    }
    if (magnitude >= 0x477ff000u) {  // rounds beyond the largest half
        return static_cast<std::uint16_t>(sign | 0x7c00u);
    }
    if (magnitude < 0x38800000u) {  // below the smallest normal half: subnormal or zero
        // Below 2^-25, half the smallest subnormal, everything rounds to a zero that keeps its
        // sign.
        if (magnitude < 0x33000000u) {
            return static_cast<std::uint16_t>(sign);
        }
        const std::uint32_t exponent = magnitude >> 23;
        const std::uint32_t mantissa = (magnitude & 0x7fffffu) | 0x800000u;
        const std::uint32_t shift = 126u - exponent;  // 14..24
        std::uint32_t half = mantissa >> shift;
        const std::uint32_t rest = mantissa & ((1u << shift) - 1u);
        const std::uint32_t midpoint = 1u << (shift - 1u);
        // A tie goes up only from an odd result, which makes it even.
        if (rest > midpoint || (rest == midpoint && (half & 1u))) {
            ++half;
        }
        return static_cast<std::uint16_t>(sign | half);
    }
    // Subtracting 112 exponent steps changes the bias from 127 to 15: 1.0f is 0x3f800000 and
    // becomes 0x3c00.
    std::uint32_t half = ((magnitude - 0x38000000u) >> 13);
    const std::uint32_t rest = magnitude & 0x1fffu;
    if (rest > 0x1000u || (rest == 0x1000u && (half & 1u))) {
        // A carry out of the mantissa correctly raises the exponent by one.
        ++half;
    }
    return static_cast<std::uint16_t>(sign | half);
}

void FloatsToHalves(const float* in, std::uint16_t* out, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        out[i] = FloatToHalf(in[i]);
    }
}

}  // namespace platform::gpu
