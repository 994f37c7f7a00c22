#pragma once
// One table: its users and four seats, the game, votes, the bots that fill empty seats, the turn
// clock, and a person's seat kept after their connection dropped. Everyone at the table is a
// SeatPlayer, so lines reach people, bots and kept seats the same way.
//
// A session never outlives the engine call that closes it: TableDirectory::closeTable takes it out
// of the directory at once (its name is free again) and destroys it after the call.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/Commands.h"
#include "server/EngineContext.h"
#include "server/Game.h"
#include "server/Roster.h"
#include "server/SeatPlayer.h"
#include "server/TableVote.h"
#include "server/TurnClock.h"

namespace zarn::server {

class TableSession;

/// Where tables are found by name, and closed.
class TableDirectory {
public:
    virtual ~TableDirectory() = default;
    virtual TableSession* findTable(const std::string& name) = 0;
    virtual void closeTable(TableSession& table) = 0;
};

struct TableOptions {
    std::string name;
    std::string password;  // "*" for none
    bool paired = false;
    int pointsIndex = 0;
    bool showRack = false;
    bool goldOnly = false;
    int minimumPoints = 0;
};

class TableSession {
public:
    TableSession(TableOptions options, EngineContext& context, Roster& roster, TableDirectory& directory);
    TableSession(const TableSession&) = delete;
    TableSession& operator=(const TableSession&) = delete;

    const TableOptions& options() const { return options_; }
    const std::string& name() const { return options_.name; }
    const std::vector<ConnId>& users() const { return users_; }
    const std::array<ConnId, 4>& seats() const { return seats_; }
    int seatedCount() const;
    const Game* game() const { return game_ ? &*game_ : nullptr; }
    Game* game() { return game_ ? &*game_ : nullptr; }
    /// The names in the four seats, "-" for a free one (as the "table full" reply lists them).
    std::array<std::string, 4> seatNames() const;

    // Users.
    /// The user enters: the others get "g name(figure)" (unless it is a person back for a kept seat).
    void join(SeatPlayer& player);
    /// The user leaves (from a seat too). The table may close.
    void leave(SeatPlayer& player);
    /// The users as the entry reply lists them for `entering` (who is listed once, not also as
    /// their own kept seat).
    std::vector<std::string> entryList(const SeatPlayer& entering) const;
    /// A line to every user, but `except`.
    void toUsers(const std::string& line, ConnId except = 0);

    // Commands from the users.
    /// "Başlat" with a valid token and a character already checked: a seat, or the seat kept for
    /// this person back; refused as at a full table otherwise.
    void sitDown(PersonPlayer& person, int character);
    void move(SeatPlayer& player, const Command& move);
    void showRack(SeatPlayer& player, const cmd::ShowRack& show);
    void doubles(SeatPlayer& player);
    void startVote(SeatPlayer& player, const cmd::VoteStart& start);
    void answerVote(SeatPlayer& player, const cmd::VoteAnswer& answer);

    // A person away and back.
    /// Any command from a person the server stands in for gives them the seat back.
    void comeBack(SeatPlayer& person);
    /// The person's connection dropped during a running game: a kept seat takes their place for a
    /// while. False when the seat is not kept (no game, no bots, or keeping is off).
    bool keepSeat(SeatPlayer& person);

    /// The table's turn clock is due (the engine's queue removed its deadline).
    void onClock();

private:
    SeatPlayer* playerAt(int seat);
    const SeatPlayer* playerAt(int seat) const;
    void toSeated(const std::string& line);
    void refuse(SeatPlayer& player, char letter);
    bool hasSeatedPerson() const;
    int presentPeopleSeated() const;

    void seat(SeatPlayer& player, int seat);
    void scheduleBotFill();
    void fillWithBots();
    BotPlayer& addBot();
    void startGame();
    void sendDeal();
    void dealAgain(int starter);
    void armTurn();
    void armClock();
    void playFor(int seat);
    void noteOwnMove(const SeatPlayer& player);
    void sendScores();
    void endGame(bool rated);
    void vacateSeat(int seat);
    void retire(SeatPlayer& player);
    bool reclaimSeat(PersonPlayer& person);
    void decideVote();
    void close();

    TableOptions options_;
    EngineContext& context_;
    Roster& roster_;
    TableDirectory& directory_;
    std::vector<ConnId> users_;
    std::array<ConnId, 4> seats_{};
    std::optional<Game> game_;
    std::uint64_t turnSerial_ = 0;
    bool botFillPending_ = false;
    std::optional<TableVote> vote_;
    std::int64_t lastVoteAt_ = 0;
    bool voted_ = false;
    std::uint64_t voteSerial_ = 0;
    std::array<std::int64_t, 4> lastRackShow_{};
    TurnClock clock_;
    bool playingFor_ = false;  // a move made by the turn clock, not by the person
    bool closed_ = false;
};

}  // namespace zarn::server
