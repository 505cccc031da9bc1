#include "app/replayrunner.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <new>
#include <thread>

#include "simbridge/batch.h"
#include "simbridge/request.h"

namespace tavrel {

// One replay on its way.
struct ReplayRunner::Job {
    BattleSetup setup;
    std::uint64_t seed = 0;
    std::int64_t battle = 0;
    BatchControl control;
    // Written by the worker before it posts its end, read by the GUI thread after.
    std::shared_ptr<BattleReport> report;
    QString error;
    std::atomic<bool> ended{false};  // the worker is done with everything above
    std::thread thread;
};

ReplayRunner::ReplayRunner(QObject* parent) : QObject(parent) {
    m_progressTimer.setInterval(kProgressIntervalMs);
    connect(&m_progressTimer, &QTimer::timeout, this, [this] {
        if (m_current)
            emit progressed(m_current->battle,
                            m_current->control.round.load(std::memory_order_relaxed));
    });
    connect(this, &ReplayRunner::jobEnded, this, &ReplayRunner::collectEnded, Qt::QueuedConnection);
}

ReplayRunner::~ReplayRunner() = default;

void ReplayRunner::setRequest(std::shared_ptr<const FoughtRequest> request) {
    m_request = std::move(request);
}

void ReplayRunner::replay(std::int64_t battle) {
    if (!m_request || !m_request->statistics || battle < 1)
        return;
    discardCurrent();
    auto job = std::make_unique<Job>();
    job->setup = m_request->setup;
    job->seed = m_request->statistics->seed;
    job->battle = battle;
    Job* raw = job.get();
    m_current = m_jobs.add(std::move(job));
    raw->thread = std::thread([this, raw] {
        try {
            raw->report = std::make_shared<BattleReport>(
                reportBattle(raw->setup, raw->seed, raw->battle, &raw->control));
        } catch (const std::bad_alloc&) {
            raw->error = tr("Не хватило памяти для расчёта боя.");
        } catch (const std::exception& e) {
            raw->error = QString::fromUtf8(e.what());
        }
        // The runner outlives every job's thread (its destructor joins them). As in the battle
        // runner, nothing made here travels with the signal: the window's thread finds the job by
        // its flag and takes the report after the join, a hand-over the thread sanitizer can see.
        raw->ended = true;
        emit jobEnded(QPrivateSignal());
    });
    m_progressTimer.start();
    emit started(battle);
}

void ReplayRunner::replayNamed(Named which) {
    if (!m_request || !m_request->statistics)
        return;
    const NamedBattles& named = m_request->statistics->named;
    replay(which == Named::Best ? named.best : which == Named::Worst ? named.worst : named.median);
}

void ReplayRunner::stop() {
    if (!m_current)
        return;
    discardCurrent();
    emit idle();
}

void ReplayRunner::discardCurrent() {
    if (!m_current)
        return;
    m_current->control.stop = true;
    m_current = nullptr;
    m_progressTimer.stop();
}

void ReplayRunner::collectEnded() {
    m_jobs.collectEnded([this](std::unique_ptr<Job> done) { finish(std::move(done)); });
}

void ReplayRunner::finish(std::unique_ptr<Job> done) {
    if (done.get() != m_current)
        return;
    m_current = nullptr;
    m_progressTimer.stop();
    if (!done->error.isEmpty()) {
        emit failed(done->error);
    } else if (done->report && !done->report->result.stopped) {
        emit reported(done->report);
    }
    emit idle();
}

}  // namespace tavrel
