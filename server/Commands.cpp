/*
 * Translates between the text lines of the wire and the engine's types, in both directions.
 * parseCommand() chooses by the first letter and checks the fields that follow, with moves and
 * table entry in parsers of their own. A known letter with bad fields becomes cmd::Malformed
 * carrying that letter, and an unknown letter becomes cmd::Unknown, so parsing yields a command
 * for whatever text comes in. Only the form is checked here, not whether the command suits the
 * turn or the hand. The builders in namespace line format what they are given and check nothing.
 */
#include "server/Commands.h"

#include <charconv>

namespace zarn::server {

namespace {

// Blanks and parentheses are excluded, so a valid name stays one field in a line split at blanks
// and cannot be confused with the figure that line::entry() adds.
bool isAllowedNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '_';
}

// A one-word field: no blank or control byte.
bool isWord(std::string_view text) {
    for (char c : text) {
        // A plain char may be signed: a Windows-1254 letter such as 0xFD would then be negative
        // and pass for a control byte.
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F) {
            return false;
        }
    }
    return true;
}

// A decimal integer: optional minus, digits, no leading zeros beyond a lone 0, fits an int.
std::optional<int> readInt(std::string_view text) {
    // Eleven characters are enough for the longest int, "-2147483648".
    if (text.empty() || text.size() > 11) {
        return std::nullopt;
    }
    int value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, value);
    // from_chars stops at the first character that is not a digit, so "12x" is caught by end !=
    // last; a number too large for an int is caught by the error code.
    if (error != std::errc() || end != last || text.front() == '+') {
        return std::nullopt;
    }
    return value;
}

