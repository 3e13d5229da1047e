#pragma once

#include <string>
#include <string_view>

namespace platform::interface {

/// The code points of a UTF-8 text. A byte sequence that is not UTF-8 (a stray continuation byte,
/// a cut-off sequence, an over-long form, a surrogate or a value beyond U+10FFFF) becomes one
/// U+FFFD per bad sequence and decoding goes on after it, so content text can never stop a frame.
std::u32string DecodeUtf8(std::string_view text);

/// The replacement character bad input decodes to.
inline constexpr char32_t kReplacementCharacter = 0xFFFD;

}  // namespace platform::interface
