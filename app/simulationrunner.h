#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app/workerjobs.h"
#include "simbridge/request.h"

namespace tavrel {

// The life of the simulator page's requests once they are accepted: fights each one on worker
// threads, reports its progress, stops it on demand, and hands over the page statements and the
// statistics when it is done. One request at a time counts; a newer one replaces it.
class SimulationRunner : public QObject {
    Q_OBJECT

  public:
    // A request that ends sooner shows no progress at all.
    static constexpr int kQuietMs = 200;
    static constexpr int kProgressIntervalMs = 100;

    // What the current request has done so far.
    struct Progress {
        std::int64_t battlesDone = 0;
        std::int64_t battles = 0;
        std::uint64_t shots = 0;  // of the battles done and, where known, of the one being fought
        std::int32_t round = 0;   // the round a single battle is in; 0 when not known
        std::int64_t elapsedMs = 0;
    };

    explicit SimulationRunner(QObject* parent = nullptr);
    // Stops every battle still running and waits for its threads.
    ~SimulationRunner() override;

    // Fights runs battles of the setup, seeded with seed as tavrel-battle --seed would; a request
    // still running is stopped and its results are never handed over. separator goes between the
    // whole and the fraction digits of the page's decimal figures.
    void start(const BattleSetup& setup, std::int32_t runs, std::uint64_t seed,
               const QString& separator);
    // The user's stop: the current request ends without touching the page; emits stopped().
    void stop();
    // The page went elsewhere: the current request's results would land on another document, so
    // they are thrown away without a word.
    void drop();

    bool running() const { return m_current != nullptr; }
    // The seed for the next request: the one given here once (the command line's), then a new
    // one from the clock for every request.
    void setFirstSeed(std::optional<std::uint64_t> seed) { m_firstSeed = seed; }
    std::uint64_t nextSeed();
    // Threads a request's battles are spread over; 0 picks one per processor the process may use.
    void setThreads(unsigned threads) { m_threads = threads; }

  signals:
    // A request is being fought from now on.
    void started();
    // The first report of a request that has run for kQuietMs, then every kProgressIntervalMs.
    void progressed(const SimulationRunner::Progress& progress);
    // The request was fought to its end: the statements for the page, in order, and the figures.
    void statementsReady(const QStringList& statements);
    void statisticsReady(std::shared_ptr<const BattleStatistics> statistics);
    // Last of a request fought to its end, after the statements and the statistics.
    void fought(std::shared_ptr<const FoughtRequest> request);
    // A battle failed (memory exhausted, for example); message says why.
    void failed(const QString& message);
    void stopped();
    // No request is being fought any more, for whatever reason.
    void idle();
    // A job's worker is done; sent from that worker's thread.
    void jobEnded(QPrivateSignal);

  private:
    struct Job;
    void collectEnded();
    void finish(std::unique_ptr<Job> done);
    void discardCurrent();
    void reportProgress();

    Job* m_current = nullptr;
    QTimer m_progressTimer;
    unsigned m_threads = 0;
    std::optional<std::uint64_t> m_firstSeed;
    // Last, so that it stops and joins the workers before any other member goes.
    WorkerJobs<Job> m_jobs;
};

}  // namespace tavrel
