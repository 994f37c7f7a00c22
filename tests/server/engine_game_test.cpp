// Whole hands through the engine with four scripted players: every kind of move, every refusal,
// scores, the empty centre, the end of a game and the players who vanish.
#include <gtest/gtest.h>

#include "EngineHarness.h"
#include "rules/Solver.h"

namespace zarn::server {
namespace {

using net::WireTile;
using testing::Harness;

// Each code is three characters followed by one separator, so the index moves by four. The bound
// tests only the three characters, so the last code counts without a trailing space: 15 codes make
// 59 characters, and the last one starts at 56. The parsed value is dereferenced unchecked, so a
// code that does not parse must not be passed in.
std::vector<WireTile> tiles(const std::string& codes) {
    std::vector<WireTile> result;
    for (std::size_t at = 0; at + 3 <= codes.size(); at += 4) {
        result.push_back(*net::parseTileCode(codes.substr(at, 3)));
    }
    return result;
}

// Black 5 shows: the black 6 is the okey. The starter's 15 tiles finish by groups with the black 10
// on the centre.
const WireTile kIndicator{5, 1};
// Four runs and a spare: 1-2-3 in colour 1, 1 to 4 in colour 2, 7 to 10 in colour 3 and 11 to 13
// in colour 4 use 3 + 4 + 4 + 3 = 14 tiles. The 101 is left over to be thrown.
const std::string kWinning = "011 021 031 012 022 032 042 073 083 093 103 114 124 134 101";

class ScriptedGame : public ::testing::Test {
protected:
    // The table is opened here and not in a constructor, so that the virtual options() of a
    // derived fixture takes effect.
    void SetUp() override { ids = h.fullTable("masa", options()); }
    virtual std::string options() const { return "0100 0"; }  // points game from 7

    // Looks the game up again on each call. Use it only while a game runs at "masa": once a score
    // has reached zero the engine has dropped the game, and tests then ask h.engine.game() for
    // null instead.
    Game& game() { return *h.engine.gameForTest("masa"); }

    /// The starter gets `starterTiles`; the others get the rest of the set in order, 14 each;
    /// `centreSize` tiles stay in the centre (the remaining ones are left out of the hand).
    void arrange(const std::string& starterTiles, int starter = 0, std::size_t centreSize = 48) {
        // One copy of the indicator is set aside first, so a hand may hold its twin 051 but not
        // both. The counts then add up: 1 indicator, 15 for the starter, 3 x 14 = 42 for the
        // others and 48 in the centre make 106.
        TileCounts left = TileCounts::of(fullTileSet());
        left.remove(kIndicator);
        std::array<std::vector<WireTile>, 4> racks;
        racks[static_cast<std::size_t>(starter)] = tiles(starterTiles);
        for (const WireTile& tile : racks[static_cast<std::size_t>(starter)]) {
            // A hand that asks for more copies of a tile than are left stops here. The assertion
            // leaves only this helper; the calling test goes on with the previous deal.
            ASSERT_TRUE(left.remove(tile));
        }
        std::vector<WireTile> rest = left.tiles();
        std::size_t next = 0;
        for (int s = 0; s < 4; ++s) {
            if (s != starter) {
                racks[static_cast<std::size_t>(s)].assign(
                    rest.begin() + static_cast<std::ptrdiff_t>(next),
                    rest.begin() + static_cast<std::ptrdiff_t>(next + 14));
                next += 14;
            }
        }
        // The centre is the stretch right after the three dealt racks. Draws come from its back,
        // so centre().back() is the next tile to be drawn.
        std::vector<WireTile> centre(rest.begin() + static_cast<std::ptrdiff_t>(next),
                                     rest.begin() + static_cast<std::ptrdiff_t>(next + centreSize));
        game().arrange(racks, centre, kIndicator, starter);
    }

    // Compares the full queue of each player with this single line, so lines left unread from an
    // earlier step make it fail. It also empties the queues for the next step.
    void expectAll(const std::string& line) {
        for (ConnId id : ids) {
            EXPECT_EQ(h.take(id), std::vector<std::string>{line}) << "player " << id;
        }
    }

