// A deterministic simulation: players driven by the bot brain play thousands of complete games
// through the engine's protocol, some tables with the engine's own bots in the empty seats. After
// every engine call the checker looks at every line each player received and at the server's
// state: the 106 tiles are all there, each player's view of its rack is the server's, scores move
// only as the finishing check and the indicator rule say, nobody sees another player's drawn tile,
// and every illegal move slipped in is refused without changing anything.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "EngineHarness.h"
#include "server/BotBrain.h"
#include "rules/Solver.h"

namespace zarn::server {
namespace {

using net::WireTile;
using testing::Harness;

struct Player {
    ConnId id = 0;
    std::size_t table = 0;
    BotBrain brain;
};

// Public facts of one table's game, followed from one seated player's lines.
struct TableWatch {
    std::string name;
    bool paired = false;
    int startPoints = 7;
    bool withEngineBots = false;
    ConnId observer = 0;
    std::vector<std::size_t> players;
    bool running = false;
    int turn = 1;  // absolute seat 1..4
    WireTile indicator;
    std::array<bool, 4> doubles{};
    std::array<int, 4> scores{};
    std::optional<int> pendingPenalty;  // from the last finish or show, until its scores arrive
    int pendingSeat = 0;
    int games = 0;
};

struct Snapshot {
    std::array<TileCounts, 4> racks;
    std::size_t centre = 0;
    std::array<std::size_t, 4> piles{};
    int turn = 0;
    std::array<int, 4> scores{};
    bool operator==(const Snapshot&) const = default;
};

Snapshot snapshotOf(const Game& game) {
    Snapshot s;
    for (int seat = 0; seat < 4; ++seat) {
        s.racks[static_cast<std::size_t>(seat)] = game.rack(seat);
        s.piles[static_cast<std::size_t>(seat)] = game.pile(seat).size();
    }
    s.centre = game.centre().size();
    s.turn = game.turn();
    s.scores = game.scores();
    return s;
}

std::vector<int> opponentsOf(int seat, bool paired) {  // absolute seats 1..4
    std::vector<int> result;
    for (int other = 1; other <= 4; ++other) {
        if (other != seat && (!paired || other % 2 != seat % 2)) {
            result.push_back(other);
        }
    }
    return result;
}

class Simulation {
public:
    explicit Simulation(int gamesWanted) : gamesWanted_(gamesWanted), h_(config()) {}

    static EngineConfig config() {
        EngineConfig c = testing::testConfig();
        c.botFillDelayMs = 50;  // time stands still while people sit down; it moves only when all wait
        c.turnTimeoutMs = 0;
        c.commandBurst = 1 << 30;  // the simulation sends far faster than a person
        c.seed = 2024;
        return c;
    }

    void run() {
        const std::vector<std::pair<std::string, bool>> tables = {
            {"0000 0", false}, {"0100 0", false}, {"1000 0", false}, {"1100 0", false},
            {"0200 0", false}, {"1110 0", false}, {"0000 0", true},  {"1000 0", true},
        };
        for (std::size_t t = 0; t < tables.size(); ++t) {
            addTable(t, tables[t].first, tables[t].second);
        }
        int idle = 0;
        while (totalGames() < gamesWanted_ && !::testing::Test::HasFatalFailure()) {
            bool acted = false;
            for (std::size_t p = 0; p < players_.size(); ++p) {
                Player& player = players_[p];
                TableWatch& table = watches_[player.table];
                if (!table.running && !player.brain.playing() && !seatedNow(player)) {
                    sendFrom(p, h_.startCommand(player.id));
                    acted = true;
                    continue;
                }
                if (!player.brain.wantsToAct()) {
                    continue;
                }
                if (rng_() % 25 == 0) {
                    tryIllegal(player);
                }
                if (const std::optional<std::string> command = player.brain.nextCommand()) {
                    sendFrom(p, *command);
                    acted = true;
                }
            }
            if (!acted) {
                h_.advance(50);  // the tables with a single person get their bots
                for (std::size_t t = 0; t < watches_.size(); ++t) {
                    deliverAll(0, t);
                }
            }
            idle = acted ? 0 : idle + 1;
            ASSERT_LT(idle, 3) << "the simulation stalled";
        }
        EXPECT_EQ(h_.engine.botRefusals(), 0);
        for (const Player& player : players_) {
            EXPECT_EQ(player.brain.refusals(), 0);
        }
    }

