/*
 * Checks the rules solver from two sides: small tables of hands with known verdicts, and a few
 * thousand random hands that are winning by construction. Hands travel as tile counts, written as
 * codes in the tables or drawn from a full set by the generator. A random hand must first solve as
 * fourteen tiles, then still give a finish once a fifteenth is added. The returned rack goes
 * through the table's own finish check, so the solver and that check have to agree.
 */
#include <gtest/gtest.h>

#include <random>

#include "rules/Solver.h"

namespace zarn::rules {
namespace {

using net::WireTile;

TileCounts parseTiles(const std::string& codes) {
    // A code is three characters and a blank, hence the step of 4. Fourteen codes take 55
    // characters: the last starts at 52, and 52 + 3 just fits. The codes must be well formed, as
    // the parse result is used unchecked.
    TileCounts counts;
    for (std::size_t at = 0; at + 3 <= codes.size(); at += 4) {
        counts.add(*net::parseTileCode(codes.substr(at, 3)));
    }
    return counts;
}

struct Case {
    const char* name;
    std::string tiles;  // blank-separated codes
    WireTile indicator;
    bool groups;
    bool pairs;
};

TEST(Solver, RecognisesWinningAndLosingHands) {
    // Indicator 05 black (051) makes the black 6 (061) the okey.
    const std::vector<Case> cases = {
        {"sets and runs", "011 021 031 012 022 032 042 073 083 093 103 114 124 134", {5, 1}, true, false},
        {"wrap 12-13-1", "121 131 011 012 022 032 042 073 083 093 103 114 124 134", {5, 1}, true, false},
        {"13-1-2 is no run", "131 011 021 012 022 032 042 073 083 093 103 114 124 134", {5, 1}, false, false},
        {"okey fills a gap", "011 061 031 012 022 032 042 073 083 093 103 114 124 134", {5, 1}, true, false},
        {"two okeys stand for 12 and 13",
         "111 061 061 011 022 032 042 073 083 093 103 114 124 134",
         {5, 1},
         true,
         false},
        {"false okey is the black 6",
         "041 051 000 012 022 032 042 073 083 093 103 114 124 134",
         {5, 1},
         true,
         false},
        {"seven pairs", "011 011 022 022 033 033 044 044 052 052 063 063 074 074", {5, 1}, false, true},
        {"pairs with an okey",
         "011 061 022 022 033 033 044 044 052 052 063 063 074 074",
         {5, 1},
         false,
         true},
        {"nothing", "011 022 033 044 052 063 074 081 092 103 114 121 132 013", {5, 1}, false, false},
    };
    for (const Case& c : cases) {
        const TileCounts tiles = parseTiles(c.tiles);
        // A mistyped row stops here instead of passing as a hand that cannot win.
        ASSERT_EQ(tiles.total(), 14) << c.name;
        EXPECT_EQ(solveGroups(tiles, c.indicator).has_value(), c.groups) << c.name;
        EXPECT_EQ(solvePairs(tiles, c.indicator).has_value(), c.pairs) << c.name;
    }
}

// Builds a winning 14-tile hand from random runs and sets (okeys sometimes standing in), so the
// solver's completeness is tested too: every such hand plus any fifteenth tile must finish.
std::optional<TileCounts> randomWinningHand(std::mt19937_64& rng, WireTile indicator) {
    // Groups are drawn from this pool, the full set less the indicator lying on the table, so a
    // hand cannot hold more copies of a tile than are left.
    TileCounts left = TileCounts::of(fullTileSet());
    left.remove(indicator);
    const WireTile okey = okeyFor(indicator);
    TileCounts hand;
    std::uniform_int_distribution<int> colourOf(1, 4), valueOf(1, 13), lengthOf(3, 5), coin(0, 3);
    for (int attempt = 0; attempt < 50 && hand.total() < 14; ++attempt) {
        std::vector<WireTile> group;
        // The last group is cut to the room left: at 10 tiles a drawn 5 becomes 4. At 12 or 13 no
        // group fits any more and the hand is given up.
        const int length = std::min(lengthOf(rng), 14 - hand.total());
        if (length < 3) {
            break;
        }
        // A set has at most four colours, so a length of 5 becomes a run.
        if (coin(rng) == 0 && length <= 4) {
            const int value = valueOf(rng);
            for (int colour = 1; colour <= 4 && static_cast<int>(group.size()) < length; ++colour) {
                group.push_back({value, colour});
            }
        } else {
            const int colour = colourOf(rng);
            // Position 14 stands for the 1 after the 13. Three tiles may start at 12 at the
            // latest, giving 12-13-1, so no run goes on past that 1.
            const int start = std::uniform_int_distribution<int>(1, 15 - length)(rng);
            for (int k = 0; k < length; ++k) {
                const int position = start + k;
                group.push_back({position == 14 ? 1 : position, colour});
            }
        }
        // Tiles are taken from a copy, so a group that turns out impossible halfway leaves the
        // pool untouched.
        TileCounts trial = left;
        bool ok = true;
        for (WireTile& tile : group) {
            if (tile == okey) {
                tile = {0, 0};  // the okey's face as a plain tile is a false okey
            }
            if (coin(rng) == 0 && trial.contains(okey)) {
                tile = okey;  // an okey stands in
            }
            ok = ok && trial.remove(tile);
        }
        if (!ok) {
            continue;
        }
        left = trial;
        for (const WireTile& tile : group) {
            hand.add(tile);
        }
    }
    if (hand.total() != 14) {
        return std::nullopt;
    }
    return hand;
}

TEST(Solver, FinishesEveryBuiltWinningHandWithARackTheSharedCheckAccepts) {
    // The fixed seed lets a failing round be run again.
    std::mt19937_64 rng(7);
    int hands = 0;
    for (int round = 0; round < 4000; ++round) {
        const WireTile indicator{std::uniform_int_distribution<int>(1, 13)(rng),
                                 std::uniform_int_distribution<int>(1, 4)(rng)};
        std::optional<TileCounts> winning = randomWinningHand(rng, indicator);
        if (!winning) {
            continue;
        }
        ++hands;
        ASSERT_TRUE(solveGroups(*winning, indicator).has_value()) << round;
        TileCounts hand = *winning;
        hand.add(WireTile{std::uniform_int_distribution<int>(1, 13)(rng), 2});
        const auto plan = findFinish(hand, indicator, false);
        ASSERT_TRUE(plan.has_value()) << round;
        // The rack must hold exactly the fifteen tiles given, none lost or invented.
        EXPECT_EQ(*TileCounts::ofRack(plan->rack), hand);
        EXPECT_EQ(plan->rack[static_cast<std::size_t>(plan->slot)], plan->tile);
        EXPECT_TRUE(table::EvaluateFinish(plan->rack, indicator, plan->slot, false).finished());
    }
    // Skipped rounds prove nothing, so enough hands must really have been built.
    EXPECT_GT(hands, 1000);
}

TEST(Solver, PrefersTheFinishThatCostsTheOthersMost) {
    // Seven pairs plus an okey: finishing by pairs with the okey on the centre is worth 8.
    const TileCounts hand = parseTiles("011 011 022 022 033 033 044 044 052 052 063 063 074 074 061");
    // Other finishes exist: the okey could partner one black 1 while the other black 1 finishes.
    // The solver has to choose the dearer one.
    const auto plan = findFinish(hand, {5, 1}, false);
    ASSERT_TRUE(plan.has_value());
    EXPECT_EQ(plan->result.kind, table::FinishKind::Pairs);
    EXPECT_TRUE(plan->result.finishedWithOkey);
    EXPECT_EQ(finishPenalty(plan->result), 8);
    // Going doubles rules groups out.
    const TileCounts groupsOnly = parseTiles("011 021 031 012 022 032 042 073 083 093 103 114 124 134 101");
    // These fifteen tiles are all different and hold no okey, so pairs cannot rescue the hand.
    EXPECT_FALSE(findFinish(groupsOnly, {5, 1}, true).has_value());
}

}  // namespace
}  // namespace zarn::rules