    // Builds the finishing command from the rack as it stands, so it must be called before the
    // move is sent. After an announcement of doubles the search follows that rule too. Without a
    // finish it records a failure and returns an empty string.
    std::string finishLine(ConnId player, int seat) {
        const std::optional<FinishPlan> plan =
            findFinish(game().rack(seat), kIndicator, game().doubles(seat));
        EXPECT_TRUE(plan.has_value());
        (void)player;
        return plan ? "p " + net::formatTileCode(plan->tile) + " 4 " + net::formatRackString(plan->rack) +
                          ' ' + std::to_string(plan->slot)
                    : std::string();
    }

    Harness h;
    std::array<ConnId, 4> ids{};
};

class PairedGame : public ScriptedGame {
protected:
    std::string options() const override { return "1110 0"; }  // paired from 7, racks may be shown
};

TEST_F(ScriptedGame, DiscardTakeAndAHiddenDraw) {
    arrange(kWinning);
    h.send(ids[0], "p 101 3");
    expectAll("p 101 3");
    EXPECT_EQ(game().turn(), 1);
    h.send(ids[1], "p 101 2");
    expectAll("p 101 2");
    // Read before the draw, to compare with what player 2 gets later. Player 1 takes the discard
    // and not a centre tile, so the back of the centre stays the same until then.
    const WireTile next = game().centre().back();
    h.send(ids[1], "p 131 3");  // a tile the right-hand player does not hold
    EXPECT_EQ(h.one(ids[1]), "p -");
    const WireTile thrown = game().rack(1).tiles().front();
    h.send(ids[1], "p " + net::formatTileCode(thrown) + " 3");
    expectAll("p " + net::formatTileCode(thrown) + " 3");
    h.send(ids[2], "p *** 1");
    EXPECT_EQ(h.one(ids[2]), "p " + net::formatTileCode(next) + " 1");
    // The drawer sees the real code and the others only asterisks, which is why expectAll cannot
    // be used for a draw.
    for (ConnId other : {ids[0], ids[1], ids[3]}) {
        EXPECT_EQ(h.one(other), "p *** 1") << "nobody else learns the drawn tile";
    }
    EXPECT_EQ(game().rack(2).total(), 15);
}

TEST_F(ScriptedGame, RefusedMovesChangeNothingAndOnlyReleaseTheMover) {
    arrange(kWinning);
    const TileCounts before = game().rack(0);
    // In a rack string an empty slot is one underscore and a tile is three characters: 15 tiles
    // and 15 underscores fill 30 slots. Slots count from zero. In the second-last rack slot 3
    // holds 012, not the 101 being thrown; in the last one slot 14 does hold 101, but the tiles
    // before it form no groups.
    const std::vector<std::pair<ConnId, std::string>> refused = {
        {ids[0], "p *** 1"},  // holds 15: must discard or finish
        {ids[0], "p 131 3"},  // not held
        {ids[1], "p 101 3"},  // not that player's turn
        {ids[1], "p *** 1"},
        {ids[0], "p 051 5"},                                 // does not hold the indicator's twin
        {ids[0], "p 999 3"},                                 // no such tile
        {ids[0], "p 101 7"},                                 // no such kind
        {ids[0], "p 101 2"},                                 // nothing to take
        {ids[0], "p 101 4 " + std::string(30, '_') + " 0"},  // rack not the player's tiles
        {ids[0], "p 101 4 011021031012022032042073083093103114124134101_______________ 3"},  // tile not there
        {ids[0], "p 101 4 011012021022031032042073083093103114124134101_______________ 14"},  // no finish
    };
    for (const auto& [player, line] : refused) {
        h.send(player, line);
        EXPECT_EQ(h.take(player), std::vector<std::string>{"p -"}) << line;
        for (ConnId other : ids) {
            if (other != player) {
                EXPECT_TRUE(h.take(other).empty()) << line;
            }
        }
    }
    // The state is compared once after the whole list, so a refused move that altered the rack,
    // turn, centre or scores shows up here even if its reply was right.
    EXPECT_EQ(game().rack(0), before);
    EXPECT_EQ(game().turn(), 0);
    EXPECT_EQ(game().centre().size(), 48u);
    EXPECT_EQ(game().scores(), (std::array<int, 4>{7, 7, 7, 7}));
}

TEST_F(ScriptedGame, AFinishScoresAndTheFinisherStartsTheNextHand) {
    arrange(kWinning);
    const std::string finish = finishLine(ids[0], 0);
    h.send(ids[0], finish);
    for (std::size_t k = 0; k < 4; ++k) {
        const std::vector<std::string> lines = h.take(ids[k]);
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0], finish);
        // An ordinary finish costs each opponent 2 points: 7 - 2 = 5.
        EXPECT_EQ(lines[1], "<> 7 5 5 5");
        // Two leading characters, then three for each code, and one code more than the player has
        // tiles: 2 + 3 x 16 = 50 for the finisher, 2 + 3 x 15 = 47 for the others.
        EXPECT_EQ(lines[2].size(), 2u + 3u * (k == 0 ? 16u : 15u)) << "the finisher gets 15 tiles";
    }
    EXPECT_EQ(game().turn(), 0);
    EXPECT_EQ(game().allTiles(), TileCounts::of(fullTileSet()));
}

