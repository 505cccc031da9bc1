#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

#include "app/backgroundrunner.h"
#include "simbridge/request.h"

namespace tavrel {

// The life of the simulator page's requests once they are accepted: fights each one on worker
// threads, reports its progress, stops it on demand, and hands over the page statements and the
// statistics when it is done. One request at a time counts; a newer one replaces it.
class SimulationRunner : public BackgroundRunner {
    Q_OBJECT

  public:
    // A request that ends sooner shows no progress at all.
    static constexpr int kQuietMs = 200;

    // What the current request has done so far.
    struct Progress {
        std::int64_t battlesDone = 0;
        std::int64_t battles = 0;
        std::uint64_t shots = 0;  // of the battles done and, where known, of the one being fought
        std::int32_t round = 0;   // the round a single battle is in; 0 when not known
        std::int64_t elapsedMs = 0;
        // To a precision: battles is the most, and the battles needed are not known before.
        std::optional<double> precision;
    };

    explicit SimulationRunner(QObject* parent = nullptr);

    // Fights runs battles of the setup, seeded with seed as tavrel-battle --seed would; a request
    // still running is stopped and its results are never handed over. separator goes between the
    // whole and the fraction digits of the page's decimal figures.
    void start(const BattleSetup& setup, std::int32_t runs, std::uint64_t seed,
               const QString& separator);

    // The seed for the next request: the one given here once (the command line's), then a new
    // one from the clock for every request.
    void setFirstSeed(std::optional<std::uint64_t> seed) { m_firstSeed = seed; }
    std::uint64_t nextSeed();
    // Threads a request's battles are spread over; 0 picks one per processor the process may use.
    void setThreads(unsigned threads) { m_threads = threads; }
    // The coming requests fight to the precision, in place of their runs, when one is given.
    void setPrecision(std::optional<PrecisionGoal> precision) { m_precision = precision; }
    // The coming requests count what each unit type did (FoughtRequest::byType).
    void setCountByType(bool count) { m_countByType = count; }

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

  private:
    void finished(Job& done) override;
    void progress(Job& current) override;

    unsigned m_threads = 0;
    std::optional<PrecisionGoal> m_precision;
    bool m_countByType = false;
    std::optional<std::uint64_t> m_firstSeed;
};

}  // namespace tavrel
