#pragma once
// Whoever sits at a table: a person on a connection, one of the server's bots, or the seat a person
// keeps for a while after their connection dropped. A table session treats them alike: it hands
// each the lines a client at that place would receive (deliver), and the player decides what to
// do with them — a person's connection writes them out, a bot's brain reads them and sends its next
// command on the timer, a kept seat has nobody to read them. What a table asks of the kind of
// player is a rule of the game, not a way of talking to it: only people vote, are rated and keep a
// table open, and only a person's turns run on the turn clock (a bot needs no clock).

#include <array>
#include <cstdint>
#include <string>

#include "server/AccountStore.h"
#include "server/BotBrain.h"
#include "server/EngineConfig.h"

namespace zarn::server {

class Connections;
class Roster;
class TableSession;

inline constexpr int kDefaultCharacter = 21;
inline constexpr int kCharacterCount = 55;

class SeatPlayer {
public:
    explicit SeatPlayer(ConnId id) : id_(id) {}
    virtual ~SeatPlayer() = default;
    SeatPlayer(const SeatPlayer&) = delete;
    SeatPlayer& operator=(const SeatPlayer&) = delete;

    ConnId id() const { return id_; }

    /// A line for this player, as a client in its place would receive it.
    virtual void deliver(const std::string& line) = 0;
    /// A direct answer to the player's own command (see Connections::answer).
    virtual void answer(const std::string& line) { deliver(line); }
    /// A person plays this place (present or away): people vote, are rated and keep a table open,
    /// and their turns are timed.
    virtual bool isPerson() const = 0;
    /// A person's kept seat: nobody reads its lines, and it has no say in votes.
    virtual bool isAway() const { return false; }

    // What the table shows of the player.
    std::string name;
    int rating = kStartingRating;
    int character = kDefaultCharacter;
    // Where the player is: the table (null in the lobby), the seat 0..3 (-1 when not seated) and
    // the seat this client counts as its seat 1 (see TableSession::reclaimSeat).
    TableSession* table = nullptr;
    int seat = -1;
    int viewShift = 0;

private:
    ConnId id_;
};

/// A person on a connection: lines go to the socket through the connection's held-line rules.
class PersonPlayer final : public SeatPlayer {
public:
    PersonPlayer(ConnId id, Connections& connections) : SeatPlayer(id), connections_(connections) {}
    void deliver(const std::string& line) override;
    void answer(const std::string& line) override;
    bool isPerson() const override { return true; }

    bool gold = false;
    /// The start token: each "Başlat" must carry it advanced by the shared addends.
    std::array<std::uint8_t, 4> token{};

private:
    Connections& connections_;
};

/// One of the server's bots: its brain reads the lines and its commands reach the engine after a
/// thinking time, through the same handling as a person's.
class BotPlayer final : public SeatPlayer {
public:
    BotPlayer(ConnId id, Roster& roster) : SeatPlayer(id), roster_(roster) {}
    void deliver(const std::string& line) override;
    bool isPerson() const override { return false; }

    /// Told what a seated player knows, for a bot that takes over a seat in the middle of a hand.
    void adopt(const BotBrain::Snapshot& snapshot);

private:
    /// Schedules the next command when the brain has one and none is scheduled yet.
    void wake();

    Roster& roster_;
    BotBrain brain_;
    bool scheduled_ = false;
};

/// The seat of a person whose connection dropped in a running game: the server plays it on the
/// turn clock until the person is back or the time to come back runs out.
class KeptSeat final : public SeatPlayer {
public:
    explicit KeptSeat(ConnId id) : SeatPlayer(id) {}
    void deliver(const std::string&) override {}
    bool isPerson() const override { return true; }
    bool isAway() const override { return true; }
};

}  // namespace zarn::server
