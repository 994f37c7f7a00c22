#include "net/Protocol.h"

#include <cstdio>
#include <limits>
#include <utility>

namespace zarn::net {

namespace {

// ---------------------------------------------------------------------------------------------
// Small readers shared by the parsers.
// ---------------------------------------------------------------------------------------------

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The white space that the C library's scanf skips and at which its "%s" stops.
bool isScanSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A byte that separates the fields of a list reply: a blank or a control character below it.
bool isListSeparator(char c) {
    return static_cast<unsigned char>(c) <= 0x20;
}

// A byte that may not stand in a one-word argument of a command.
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

bool isValidTile(WireTile tile) {
    if (tile.value == 0 && tile.colour == 0) {
        return true;  // the false okey
    }
    return tile.value >= 1 && tile.value <= 13 && tile.colour >= 1 && tile.colour <= 4;
}

bool isValidRack(const Rack& rack) {
    for (const auto& slot : rack) {
        if (slot && !isValidTile(*slot)) {
            return false;
        }
    }
    return true;
}

// Reads an optional sign and at least one digit from `text` at `pos`; nullopt on no digits or when
// the number does not fit an int. `pos` moves past what was read.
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

// A whole text that is a decimal integer and nothing else.
std::optional<int> wholeInteger(std::string_view text) {
    std::size_t pos = 0;
    auto value = readInteger(text, pos);
    if (!value || pos != text.size()) {
        return std::nullopt;
    }
    return value;
}

// Walks a text the way scanf walks its input: "%s" words and "%d" numbers after optional white space,
// literal characters in between.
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

// The text from the zero-based index on; empty when the text is shorter.
std::string_view textFrom(std::string_view text, std::size_t index) {
    return index < text.size() ? text.substr(index) : std::string_view{};
}

// Cuts a text at its first blank. Without a blank, the part before is empty and the part after is the
// whole text: the way the fields of these lines have always been cut.
std::pair<std::string_view, std::string_view> splitAtFirstBlank(std::string_view text) {
    const std::size_t blank = text.find(' ');
    if (blank == std::string_view::npos) {
        return {std::string_view{}, text};
    }
    return {text.substr(0, blank), text.substr(blank + 1)};
}

bool nameTooLong(std::string_view name) {
    return name.size() > kMaxNameLength;
}

Rejected reject(std::string reason) {
    return Rejected{std::move(reason)};
}

// ---------------------------------------------------------------------------------------------
// One parser per inbound letter.
// ---------------------------------------------------------------------------------------------

ServerMessage parseScoreUpdate(std::string_view line) {
    if (line.size() < 2 || line[1] != '>') {
        return Ignored{};
    }
    Scanner scanner(line);
    scanner.literal('<');
    scanner.literal('>');
    ScoreUpdate update;
    for (int& score : update.scores) {
        auto value = scanner.integer();
        if (!value) {
            return reject("score update needs four integers");
        }
        score = *value;
    }
    return update;
}

ServerMessage parseChatLine(std::string_view line) {
    if (line.size() <= 3) {
        return Ignored{};
    }
    return ChatLine{std::string(line.substr(2)), std::string(line)};
}

ServerMessage parsePartnerRack(std::string_view line) {
    if (line.size() <= 4) {
        return PacingOnly{};
    }
    auto rack = parseRackString(line.substr(2));
    if (!rack) {
        return reject("partner rack is not a rack of 30 slots");
    }
    return PartnerRack{*rack};
}

ServerMessage parseConnectionEnded(std::string_view line) {
    if (line.size() < 3 || line[2] < '1' || line[2] > '3') {
        return Ignored{};
    }
    return ConnectionEnded{line[2]};
}

ServerMessage parseUserJoined(std::string_view line) {
    const std::string_view entry = textFrom(line, 2);
    const std::string_view name = entry.substr(0, entry.find('('));
    if (nameTooLong(name)) {
        return reject("user name longer than 23 characters");
    }
    return UserJoined{std::string(entry)};
}

ServerMessage parseCharacterShown(std::string_view line) {
    if (line.size() <= 4) {
        return Ignored{};
    }
    const auto [name, numberText] = splitAtFirstBlank(line.substr(2));
    if (nameTooLong(name)) {
        return reject("character name longer than 23 characters");
    }
    auto number = wholeInteger(numberText);
    if (!number) {
        return reject("character number is not a decimal integer");
    }
    return CharacterShown{std::string(name), *number};
}

ServerMessage parseFriendLine(std::string_view line) {
    if (line.size() >= 3 && line[2] == '1') {
        return PacingOnly{};
    }
    const std::string_view name = textFrom(line, 4);
    if (name.empty()) {
        return Ignored{};
    }
    if (nameTooLong(name)) {
        return reject("friend request name longer than 23 characters");
    }
    return FriendRequest{std::string(name)};
}

ServerMessage parseVoteNotice(std::string_view line) {
    if (line.size() < 3) {
        return Ignored{};
    }
    const char kind = line[2];
    switch (kind) {
        case 'a': {
            const std::string_view name = textFrom(line, 4);
            if (nameTooLong(name)) {
                return reject("vote name longer than 23 characters");
            }
            return VoteNotice{kind, std::string(name)};
        }
        case 'b':
        case 'c':
        case '2':
        case '3':
        case '4':
        case '5':
        case '6':
            return VoteNotice{kind, {}};
        default:
            return Ignored{};
    }
}

ServerMessage parseDeal(std::string_view line) {
    const std::string_view payload = textFrom(line, 2);
    if (payload.empty() || payload.size() % 3 != 0) {
        return reject("deal length is not a whole number of tiles");
    }
    Deal deal;
    for (std::size_t at = 0; at < payload.size(); at += 3) {
        auto tile = parseTileCode(payload.substr(at, 3));
        if (!tile) {
            return reject("deal holds a malformed tile code");
        }
        if (at == 0) {
            deal.indicator = *tile;
        } else {
            deal.tiles.push_back(*tile);
        }
    }
    return deal;
}

ServerMessage parseGameStart(std::string_view line) {
    Scanner scanner(textFrom(line, 2));
    GameStart start;
    for (auto& name : start.names) {
        auto word = scanner.word();
        if (!word) {
            return reject("game start needs four names");
        }
        if (nameTooLong(*word)) {
            return reject("game start name longer than 23 characters");
        }
        name = std::string(*word);
    }
    for (auto* numbers : {&start.ratings, &start.characters}) {
        for (int& number : *numbers) {
            auto value = scanner.integer();
            if (!value) {
                return reject("game start needs eight integers after the names");
            }
            number = *value;
        }
    }
    return start;
}

ServerMessage parseTileMove(std::string_view line) {
    if (line.size() < 5) {
        return Ignored{};
    }
    const std::string_view payload = line.substr(2);
    if (payload.size() < 5) {
        return reject("tile move has no kind");
    }
    // Moves are most of what a table sends. The finisher's rack is held out of line, so a move
    // without one is a few words: nothing of a rack is filled or copied when it is moved into place.
    TileMove move{std::nullopt, payload[4], std::nullopt, -1};
    if (move.kind < '1' || move.kind > '5') {
        return reject("tile move kind is not 1 to 5");
    }
    const std::string_view code = payload.substr(0, 3);
    if (code == "***") {
        if (move.kind != '1') {
            return reject("a hidden tile is only allowed for a centre draw");
        }
    } else {
        move.tile = parseTileCode(code);
        if (!move.tile) {
            return reject("tile move holds a malformed tile code");
        }
    }
    if (move.kind == '4') {
        const auto [rackText, slotText] = splitAtFirstBlank(textFrom(payload, 6));
        move.rack = parseRackString(rackText);
        const auto slot = wholeInteger(slotText);
        if (!move.rack || !slot || *slot < 0 || *slot >= kRackSlots) {
            return reject("finish needs a rack of 30 slots and a slot 0 to 29");
        }
        move.slot = *slot;
    }
    return ServerMessage(std::in_place_type<TileMove>, std::move(move));
}

ServerMessage parseTableFull(std::string_view line) {
    Scanner scanner(line);
    bool prefix = scanner.literal('o');
    scanner.skipSpace();
    prefix = prefix && scanner.literal('0');
    if (!prefix) {
        return reject("full table line does not start with \"o 0\"");
    }
    TableFull full;
    for (auto& name : full.names) {
        auto word = scanner.word();
        if (!word) {
            return reject("full table needs four names");
        }
        if (nameTooLong(*word)) {
            return reject("full table name longer than 23 characters");
        }
        name = std::string(*word);
    }
    return full;
}

ServerMessage parseSeatLine(std::string_view line) {
    const auto at = [line](std::size_t index) { return index < line.size() ? line[index] : '\0'; };
    if (at(2) == '0') {
        return parseTableFull(line);
    }
    SeatReply reply;
    if (at(2) >= '1' && at(2) <= '4') {
        reply.seat = at(2) - '0';
    }
    if (at(4) == '0' || at(4) == '1') {
        reply.pairedGame = at(4) == '1';
    }
    if (at(5) >= '0' && at(5) <= '3') {
        reply.startPointsIndex = at(5) - '0';
    }
    if (at(6) == '0' || at(6) == '1') {
        reply.showRackAllowed = at(6) == '1';
    }
    return reply;
}

ServerMessage parseUserLeft(std::string_view line) {
    const std::string_view name = textFrom(line, 2);
    if (nameTooLong(name)) {
        return reject("leaving name longer than 23 characters");
    }
    return UserLeft{std::string(name)};
}

ServerMessage parseUserUpdated(std::string_view line) {
    const auto [name, figure] = splitAtFirstBlank(textFrom(line, 2));
    if (nameTooLong(name)) {
        return reject("updated name longer than 23 characters");
    }
    return UserUpdated{std::string(name), std::string(figure)};
}

// ---------------------------------------------------------------------------------------------
// Command helpers.
// ---------------------------------------------------------------------------------------------

std::string lineOf(char letter, std::string_view arguments) {
    std::string line;
    line.reserve(arguments.size() + 3);
    line += letter;
    line += ' ';
    line += arguments;
    line += '\n';
    return line;
}

Command moveCommand(WireTile tile, char kind) {
    if (!isValidTile(tile)) {
        return std::nullopt;
    }
    return lineOf('p', formatTileCode(tile) + ' ' + kind);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Tiles and racks.
// ---------------------------------------------------------------------------------------------

std::optional<WireTile> parseTileCode(std::string_view code) {
    if (code.size() != 3 || !isDigit(code[0]) || !isDigit(code[1]) || !isDigit(code[2])) {
        return std::nullopt;
    }
    return WireTile{(code[0] - '0') * 10 + (code[1] - '0'), code[2] - '0'};
}

std::string formatTileCode(WireTile tile) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d%d", tile.value, tile.colour);
    return buffer;
}

std::optional<Rack> parseRackString(std::string_view text) {
    Rack rack{};
    std::size_t slot = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        if (slot == rack.size()) {
            return std::nullopt;  // more than 30 tokens
        }
        if (text[at] == '_') {
            rack[slot] = std::nullopt;
            at += 1;
        } else {
            auto tile = parseTileCode(text.substr(at, 3));
            if (!tile) {
                return std::nullopt;
            }
            rack[slot] = *tile;
            at += 3;
        }
        ++slot;
    }
    if (slot != rack.size()) {
        return std::nullopt;
    }
    return rack;
}

std::string formatRackString(const Rack& rack) {
    std::string text;
    text.reserve(3 * rack.size());
    for (const auto& slot : rack) {
        text += slot ? formatTileCode(*slot) : std::string("_");
    }
    return text;
}

// ---------------------------------------------------------------------------------------------
// Inbound lines.
// ---------------------------------------------------------------------------------------------

ServerMessage parseServerLine(std::string_view line) {
    if (line.empty()) {
        return Ignored{};
    }
    // The letters in the order the dispatcher has always tested them; each letter is one message.
    switch (line[0]) {
        case '<':
            return parseScoreUpdate(line);
        case 's':
            return parseChatLine(line);
        case 'e':
            return parsePartnerRack(line);
        case 'z':
            return parseConnectionEnded(line);
        case 'g':
            return parseUserJoined(line);
        case 'v':
            return parseCharacterShown(line);
        case 'f':
            return parseFriendLine(line);
        case 'u':
            return parseVoteNotice(line);
        case 't':
            return parseDeal(line);
        case 'd':
            return DoublesNotice{};
        case 'k':
            return parseGameStart(line);
        case 'p':
            return parseTileMove(line);
        case 'o':
            return parseSeatLine(line);
        case 'c':
            return parseUserLeft(line);
        case 'j':
            return parseUserUpdated(line);
        default:
            return Ignored{};
    }
}

// ---------------------------------------------------------------------------------------------
// Answers read directly.
// ---------------------------------------------------------------------------------------------

std::vector<std::string> splitList(std::string_view text) {
    std::vector<std::string> fields;
    std::size_t at = 0;
    while (true) {
        while (at < text.size() && isListSeparator(text[at])) {
            ++at;
        }
        if (at == text.size()) {
            break;
        }
        if (text[at] == '"') {
            // A quoted field ends at the next quote (or at the end of the text) and loses its quotes.
            const std::size_t close = text.find('"', at + 1);
            const std::size_t end = close == std::string_view::npos ? text.size() : close;
            fields.emplace_back(text.substr(at + 1, end - at - 1));
            at = close == std::string_view::npos ? text.size() : close + 1;
        } else {
            const std::size_t start = at;
            while (at < text.size() && !isListSeparator(text[at])) {
                ++at;
            }
            fields.emplace_back(text.substr(start, at - start));
        }
    }
    return fields;
}

LoginReply parseLoginReply(std::string_view text) {
    LoginReply reply;
    if (text.empty() || text[0] == '0') {
        return reply;
    }
    reply.refused = false;
    Scanner scanner(text);
    scanner.word();  // the first word means something to the server only
    const auto hexValue = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    std::size_t at = scanner.position();
    for (auto& byte : reply.tokenBytes) {
        while (at < text.size() && isScanSpace(text[at])) {
            ++at;
        }
        if (at + 1 >= text.size()) {
            break;
        }
        const int high = hexValue(text[at]);
        const int low = hexValue(text[at + 1]);
        if (high < 0 || low < 0) {
            break;
        }
        byte = static_cast<std::uint8_t>(high * 16 + low);
        at += 2;
    }
    return reply;
}

TableEntryReply parseTableEntryReply(std::string_view text) {
    TableEntryReply reply;
    if (text.empty()) {
        return reply;
    }
    switch (text[0]) {
        case '0':
            reply.status = TableEntryReply::Status::NeedsPassword;
            return reply;
        case '1':
            reply.status = TableEntryReply::Status::GoldOnly;
            return reply;
        case '2':
            reply.status = TableEntryReply::Status::NotEnoughPoints;
            return reply;
        default:
            reply.status = TableEntryReply::Status::Entered;
            break;
    }
    reply.pairedGame = text.size() > 2 && text[2] != '0';
    // The points run to the first blank or line end, so a reply whose user list is empty still
    // yields its points.
    const std::string_view rest = textFrom(text, 4);
    std::size_t end = 0;
    while (end < rest.size() && !isListSeparator(rest[end])) {
        ++end;
    }
    reply.startPoints = std::string(rest.substr(0, end));
    reply.entries = splitList(rest.substr(end));
    return reply;
}

std::vector<FriendLine> parseFriendListReply(std::string_view text) {
    std::vector<FriendLine> friends;
    for (const std::string& piece : splitList(text)) {
        const std::size_t open = piece.find('[');
        if (open == std::string::npos) {
            friends.push_back(FriendLine{piece, {}});
            continue;
        }
        // The table is everything after the first '[' except the closing character.
        const std::size_t tableEnd = piece.size() - 1;
        std::string table = tableEnd > open ? piece.substr(open + 1, tableEnd - open - 1) : std::string();
        friends.push_back(FriendLine{piece.substr(0, open), std::move(table)});
    }
    return friends;
}

// ---------------------------------------------------------------------------------------------
// Commands.
// ---------------------------------------------------------------------------------------------

Command loginCommand(std::string_view name, std::string_view digest) {
    if (!isName(name) || !isOneWord(digest)) {
        return std::nullopt;
    }
    return lineOf('a', std::string(name) + ' ' + std::string(digest));
}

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
    arguments += options.pairedGame ? '1' : '0';
    arguments += static_cast<char>('0' + options.startPointsIndex);
    arguments += options.showRack ? '1' : '0';
    arguments += options.goldOnly ? '1' : '0';
    arguments += ' ' + std::to_string(minimumPoints);
    return lineOf('g', arguments);
}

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

