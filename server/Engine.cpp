#include "server/Engine.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <type_traits>
#include <utility>
#include <variant>

#include "net/Cp1254.h"
#include "server/Ratings.h"
#include "rules/Solver.h"

namespace zarn::server {

namespace {

// Names of this prefix belong to the engine's bots; nobody can register one.
constexpr std::string_view kBotPrefix = "bot+";
constexpr int kCharacterCount = 55;
constexpr int kDefaultCharacter = 21;
constexpr std::size_t kMaxWaitingLines = 8;

std::string hexToken(const std::array<std::uint8_t, 4>& token) {
    char text[9];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x", token[0], token[1], token[2], token[3]);
    return text;
}

// Chat text travels as it came, except bytes that would break a line or the transcript.
std::string cleanChat(std::string_view text) {
    std::string clean(text);
    for (char& c : clean) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            c = '?';
        }
    }
    return clean;
}

// The server's own notices travel as chat lines from "<Sistem>" (no user can have that name: names
// are lower case), with the text as a dash line, which the transcript shows in its heading style.
std::string systemNotice(std::string_view utf8) {
    return "s <Sistem>-" + text::wire(utf8);
}

}  // namespace

Engine::Engine(EngineConfig config, AccountStore& accounts, OutputSink& sink, PasswordWork& passwords)
    : config_(config),
      accounts_(accounts),
      sink_(sink),
      passwords_(passwords),
      rng_(config.seed),
      throttle_(config.loginLimits) {}

Engine::~Engine() = default;

// ---------------------------------------------------------------------------------------------
// Plumbing
// ---------------------------------------------------------------------------------------------

Engine::Connection* Engine::find(ConnId id) {
    const auto it = connections_.find(id);
    return it == connections_.end() || it->second->closing ? nullptr : it->second.get();
}

const Engine::Connection* Engine::find(ConnId id) const {
    const auto it = connections_.find(id);
    return it == connections_.end() || it->second->closing ? nullptr : it->second.get();
}

void Engine::push(ConnId id, const std::string& line) {
    Connection* c = find(id);
    if (c == nullptr || c->away) {
        return;  // a kept seat has nobody to read its lines
    }
    if (c->bot) {
        const int before = c->brain->refusals();
        c->brain->onLine(line);
        botRefusals_ += c->brain->refusals() - before;
        scheduleBot(*c);
        return;
    }
    if (now_ < c->quietUntil) {
        if (c->held.empty()) {
            scheduleFlush(*c);
        }
        c->held.push_back(line);
        return;
    }
    sink_.send(id, line + '\n');
}

void Engine::scheduleFlush(Connection& c) {
    const ConnId id = c.id;
    schedule(c.quietUntil - now_, [this, id] {
        Connection* held = find(id);
        if (held == nullptr) {
            return;
        }
        if (now_ < held->quietUntil) {
            scheduleFlush(*held);  // a later answer made the quiet time longer
        } else {
            flushHeld(*held);
        }
    });
}

// A direct answer goes out alone: lines still held stay held until the quiet time after it ends.
void Engine::answer(Connection& c, const std::string& line) {
    sink_.send(c.id, line + '\n');
    c.quietUntil = now_ + config_.quietAfterReplyMs;
}

void Engine::flushHeld(Connection& c) {
    c.quietUntil = 0;
    if (c.held.empty()) {
        return;
    }
    std::string bytes;
    for (const std::string& line : c.held) {
        bytes += line;
        bytes += '\n';
    }
    c.held.clear();
    sink_.send(c.id, bytes);
}

void Engine::toUsers(const Table& t, const std::string& line, ConnId except) {
    const std::vector<ConnId> users = t.users;  // a bot's answer may change the table
    for (ConnId id : users) {
        if (id != except) {
            push(id, line);
        }
    }
}

void Engine::toSeated(const Table& t, const std::string& line) {
    const std::array<ConnId, 4> seats = t.seats;
    for (ConnId id : seats) {
        if (id != 0) {
            push(id, line);
        }
    }
}

void Engine::schedule(std::int64_t delayMs, std::function<void()> run) {
    timers_.push(Timer{now_ + std::max<std::int64_t>(0, delayMs), timerOrder_++, std::move(run)});
}

void Engine::runDue() {
    while (true) {
        const bool timerDue = !timers_.empty() && timers_.top().due <= now_;
        const bool clockDue = !clocks_.empty() && clocks_.begin()->first <= now_;
        if (clockDue && (!timerDue || clocks_.begin()->first < timers_.top().due)) {
            const std::string name = clocks_.begin()->second;
            clocks_.erase(clocks_.begin());
            Table& t = *tables_.at(name);  // a closed table takes its clock with it
            t.clock.due = 0;
            onClock(t);
        } else if (timerDue) {
            Timer timer = timers_.top();
            timers_.pop();
            timer.run();
        } else {
            break;
        }
    }
}

// Every entry point runs inside a CallScope. When the outermost one ends, due work runs (bots with
// no delay play on at once), and connections that were closed are forgotten only then, when no
// handler can still hold them.
class Engine::CallScope {
public:
    explicit CallScope(Engine& engine) : engine_(engine) { ++engine_.depth_; }
    ~CallScope() {
        if (--engine_.depth_ == 0) {
            ++engine_.depth_;
            engine_.runDue();
            for (ConnId id : engine_.closed_) {
                engine_.connections_.erase(id);
            }
            engine_.closed_.clear();
            --engine_.depth_;
        }
    }
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;

private:
    Engine& engine_;
};

std::optional<std::int64_t> Engine::nextDueMs() const {
    std::optional<std::int64_t> due;
    if (!timers_.empty()) {
        due = timers_.top().due;
    }
    if (!clocks_.empty() && (!due || clocks_.begin()->first < *due)) {
        due = clocks_.begin()->first;
    }
    return due;
}

void Engine::drop(ConnId id, bool closeSocket) {
    Connection* c = find(id);
    if (c == nullptr) {
        return;
    }
    if (!c->bot) {
        flushHeld(*c);
    }
    if (!c->bot && !c->away) {
        keepSeat(*c);  // a person dropping out of a running game keeps the seat for a while
    }
    if (c->table != nullptr) {
        leaveTable(*c);
    }
    if (!c->name.empty()) {
        const auto it = online_.find(c->name);
        if (it != online_.end() && it->second == id) {
            online_.erase(it);
            friendRequests_.erase(c->name);
            if (!c->bot) {
                accounts_.touchLastSeen(c->name);
            }
        }
    }
    c->closing = true;
    closed_.push_back(id);
    if (closeSocket && !c->bot) {
        sink_.close(id);
    }
}

