// The hand solver over fixed, seeded sets of hands: the time per hand, median, p99 and worst.
//
// Every benchmark iteration is one pass over its set, timing each hand on its own; a hand's time is
// the median of its passes (nine by default), so one preemption or cache miss does not become the
// "worst". The passes over a set alternate with nothing else, so each hand's runs are spread over
// the whole run and noise weighs on all hands alike.
//
// Sets:
// - 14 tiles asked whether they win by groups or by pairs (what any check of a finished hand
//   costs): random deals, and winning hands with none, one or two okeys.
// - The bot's real question, the best finish of a 15-tile hand: random deals; hands that win (14
//   tiles in groups plus any tile) and hands one tile away from a win, each with none, one or two
//   okeys standing in for tiles; seven pairs with okeys; and tiles of only two colours with okeys,
//   the hands with the most ways to cut runs.
//
// Run: build/perf/bench/server/server_solver_bench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "rules/Solver.h"

namespace {

using zarn::net::WireTile;
using zarn::rules::TileCounts;

constexpr int kHands = 5'000;
constexpr int kPasses = 9;

struct Hand {
    TileCounts tiles;
    WireTile indicator;
};

// The tiles of a table still to be dealt from, by face, and the okey of the deal.
class Deck {
public:
    Deck(std::mt19937_64& rng, WireTile indicator) : rng_(rng), okey_(zarn::rules::okeyFor(indicator)) {
        left_.fill(zarn::rules::kCopiesPerFace);
        take(indicator);
    }
    WireTile okey() const { return okey_; }
    bool has(WireTile tile) const { return left_[face(tile)] > 0; }
    bool take(WireTile tile) {
        if (!has(tile)) {
            return false;
        }
        --left_[face(tile)];
        return true;
    }
    void put(WireTile tile) { ++left_[face(tile)]; }
    // A random tile still in the deck.
    WireTile any() {
        while (true) {
            const WireTile tile =
                zarn::rules::tileOfFace(static_cast<int>(rng_() % zarn::rules::kFaceCount));
            if (take(tile)) {
                return tile;
            }
        }
    }

private:
    static std::size_t face(WireTile tile) { return static_cast<std::size_t>(*zarn::rules::faceOf(tile)); }
    std::mt19937_64& rng_;
    WireTile okey_;
    std::array<int, zarn::rules::kFaceCount> left_{};
};

WireTile randomIndicator(std::mt19937_64& rng) {
    return WireTile{static_cast<int>(rng() % 13) + 1, static_cast<int>(rng() % 4) + 1};
}

// A numbered tile that is not the okey (the okey's face is a joker; its false okey is "000").
bool plainTile(const Deck& deck, WireTile tile) {
    return !(tile == deck.okey());
}

// One random group of `size` tiles from the deck: a run of one colour (12-13-1 allowed) or a set
// of different colours. Empty when the deck cannot give the group it drew.
std::vector<WireTile> randomGroup(std::mt19937_64& rng, Deck& deck, int size) {
    std::vector<WireTile> group;
    const bool run = size > 4 || rng() % 2 == 0;
    if (run) {
        const int colour = static_cast<int>(rng() % 4) + 1;
        const int start =
            static_cast<int>(rng() % static_cast<unsigned>(15 - size)) + 1;  // may end on 14 = 1
        for (int v = start; v < start + size; ++v) {
            group.push_back({v == 14 ? 1 : v, colour});
        }
    } else {
        const int value = static_cast<int>(rng() % 13) + 1;
        std::array<int, 4> colours{1, 2, 3, 4};
        std::shuffle(colours.begin(), colours.end(), rng);
        for (int k = 0; k < size; ++k) {
            group.push_back({value, colours[static_cast<std::size_t>(k)]});
        }
    }
    std::vector<WireTile> taken;
    for (const WireTile& tile : group) {
        if (!plainTile(deck, tile) || !deck.take(tile)) {
            for (const WireTile& back : taken) {
                deck.put(back);
            }
            return {};
        }
        taken.push_back(tile);
    }
    return group;
}

// Fourteen tiles that split into groups, `okeys` of them then replaced by okeys.
std::vector<WireTile> winningTiles(std::mt19937_64& rng, Deck& deck, int okeys) {
    static const std::vector<std::vector<int>> kShapes = {
        {3, 3, 4, 4}, {3, 3, 3, 5}, {4, 5, 5}, {3, 4, 7}, {3, 3, 8}, {4, 4, 6}, {3, 5, 6}, {3, 3, 4, 4}};
    const std::vector<int>& shape = kShapes[rng() % kShapes.size()];
    std::vector<WireTile> tiles;
    for (const int size : shape) {
        std::vector<WireTile> group;
        while (group.empty()) {
            group = randomGroup(rng, deck, size);
        }
        tiles.insert(tiles.end(), group.begin(), group.end());
    }
    std::shuffle(tiles.begin(), tiles.end(), rng);
    for (int k = 0; k < okeys; ++k) {
        deck.put(tiles[static_cast<std::size_t>(k)]);
        deck.take(deck.okey());
        tiles[static_cast<std::size_t>(k)] = deck.okey();
    }
    return tiles;
}

// Seven pairs, `okeys` of the tiles replaced by okeys.
std::vector<WireTile> pairTiles(std::mt19937_64& rng, Deck& deck, int okeys) {
    std::vector<WireTile> tiles;
    while (tiles.size() < 14) {
        const WireTile tile =
            zarn::rules::tileOfFace(static_cast<int>(rng() % zarn::rules::kNumberedFaces));
        if (plainTile(deck, tile) && deck.take(tile)) {
            if (deck.take(tile)) {
                tiles.push_back(tile);
                tiles.push_back(tile);
            } else {
                deck.put(tile);
            }
        }
    }
    for (int k = 0; k < okeys; ++k) {
        const std::size_t at = 2 * static_cast<std::size_t>(k);  // one tile of each of the first pairs
        deck.put(tiles[at]);
        deck.take(deck.okey());
        tiles[at] = deck.okey();
    }
    return tiles;
}

enum class Kind { Random, Winning, OneAway, Pairs, TwoColours };

// `kHands` hands of `size` (14 or 15) tiles of one kind, each with `okeys` okeys where the kind
// builds them. For 15 tiles the fifteenth is any tile left in the deck.
std::vector<Hand> makeHands(Kind kind, int size, int okeys, std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::vector<Hand> hands;
    hands.reserve(kHands);
    while (hands.size() < kHands) {
        const WireTile indicator = randomIndicator(rng);
        Deck deck(rng, indicator);
        std::vector<WireTile> tiles;
        switch (kind) {
            case Kind::Random:
                while (static_cast<int>(tiles.size()) < size) {
                    tiles.push_back(deck.any());
                }
                break;
            case Kind::Winning:
                tiles = winningTiles(rng, deck, okeys);
                break;
            case Kind::OneAway: {
                tiles = winningTiles(rng, deck, okeys);
                const WireTile swapped = tiles.back();  // a plain tile: the okeys are in front
                tiles.back() = deck.any();
                deck.put(swapped);
                break;
            }
            case Kind::Pairs:
                tiles = pairTiles(rng, deck, okeys);
                break;
            case Kind::TwoColours: {
                // Many ways to cut runs: every tile of two colours, the okeys among them.
                const int first = static_cast<int>(rng() % 4) + 1;
                const int second = first % 4 + 1;
                for (int k = 0; k < okeys; ++k) {
                    deck.take(deck.okey());
                    tiles.push_back(deck.okey());
                }
                while (static_cast<int>(tiles.size()) < size) {
                    const WireTile tile{static_cast<int>(rng() % 13) + 1, rng() % 2 == 0 ? first : second};
                    if (plainTile(deck, tile) && deck.take(tile)) {
                        tiles.push_back(tile);
                    }
                }
                break;
            }
        }
        while (static_cast<int>(tiles.size()) < size) {
            tiles.push_back(deck.any());
        }
        hands.push_back({TileCounts::of(tiles), indicator});
    }
    return hands;
}

double median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2),
                     values.end());
    return values[values.size() / 2];
}