Command startCommand(int character, const std::array<std::uint8_t, 4>& token) {
    if (character < 0 || character > 54) {
        return std::nullopt;
    }
    char hex[16];
    std::snprintf(hex, sizeof hex, "%02x%02x%02x%02x", token[0], token[1], token[2], token[3]);
    return lineOf('o', std::to_string(character) + ' ' + hex);
}

Command chatCommand(std::string_view text) {
    if (hasLineBreak(text)) {
        return std::nullopt;
    }
    return lineOf('s', text);
}

Command drawCommand() {
    return lineOf('p', "*** 1");
}

Command takeCommand(WireTile tile) {
    return moveCommand(tile, '2');
}

Command discardCommand(WireTile tile) {
    return moveCommand(tile, '3');
}

Command finishCommand(WireTile tile, const Rack& rack, int slot) {
    if (!isValidTile(tile) || !isValidRack(rack) || slot < 0 || slot >= kRackSlots) {
        return std::nullopt;
    }
    return lineOf('p', formatTileCode(tile) + " 4 " + formatRackString(rack) + ' ' + std::to_string(slot));
}

Command indicatorCommand(WireTile tile) {
    return moveCommand(tile, '5');
}

Command doublesCommand() {
    return lineOf('d', "");
}

Command showRackCommand(const Rack& rack) {
    if (!isValidRack(rack)) {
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
    return lineOf('u', "0 " + std::string(name));
}

Command voteCancelCommand() {
    return lineOf('u', "1");
}

Command voteSwapCommand() {
    return lineOf('u', "2");
}

Command voteAnswerCommand(bool yes) {
    return lineOf('u', yes ? "3" : "4");
}

}  // namespace zarn::net
