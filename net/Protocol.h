#pragma once
// The wire protocol of the Okey service: every line the client writes and every line it reads.
//
// All text here is Windows-1254 bytes in std::string; nothing in this file touches a socket or Qt.
// Positions in comments count characters from 1 (the letter is character 1), as the protocol does.
// A line that lacks the fields its message needs parses to `Rejected`: callers apply nothing of it.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zarn::net {

inline constexpr std::size_t kMaxNameLength = 23;
inline constexpr int kRackSlots = 30;
inline constexpr std::uint16_t kGamePort = 27;

/// A tile as the wire writes it: "%02d%d" of value and colour. "000" is a false okey.
struct WireTile {
    int value = 0;   // 1..13, 0 for a false okey
    int colour = 0;  // 1..4, 0 for a false okey
    bool operator==(const WireTile&) const = default;
};

/// Reads a three-character TileCode; nullopt unless all three are decimal digits. Inline: every
/// move, deal and rack the client reads goes through it.
inline std::optional<WireTile> parseTileCode(std::string_view code) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (code.size() != 3 || !digit(code[0]) || !digit(code[1]) || !digit(code[2])) {
        return std::nullopt;
    }
    return WireTile{(code[0] - '0') * 10 + (code[1] - '0'), code[2] - '0'};
}
/// "%02d%d" of value and colour.
std::string formatTileCode(WireTile tile);

/// A whole rack, slots 0..29 (upper row 0..14, lower row 15..29); nullopt is an empty slot.
using Rack = std::array<std::optional<WireTile>, kRackSlots>;
/// Reads a RackString: exactly 30 tokens, each "_" or a three-digit TileCode, nothing else.
std::optional<Rack> parseRackString(std::string_view text);
/// Writes a RackString: 30 to 90 characters.
std::string formatRackString(const Rack& rack);

// ---------------------------------------------------------------------------------------------
// Lines the server pushes at any time, as the table window's dispatcher receives them.
// ---------------------------------------------------------------------------------------------

/// "<> %d %d %d %d": the scores of absolute seats 1 to 4.
struct ScoreUpdate {
    std::array<int, 4> scores{};
    bool operator==(const ScoreUpdate&) const = default;
};

/// "s <sender> message": `text` is the line after its first two characters, `line` the whole line
/// (the name alert looks at the whole line).
struct ChatLine {
    std::string text;
    std::string line;
    bool operator==(const ChatLine&) const = default;
};

/// "e <rack>": the partner's rack, exactly as the partner sent it.
struct PartnerRack {
    Rack rack{};
    bool operator==(const PartnerRack&) const = default;
};

/// Why the server ended a connection: the character after "z ".
enum class EndKind : char { OtherLogin = '1', Administrator = '2', System = '3' };

/// "z k": the server ended this connection. Other kinds are ignored by the parser.
struct ConnectionEnded {
    EndKind kind = EndKind::System;
    bool operator==(const ConnectionEnded&) const = default;
};

/// "g entry": a user joined the table; entry is name(figure), shown as it comes.
struct UserJoined {
    std::string entry;
    bool operator==(const UserJoined&) const = default;
};

/// "v name n": name now shows character picture n (any integer; the handler range-checks).
struct CharacterShown {
    std::string name;
    int number = 0;
    bool operator==(const CharacterShown&) const = default;
};

/// "f k name" with k other than '1': name asks to add the user as a friend.
struct FriendRequest {
    std::string name;
    bool operator==(const FriendRequest&) const = default;
};

/// What a "u" line tells: the character after "u ".
enum class VoteNoticeKind : char {
    ExpelAsked = 'a',   // a vote to expel a player ("u a name")
    CancelAsked = 'b',  // a vote to cancel the game
    SwapAsked = 'c',    // a vote to swap partners
    TooSoon = '2',      // one vote a minute
    Counted = '3',      // the user's vote is counted
    Expelled = '4',     // the player was expelled: the game is over
    Swapped = '5',      // partners swapped: the game starts again
    GameOver = '6',     // the game was cancelled
    Refused = '-',      // the server refused the user's vote command (never parsed: a pacing answer)
};

/// "u k [name]". Other kinds are ignored by the parser.
struct VoteNotice {
    VoteNoticeKind kind = VoteNoticeKind::Counted;
    std::string name;  // only for ExpelAsked: the text from character 5 on
    bool operator==(const VoteNotice&) const = default;
};