TEST_F(PairedGame, BothOpponentsLoseAndPartnersNothing) {
    arrange(kWinning);
    h.send(ids[0], finishLine(ids[0], 0));
    // Seats 0 and 2 are partners, so only seats 1 and 3 drop from 7 to 5.
    EXPECT_EQ(h.take(ids[2])[1], "<> 7 5 7 5");
}

TEST_F(PairedGame, ARackIsShownToThePartnerOnly) {
    arrange(kWinning);
    net::Rack rack{};
    std::size_t slot = 0;
    for (const WireTile& tile : game().rack(0).tiles()) {
        rack[slot++] = tile;
    }
    const std::string show = "e " + net::formatRackString(rack);
    h.send(ids[0], show);
    // The sender gets a bare "e" whether the rack was passed on or not. Only the partner's queue
    // tells the two apart.
    EXPECT_EQ(h.take(ids[0]), std::vector<std::string>{"e"});
    EXPECT_EQ(h.take(ids[2]), std::vector<std::string>{show});
    EXPECT_TRUE(h.take(ids[1]).empty());
    h.send(ids[0], show);  // within the minute
    EXPECT_EQ(h.take(ids[0]), std::vector<std::string>{"e"});
    EXPECT_TRUE(h.take(ids[2]).empty());
    // With the minute over, the time limit cannot be what stops the next show; the refusal must
    // come from the tiles.
    h.advance(60'000);
    h.send(ids[1], show);  // not that player's tiles
    EXPECT_EQ(h.take(ids[1]), std::vector<std::string>{"e"});
    EXPECT_TRUE(h.take(ids[3]).empty());
}

TEST_F(ScriptedGame, ShowingARackNeedsAPairedTable) {
    arrange(kWinning);
    net::Rack rack{};
    std::size_t slot = 0;
    for (const WireTile& tile : game().rack(0).tiles()) {
        rack[slot++] = tile;
    }
    // The tiles are the sender's own and nothing was shown before, so the table's options are what
    // keeps the rack from seat 2.
    h.send(ids[0], "e " + net::formatRackString(rack));
    EXPECT_EQ(h.take(ids[0]), std::vector<std::string>{"e"});
    EXPECT_TRUE(h.take(ids[2]).empty());
}

TEST_F(ScriptedGame, TheIndicatorIsShownOnceOnTheTurnBeforeDrawing) {
    // The winning hand with 051, the indicator's twin, in place of 101. Showing it takes one point
    // from each opponent, 7 to 6, and leaves the tile in the rack, so it can still be discarded
    // below.
    arrange("051 011 021 031 012 022 032 042 073 083 093 103 114 124 134");
    h.send(ids[0], "p 051 5");
    expectAll("p 051 5");
    EXPECT_EQ(game().scores(), (std::array<int, 4>{7, 6, 6, 6}));
    h.send(ids[0], "p 051 5");
    EXPECT_EQ(h.one(ids[0]), "p -");
    h.send(ids[0], "p 051 3");
    expectAll("p 051 3");
    h.send(ids[1], "p *** 1");
    h.take(ids[1]);
    EXPECT_FALSE(game().mayShowIndicator(1));
}

TEST_F(ScriptedGame, AnIndicatorShowThatEndsTheGameSendsTheScores) {
    arrange("051 011 021 031 012 022 032 042 073 083 093 103 114 124 134");
    // Seat 1 is put one point from zero, so the single point of an indicator show ends the game:
    // 1, 3, 3 become 0, 2, 2. A show that does not end the game sends no score line.
    game().scores() = {7, 1, 3, 3};
    h.send(ids[0], "p 051 5");
    const std::vector<std::string> lines = h.take(ids[1]);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "p 051 5");
    EXPECT_EQ(lines[1], "<> 7 0 2 2");
    EXPECT_EQ(h.engine.game("masa"), nullptr);
}

