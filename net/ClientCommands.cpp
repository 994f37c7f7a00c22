/*
 * Translates between typed commands and the one-letter text lines of the protocol, in both
 * directions. parseCommand takes a line apart and yields a typed value: Malformed with the letter
 * when a known command has bad arguments, Unknown when the letter itself is not known. The
 * builders in the second half go the other way and give nullopt when an argument fails their
 * checks, so a caller has to test the result before sending. No state is kept between calls, but
 * the two halves must agree on field order, digits and letters, so a change to one needs the same
 * change in the other.
 */
#include "net/ClientCommands.h"

#include "net/WireFields.h"

namespace zarn::net {

using namespace fields;

namespace {

// Shared by the moves that consist of a tile and a kind only. A draw has no tile and a finish
// carries two more fields, so those two build their own lines.
Command moveCommand(WireTile tile, MoveKind kind) {
    if (!isRealTile(tile)) {
        return std::nullopt;
    }
    return lineOf('p', formatTileCode(tile) + ' ' + static_cast<char>(kind));
}

// Compares against explicit ranges, so the result does not depend on the locale; capitals and
// non-ASCII letters are refused.
bool isAllowedNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '_';
}

ClientCommand malformed(char letter) {
    return cmd::Malformed{letter};
}

// The one-character second field decides the shape of the rest: two fields for a draw, take,
// discard or indicator, four for a finish. That is why the exact field count is tested per kind
// and only a minimum of two up front.
ClientCommand parseMove(std::string_view args) {
    const std::vector<std::string_view> f = splitBlanks(args);
    if (f.size() < 2 || f[1].size() != 1) {
        return malformed('p');
    }
    const char kind = f[1][0];
    // Must come before the tile is read: a draw has "***" where the other kinds have a tile code.
    if (kind == static_cast<char>(MoveKind::Draw)) {
        if (f.size() != 2 || f[0] != "***") {
            return malformed('p');
        }
        return cmd::Draw{};
    }
    const std::optional<WireTile> tile = readRealTile(f[0]);
    if (!tile) {
        return malformed('p');
    }
    if (kind == static_cast<char>(MoveKind::Finish)) {
        if (f.size() != 4) {
            return malformed('p');
        }
        const std::optional<Rack> rack = parseRackString(f[2]);
        // Starting at -1 lets an overlong field, an unreadable number and a slot out of range all
        // fail in the one test below; "100" is never parsed and stays -1.
        int slot = -1;
        if (f[3].size() <= 2) {
            slot = plainInteger(f[3]).value_or(-1);
        }
        if (!rack || !isRealRack(*rack) || slot < 0 || slot >= kRackSlots) {
            return malformed('p');
        }
        return cmd::Finish{*tile, *rack, slot};
    }
    if (f.size() != 2) {
        return malformed('p');
    }
    // Draw and Finish have already returned above. A character that is no move kind matches no
    // case and ends at the final return.
    switch (static_cast<MoveKind>(kind)) {
        case MoveKind::Take:
            return cmd::Take{*tile};
        case MoveKind::Discard:
            return cmd::Discard{*tile};
        case MoveKind::ShowIndicator:
            return cmd::ShowIndicator{*tile};
        case MoveKind::Draw:
        case MoveKind::Finish:
            break;
    }
    return malformed('p');
}

// Reads table, password, four option digits and the minimum points. "abc x 1201 500" gives a
// paired game, start points index 2, rack not shown, gold only and a minimum of 500. Creating and
// joining share this letter, so both arrive as an EnterTable.
ClientCommand parseEnter(std::string_view args) {
    const std::vector<std::string_view> f = splitBlanks(args);
    // The width of f[2] has to be settled here, since o[0] to o[3] are indexed below without
    // another check. Names are held to length and one word only; their alphabet is isValidName's
    // business.
    if (f.size() != 4 || f[0].size() > kMaxNameLength || f[1].size() > kMaxNameLength || !isOneWord(f[0]) ||
        !isOneWord(f[1]) || f[2].size() != 4) {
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
    enter.pairedGame = o[0] == '1';
    enter.startPointsIndex = o[1] - '0';
    enter.showRack = o[2] == '1';
    enter.goldOnly = o[3] == '1';
    const std::optional<int> minimum = plainInteger(f[3]);
    if (!minimum || *minimum < 0) {
        return malformed('g');
    }
    enter.minimumPoints = *minimum;
    return enter;
}

}  // namespace

// Length is counted in bytes, so "ab" is too short and "abc" passes. parseCommand does not call
// this, and the builders use isName, so a caller that wants this rule has to apply it itself.
bool isValidName(std::string_view name) {
    if (name.size() < 3 || name.size() > kMaxNameLength) {
        return false;
    }
    for (char c : name) {
        if (!isAllowedNameChar(c)) {
            return false;
        }
    }
    return true;
}

// Exactly 64 lower-case hex digits; 'A' to 'F' are refused. parseCommand only limits the digest's
// length, so a Login it returns has not passed this test.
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

// Takes the letter from index 0 and the arguments from index 2. A lone letter and a letter with a
// blank both give empty arguments, so "c" and "c " mean the same.
ClientCommand parseCommand(std::string_view text) {
    if (text.empty()) {
        return cmd::Unknown{};
    }
    const char letter = text[0];
    // Every command is its letter and a blank; "c" and "d" may come without the blank.
    if (text.size() >= 2 && text[1] != ' ') {
        // These letters repeat the cases of the switch below. A new command has to be added in
        // both places, or its line without the blank would come back as Unknown instead of
        // Malformed.
        return letter == 'a' || letter == 'l' || letter == 'g' || letter == 'h' || letter == 'f' ||
                       letter == 'c' || letter == 'o' || letter == 's' || letter == 'p' || letter == 'd' ||
                       letter == 'e' || letter == 'v' || letter == 'u'
                   ? malformed(letter)
                   : ClientCommand(cmd::Unknown{});
    }
    // The size test matters for a lone letter: substr(2) on a one-character view throws, while on
    // two characters it gives an empty view.
    const std::string_view args = text.size() >= 2 ? text.substr(2) : std::string_view();
    switch (letter) {
        case 'a': {
            const std::vector<std::string_view> f = splitBlanks(args);
            if (f.size() != 2 || f[0].size() > kMaxNameLength || f[1].size() > 64) {
                return malformed('a');
            }
            return cmd::Login{std::string(f[0]), std::string(f[1])};
        }
        case 'l':
            // Two characters with no blank between them: "21" is kind 2 with the points
            // restriction on.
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
            // Three characters are the least possible: the sign, a blank and one character of the
            // name. In "+ ali" the name starts at index 2.
            if (args.size() < 3 || args[1] != ' ' ||
                std::string_view("+-yn").find(args[0]) == std::string_view::npos) {
                return malformed('f');
            }
            const std::string_view name = args.substr(2);
            if (name.size() > kMaxNameLength || !isOneWord(name)) {
                return malformed('f');
            }
            return cmd::Friend{args[0], std::string(name)};
        }
        case 'c':
            return args.empty() ? ClientCommand(cmd::StandUp{}) : malformed('c');
        case 'o': {
            const std::vector<std::string_view> f = splitBlanks(args);
            // The number is limited only to three characters here; the range 0 to 54 is applied by
            // startCommand. Eight hex digits make the four token bytes.
            if (f.size() != 2 || f[0].size() > 3 || f[1].size() != 8) {
                return malformed('o');
            }
            const std::optional<int> character = plainInteger(f[0]);
            if (!character) {
                return malformed('o');
            }
            const std::optional<std::array<std::uint8_t, 4>> token = readHexBytes(f[1]);
            if (!token) {
                return malformed('o');
            }
            return cmd::Start{*character, *token};
        }
        case 's':
            // Taken whole, blanks included, and not split into fields; a bare "s" becomes a chat
            // with empty text.
            return cmd::Chat{std::string(args)};
        case 'p':
            return parseMove(args);
        case 'd':
            return args.empty() ? ClientCommand(cmd::Doubles{}) : malformed('d');
        case 'e': {
            const std::optional<Rack> rack = parseRackString(args);
            if (!rack || !isRealRack(*rack)) {
                return malformed('e');
            }
            return cmd::ShowRack{*rack};
        }
        case 'v': {
            const std::optional<int> number = args.size() <= 3 ? plainInteger(args) : std::nullopt;
            if (!number) {
                return malformed('v');
            }
            return cmd::Character{*number};
        }
        case 'u':
            // '1' and '2' are cast straight to VoteKind, so they must stay the values of
            // enumerators there. '3' and '4' are the answers yes and no, and "0 ali" starts a vote
            // to expel ali.
            if (args == "1" || args == "2") {
                return cmd::VoteStart{static_cast<VoteKind>(args[0]), {}};
            }
            if (args == "3" || args == "4") {
                return cmd::VoteAnswer{args == "3"};
            }
            // The size test comes first so that size() - 2, which is unsigned, cannot wrap in the
            // length check.
            if (args.size() > 2 && args[0] == '0' && args[1] == ' ' && args.size() - 2 <= kMaxNameLength &&
                isOneWord(args.substr(2))) {
                return cmd::VoteStart{VoteKind::Expel, std::string(args.substr(2))};
            }
            return malformed('u');
        default:
            return cmd::Unknown{};
    }
}