/// "t IIIttt...": the indicator, then the user's tiles, three characters each.
struct Deal {
    WireTile indicator;
    std::vector<WireTile> tiles;
    bool operator==(const Deal&) const = default;
};

/// "d ...": the player whose turn it is goes for doubles.
struct DoublesNotice {
    bool operator==(const DoublesNotice&) const = default;
};

/// "k n1 n2 n3 n4 r1 r2 r3 r4 c1 c2 c3 c4", everything in absolute seat order 1 to 4.
struct GameStart {
    std::array<std::string, 4> names;
    std::array<int, 4> ratings{};
    std::array<int, 4> characters{};
    bool operator==(const GameStart&) const = default;
};

/// An optional value kept on the heap: for a large member that is mostly absent, so the message
/// holding it stays small and an absent value is one null pointer, neither filled nor copied.
/// Copies are deep and comparison is by value, as with std::optional.
template <typename T>
class OutOfLine {
public:
    OutOfLine() = default;
    OutOfLine(std::nullopt_t) {}
    OutOfLine(const T& value) : value_(std::make_unique<T>(value)) {}
    OutOfLine(const std::optional<T>& value) : value_(value ? std::make_unique<T>(*value) : nullptr) {}
    OutOfLine(const OutOfLine& other) : value_(other.value_ ? std::make_unique<T>(*other.value_) : nullptr) {}
    OutOfLine(OutOfLine&&) noexcept = default;
    OutOfLine& operator=(const OutOfLine& other) {
        if (this != &other) {
            value_ = other.value_ ? std::make_unique<T>(*other.value_) : nullptr;
        }
        return *this;
    }
    OutOfLine& operator=(OutOfLine&&) noexcept = default;

    bool has_value() const { return value_ != nullptr; }
    explicit operator bool() const { return has_value(); }
    const T& operator*() const { return *value_; }
    T& operator*() { return *value_; }
    const T* operator->() const { return value_.get(); }
    T* operator->() { return value_.get(); }

    friend bool operator==(const OutOfLine& a, const OutOfLine& b) {
        return a.has_value() == b.has_value() && (!a.has_value() || *a == *b);
    }

private:
    std::unique_ptr<T> value_;
};

/// What a player did with a tile: the kind character of a "p" line, both ways.
enum class MoveKind : char { Draw = '1', Take = '2', Discard = '3', Finish = '4', ShowIndicator = '5' };

/// "p ccc k[ rack slot]": a move of the player whose turn it is. `tile` is empty when the server
/// hides it ("***", another player's centre draw).
struct TileMove {
    std::optional<WireTile> tile;
    MoveKind kind = MoveKind::Draw;
    OutOfLine<Rack> rack;  // kind '4' only: the finisher's rack (on the heap: moves rarely have one)
    int slot = -1;         // kind '4' only: the rack slot of the finishing tile
    bool operator==(const TileMove&) const = default;
};

/// "o s pkr": the user sits at seat s. Each field is empty when its character is not one the
/// protocol knows; the handler then leaves that setting as it was.
struct SeatReply {
    std::optional<int> seat;              // character 3, 1..4 (0 is TableFull)
    std::optional<bool> pairedGame;       // character 5
    std::optional<int> startPointsIndex;  // character 6, 0..3 for 5, 7, 11, 21
    std::optional<bool> showRackAllowed;  // character 7
    bool operator==(const SeatReply&) const = default;
};

/// "o 0 a b c d": the table is full; the four players' names.
struct TableFull {
    std::array<std::string, 4> names;
    bool operator==(const TableFull&) const = default;
};

/// "c name": name left the table. The dispatcher drops the user's own name, "0", "1" and "".
struct UserLeft {
    std::string name;
    bool operator==(const UserLeft&) const = default;
};

/// "j name figure": the user-list entry of name now shows figure (everything after the first blank).
struct UserUpdated {
    std::string name;
    std::string figure;
    bool operator==(const UserUpdated&) const = default;
};

/// A line that no handler takes (an unknown letter, a failed guard, an unknown sub-kind).
struct Ignored {
    bool operator==(const Ignored&) const = default;
};

/// A line whose only effect is the pacing release ("e" of four characters or fewer, "f 1 ...").
struct PacingOnly {
    bool operator==(const PacingOnly&) const = default;
};

/// A line of a known message that lacks the fields the message needs; nothing of it is applied.
struct Rejected {
    std::string reason;
    bool operator==(const Rejected&) const = default;
};

