#pragma once
// The game server's engine: accounts, lobby, tables, games, chat, friends, votes and bots, driven
// by lines in and lines out per connection. It does no I/O of its own: the program around it feeds
// it received bytes and the time, and it writes through an OutputSink. Randomness comes from one
// seeded generator, so a test that scripts connections replays exactly.
//
// Answers that the client reads directly (login, table list, join or create, friend list, stand
// up) are one line each, written at once, and nothing else reaches that connection between the
// command and its answer. For a short while after such an answer, pushed lines to that connection
// are held back, so they cannot arrive in the same read as the answer.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <queue>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "net/LineFramer.h"
#include "server/AccountStore.h"
#include "server/BotBrain.h"
#include "server/Commands.h"
#include "server/Game.h"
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

/// A person online, for the web site's home page.
struct OnlineUser {
    std::string name;
    int rating = kStartingRating;
    std::string table;  // empty when in the lobby
};
/// A table as the web site's home page lists it.
struct TableSummary {
    std::string name;
    bool paired = false;
    bool password = false;
    bool goldOnly = false;
    int minimumPoints = 0;
    int seated = 0;  // people and bots in the four seats
    std::size_t users = 0;
    bool playing = false;
};

class Engine {
public:
    Engine(EngineConfig config, AccountStore& accounts, OutputSink& sink, PasswordWork& passwords);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /// A new connection; `address` is the peer's address (empty when unknown), for the login limits.
    void connect(ConnId id, std::string_view address = {});
    /// Received bytes, cut into lines here (with the line cap). Returns how many bytes were taken:
    /// fewer than given when the connection's unprocessed input is at its cap (while a password is
    /// checked); the caller keeps the rest and offers it again once inputRoom says there is room.
    std::size_t receiveBytes(ConnId id, std::string_view bytes);
    /// How many more bytes receiveBytes would take from the connection now.
    std::size_t inputRoom(ConnId id) const;
    /// One received line without its line feed.
    void receive(ConnId id, std::string_view line);
    /// The peer is gone.
    void disconnect(ConnId id);
    /// Advances the clock and runs whatever has fallen due (bots, time-outs, held lines).
    void tick(std::int64_t nowMs);
    /// When tick next has something to do.
    std::optional<std::int64_t> nextDueMs() const;
    /// A password job that PasswordWork ran elsewhere has finished.
    void passwordDone(std::uint64_t ticket, const PasswordResult& result);

    /// An administrator's command ("kick name", "gold name on|off", "list", "help"); returns the reply.
    std::string admin(std::string_view command);
    /// Ends every connection with "z 3".
    void shutdown();

    // Inspection, for tests and the admin console.
    std::int64_t now() const { return now_; }
    const Game* game(const std::string& table) const;
    /// The running game itself, for tests that arrange hands.
    Game* gameForTest(const std::string& table);
    /// The names in the four seats of a table, empty for a free seat.
    std::array<std::string, 4> seatNames(const std::string& table) const;
    std::vector<std::string> tableNames() const;
    bool isOnline(const std::string& name) const;
    /// The people online (no bots), by name.
    std::vector<OnlineUser> onlineUsers() const;
    /// Every table, by name.
    std::vector<TableSummary> tableSummaries() const;
    std::size_t connectionCount() const { return connections_.size(); }
    /// Bot commands the engine refused; a sound bot never makes one.
    int botRefusals() const { return botRefusals_; }
    /// Scheduled work waiting for its time: timers plus the tables' turn clocks (one per table at most).
    std::size_t pendingTimers() const { return timers_.size() + clocks_.size(); }
    /// Password jobs submitted and not yet done.
    int passwordJobsInFlight() const { return throttle_.jobsInFlight(); }

private:
    struct Table;
    struct Vote {
        char kind = '1';
        int targetSeat = -1;
        std::string target;
        std::set<ConnId> eligible, yes, no;
        std::uint64_t serial = 0;
    };
    struct Connection {
        ConnId id = 0;
        bool bot = false;
        enum class Stage { Greeting, Verifying, In } stage = Stage::Greeting;
        bool closing = false;
        std::string address;
        net::LineFramer framer;
        std::size_t unread = 0;  // bytes in the framer not yet taken out as lines
        std::string name;
        int rating = kStartingRating;
        bool gold = false;
        std::array<std::uint8_t, 4> token{};
        Table* table = nullptr;
        int seat = -1;  // 0..3 while seated
        int character = 21;
        std::int64_t quietUntil = 0;
        std::vector<std::string> held;
        std::vector<std::string> waiting;  // lines that came while the password was checked
        std::uint64_t ticket = 0;
        bool creating = false;
        std::string digest;
        int failedLogins = 0;
        double commandTokens = 0;
        double chatTokens = 0;
        std::int64_t lastRefill = 0;
        std::unique_ptr<BotBrain> brain;
        bool botScheduled = false;
        // A seat kept for a person whose connection dropped: no socket, lines to it go nowhere.
        bool away = false;
        // The seat (0..3) this client counts as its seat 1. A client that came back to a game in
        // progress sees the seats turned so that its turn marker lands right (sendHandInProgress).
        int viewShift = 0;
    };
    struct Table {
        std::string name;
        std::string password;  // "*" for none
        bool paired = false;
        int pointsIndex = 0;
        bool showRack = false;
        bool goldOnly = false;
        int minimumPoints = 0;
        std::vector<ConnId> users;
        std::array<ConnId, 4> seats{};
        std::optional<Game> game;
        std::uint64_t turnSerial = 0;
        bool botFillPending = false;
        std::optional<Vote> vote;
        std::int64_t lastVoteAt = 0;
        bool voted = false;
        std::array<std::int64_t, 4> lastRackShow{};
        // The turn clock: one deadline per table, for the person whose turn it is.
        struct Clock {
            int seat = -1;
            std::int64_t deadline = 0;
            std::int64_t warnAt = 0;  // 0: warned already (or no warning)
            bool standIn = false;     // the server plays this turn for the person
            std::int64_t due = 0;     // the entry in clocks_, 0 for none
        } clock;
        std::array<int, 4> timeouts{};    // time-outs in a row, per seat
        std::array<bool, 4> standIn{};    // the server plays the seat until the person is back
        std::array<bool, 4> firstTurn{};  // the seat has not had its turn in this hand yet
    };
    struct Timer {
        std::int64_t due;
        std::uint64_t order;
        std::function<void()> run;
        bool operator>(const Timer& other) const {
            return due != other.due ? due > other.due : order > other.order;
        }
    };

