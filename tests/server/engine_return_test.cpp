// Back after a drop: a person whose connection drops during a game keeps the seat for a while, the
// server plays it meanwhile, and "Başlat" after a new login brings the person back into the seat. The
// lines the returning connection receives are fed to the client's own table logic through its
// dispatcher, and the board it then shows is compared with the server's game.
#include <gtest/gtest.h>

#include <algorithm>

#include "EngineHarness.h"
#include "rules/Solver.h"
#include "support/FakeTable.h"

namespace zarn::server {
namespace {

using testing::Harness;
using zarn::testing::TableFixture;

EngineConfig returnConfig() {
    EngineConfig c = testing::testConfig();
    c.botFillDelayMs = 1000;  // bots enabled: a dropped seat is kept, not ended with "u 6"
    c.botMoveDelayMs = 100;
    c.turnTimeoutMs = 0;  // no turn clock: the test moves every player itself
    c.seatKeptMs = 120'000;
    return c;
}

std::string name(int seat) {
    return "oyuncu" + std::to_string(seat + 1);
}

std::vector<net::WireTile> sorted(std::vector<net::WireTile> tiles) {
    std::sort(tiles.begin(), tiles.end(), [](const net::WireTile& a, const net::WireTile& b) {
        return std::pair(a.value, a.colour) < std::pair(b.value, b.colour);
    });
    return tiles;
}

class BackAfterADrop : public ::testing::Test {
protected:
    void SetUp() override { ids = h.fullTable("masa", "0300 0"); }
    const Game& game() const { return *h.engine.game("masa"); }
    std::string code(net::WireTile tile) const { return net::formatTileCode(tile); }

    // The moves of the player whose turn it is, sent by that player's connection.
    void draw() { h.send(ids[static_cast<std::size_t>(game().turn())], "p *** 1"); }
    void take() {
        const int s = game().turn();
        h.send(ids[static_cast<std::size_t>(s)], "p " + code(game().pile(Game::leftOf(s)).back()) + " 2");
    }
    void discard() {
        const int s = game().turn();
        h.send(ids[static_cast<std::size_t>(s)], "p " + code(game().rack(s).tiles().front()) + " 3");
    }
    void drawAndDiscard() {
        draw();
        discard();
    }

    // Drops the seat's connection, logs in again, enters the table and presses "Başlat"; returns
    // the lines of the new connection from the start command on. The others hear nothing of it.
    std::vector<std::string> dropAndComeBack(int seat) {
        for (ConnId id : ids) {
            h.take(id);
        }
        h.engine.disconnect(ids[static_cast<std::size_t>(seat)]);
        const ConnId back = h.login(name(seat));
        const std::string entry = h.enter(back, "masa");
        EXPECT_EQ(std::count(entry.begin(), entry.end(), '('), 4)
            << "each of the four listed once: " << entry;
        // No time passes while the person is away: the server would play the seat's turn.
        h.send(back, h.startCommand(back));
        for (int k = 0; k < 4; ++k) {
            if (k != seat) {
                const std::vector<std::string> heard = h.take(ids[static_cast<std::size_t>(k)]);
                EXPECT_TRUE(heard.empty()) << name(k) << ' ' << ::testing::PrintToString(heard);
            }
        }
        ids[static_cast<std::size_t>(seat)] = back;
        return h.take(back);
    }

    // The board the returning client shows, against the server's game.
    void expectClientShowsTheGame(TableFixture& f, int u) {
        const Game& g = game();
        const table::TableLogic& logic = f.logic;
        EXPECT_TRUE(f.prompts.messages.empty()) << ::testing::PrintToString(f.prompts.messages);
        for (int r = 1; r <= 4; ++r) {
            const int s = (u + r - 1) % 4;
            EXPECT_EQ(logic.board().names[static_cast<std::size_t>(r - 1)], name(s)) << "relative seat " << r;
            EXPECT_EQ(logic.state().Scores[static_cast<std::size_t>(logic.AbsoluteSeat(r) - 1)],
                      g.scores()[static_cast<std::size_t>(s)])
                << "relative seat " << r;
        }
        const int turn = (g.turn() - u + 4) % 4 + 1;
        EXPECT_EQ(logic.state().TurnSeat, turn);
        EXPECT_EQ(logic.board().turnMarker, turn);
        EXPECT_EQ(logic.state().TurnPhase, turn != 1 ? 2 : g.mustDiscard() ? 1 : 0);
        EXPECT_EQ(logic.state().CentreCount, static_cast<int>(g.centre().size()));
        EXPECT_EQ(logic.board().centreCount, std::to_string(g.centre().size()));
        std::vector<net::WireTile> rack;
        for (int i = 0; i < table::kTileCount; ++i) {
            const table::TileRecord& t = logic.tiles()[i];
            if (t.InHand && table::TilePosition::isRackSlot(t.Position)) {
                rack.push_back({t.Value, t.Colour});
            }
        }
        EXPECT_EQ(sorted(rack), sorted(g.rack(u).tiles()));
        const int indicator = logic.tiles().IndicatorIndex;
        ASSERT_NE(indicator, table::kNoTile);
        EXPECT_EQ((net::WireTile{logic.tiles()[indicator].Value, logic.tiles()[indicator].Colour}),
                  g.indicator());
        // On the client's own turn the left pile's top is the tile it may take.
        const std::vector<net::WireTile>& left = g.pile(Game::leftOf(u));
        if (turn == 1 && !g.mustDiscard() && !left.empty()) {
            const int top = logic.tiles().TopOfPile(table::TilePosition::kLeftPile);
            ASSERT_NE(top, table::kNoTile);
            EXPECT_EQ((net::WireTile{logic.tiles()[top].Value, logic.tiles()[top].Colour}), left.back());
        }
    }

