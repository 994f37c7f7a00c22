#pragma once
// The commands a client writes and the server reads, each described once: the formatter the client
// sends with and the parser the server reads with sit side by side (ClientCommands.cpp) and share
// their field readers (WireFields.h), and a round-trip test holds them to each other.
//
// Formatting refuses what cannot travel; parsing trusts nothing: a field that is missing, too long,
// out of range or not of its form makes the whole command Malformed.
// All text is Windows-1254 bytes.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "net/Protocol.h"

namespace zarn::net {

// ---------------------------------------------------------------------------------------------
// Commands the client writes. Each returns the whole CommandLine, line feed included, or nullopt
// when an argument cannot travel: a CR or LF anywhere, and a blank or control character in a
// one-word field (name, table, password).
// ---------------------------------------------------------------------------------------------

/// Options of a table being created: the four digits "tpso".
struct TableOptions {
    bool pairedGame = false;   // t: 0 "Puanlı", 1 "Eşli"
    int startPointsIndex = 3;  // p: 0..3 for 5, 7, 11, 21
    bool showRack = false;     // s
    bool goldOnly = false;     // o
    bool operator==(const TableOptions&) const = default;
};

using Command = std::optional<std::string>;

Command loginCommand(std::string_view name, std::string_view digest);          // "a name digest"
Command tableListCommand(int kind, bool onlyAllowedByPoints);                  // "l kf"
Command createTableCommand(std::string_view table, std::string_view password,  // "g table pw tpso n"
                           const TableOptions& options, int minimumPoints);
Command joinTableCommand(std::string_view table, std::string_view password);    // "g table pw 0000 0"
Command friendListCommand(bool onlyAtTables);                                   // "h 1" / "h 2"
Command friendCommand(char op, std::string_view name);                          // "f + name" (+ - y n)
Command standUpCommand();                                                       // "c "
Command startCommand(int character, const std::array<std::uint8_t, 4>& token);  // "o n xxxxxxxx"
Command chatCommand(std::string_view text);                                     // "s text"
Command drawCommand();                                                          // "p *** 1"
Command takeCommand(WireTile tile);                                             // "p ccc 2"
Command discardCommand(WireTile tile);                                          // "p ccc 3"
Command finishCommand(WireTile tile, const Rack& rack, int slot);               // "p ccc 4 rack slot"
Command indicatorCommand(WireTile tile);                                        // "p ccc 5"
Command doublesCommand();                                                       // "d "
Command showRackCommand(const Rack& rack);                                      // "e rack"
Command characterCommand(int number);                                           // "v n"
Command voteExpelCommand(std::string_view name);                                // "u 0 name"
Command voteCancelCommand();                                                    // "u 1"
Command voteSwapCommand();                                                      // "u 2"
Command voteAnswerCommand(bool yes);                                            // "u 3" / "u 4"

// ---------------------------------------------------------------------------------------------
// The same commands as the server reads them.
// ---------------------------------------------------------------------------------------------

/// The vote a client starts: the character after "u ".
enum class VoteKind : char { Expel = '0', Cancel = '1', Swap = '2' };

namespace cmd {
struct Login {  // "a name digest"
    std::string name;
    std::string digest;
    bool operator==(const Login&) const = default;
};
struct ListTables {  // "l kf"
    int kind = 3;
    bool onlyAllowedByPoints = false;
    bool operator==(const ListTables&) const = default;
};
struct EnterTable {  // "g table password tpso n"
    std::string table;
    std::string password;  // "*" for none
    bool pairedGame = false;
    int startPointsIndex = 0;
    bool showRack = false;
    bool goldOnly = false;
    int minimumPoints = 0;
    bool operator==(const EnterTable&) const = default;
};
struct ListFriends {  // "h 1" / "h 2"
    bool onlyAtTables = false;
    bool operator==(const ListFriends&) const = default;
};
struct Friend {  // "f + name", "f - name", "f y name", "f n name"
    char op = '+';
    std::string name;
    bool operator==(const Friend&) const = default;
};
struct StandUp {  // "c "
    bool operator==(const StandUp&) const = default;
};
struct Start {  // "o n token"
    int character = 21;
    std::array<std::uint8_t, 4> token{};
    bool operator==(const Start&) const = default;
};
struct Chat {  // "s text"
    std::string text;
    bool operator==(const Chat&) const = default;
};
struct Draw {  // "p *** 1"
    bool operator==(const Draw&) const = default;
};
struct Take {  // "p ccc 2"
    WireTile tile;
    bool operator==(const Take&) const = default;
};
struct Discard {  // "p ccc 3"
    WireTile tile;
    bool operator==(const Discard&) const = default;
};
struct Finish {  // "p ccc 4 rack slot"
    WireTile tile;
    Rack rack{};
    int slot = 0;
    bool operator==(const Finish&) const = default;
};
struct ShowIndicator {  // "p ccc 5"
    WireTile tile;
    bool operator==(const ShowIndicator&) const = default;
};
struct Doubles {  // "d "
    bool operator==(const Doubles&) const = default;
};
struct ShowRack {  // "e rack"
    Rack rack{};
    bool operator==(const ShowRack&) const = default;
};
struct Character {  // "v n"
    int number = 0;
    bool operator==(const Character&) const = default;
};
struct VoteStart {  // "u 0 name", "u 1", "u 2"
    VoteKind kind = VoteKind::Cancel;
    std::string name;  // the player to expel
    bool operator==(const VoteStart&) const = default;
};
struct VoteAnswer {  // "u 3" / "u 4"
    bool yes = false;
    bool operator==(const VoteAnswer&) const = default;
};
/// A known letter whose fields are wrong; `letter` says which answer releases the sender.
struct Malformed {
    char letter = 0;
    bool operator==(const Malformed&) const = default;
};
/// A line that starts with no command letter.
struct Unknown {
    bool operator==(const Unknown&) const = default;
};
}  // namespace cmd

using ClientCommand =
    std::variant<cmd::Login, cmd::ListTables, cmd::EnterTable, cmd::ListFriends, cmd::Friend, cmd::StandUp,
                 cmd::Start, cmd::Chat, cmd::Draw, cmd::Take, cmd::Discard, cmd::Finish, cmd::ShowIndicator,
                 cmd::Doubles, cmd::ShowRack, cmd::Character, cmd::VoteStart, cmd::VoteAnswer, cmd::Malformed,
                 cmd::Unknown>;

/// Reads one received command line (without its line feed).
ClientCommand parseCommand(std::string_view line);

/// A name or table name as the client makes them: 3 to 23 of "a-z 0-9 - + _".
bool isValidName(std::string_view name);
/// The password digest: 64 lower-case hex digits.
bool isValidDigest(std::string_view digest);

}  // namespace zarn::net
