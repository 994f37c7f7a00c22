#pragma once
// The client's commands as the server reads them, and the lines the server writes.
//
// Parsing trusts nothing: a field that is missing, too long, out of range or not of its form makes
// the whole command Malformed, and the engine answers it like any refused command.
// All text is Windows-1254 bytes.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "net/Protocol.h"

namespace zarn::server {

namespace cmd {
struct Login {  // "a name digest"
    std::string name;
    std::string digest;
};
struct ListTables {  // "l kf"
    int kind = 3;
    bool onlyAllowedByPoints = false;
};
struct EnterTable {  // "g table password tpso n"
    std::string table;
    std::string password;  // "*" for none
    bool pairedGame = false;
    int startPointsIndex = 0;
    bool showRack = false;
    bool goldOnly = false;
    int minimumPoints = 0;
};
struct ListFriends {  // "h 1" / "h 2"
    bool onlyAtTables = false;
};
struct Friend {  // "f + name", "f - name", "f y name", "f n name"
    char op = '+';
    std::string name;
};
struct StandUp {};  // "c "
struct Start {      // "o n token"
    int character = 21;
    std::array<std::uint8_t, 4> token{};
};
struct Chat {  // "s text"
    std::string text;
};
struct Draw {};  // "p *** 1"
struct Take {    // "p ccc 2"
    net::WireTile tile;
};
struct Discard {  // "p ccc 3"
    net::WireTile tile;
};
struct Finish {  // "p ccc 4 rack slot"
    net::WireTile tile;
    net::Rack rack{};
    int slot = 0;
};
struct ShowIndicator {  // "p ccc 5"
    net::WireTile tile;
};
struct Doubles {};  // "d "
struct ShowRack {   // "e rack"
    net::Rack rack{};
};
struct Character {  // "v n"
    int number = 0;
};
struct VoteStart {    // "u 0 name", "u 1", "u 2"
    char kind = '1';  // '0' expel, '1' cancel, '2' swap partners
    std::string name;
};
struct VoteAnswer {  // "u 3" / "u 4"
    bool yes = false;
};
/// A known letter whose fields are wrong; `letter` says which answer releases the sender.
struct Malformed {
    char letter = 0;
};
/// A line that starts with no command letter.
struct Unknown {};
}  // namespace cmd

using Command = std::variant<cmd::Login, cmd::ListTables, cmd::EnterTable, cmd::ListFriends, cmd::Friend,
                             cmd::StandUp, cmd::Start, cmd::Chat, cmd::Draw, cmd::Take, cmd::Discard,
                             cmd::Finish, cmd::ShowIndicator, cmd::Doubles, cmd::ShowRack, cmd::Character,
                             cmd::VoteStart, cmd::VoteAnswer, cmd::Malformed, cmd::Unknown>;

/// Reads one received line (without its line feed).
Command parseCommand(std::string_view line);

/// A name or table name as the client makes them: 3 to 23 of "a-z 0-9 - + _".
bool isValidName(std::string_view name);
/// The password digest: 64 lower-case hex digits.
bool isValidDigest(std::string_view digest);

// ---------------------------------------------------------------------------------------------
// Lines the server writes, without their line feed.
// ---------------------------------------------------------------------------------------------
namespace line {
std::string entry(std::string_view name, int figure);  // name(figure)
std::string deal(net::WireTile indicator, const std::vector<net::WireTile>& tiles);
std::string move(std::optional<net::WireTile> tile, char kind);  // "p ccc k", "***" when hidden
std::string finish(net::WireTile tile, const net::Rack& rack, int slot);
std::string scores(const std::array<int, 4>& scores);
std::string gameStart(const std::array<std::string, 4>& names, const std::array<int, 4>& ratings,
                      const std::array<int, 4>& characters);
std::string seat(int seat, bool paired, int startPointsIndex, bool showRack);
std::string tableFull(const std::array<std::string, 4>& names);
std::string chat(std::string_view sender, std::string_view text);
}  // namespace line

}  // namespace zarn::server
