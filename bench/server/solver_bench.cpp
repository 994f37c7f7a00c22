// The hand solver over a fixed set of 10,000 seeded hands: the time per hand, median and worst.
//
// Two sets: 14 random tiles asked whether they win by groups or by pairs (what any check of a
// finished hand costs), and the bot's real question, the best finish of a 15-tile hand, over hands
// that are half random and half one tile away from a win.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

#include "server/Solver.h"

namespace {

using zarn::net::WireTile;
using zarn::server::TileCounts;

constexpr int kHands = 10'000;

struct Hand {
    TileCounts tiles;
    WireTile indicator;
};

std::vector<Hand> randomHands(std::size_t size, std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::vector<Hand> hands;
    hands.reserve(kHands);
    while (hands.size() < kHands) {
        std::vector<WireTile> deck = zarn::server::fullTileSet();
        std::shuffle(deck.begin(), deck.end(), rng);
        const auto indicator =
            std::find_if(deck.begin(), deck.end(), [](WireTile t) { return t.value != 0; });
        std::iter_swap(deck.begin(), indicator);
        hands.push_back(
            {TileCounts::of(std::vector<WireTile>(deck.begin() + 1, deck.begin() + 1 + size)), deck[0]});
    }
    return hands;
}

// Fifteen tiles: a run-and-set hand laid out from shuffled groups, one tile swapped for a random one.
std::vector<Hand> finishHands(std::uint64_t seed) {
    std::vector<Hand> hands = randomHands(15, seed);
    std::mt19937_64 rng(seed + 1);
    for (std::size_t k = 0; k < hands.size(); k += 2) {
        const int colour = static_cast<int>(rng() % 4) + 1;
        const int start = static_cast<int>(rng() % 9) + 1;
        std::vector<WireTile> tiles;
        for (int v = start; v < start + 5; ++v) {  // a run of five
            tiles.push_back({v, colour});
        }
        const int set = static_cast<int>(rng() % 13) + 1;
        for (int c = 1; c <= 4; ++c) {  // a set of four
            tiles.push_back({set, c});
        }
        const int colour2 = colour % 4 + 1;
        for (int v = start; v < start + 5; ++v) {  // another run of five
            tiles.push_back({v, colour2});
        }
        tiles.push_back({static_cast<int>(rng() % 13) + 1, static_cast<int>(rng() % 4) + 1});
        hands[k].tiles = TileCounts::of(tiles);
    }
    return hands;
}

template <typename Solve>
void timeEach(benchmark::State& state, const std::vector<Hand>& hands, Solve solve) {
    std::vector<double> micros(hands.size());
    int wins = 0;
    for (auto _ : state) {
        wins = 0;
        for (std::size_t k = 0; k < hands.size(); ++k) {
            const auto start = std::chrono::steady_clock::now();
            const bool won = solve(hands[k]);
            const auto end = std::chrono::steady_clock::now();
            micros[k] = std::chrono::duration<double, std::micro>(end - start).count();
            wins += won ? 1 : 0;
        }
    }
    std::vector<double> sorted = micros;
    std::sort(sorted.begin(), sorted.end());
    state.counters["median_us"] = sorted[sorted.size() / 2];
    state.counters["p99_us"] = sorted[sorted.size() * 99 / 100];
    state.counters["worst_us"] = sorted.back();
    state.counters["winning"] = wins;
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(hands.size()));
}

void BM_WinningCheckFourteenTiles(benchmark::State& state) {
    static const std::vector<Hand> hands = randomHands(14, 20240101);
    timeEach(state, hands, [](const Hand& hand) {
        return zarn::server::solveGroups(hand.tiles, hand.indicator).has_value() ||
               zarn::server::solvePairs(hand.tiles, hand.indicator).has_value();
    });
}
BENCHMARK(BM_WinningCheckFourteenTiles)->Unit(benchmark::kMillisecond);

void BM_BestFinishFifteenTiles(benchmark::State& state) {
    static const std::vector<Hand> hands = finishHands(20240102);
    timeEach(state, hands, [](const Hand& hand) {
        return zarn::server::findFinish(hand.tiles, hand.indicator, false).has_value();
    });
}
BENCHMARK(BM_BestFinishFifteenTiles)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