std::optional<int> hexNibble(char c) {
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

// A real tile of the game: value 1..13 and colour 1..4, or the false okey "000".
std::optional<net::WireTile> readTile(std::string_view code) {
    if (code.size() != 3) {
        return std::nullopt;
    }
    const std::optional<net::WireTile> tile = net::parseTileCode(code);
    if (!tile) {
        return std::nullopt;
    }
    const bool falseOkey = tile->value == 0 && tile->colour == 0;
    const bool numbered = tile->value >= 1 && tile->value <= 13 && tile->colour >= 1 && tile->colour <= 4;
    if (!falseOkey && !numbered) {
        return std::nullopt;
    }
    return tile;
}

bool rackHoldsRealTiles(const net::Rack& rack) {
    for (const auto& slot : rack) {
        // Writing each tile back as a code lets readTile() apply the same rule to racks as to
        // single tiles. Empty slots pass.
        if (slot && !readTile(net::formatTileCode(*slot))) {
            return false;
        }
    }
    return true;
}

// Splits at single blanks; empty fields are kept (an empty password leaves two blanks).
std::vector<std::string_view> splitBlanks(std::string_view text) {
    // There is at least one field, since an empty text gives one empty field. "a  b" gives "a", ""
    // and "b".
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

Command malformed(char letter) {
    return cmd::Malformed{letter};
}

// The fields are the tile, a kind digit and, for kind 4 only, the rack and a slot. The exact field
// count is checked for each kind, so extra words make the move malformed.
Command parseMove(std::string_view args) {
    const std::vector<std::string_view> f = splitBlanks(args);
    if (f.size() < 2 || f[1].size() != 1) {
        return malformed('p');
    }
    const char kind = f[1][0];
    if (kind == '1') {
        // A draw is settled before the tile is read, because the player cannot name the tile yet
        // and sends "***" in its place.
        if (f.size() != 2 || f[0] != "***") {
            return malformed('p');
        }
        return cmd::Draw{};
    }
    const std::optional<net::WireTile> tile = readTile(f[0]);
    if (!tile) {
        return malformed('p');
    }
    if (kind == '4') {
        if (f.size() != 4) {
            return malformed('p');
        }
        const std::optional<net::Rack> rack = net::parseRackString(f[2]);
        // -1 stands for a slot that is missing its number or too long, so the one range check
        // below rejects these along with real out-of-range values.
        int slot = -1;
        if (f[3].size() <= 2) {
            slot = readInt(f[3]).value_or(-1);
        }
        if (!rack || !rackHoldsRealTiles(*rack) || slot < 0 || slot >= net::kRackSlots) {
            return malformed('p');
        }
        return cmd::Finish{*tile, *rack, slot};
    }
    if (f.size() != 2) {
        return malformed('p');
    }
    switch (kind) {
        case '2':
            return cmd::Take{*tile};
        case '3':
            return cmd::Discard{*tile};
        case '5':
            return cmd::ShowIndicator{*tile};
        default:
            return malformed('p');
    }
}

Command parseEnter(std::string_view args) {
    const std::vector<std::string_view> f = splitBlanks(args);
    // The password may be empty, because isWord() accepts an empty text: "salon  1210 0" has four
    // fields, the second of them empty.
    if (f.size() != 4 || f[0].size() > net::kMaxNameLength || f[1].size() > net::kMaxNameLength ||
        !isWord(f[0]) || !isWord(f[1]) || f[2].size() != 4) {
        return malformed('g');
    }
    cmd::EnterTable enter;
    enter.table = std::string(f[0]);
    enter.password = std::string(f[1]);
    const std::string_view o = f[2];
    if ((o[0] != '0' && o[0] != '1') || o[1] < '0' || o[1] > '3' || (o[2] != '0' && o[2] != '1') ||
        (o[3] != '0' && o[3] != '1')) {
        return malformed('g');
    }
    // Each option is one character, already checked above: "1210" means a paired game, start
    // points index 2, the rack shown and no gold restriction.
    enter.pairedGame = o[0] == '1';
    enter.startPointsIndex = o[1] - '0';
    enter.showRack = o[2] == '1';
    enter.goldOnly = o[3] == '1';
    const std::optional<int> minimum = readInt(f[3]);
    if (!minimum || *minimum < 0) {
        return malformed('g');
    }
    enter.minimumPoints = *minimum;
    return enter;
}

}  // namespace

bool isValidName(std::string_view name) {
    if (name.size() < 3 || name.size() > net::kMaxNameLength) {
        return false;
    }
    for (char c : name) {
        if (!isAllowedNameChar(c)) {
            return false;
        }
    }
    return true;
}

// Exactly 64 lower-case hex digits, that is 32 bytes. Capitals are refused, so a digest has a
// single accepted spelling.
bool isValidDigest(std::string_view digest) {
    if (digest.size() != 64) {
        return false;
    }
    for (char c : digest) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

Command parseCommand(std::string_view text) {
    if (text.empty()) {
        return cmd::Unknown{};
    }
    const char letter = text[0];
    // Every command is its letter and a blank; "c" and "d" may come without the blank.
    if (text.size() >= 2 && text[1] != ' ') {
        // A known letter run together with other text, as in "px", is malformed under its letter;
        // "zx" is unknown.
        return letter == 'a' || letter == 'l' || letter == 'g' || letter == 'h' || letter == 'f' ||
                       letter == 'c' || letter == 'o' || letter == 's' || letter == 'p' || letter == 'd' ||
                       letter == 'e' || letter == 'v' || letter == 'u'
                   ? malformed(letter)
                   : Command(cmd::Unknown{});
    }
    // "c" and "c " both leave args empty, so both forms are accepted where a command takes no
    // arguments.
    const std::string_view args = text.size() >= 2 ? text.substr(2) : std::string_view();
    switch (letter) {
        case 'a': {
            const std::vector<std::string_view> f = splitBlanks(args);
            if (f.size() != 2 || f[0].size() > net::kMaxNameLength || f[1].size() > 64) {
                return malformed('a');
            }
            return cmd::Login{std::string(f[0]), std::string(f[1])};
        }
        case 'l':
            // Two characters with no blank between them: "l 31" becomes ListTables{3, true}.
            if (args.size() != 2 || args[0] < '1' || args[0] > '5' || (args[1] != '0' && args[1] != '1')) {
                return malformed('l');
            }
            return cmd::ListTables{args[0] - '0', args[1] == '1'};
        case 'g':
            return parseEnter(args);
        case 'h':
            if (args != "1" && args != "2") {
                return malformed('h');
            }
            return cmd::ListFriends{args == "2"};
        case 'f': {
            // The length test must come first: it covers the sign, the blank and at least one byte
            // of the name, which the indexing and substr(2) below rely on.
            if (args.size() < 3 || args[1] != ' ' ||
                std::string_view("+-yn").find(args[0]) == std::string_view::npos) {
                return malformed('f');
            }
            const std::string_view name = args.substr(2);
            if (name.size() > net::kMaxNameLength || !isWord(name)) {
                return malformed('f');
            }
            return cmd::Friend{args[0], std::string(name)};
        }
        case 'c':
            return args.empty() ? Command(cmd::StandUp{}) : malformed('c');
        case 'o': {
            const std::vector<std::string_view> f = splitBlanks(args);
            if (f.size() != 2 || f[0].size() > 3 || f[1].size() != 8) {
                return malformed('o');
            }
            const std::optional<int> character = readInt(f[0]);
            if (!character) {
                return malformed('o');
            }
            cmd::Start start;
            start.character = *character;
            for (std::size_t k = 0; k < 4; ++k) {
                // Digit pair k sits at 2k and 2k + 1, and the size check on eight digits keeps
                // both in range. "1a" becomes 1 * 16 + 10 = 26.
                const auto high = hexNibble(f[1][2 * k]);
                const auto low = hexNibble(f[1][2 * k + 1]);
                if (!high || !low) {
                    return malformed('o');
                }
                start.token[k] = static_cast<std::uint8_t>(*high * 16 + *low);
            }
            return start;
        }
        case 's':
            // The text is not split, so blanks inside a message survive as they were sent.
            return cmd::Chat{std::string(args)};
        case 'p':
            return parseMove(args);
        case 'd':
            return args.empty() ? Command(cmd::Doubles{}) : malformed('d');
        case 'e': {
            const std::optional<net::Rack> rack = net::parseRackString(args);
            if (!rack || !rackHoldsRealTiles(*rack)) {
                return malformed('e');
            }
            return cmd::ShowRack{*rack};
        }
        case 'v': {
            // Three characters at most keep the number between -99 and 999; no narrower range is
            // enforced here.
            const std::optional<int> number = args.size() <= 3 ? readInt(args) : std::nullopt;
            if (!number) {
                return malformed('v');
            }
            return cmd::Character{*number};
        }
        case 'u':
            // One letter serves both sides of a vote: 0, 1 and 2 start one, with a name only after
            // 0, while 3 and 4 answer it with true and false.
            if (args == "1" || args == "2") {
                return cmd::VoteStart{args[0], {}};
            }
            if (args == "3" || args == "4") {
                return cmd::VoteAnswer{args == "3"};
            }
            if (args.size() > 2 && args[0] == '0' && args[1] == ' ' &&
                args.size() - 2 <= net::kMaxNameLength && isWord(args.substr(2))) {
                return cmd::VoteStart{'0', std::string(args.substr(2))};
            }
            return malformed('u');
        default:
            return cmd::Unknown{};
    }
}

namespace line {

std::string entry(std::string_view name, int figure) {
    return std::string(name) + '(' + std::to_string(figure) + ')';
}

// The codes follow each other without blanks, the indicator first, so a reader has to cut them by
// their fixed width of three.
std::string deal(net::WireTile indicator, const std::vector<net::WireTile>& tiles) {
    std::string text = "t " + net::formatTileCode(indicator);
    for (const net::WireTile& tile : tiles) {
        text += net::formatTileCode(tile);
    }
    return text;
}

// Without a tile the line carries "***", as in "p *** 1", so a draw can be announced without
// telling which tile it was.
std::string move(std::optional<net::WireTile> tile, char kind) {
    return "p " + (tile ? net::formatTileCode(*tile) : std::string("***")) + ' ' + kind;
}

// Keeps the field order that parseMove() reads for kind 4: tile, kind, rack, slot.
std::string finish(net::WireTile tile, const net::Rack& rack, int slot) {
    return "p " + net::formatTileCode(tile) + " 4 " + net::formatRackString(rack) + ' ' +
           std::to_string(slot);
}

std::string scores(const std::array<int, 4>& s) {
    return "<> " + std::to_string(s[0]) + ' ' + std::to_string(s[1]) + ' ' + std::to_string(s[2]) + ' ' +
           std::to_string(s[3]);
}

// Twelve fields in three groups of four, each in array order, so the entry at index 2 of each
// group belongs to the same player.
std::string gameStart(const std::array<std::string, 4>& names, const std::array<int, 4>& ratings,
                      const std::array<int, 4>& characters) {
    std::string text = "k";
    for (const std::string& name : names) {
        text += ' ' + name;
    }
    for (int rating : ratings) {
        text += ' ' + std::to_string(rating);
    }
    for (int character : characters) {
        text += ' ' + std::to_string(character);
    }
    return text;
}

// Seat 2 in a paired game with index 1 and the rack shown gives "o 2 111". The index must be a
// single digit, and the cast is needed to append it as a character.
std::string seat(int seat, bool paired, int startPointsIndex, bool showRack) {
    return "o " + std::to_string(seat) + ' ' + (paired ? '1' : '0') +
           static_cast<char>('0' + startPointsIndex) + (showRack ? '1' : '0');
}

// Seat 0 in the place of a real seat says that none was given; the four names follow it.
std::string tableFull(const std::array<std::string, 4>& names) {
    return "o 0 " + names[0] + ' ' + names[1] + ' ' + names[2] + ' ' + names[3];
}

std::string chat(std::string_view sender, std::string_view text) {
    return "s <" + std::string(sender) + "> " + std::string(text);
}

}  // namespace line

}  // namespace zarn::server
