// The server's seeded shuffle: the generator's stream as the standard fixes it, uniform draws in a
// range that discard the incomplete top block, a fair Fisher–Yates, and known deals for fixed seeds,
// so that any change to how deals come from a seed is noticed.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "server/Game.h"
#include "server/Shuffle.h"

namespace zarn::server {
namespace {

std::string codes(const std::vector<net::WireTile>& tiles, std::size_t count) {
    std::string text;
    for (std::size_t k = 0; k < count && k < tiles.size(); ++k) {
        text += (k == 0 ? "" : " ") + net::formatTileCode(tiles[k]);
    }
    return text;
}

TEST(Shuffle, TheGeneratorsStreamIsTheOneTheStandardFixes) {
    std::mt19937_64 rng;  // the default seed, 5489
    rng.discard(9999);
    EXPECT_EQ(rng(), 9981545732273789042ULL);
}

TEST(Shuffle, UniformDrawsStayInRangeAndDiscardTheIncompleteTopBlock) {
    const std::uint64_t top = ~std::uint64_t{0};
    for (const std::uint64_t bound : {std::uint64_t{1}, std::uint64_t{2}, std::uint64_t{3}, std::uint64_t{55},
                                      std::uint64_t{106}, (std::uint64_t{1} << 63) + 1, top - 1, top}) {
        // The same rule worked out on a second generator with the same seed: outputs at or above
        // 2^64 - (2^64 mod bound) are skipped, the first other one is taken modulo the bound.
        std::mt19937_64 rng(7);
        std::mt19937_64 reference(7);
        const std::uint64_t incomplete = (top - bound + 1) % bound;
        int skipped = 0;
        for (int draw = 0; draw < 2000; ++draw) {
            std::uint64_t x = reference();
            while (x > top - incomplete) {
                x = reference();
                ++skipped;
            }
            const std::uint64_t got = uniformBelow(rng, bound);
            ASSERT_LT(got, bound) << "bound " << bound;
            ASSERT_EQ(got, x % bound) << "bound " << bound << ", draw " << draw;
        }
        if (bound == (std::uint64_t{1} << 63) + 1) {
            // Almost half of all outputs lie in this bound's incomplete block.
            EXPECT_GT(skipped, 1500) << "the incomplete block is not skipped";
        }
    }
}

TEST(Shuffle, EveryOrderIsEquallyLikely) {
    // 60,000 shuffles of three items: a fair shuffle gives each of the six orders about 10,000
    // times (a standard deviation of about 91); the classic mistake of swapping with any position
    // gives some orders 8,889 and others 11,111.
    std::mt19937_64 rng(2024);
    std::map<std::vector<int>, int> seen;
    for (int k = 0; k < 60'000; ++k) {
        std::vector<int> items{0, 1, 2};
        shuffleInPlace(items, rng);
        ++seen[items];
    }
    ASSERT_EQ(seen.size(), 6u);
    for (const auto& [order, count] : seen) {
        EXPECT_NEAR(count, 10'000, 500) << ::testing::PrintToString(order);
    }
}

TEST(Shuffle, AShuffledSetHoldsTheSameTiles) {
    std::mt19937_64 rng(3);
    std::vector<net::WireTile> tiles = fullTileSet();
    shuffleInPlace(tiles, rng);
    EXPECT_EQ(TileCounts::of(tiles), TileCounts::of(fullTileSet()));
    EXPECT_NE(tiles, fullTileSet());
}

// Known deals. These were computed once from this shuffle and are pinned: if one changes, every
// seed deals differently from before (replays and seeded test runs with it).
TEST(Shuffle, KnownShufflesForFixedSeeds) {
    const std::vector<std::pair<std::uint64_t, std::string>> known = {
        {1, "024 073 134 111 011 113 033 102 114 091 021 132 081 134 101 012 083 092 104 062"},
        {42, "134 134 084 091 032 041 133 061 011 064 103 031 032 062 084 121 024 093 034 093"},
    };
    for (const auto& [seed, first] : known) {
        std::mt19937_64 rng(seed);
        std::vector<net::WireTile> tiles = fullTileSet();
        shuffleInPlace(tiles, rng);
        EXPECT_EQ(codes(tiles, 20), first) << "seed " << seed;
    }
}

TEST(Shuffle, KnownDealForAFixedSeed) {
    std::mt19937_64 rng(1);
    Game game(false, 7);
    game.start(rng);
    // The indicator is the shuffle's first numbered tile; seat 0 starts with the next 15 (its rack
    // is listed sorted), seat 1 has the 14 after them, and the centre is drawn from its end.
    EXPECT_EQ(net::formatTileCode(game.indicator()), "024");
    EXPECT_EQ(codes(game.rack(0).tiles(), 15), "011 012 021 033 073 081 091 101 102 111 113 114 132 134 134");
    EXPECT_EQ(codes(game.rack(1).tiles(), 14), "012 032 032 044 053 062 063 073 074 082 083 092 104 000");
    EXPECT_EQ(
        codes(game.centre(), 48),
        "124 104 121 034 041 071 132 112 113 094 044 131 013 084 013 122 061 094 021 123 054 121 041 114 "
        "092 033 133 061 122 022 082 071 103 093 042 042 051 051 081 063 111 000 103 014 052 072 101 043");
}

}  // namespace
}  // namespace zarn::server
