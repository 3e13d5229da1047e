/*
 * Decodes UTF-8 in one forward pass: the lead byte sets the expected length, continuation bytes
 * add six bits each, and the finished value is checked before it is stored.
 */
#include "platform/interface/utf8.h"

namespace platform::interface {

namespace {

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0u) == 0x80u;
}

}  // namespace

std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    // Each code point uses at least one byte, so the byte count is enough room.
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80u) {
            out.push_back(lead);
            ++i;
            continue;
        }
        int length = 0;
        char32_t value = 0;
        // The least value that needs this length; C0 80 decodes to 0, below 0x80, and is rejected
        // as over-long.
        char32_t smallest = 0;
        if ((lead & 0xE0u) == 0xC0u) {
            length = 2;
            value = lead & 0x1Fu;
            smallest = 0x80;
        } else if ((lead & 0xF0u) == 0xE0u) {
            length = 3;
            value = lead & 0x0Fu;
            smallest = 0x800;
        } else if ((lead & 0xF8u) == 0xF0u) {
            length = 4;
            value = lead & 0x07u;
            smallest = 0x10000;
        }
        // Take continuation bytes as far as they go; a short sequence ends before the next lead.
        int taken = 1;
        while (length > 0 && taken < length && i + static_cast<size_t>(taken) < text.size() &&
               IsContinuation(static_cast<unsigned char>(text[i + static_cast<size_t>(taken)]))) {
            // E2 82 AC starts at 2, becomes 0x82, then 0x20AC.
            value = (value << 6) | (static_cast<unsigned char>(text[i + static_cast<size_t>(taken)]) & 0x3Fu);
            ++taken;
        }
        const bool whole = length > 0 && taken == length;
        const bool valid =
            whole && value >= smallest && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
        out.push_back(valid ? value : kReplacementCharacter);
        // At least 1, so decoding advances even on a stray byte. After E2 82 41 it skips two bytes
        // and 41 still decodes as A.
        i += static_cast<size_t>(taken);
    }
    return out;
}

}  // namespace platform::interface
