/*
 * Turns a level's three numbers into comma-joined text and reads such text back. The reader cuts
 * the text at each comma and hands the pieces, in order, to a strict integer parser. One bad piece
 * rejects the whole text, so a caller never receives a partial list.
 */
#include "game/menu/level_string.h"

#include <charconv>

namespace game {

std::string MakeLevelString(int sceneNumber, int positionNumber, int levelIndex) {
    return std::to_string(sceneNumber) + "," + std::to_string(positionNumber) + "," +
           std::to_string(levelIndex);
}

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::optional<int> ParsePiece(std::string_view piece) {
    while (!piece.empty() && IsSpace(piece.front()))
        piece.remove_prefix(1);
    while (!piece.empty() && IsSpace(piece.back()))
        piece.remove_suffix(1);
    // from_chars takes a minus sign but no plus, so a plus is stripped by hand; "+-5" is refused
    // instead of being read as -5.
    bool plus = !piece.empty() && piece.front() == '+';
    if (plus)
        piece.remove_prefix(1);
    if (piece.empty() || (plus && piece.front() == '-'))
        return std::nullopt;
    int value = 0;
    auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value, 10);
    // The whole piece must be consumed: "12a" stops at the letter, and 3000000000 overflows int
    // with an error.
    if (error != std::errc{} || end != piece.data() + piece.size())
        return std::nullopt;
    return value;
}

}  // namespace

std::optional<std::vector<int>> ParseLevelNumbers(std::string_view text) {
    std::vector<int> numbers;
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        std::string_view piece =
            text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        std::optional<int> value = ParsePiece(piece);
        if (!value)
            return std::nullopt;
        numbers.push_back(*value);
        if (comma == std::string_view::npos)
            break;
        // After a trailing comma this equals the text's length, so "2,1," yields a last empty
        // piece and the result is nothing.
        start = comma + 1;
    }
    return numbers;
}

}  // namespace game
