/*
 * Takes a connection from its login to a seat at a table. A login becomes a numbered password job,
 * and its result, at once or later, goes through passwordChecked, which either completes the login
 * or refuses it. A logged-in person can then list tables, enter or create one, stand up and sit
 * down; the TableSession does the work inside the table. The tables are owned here, and the token
 * drawn at login links it to the later starts, since each start must carry the next value.
 */
#include "server/Lobby.h"

#include <algorithm>

#include "net/WireFields.h"
#include "server/Replies.h"

namespace zarn::server {

Lobby::Lobby(EngineContext& context, Connections& connections, Roster& roster, PasswordWork& passwords,
             Drop drop)
    : context_(context),
      connections_(connections),
      roster_(roster),
      passwords_(passwords),
      drop_(std::move(drop)),
      throttle_(context.config.loginLimits) {}

// ---------------------------------------------------------------------------------------------
// Logging in
// ---------------------------------------------------------------------------------------------

std::optional<std::pair<std::uint64_t, PasswordResult>> Lobby::login(Connection& c, const cmd::Login& login) {
    const EngineConfig& config = context_.config;
    // A node cut off from the rest of the service takes no logins until it is back.
    if (!isValidName(login.name) || !isValidDigest(login.digest) ||
        login.name.compare(0, kBotPrefix.size(), kBotPrefix) == 0 || !context_.cluster->loginsOpen()) {
        // Names with the bot prefix are turned away here too, so a person cannot log in under a
        // name that looks like a bot's.
        refuseLogin(c);
        return std::nullopt;
    }
    PasswordJob job;
    const std::optional<Account> account = context_.accounts.find(login.name);
    if (account) {
        job.kind = PasswordJob::Kind::Verify;
        job.storedHash = account->passwordHash;
    } else if (config.openRegistration) {
        // An unknown name with open registration creates an account: the job makes a hash to store
        // instead of checking one.
        job.kind = PasswordJob::Kind::Hash;
        job.cost = config.hashCost;
    } else {
        refuseLogin(c);
        return std::nullopt;
    }
    // Hashing is bounded: a login over the bounds is refused at once rather than queued.
    if (throttle_.admit(login.name, c.address, login.digest, account.has_value(), context_.now()) !=
        LoginThrottle::Verdict::Hash) {
        refuseLogin(c);
        return std::nullopt;
    }
    job.digest = login.digest;
    // The name and the creating flag are kept on the connection because passwordChecked has only
    // the ticket and the result to go by.
    c.player.name = login.name;
    c.creating = !account.has_value();
    c.stage = Connection::Stage::Verifying;
    c.ticket = nextTicket_++;
    tickets_[c.ticket] = c.id;
    // The ticket is entered in tickets_ and in the throttle before the job is submitted, as submit
    // may hand back the result at once. That result goes to the caller together with its ticket,
    // in the form passwordChecked takes.
    throttle_.started(c.ticket, login.name, c.address, login.digest, account.has_value());
    if (const std::optional<PasswordResult> result = passwords_.submit(c.ticket, job)) {
        return std::make_pair(c.ticket, *result);
    }
    return std::nullopt;
}

// Resets the connection so that it can try again, and counts the failure. The answer goes out
// before the limit is checked: with a limit of 5, the fifth refusal is still answered and then
// ends the connection.
void Lobby::refuseLogin(Connection& c) {
    c.stage = Connection::Stage::Greeting;
    c.player.name.clear();
    connections_.answer(c, line::refusal('a'));
    if (++c.failedLogins >= context_.config.maxFailedLogins) {
        drop_(c.id, true);
    }
}

std::optional<ConnId> Lobby::passwordChecked(std::uint64_t ticket, const PasswordResult& result) {
    const auto it = tickets_.find(ticket);
    if (it == tickets_.end()) {
        return std::nullopt;
    }
    const ConnId id = it->second;
    tickets_.erase(it);
    // The throttle is told before the connection is looked up, so a job whose client has left
    // meanwhile still gives back its place.
    throttle_.finished(ticket, result.ok, context_.now());
    Connection* c = connections_.find(id);
    // The result counts only if the connection still waits for this very ticket; otherwise it is
    // discarded without an answer.
    if (c == nullptr || c->stage != Connection::Stage::Verifying || c->ticket != ticket) {
        return std::nullopt;
    }
    AccountStore& accounts = context_.accounts;
    std::optional<Account> account;
    if (c->creating) {
        // If the account cannot be created, account stays empty and the person gets the same
        // refusal as for a wrong password.
        if (result.ok && accounts.create(Account{c->player.name, result.hash, kStartingRating, false})) {
            account = accounts.find(c->player.name);
        }
    } else if (result.ok) {
        account = accounts.find(c->player.name);
    }
    if (account) {
        completeLogin(*c, *account);
    } else {
        refuseLogin(*c);
    }
    return id;
}

void Lobby::completeLogin(Connection& c, const Account& account) {
    // The account's older connection ends: "z 1" tells its client why.
    if (const std::optional<ConnId> old = roster_.online(account.name); old && *old != c.id) {
        // The older session has to be looked up before setOnline below, which enters this
        // connection under the name. Another node is asked only when no other connection here
        // holds the account.
        endOtherLogin(*old);
    } else if (const RemoteUser* elsewhere = context_.cluster->remoteUser(account.name)) {
        context_.cluster->endLogin(elsewhere->node, account.name);
    }
    PersonPlayer& person = c.player;
    c.stage = Connection::Stage::In;
    person.name = account.name;
    person.rating = account.rating;
    person.gold = account.gold;
    roster_.setOnline(person.name, c.id);
    context_.accounts.touchLastSeen(person.name);
    for (std::uint8_t& byte : person.token) {
        // Each byte takes one draw from the shared generator, so a login moves the seeded sequence
        // on by four draws. sitDown expects this token plus the addends with the first start.
        byte = static_cast<std::uint8_t>(context_.rng() & 0xFF);
    }
    connections_.answer(c, "ok " + net::fields::hexBytes(person.token));
}

void Lobby::endOtherLogin(ConnId old) {
    // The reason has to be pushed while the connection still exists, so the drop comes second.
    connections_.push(old, line::connectionEnded(net::EndKind::OtherLogin));
    drop_(old, true);
}

// ---------------------------------------------------------------------------------------------
// Tables
// ---------------------------------------------------------------------------------------------

void Lobby::listTables(PersonPlayer& person, const cmd::ListTables& list) {
    // The tables here and those other nodes host, in one order by name.
    struct Listed {
        // The names are borrowed, not copied: they point into tables_ and into the remote list
        // below, so both must stay unchanged until the reply is built.
        const std::string* name;
        int seated;
        bool waiting;
        bool goldOnly;
        int minimumPoints;
    };
    std::vector<Listed> all;
    all.reserve(tables_.size());
    for (const auto& [name, table] : tables_) {
        all.push_back({&name, table->seatedCount(), table->game() == nullptr, table->options().goldOnly,
                       table->options().minimumPoints});
    }
    const std::vector<RemoteTable> remote = context_.cluster->remoteTables();
    for (const RemoteTable& table : remote) {
        // When a name exists both here and on another node, the table here is the one listed.
        if (tables_.count(table.name) == 0) {
            all.push_back({&table.name, table.seated, !table.playing, table.goldOnly, table.minimumPoints});
        }
    }
    if (!remote.empty()) {
        std::sort(all.begin(), all.end(), [](const Listed& a, const Listed& b) { return *a.name < *b.name; });
    }
    std::string reply;
    for (const Listed& table : all) {
        bool listed = false;
        // The kinds overlap: a table without a game and with three seated appears under 1 and 2
        // but not 5, while one with two seated appears under 1 and 5. Kind 4 looks only at the
        // gold option, so it includes tables in play.
        switch (list.kind) {
            case 1:
                listed = table.waiting && table.seated < 4;
                break;
            case 2:
                listed = table.waiting && table.seated == 3;
                break;
            case 5:
                listed = table.waiting && table.seated == 2;
                break;
            case 4:
                listed = table.goldOnly;
                break;
            default:
                listed = true;
                break;
        }
        if (listed && (!list.onlyAllowedByPoints || table.minimumPoints <= person.rating)) {
            if (!reply.empty()) {
                reply += ' ';
            }
            reply += *table.name;
        }
    }
    // An empty list is answered as well, since the client waits for one line after its command.
    person.answer(reply);
}

// All checks run before the person leaves the present table, so a refusal leaves them where they
// were. The table is created only after that, and joining is the same for a new and an existing
// one.
void Lobby::enterTable(PersonPlayer& person, const cmd::EnterTable& enter) {
    const EngineConfig& config = context_.config;
    if (!isValidName(enter.table)) {
        refuse(person, 'g');
        return;
    }
    TableSession* t = findTable(enter.table);
    // For a person in the lobby who names a new table both pointers are null, which is no match;
    // the null test lets that case go on to creation.
    if (t == person.table && t != nullptr) {
        refuse(person, 'g');
        return;
    }
    if (t != nullptr) {
        const TableOptions& options = t->options();
        // A password of "*" marks a table open to everyone. Creating a table needs a password that
        // is not empty, so an open table is made by sending "*".
        if ((options.password != "*" && enter.password != options.password) ||
            t->users().size() >= config.maxUsersPerTable) {
            refuse(person, 'g');
            return;
        }
        if (options.goldOnly && !person.gold) {
            person.answer("1");
            return;
        }
        if (person.rating < options.minimumPoints) {
            person.answer("2");
            return;
        }
    } else {
        if (enter.password.empty() || tables_.size() >= config.maxTables) {
            refuse(person, 'g');
            return;
        }
        // The founder has to meet the minimum they ask for, just like those who enter later.
        if (person.rating < enter.minimumPoints) {
            person.answer("2");
            return;
        }
    }
    if (person.table != nullptr) {
        // Leaving may close the old table, but t stays usable because entering one's own table was
        // refused above.
        person.table->leave(person);
    }
    if (t == nullptr) {
        TableOptions options;
        options.name = enter.table;
        options.password = enter.password;
        options.paired = enter.pairedGame;
        options.pointsIndex = enter.startPointsIndex;
        options.showRack = enter.pairedGame && enter.showRack;  // only partners can show racks
        options.goldOnly = enter.goldOnly && person.gold;       // a member's option only
        options.minimumPoints = enter.minimumPoints;
        auto created = std::make_unique<TableSession>(std::move(options), context_, roster_, *this);
        t = created.get();
        tables_[enter.table] = std::move(created);
    }
    t->join(person);
    person.answer(line::tableEntered(t->options().paired,
                                     kStartPoints[static_cast<std::size_t>(t->options().pointsIndex)],
                                     t->entryList(person)));
}

void Lobby::standUp(PersonPlayer& person) {
    if (person.table == nullptr) {
        person.answer(line::refusal('c'));
        return;
    }
    person.table->leave(person);
    person.answer(line::stoodUp());
}

void Lobby::sitDown(PersonPlayer& person, const cmd::Start& start) {
    // The token moves on by the shared addends with every start; only the next one is accepted.
    std::array<std::uint8_t, 4> expected{};
    for (std::size_t k = 0; k < 4; ++k) {
        // The sum wraps within a byte: 0xf0 plus the addend 0x1d is 0x10d, and 0x0d is kept.
        expected[k] = static_cast<std::uint8_t>(person.token[k] + context_.config.tokenAddends[k]);
    }
    if (start.token != expected) {
        refuse(person, 'o');
        return;
    }
    // The token moves on even if the person turns out to be at no table, so the next start must
    // carry the value after this one. A start with a wrong token leaves it unchanged.
    person.token = expected;
    if (person.table == nullptr) {
        refuse(person, 'o');
        return;
    }
    person.table->sitDown(person, start.character);
}

TableSession* Lobby::findTable(const std::string& name) {
    const auto it = tables_.find(name);
    return it == tables_.end() ? nullptr : it->second.get();
}

const TableSession* Lobby::findTable(const std::string& name) const {
    const auto it = tables_.find(name);
    return it == tables_.end() ? nullptr : it->second.get();
}

void Lobby::closeTable(TableSession& table) {
    const auto it = tables_.find(table.name());
    // The address is compared as well as the name, so that a call for a table already replaced
    // under the same name does not remove its successor.
    if (it != tables_.end() && it->second.get() == &table) {
        // The session is set aside rather than destroyed, because the call may come from one of
        // its own methods that has yet to return. Its name is free for a new table at once.
        closedTables_.push_back(std::move(it->second));
        tables_.erase(it);
    }
}

}  // namespace zarn::server
