#include "server/Engine.h"

#include <algorithm>
#include <type_traits>
#include <utility>
#include <variant>

#include "server/Administration.h"
#include "server/Connections.h"
#include "server/EngineContext.h"
#include "server/Lobby.h"
#include "server/Replies.h"
#include "server/Roster.h"
#include "server/Social.h"
#include "server/TableSession.h"

namespace zarn::server {

namespace {

constexpr std::size_t kMaxWaitingLines = 8;

}  // namespace

Engine::Engine(EngineConfig config, AccountStore& accounts, OutputSink& sink, PasswordWork& passwords)
    : config_(config) {
    context_ = std::make_unique<EngineContext>(config_, accounts);
    connections_ = std::make_unique<Connections>(*context_, sink);
    roster_ = std::make_unique<Roster>(*context_, *connections_);
    const auto drop = [this](ConnId id, bool closeSocket) { this->drop(id, closeSocket); };
    lobby_ = std::make_unique<Lobby>(*context_, *connections_, *roster_, passwords, drop);
    social_ = std::make_unique<Social>(*context_, *connections_, *roster_);
    administration_ = std::make_unique<Administration>(*context_, *connections_, *roster_, *lobby_, drop);
    // A bot's commands go through the same handling as a person's.
    roster_->setBotCommands(
        [this](BotPlayer& bot, std::string_view command) { play(bot, parseCommand(command)); });
}

Engine::~Engine() = default;

// Every entry point runs inside a CallScope. When the outermost one ends, due work runs (bots with
// no delay play on at once), and connections, players and tables that were closed are forgotten
// only then, when no handler can still hold them.
class Engine::CallScope {
public:
    explicit CallScope(Engine& engine) : engine_(engine) { ++engine_.depth_; }
    ~CallScope() {
        if (--engine_.depth_ == 0) {
            ++engine_.depth_;
            Lobby& lobby = *engine_.lobby_;
            engine_.context_->timers.runDue([&lobby](const std::string& table) {
                // A closed table takes its clock with it: a due clock's table is there.
                if (TableSession* t = lobby.findTable(table)) {
                    t->onClock();
                }
            });
            engine_.connections_->forgetClosed();
            engine_.roster_->forgetRetired();
            lobby.forgetClosedTables();
            --engine_.depth_;
        }
    }
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;

private:
    Engine& engine_;
};

// A connection ends. A person dropping out of a running game keeps the seat for a while.
void Engine::drop(ConnId id, bool closeSocket) {
    Connection* c = connections_->find(id);
    if (c == nullptr) {
        return;
    }
    connections_->flushHeld(*c);
    PersonPlayer& person = c->player;
    if (person.table != nullptr) {
        person.table->keepSeat(person);
    }
    if (person.table != nullptr) {
        person.table->leave(person);
    }
    if (!person.name.empty() && roster_->goOffline(person.name, id)) {
        social_->forgetRequests(person.name);
        context_->accounts.touchLastSeen(person.name);
    }
    connections_->close(*c, closeSocket);
}

// ---------------------------------------------------------------------------------------------
// Entry points
// ---------------------------------------------------------------------------------------------

void Engine::connect(ConnId id, std::string_view address) {
    const CallScope scope(*this);
    if (id >= kFirstBotId || connections_->open(id, address) == nullptr) {
        return;
    }
    context_->timers.schedule(config_.loginTimeoutMs, [this, id] {
        const Connection* late = connections_->find(id);
        if (late != nullptr && late->stage != Connection::Stage::In) {
            drop(id, true);
        }
    });
}

// Bytes go into the connection's framer a slice at a time, never more than its cap of unprocessed
// input, and each slice's lines are handled before the next is taken. While a password is checked
// the lines stay unprocessed, so the cap is reached and the rest is left with the caller: the
// program then stops reading that socket, and TCP holds the sender back.
std::size_t Engine::receiveBytes(ConnId id, std::string_view bytes) {
    const CallScope scope(*this);
    std::size_t taken = 0;
    while (true) {
        drainInput(id);
        Connection* c = connections_->find(id);
        if (c == nullptr) {
            return bytes.size();  // gone: the rest is of no use
        }
        const std::size_t room = connections_->inputRoom(id);
        if (taken == bytes.size() || room == 0) {
            return taken;
        }
        const std::string_view slice = bytes.substr(taken, room);
        connections_->append(*c, slice);
        taken += slice.size();
    }
}

std::size_t Engine::inputRoom(ConnId id) const {
    return connections_->inputRoom(id);
}

// Handles the complete lines in the connection's framer, unless a password check holds them.
void Engine::drainInput(ConnId id) {
    while (true) {
        Connection* c = connections_->find(id);
        if (c == nullptr || c->stage == Connection::Stage::Verifying) {
            return;
        }
        bool tooLong = false;
        const std::optional<std::string> line = connections_->nextLine(*c, tooLong);
        if (!line) {
            if (tooLong) {
                connections_->push(id, line::connectionEnded(net::EndKind::System));
                drop(id, true);
            }
            return;
        }
        receive(id, *line);
    }
}

void Engine::receive(ConnId id, std::string_view line) {
    const CallScope scope(*this);
    Connection* c = connections_->find(id);
    if (c == nullptr) {
        return;
    }
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    if (line.size() > config_.maxLineLength) {
        connections_->flushHeld(*c);
        connections_->push(id, line::connectionEnded(net::EndKind::System));
        drop(id, true);
        return;
    }
    if (line.empty()) {
        // An empty line is no command, but it is a line: it costs from the command bucket, and
        // before a login it breaks the rule that a login comes first.
        if (!connections_->allowCommand(*c)) {
            connections_->push(id, line::connectionEnded(net::EndKind::System));
            drop(id, true);
        } else if (c->stage == Connection::Stage::Greeting) {
            drop(id, true);
        }
        return;
    }
    // The client sends its next command only after reading the last answer, so held lines may go
    // now, unless this command is answered directly too: they must not share a read with it.
    const char letter = line[0];
    if (letter != 'a' && letter != 'l' && letter != 'g' && letter != 'h' && letter != 'c') {
        connections_->flushHeld(*c);
    }
    if (!connections_->allowCommand(*c)) {
        connections_->push(id, line::connectionEnded(net::EndKind::System));
        drop(id, true);
        return;
    }
    if (c->stage == Connection::Stage::Verifying) {
        if (c->waiting.size() >= kMaxWaitingLines) {
            drop(id, true);
        } else {
            c->waiting.emplace_back(line);
        }
        return;
    }
    if (c->stage == Connection::Stage::In && c->player.table != nullptr) {
        c->player.table->comeBack(c->player);
    }
    handle(*c, line);
}

void Engine::disconnect(ConnId id) {
    const CallScope scope(*this);
    drop(id, false);
}

void Engine::tick(std::int64_t nowMs) {
    const CallScope scope(*this);
    context_->timers.advanceTo(nowMs);
}

std::optional<std::int64_t> Engine::nextDueMs() const {
    return context_->timers.nextDue();
}

void Engine::passwordDone(std::uint64_t ticket, const PasswordResult& result) {
    const CallScope scope(*this);
    const std::optional<ConnId> id = lobby_->passwordChecked(ticket, result);
    if (!id) {
        return;
    }
    // Lines that arrived meanwhile, in order.
    Connection* c = connections_->find(*id);
    std::vector<std::string> waiting;
    if (c != nullptr) {
        waiting = std::move(c->waiting);
        c->waiting.clear();
    }
    for (const std::string& line : waiting) {
        Connection* again = connections_->find(*id);
        if (again == nullptr) {
            break;
        }
        handle(*again, line);
    }
    if (depth_ == 1) {
        drainInput(*id);  // bytes that came meanwhile (an inline check is inside a drain already)
    }
}

// ---------------------------------------------------------------------------------------------
// Commands
// ---------------------------------------------------------------------------------------------

void Engine::handle(Connection& c, std::string_view text) {
    const Command command = parseCommand(text);
    if (c.stage == Connection::Stage::Greeting) {
        if (const auto* login = std::get_if<cmd::Login>(&command)) {
            if (const auto checked = lobby_->login(c, *login)) {
                passwordDone(checked->first, checked->second);
            }
        } else if (std::holds_alternative<cmd::Malformed>(command) && text[0] == 'a') {
            lobby_->refuseLogin(c);
        } else {
            drop(c.id, true);  // nothing but a login before logging in
        }
        return;
    }
    PersonPlayer& person = c.player;
    std::visit(
        [&](const auto& m) {
            using T = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<T, cmd::Login>) {
                person.answer(line::refusal('a'));  // already logged in
            } else if constexpr (std::is_same_v<T, cmd::ListTables>) {
                lobby_->listTables(person, m);
            } else if constexpr (std::is_same_v<T, cmd::EnterTable>) {
                // A table another node hosts: the session goes there, and enters it there.
                const RemoteTable* remote = lobby_->findTable(m.table) == nullptr
                                                ? context_->cluster->remoteTable(m.table)
                                                : nullptr;
                if (remote != nullptr && isValidName(m.table)) {
                    moveSession(c, remote->node, text);
                } else {
                    lobby_->enterTable(person, m);
                }
            } else if constexpr (std::is_same_v<T, cmd::StandUp>) {
                lobby_->standUp(person);
            } else if constexpr (std::is_same_v<T, cmd::Start>) {
                lobby_->sitDown(person, m);
            } else if constexpr (std::is_same_v<T, cmd::ListFriends>) {
                social_->listFriends(person, m);
            } else if constexpr (std::is_same_v<T, cmd::Friend>) {
                social_->befriend(person, m);
            } else if constexpr (std::is_same_v<T, cmd::Chat>) {
                social_->chat(c, m);
            } else {
                play(person, command);
            }
        },
        command);
}

