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

bool isDigit(char c);
/// The white space that the C library's scanf skips and at which its "%s" stops.
bool isScanSpace(char c);
/// A byte that separates the fields of a list reply: a blank or a control character below it.
bool isListSeparator(char c);
/// A byte that may not stand in a one-word argument: a blank, a control character or DEL.
bool isForbiddenInWord(char c);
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
/// not fit an int. `pos` moves past what was read.
std::optional<int> readInteger(std::string_view text, std::size_t& pos);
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
std::string_view textFrom(std::string_view text, std::size_t index);
/// Cuts a text at its first blank. Without a blank, the part before is empty and the part after is
/// the whole text: the way the fields of these lines have always been cut.
std::pair<std::string_view, std::string_view> splitAtFirstBlank(std::string_view text);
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