// ---------------------------------------------------------------------------------------------
// Commands.
// ---------------------------------------------------------------------------------------------

Command loginCommand(std::string_view name, std::string_view digest) {
    // The digest must be one word because a blank inside it would make a third field, and
    // parseCommand accepts exactly two. Its length and digits are not checked here.
    if (!isName(name) || !isOneWord(digest)) {
        return std::nullopt;
    }
    return lineOf('a', std::string(name) + ' ' + std::string(digest));
}

// Expects the digit to be sent, not a row of the lobby's list, where the digits run 1, 2, 5, 3, 4.
// Kind 5 with the restriction on sends "51".
Command tableListCommand(int kind, bool onlyAllowedByPoints) {
    if (kind < 1 || kind > 5) {
        return std::nullopt;
    }
    return lineOf('l', std::to_string(kind) + (onlyAllowedByPoints ? '1' : '0'));
}

Command createTableCommand(std::string_view table, std::string_view password, const TableOptions& options,
                           int minimumPoints) {
    if (!isName(table) || !isOneWord(password) || options.startPointsIndex < 0 ||
        options.startPointsIndex > 3 || minimumPoints < 0) {
        return std::nullopt;
    }
    std::string arguments = std::string(table) + ' ' + std::string(password) + ' ';
    // The order of these four characters is the order in which parseEnter reads them. The index is
    // limited to 0 to 3 above because it is written as a single digit.
    arguments += options.pairedGame ? '1' : '0';
    arguments += static_cast<char>('0' + options.startPointsIndex);
    arguments += options.showRack ? '1' : '0';
    arguments += options.goldOnly ? '1' : '0';
    arguments += ' ' + std::to_string(minimumPoints);
    return lineOf('g', arguments);
}