    int totalGames() const {
        int games = 0;
        for (const TableWatch& t : watches_) {
            games += t.games;
        }
        return games;
    }
    int illegalTried() const { return illegal_; }
    int hands() const { return hands_; }
    int finishes() const { return finishes_; }

private:
    void addTable(std::size_t index, const std::string& options, bool engineBots) {
        TableWatch watch;
        watch.name = "masa" + std::to_string(index);
        watch.paired = options[0] == '1';
        watch.startPoints = kStartPoints[static_cast<std::size_t>(options[1] - '0')];
        watch.withEngineBots = engineBots;
        const std::size_t count = engineBots ? 1 : 4;
        for (std::size_t k = 0; k < count; ++k) {
            Player player;
            player.id = h_.login("sim" + std::to_string(index) + "x" + std::to_string(k));
            player.table = index;
            player.brain = BotBrain();
            h_.enter(player.id, watch.name, options);
            watch.players.push_back(players_.size());
            if (k == 0) {
                watch.observer = player.id;
            }
            players_.push_back(std::move(player));
        }
        watches_.push_back(watch);
        h_.advance(1000);
        for (std::size_t p : watches_.back().players) {
            h_.take(players_[p].id);
        }
    }

    bool seatedNow(const Player& player) const {
        for (const std::string& name : h_.engine.seatNames(watches_[player.table].name)) {
            if (name == "sim" + std::to_string(player.table) + "x" +
                            std::to_string(&player - &players_[watches_[player.table].players.front()])) {
                return true;
            }
        }
        return false;
    }

    void sendFrom(std::size_t p, const std::string& command) {
        const ConnId sender = players_[p].id;
        h_.send(sender, command);
        deliverAll(command.rfind("p *** 1", 0) == 0 ? sender : 0, players_[p].table);
    }

    // Hands every player its lines and checks them, then checks the server's state.
    void deliverAll(ConnId drawer, std::size_t changed) {
        for (Player& player : players_) {
            for (const std::string& line : h_.take(player.id)) {
                if (line.size() > 4 && line[0] == 'p' && line[6] == '1' && line.compare(2, 3, "***") != 0) {
                    EXPECT_EQ(player.id, drawer) << "a drawn tile went to someone else: " << line;
                }
                if (line[0] == 'e') {
                    ADD_FAILURE() << "nobody showed a rack: " << line;
                }
                if (player.id == watches_[player.table].observer) {
                    watch(watches_[player.table], line);
                }
                player.brain.onLine(line);
            }
        }
        static const TileCounts everyTile = TileCounts::of(fullTileSet());
        {
            const TableWatch& t = watches_[changed];
            const Game* game = h_.engine.game(t.name);
            if (game == nullptr) {
                return;
            }
            for (int score : game->scores()) {
                ASSERT_GE(score, 0);
                ASSERT_LE(score, t.startPoints);
            }
            if (t.paired) {
                ASSERT_EQ(game->scores()[0], game->scores()[2]);
                ASSERT_EQ(game->scores()[1], game->scores()[3]);
            }
            if (!game->handRunning()) {
                return;
            }
            ASSERT_EQ(game->allTiles(), everyTile) << "the 106 tiles";
            for (int seat = 0; seat < 4; ++seat) {
                const int expected = seat == game->turn() && game->mustDiscard() ? 15 : 14;
                ASSERT_EQ(game->rack(seat).total(), expected);
            }
            for (std::size_t p : t.players) {
                const Player& player = players_[p];
                if (player.brain.playing() && player.brain.seat() > 0) {
                    ASSERT_EQ(player.brain.hand(), game->rack(player.brain.seat() - 1))
                        << "a player's view of its rack is the server's";
                }
            }
        }
    }

    void watch(TableWatch& t, const std::string& line) {
        const net::ServerMessage message = net::parseServerLine(line);
        if (const auto* start = std::get_if<net::GameStart>(&message)) {
            (void)start;
            t.running = true;
            t.turn = 1;
            t.scores.fill(t.startPoints);
        } else if (const auto* deal = std::get_if<net::Deal>(&message)) {
            ++hands_;
            t.indicator = deal->indicator;
            t.doubles.fill(false);
            ASSERT_FALSE(t.pendingPenalty.has_value()) << "a finish without its scores";
        } else if (std::holds_alternative<net::DoublesNotice>(message)) {
            t.doubles[static_cast<std::size_t>(t.turn - 1)] = true;
        } else if (const auto* move = std::get_if<net::TileMove>(&message)) {
            if (move->kind == net::MoveKind::Discard) {
                t.turn = t.turn % 4 + 1;
            } else if (move->kind == net::MoveKind::Finish) {
                const table::FinishResult result = table::EvaluateFinish(
                    *move->rack, t.indicator, move->slot, t.doubles[static_cast<std::size_t>(t.turn - 1)]);
                ASSERT_TRUE(result.finished()) << "an accepted finish that fails the check: " << line;
                ++finishes_;
                applyPenalty(t, finishPenalty(result));
                t.pendingPenalty = 0;
            } else if (move->kind == net::MoveKind::ShowIndicator) {
                applyPenalty(t, 1);
            }
        } else if (const auto* scores = std::get_if<net::ScoreUpdate>(&message)) {
            ASSERT_EQ(scores->scores, t.scores) << line;
            t.pendingPenalty.reset();
            if (std::any_of(t.scores.begin(), t.scores.end(), [](int s) { return s == 0; })) {
                t.running = false;
                ++t.games;
            }
        } else if (const auto* vote = std::get_if<net::VoteNotice>(&message)) {
            if (vote->kind == net::VoteNoticeKind::GameOver || vote->kind == net::VoteNoticeKind::Expelled) {
                t.running = false;
                ++t.games;
            }
        }
    }

