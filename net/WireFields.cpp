/*
 * Checks, reads and writes the single fields that protocol lines are built from. The readers are
 * strict: a field is taken whole or answered with nullopt, never in part. Tile checks layer on
 * parseTileCode, which tests only for digits, and the integer readers layer on readInteger.
 */
#include "net/WireFields.h"

#include <cstdio>

namespace zarn::net::fields {

bool hasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

bool isOneWord(std::string_view text) {
    for (char c : text) {
        if (isForbiddenInWord(c)) {
            return false;
        }
    }
    return true;
}

bool isName(std::string_view text) {
    return !text.empty() && isOneWord(text);
}

// Both parts must be zero for a false okey; value 0 with colour 3 is refused.
bool isRealTile(WireTile tile) {
    if (tile.value == 0 && tile.colour == 0) {
        return true;  // the false okey
    }
    return tile.value >= 1 && tile.value <= 13 && tile.colour >= 1 && tile.colour <= 4;
}

bool isRealRack(const Rack& rack) {
    for (const auto& slot : rack) {
        if (slot && !isRealTile(*slot)) {
            return false;
        }
    }
    return true;
}

// "052" gives value 5, colour 2; "141" parses as digits but fails the range check.
std::optional<WireTile> readRealTile(std::string_view code) {
    const std::optional<WireTile> tile = parseTileCode(code);
    if (!tile || !isRealTile(*tile)) {
        return std::nullopt;
    }
    return tile;
}

std::optional<int> wholeInteger(std::string_view text) {
    std::size_t pos = 0;
    auto value = readInteger(text, pos);
    // The number must reach the end of the text; leftover characters refuse it.
    if (!value || pos != text.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<int> plainInteger(std::string_view text) {
    // Eleven characters are enough for -2147483648, the longest 32-bit value.
    if (text.empty() || text.size() > 11 || text.front() == '+') {
        return std::nullopt;
    }
    return wholeInteger(text);
}

std::optional<int> hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return std::nullopt;
}

std::string hexBytes(const std::array<std::uint8_t, 4>& bytes) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%02x%02x%02x%02x", bytes[0], bytes[1], bytes[2], bytes[3]);
    return hex;
}

std::optional<std::array<std::uint8_t, 4>> readHexBytes(std::string_view text) {
    if (text.size() != 8) {
        return std::nullopt;
    }
    std::array<std::uint8_t, 4> bytes{};
    for (std::size_t k = 0; k < 4; ++k) {
        const auto high = hexDigit(text[2 * k]);
        const auto low = hexDigit(text[2 * k + 1]);
        if (!high || !low) {
            return std::nullopt;
        }
        // "a7" gives 10 * 16 + 7 = 167.
        bytes[k] = static_cast<std::uint8_t>(*high * 16 + *low);
    }
    return bytes;
}

// Unlike splitList, each blank separates, so "a  b" yields "a", "" and "b", and empty text yields
// one empty field. The views point into the caller's text, which must outlive them.
std::vector<std::string_view> splitBlanks(std::string_view text) {
    std::vector<std::string_view> fields;
    std::size_t at = 0;
    while (true) {
        const std::size_t blank = text.find(' ', at);
        if (blank == std::string_view::npos) {
            fields.push_back(text.substr(at));
            return fields;
        }
        fields.push_back(text.substr(at, blank - at));
        at = blank + 1;
    }
}

std::string lineOf(char letter, std::string_view arguments) {
    std::string line;
    // Three more for the letter, the blank and the line feed; the blank is written even when
    // arguments is empty.
    line.reserve(arguments.size() + 3);
    line += letter;
    line += ' ';
    line += arguments;
    line += '\n';
    return line;
}

}  // namespace zarn::net::fields
