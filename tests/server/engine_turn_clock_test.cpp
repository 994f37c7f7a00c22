// The turn clock: a warning before the end of a person's turn, a time-out that plays that one turn
// and lets the game go on, longer first turns of a hand, and the server standing in for a person
// who times out again and again until that person sends anything.
#include <gtest/gtest.h>

#include "EngineHarness.h"
#include "net/Cp1254.h"
#include "server/BotBrain.h"

namespace zarn::server {
namespace {

using testing::Harness;

EngineConfig clockConfig(int firstTurnExtraMs) {
    EngineConfig c = testing::testConfig();
    c.botFillDelayMs = 1000;
    c.botMoveDelayMs = 100;  // bots think 50 to 150 ms
    c.turnTimeoutMs = 5000;
    c.firstTurnExtraMs = firstTurnExtraMs;
    c.turnWarningMs = 2000;
    c.timeoutsBeforeStandIn = 3;
    return c;
}

std::string warning(int seconds) {
    return "s <Sistem>-" + text::wire("Sıra sizde: " + std::to_string(seconds) +
                                      " saniye içinde oynamazsanız bu hamlenizi sistem yapacak.");
}

const std::string kStandIn =
    "s <Sistem>-" + text::wire(
                        "Üst üste 3 kez süreniz doldu; dönene kadar yerinize sistem oynayacak. "
                        "Döndüğünüzde bir şey yazmanız yeter.");

class TurnClock : public ::testing::Test {
protected:
    /// `people` persons sit at a 21-point table; bots take the other seats and the game starts.
    void seat(int people, int firstTurnExtraMs) {
        h = std::make_unique<Harness>(clockConfig(firstTurnExtraMs));
        for (int k = 0; k < people; ++k) {
            ids.push_back(h->login("oyuncu" + std::to_string(k + 1)));
            h->enter(ids.back(), "masa", "0300 0");
        }
        for (ConnId id : ids) {
            h->send(id, h->startCommand(id));
        }
        h->advance(1000);
        ASSERT_NE(game(), nullptr);
        for (ConnId id : ids) {
            h->take(id);
        }
    }
    const Game* game() const { return h->engine.game("masa"); }
    /// Lets the bots play until it is `seat`'s turn.
    void untilTurnOf(int seat) {
        for (int step = 0; step < 1000 && game() != nullptr && game()->turn() != seat; ++step) {
            h->advance(10);
        }
        ASSERT_NE(game(), nullptr);
        ASSERT_EQ(game()->turn(), seat);
    }
    /// The discard a bot would make from the seat's rack (of 15 tiles).
    std::string botDiscard(int seat) const {
        return "p " +
               net::formatTileCode(BotBrain::leastUseful(game()->rack(seat), okeyFor(game()->indicator()),
                                                         game()->doubles(seat))) +
               " 3";
    }
    std::unique_ptr<Harness> h;
    std::vector<ConnId> ids;
};

TEST_F(TurnClock, AWarningThenATimeOutPlaysTheOneTurnAndTheGameGoesOn) {
    seat(1, 3000);
    const ConnId ali = ids[0];
    ASSERT_EQ(game()->turn(), 0);
    const std::string discard = botDiscard(0);  // the starter holds 15 tiles: only a discard is due
    // The first turn of the hand lasts 5 + 3 seconds; the warning comes 2 seconds before its end.
    h->advance(5999);
    EXPECT_TRUE(h->take(ali).empty());
    h->advance(1);
    EXPECT_EQ(h->take(ali), std::vector<std::string>{warning(2)});
    h->advance(1999);
    EXPECT_TRUE(h->take(ali).empty());
    EXPECT_EQ(game()->turn(), 0);
    h->advance(1);
    EXPECT_EQ(h->take(ali), std::vector<std::string>{discard});
    ASSERT_NE(game(), nullptr) << "the game goes on";
    EXPECT_EQ(h->engine.seatNames("masa")[0], "oyuncu1") << "the person keeps the seat";
    EXPECT_EQ(game()->turn(), 1);

    // The next turn is an ordinary one: 5 seconds, warned at 3; the time-out draws, then discards.
    untilTurnOf(0);
    h->take(ali);
    h->advance(2999);
    EXPECT_TRUE(h->take(ali).empty());
    h->advance(1);
    EXPECT_EQ(h->take(ali), std::vector<std::string>{warning(2)});
    h->advance(1999);
    const std::size_t centre = game()->centre().size();
    h->advance(1);
    const std::vector<std::string> played = h->take(ali);
    ASSERT_EQ(played.size(), 2u) << ::testing::PrintToString(played);
    EXPECT_EQ(played[0].substr(0, 2), "p ");
    EXPECT_NE(played[0].substr(2, 3), "***") << "the person sees the tile drawn for them";
    EXPECT_EQ(played[0].substr(5), " 1");
    EXPECT_EQ(played[1].back(), '3');
    EXPECT_EQ(game()->centre().size(), centre - 1);
    EXPECT_EQ(h->engine.botRefusals(), 0);
}

TEST_F(TurnClock, EveryPersonsFirstTurnOfAHandIsLonger) {
    seat(2, 3000);  // oyuncu1 in seat 1 starts, oyuncu2 in seat 2 plays next
    const ConnId veli = ids[1];
    h->send(ids[0], botDiscard(0));
    ASSERT_EQ(game()->turn(), 1);
    h->take(veli);
    h->advance(5999);
    EXPECT_TRUE(h->take(veli).empty());
    h->advance(1);
    EXPECT_EQ(h->take(veli), std::vector<std::string>{warning(2)});
}

TEST_F(TurnClock, AfterThreeTimeOutsInARowTheServerPlaysTheSeatUntilThePersonIsBack) {
    seat(1, 0);
    const ConnId ali = ids[0];
    auto timeOut = [&] {
        untilTurnOf(0);
        h->take(ali);
        h->advance(3000);
        EXPECT_EQ(h->take(ali), std::vector<std::string>{warning(2)});
        h->advance(2000);
        return h->take(ali);
    };
    EXPECT_EQ(timeOut().front().substr(0, 2), "p ");
    EXPECT_EQ(timeOut().front().substr(0, 2), "p ");
    EXPECT_EQ(timeOut().front(), kStandIn);

    // Now the server plays the person's turns after a bot's thinking time, without warnings.
    for (int turn = 0; turn < 2; ++turn) {
        untilTurnOf(0);
        h->take(ali);
        h->advance(150);
        EXPECT_NE(game()->turn(), 0);
        const std::vector<std::string> played = h->take(ali);
        ASSERT_GE(played.size(), 2u);
        EXPECT_EQ(played[0].back(), '1');
        EXPECT_EQ(played[1].back(), '3');
    }
    ASSERT_NE(game(), nullptr);
    EXPECT_EQ(h->engine.seatNames("masa")[0], "oyuncu1");

    // Any command brings the person back: the next turn is theirs again, with the clock.
    h->send(ali, "s geldim");
    untilTurnOf(0);
    h->take(ali);
    h->advance(2999);
    EXPECT_EQ(game()->turn(), 0);
    h->advance(1);
    EXPECT_EQ(h->take(ali), std::vector<std::string>{warning(2)});
    // One more time-out, though, and the server stands in again at once.
    h->advance(2000);
    EXPECT_EQ(h->take(ali).front(), kStandIn);
    EXPECT_EQ(h->engine.botRefusals(), 0);
}

TEST_F(TurnClock, APersonsOwnMoveEndsTheRunOfTimeOuts) {
    seat(1, 0);
    const ConnId ali = ids[0];
    for (int round = 0; round < 3; ++round) {
        // Two time-outs, then a turn played by the person: never three in a row.
        for (int k = 0; k < 2; ++k) {
            untilTurnOf(0);
            h->advance(5000);
        }
        untilTurnOf(0);
        h->send(ali, "p *** 1");
        h->send(ali, botDiscard(0));
        EXPECT_NE(game()->turn(), 0);
    }
    for (const std::string& line : h->take(ali)) {
        EXPECT_NE(line, kStandIn);
    }
}

TEST(TurnClockWithoutBots, ATimeOutPlaysTheTurnAndNobodyLosesTheSeat) {
    EngineConfig config = clockConfig(0);
    config.botFillDelayMs = -1;
    Harness h(config);
    const std::array<ConnId, 4> ids = h.fullTable("masa", "0300 0");  // the game started at 0, now is 1000
    h.advance(2000);
    EXPECT_EQ(h.take(ids[0]), std::vector<std::string>{warning(2)});
    h.advance(2000);
    for (ConnId id : ids) {
        const std::vector<std::string> seen = h.take(id);
        ASSERT_EQ(seen.size(), 1u) << ::testing::PrintToString(seen);
        EXPECT_EQ(seen.front().back(), '3');
    }
    ASSERT_NE(h.engine.game("masa"), nullptr);
    EXPECT_EQ(h.engine.game("masa")->turn(), 1);
    EXPECT_EQ(h.engine.seatNames("masa"),
              (std::array<std::string, 4>{"oyuncu1", "oyuncu2", "oyuncu3", "oyuncu4"}));
}

TEST(TurnClockTimers, OneClockPerTableHoweverManyTurnsArePlayed) {
    Harness h;  // people only, 90 s turns
    const std::array<ConnId, 4> ids = h.fullTable("masa", "0300 0");
    const std::size_t atStart = h.engine.pendingTimers();
    for (int turn = 0; turn < 40; ++turn) {
        const Game& game = *h.engine.game("masa");
        const int seat = game.turn();
        const ConnId player = ids[static_cast<std::size_t>(seat)];
        if (!game.mustDiscard()) {
            h.send(player, "p *** 1");
        }
        const Game& drawn = *h.engine.game("masa");
        h.send(player, "p " +
                           net::formatTileCode(BotBrain::leastUseful(
                               drawn.rack(seat), okeyFor(drawn.indicator()), drawn.doubles(seat))) +
                           " 3");
        ASSERT_NE(h.engine.game("masa")->turn(), seat);
        h.advance(10);
        EXPECT_LE(h.engine.pendingTimers(), atStart) << "after turn " << turn;
    }
}

TEST(TurnClockTimers, AClosedTableTakesItsClockWithIt) {
    Harness h(clockConfig(0));
    const ConnId ali = h.login("ali");
    h.enter(ali, "masa", "0300 0");
    h.send(ali, h.startCommand(ali));
    h.advance(1000);  // bots sit down; ali's turn starts with the clock
    ASSERT_NE(h.engine.game("masa"), nullptr);
    const std::size_t running = h.engine.pendingTimers();
    h.send(ali, "c ");  // the only person stands up: the game and the table end
    EXPECT_EQ(h.engine.game("masa"), nullptr);
    EXPECT_TRUE(h.engine.tableNames().empty());
    EXPECT_LT(h.engine.pendingTimers(), running);
    h.advance(60'000);  // long past the old deadline: nothing is due for a table that is gone
    EXPECT_TRUE(h.engine.tableNames().empty());
}

}  // namespace
}  // namespace zarn::server