TEST_F(ScriptedGame, DoublesAreAnnouncedAndRuleOutAGroupsFinish) {
    arrange(kWinning);
    h.send(ids[0], "d ");
    expectAll("d oyuncu1");
    h.send(ids[0], "d ");
    EXPECT_EQ(h.one(ids[0]), "d");
    h.send(ids[1], "d ");
    EXPECT_EQ(h.one(ids[1]), "d");
    // The search is told that no doubles were announced, to get the groups finish that the engine
    // must now refuse. finishLine() would pass on the announcement and not look for this one.
    const std::optional<FinishPlan> groups = findFinish(game().rack(0), kIndicator, false);
    ASSERT_TRUE(groups.has_value());
    h.send(ids[0], "p " + net::formatTileCode(groups->tile) + " 4 " + net::formatRackString(groups->rack) +
                       ' ' + std::to_string(groups->slot));
    EXPECT_EQ(h.one(ids[0]), "p -");
}

TEST_F(ScriptedGame, AnEmptyCentreReplaysTheHandStartedByThePlayerWhoFoundIt) {
    // Two centre tiles: player 1 draws one, and player 2 then finds only the last.
    arrange(kWinning, 0, 2);
    h.send(ids[0], "p 101 3");
    expectAll("p 101 3");
    h.send(ids[1], "p *** 1");
    for (ConnId id : ids) {
        h.take(id);
    }
    const WireTile thrown = game().rack(1).tiles().back();
    h.send(ids[1], "p " + net::formatTileCode(thrown) + " 3");
    expectAll("p " + net::formatTileCode(thrown) + " 3");
    h.send(ids[2], "p *** 1");  // the last tile is never given out
    for (std::size_t k = 0; k < 4; ++k) {
        const std::vector<std::string> lines = h.take(ids[k]);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0], "p *** 1");
        // Player 2, who found the centre empty, gets the 15 tiles of a starter in the new deal,
        // and no score changes.
        EXPECT_EQ(lines[1].size(), 2u + 3u * (k == 2 ? 16u : 15u));
    }
    EXPECT_EQ(game().turn(), 2);
    EXPECT_EQ(game().scores(), (std::array<int, 4>{7, 7, 7, 7}));
}

TEST_F(ScriptedGame, AZeroEndsTheGameAndUpdatesRatings) {
    arrange(kWinning);
    // With 2 points lost by each opponent, seats 1 and 2 both land on zero in the same finish and
    // seat 3 keeps 3.
    game().scores() = {7, 2, 2, 5};
    h.send(ids[0], finishLine(ids[0], 0));
    const std::vector<std::string> lines = h.take(ids[1]);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], "<> 7 0 0 3");
    EXPECT_EQ(h.engine.game("masa"), nullptr);
    EXPECT_EQ(h.engine.seatNames("masa"), (std::array<std::string, 4>{}));
    const int winner = h.store().find("oyuncu1")->rating;
    const int loser = h.store().find("oyuncu2")->rating;
    EXPECT_GT(winner, 1500);
    EXPECT_LT(loser, 1500);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "j oyuncu1 " + std::to_string(winner)), lines.end());
    // The profiles count the game, the win, the finish and the new rating.
    const PlayerRecord first = *h.store().record("oyuncu1");
    EXPECT_EQ(first.games, 1);
    EXPECT_EQ(first.wins, 1);
    // The three counters are summed, so the test holds whichever kind of finish the search picked.
    EXPECT_EQ(first.finishesNormal + first.finishesOkey + first.finishesPairs, 1);
    EXPECT_EQ(h.store().record("oyuncu2")->wins, 0);
    ASSERT_EQ(h.store().ratingHistory("oyuncu2", 10).size(), 1u);
    EXPECT_EQ(h.store().ratingHistory("oyuncu2", 10).back().rating, loser);
    // Everyone may sit down again.
    h.send(ids[1], h.startCommand(ids[1]));
    EXPECT_EQ(h.take(ids[1]).back(), "o 1 010");
}

