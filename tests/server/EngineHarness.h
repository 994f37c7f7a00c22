#pragma once
// An engine run in-process with scripted connections: what each connection received, line by line,
// and helpers that play the client's side of logging in, joining and sitting down.

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "server/Engine.h"
#include "server/SqliteAccountStore.h"

namespace zarn::server::testing {

class RecordingSink final : public OutputSink {
public:
    void send(ConnId id, std::string_view bytes) override { pending[id] += bytes; }
    void close(ConnId id) override { closed.insert(id); }
    std::map<ConnId, std::string> pending;  // received and not yet taken
    std::set<ConnId> closed;
};

/// Runs password jobs at once, or, when `deferred`, keeps them until the test finishes them: a queue
/// of checks that the test controls.
class ScriptedPasswordWork final : public PasswordWork {
public:
    bool deferred = false;
    std::deque<std::pair<std::uint64_t, PasswordJob>> queued;

    std::optional<PasswordResult> submit(std::uint64_t ticket, const PasswordJob& job) override {
        if (!deferred) {
            return runPasswordJob(job);
        }
        queued.emplace_back(ticket, job);
        return std::nullopt;
    }
    /// Runs the queued jobs in order and hands their results to the engine.
    void finishAll(Engine& engine) {
        while (!queued.empty()) {
            const auto [ticket, job] = queued.front();
            queued.pop_front();
            engine.passwordDone(ticket, runPasswordJob(job));
        }
    }
};

inline EngineConfig testConfig() {
    EngineConfig config;
    config.openRegistration = true;
    config.hashCost = HashCost::Minimal;
    config.botMoveDelayMs = 0;
    config.seed = 42;
    return config;
}

class Harness {
    std::unique_ptr<AccountStore> store_;

public:
    ScriptedPasswordWork passwords;
    RecordingSink sink;
    Engine engine;

    explicit Harness(EngineConfig config = testConfig())
        : store_(SqliteAccountStore::open(":memory:", false, nullptr)),
          engine(config, *store_, sink, passwords),
          addends_(config.tokenAddends) {}

    AccountStore& store() { return *store_; }

    /// Everything the connection received since the last call, as lines.
    std::vector<std::string> take(ConnId id) {
        std::vector<std::string> lines;
        std::string& bytes = sink.pending[id];
        std::size_t at = 0;
        for (std::size_t feed; (feed = bytes.find('\n', at)) != std::string::npos; at = feed + 1) {
            lines.push_back(bytes.substr(at, feed - at));
        }
        bytes.erase(0, at);
        return lines;
    }
    /// The one line received since the last call (fails the test otherwise).
    std::string one(ConnId id) {
        const std::vector<std::string> lines = take(id);
        EXPECT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
        return lines.empty() ? std::string() : lines.front();
    }
    void send(ConnId id, const std::string& line) { engine.receive(id, line); }
    void advance(std::int64_t ms) {
        now_ += ms;
        engine.tick(now_);
    }
    std::int64_t now() const { return now_; }
    /// A new connection from `address`; nothing is sent yet.
    ConnId connect(const std::string& address = {}) {
        const ConnId id = nextId_++;
        engine.connect(id, address);
        return id;
    }

    static std::string digestFor(const std::string& password) {
        std::string digest(64, '0');
        for (std::size_t k = 0; k < password.size() && k < 64; ++k) {
            digest[k] = "0123456789abcdef"[static_cast<unsigned char>(password[k]) % 16];
        }
        return digest;
    }

    /// Connects and logs in; the login reply is taken.
    ConnId login(const std::string& name, const std::string& password = "parola",
                 const std::string& address = {}) {
        const ConnId id = connect(address);
        send(id, "a " + name + ' ' + digestFor(password));
        passwords.finishAll(engine);
        const std::string reply = one(id);
        EXPECT_EQ(reply.substr(0, 3), "ok ") << name;
        std::array<std::uint8_t, 4> token{};
        for (std::size_t k = 0; k < 4 && reply.size() >= 11; ++k) {
            token[k] = static_cast<std::uint8_t>(std::stoi(reply.substr(3 + 2 * k, 2), nullptr, 16));
        }
        tokens_[id] = token;
        return id;
    }
    /// The next start command of that connection, its token advanced as the client does.
    std::string startCommand(ConnId id, int character = 21) {
        std::array<std::uint8_t, 4>& token = tokens_[id];
        char hex[9];
        for (std::size_t k = 0; k < 4; ++k) {
            token[k] = static_cast<std::uint8_t>(token[k] + addends_[k]);
        }
        std::snprintf(hex, sizeof hex, "%02x%02x%02x%02x", token[0], token[1], token[2], token[3]);
        return "o " + std::to_string(character) + ' ' + hex;
    }
    /// Enters a table (creating it with `options` if new); returns the entry reply.
    std::string enter(ConnId id, const std::string& table, const std::string& options = "0000 0",
                      const std::string& password = "*") {
        send(id, "g " + table + ' ' + password + ' ' + options);
        return one(id);
    }
    /// Four players log in, enter `table` and sit down; the game starts. Received lines are dropped.
    std::array<ConnId, 4> fullTable(const std::string& table, const std::string& options = "0100 0") {
        std::array<ConnId, 4> ids{};
        for (std::size_t k = 0; k < 4; ++k) {
            ids[k] = login("oyuncu" + std::to_string(k + 1));
            enter(ids[k], table, options);
        }
        for (ConnId id : ids) {
            send(id, startCommand(id));
        }
        advance(1000);  // past the quiet time after the entry replies
        for (ConnId id : ids) {
            take(id);
        }
        return ids;
    }

private:
    std::array<std::uint8_t, 4> addends_;
    std::map<ConnId, std::array<std::uint8_t, 4>> tokens_;
    ConnId nextId_ = 1;
    std::int64_t now_ = 0;
};

}  // namespace zarn::server::testing