// One pass over the hands per iteration; each hand's time is the median of its passes.
template <typename Solve>
void timeEach(benchmark::State& state, const std::vector<Hand>& hands, Solve solve) {
    std::vector<std::vector<double>> micros(hands.size());
    int solved = 0;
    for (auto _ : state) {
        solved = 0;
        for (std::size_t k = 0; k < hands.size(); ++k) {
            const auto start = std::chrono::steady_clock::now();
            const bool found = solve(hands[k]);
            const auto end = std::chrono::steady_clock::now();
            micros[k].push_back(std::chrono::duration<double, std::micro>(end - start).count());
            solved += found ? 1 : 0;
        }
    }
    std::vector<double> perHand;
    perHand.reserve(hands.size());
    for (const std::vector<double>& runs : micros) {
        perHand.push_back(median(runs));
    }
    std::sort(perHand.begin(), perHand.end());
    state.counters["median_us"] = perHand[perHand.size() / 2];
    state.counters["p99_us"] = perHand[perHand.size() * 99 / 100];
    state.counters["worst_us"] = perHand.back();
    state.counters["solved"] = solved;
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(hands.size()));
}

bool wins(const Hand& hand) {
    return zarn::rules::solveGroups(hand.tiles, hand.indicator).has_value() ||
           zarn::rules::solvePairs(hand.tiles, hand.indicator).has_value();
}

