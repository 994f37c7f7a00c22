#include "net/WireFields.h"

#include <cstdio>
#include <limits>

namespace zarn::net::fields {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isScanSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isListSeparator(char c) {
    return static_cast<unsigned char>(c) <= 0x20;
}

bool isForbiddenInWord(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte == 0x7F;
}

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

std::optional<WireTile> readRealTile(std::string_view code) {
    const std::optional<WireTile> tile = parseTileCode(code);
    if (!tile || !isRealTile(*tile)) {
        return std::nullopt;
    }
    return tile;
}

std::optional<int> readInteger(std::string_view text, std::size_t& pos) {
    std::size_t at = pos;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    const std::size_t firstDigit = at;
    long long value = 0;
    const long long limit = negative ? -static_cast<long long>(std::numeric_limits<int>::min())
                                     : static_cast<long long>(std::numeric_limits<int>::max());
    while (at < text.size() && isDigit(text[at])) {
        value = value * 10 + (text[at] - '0');
        if (value > limit) {
            return std::nullopt;
        }
        ++at;
    }
    if (at == firstDigit) {
        return std::nullopt;
    }
    pos = at;
    return static_cast<int>(negative ? -value : value);
}

std::optional<int> wholeInteger(std::string_view text) {
    std::size_t pos = 0;
    auto value = readInteger(text, pos);
    if (!value || pos != text.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<int> plainInteger(std::string_view text) {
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
        bytes[k] = static_cast<std::uint8_t>(*high * 16 + *low);
    }
    return bytes;
}

std::string_view textFrom(std::string_view text, std::size_t index) {
    return index < text.size() ? text.substr(index) : std::string_view{};
}

std::pair<std::string_view, std::string_view> splitAtFirstBlank(std::string_view text) {
    const std::size_t blank = text.find(' ');
    if (blank == std::string_view::npos) {
        return {std::string_view{}, text};
    }
    return {text.substr(0, blank), text.substr(blank + 1)};
}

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
    line.reserve(arguments.size() + 3);
    line += letter;
    line += ' ';
    line += arguments;
    line += '\n';
    return line;
}

}  // namespace zarn::net::fields
