/*
 * Packs a set-up and the current settings into a job, hands it to the base class to run, and turns
 * the job's counters and result into signals. The settings are copied when start() is called, so a
 * later change of threads, precision or counting reaches only the next request. While the job
 * runs, progress() reads its counters; at its end finished() hands out the result.
 */
#include "app/simulationrunner.h"

#include <algorithm>

#include "engine/random.h"

namespace tavrel {

namespace {

// One request on its way: what it fights and what came of it.
struct RequestJob : BackgroundRunner::Job {
    RequestOrder order;
    std::shared_ptr<const FoughtRequest> result;

    void run() override {
        // Until fightRequest returns, result stays null, which is why finished() tests the pointer
        // before it reads stopped.
        result = std::make_shared<const FoughtRequest>(fightRequest(order, &control));
    }
};

}  // namespace

SimulationRunner::SimulationRunner(QObject* parent) : BackgroundRunner(parent) {}

void SimulationRunner::start(const BattleSetup& setup, std::int32_t runs, std::uint64_t seed,
                             const QString& separator) {
    auto job = std::make_unique<RequestJob>();
    job->order.setup = setup;
    // Zero or negative runs become a single battle.
    job->order.runs = std::max(1, runs);
    job->order.threads = m_threads;
    job->order.seed = seed;
    job->order.decimalSeparator = separator.toStdString();
    job->order.precision = m_precision;
    job->order.countByType = m_countByType;
    startJob(std::move(job));
    emit started();
}

std::uint64_t SimulationRunner::nextSeed() {
    const std::uint64_t seed = m_firstSeed.value_or(Random::clockSeed());
    // Without the reset, every later request would fight with the first seed again.
    m_firstSeed.reset();
    return seed;
}

void SimulationRunner::finished(Job& done) {
    const auto& result = static_cast<RequestJob&>(done).result;
    if (!result || result->stopped)
        return;
    QStringList statements;
    for (const std::string& s : result->statements)
        statements.append(QString::fromStdString(s));
    emit statementsReady(statements);
    emit statisticsReady(result->statistics);
    emit fought(result);
}

void SimulationRunner::progress(Job& current) {
    if (current.clock.elapsed() < kQuietMs)
        return;
    const BatchControl& control = current.control;
    Progress p;
    const RequestOrder& order = static_cast<RequestJob&>(current).order;
    p.battles = order.precision ? order.precision->mostBattles : order.runs;
    if (order.precision)
        p.precision = order.precision->halfWidth;
    // Relaxed loads are enough for display, but figures in one report may come from slightly
    // different moments.
    p.battlesDone = control.battlesDone.load(std::memory_order_relaxed);
    // A single battle publishes its shots while it is fought; a batch counts finished battles.
    p.shots = control.shots.load(std::memory_order_relaxed) +
              control.battleShots.load(std::memory_order_relaxed);
    p.round = control.round.load(std::memory_order_relaxed);
    p.elapsedMs = current.clock.elapsed();
    emit progressed(p);
}

}  // namespace tavrel