    // Plumbing.
    Connection* find(ConnId id);
    const Connection* find(ConnId id) const;
    void push(ConnId id, const std::string& line);
    void answer(Connection& c, const std::string& line);  // a direct answer
    void flushHeld(Connection& c);
    void scheduleFlush(Connection& c);
    void toUsers(const Table& t, const std::string& line, ConnId except = 0);
    void toSeated(const Table& t, const std::string& line);
    void schedule(std::int64_t delayMs, std::function<void()> run);
    void runDue();
    class CallScope;
    void drop(ConnId id, bool closeSocket);
    bool allow(Connection& c);
    void drainInput(ConnId id);

    // Commands.
    void handle(Connection& c, std::string_view line);
    void onLogin(Connection& c, const cmd::Login& login);
    void completeLogin(Connection& c, const Account& account);
    void refuseLogin(Connection& c);
    void onListTables(Connection& c, const cmd::ListTables& list);
    void onEnterTable(Connection& c, const cmd::EnterTable& enter);
    void onListFriends(Connection& c, const cmd::ListFriends& list);
    void onFriend(Connection& c, const cmd::Friend& f);
    void onStandUp(Connection& c);
    void onStart(Connection& c, const cmd::Start& start);
    void onChat(Connection& c, const cmd::Chat& chat);
    void onCharacter(Connection& c, const cmd::Character& character);
    void onShowRack(Connection& c, const cmd::ShowRack& show);
    void onDoubles(Connection& c);
    void onMove(Connection& c, const Command& move);
    void onVoteStart(Connection& c, const cmd::VoteStart& vote);
    void onVoteAnswer(Connection& c, const cmd::VoteAnswer& answer);
    void refuse(Connection& c, char letter);

    // Tables and games.
    std::string entryOf(const Connection& c) const;
    std::array<std::string, 4> seatNamesOf(const Table& t) const;
    void joinTable(Connection& c, Table& t);
    void leaveTable(Connection& c);
    void closeTable(Table& t);
    void seat(Connection& c, Table& t, int seat);
    void scheduleBotFill(Table& t);
    void fillWithBots(Table& t);
    ConnId createBot(Table& t);
    void startGame(Table& t);
    void sendDeal(Table& t);
    void armTurn(Table& t);
    void armClock(Table& t);
    void setClock(Table& t, std::int64_t due);
    void onClock(Table& t);
    void playFor(Table& t, int seat);
    void noteOwnMove(Table& t, const Connection& c);
    void comeBack(Connection& c);
    bool keepSeat(Connection& c);
    bool reclaimSeat(Connection& c, Table& t);
    void sendHandInProgress(Connection& c, const Table& t);
    std::string scoresLine(const Connection& c, const Table& t) const;
    void sendScores(const Table& t);
    void endGame(Table& t, bool rated);
    void vacateSeat(Table& t, int seat);
    bool hasSeatedPerson(const Table& t) const;
    void decideVote(Table& t);
    void scheduleBot(Connection& c);
    std::int64_t thinkingTime();

    EngineConfig config_;
    AccountStore& accounts_;
    OutputSink& sink_;
    PasswordWork& passwords_;
    std::mt19937_64 rng_;
    std::int64_t now_ = 0;
    std::uint64_t timerOrder_ = 0;
    std::priority_queue<Timer, std::vector<Timer>, std::greater<>> timers_;
    std::set<std::pair<std::int64_t, std::string>> clocks_;  // (due, table name), one per table
    LoginThrottle throttle_;
    std::unordered_map<ConnId, std::unique_ptr<Connection>> connections_;
    std::vector<ConnId> closed_;
    std::map<std::string, std::unique_ptr<Table>> tables_;
    std::unordered_map<std::string, ConnId> online_;
    std::map<std::string, std::set<std::string>> friendRequests_;  // asked user -> askers
    std::unordered_map<std::uint64_t, ConnId> tickets_;
    std::uint64_t nextTicket_ = 1;
    ConnId nextBotId_ = kFirstBotId;
    std::uint64_t botCounter_ = 0;
    std::uint64_t voteSerial_ = 0;
    int botRefusals_ = 0;
    int depth_ = 0;
    bool playingFor_ = false;  // a move made by the turn clock, not by the person
};

}  // namespace zarn::server
