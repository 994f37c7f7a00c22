/*
 * Turns received lines into ServerMessage values and writes the lines that those parsers read.
 * parseServerLine picks a parser by the first character; the parser returns its message, Ignored
 * or PacingOnly when there is nothing to apply, or Rejected with a reason when a field is bad.
 * Login, table entry and friend list answers have their own functions, which callers use directly.
 * The serverline functions put fields at the positions the parsers expect, so a format change must
 * be made on both sides. No state is kept between calls.
 */
#include "net/Protocol.h"

#include <cstdio>
#include <utility>

#include "net/WireFields.h"

namespace zarn::net {

using namespace fields;

namespace {

// The limit itself is allowed. Sizes are in bytes, which equal characters in the one-byte code
// page.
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
    // The results need no check: the switch in parseServerLine has seen the '<' and the test above
    // the '>'.
    scanner.literal('<');
    scanner.literal('>');
    ScoreUpdate update;
    // Text after the fourth integer is not looked at.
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
    // At least two characters must follow "s ", so "s x" is ignored while "s xy" is kept.
    if (line.size() <= 3) {
        return Ignored{};
    }
    return ChatLine{std::string(line.substr(2)), std::string(line)};
}

ServerMessage parsePartnerRack(std::string_view line) {
    // A bare "e", as serverline::rackShown writes it, ends here. No real rack is lost, since 30
    // slots take at least 30 characters.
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
    // The range is checked before the cast below, so EndKind only receives '1', '2' or '3'.
    if (line.size() < 3 || line[2] < '1' || line[2] > '3') {
        return Ignored{};
    }
    return ConnectionEnded{static_cast<EndKind>(line[2])};
}

ServerMessage parseUserJoined(std::string_view line) {
    const std::string_view entry = textFrom(line, 2);
    // Only the part before '(' counts towards the name limit, but the whole entry is kept: "g
    // ali(120)" measures "ali" and stores "ali(120)". Without a '(' the whole entry is measured.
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
    // The number is the text after the first blank: "v ali 7" gives "ali" and 7.
    auto number = wholeInteger(numberText);
    if (!number) {
        return reject("character number is not a decimal integer");
    }
    return CharacterShown{std::string(name), *number};
}

ServerMessage parseFriendLine(std::string_view line) {
    // A '1' marks the answer to a friend command, with or without a name after it. Any other
    // character there leads on to the name at index 4, as in "f 0 ali".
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
    // The cast comes before any check: a character that matches no enumerator finds no case and
    // leaves the switch as Ignored, the same result as Refused.
    const auto kind = static_cast<VoteNoticeKind>(line[2]);
    switch (kind) {
        case VoteNoticeKind::ExpelAsked: {
            // The name starts after the letter, a blank, the kind and another blank. The other
            // kinds carry no name, and text after them is dropped.
            const std::string_view name = textFrom(line, 4);
            if (nameTooLong(name)) {
                return reject("vote name longer than 23 characters");
            }
            return VoteNotice{kind, std::string(name)};
        }
        case VoteNoticeKind::CancelAsked:
        case VoteNoticeKind::SwapAsked:
        case VoteNoticeKind::TooSoon:
        case VoteNoticeKind::Counted:
        case VoteNoticeKind::Expelled:
        case VoteNoticeKind::Swapped:
        case VoteNoticeKind::GameOver:
            return VoteNotice{kind, {}};
        case VoteNoticeKind::Refused:
            break;
    }
    return Ignored{};
}

ServerMessage parseDeal(std::string_view line) {
    const std::string_view payload = textFrom(line, 2);
    // Codes stand side by side with no separator, so the length is the only sign of a cut one. A
    // payload of 48 characters is 16 codes: the indicator and 15 tiles.
    if (payload.empty() || payload.size() % 3 != 0) {
        return reject("deal length is not a whole number of tiles");
    }
    Deal deal;
    for (std::size_t at = 0; at < payload.size(); at += 3) {
        auto tile = parseTileCode(payload.substr(at, 3));
        if (!tile) {
            return reject("deal holds a malformed tile code");
        }
        // The first code is the indicator. A payload of three characters therefore gives an
        // indicator and no tiles.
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
    // The four ratings come before the four characters on the line, so the order of this list
    // matters.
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
    // Short answers such as the "p -" of serverline::refusal end here quietly. Lines of five or
    // six characters pass this test but fail the next one and are rejected.
    if (line.size() < 5) {
        return Ignored{};
    }
    const std::string_view payload = line.substr(2);
    if (payload.size() < 5) {
        return reject("tile move has no kind");
    }
    // Moves are most of what a table sends. The finisher's rack is held out of line, so a move
    // without one is a few words: nothing of a rack is filled or copied when it is moved into place.
    if (payload[4] < '1' || payload[4] > '5') {
        return reject("tile move kind is not 1 to 5");
    }
    // The kind is known to be '1' to '5' by now, so the cast is in range. A slot of -1 and an
    // empty rack stay in place for each move that is not a finish.
    TileMove move{std::nullopt, static_cast<MoveKind>(payload[4]), std::nullopt, -1};
    const std::string_view code = payload.substr(0, 3);
    if (code == "***") {
        // The reverse is allowed: a draw may also name its tile.
        if (move.kind != MoveKind::Draw) {
            return reject("a hidden tile is only allowed for a centre draw");
        }
    } else {
        move.tile = parseTileCode(code);
        if (!move.tile) {
            return reject("tile move holds a malformed tile code");
        }
    }
    if (move.kind == MoveKind::Finish) {
        // The payload is "ccc 4 rack slot", so the rack begins at index 6. Rack text holds no
        // blanks, which lets the first blank mark the start of the slot.
        const auto [rackText, slotText] = splitAtFirstBlank(textFrom(payload, 6));
        move.rack = parseRackString(rackText);
        const auto slot = wholeInteger(slotText);
        // Rack and slot are judged together, so a finish is never passed on with only one of them.
        if (!move.rack || !slot || *slot < 0 || *slot >= kRackSlots) {
            return reject("finish needs a rack of 30 slots and a slot 0 to 29");
        }
        move.slot = *slot;
    }
    // Builds the TileMove inside the variant from the moved value, without copying the rack.
    return ServerMessage(std::in_place_type<TileMove>, std::move(move));
}

ServerMessage parseTableFull(std::string_view line) {
    Scanner scanner(line);
    // parseSeatLine looked only at index 2, so the letter and what lies between it and the '0' are
    // checked here.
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
    // Reading past the end gives '\0', which matches none of the tests below, so a short line
    // needs no length checks.
    const auto at = [line](std::size_t index) { return index < line.size() ? line[index] : '\0'; };
    if (at(2) == '0') {
        return parseTableFull(line);
    }
    // Each field is taken only when its character is in range and otherwise keeps the default of
    // SeatReply, so this form is never rejected. "o 2 131" gives seat 2, a paired game, start
    // points index 3 and the rack allowed.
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
    // The "0" and "1" of "c 0" and "c 1" pass as names here; Dispatcher filters them out.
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
    // The figure stays text and is not checked to be a number.
    return UserUpdated{std::string(name), std::string(figure)};
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Tiles and racks.
// ---------------------------------------------------------------------------------------------

std::string formatTileCode(WireTile tile) {
    char buffer[32];
    // Gives three characters for a value of 0 to 99 and a one-digit colour: value 5 with colour 3
    // is "053". Racks and deals are cut every three characters, so a longer code would shift what
    // follows it.
    std::snprintf(buffer, sizeof buffer, "%02d%d", tile.value, tile.colour);
    return buffer;
}

std::optional<Rack> parseRackString(std::string_view text) {
    Rack rack{};
    std::size_t slot = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        // Tested before the slot is written, so a long text cannot write past the array.
        if (slot == rack.size()) {
            return std::nullopt;  // more than 30 tokens
        }
        if (text[at] == '_') {
            rack[slot] = std::nullopt;
            at += 1;
        } else {
            // A tile takes three characters and an empty slot one, so the text length varies: 14
            // tiles and 16 empty slots make 58 characters.
            auto tile = parseTileCode(text.substr(at, 3));
            if (!tile) {
                return std::nullopt;
            }
            rack[slot] = *tile;
            at += 3;
        }
        ++slot;
    }
    // Too few slots are refused as well; a rack is never filled up with empty ones.
    if (slot != rack.size()) {
        return std::nullopt;
    }
    return rack;
}

std::string formatRackString(const Rack& rack) {
    std::string text;
    // Three characters a slot is the longest case, a rack with a tile in each slot.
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
    // Must come before line[0] is read.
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
            // The name that serverline::doublesNotice writes after the letter is not read.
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
        // Runs of separators are skipped whole, so they produce no empty fields. Only a quoted ""
        // can give one.
        while (at < text.size() && isListSeparator(text[at])) {
            ++at;
        }
        if (at == text.size()) {
            break;
        }
        // A quote counts only at the start of a field: ali "a b" gives two fields, while a"b stays
        // one field with its quote.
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
    // An empty answer or a leading '0' returns the reply as it was created, with no token read.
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
    // Reads pairs of hex digits with optional blanks between pairs: "0a1B ff" gives 10, 27 and
    // 255. The first missing or bad pair ends the loop; later bytes keep their starting value and
    // the login still counts as accepted.
    for (auto& byte : reply.tokenBytes) {
        while (at < text.size() && isScanSpace(text[at])) {
            ++at;
        }
        // A pair needs two characters, so a single digit left at the end is dropped.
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
    // Only '0', '1' and '2' are refusals. Another first character, such as the 'g' that
    // serverline::tableEntered writes, means the table was entered.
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
    // Any character but '0' counts as paired. A text too short to have one does not.
    reply.pairedGame = text.size() > 2 && text[2] != '0';
    // The points run to the first blank or line end, so a reply whose user list is empty still
    // yields its points.
    const std::string_view rest = textFrom(text, 4);
    std::size_t end = 0;
    while (end < rest.size() && !isListSeparator(rest[end])) {
        ++end;
    }
    // For "g 1 11 ali(120)" the rest is "11 ali(120)": the points are "11", kept as text, and the
    // single entry is "ali(120)".
    reply.startPoints = std::string(rest.substr(0, end));
    reply.entries = splitList(rest.substr(end));
    return reply;
}

std::vector<FriendLine> parseFriendListReply(std::string_view text) {
    std::vector<FriendLine> friends;
    for (const std::string& piece : splitList(text)) {
        const std::size_t open = piece.find('[');
        // A friend without a '[' is at no table and gets an empty table name.
        if (open == std::string::npos) {
            friends.push_back(FriendLine{piece, {}});
            continue;
        }
        // The table is everything after the first '[' except the closing character.
        const std::size_t tableEnd = piece.size() - 1;
        // For "ali[masa]" the bracket is at 3 and the end at 8, so four characters from 4 give
        // "masa". The comparison covers a piece that ends in '[', where the length would otherwise
        // wrap below zero.
        std::string table = tableEnd > open ? piece.substr(open + 1, tableEnd - open - 1) : std::string();
        friends.push_back(FriendLine{piece.substr(0, open), std::move(table)});
    }
    return friends;
}

// ---------------------------------------------------------------------------------------------
// Lines the server writes, formatted as the parsers above read them.
// ---------------------------------------------------------------------------------------------

namespace serverline {

// parseUserJoined finds the end of the name at the '(', so a name must not contain one.
std::string entry(std::string_view name, int figure) {
    return std::string(name) + '(' + std::to_string(figure) + ')';
}

std::string deal(WireTile indicator, const std::vector<WireTile>& tiles) {
    std::string text = "t " + formatTileCode(indicator);
    for (const WireTile& tile : tiles) {
        text += formatTileCode(tile);
    }
    return text;
}

std::string tableEntered(bool pairedGame, int startPoints, const std::vector<std::string>& entries) {
    // Starting from a std::string makes each + append. The paired digit lands at index 2 and the
    // points at index 4, where parseTableEntryReply looks for them.
    std::string text = std::string("g ") + (pairedGame ? '1' : '0') + ' ' + std::to_string(startPoints);
    for (const std::string& e : entries) {
        text += ' ' + e;
    }
    return text;
}

std::string stoodUp() {
    return "c 1";
}

std::string userJoined(std::string_view entry) {
    return "g " + std::string(entry);
}

std::string userLeft(std::string_view name) {
    return "c " + std::string(name);
}

std::string userUpdated(std::string_view name, std::string_view figure) {
    return "j " + std::string(name) + ' ' + std::string(figure);
}

std::string characterShown(std::string_view name, int number) {
    return "v " + std::string(name) + ' ' + std::to_string(number);
}

std::string move(std::optional<WireTile> tile, MoveKind kind) {
    // No tile is written as "***", which parseTileMove accepts only for a draw; with another kind
    // the line would be rejected.
    return "p " + (tile ? formatTileCode(*tile) : std::string("***")) + ' ' + static_cast<char>(kind);
}

std::string doublesNotice(std::string_view name) {
    return "d " + std::string(name);
}

std::string partnerRack(const Rack& rack) {
    return "e " + formatRackString(rack);
}

std::string rackShown() {
    return "e";
}

std::string connectionEnded(EndKind kind) {
    return std::string("z ") + static_cast<char>(kind);
}

std::string voteNotice(VoteNoticeKind kind, std::string_view name) {
    std::string text = std::string("u ") + static_cast<char>(kind);
    // An empty name adds no blank, so "u" and the kind stand alone.
    if (!name.empty()) {
        text += ' ' + std::string(name);
    }
    return text;
}

std::string friendRequest(std::string_view name) {
    // The '0' keeps a request apart from an answer, which has '1' in the same place.
    return "f 0 " + std::string(name);
}

std::string friendAnswer(std::string_view name) {
    return name.empty() ? std::string("f 1") : "f 1 " + std::string(name);
}

std::string systemNotice(std::string_view text) {
    // The text follows "<Sistem>-" directly, whereas chat() puts a blank after the sender's '>'.
    return "s <Sistem>-" + std::string(text);
}

std::string refusal(char letter) {
    // Each answer has the form its reader takes as nothing to apply or as a refusal: "c 0" is
    // dropped as a leaver, "p -" is too short to be a move, and "f 1" only releases the pacing.
    switch (letter) {
        case 'a':
        case 'g':
            return "0";
        case 'l':
        case 'h':
            // splitList reads an empty text as a list without entries.
            return "";
        case 'c':
            return "c 0";
        case 'p':
            return "p -";
        case 'f':
            return friendAnswer();
        case 'u':
            return voteNotice(VoteNoticeKind::Refused);
        default:
            return std::string(1, letter);
    }
}

std::string finish(WireTile tile, const Rack& rack, int slot) {
    // move() ends with the kind, so the blank added here puts the rack at index 6 of the payload
    // that parseTileMove reads.
    return move(tile, MoveKind::Finish) + ' ' + formatRackString(rack) + ' ' + std::to_string(slot);
}

std::string scores(const std::array<int, 4>& s) {
    return "<> " + std::to_string(s[0]) + ' ' + std::to_string(s[1]) + ' ' + std::to_string(s[2]) + ' ' +
           std::to_string(s[3]);
}

std::string gameStart(const std::array<std::string, 4>& names, const std::array<int, 4>& ratings,
                      const std::array<int, 4>& characters) {
    std::string text = "k";
    // parseGameStart reads names word by word, so a blank inside a name or an empty name would
    // shift the fields after it.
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

std::string seat(int seat, bool paired, int startPointsIndex, bool showRack) {
    // The three option digits are written without blanks because parseSeatLine reads them at
    // indexes 4, 5 and 6. The seat must be one digit and the index 0 to 3 to be read back. The
    // cast is needed because '0' plus an int is an int.
    return "o " + std::to_string(seat) + ' ' + (paired ? '1' : '0') +
           static_cast<char>('0' + startPointsIndex) + (showRack ? '1' : '0');
}

std::string tableFull(const std::array<std::string, 4>& names) {
    // The '0' in the seat's place sends the line to parseTableFull. An empty name would leave
    // three words and get the line rejected.
    return "o 0 " + names[0] + ' ' + names[1] + ' ' + names[2] + ' ' + names[3];
}

std::string chat(std::string_view sender, std::string_view text) {
    return "s <" + std::string(sender) + "> " + std::string(text);
}

}  // namespace serverline

}  // namespace zarn::net
