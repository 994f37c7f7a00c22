// Received lines per second through the client's whole inbound path — framing, pacing, parsing and
// dispatch — beside a bare memchr split of the same bytes (the floor).
//
// Run: build/release/bench/client/bench_line_path --benchmark_counters_tabular=true

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "support/FakeNet.h"

namespace {

// What a table sends over a few hands, by weight: mostly moves, then chat and user-list changes, and
// now and then a deal, a finish, the scores or a new game.
std::string realisticTraffic(std::size_t lines) {
    struct Weighted {
        int weight;
        const char* line;
    };
    const std::vector<Weighted> mix = {
        {30, "p *** 1"},
        {30, "p 053 3"},
        {8, "p 112 2"},
        {4, "p 000 3"},
        {6, "s <ali> merhaba arkadaslar :) nasilsiniz"},
        {5, "s <veli> cok iyi oynadin :D tebrikler"},
        {3, "s <ayse> ali: bu el bizim :8"},
        {3, "j ali 1520"},
        {2, "g mehmet(1733)"},
        {2, "c mehmet"},
        {2, "v ali 12"},
        {1, "<> 19 17 21 15"},
        {1, "d "},
        {1, "t 071" "011021031041051061071081091101111121131000"},
        {1, "p 083 4 011021031_041051061_071081091_101111121131000_____________ 4"},
        {1, "k ali veli ayse fatma 1500 1733 1901 2300 1 2 3 4"},
    };
    int total = 0;
    for (const auto& w : mix) {
        total += w.weight;
    }
    std::mt19937 rng(7);
    std::string out;
    for (std::size_t i = 0; i < lines; ++i) {
        int pick = static_cast<int>(rng() % static_cast<unsigned>(total));
        for (const auto& w : mix) {
            if ((pick -= w.weight) < 0) {
                out += w.line;
                break;
            }
        }
        out += '\n';
    }
    return out;
}

constexpr std::size_t kLines = 10'000;
constexpr std::size_t kChunk = 1460;  // one TCP segment's worth per read

void BM_BareSplit(benchmark::State& state) {
    const std::string traffic = realisticTraffic(kLines);
    std::size_t lines = 0;
    for (auto _ : state) {
        const char* p = traffic.data();
        const char* end = p + traffic.size();
        while (p < end) {
            const void* nl = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
            if (nl == nullptr) {
                break;
            }
            benchmark::DoNotOptimize(p);
            p = static_cast<const char*>(nl) + 1;
            ++lines;
        }
    }
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * traffic.size()));
}
BENCHMARK(BM_BareSplit);

/// Counts what reaches the handlers, so nothing is optimised away.
struct CountingHandler : zarn::net::MessageHandler {
    void onChatLine(const zarn::net::ChatLine& m) override { count += m.text.size(); }
    void onTileMove(const zarn::net::TileMove& m) override { count += static_cast<std::size_t>(m.kind); }
    void onScoreUpdate(const zarn::net::ScoreUpdate& m) override { count += static_cast<std::size_t>(m.scores[0]); }
    void onDeal(const zarn::net::Deal& m) override { count += m.tiles.size(); }
    void onGameStart(const zarn::net::GameStart& m) override { count += m.names[0].size(); }
    void onUserJoined(const zarn::net::UserJoined& m) override { count += m.entry.size(); }
    void onUserUpdated(const zarn::net::UserUpdated& m) override { count += m.figure.size(); }
    void onCharacterShown(const zarn::net::CharacterShown& m) override { count += static_cast<std::size_t>(m.number); }
    std::size_t count = 0;
};

void BM_FramePaceParseDispatch(benchmark::State& state) {
    const std::string traffic = realisticTraffic(kLines);
    CountingHandler handler;
    zarn::testing::ConnectedChannel connection(handler);
    for (auto _ : state) {
        for (std::size_t at = 0; at < traffic.size(); at += kChunk) {
            connection.transport.receive(std::string_view(traffic).substr(at, kChunk));
        }
    }
    benchmark::DoNotOptimize(handler.count);
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(state.iterations() * kLines),
                                                   benchmark::Counter::kIsRate);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * traffic.size()));
}
BENCHMARK(BM_FramePaceParseDispatch);

}  // namespace

BENCHMARK_MAIN();