    // The whole check: drop, come back, feed the lines to a client, compare, and the seat is the
    // person's own again (a move of theirs is accepted when it is their turn).
    void checkComeBack(int seat) {
        const std::vector<std::string> lines = dropAndComeBack(seat);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front().substr(0, 2), "o ");
        TableFixture f;
        f.ownName = name(seat);
        for (const std::string& line : lines) {
            f.line(line);
        }
        expectClientShowsTheGame(f, seat);
        EXPECT_EQ(h.engine.seatNames("masa")[static_cast<std::size_t>(seat)], name(seat));
    }

    Harness h{returnConfig()};
    std::array<ConnId, 4> ids{};
};

TEST_F(BackAfterADrop, TheClientShowsTheHandInProgressWhereverTheTurnIs) {
    // The starter holds 15 tiles before the first discard: its own turn, nothing drawn yet.
    checkComeBack(0);
    discard();
    // The next player before drawing: the first discard lies on its left pile.
    checkComeBack(1);
    // It takes that discard: 15 tiles, the left pile empty, nothing drawn.
    take();
    checkComeBack(1);
    discard();
    // After a draw on its own turn: 15 tiles and one tile fewer in the centre.
    draw();  // seat 2
    checkComeBack(2);
    discard();
    // Someone else's turn, with draws to count.
    checkComeBack(0);
    drawAndDiscard();  // seat 3
    draw();            // seat 0
    checkComeBack(1);
    discard();
    // The left pile emptied again by a take, after draws: the client is given the turn by a
    // stand-in discard on that pile.
    take();  // seat 1 takes seat 0's only discard
    EXPECT_TRUE(game().pile(0).empty());
    EXPECT_LT(game().centre().size(), 48u);
    checkComeBack(1);
    discard();
    draw();  // seat 2
    checkComeBack(3);
}

TEST_F(BackAfterADrop, ScoresAfterTheReturnComeInTheClientsOwnSeatOrder) {
    // Seat 2 comes back while seat 1 is to move: its client counts seat 1 as its own seat 1.
    discard();  // seat 0
    const std::vector<std::string> lines = dropAndComeBack(2);
    TableFixture f;
    f.ownName = name(2);
    for (const std::string& line : lines) {
        f.line(line);
    }
    // An indicator show by seat 1 costs the others a point; the client counts it itself, and the
    // scores a later finish sends must land on the same names.
    Game& g = *h.engine.gameForTest("masa");
    g.scores() = {9, 8, 7, 6};
    std::array<std::vector<net::WireTile>, 4> racks;
    for (int s = 0; s < 4; ++s) {
        racks[static_cast<std::size_t>(s)] = g.rack(s).tiles();
    }
    // Seat 1 holds a winning hand of 15 tiles and finishes: everyone gets "<>".
    const std::vector<net::WireTile> winning = {{1, 1},  {2, 1},  {3, 1},  {4, 1},  {4, 2},
                                                {4, 3},  {4, 4},  {7, 2},  {8, 2},  {9, 2},
                                                {10, 3}, {11, 3}, {12, 3}, {13, 3}, {5, 4}};
    std::vector<net::WireTile> centre = g.centre();
    g.arrange({racks[0], winning, racks[2], racks[3]}, centre, {6, 1}, 1);
    g.scores() = {9, 8, 7, 6};
    const std::optional<FinishPlan> plan = findFinish(g.rack(1), g.indicator(), false);
    ASSERT_TRUE(plan.has_value());
    h.send(ids[1], "p " + net::formatTileCode(plan->tile) + " 4 " + net::formatRackString(plan->rack) + ' ' +
                       std::to_string(plan->slot));
    const std::vector<std::string> after = h.take(ids[2]);
    const auto scores =
        std::find_if(after.begin(), after.end(), [](const std::string& l) { return l[0] == '<'; });
    ASSERT_NE(scores, after.end()) << ::testing::PrintToString(after);
    f.line(*scores);
    for (int r = 1; r <= 4; ++r) {
        const int s = (2 + r - 1) % 4;
        EXPECT_EQ(f.logic.state().Scores[static_cast<std::size_t>(f.logic.AbsoluteSeat(r) - 1)],
                  g.scores()[static_cast<std::size_t>(s)])
            << name(s);
    }
    EXPECT_EQ(g.scores(), (std::array<int, 4>{7, 8, 5, 4}));
}

TEST_F(BackAfterADrop, TheServerPlaysTheKeptSeatUntilThePersonIsBack) {
    discard();  // seat 0; seat 1 is to move
    h.take(ids[0]);
    h.engine.disconnect(ids[1]);
    EXPECT_EQ(h.engine.seatNames("masa")[1], name(1));
    const std::size_t centre = game().centre().size();
    h.advance(1000);  // more than a bot's thinking time
    EXPECT_NE(game().turn(), 1) << "the kept seat's turn was played";
    EXPECT_EQ(game().centre().size(), centre - 1);
    const std::vector<std::string> seen = h.take(ids[0]);
    ASSERT_EQ(seen.size(), 2u) << ::testing::PrintToString(seen);
    EXPECT_EQ(seen[0], "p *** 1");
    EXPECT_EQ(seen[1].substr(5), " 3");
    drawAndDiscard();  // seat 2
    drawAndDiscard();  // seat 3
    checkComeBack(1);
    // Back in the seat, the person's own turns wait for the person again.
    drawAndDiscard();  // seat 0
    h.advance(10'000);
    EXPECT_EQ(game().turn(), 1);
}

TEST_F(BackAfterADrop, NotBackInTimeTheSeatGoesToABot) {
    h.engine.disconnect(ids[2]);
    h.take(ids[0]);
    h.advance(119'000);
    EXPECT_EQ(h.engine.seatNames("masa")[2], name(2));
    h.take(ids[0]);
    h.advance(2'000);
    EXPECT_EQ(h.engine.seatNames("masa")[2].substr(0, 4), "bot+");
    const std::vector<std::string> seen = h.take(ids[0]);
    EXPECT_NE(std::find(seen.begin(), seen.end(), "c " + name(2)), seen.end())
        << ::testing::PrintToString(seen);
    // Too late: the game runs and every seat is taken.
    const ConnId back = h.login(name(2));
    h.enter(back, "masa");
    h.advance(200);
    h.send(back, h.startCommand(back));
    const std::vector<std::string> answer = h.take(back);
    ASSERT_FALSE(answer.empty());
    EXPECT_EQ(answer.back().substr(0, 4), "o 0 ");
}

TEST(BackAfterADropAlone, TheOnlyPersonsTableWaitsForThatPerson) {
    Harness h(returnConfig());
    const ConnId first = h.login("yalniz");
    h.enter(first, "masa", "0300 0");
    h.send(first, h.startCommand(first));
    h.advance(1000);  // bots fill the other seats and the game starts
    ASSERT_NE(h.engine.game("masa"), nullptr);
    h.engine.disconnect(first);
    h.advance(30'000);  // bots and the server play on for the person
    ASSERT_NE(h.engine.game("masa"), nullptr) << "the table stays while the seat is kept";
    EXPECT_EQ(h.engine.seatNames("masa")[0], "yalniz");
    const ConnId back = h.login("yalniz");
    h.enter(back, "masa");
    h.advance(200);
    h.take(back);
    h.send(back, h.startCommand(back));
    TableFixture f;
    f.ownName = "yalniz";
    for (const std::string& line : h.take(back)) {
        f.line(line);
    }
    const Game& g = *h.engine.game("masa");
    EXPECT_EQ(f.logic.board().names[0], "yalniz");
    EXPECT_EQ(f.logic.state().TurnSeat, g.turn() + 1);
    EXPECT_EQ(f.logic.state().CentreCount, static_cast<int>(g.centre().size()));
    EXPECT_TRUE(f.prompts.messages.empty());
}

}  // namespace
}  // namespace zarn::server
