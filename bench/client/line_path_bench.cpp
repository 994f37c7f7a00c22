// Received lines per second through the client's whole inbound path — framing, pacing, parsing and
// dispatch — beside a bare memchr split of the same bytes (the floor).
//
// BM_SideBySide is the figure to quote: it runs the two loops in turns, one pass of each per
// iteration (alternating which goes first), times every pass in this thread's CPU time and reports
// the median of each and their ratio, so that whatever else the machine does weighs on both alike.
// BM_BareSplit and BM_FramePaceParseDispatch run each loop alone, for a profiler.
//
// Run: build/perf/bench/client/bench_line_path --benchmark_filter=SideBySide --benchmark_repetitions=5

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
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
        {1,
         "t 071"
         "011021031041051061071081091101111121131000"},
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

// The floor: finds every line feed and nothing else.
std::size_t bareSplit(const std::string& traffic) {
    std::size_t lines = 0;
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
    return lines;
}

void BM_BareSplit(benchmark::State& state) {
    const std::string traffic = realisticTraffic(kLines);
    std::size_t lines = 0;
    for (auto _ : state) {
        lines += bareSplit(traffic);
    }
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * traffic.size()));
}
BENCHMARK(BM_BareSplit);

/// Counts what reaches the handlers, so nothing is optimised away.
struct CountingHandler : zarn::net::MessageHandler {
    void onChatLine(const zarn::net::ChatLine& m) override { count += m.text.size(); }
    void onTileMove(const zarn::net::TileMove& m) override { count += static_cast<std::size_t>(m.kind); }
    void onScoreUpdate(const zarn::net::ScoreUpdate& m) override {
        count += static_cast<std::size_t>(m.scores[0]);
    }
    void onDeal(const zarn::net::Deal& m) override { count += m.tiles.size(); }
    void onGameStart(const zarn::net::GameStart& m) override { count += m.names[0].size(); }
    void onUserJoined(const zarn::net::UserJoined& m) override { count += m.entry.size(); }
    void onUserUpdated(const zarn::net::UserUpdated& m) override { count += m.figure.size(); }
    void onCharacterShown(const zarn::net::CharacterShown& m) override {
        count += static_cast<std::size_t>(m.number);
    }
    std::size_t count = 0;
};

// The whole path: the traffic in one-segment reads through the channel to the handler.
void receiveAll(zarn::testing::ConnectedChannel& connection, const std::string& traffic) {
    for (std::size_t at = 0; at < traffic.size(); at += kChunk) {
        connection.transport.receive(std::string_view(traffic).substr(at, kChunk));
    }
}

void BM_FramePaceParseDispatch(benchmark::State& state) {
    const std::string traffic = realisticTraffic(kLines);
    CountingHandler handler;
    zarn::testing::ConnectedChannel connection(handler);
    for (auto _ : state) {
        receiveAll(connection, traffic);
    }
    benchmark::DoNotOptimize(handler.count);
    state.counters["lines/s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * kLines), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * traffic.size()));
}
BENCHMARK(BM_FramePaceParseDispatch);

// The CPU time this thread has used: a pass that the scheduler interrupts is not charged for the
// other programs that ran meanwhile (the machine is shared).
double threadCpuMicros() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

double median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2),
                     values.end());
    return values[values.size() / 2];
}

// Both loops in turns over the same bytes: each iteration times one bare split and one pass of the
// whole path, the order alternating, and the counters give the median pass of each and their ratio.
void BM_SideBySide(benchmark::State& state) {
    const std::string traffic = realisticTraffic(kLines);
    CountingHandler handler;
    zarn::testing::ConnectedChannel connection(handler);
    std::vector<double> bare;
    std::vector<double> path;
    const auto timed = [](auto&& pass) {
        const double start = threadCpuMicros();
        pass();
        return threadCpuMicros() - start;
    };
    std::size_t lines = 0;
    for (auto _ : state) {
        const auto split = [&] { lines += bareSplit(traffic); };
        const auto full = [&] { receiveAll(connection, traffic); };
        if (bare.size() % 2 == 0) {
            bare.push_back(timed(split));
            path.push_back(timed(full));
        } else {
            path.push_back(timed(full));
            bare.push_back(timed(split));
        }
    }
    benchmark::DoNotOptimize(handler.count);
    benchmark::DoNotOptimize(lines);
    const double bareMedian = median(bare);
    const double pathMedian = median(path);
    state.counters["bare_us"] = bareMedian;
    state.counters["path_us"] = pathMedian;
    state.counters["ratio"] = pathMedian / bareMedian;
    state.counters["path_lines/s"] = static_cast<double>(kLines) / (pathMedian * 1e-6);
}
BENCHMARK(BM_SideBySide)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
