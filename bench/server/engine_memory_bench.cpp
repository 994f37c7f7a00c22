// The engine's memory over a long run of games: many tables play in-process, their people driven
// by bot brains through the engine's lines (so every person's turn runs the turn clock), half of
// the tables with one person and three of the engine's own bots. At checkpoints it prints the games
// played, the engine's scheduled work (timers plus turn clocks) and the process's resident memory.
// Flat figures from the first checkpoint on mean nothing piles up per move or per game.
//
//   engine_memory_bench [games] [tables] [turn-ms]   (defaults: 3000 games at 40 tables, 90 s turns)
//
// A short turn (say 300 ms, three rounds) makes the turn clock play people's turns all the time:
// time-outs, warnings and the server standing in for people, over the same run.

#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "server/BotBrain.h"
#include "server/Engine.h"
#include "server/SqliteAccountStore.h"

namespace {

using namespace zarn::server;

struct Person {
    ConnId id = 0;
    std::string name;
    std::size_t table = 0;
    BotBrain brain;
    std::array<std::uint8_t, 4> token{};
    std::vector<std::string> inbox;
};

// Lines to the people go to their brains; the login reply gives each its start token.
class BrainSink final : public OutputSink {
public:
    std::map<ConnId, Person*> people;
    long notices = 0;  // the turn clock's warnings and stand-in notices
    void send(ConnId id, std::string_view bytes) override {
        const auto it = people.find(id);
        if (it == people.end()) {
            return;
        }
        std::size_t at = 0;
        for (std::size_t feed; (feed = bytes.find('\n', at)) != std::string_view::npos; at = feed + 1) {
            it->second->inbox.emplace_back(bytes.substr(at, feed - at));
            notices += it->second->inbox.back().rfind("s <Sistem>", 0) == 0 ? 1 : 0;
        }
    }
    void close(ConnId) override {}
};

double residentMiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

std::string hex(const std::array<std::uint8_t, 4>& token) {
    char text[9];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x", token[0], token[1], token[2], token[3]);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    const int gamesWanted = argc > 1 ? std::atoi(argv[1]) : 3000;
    const std::size_t tables = argc > 2 ? static_cast<std::size_t>(std::atoi(argv[2])) : 40;
    const int turnMs = argc > 3 ? std::atoi(argv[3]) : 90'000;
    if (gamesWanted <= 0 || tables == 0 || turnMs <= 0) {
        std::fprintf(stderr, "usage: engine_memory_bench [games] [tables] [turn-ms]\n");
        return 2;
    }

    std::unique_ptr<AccountStore> accounts = SqliteAccountStore::open(":memory:", false, nullptr);
    BrainSink sink;
    InlinePasswordWork passwords;
    EngineConfig config;  // the server's defaults: 90 s turns, 30 s more for a hand's first turns
    config.openRegistration = true;
    config.hashCost = HashCost::Minimal;
    config.botFillDelayMs = 1000;  // the four people of a table all sit down within one round
    config.botMoveDelayMs = 0;
    config.commandBurst = 1 << 30;  // the brains play far faster than people
    config.seed = 7;
    config.turnTimeoutMs = turnMs;
    config.firstTurnExtraMs = turnMs / 3;
    Engine engine(config, *accounts, sink, passwords);

    std::vector<std::unique_ptr<Person>> people;
    std::vector<std::string> tableNames;
    for (std::size_t t = 0; t < tables; ++t) {
        tableNames.push_back("masa" + std::to_string(t));
        const std::size_t count = t % 2 == 0 ? 4 : 1;
        for (std::size_t k = 0; k < count; ++k) {
            auto person = std::make_unique<Person>();
            person->id = people.size() + 1;
            person->name = "p" + std::to_string(t) + "x" + std::to_string(k);
            person->table = t;
            person->brain = BotBrain();
            sink.people[person->id] = person.get();
            engine.connect(person->id);
            engine.receive(person->id, "a " + person->name + ' ' + std::string(64, 'a'));
            const std::string reply = person->inbox.empty() ? std::string() : person->inbox.back();
            person->inbox.clear();
            if (reply.size() != 11) {
                std::fprintf(stderr, "login refused: %s\n", person->name.c_str());
                return 1;
            }
            for (std::size_t b = 0; b < 4; ++b) {
                person->token[b] =
                    static_cast<std::uint8_t>(std::stoi(reply.substr(3 + 2 * b, 2), nullptr, 16));
            }
            engine.receive(person->id, "g " + tableNames[t] + " * " + (t % 4 < 2 ? "0000 0" : "1000 0"));
            person->inbox.clear();
            people.push_back(std::move(person));
        }
    }

    std::printf("%10s %9s %8s %12s %10s\n", "games", "moves", "timers", "connections", "RSS MiB");
    std::int64_t now = 0;
    long games = 0, moves = 0;
    long nextCheckpoint = 0;
    std::vector<bool> running(tables, false);
    std::size_t maxTimers = 0;
    while (games < gamesWanted) {
        now += 100;  // a tenth of a second a round: every person's turn outlives many rounds' clocks
        engine.tick(now);
        for (auto& person : people) {
            for (const std::string& line : person->inbox) {
                person->brain.onLine(line);
            }
            person->inbox.clear();
            const std::array<std::string, 4> seated = engine.seatNames(tableNames[person->table]);
            const bool seatedNow = std::find(seated.begin(), seated.end(), person->name) != seated.end();
            if (!seatedNow && engine.game(tableNames[person->table]) == nullptr) {
                for (std::size_t b = 0; b < 4; ++b) {
                    person->token[b] = static_cast<std::uint8_t>(person->token[b] + config.tokenAddends[b]);
                }
                engine.receive(person->id, "o 21 " + hex(person->token));
            } else if (person->brain.wantsToAct()) {
                if (const std::optional<std::string> command = person->brain.nextCommand()) {
                    engine.receive(person->id, *command);
                    ++moves;
                }
            }
        }
        for (std::size_t t = 0; t < tables; ++t) {
            const bool now_running = engine.game(tableNames[t]) != nullptr;
            if (running[t] && !now_running) {
                ++games;
            }
            running[t] = now_running;
        }
        maxTimers = std::max(maxTimers, engine.pendingTimers());
        if (games >= nextCheckpoint) {
            std::printf("%10ld %9ld %8zu %12zu %10.1f\n", games, moves, engine.pendingTimers(),
                        engine.connectionCount(), residentMiB());
            std::fflush(stdout);
            nextCheckpoint += std::max(1, gamesWanted / 10);
        }
    }
    std::printf("%10ld %9ld %8zu %12zu %10.1f   (most timers at once: %zu; %zu tables; %ld clock notices)\n",
                games, moves, engine.pendingTimers(), engine.connectionCount(), residentMiB(), maxTimers,
                tables, sink.notices);
    return engine.botRefusals() == 0 ? 0 : 1;
}
