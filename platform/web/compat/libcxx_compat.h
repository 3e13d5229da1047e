#pragma once

// What the web build's packaged libc++ lacks of C++20, forced into every translation unit of that
// build only (-include): std::bit_cast, and std::to_chars and std::from_chars of floating point. The desktop
// build never sees it.
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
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

// Reads a floating-point number as from_chars does: no leading space or sign '+', no hexadecimal,
// the longest prefix that is a number; the value is left alone when there is none or it is out of
// range.
inline from_chars_result FromCharsDouble(const char* first, const char* last, double& value, bool single) {
    const std::string text(first, static_cast<size_t>(last - first));
    const char* begin = text.c_str();
    if (text.empty() || text[0] == '+' || text[0] == ' ' || text[0] == '\t' || text[0] == '\n' ||
        text.find_first_of("xX") != std::string::npos) {
        return {first, errc::invalid_argument};
    }
    char* end = nullptr;
    errno = 0;
    const double read = single ? static_cast<double>(std::strtof(begin, &end)) : std::strtod(begin, &end);
    if (end == begin) {
        return {first, errc::invalid_argument};
    }
    const char* stop = first + (end - begin);
    if (errno == ERANGE) {
        return {stop, errc::result_out_of_range};
    }
    value = read;
    return {stop, errc{}};
}

inline from_chars_result from_chars(const char* first, const char* last, double& value) {
    return FromCharsDouble(first, last, value, false);
}

inline from_chars_result from_chars(const char* first, const char* last, float& value) {
    double read = 0.0;
    const from_chars_result result = FromCharsDouble(first, last, read, true);
    if (result.ec == errc{}) {
        value = static_cast<float>(read);
    }
    return result;
}

}  // namespace std
