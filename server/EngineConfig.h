#pragma once
// The engine's settings, its connection ids and the port it writes through: what the program around
// the engine and every part of it share.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "server/LoginThrottle.h"
#include "server/Passwords.h"

namespace zarn::server {

using ConnId = std::uint64_t;

/// Connection ids from this value up are the engine's own: bots, and seats kept for a person whose
/// connection dropped.
inline constexpr ConnId kFirstBotId = ConnId{1} << 62;

class OutputSink {
public:
    virtual ~OutputSink() = default;
    /// Bytes for a connection, whole lines with their line feeds.
    virtual void send(ConnId id, std::string_view bytes) = 0;
    /// Close the connection once what was sent has been written.
    virtual void close(ConnId id) = 0;
};

struct EngineConfig {
    bool openRegistration = false;
    std::array<std::uint8_t, 4> tokenAddends{0x1d, 0x53, 0x8b, 0xc7};
    /// Empty seats get bots this long after a person sits down; negative: no bots.
    int botFillDelayMs = -1;
    /// A bot's thinking time per command: between half and one and a half times this.
    int botMoveDelayMs = 900;
    /// The turn clock of a person (see docs/server.md): a turn that runs this long is played for the
    /// person (a draw and the discard a bot would make); each player's first turn of a hand gets the
    /// extra time on top; the person is warned once this long before the end (at most half the
    /// turn); after this many time-outs in a row the server plays that seat until the person sends
    /// any command.
    int turnTimeoutMs = 90'000;
    int firstTurnExtraMs = 30'000;
    int turnWarningMs = 15'000;
    int timeoutsBeforeStandIn = 3;
    /// A person whose connection drops during a game keeps the seat this long (the server plays it
    /// meanwhile) and takes it back by logging in, entering the table and pressing "Başlat". Only
    /// while bots are enabled; 0: a bot takes the seat at once.
    int seatKeptMs = 120'000;
    int voteTimeoutMs = 30'000;
    int voteIntervalMs = 60'000;
    /// A connection that has not logged in by then is closed.
    int loginTimeoutMs = 30'000;
    int maxFailedLogins = 5;
    int quietAfterReplyMs = 100;
    std::size_t maxLineLength = 1024;
    /// Received bytes not yet processed (lines that wait for a password check, a partial line) that
    /// a connection may have; beyond them receiveBytes takes no more until the engine catches up.
    std::size_t maxPendingInput = 8 * 1024;
    /// Bounds on password hashing (see LoginThrottle).
    LoginLimits loginLimits;
    /// Every command: a bucket of this many, refilled at this rate; overflowing it ends the connection.
    int commandBurst = 40;
    int commandsPerSecond = 20;
    /// Chat: a bucket of this many, one more every interval; over it a message is dropped.
    int chatBurst = 5;
    int chatIntervalMs = 2'000;
    /// A player may show the rack to the partner once in this time.
    int rackShowIntervalMs = 55'000;
    std::size_t maxUsersPerTable = 40;
    std::size_t maxTables = 5'000;
    HashCost hashCost = HashCost::Interactive;
    std::uint64_t seed = 1;
};

}  // namespace zarn::server