    void applyPenalty(TableWatch& t, int points) {
        for (int other : opponentsOf(t.turn, t.paired)) {
            int& score = t.scores[static_cast<std::size_t>(other - 1)];
            score = std::max(0, score - points);
        }
    }

    // An illegal command from a player, chosen against the server's state: it must be refused
    // with the mover's release line and leave the game exactly as it was.
    void tryIllegal(Player& player) {
        Game* game = h_.engine.gameForTest(watches_[player.table].name);
        if (game == nullptr || !game->handRunning() || player.brain.seat() < 1) {
            return;
        }
        const int seat = player.brain.seat() - 1;
        const bool myTurn = game->turn() == seat;
        std::string command;
        std::string release = "p -";
        switch (rng_() % 5) {
            case 0:
                if (myTurn && !game->mustDiscard()) {
                    return;
                }
                command = "p *** 1";
                break;
            case 1: {
                for (int face = 0; face < kFaceCount && command.empty(); ++face) {
                    if (game->rack(seat).count(face) == 0) {
                        command = "p " + net::formatTileCode(tileOfFace(face)) + " 3";
                    }
                }
                break;
            }
            case 2: {
                const std::vector<WireTile>& left = game->pile(Game::leftOf(seat));
                const WireTile wrong =
                    left.empty() || !(left.back() == WireTile{1, 1}) ? WireTile{1, 1} : WireTile{2, 1};
                if (myTurn && !game->mustDiscard() && !left.empty() && left.back() == wrong) {
                    return;
                }
                command = "p " + net::formatTileCode(wrong) + " 2";
                break;
            }
            case 3: {
                net::Rack rack{};
                std::size_t slot = 0;
                for (const WireTile& tile : game->rack(seat).tiles()) {
                    rack[slot++] = tile;
                }
                if (myTurn && game->mustDiscard() &&
                    table::EvaluateFinish(rack, game->indicator(), 0, game->doubles(seat)).finished()) {
                    return;
                }
                command = "p " + net::formatTileCode(*rack[0]) + " 4 " + net::formatRackString(rack) + " 0";
                break;
            }
            default:
                if (myTurn) {
                    return;
                }
                command = "d ";
                release = "d";
                break;
        }
        if (command.empty()) {
            return;
        }
        ++illegal_;
        const Snapshot before = snapshotOf(*game);
        h_.send(player.id, command);
        EXPECT_EQ(h_.take(player.id), std::vector<std::string>{release}) << command;
        for (const Player& other : players_) {
            EXPECT_TRUE(h_.sink.pending[other.id].empty()) << command;
        }
        EXPECT_TRUE(snapshotOf(*h_.engine.game(watches_[player.table].name)) == before) << command;
    }

    int gamesWanted_;
    Harness h_;
    std::mt19937_64 rng_{99};
    std::vector<Player> players_;
    std::vector<TableWatch> watches_;
    int illegal_ = 0;
    int hands_ = 0;
    int finishes_ = 0;
};

TEST(Simulation, BotsPlayThousandsOfCompleteGamesWithinTheRules) {
    const char* wanted = std::getenv("ZARN_SIMULATION_GAMES");
    Simulation simulation(wanted != nullptr ? std::atoi(wanted) : 2000);
    simulation.run();
    EXPECT_GE(simulation.totalGames(), wanted != nullptr ? std::atoi(wanted) : 2000);
    EXPECT_GT(simulation.illegalTried(), 100);
    // Most hands end with a finish, not with an empty centre: the bots really play.
    EXPECT_GT(simulation.finishes() * 2, simulation.hands());
}

}  // namespace
}  // namespace zarn::server