// Sends the same letter as creating a table. The constant tail fills the option and minimum
// fields, since parseEnter refuses a line without all four.
Command joinTableCommand(std::string_view table, std::string_view password) {
    if (!isName(table) || !isOneWord(password)) {
        return std::nullopt;
    }
    return lineOf('g', std::string(table) + ' ' + std::string(password) + " 0000 0");
}

Command friendListCommand(bool onlyAtTables) {
    return lineOf('h', onlyAtTables ? "2" : "1");
}

Command friendCommand(char op, std::string_view name) {
    if ((op != '+' && op != '-' && op != 'y' && op != 'n') || !isName(name)) {
        return std::nullopt;
    }
    return lineOf('f', std::string(1, op) + ' ' + std::string(name));
}

Command standUpCommand() {
    return lineOf('c', "");
}

// The same range as characterCommand, and narrower than what parseCommand accepts: 99 can be
// parsed but not built.
Command startCommand(int character, const std::array<std::uint8_t, 4>& token) {
    if (character < 0 || character > 54) {
        return std::nullopt;
    }
    return lineOf('o', std::to_string(character) + ' ' + hexBytes(token));
}

// A line break would end the command early and leave the rest to be read as another line. Nothing
// else is refused, not even empty text.
Command chatCommand(std::string_view text) {
    if (hasLineBreak(text)) {
        return std::nullopt;
    }
    return lineOf('s', text);
}

Command drawCommand() {
    // The std::string is needed: adding a char to the bare literal would move a pointer instead of
    // appending.
    return lineOf('p', std::string("*** ") + static_cast<char>(MoveKind::Draw));
}

Command takeCommand(WireTile tile) {
    return moveCommand(tile, MoveKind::Take);
}

Command discardCommand(WireTile tile) {
    return moveCommand(tile, MoveKind::Discard);
}

// Applies the same tile, rack and slot tests as parseMove and writes the fields in the order it
// reads them: tile, kind, rack, slot. Slots count from 0, so kRackSlots itself is refused.
Command finishCommand(WireTile tile, const Rack& rack, int slot) {
    if (!isRealTile(tile) || !isRealRack(rack) || slot < 0 || slot >= kRackSlots) {
        return std::nullopt;
    }
    return lineOf('p', formatTileCode(tile) + ' ' + static_cast<char>(MoveKind::Finish) + ' ' +
                           formatRackString(rack) + ' ' + std::to_string(slot));
}

Command indicatorCommand(WireTile tile) {
    return moveCommand(tile, MoveKind::ShowIndicator);
}

Command doublesCommand() {
    return lineOf('d', "");
}

Command showRackCommand(const Rack& rack) {
    if (!isRealRack(rack)) {
        return std::nullopt;
    }
    return lineOf('e', formatRackString(rack));
}

Command characterCommand(int number) {
    if (number < 0 || number > 54) {
        return std::nullopt;
    }
    return lineOf('v', std::to_string(number));
}

Command voteExpelCommand(std::string_view name) {
    if (!isName(name)) {
        return std::nullopt;
    }
    // The kind is wrapped in a string first, because adding two chars would give an integer rather
    // than text.
    return lineOf('u', std::string(1, static_cast<char>(VoteKind::Expel)) + ' ' + std::string(name));
}

Command voteCancelCommand() {
    return lineOf('u', std::string(1, static_cast<char>(VoteKind::Cancel)));
}

Command voteSwapCommand() {
    return lineOf('u', std::string(1, static_cast<char>(VoteKind::Swap)));
}

// Answers share the letter 'u' with the votes themselves and are told apart by the digit alone.
Command voteAnswerCommand(bool yes) {
    return lineOf('u', yes ? "3" : "4");
}

}  // namespace zarn::net
