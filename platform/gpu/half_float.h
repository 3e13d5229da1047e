#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::gpu {

/// IEEE half of a float, rounded to nearest even; infinities and NaN kept, tiny values flushed
/// through the subnormal range.
std::uint16_t FloatToHalf(float value);

/// Converts `count` floats to halves.
void FloatsToHalves(const float* in, std::uint16_t* out, std::size_t count);

}  // namespace platform::gpu