void Engine::play(SeatPlayer& player, const Command& command) {
    TableSession* table = player.table;
    std::visit(
        [&](const auto& m) {
            using T = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<T, cmd::Character>) {
                social_->character(player, m);
            } else if constexpr (std::is_same_v<T, cmd::ShowRack>) {
                table != nullptr ? table->showRack(player, m) : refuse(player, 'e');
            } else if constexpr (std::is_same_v<T, cmd::Doubles>) {
                table != nullptr ? table->doubles(player) : refuse(player, 'd');
            } else if constexpr (std::is_same_v<T, cmd::Draw> || std::is_same_v<T, cmd::Take> ||
                                 std::is_same_v<T, cmd::Discard> || std::is_same_v<T, cmd::Finish> ||
                                 std::is_same_v<T, cmd::ShowIndicator>) {
                table != nullptr ? table->move(player, command) : refuse(player, 'p');
            } else if constexpr (std::is_same_v<T, cmd::VoteStart>) {
                table != nullptr ? table->startVote(player, m) : refuse(player, 'u');
            } else if constexpr (std::is_same_v<T, cmd::VoteAnswer>) {
                table != nullptr ? table->answerVote(player, m) : refuse(player, 'u');
            } else if constexpr (std::is_same_v<T, cmd::Malformed>) {
                refuse(player, m.letter);
            }
            // Unknown letters get no answer: no client waits for one. A bot sends only moves and
            // doubles; the lobby's commands are a person's.
        },
        command);
}