using ServerMessage =
    std::variant<Ignored, PacingOnly, Rejected, ScoreUpdate, ChatLine, PartnerRack, ConnectionEnded,
                 UserJoined, CharacterShown, FriendRequest, VoteNotice, Deal, DoublesNotice, GameStart,
                 TileMove, SeatReply, TableFull, UserLeft, UserUpdated>;

/// Parses one received line (text before a line feed, nothing trimmed) by its first character,
/// testing the letters in the dispatcher's order and applying each message's guard.
/// UserLeft's own-name rule needs the user's name and is applied by the Dispatcher, not here.
ServerMessage parseServerLine(std::string_view line);

// ---------------------------------------------------------------------------------------------
// Answers read right after a request (never dispatched).
// ---------------------------------------------------------------------------------------------

/// Splits a list reply the way list boxes take delimited text: at every blank and control
/// character, runs of them separating once; a field that begins with '"' runs to the next '"',
/// may hold blanks and loses its quotes.
std::vector<std::string> splitList(std::string_view text);

/// LoginReply: "0..." refuses; otherwise a first word, then up to four hex pairs for StartToken.
/// A byte whose pair is missing stays empty (the caller keeps its previous value).
struct LoginReply {
    bool refused = true;
    std::array<std::optional<std::uint8_t>, 4> tokenBytes;
    bool operator==(const LoginReply&) const = default;
};
LoginReply parseLoginReply(std::string_view text);

/// TableEntryReply: status '0' password needed or wrong, '1' gold members only, '2' not enough
/// points; any other first character: seated, with the game type, starting points and user list.
struct TableEntryReply {
    enum class Status { NeedsPassword, GoldOnly, NotEnoughPoints, Entered, Empty };
    Status status = Status::Empty;
    bool pairedGame = false;           // field t: "0" points game, anything else paired
    std::string startPoints;           // field n, as sent
    std::vector<std::string> entries;  // the table's user-list entries, name(figure)
    bool operator==(const TableEntryReply&) const = default;
};
TableEntryReply parseTableEntryReply(std::string_view text);

/// FriendListReply: FriendLines "name[table]", the table empty when the friend sits nowhere.
struct FriendLine {
    std::string name;
    std::string table;
    bool operator==(const FriendLine&) const = default;
};
std::vector<FriendLine> parseFriendListReply(std::string_view text);

// ---------------------------------------------------------------------------------------------
// Lines the server writes, without their line feed: the parsers above read each of them back.
// ---------------------------------------------------------------------------------------------
namespace serverline {
std::string entry(std::string_view name, int figure);  // name(figure)
/// The answer to entering a table: "g t n" and the user list's entries.
std::string tableEntered(bool pairedGame, int startPoints, const std::vector<std::string>& entries);
std::string stoodUp();  // "c 1", the answer to standing up
std::string userJoined(std::string_view entry);        // "g entry"
std::string userLeft(std::string_view name);           // "c name"
std::string userUpdated(std::string_view name, std::string_view figure);  // "j name figure"
std::string characterShown(std::string_view name, int number);            // "v name n"
std::string deal(WireTile indicator, const std::vector<WireTile>& tiles);
std::string move(std::optional<WireTile> tile, MoveKind kind);  // "p ccc k", "***" when hidden
std::string finish(WireTile tile, const Rack& rack, int slot);
std::string doublesNotice(std::string_view name);                // "d name"
std::string partnerRack(const Rack& rack);                       // "e rack"
std::string rackShown();                                         // "e": the show went out (or not)
std::string connectionEnded(EndKind kind);                       // "z k"
std::string voteNotice(VoteNoticeKind kind, std::string_view name = {});  // "u k[ name]"
std::string friendRequest(std::string_view name);                // "f 0 name"
std::string friendAnswer(std::string_view name = {});            // "f 1[ name]"
std::string systemNotice(std::string_view text);                 // "s <Sistem>-text"
/// The short answer that releases a client whose command of this letter was refused: "0" (login,
/// entering a table), "" (lists), "c 0", "p -", "f 1", "u -", or the letter alone.
std::string refusal(char letter);
std::string scores(const std::array<int, 4>& scores);
std::string gameStart(const std::array<std::string, 4>& names, const std::array<int, 4>& ratings,
                      const std::array<int, 4>& characters);
std::string seat(int seat, bool paired, int startPointsIndex, bool showRack);
std::string tableFull(const std::array<std::string, 4>& names);
std::string chat(std::string_view sender, std::string_view text);
}  // namespace serverline

}  // namespace zarn::net

// The commands a client writes, and the server reads, are described in net/ClientCommands.h.
#include "net/ClientCommands.h"