// The command bucket: a client that sends faster than any person could is cut off.
bool Engine::allow(Connection& c) {
    const double elapsed = static_cast<double>(now_ - c.lastRefill) / 1000.0;
    c.lastRefill = now_;
    c.commandTokens =
        std::min<double>(config_.commandBurst, c.commandTokens + elapsed * config_.commandsPerSecond);
    c.chatTokens = std::min<double>(config_.chatBurst,
                                    c.chatTokens + elapsed * 1000.0 / std::max(1, config_.chatIntervalMs));
    if (c.commandTokens < 1.0) {
        return false;
    }
    c.commandTokens -= 1.0;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Entry points
// ---------------------------------------------------------------------------------------------

void Engine::connect(ConnId id, std::string_view address) {
    const CallScope scope(*this);
    if (id >= kFirstBotId || connections_.count(id) != 0) {
        return;
    }
    auto c = std::make_unique<Connection>();
    c->id = id;
    c->address = address;
    c->commandTokens = config_.commandBurst;
    c->chatTokens = config_.chatBurst;
    c->lastRefill = now_;
    connections_[id] = std::move(c);
    schedule(config_.loginTimeoutMs, [this, id] {
        Connection* late = find(id);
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
        Connection* c = find(id);
        if (c == nullptr || c->bot) {
            return bytes.size();  // gone: the rest is of no use
        }
        const std::size_t room = inputRoom(id);
        if (taken == bytes.size() || room == 0) {
            return taken;
        }
        const std::string_view slice = bytes.substr(taken, room);
        c->framer.append(slice);
        c->unread += slice.size();
        taken += slice.size();
    }
}

std::size_t Engine::inputRoom(ConnId id) const {
    const Connection* c = find(id);
    if (c == nullptr || c->bot) {
        return config_.maxPendingInput;
    }
    // Room for at least one whole line, or a connection could wait for one forever.
    const std::size_t cap = std::max(config_.maxPendingInput, config_.maxLineLength + 2);
    return c->unread < cap ? cap - c->unread : 0;
}

// Handles the complete lines in the connection's framer, unless a password check holds them.
void Engine::drainInput(ConnId id) {
    while (true) {
        Connection* c = find(id);
        if (c == nullptr || c->bot || c->stage == Connection::Stage::Verifying) {
            return;
        }
        const std::optional<std::string_view> line = c->framer.nextLine();
        if (!line) {
            if (c->framer.tail().size() > config_.maxLineLength) {
                push(id, "z 3");
                drop(id, true);
            }
            return;
        }
        c->unread -= line->size() + 1;
        const std::string text(*line);
        receive(id, text);
    }
}

void Engine::receive(ConnId id, std::string_view line) {
    const CallScope scope(*this);
    Connection* c = find(id);
    if (c == nullptr || c->bot) {
        return;
    }
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    if (line.size() > config_.maxLineLength) {
        flushHeld(*c);
        push(id, "z 3");
        drop(id, true);
        return;
    }
    if (line.empty()) {
        // An empty line is no command, but it is a line: it costs from the command bucket, and
        // before a login it breaks the rule that a login comes first.
        if (!allow(*c)) {
            push(id, "z 3");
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
        flushHeld(*c);
    }
    if (!allow(*c)) {
        push(id, "z 3");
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
    if (c->stage == Connection::Stage::In) {
        comeBack(*c);
    }
    handle(*c, line);
}

void Engine::disconnect(ConnId id) {
    const CallScope scope(*this);
    drop(id, false);
}

void Engine::tick(std::int64_t nowMs) {
    const CallScope scope(*this);
    now_ = std::max(now_, nowMs);
}

void Engine::passwordDone(std::uint64_t ticket, const PasswordResult& result) {
    const CallScope scope(*this);
    const auto it = tickets_.find(ticket);
    if (it == tickets_.end()) {
        return;
    }
    const ConnId id = it->second;
    tickets_.erase(it);
    throttle_.finished(ticket, result.ok, now_);
    Connection* c = find(id);
    if (c == nullptr || c->stage != Connection::Stage::Verifying || c->ticket != ticket) {
        return;
    }
    std::optional<Account> account;
    if (c->creating) {
        if (result.ok && accounts_.create(Account{c->name, result.hash, kStartingRating, false})) {
            account = accounts_.find(c->name);
        }
    } else if (result.ok) {
        account = accounts_.find(c->name);
    }
    if (account) {
        completeLogin(*c, *account);
    } else {
        refuseLogin(*c);
    }
    // Lines that arrived meanwhile, in order.
    std::vector<std::string> waiting = std::move(c->waiting);
    c->waiting.clear();
    for (const std::string& line : waiting) {
        Connection* again = find(id);
        if (again == nullptr) {
            break;
        }
        handle(*again, line);
    }
    if (depth_ == 1) {
        drainInput(id);  // bytes that came meanwhile (an inline check is inside a drain already)
    }
}

// ---------------------------------------------------------------------------------------------
// Commands
// ---------------------------------------------------------------------------------------------

void Engine::refuse(Connection& c, char letter) {
    switch (letter) {
        case 'a':
        case 'g':
            answer(c, "0");
            break;
        case 'l':
        case 'h':
            answer(c, "");
            break;
        case 'c':
            answer(c, "c 0");
            break;
        case 'p':
            push(c.id, "p -");
            break;
        case 'f':
            push(c.id, "f 1");
            break;
        case 'u':
            push(c.id, "u -");
            break;
        case 'o':
            push(c.id, line::tableFull(c.table != nullptr ? seatNamesOf(*c.table)
                                                          : std::array<std::string, 4>{"-", "-", "-", "-"}));
            break;
        case 's':
        case 'e':
        case 'd':
        case 'v':
            push(c.id, std::string(1, letter));
            break;
        default:
            break;
    }
}

void Engine::handle(Connection& c, std::string_view text) {
    const Command command = parseCommand(text);
    if (c.stage == Connection::Stage::Greeting) {
        if (const auto* login = std::get_if<cmd::Login>(&command)) {
            onLogin(c, *login);
        } else if (std::holds_alternative<cmd::Malformed>(command) && text[0] == 'a') {
            refuseLogin(c);
        } else {
            drop(c.id, true);  // nothing but a login before logging in
        }
        return;
    }
    std::visit(
        [&](const auto& m) {
            using T = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<T, cmd::Login>) {
                answer(c, "0");  // already logged in
            } else if constexpr (std::is_same_v<T, cmd::ListTables>) {
                onListTables(c, m);
            } else if constexpr (std::is_same_v<T, cmd::EnterTable>) {
                onEnterTable(c, m);
            } else if constexpr (std::is_same_v<T, cmd::ListFriends>) {
                onListFriends(c, m);
            } else if constexpr (std::is_same_v<T, cmd::Friend>) {
                onFriend(c, m);
            } else if constexpr (std::is_same_v<T, cmd::StandUp>) {
                onStandUp(c);
            } else if constexpr (std::is_same_v<T, cmd::Start>) {
                onStart(c, m);
            } else if constexpr (std::is_same_v<T, cmd::Chat>) {
                onChat(c, m);
            } else if constexpr (std::is_same_v<T, cmd::Character>) {
                onCharacter(c, m);
            } else if constexpr (std::is_same_v<T, cmd::ShowRack>) {
                onShowRack(c, m);
            } else if constexpr (std::is_same_v<T, cmd::Doubles>) {
                onDoubles(c);
            } else if constexpr (std::is_same_v<T, cmd::Draw> || std::is_same_v<T, cmd::Take> ||
                                 std::is_same_v<T, cmd::Discard> || std::is_same_v<T, cmd::Finish> ||
                                 std::is_same_v<T, cmd::ShowIndicator>) {
                onMove(c, command);
            } else if constexpr (std::is_same_v<T, cmd::VoteStart>) {
                onVoteStart(c, m);
            } else if constexpr (std::is_same_v<T, cmd::VoteAnswer>) {
                onVoteAnswer(c, m);
            } else if constexpr (std::is_same_v<T, cmd::Malformed>) {
                refuse(c, m.letter);
            }
            // Unknown letters get no answer: no client waits for one.
        },
        command);
}

void Engine::onLogin(Connection& c, const cmd::Login& login) {
    if (!isValidName(login.name) || !isValidDigest(login.digest) ||
        login.name.compare(0, kBotPrefix.size(), kBotPrefix) == 0) {
        refuseLogin(c);
        return;
    }
    PasswordJob job;
    const std::optional<Account> account = accounts_.find(login.name);
    if (account) {
        job.kind = PasswordJob::Kind::Verify;
        job.storedHash = account->passwordHash;
    } else if (config_.openRegistration) {
        job.kind = PasswordJob::Kind::Hash;
        job.cost = config_.hashCost;
    } else {
        refuseLogin(c);
        return;
    }
    // Hashing is bounded: a login over the bounds is refused at once rather than queued.
    if (throttle_.admit(login.name, c.address, login.digest, account.has_value(), now_) !=
        LoginThrottle::Verdict::Hash) {
        refuseLogin(c);
        return;
    }
    job.digest = login.digest;
    c.name = login.name;
    c.creating = !account.has_value();
    c.stage = Connection::Stage::Verifying;
    c.ticket = nextTicket_++;
    tickets_[c.ticket] = c.id;
    throttle_.started(c.ticket, login.name, c.address, login.digest, account.has_value());
    if (const std::optional<PasswordResult> result = passwords_.submit(c.ticket, job)) {
        passwordDone(c.ticket, *result);
    }
}

void Engine::refuseLogin(Connection& c) {
    c.stage = Connection::Stage::Greeting;
    c.name.clear();
    answer(c, "0");
    if (++c.failedLogins >= config_.maxFailedLogins) {
        drop(c.id, true);
    }
}

void Engine::completeLogin(Connection& c, const Account& account) {
    // The account's older connection ends: "z 1" tells its client why.
    const auto old = online_.find(account.name);
    if (old != online_.end() && old->second != c.id) {
        const ConnId oldId = old->second;
        push(oldId, "z 1");
        drop(oldId, true);
    }
    c.stage = Connection::Stage::In;
    c.name = account.name;
    c.rating = account.rating;
    c.gold = account.gold;
    online_[c.name] = c.id;
    accounts_.touchLastSeen(c.name);
    for (std::uint8_t& byte : c.token) {
        byte = static_cast<std::uint8_t>(rng_() & 0xFF);
    }
    answer(c, "ok " + hexToken(c.token));
}

void Engine::onListTables(Connection& c, const cmd::ListTables& list) {
    std::string reply;
    for (const auto& [name, table] : tables_) {
        const Table& t = *table;
        const int seated = static_cast<int>(
            std::count_if(t.seats.begin(), t.seats.end(), [](ConnId id) { return id != 0; }));
        const bool waiting = !t.game.has_value();
        bool listed = false;
        switch (list.kind) {
            case 1:
                listed = waiting && seated < 4;
                break;
            case 2:
                listed = waiting && seated == 3;
                break;
            case 5:
                listed = waiting && seated == 2;
                break;
            case 4:
                listed = t.goldOnly;
                break;
            default:
                listed = true;
                break;
        }
        if (listed && (!list.onlyAllowedByPoints || t.minimumPoints <= c.rating)) {
            if (!reply.empty()) {
                reply += ' ';
            }
            reply += name;
        }
    }
    answer(c, reply);
}

void Engine::onEnterTable(Connection& c, const cmd::EnterTable& enter) {
    if (!isValidName(enter.table)) {
        refuse(c, 'g');
        return;
    }
    const auto it = tables_.find(enter.table);
    Table* t = it == tables_.end() ? nullptr : it->second.get();
    if (t == c.table && t != nullptr) {
        refuse(c, 'g');
        return;
    }
    if (t != nullptr) {
        if ((t->password != "*" && enter.password != t->password) ||
            t->users.size() >= config_.maxUsersPerTable) {
            refuse(c, 'g');
            return;
        }
        if (t->goldOnly && !c.gold) {
            answer(c, "1");
            return;
        }
        if (c.rating < t->minimumPoints) {
            answer(c, "2");
            return;
        }
    } else {
        if (enter.password.empty() || tables_.size() >= config_.maxTables) {
            refuse(c, 'g');
            return;
        }
        if (c.rating < enter.minimumPoints) {
            answer(c, "2");
            return;
        }
    }
    if (c.table != nullptr) {
        leaveTable(c);
    }
    if (t == nullptr) {
        auto created = std::make_unique<Table>();
        created->name = enter.table;
        created->password = enter.password;
        created->paired = enter.pairedGame;
        created->pointsIndex = enter.startPointsIndex;
        created->showRack = enter.pairedGame && enter.showRack;  // only partners can show racks
        created->goldOnly = enter.goldOnly && c.gold;            // a member's option only
        created->minimumPoints = enter.minimumPoints;
        t = created.get();
        tables_[enter.table] = std::move(created);
    }
    joinTable(c, *t);
    std::string reply = std::string("g ") + (t->paired ? '1' : '0') + ' ' +
                        std::to_string(kStartPoints[static_cast<std::size_t>(t->pointsIndex)]);
    for (ConnId id : t->users) {
        // A person coming back is listed once: not also as the kept seat.
        if (const Connection* user = find(id); user != nullptr && !(user->away && user->name == c.name)) {
            reply += ' ' + entryOf(*user);
        }
    }
    answer(c, reply);
}

void Engine::onListFriends(Connection& c, const cmd::ListFriends& list) {
    std::string reply;
    for (const std::string& name : accounts_.friendsOf(c.name)) {
        std::string table;
        const auto it = online_.find(name);
        if (it != online_.end()) {
            if (const Connection* f = find(it->second); f != nullptr && f->table != nullptr) {
                table = f->table->name;
            }
        }
        if (list.onlyAtTables && table.empty()) {
            continue;
        }
        if (!reply.empty()) {
            reply += ' ';
        }
        reply += name + '[' + table + ']';
    }
    answer(c, reply);
}

void Engine::onFriend(Connection& c, const cmd::Friend& f) {
    const std::string answer = "f 1 " + f.name;
    switch (f.op) {
        case '+': {
            const auto target = online_.find(f.name);
            // A request goes only to someone online, who is not yet a friend; the asker hears the
            // same answer either way.
            if (f.name != c.name && target != online_.end() && !accounts_.areFriends(c.name, f.name)) {
                auto& askers = friendRequests_[f.name];
                if (askers.insert(c.name).second) {
                    push(target->second, "f 0 " + c.name);
                }
            }
            push(c.id, answer);
            break;
        }
        case 'y': {
            const auto it = friendRequests_.find(c.name);
            if (it != friendRequests_.end() && it->second.erase(f.name) != 0 && accounts_.find(f.name)) {
                accounts_.addFriendship(c.name, f.name);
            }
            push(c.id, answer);
            break;
        }
        case 'n': {
            const auto it = friendRequests_.find(c.name);
            if (it != friendRequests_.end()) {
                it->second.erase(f.name);
            }
            push(c.id, answer);
            break;
        }
        default:  // '-'
            accounts_.removeFriendship(c.name, f.name);
            push(c.id, answer);
            break;
    }
}

void Engine::onStandUp(Connection& c) {
    if (c.table == nullptr) {
        answer(c, "c 0");
        return;
    }
    leaveTable(c);
    answer(c, "c 1");
}

void Engine::onStart(Connection& c, const cmd::Start& start) {
    // The token moves on by the shared addends with every start; only the next one is accepted.
    std::array<std::uint8_t, 4> expected{};
    for (std::size_t k = 0; k < 4; ++k) {
        expected[k] = static_cast<std::uint8_t>(c.token[k] + config_.tokenAddends[k]);
    }
    if (start.token != expected) {
        refuse(c, 'o');
        return;
    }
    c.token = expected;
    Table* t = c.table;
    if (t != nullptr && c.seat < 0 && t->game && reclaimSeat(c, *t)) {
        return;
    }
    if (t == nullptr || c.seat >= 0 || t->game.has_value()) {
        refuse(c, 'o');
        return;
    }
    const auto free = std::find(t->seats.begin(), t->seats.end(), ConnId{0});
    if (free == t->seats.end()) {
        refuse(c, 'o');
        return;
    }
    c.character =
        start.character >= 0 && start.character < kCharacterCount ? start.character : kDefaultCharacter;
    seat(c, *t, static_cast<int>(free - t->seats.begin()));
    if (std::count(t->seats.begin(), t->seats.end(), ConnId{0}) == 0) {
        startGame(*t);
    } else {
        scheduleBotFill(*t);
    }
}

void Engine::onChat(Connection& c, const cmd::Chat& chat) {
    if (c.chatTokens < 1.0) {
        push(c.id, "s");  // over the chat limit: dropped, the client is released
        return;
    }
    c.chatTokens -= 1.0;
    const std::string text = cleanChat(chat.text);
    const std::string out = line::chat(c.name, text);
    // "name: message" naming a user is private: it goes to the sender and that user only, at this
    // table or wherever the user is online; to a user who is not online it goes nowhere, and the
    // sender alone is told so. It never reaches the table as public chat.
    const std::size_t colon = text.find(": ");
    if (colon != std::string::npos && colon > 0 && isValidName(std::string_view(text).substr(0, colon))) {
        const std::string recipient = text.substr(0, colon);
        ConnId to = 0;
        if (c.table != nullptr) {
            for (ConnId id : c.table->users) {
                const Connection* user = find(id);
                if (user != nullptr && !user->away && user->name == recipient) {
                    to = id;
                }
            }
        }
        if (const auto online = online_.find(recipient); to == 0 && online != online_.end()) {
            to = online->second;
        }
        if (to != 0) {
            push(c.id, out);
            if (to != c.id) {
                push(to, out);
            }
            return;
        }
        if (recipient.compare(0, kBotPrefix.size(), kBotPrefix) == 0 || accounts_.find(recipient)) {
            push(c.id, systemNotice(recipient + " şu anda bağlı değil; özel mesajınız iletilmedi."));
            return;
        }
    }
    if (c.table == nullptr) {
        push(c.id, out);
        return;
    }
    toUsers(*c.table, out);
}

void Engine::onCharacter(Connection& c, const cmd::Character& character) {
    if (character.number < 0 || character.number >= kCharacterCount) {
        refuse(c, 'v');
        return;
    }
    c.character = character.number;
    const std::string out = "v " + c.name + ' ' + std::to_string(character.number);
    if (c.table == nullptr) {
        push(c.id, out);
    } else {
        toUsers(*c.table, out);
    }
}

void Engine::onShowRack(Connection& c, const cmd::ShowRack& show) {
    Table* t = c.table;
    if (t == nullptr || c.seat < 0 || !t->game || !t->game->handRunning() || !t->paired || !t->showRack ||
        !t->game->holdsExactly(c.seat, show.rack)) {
        refuse(c, 'e');
        return;
    }
    std::int64_t& last = t->lastRackShow[static_cast<std::size_t>(c.seat)];
    if (last != 0 && now_ - last < config_.rackShowIntervalMs) {
        refuse(c, 'e');
        return;
    }
    last = now_;
    const ConnId partner = t->seats[static_cast<std::size_t>(Game::partnerOf(c.seat))];
    push(partner, "e " + net::formatRackString(show.rack));
    push(c.id, "e");
}

void Engine::onDoubles(Connection& c) {
    Table* t = c.table;
    if (t == nullptr || c.seat < 0 || !t->game || !t->game->chooseDoubles(c.seat)) {
        refuse(c, 'd');
        return;
    }
    toSeated(*t, "d " + c.name);
}

void Engine::onMove(Connection& c, const Command& move) {
    Table* t = c.table;
    if (t == nullptr || c.seat < 0 || !t->game || !t->game->handRunning()) {
        refuse(c, 'p');
        return;
    }
    Game& game = *t->game;
    const int s = c.seat;
    if (std::holds_alternative<cmd::Draw>(move)) {
        const Game::DrawResult drawn = game.draw(s);
        if (!drawn.accepted) {
            refuse(c, 'p');
            return;
        }
        if (!drawn.tile) {
            // The centre ran out: nobody gets the tile, and the hand is dealt again, started by
            // the player who found the centre empty.
            noteOwnMove(*t, c);
            toSeated(*t, line::move(std::nullopt, '1'));
            game.deal(rng_, s);
            sendDeal(*t);
            armTurn(*t);
            return;
        }
        noteOwnMove(*t, c);
        for (ConnId id : t->seats) {
            push(id, line::move(id == c.id ? drawn.tile : std::nullopt, '1'));
        }
        return;
    }
    if (const auto* take = std::get_if<cmd::Take>(&move)) {
        if (!game.take(s, take->tile)) {
            refuse(c, 'p');
            return;
        }
        noteOwnMove(*t, c);
        toSeated(*t, line::move(take->tile, '2'));
        return;
    }
    if (const auto* discard = std::get_if<cmd::Discard>(&move)) {
        if (!game.discard(s, discard->tile)) {
            refuse(c, 'p');
            return;
        }
        noteOwnMove(*t, c);
        toSeated(*t, line::move(discard->tile, '3'));
        armTurn(*t);
        return;
    }
    if (const auto* show = std::get_if<cmd::ShowIndicator>(&move)) {
        if (!game.showIndicator(s, show->tile)) {
            refuse(c, 'p');
            return;
        }
        toSeated(*t, line::move(show->tile, '5'));
        if (game.over()) {
            sendScores(*t);
            endGame(*t, true);
        }
        return;
    }
    const auto& finish = std::get<cmd::Finish>(move);
    const std::optional<table::FinishResult> finished = game.finish(s, finish.tile, finish.rack, finish.slot);
    if (!finished) {
        refuse(c, 'p');
        return;
    }
    if (!c.bot) {
        accounts_.recordFinish(c.name, finished->kind == table::FinishKind::Pairs ? FinishCategory::Pairs
                                       : finished->finishedWithOkey               ? FinishCategory::Okey
                                                                                  : FinishCategory::Normal);
    }
    noteOwnMove(*t, c);
    toSeated(*t, line::finish(finish.tile, finish.rack, finish.slot));
    sendScores(*t);
    if (game.over()) {
        endGame(*t, true);
        return;
    }
    game.deal(rng_, s);
    sendDeal(*t);
    armTurn(*t);
}

void Engine::onVoteStart(Connection& c, const cmd::VoteStart& start) {
    Table* t = c.table;
    if (t == nullptr || c.seat < 0 || !t->game) {
        refuse(c, 'u');
        return;
    }
    if (t->vote || (t->voted && now_ - t->lastVoteAt < config_.voteIntervalMs)) {
        push(c.id, "u 2");
        return;
    }
    Vote vote;
    vote.kind = start.kind;
    if (start.kind == '0') {
        for (int s = 0; s < 4; ++s) {
            const Connection* seated = find(t->seats[static_cast<std::size_t>(s)]);
            if (seated != nullptr && seated->name == start.name) {
                vote.targetSeat = s;
            }
        }
        if (vote.targetSeat < 0 || vote.targetSeat == c.seat) {
            refuse(c, 'u');
            return;
        }
        vote.target = start.name;
    } else if (start.kind == '2' && !t->paired) {
        refuse(c, 'u');  // partners exist only in a paired game
        return;
    }
    for (int s = 0; s < 4; ++s) {
        const Connection* seated = find(t->seats[static_cast<std::size_t>(s)]);
        if (seated != nullptr && !seated->bot && !seated->away && s != vote.targetSeat) {
            vote.eligible.insert(seated->id);
        }
    }
    vote.yes.insert(c.id);
    vote.serial = ++voteSerial_;
    t->voted = true;
    t->lastVoteAt = now_;
    const std::string question = start.kind == '0'
                                     ? "u a " + vote.target
                                     : (start.kind == '1' ? std::string("u b") : std::string("u c"));
    const std::uint64_t serial = vote.serial;
    const std::set<ConnId> eligible = vote.eligible;
    t->vote = std::move(vote);
    push(c.id, "u 3");
    for (ConnId id : eligible) {
        if (id != c.id) {
            push(id, question);
        }
    }
    const std::string tableName = t->name;
    schedule(config_.voteTimeoutMs, [this, tableName, serial] {
        const auto it = tables_.find(tableName);
        if (it != tables_.end() && it->second->vote && it->second->vote->serial == serial) {
            it->second->vote.reset();  // unanswered questions count as no
        }
    });
    decideVote(*t);
}

void Engine::onVoteAnswer(Connection& c, const cmd::VoteAnswer& answer) {
    Table* t = c.table;
    if (t == nullptr || !t->vote || t->vote->eligible.count(c.id) == 0 || t->vote->yes.count(c.id) != 0 ||
        t->vote->no.count(c.id) != 0) {
        refuse(c, 'u');
        return;
    }
    (answer.yes ? t->vote->yes : t->vote->no).insert(c.id);
    push(c.id, "u 3");
    decideVote(*t);
}

// A vote passes with more than half of the seated people who may vote (the player to be expelled
// and bots do not), and never on one voice while another person sits at the table: so two people
// with two bots cannot expel one another. It fails as soon as it can no longer pass.
void Engine::decideVote(Table& t) {
    if (!t.vote || !t.game) {
        return;
    }
    const Vote& vote = *t.vote;
    const auto voters = static_cast<int>(vote.eligible.size());
    const auto yes = static_cast<int>(vote.yes.size());
    const auto no = static_cast<int>(vote.no.size());
    const auto people = static_cast<int>(std::count_if(t.seats.begin(), t.seats.end(), [this](ConnId id) {
        const Connection* seated = find(id);
        return seated != nullptr && !seated->bot && !seated->away;
    }));
    const int needed = std::max(voters / 2 + 1, people >= 2 ? 2 : 1);
    if (voters - no < needed) {
        t.vote.reset();
        return;
    }
    if (yes < needed) {
        return;
    }
    const Vote passed = vote;
    t.vote.reset();
    if (passed.kind == '0') {
        // The expelled player's points are shared out: that player ends the game with none. Only
        // the expulsion of a person that a second person approved is rated: expelling a bot, or a
        // vote carried by one voice, changes nobody's rating.
        const Connection* target = find(t.seats[static_cast<std::size_t>(passed.targetSeat)]);
        const bool rated = target != nullptr && !target->bot && yes >= 2;
        t.game->scores()[static_cast<std::size_t>(passed.targetSeat)] = 0;
        toSeated(t, "u 4");
        endGame(t, rated);
    } else if (passed.kind == '1') {
        toSeated(t, "u 6");
        endGame(t, false);
    } else {
        // Partners change places: the players of seats 2 and 3 swap, and the game starts again.
        std::swap(t.seats[1], t.seats[2]);
        toSeated(t, "u 5");
        for (int s : {1, 2}) {
            if (Connection* moved = find(t.seats[static_cast<std::size_t>(s)])) {
                moved->seat = s;
                moved->viewShift = 0;
                push(moved->id, line::seat(s + 1, t.paired, t.pointsIndex, t.showRack));
            }
        }
        startGame(t);
    }
}

// ---------------------------------------------------------------------------------------------
// Tables and games
// ---------------------------------------------------------------------------------------------

std::string Engine::entryOf(const Connection& c) const {
    return line::entry(c.name, c.rating);
}

std::array<std::string, 4> Engine::seatNamesOf(const Table& t) const {
    std::array<std::string, 4> names;
    for (std::size_t s = 0; s < 4; ++s) {
        const Connection* c = find(t.seats[s]);
        names[s] = c != nullptr ? c->name : "-";
    }
    return names;
}

void Engine::joinTable(Connection& c, Table& t) {
    // A person coming back to a kept seat is on the others' user lists already.
    const bool listed = std::any_of(t.users.begin(), t.users.end(), [&](ConnId id) {
        const Connection* user = find(id);
        return user != nullptr && user->away && user->name == c.name;
    });
    if (!listed) {
        toUsers(t, "g " + entryOf(c));
    }
    t.users.push_back(c.id);
    c.table = &t;
    c.seat = -1;
}

void Engine::leaveTable(Connection& c) {
    Table* t = c.table;
    if (t == nullptr) {
        return;
    }
    const std::string tableName = t->name;
    t->users.erase(std::remove(t->users.begin(), t->users.end(), c.id), t->users.end());
    c.table = nullptr;
    const int s = c.seat;
    c.seat = -1;
    c.viewShift = 0;
    if (s >= 0) {
        vacateSeat(*t, s);  // may end the game, and with it the table
    }
    const auto it = tables_.find(tableName);
    if (it == tables_.end()) {
        return;
    }
    t = it->second.get();
    if (t->vote) {
        t->vote->eligible.erase(c.id);
        t->vote->yes.erase(c.id);
        t->vote->no.erase(c.id);
        decideVote(*t);
    }
    toUsers(*t, "c " + c.name);
    const bool anyPerson = std::any_of(t->users.begin(), t->users.end(), [this](ConnId id) {
        const Connection* user = find(id);
        return user != nullptr && !user->bot;
    });
    if (!anyPerson) {
        closeTable(*t);
    }
}

void Engine::closeTable(Table& t) {
    setClock(t, 0);
    const std::vector<ConnId> users = t.users;
    for (ConnId id : users) {
        if (Connection* user = find(id)) {
            user->table = nullptr;
            user->seat = -1;
            if (user->bot) {
                drop(id, false);
            }
        }
    }
    tables_.erase(t.name);
}

void Engine::seat(Connection& c, Table& t, int s) {
    t.seats[static_cast<std::size_t>(s)] = c.id;
    c.seat = s;
    push(c.id, line::seat(s + 1, t.paired, t.pointsIndex, t.showRack));
}

bool Engine::hasSeatedPerson(const Table& t) const {
    return std::any_of(t.seats.begin(), t.seats.end(), [this](ConnId id) {
        const Connection* c = find(id);
        return c != nullptr && !c->bot;
    });
}

void Engine::scheduleBotFill(Table& t) {
    if (config_.botFillDelayMs < 0 || t.botFillPending || t.game || !hasSeatedPerson(t)) {
        return;
    }
    t.botFillPending = true;
    const std::string name = t.name;
    schedule(config_.botFillDelayMs, [this, name] {
        const auto it = tables_.find(name);
        if (it != tables_.end()) {
            it->second->botFillPending = false;
            fillWithBots(*it->second);
        }
    });
}

void Engine::fillWithBots(Table& t) {
    if (t.game || !hasSeatedPerson(t)) {
        return;
    }
    for (int s = 0; s < 4; ++s) {
        if (t.seats[static_cast<std::size_t>(s)] == 0) {
            const ConnId id = createBot(t);
            seat(*find(id), t, s);
        }
    }
    startGame(t);
}

ConnId Engine::createBot(Table& t) {
    auto bot = std::make_unique<Connection>();
    const ConnId id = nextBotId_++;
    bot->id = id;
    bot->bot = true;
    bot->stage = Connection::Stage::In;
    bot->name = std::string(kBotPrefix) + std::to_string(++botCounter_);
    bot->character = static_cast<int>(rng_() % kCharacterCount);
    bot->brain = std::make_unique<BotBrain>();
    Connection& c = *bot;
    connections_[id] = std::move(bot);
    joinTable(c, t);
    return id;
}

void Engine::startGame(Table& t) {
    std::array<std::string, 4> names;
    std::array<int, 4> ratings{};
    std::array<int, 4> characters{};
    for (std::size_t s = 0; s < 4; ++s) {
        const Connection* c = find(t.seats[s]);
        names[s] = c->name;
        ratings[s] = c->rating;
        characters[s] = c->character;
    }
    t.game.emplace(t.paired, kStartPoints[static_cast<std::size_t>(t.pointsIndex)]);
    t.vote.reset();
    t.lastRackShow.fill(0);
    t.timeouts.fill(0);
    t.standIn.fill(false);
    for (ConnId id : t.seats) {
        // A client that came back sees the seats turned; a new game counts them as they are.
        if (Connection* c = find(id); c != nullptr && c->viewShift != 0) {
            c->viewShift = 0;
            push(id, line::seat(c->seat + 1, t.paired, t.pointsIndex, t.showRack));
        }
    }
    toSeated(t, line::gameStart(names, ratings, characters));
    t.game->start(rng_);
    sendDeal(t);
    armTurn(t);
}

void Engine::sendDeal(Table& t) {
    t.firstTurn.fill(true);
    for (int s = 0; s < 4; ++s) {
        push(t.seats[static_cast<std::size_t>(s)], line::deal(t.game->indicator(), t.game->rack(s).tiles()));
    }
}

// A new turn. A person's turn gets the table's one clock (bots are woken by the lines they receive).
void Engine::armTurn(Table& t) {
    ++t.turnSerial;
    armClock(t);
}

void Engine::armClock(Table& t) {
    t.clock = Table::Clock{-1, 0, 0, false, t.clock.due};
    setClock(t, 0);
    if (!t.game || !t.game->handRunning()) {
        return;
    }
    const int s = t.game->turn();
    const Connection* player = find(t.seats[static_cast<std::size_t>(s)]);
    if (player == nullptr || player->bot) {
        return;
    }
    t.clock.seat = s;
    if (t.standIn[static_cast<std::size_t>(s)]) {
        // The person is away: the server plays the turn after a bot's thinking time.
        t.clock.standIn = true;
        setClock(t, now_ + thinkingTime());
        return;
    }
    if (config_.turnTimeoutMs <= 0) {
        return;
    }
    // Each player's first turn of a hand is longer: the others are still reading the finished hand.
    const bool first = std::exchange(t.firstTurn[static_cast<std::size_t>(s)], false);
    const std::int64_t limit = config_.turnTimeoutMs + (first ? std::max(0, config_.firstTurnExtraMs) : 0);
    t.clock.deadline = now_ + limit;
    const std::int64_t lead = std::min<std::int64_t>(config_.turnWarningMs, limit / 2);
    t.clock.warnAt = lead > 0 ? t.clock.deadline - lead : 0;
    setClock(t, t.clock.warnAt != 0 ? t.clock.warnAt : t.clock.deadline);
}

// Moves the table's one entry in clocks_ (0: none).
void Engine::setClock(Table& t, std::int64_t due) {
    if (t.clock.due != 0) {
        clocks_.erase({t.clock.due, t.name});
    }
    t.clock.due = due;
    if (due != 0) {
        clocks_.emplace(due, t.name);
    }
}

// The table's clock is due: the warning, the time-out, or a turn the server plays for an absent person.
void Engine::onClock(Table& t) {
    const int s = t.clock.seat;
    if (s < 0 || !t.game || !t.game->handRunning() || t.game->turn() != s) {
        return;
    }
    const Connection* person = find(t.seats[static_cast<std::size_t>(s)]);
    if (person == nullptr || person->bot) {
        return;
    }
    if (t.clock.standIn) {
        playFor(t, s);
        return;
    }
    if (t.clock.warnAt != 0 && now_ < t.clock.deadline) {
        t.clock.warnAt = 0;
        const std::int64_t seconds = (t.clock.deadline - now_ + 999) / 1000;
        push(person->id, systemNotice("Sıra sizde: " + std::to_string(seconds) +
                                      " saniye içinde oynamazsanız bu hamlenizi sistem yapacak."));
        setClock(t, t.clock.deadline);
        return;
    }
    int& timeouts = t.timeouts[static_cast<std::size_t>(s)];
    if (++timeouts >= config_.timeoutsBeforeStandIn) {
        t.standIn[static_cast<std::size_t>(s)] = true;
        push(person->id, systemNotice("Üst üste " + std::to_string(timeouts) +
                                      " kez süreniz doldu; dönene kadar yerinize sistem oynayacak. "
                                      "Döndüğünüzde bir şey yazmanız yeter."));
    }
    playFor(t, s);
}

// Plays the turn of a person: a draw from the centre unless the rack is full already, then the
// discard a bot would make. Everyone sees the same lines as if the person had sent the moves.
void Engine::playFor(Table& t, int s) {
    Connection* person = find(t.seats[static_cast<std::size_t>(s)]);
    if (person == nullptr || !t.game) {
        return;
    }
    const std::uint64_t serial = t.turnSerial;
    playingFor_ = true;
    if (!t.game->mustDiscard()) {
        onMove(*person, Command{cmd::Draw{}});
    }
    // A draw that found the centre empty has dealt the hand again: this turn is over.
    if (t.turnSerial == serial && t.game && t.game->handRunning() && t.game->turn() == s &&
        t.game->mustDiscard()) {
        const Game& game = *t.game;
        const net::WireTile tile =
            BotBrain::leastUseful(game.rack(s), okeyFor(game.indicator()), game.doubles(s));
        onMove(*person, Command{cmd::Discard{tile}});
    }
    playingFor_ = false;
    if (t.turnSerial == serial && t.game) {
        armClock(t);  // the turn did not pass (never seen): the clock runs again rather than stop
    }
}

// A move the person made: the run of time-outs is over.
void Engine::noteOwnMove(Table& t, const Connection& c) {
    if (!playingFor_ && !c.bot && c.seat >= 0) {
        t.timeouts[static_cast<std::size_t>(c.seat)] = 0;
    }
}

// Any command from a person the server plays for gives the seat back. One more time-out, though,
// and the server plays it again.
void Engine::comeBack(Connection& c) {
    Table* t = c.table;
    if (t == nullptr || c.seat < 0 || !t->standIn[static_cast<std::size_t>(c.seat)]) {
        return;
    }
    t->standIn[static_cast<std::size_t>(c.seat)] = false;
    t->timeouts[static_cast<std::size_t>(c.seat)] = std::max(0, config_.timeoutsBeforeStandIn - 1);
    if (t->clock.seat == c.seat && t->clock.standIn) {
        armClock(*t);
    }
}

// A person whose connection drops during a running game keeps the seat: a stand-in that carries
// the person's name takes the seat and the table's user list, the server plays its turns (as for a
// person who timed out again and again), and nobody at the table is told anything. The person takes
// the seat back with "Başlat" (reclaimSeat); after config_.seatKeptMs the stand-in leaves as the
// person would have, and a bot plays on.
bool Engine::keepSeat(Connection& c) {
    Table* t = c.table;
    if (t == nullptr || c.seat < 0 || !t->game || config_.botFillDelayMs < 0 || config_.seatKeptMs <= 0) {
        return false;
    }
    const int s = c.seat;
    auto kept = std::make_unique<Connection>();
    const ConnId id = nextBotId_++;
    kept->id = id;
    kept->away = true;
    kept->stage = Connection::Stage::In;
    kept->name = c.name;
    kept->rating = c.rating;
    kept->gold = c.gold;
    kept->character = c.character;
    kept->table = t;
    kept->seat = s;
    connections_[id] = std::move(kept);
    t->seats[static_cast<std::size_t>(s)] = id;
    std::replace(t->users.begin(), t->users.end(), c.id, id);
    c.table = nullptr;
    c.seat = -1;
    if (t->vote) {
        t->vote->eligible.erase(c.id);
        t->vote->yes.erase(c.id);
        t->vote->no.erase(c.id);
    }
    t->standIn[static_cast<std::size_t>(s)] = true;
    if (t->clock.seat == s) {
        armClock(*t);  // the person's running turn is played after a bot's thinking time
    }
    if (t->vote) {
        decideVote(*t);
    }
    schedule(config_.seatKeptMs, [this, id] {
        if (find(id) != nullptr) {
            drop(id, false);  // not back in time: the seat goes as if the person had left
        }
    });
    return true;
}

// "Başlat" from a person whose seat at this running game is kept: the seat is theirs again.
bool Engine::reclaimSeat(Connection& c, Table& t) {
    int s = -1;
    for (int k = 0; k < 4; ++k) {
        const Connection* kept = find(t.seats[static_cast<std::size_t>(k)]);
        if (kept != nullptr && kept->away && kept->name == c.name) {
            s = k;
        }
    }
    if (s < 0) {
        return false;
    }
    Connection& kept = *find(t.seats[static_cast<std::size_t>(s)]);
    c.character = kept.character;  // the picture the others see
    t.seats[static_cast<std::size_t>(s)] = c.id;
    c.seat = s;
    t.users.erase(std::remove(t.users.begin(), t.users.end(), kept.id), t.users.end());
    kept.table = nullptr;
    kept.seat = -1;
    kept.closing = true;
    closed_.push_back(kept.id);
    t.standIn[static_cast<std::size_t>(s)] = false;
    t.timeouts[static_cast<std::size_t>(s)] = 0;
    sendHandInProgress(c, t);
    if (t.clock.seat == s) {
        armClock(t);  // the person's own turn, with the clock
    }
    return true;
}

// Brings a client that came back up to the game in progress with lines it already applies: its
// seat, the game start, the scores, a deal of its current rack, and the moves that put the turn,
// the turn phase and the centre count where they are. A game start gives the turn to seat 1's
// player and a deal leaves 48 in the centre, so the seats are shown turned (viewShift): the
// player to move is this client's seat 1, or, when the client is to move, its left neighbour,
// whose discard then passes the turn to it. Later score lines to it are turned the same way.
void Engine::sendHandInProgress(Connection& c, const Table& t) {
    const Game& game = *t.game;
    const int u = c.seat;
    const int turn = game.turn();
    const int left = Game::leftOf(u);
    std::vector<net::WireTile> dealt = game.rack(u).tiles();
    const int drawn = kCentreAtDeal - static_cast<int>(game.centre().size());
    std::optional<net::WireTile> passed;  // the left neighbour's discard that gives the client the turn
    std::optional<net::WireTile> last;    // the client's own 15th tile, as the answer to its draw
    int draws = drawn;                    // centre draws of the player to move
    int shift = turn;
    if (turn == u && (!game.mustDiscard() || drawn > 0)) {
        shift = left;
        const std::vector<net::WireTile>& pile = game.pile(left);
        if (!pile.empty()) {
            passed = pile.back();
        } else {
            // The left pile is empty only when the client took its last tile: a tile of a face
            // the client holds none of stands in for it (buried by the next discard there).
            for (int face = 0; face < 52 && !passed; ++face) {
                const net::WireTile tile{face / 4 + 1, face % 4 + 1};
                if (std::find(dealt.begin(), dealt.end(), tile) == dealt.end() && tile != game.indicator()) {
                    passed = tile;
                }
            }
        }
        if (game.mustDiscard()) {
            last = dealt.back();
            dealt.pop_back();
            --draws;
        }
    }
    c.viewShift = shift;
    const auto shown = [shift](int k) { return static_cast<std::size_t>((k + shift) % 4); };
    std::array<std::string, 4> names;
    std::array<int, 4> ratings{};
    std::array<int, 4> characters{};
    for (int k = 0; k < 4; ++k) {
        const Connection* p = find(t.seats[shown(k)]);
        names[static_cast<std::size_t>(k)] = p != nullptr ? p->name : "-";
        ratings[static_cast<std::size_t>(k)] = p != nullptr ? p->rating : kStartingRating;
        characters[static_cast<std::size_t>(k)] = p != nullptr ? p->character : kDefaultCharacter;
    }
    push(c.id, line::seat((u - shift + 4) % 4 + 1, t.paired, t.pointsIndex, t.showRack));
    push(c.id, line::gameStart(names, ratings, characters));
    push(c.id, scoresLine(c, t));
    if (!game.handRunning()) {
        return;
    }
    push(c.id, line::deal(game.indicator(), dealt));
    for (int k = 0; k < draws; ++k) {
        push(c.id, line::move(std::nullopt, '1'));
    }
    if (passed) {
        push(c.id, line::move(passed, '3'));
    }
    if (last) {
        push(c.id, line::move(last, '1'));
    }
}

// The scores line for one client, in the order that client counts the seats.
std::string Engine::scoresLine(const Connection& c, const Table& t) const {
    const std::array<int, 4>& scores = t.game->scores();
    std::array<int, 4> shown{};
    for (std::size_t k = 0; k < 4; ++k) {
        shown[k] = scores[(k + static_cast<std::size_t>(c.viewShift)) % 4];
    }
    return line::scores(shown);
}

void Engine::sendScores(const Table& t) {
    const std::array<ConnId, 4> seats = t.seats;
    for (ConnId id : seats) {
        if (const Connection* c = find(id)) {
            push(id, scoresLine(*c, t));
        }
    }
}

void Engine::endGame(Table& t, bool rated) {
    if (rated && t.game) {
        std::array<int, 4> ratings{};
        for (std::size_t s = 0; s < 4; ++s) {
            const Connection* c = find(t.seats[s]);
            ratings[s] = c != nullptr ? c->rating : kStartingRating;
        }
        const std::array<int, 4> updated = rateGame(ratings, t.game->scores(), t.paired);
        std::vector<std::pair<std::string, int>> changes;
        for (std::size_t s = 0; s < 4; ++s) {
            Connection* c = find(t.seats[s]);
            if (c != nullptr && !c->bot && updated[s] != c->rating) {
                c->rating = updated[s];
                changes.emplace_back(c->name, c->rating);
            }
        }
        // Games, wins and the rating chart of every person at the table (the web site's profiles).
        const std::array<int, 4>& scores = t.game->scores();
        const int best = *std::max_element(scores.begin(), scores.end());
        std::vector<GameResult> results;
        for (std::size_t s = 0; s < 4; ++s) {
            const Connection* c = find(t.seats[s]);
            if (c != nullptr && !c->bot) {
                results.push_back({c->name, updated[s], scores[s] == best});
            }
        }
        accounts_.recordGame(results);
        if (!changes.empty()) {
            accounts_.setRatings(changes);
            for (const auto& [name, rating] : changes) {
                toUsers(t, "j " + name + ' ' + std::to_string(rating));
            }
        }
    }
    t.game.reset();
    t.vote.reset();
    ++t.turnSerial;
    armClock(t);  // no game: the clock stops
    const std::array<ConnId, 4> seats = t.seats;
    t.seats.fill(0);
    for (ConnId id : seats) {
        Connection* c = find(id);
        if (c == nullptr) {
            continue;
        }
        c->seat = -1;
        c->viewShift = 0;
        if (c->bot || c->away) {
            leaveTable(*c);  // may close the table: nothing touches `t` after this loop
            drop(id, false);
        }
    }
}

// A person left a seat. Before the game that only frees it; during the game a bot plays on in
// that seat when bots are enabled, else the game is over for everyone.
void Engine::vacateSeat(Table& t, int s) {
    t.seats[static_cast<std::size_t>(s)] = 0;
    t.lastRackShow[static_cast<std::size_t>(s)] = 0;
    t.timeouts[static_cast<std::size_t>(s)] = 0;
    t.standIn[static_cast<std::size_t>(s)] = false;
    if (t.clock.seat == s) {
        armClock(t);  // a bot takes the turn below; no clock for it
    }
    if (!t.game) {
        return;
    }
    if (config_.botFillDelayMs < 0 || !hasSeatedPerson(t)) {
        if (hasSeatedPerson(t)) {
            toSeated(t, "u 6");
        }
        endGame(t, false);
        return;
    }
    const ConnId id = createBot(t);
    Connection& bot = *find(id);
    t.seats[static_cast<std::size_t>(s)] = id;
    bot.seat = s;
    const Game& game = *t.game;
    BotBrain::Snapshot snapshot;
    snapshot.seat = s + 1;
    snapshot.pairedGame = t.paired;
    snapshot.hand = game.rack(s).tiles();
    snapshot.indicator = game.indicator();
    for (std::size_t p = 0; p < 4; ++p) {
        snapshot.piles[p] = game.pile(static_cast<int>(p));
    }
    snapshot.turnSeat = game.turn() + 1;
    snapshot.centreCount = static_cast<int>(game.centre().size());
    snapshot.mayShowIndicator = game.mayShowIndicator(s);
    snapshot.doubles = game.doubles(s);
    bot.brain->adopt(snapshot);
    if (t.vote) {
        decideVote(t);
    }
    scheduleBot(bot);
}

// A bot's time for one command: between half and one and a half times the configured delay.
std::int64_t Engine::thinkingTime() {
    if (config_.botMoveDelayMs <= 0) {
        return 0;
    }
    return config_.botMoveDelayMs / 2 +
           static_cast<std::int64_t>(rng_() % static_cast<std::uint64_t>(config_.botMoveDelayMs));
}

void Engine::scheduleBot(Connection& c) {
    if (c.botScheduled || !c.brain->wantsToAct() || c.brain->refusals() > 20) {
        return;
    }
    c.botScheduled = true;
    const ConnId id = c.id;
    schedule(thinkingTime(), [this, id] {
        Connection* bot = find(id);
        if (bot == nullptr) {
            return;
        }
        bot->botScheduled = false;
        if (const std::optional<std::string> command = bot->brain->nextCommand()) {
            handle(*bot, *command);
        }
        if (Connection* again = find(id)) {
            scheduleBot(*again);
        }
    });
}

// ---------------------------------------------------------------------------------------------
// Administration and inspection
// ---------------------------------------------------------------------------------------------

std::string Engine::admin(std::string_view command) {
    const CallScope scope(*this);
    std::istringstream in{std::string(command)};
    std::string verb, name, value;
    in >> verb >> name >> value;
    std::string reply;
    if (verb == "kick") {
        const auto it = online_.find(name);
        if (it == online_.end()) {
            reply = "not online: " + name;
        } else {
            push(it->second, "z 2");
            drop(it->second, true);
            reply = "kicked " + name;
        }
    } else if (verb == "gold" && (value == "on" || value == "off")) {
        const bool gold = value == "on";
        if (accounts_.setGold(name, gold)) {
            const auto it = online_.find(name);
            if (it != online_.end()) {
                find(it->second)->gold = gold;
            }
            reply = name + " gold " + value;
        } else {
            reply = "no such user: " + name;
        }
    } else if (verb == "list") {
        reply = std::to_string(online_.size()) + " online, " + std::to_string(tables_.size()) + " tables";
        for (const auto& [tableName, t] : tables_) {
            reply += "\n  " + tableName + (t->game ? " (playing)" : "") + ':';
            for (ConnId id : t->users) {
                if (const Connection* c = find(id)) {
                    reply += ' ' + c->name;
                }
            }
        }
    } else {
        reply = "commands: kick <name> | gold <name> on|off | list";
    }
    return reply;
}

void Engine::shutdown() {
    const CallScope scope(*this);
    std::vector<ConnId> ids;
    for (const auto& [id, c] : connections_) {
        if (!c->bot && !c->away && !c->closing) {
            ids.push_back(id);
        }
    }
    for (ConnId id : ids) {
        push(id, "z 3");
        drop(id, true);
    }
}

const Game* Engine::game(const std::string& table) const {
    const auto it = tables_.find(table);
    return it == tables_.end() || !it->second->game ? nullptr : &*it->second->game;
}

Game* Engine::gameForTest(const std::string& table) {
    const auto it = tables_.find(table);
    return it == tables_.end() || !it->second->game ? nullptr : &*it->second->game;
}

std::array<std::string, 4> Engine::seatNames(const std::string& table) const {
    std::array<std::string, 4> names;
    const auto it = tables_.find(table);
    if (it != tables_.end()) {
        for (std::size_t s = 0; s < 4; ++s) {
            if (const Connection* c = find(it->second->seats[s])) {
                names[s] = c->name;
            }
        }
    }
    return names;
}

std::vector<std::string> Engine::tableNames() const {
    std::vector<std::string> names;
    for (const auto& [name, t] : tables_) {
        names.push_back(name);
    }
    return names;
}

bool Engine::isOnline(const std::string& name) const {
    return online_.count(name) != 0;
}

std::vector<OnlineUser> Engine::onlineUsers() const {
    std::vector<OnlineUser> users;
    for (const auto& [name, id] : online_) {
        const Connection* c = find(id);
        if (c != nullptr && !c->bot) {
            users.push_back({name, c->rating, c->table != nullptr ? c->table->name : std::string()});
        }
    }
    std::sort(users.begin(), users.end(),
              [](const OnlineUser& a, const OnlineUser& b) { return a.name < b.name; });
    return users;
}

std::vector<TableSummary> Engine::tableSummaries() const {
    std::vector<TableSummary> summaries;
    for (const auto& [name, t] : tables_) {
        TableSummary summary{name, t->paired,       t->password != "*", t->goldOnly, t->minimumPoints,
                             0,    t->users.size(), t->game.has_value()};
        for (ConnId id : t->seats) {
            summary.seated += id != 0 ? 1 : 0;
        }
        summaries.push_back(summary);
    }
    return summaries;
}

}  // namespace zarn::server
