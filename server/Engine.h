#pragma once
// The game server's engine: accounts, lobby, tables, games, chat, friends, votes and bots, driven
// by lines in and lines out per connection. It does no I/O of its own: the program around it feeds
// it received bytes and the time, and it writes through an OutputSink. Randomness comes from one
// seeded generator, so a test that scripts connections replays exactly.
//
// The Engine is the front of a few parts with one job each (docs/architecture.md, "The server"):
// Connections (framing, held lines, limits), Lobby (logging in, the table list, entering tables,
// and the directory of TableSessions), TableSession (one table's game, votes, bots, turn clock and
// kept seats), Social (chat, private messages, friends), Administration (the admin commands), and
// the Roster of players by id. The Engine owns them, runs every entry point inside one call scope,
// and routes each command to its part.
//
// Answers that the client reads directly (login, table list, join or create, friend list, stand
// up) are one line each, written at once, and nothing else reaches that connection between the
// command and its answer. For a short while after such an answer, pushed lines to that connection
// are held back, so they cannot arrive in the same read as the answer.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/AccountStore.h"
#include "server/ClusterPort.h"
#include "server/Commands.h"
#include "server/EngineConfig.h"
#include "server/Game.h"
#include "server/Passwords.h"

namespace zarn::server {

class Administration;
class Connections;
class Lobby;
class Roster;
class SeatPlayer;
class Social;
struct Connection;
struct EngineContext;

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

    // Several nodes (server/cluster/): what the other nodes ask of this one.
    /// The nodes this engine shares the service with; a single server needs none.
    void setCluster(ClusterPort& cluster);
    /// A person's session arrives from another node on connection `id` (whose bytes and lines the
    /// node carries), already logged in, and `line` is its first command here. False when the id
    /// is in use.
    bool adopt(ConnId id, const Handover& session, std::string_view line);
    /// A line pushed to `name` when online here (a private message from another node).
    void deliverTo(const std::string& name, const std::string& line);
    /// `asker` on another node asks `target`, online here, to be friends.
    void friendAsked(const std::string& target, const std::string& asker);
    /// The account logged in on another node: its session here ends with "z 1".
    void endLogin(const std::string& name);

    /// An administrator's command ("kick name", "gold name on|off", "list", "help"); returns the reply.
    std::string admin(std::string_view command);
    /// Ends every connection with "z 3".
    void shutdown();

    // Inspection, for tests and the web site.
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
    /// The people and tables of the whole service: this node's and, as last heard, the other
    /// nodes' (the same as onlineUsers and tableSummaries for a single server).
    std::vector<OnlineUser> serviceUsers() const;
    std::vector<TableSummary> serviceTables() const;
    /// Online here or on another node.
    bool isOnlineInService(const std::string& name) const;
    /// Connections, bots and kept seats the engine holds.
    std::size_t connectionCount() const;
    /// Bot commands the engine refused; a sound bot never makes one.
    int botRefusals() const;
    /// Scheduled work waiting for its time: timers plus the tables' turn clocks (one per table at most).
    std::size_t pendingTimers() const;
    /// Password jobs submitted and not yet done.
    int passwordJobsInFlight() const;

private:
    class CallScope;
    void drop(ConnId id, bool closeSocket);
    /// The session on `c` leaves for the node hosting the table it enters with `line`.
    void moveSession(Connection& c, const std::string& node, std::string_view line);
    void drainInput(ConnId id);
    void handle(Connection& c, std::string_view line);
    /// The commands any seated player may send, a person's or a bot's.
    void play(SeatPlayer& player, const Command& command);

    EngineConfig config_;
    std::unique_ptr<EngineContext> context_;
    std::unique_ptr<Connections> connections_;
    std::unique_ptr<Roster> roster_;
    std::unique_ptr<Lobby> lobby_;
    std::unique_ptr<Social> social_;
    std::unique_ptr<Administration> administration_;
    int depth_ = 0;
};

}  // namespace zarn::server
