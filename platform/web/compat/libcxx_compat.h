#pragma once

// What the web build's packaged libc++ lacks of C++20, forced into every translation unit of that
// build only (-include): std::bit_cast and std::to_chars of a float. The desktop build never sees it.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <version>

namespace std {

#if !defined(__cpp_lib_bit_cast)
template <class To, class From>
requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> &&
         is_trivially_copyable_v<From>) constexpr To bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}
#endif

// The shortest text that reads back as the same float, as to_chars promises: the fewest
// significant digits that round-trip, in fixed or scientific form, whichever is shorter (fixed on a
// tie).
inline to_chars_result to_chars(char* first, char* last, float value) {
    char scientific[32];
    int scientificLength = 0;
    for (int digits = 1; digits <= 9; ++digits) {
        scientificLength =
            std::snprintf(scientific, sizeof scientific, "%.*e", digits - 1, static_cast<double>(value));
        if (value != value || std::strtof(scientific, nullptr) == value) {
            break;
        }
    }
    char fixed[64];
    int fixedLength = sizeof fixed;
    for (int decimals = 0; decimals <= 45; ++decimals) {
        const int length = std::snprintf(fixed, sizeof fixed, "%.*f", decimals, static_cast<double>(value));
        if (length > 0 && length < static_cast<int>(sizeof fixed) &&
            (value != value || std::strtof(fixed, nullptr) == value)) {
            fixedLength = length;
            break;
        }
    }
    const bool useFixed = fixedLength <= scientificLength;
    const char* text = useFixed ? fixed : scientific;
    const int length = useFixed ? fixedLength : scientificLength;
    if (length < 0 || length > last - first) {
        return {last, errc::value_too_large};
    }
    std::memcpy(first, text, static_cast<size_t>(length));
    return {first + length, errc{}};
}

}  // namespace std
