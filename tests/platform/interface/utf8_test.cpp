/*
 * Feeds DecodeUtf8 a table of well-formed and malformed byte strings and compares the code points
 * it returns with the expected ones, naming the case on a mismatch.
 */
#include <gtest/gtest.h>

#include "platform/interface/utf8.h"

using platform::interface::DecodeUtf8;

namespace {
constexpr char32_t kBad = platform::interface::kReplacementCharacter;
}

TEST(Utf8, DecodesTheGamesLettersAndReplacesEveryBadSequenceOnce) {
    struct Case {
        const char* name;
        std::string text;
        std::u32string expected;
    };
    // A hex escape takes in all hex digits that follow, so "a\x80b" would read as the escape 80b;
    // the split literal keeps the b apart. F4 90 80 80 yields one replacement, not four.
    const Case cases[] = {
        {"ascii", "Time: 00:12.50", U"Time: 00:12.50"},
        {"turkish small", "çğıöşü", U"\u00E7\u011F\u0131\u00F6\u015F\u00FC"},
        {"turkish capitals", "İÇĞÖŞÜ", U"\u0130\u00C7\u011E\u00D6\u015E\u00DC"},
        {"three and four bytes", "\u20AC \U0001F697", U"\u20AC \U0001F697"},
        {"stray continuation",
         "a\x80"
         "b",
         {U'a', kBad, U'b'}},
        {"cut off at the end", "ab\xC3", {U'a', U'b', kBad}},
        {"cut off before ascii",
         "\xE2\x82"
         "x",
         {kBad, U'x'}},
        {"over-long slash", "\xC0\xAF", {kBad}},
        {"surrogate", "\xED\xA0\x80", {kBad}},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", {kBad}},
        {"invalid lead byte",
         "\xFF"
         "ok",
         {kBad, U'o', U'k'}},
        {"empty", "", U""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeUtf8(c.text), c.expected) << c.name;
}
