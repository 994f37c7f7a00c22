#pragma once
// The fields every line of the wire is built from, read and written the same way by the client's
// and the server's side: one-word arguments, decimal and hex numbers, the tiles of the game, blanks
// between fields, a command's letter. Windows-1254 bytes in std::string_view; no socket, no Qt.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "net/Protocol.h"

namespace zarn::net::fields {

inline bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
/// The white space that the C library's scanf skips and at which its "%s" stops.
inline bool isScanSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
/// A byte that separates the fields of a list reply: a blank or a control character below it.
inline bool isListSeparator(char c) {
    return static_cast<unsigned char>(c) <= 0x20;
}
/// A byte that may not stand in a one-word argument: a blank, a control character or DEL.
inline bool isForbiddenInWord(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte == 0x7F;
}
bool hasLineBreak(std::string_view text);
bool isOneWord(std::string_view text);
/// A non-empty one-word field.
bool isName(std::string_view text);

/// A tile of the game: value 1..13 and colour 1..4, or the false okey "000".
bool isRealTile(WireTile tile);
/// Every tile on the rack is a tile of the game.
bool isRealRack(const Rack& rack);
/// A three-digit code that names a tile of the game.
std::optional<WireTile> readRealTile(std::string_view code);

/// An optional sign and at least one digit at `pos`; nullopt on no digits or when the number does
/// not fit an int. `pos` moves past what was read. Inline, as the other small readers: the client's
/// parsers call them for every field of every line.
inline std::optional<int> readInteger(std::string_view text, std::size_t& pos) {
    std::size_t at = pos;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    const std::size_t firstDigit = at;
    long long value = 0;
    const long long limit = negative ? 2147483648LL : 2147483647LL;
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
/// A whole text that is a decimal integer with an optional sign, and nothing else (what the client
/// accepts from the server).
std::optional<int> wholeInteger(std::string_view text);
/// The stricter form the server accepts from a client: an optional minus, digits, at most eleven
/// characters.
std::optional<int> plainInteger(std::string_view text);

std::optional<int> hexDigit(char c);
/// Four bytes as eight lower-case hex digits, and back (either case).
std::string hexBytes(const std::array<std::uint8_t, 4>& bytes);
std::optional<std::array<std::uint8_t, 4>> readHexBytes(std::string_view text);

/// The text from the zero-based index on; empty when the text is shorter.
inline std::string_view textFrom(std::string_view text, std::size_t index) {
    return index < text.size() ? text.substr(index) : std::string_view{};
}
/// Cuts a text at its first blank. Without a blank, the part before is empty and the part after is
/// the whole text: the way the fields of these lines have always been cut.
inline std::pair<std::string_view, std::string_view> splitAtFirstBlank(std::string_view text) {
    const std::size_t blank = text.find(' ');
    if (blank == std::string_view::npos) {
        return {std::string_view{}, text};
    }
    return {text.substr(0, blank), text.substr(blank + 1)};
}
/// Splits at single blanks; empty fields are kept (an empty password leaves two blanks).
std::vector<std::string_view> splitBlanks(std::string_view text);

/// A whole command line: the letter, a blank, the arguments and the line feed.
std::string lineOf(char letter, std::string_view arguments);

/// Walks a text the way scanf walks its input: "%s" words and "%d" numbers after optional white
/// space, literal characters in between.
class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) {}

    void skipSpace() {
        while (pos_ < text_.size() && isScanSpace(text_[pos_])) {
            ++pos_;
        }
    }
    bool literal(char c) {
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    std::optional<std::string_view> word() {
        skipSpace();
        const std::size_t start = pos_;
        while (pos_ < text_.size() && !isScanSpace(text_[pos_])) {
            ++pos_;
        }
        if (pos_ == start) {
            return std::nullopt;
        }
        return text_.substr(start, pos_ - start);
    }
    std::optional<int> integer() {
        skipSpace();
        return readInteger(text_, pos_);
    }
    std::size_t position() const { return pos_; }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace zarn::net::fields