// ---------------------------------------------------------------------------------------------
// Several nodes
// ---------------------------------------------------------------------------------------------

void Engine::setCluster(ClusterPort& cluster) {
    context_->cluster = &cluster;
}

// The person leaves this engine as if the connection had gone, except that the socket stays open
// (its node now carries it to the other node) and nothing tells the person: the other node answers
// the command that made the session move.
void Engine::moveSession(Connection& c, const std::string& node, std::string_view line) {
    connections_->flushHeld(c);
    PersonPlayer& person = c.player;
    Handover session{person.name, person.rating, person.gold, person.character, person.token, {}};
    if (person.table != nullptr) {
        person.table->leave(person);
    }
    if (roster_->goOffline(person.name, c.id)) {
        session.askers = social_->takeRequests(person.name);
    }
    const ConnId id = c.id;
    connections_->close(c, false);
    context_->cluster->moveSession(id, node, session, std::string(line));
}

bool Engine::adopt(ConnId id, const Handover& session, std::string_view line) {
    const CallScope scope(*this);
    if (id >= kFirstBotId || !isValidName(session.name)) {
        return false;
    }
    Connection* c = connections_->open(id, {});
    if (c == nullptr) {
        return false;
    }
    c->stage = Connection::Stage::In;
    PersonPlayer& person = c->player;
    person.name = session.name;
    person.rating = session.rating;
    person.gold = session.gold;
    person.character = session.character;
    person.token = session.token;
    // A login elsewhere may have raced the move: the newer session here wins, as at a login.
    if (const std::optional<ConnId> old = roster_->online(person.name); old && *old != id) {
        lobby_->endOtherLogin(*old);
    }
    roster_->setOnline(person.name, id);
    for (const std::string& asker : session.askers) {
        social_->addRequest(person.name, asker);
    }
    if (!line.empty()) {
        receive(id, line);
    }
    return true;
}

void Engine::deliverTo(const std::string& name, const std::string& line) {
    const CallScope scope(*this);
    if (const std::optional<ConnId> id = roster_->online(name)) {
        connections_->push(*id, line);
    }
}

