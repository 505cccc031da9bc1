// The history's load at start: the time HistoryStore::load takes on a full history, on a file at
// the size limit, on one cut short there, and on a file of 100 MB, against reading and parsing
// the whole file, which is what a load without a bound costs.
//
//   cmake --build <dir> --target history_bench
//   <dir>/bench/history_bench --benchmark_enable_random_interleaving=true
//       --benchmark_repetitions=5 --benchmark_report_aggregates_only=true   (one line)

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "app/history.h"
#include "app/historyfile.h"

namespace {

// The files, by the index the benchmarks take.
struct Sample {
    const char* name;
    qsizetype entries;  // written
    qint64 cutAt;       // 0: whole
};
constexpr std::array<Sample, 4> kSamples{{
    {"full", tavrel::HistoryStore::kCapacity, 0},
    {"at the limit", 5'000, 0},
    {"cut at the limit", 5'400, 2'000'000},
    {"100 MB", 258'500, 0},
}};

tavrel::HistoryEntry entry(qsizetype n) {
    tavrel::HistoryEntry e;
    e.time = QDateTime(QDate(2026, 12, 20), QTime(13, 27, 29, 125), Qt::UTC).addSecs(-n);
    e.summary = QStringLiteral("%1 KLS, 400 RR + 1000 RB ур. 10/10/10 ↔ 8/8/8").arg(500 + n % 1000);
    e.query = QStringLiteral(
                  "attack=10&shield=10&br=10&KLS=%1&RR=400&attack2=8&shield2=8&br2=8"
                  "&RB2=1000")
                  .arg(500 + n % 1000);
    e.battles = 1000;
    e.winChance = 63.7;
    e.attackerLoss = 123456789;
    e.defenderLoss = 98765432;
    return e;
}

// The sample files, written once for the whole run: the program's own layout, its entries
// differing in their time, and the large ones written a piece at a time.
class Files {
  public:
    Files() {
        for (std::size_t i = 0; i < kSamples.size(); ++i) {
            QFile file(path(i));
            if (!file.open(QIODevice::WriteOnly)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path(i)));
                continue;
            }
            const qint64 limit = kSamples[i].cutAt > 0 ? kSamples[i].cutAt : INT64_MAX;
            const auto put = [&](const QByteArray& bytes) {
                const qint64 room = limit - file.pos();
                if (room > 0)
                    file.write(bytes.left(room));
            };
            // Each entry's lines of a file of its own, between the file's head and tail.
            const auto lines = [](const QByteArray& whole) {
                const qsizetype from = whole.indexOf("        {");
                return whole.mid(from, whole.indexOf("\n    ]") - from);
            };
            const QByteArray one = tavrel::historyJson({entry(0)});
            put(one.left(one.indexOf("        {")));
            for (qsizetype n = 0; n < kSamples[i].entries; ++n) {
                put(lines(tavrel::historyJson({entry(n)})));
                put(n + 1 < kSamples[i].entries ? ",\n" : "");
            }
            put(one.mid(one.indexOf("\n    ]")));
        }
    }
    QString path(std::size_t i) const {
        return m_dir.filePath(QStringLiteral("sample-%1.json").arg(i));
    }
    // A folder of its own holding a copy of sample i, as the history file: the load moves a file
    // it cannot take as it is aside.
    std::unique_ptr<QTemporaryDir> folderWith(std::size_t i) const {
        auto folder = std::make_unique<QTemporaryDir>();
        QFile::copy(path(i), QDir(folder->path()).filePath(tavrel::HistoryStore::kFileName));
        return folder;
    }

  private:
    QTemporaryDir m_dir;
};

const Files& files() {
    static const Files kFiles;
    return kFiles;
}

void BM_Load(benchmark::State& state) {
    const auto i = static_cast<std::size_t>(state.range(0));
    state.SetLabel(kSamples[i].name);
    qsizetype kept = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::unique_ptr<QTemporaryDir> folder = files().folderWith(i);
        tavrel::HistoryStore store(folder->path());
        state.ResumeTiming();
        benchmark::DoNotOptimize(store.load());
        kept = store.entries().size();
    }
    state.counters["entries"] = static_cast<double>(kept);
}

// The whole file read and parsed, as a load without a bound would.
void BM_WholeParse(benchmark::State& state) {
    const auto i = static_cast<std::size_t>(state.range(0));
    state.SetLabel(kSamples[i].name);
    qsizetype size = 0;
    bool parsed = false;
    for (auto _ : state) {
        QFile file(files().path(i));
        if (!file.open(QIODevice::ReadOnly))
            state.SkipWithError("cannot open the sample");
        const QByteArray bytes = file.readAll();
        const QJsonDocument document = QJsonDocument::fromJson(bytes);
        benchmark::DoNotOptimize(document);
        size = bytes.size();
        parsed = document.isObject();
    }
    state.counters["bytes"] = static_cast<double>(size);
    state.counters["parsed"] = parsed ? 1 : 0;
}

void samples(benchmark::internal::Benchmark* b) {
    for (std::size_t i = 0; i < kSamples.size(); ++i)
        b->Arg(static_cast<std::int64_t>(i));
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Load)->Apply(samples);
BENCHMARK(BM_WholeParse)->Apply(samples);

}  // namespace

// The samples are written before the first benchmark, outside any timing.
int main(int argc, char** argv) {
    files();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
