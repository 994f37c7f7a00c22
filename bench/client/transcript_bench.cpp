// The cost of one chat line with a smiley appended to the transcript, when the transcript already
// holds 1,000 lines and when it holds 100,000, side by side; and the memory the 100,000 lines take.
// "append" times AddChatLine alone (items, layout of the new tail, scrolling to the end);
// "append+paint" also lets the event loop repaint the visible view after each line.
//
// Run: QT_QPA_PLATFORM=offscreen build/release/bench/client/bench_transcript
// --benchmark_counters_tabular=true

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTextBrowser>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "assets/Assets.h"
#include "chat/ChatTranscript.h"
#include "chat/Smileys.h"
#include "ui/chat/TranscriptDocument.h"

namespace {

using zarn::chat::ChatTranscript;
using zarn::chat::TranscriptDocument;

double residentMiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

std::vector<QImage> smileySet() {
    std::vector<QImage> pictures;
    for (int i = 0; i < zarn::chat::kSmileyCount; ++i) {
        pictures.emplace_back(QStringLiteral(":/smileys/smiley%1.png").arg(i, 2, 10, QLatin1Char('0')));
    }
    return pictures;
}

// What a table's chat looks like: senders, smileys, now and then a link or a private message.
std::string chatLine(std::size_t i) {
    static const char* const kLines[] = {
        "<ali> merhaba arkadaslar :) nasilsiniz",
        "<veli> cok iyi oynadin :D tebrikler",
        "<ayse> me: bu el bizim :8",
        "<me> tesekkurler :1 siz de iyi oynadiniz",
        "<mehmet> bakin |okey kurallari| burada yaziyor",
        "<fatma> saat 12:30 oldu, son el",
    };
    return std::string(kLines[i % std::size(kLines)]) + " #" + std::to_string(i);
}

struct Transcript {
    explicit Transcript(std::size_t lines) : document(view, smileySet()) {
        view.resize(752, 140);
        view.show();
        for (std::size_t i = 0; i < lines; ++i) {
            transcript.AddChatLine(chatLine(i));
        }
        QApplication::processEvents();
        size = lines;
    }
    QTextBrowser view;
    TranscriptDocument document;
    ChatTranscript transcript{document, [] { return std::string("me"); },
                              [] { return std::string("21:45:07"); }};
    std::size_t size = 0;
};

// One transcript per size, filled once and kept for both measurements; released before the
// application object goes.
std::map<std::size_t, std::unique_ptr<Transcript>> kept;

Transcript& transcriptOf(std::size_t lines) {
    auto& slot = kept[lines];
    if (!slot) {
        slot = std::make_unique<Transcript>(lines);
    }
    return *slot;
}

// The timed line: a smiley in the middle, so a picture item is laid out too.
const std::string kTimedLine = "<ali> bu el cok guzel :) devam";

void runAppend(benchmark::State& state, bool paint) {
    const auto lines = static_cast<std::size_t>(state.range(0));
    Transcript& t = transcriptOf(lines);
    for (auto _ : state) {
        // Keep the size near its mark: the small transcript is refilled (untimed) every 250 lines.
        if (t.size >= lines + 250 && lines < 10'000) {
            t.transcript.ClearTranscript();
            for (std::size_t i = 0; i < lines; ++i) {
                t.transcript.AddChatLine(chatLine(i));
            }
            QApplication::processEvents();
            t.size = lines;
        }
        const auto start = std::chrono::steady_clock::now();
        t.transcript.AddChatLine(kTimedLine);
        if (paint) {
            QApplication::processEvents();
        }
        const auto stop = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
        ++t.size;
    }
    state.counters["lines"] = static_cast<double>(lines);
}

void BM_AppendSmileyLine(benchmark::State& state) {
    runAppend(state, false);
}
void BM_AppendSmileyLineAndPaint(benchmark::State& state) {
    runAppend(state, true);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// The two sizes in turns, line for line, so that whatever else the machine is doing weighs on
// both alike; the counters give each size's median and mean time per line and their ratio.
void sideBySide(benchmark::State& state, bool paint) {
    Transcript& small = transcriptOf(1'000);
    Transcript& large = transcriptOf(100'000);
    std::vector<double> smallTimes;
    std::vector<double> largeTimes;
    const auto timedAppend = [paint](Transcript& t) {
        const auto start = std::chrono::steady_clock::now();
        t.transcript.AddChatLine(kTimedLine);
        if (paint) {
            QApplication::processEvents();
        }
        ++t.size;
        return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    };
    for (auto _ : state) {
        if (small.size >= 1'250) {
            small.transcript.ClearTranscript();
            for (std::size_t i = 0; i < 1'000; ++i) {
                small.transcript.AddChatLine(chatLine(i));
            }
            QApplication::processEvents();
            small.size = 1'000;
        }
        const double a = timedAppend(small);
        const double b = timedAppend(large);
        smallTimes.push_back(a);
        largeTimes.push_back(b);
        state.SetIterationTime((a + b) / 1e6);
    }
    const auto mean = [](const std::vector<double>& v) {
        double sum = 0;
        for (const double x : v) {
            sum += x;
        }
        return v.empty() ? 0.0 : sum / static_cast<double>(v.size());
    };
    state.counters["us_1k_median"] = median(smallTimes);
    state.counters["us_100k_median"] = median(largeTimes);
    state.counters["us_1k_mean"] = mean(smallTimes);
    state.counters["us_100k_mean"] = mean(largeTimes);
    state.counters["ratio_median"] = median(largeTimes) / median(smallTimes);
    state.counters["ratio_mean"] = mean(largeTimes) / mean(smallTimes);
}

void BM_SideBySide(benchmark::State& state) {
    sideBySide(state, false);
}
void BM_SideBySideAndPaint(benchmark::State& state) {
    sideBySide(state, true);
}

// The resident memory that 100,000 chat lines add, beside an empty transcript.
void BM_MemoryOf100kLines(benchmark::State& state) {
    for (auto _ : state) {
        const double before = residentMiB();
        Transcript filled(100'000);
        benchmark::DoNotOptimize(filled.size);
        state.counters["rss_MiB"] = residentMiB() - before;
    }
    state.counters["bytes_per_line"] = state.counters["rss_MiB"] * 1024.0 * 1024.0 / 100'000.0;
}

// Memory first, before the kept transcripts below fill the heap.
BENCHMARK(BM_MemoryOf100kLines)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppendSmileyLine)
    ->Arg(1'000)
    ->Arg(100'000)
    ->Iterations(2'000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppendSmileyLineAndPaint)
    ->Arg(1'000)
    ->Arg(100'000)
    ->Iterations(2'000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SideBySide)->Iterations(3'000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SideBySideAndPaint)->Iterations(2'000)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    zarn::initAssets();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    kept.clear();
    return 0;
}