// Drives Game directly, without an engine, so no new hand is dealt after the finish. The base
// penalty is 2; an okey thrown on the centre doubles it, and so do seven pairs, so both together
// cost 8. Starting from 11 keeps the scores above zero (11 - 8 = 3), where the floor at zero would
// hide the real penalty.
TEST(GameRules, FinishPenaltiesByKind) {
    struct Case {
        const char* name;
        std::string hand;  // 15 tiles; the best finish is taken
        bool paired;
        std::array<int, 4> scores;
    };
    // Black 6 (061) is the okey.
    const std::vector<Case> cases = {
        {"groups", kWinning, false, {11, 9, 9, 9}},
        {"groups, okey on the centre",
         "011 021 031 012 022 032 042 073 083 093 103 114 124 134 061",
         false,
         {11, 7, 7, 7}},
        {"pairs", "011 011 022 022 033 033 044 044 052 052 063 063 074 074 101", false, {11, 7, 7, 7}},
        {"pairs, okey on the centre",
         "011 011 022 022 033 033 044 044 052 052 063 063 074 074 061",
         false,
         {11, 3, 3, 3}},
        {"paired game", kWinning, true, {11, 9, 11, 9}},
    };
    for (const Case& c : cases) {
        Game game(c.paired, 11);
        // Only the finisher needs tiles here; the other racks and the centre can stay empty.
        game.arrange({tiles(c.hand), {}, {}, {}}, {}, kIndicator, 0);
        const std::optional<FinishPlan> plan = findFinish(game.rack(0), kIndicator, false);
        ASSERT_TRUE(plan.has_value()) << c.name;
        ASSERT_TRUE(game.finish(0, plan->tile, plan->rack, plan->slot).has_value()) << c.name;
        EXPECT_EQ(game.scores(), c.scores) << c.name;
        EXPECT_FALSE(game.handRunning()) << c.name;
    }
}

TEST(GameRules, ScoresNeverGoBelowZero) {
    Game game(false, 5);
    game.arrange({tiles(kWinning), {}, {}, {}}, {}, kIndicator, 0);
    // Covers a score below the penalty and one equal to it: 1 - 2 is held at 0, 2 - 2 is exactly
    // 0, and 5 - 2 leaves 3. One zero is enough to end the game.
    game.scores() = {5, 1, 2, 5};
    const auto plan = findFinish(game.rack(0), kIndicator, false);
    ASSERT_TRUE(game.finish(0, plan->tile, plan->rack, plan->slot).has_value());
    EXPECT_EQ(game.scores(), (std::array<int, 4>{5, 0, 0, 3}));
    EXPECT_TRUE(game.over());
}

TEST(EngineVanish, WithoutBotsAVanishedPlayerEndsTheGame) {
    Harness h;
    const std::array<ConnId, 4> ids = h.fullTable("masa");
    h.engine.disconnect(ids[1]);
    // The exact comparison fixes the order too: the end of the game is told before the departure.
    for (ConnId id : {ids[0], ids[2], ids[3]}) {
        EXPECT_EQ(h.take(id), (std::vector<std::string>{"u 6", "c oyuncu2"}));
    }
    EXPECT_EQ(h.engine.game("masa"), nullptr);
}

}  // namespace
}  // namespace zarn::server