void Engine::friendAsked(const std::string& target, const std::string& asker) {
    const CallScope scope(*this);
    if (const std::optional<ConnId> id = roster_->online(target)) {
        if (social_->addRequest(target, asker)) {
            connections_->push(*id, line::friendRequest(asker));
        }
    }
}

void Engine::endLogin(const std::string& name) {
    const CallScope scope(*this);
    if (const std::optional<ConnId> id = roster_->online(name)) {
        lobby_->endOtherLogin(*id);
    }
}

// ---------------------------------------------------------------------------------------------
// Administration and inspection
// ---------------------------------------------------------------------------------------------

std::string Engine::admin(std::string_view command) {
    const CallScope scope(*this);
    return administration_->run(command);
}

void Engine::shutdown() {
    const CallScope scope(*this);
    for (ConnId id : connections_->openIds()) {
        connections_->push(id, line::connectionEnded(net::EndKind::System));
        drop(id, true);
    }
}

const Game* Engine::game(const std::string& table) const {
    const TableSession* t = static_cast<const Lobby&>(*lobby_).findTable(table);
    return t != nullptr ? t->game() : nullptr;
}

Game* Engine::gameForTest(const std::string& table) {
    TableSession* t = lobby_->findTable(table);
    return t != nullptr ? t->game() : nullptr;
}

std::array<std::string, 4> Engine::seatNames(const std::string& table) const {
    std::array<std::string, 4> names;
    if (const TableSession* t = static_cast<const Lobby&>(*lobby_).findTable(table)) {
        for (std::size_t s = 0; s < 4; ++s) {
            if (const SeatPlayer* p = static_cast<const Roster&>(*roster_).find(t->seats()[s])) {
                names[s] = p->name;
            }
        }
    }
    return names;
}

std::vector<std::string> Engine::tableNames() const {
    std::vector<std::string> names;
    for (const auto& [name, t] : lobby_->tables()) {
        names.push_back(name);
    }
    return names;
}

bool Engine::isOnline(const std::string& name) const {
    return roster_->online(name).has_value();
}

std::vector<OnlineUser> Engine::onlineUsers() const {
    std::vector<OnlineUser> users;
    for (const auto& [name, id] : roster_->onlineNames()) {
        if (const Connection* c = static_cast<const Connections&>(*connections_).find(id)) {
            const TableSession* table = c->player.table;
            users.push_back({name, c->player.rating, table != nullptr ? table->name() : std::string()});
        }
    }
    std::sort(users.begin(), users.end(),
              [](const OnlineUser& a, const OnlineUser& b) { return a.name < b.name; });
    return users;
}

std::vector<TableSummary> Engine::tableSummaries() const {
    std::vector<TableSummary> summaries;
    for (const auto& [name, t] : lobby_->tables()) {
        const TableOptions& o = t->options();
        summaries.push_back(TableSummary{name, o.paired, o.password != "*", o.goldOnly, o.minimumPoints,
                                         t->seatedCount(), t->users().size(), t->game() != nullptr});
    }
    return summaries;
}

std::vector<OnlineUser> Engine::serviceUsers() const {
    std::vector<OnlineUser> users = onlineUsers();
    for (const RemoteUser& u : context_->cluster->remoteUsers()) {
        if (!roster_->online(u.name)) {
            users.push_back({u.name, u.rating, u.table});
        }
    }
    std::sort(users.begin(), users.end(),
              [](const OnlineUser& a, const OnlineUser& b) { return a.name < b.name; });
    return users;
}

std::vector<TableSummary> Engine::serviceTables() const {
    std::vector<TableSummary> tables = tableSummaries();
    for (const RemoteTable& t : context_->cluster->remoteTables()) {
        if (static_cast<const Lobby&>(*lobby_).findTable(t.name) == nullptr) {
            tables.push_back({t.name, t.paired, t.password, t.goldOnly, t.minimumPoints, t.seated, t.users, t.playing});
        }
    }
    std::sort(tables.begin(), tables.end(),
              [](const TableSummary& a, const TableSummary& b) { return a.name < b.name; });
    return tables;
}

bool Engine::isOnlineInService(const std::string& name) const {
    return isOnline(name) || context_->cluster->remoteUser(name) != nullptr;
}

std::size_t Engine::connectionCount() const {
    return connections_->size() + roster_->size();
}

int Engine::botRefusals() const {
    return roster_->botRefusals();
}

std::size_t Engine::pendingTimers() const {
    return context_->timers.size();
}

int Engine::passwordJobsInFlight() const {
    return lobby_->passwordJobsInFlight();
}

}  // namespace zarn::server
