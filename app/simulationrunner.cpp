#include "app/simulationrunner.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <new>
#include <thread>

#include "engine/random.h"

namespace tavrel {

// One request on its way: what it fights, how it is watched and stopped, and what it produced.
struct SimulationRunner::Job {
    RequestOrder order;
    QElapsedTimer clock;
    BatchControl control;
    // Written by the worker before it posts its end, read by the GUI thread after.
    std::shared_ptr<const FoughtRequest> result;
    QString error;
    std::atomic<bool> ended{false};  // the worker is done with everything above
    std::thread thread;
};

SimulationRunner::SimulationRunner(QObject* parent) : QObject(parent) {
    m_progressTimer.setInterval(kProgressIntervalMs);
    connect(&m_progressTimer, &QTimer::timeout, this, &SimulationRunner::reportProgress);
    connect(this, &SimulationRunner::jobEnded, this, &SimulationRunner::collectEnded,
            Qt::QueuedConnection);
}

SimulationRunner::~SimulationRunner() = default;

void SimulationRunner::start(const BattleSetup& setup, std::int32_t runs, std::uint64_t seed,
                             const QString& separator) {
    discardCurrent();
    auto job = std::make_unique<Job>();
    job->order.setup = setup;
    job->order.runs = std::max(1, runs);
    job->order.threads = m_threads;
    job->order.seed = seed;
    job->order.decimalSeparator = separator.toStdString();
    job->clock.start();
    Job* raw = job.get();
    m_current = m_jobs.add(std::move(job));

    raw->thread = std::thread([this, raw] {
        try {
            raw->result =
                std::make_shared<const FoughtRequest>(fightRequest(raw->order, &raw->control));
        } catch (const std::bad_alloc&) {
            raw->error = tr("Не хватило памяти для расчёта боя.");
        } catch (const std::exception& e) {
            raw->error = QString::fromUtf8(e.what());
        }
        // The runner outlives every job's thread (its destructor joins them), and a call queued
        // for it is dropped if it goes first. Nothing made on this thread travels with the call:
        // the window's thread finds the job by its flag and takes the results after the join, so
        // the thread sanitizer sees every hand-over, which it cannot inside Qt's event queue.
        raw->ended = true;
        emit jobEnded(QPrivateSignal());
    });
    m_progressTimer.start();
    emit started();
}

std::uint64_t SimulationRunner::nextSeed() {
    const std::uint64_t seed = m_firstSeed.value_or(Random::clockSeed());
    m_firstSeed.reset();
    return seed;
}

void SimulationRunner::stop() {
    if (!m_current)
        return;
    discardCurrent();
    emit stopped();
    emit idle();
}

void SimulationRunner::drop() {
    if (!m_current)
        return;
    discardCurrent();
    emit idle();
}

void SimulationRunner::discardCurrent() {
    if (!m_current)
        return;
    m_current->control.stop = true;
    m_current = nullptr;
    m_progressTimer.stop();
}

void SimulationRunner::collectEnded() {
    m_jobs.collectEnded([this](std::unique_ptr<Job> done) { finish(std::move(done)); });
}

void SimulationRunner::finish(std::unique_ptr<Job> done) {
    if (done.get() != m_current)
        return;
    m_current = nullptr;
    m_progressTimer.stop();

    if (!done->error.isEmpty()) {
        emit failed(done->error);
    } else if (done->result && !done->result->stopped) {
        QStringList statements;
        for (const std::string& s : done->result->statements)
            statements.append(QString::fromStdString(s));
        emit statementsReady(statements);
        emit statisticsReady(done->result->statistics);
        emit fought(done->result);
    }
    emit idle();
}

void SimulationRunner::reportProgress() {
    if (!m_current || m_current->clock.elapsed() < kQuietMs)
        return;
    Progress p;
    p.battles = m_current->order.runs;
    p.battlesDone = m_current->control.battlesDone.load(std::memory_order_relaxed);
    // A single battle publishes its shots while it is fought; a batch counts finished battles.
    p.shots = m_current->control.shots.load(std::memory_order_relaxed) +
              m_current->control.battleShots.load(std::memory_order_relaxed);
    p.round = m_current->control.round.load(std::memory_order_relaxed);
    p.elapsedMs = m_current->clock.elapsed();
    emit progressed(p);
}

}  // namespace tavrel