bool finishes(const Hand& hand) {
    return zarn::rules::findFinish(hand.tiles, hand.indicator, false).has_value();
}

struct Set {
    const char* name;
    Kind kind;
    int okeys;
};

void registerAll() {
    static const Set kFourteen[] = {{"random", Kind::Random, 0},
                                    {"winning", Kind::Winning, 0},
                                    {"winning_1_okey", Kind::Winning, 1},
                                    {"winning_2_okeys", Kind::Winning, 2},
                                    {"one_away_2_okeys", Kind::OneAway, 2},
                                    {"two_colours_2_okeys", Kind::TwoColours, 2}};
    static const Set kFifteen[] = {{"random", Kind::Random, 0},
                                   {"winning", Kind::Winning, 0},
                                   {"winning_1_okey", Kind::Winning, 1},
                                   {"winning_2_okeys", Kind::Winning, 2},
                                   {"one_away", Kind::OneAway, 0},
                                   {"one_away_1_okey", Kind::OneAway, 1},
                                   {"one_away_2_okeys", Kind::OneAway, 2},
                                   {"pairs_1_okey", Kind::Pairs, 1},
                                   {"pairs_2_okeys", Kind::Pairs, 2},
                                   {"two_colours_1_okey", Kind::TwoColours, 1},
                                   {"two_colours_2_okeys", Kind::TwoColours, 2}};
    for (const Set& set : kFourteen) {
        benchmark::RegisterBenchmark((std::string("WinningCheck14/") + set.name).c_str(),
                                     [set](benchmark::State& state) {
                                         timeEach(state, makeHands(set.kind, 14, set.okeys, 20240101), wins);
                                     })
            ->Iterations(kPasses)
            ->Unit(benchmark::kMillisecond);
    }
    for (const Set& set : kFifteen) {
        benchmark::RegisterBenchmark((std::string("BestFinish15/") + set.name).c_str(),
                                     [set](benchmark::State& state) {
                                         timeEach(state, makeHands(set.kind, 15, set.okeys, 20240102),
                                                  finishes);
                                     })
            ->Iterations(kPasses)
            ->Unit(benchmark::kMillisecond);
    }
}

}  // namespace

int main(int argc, char** argv) {
    registerAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
