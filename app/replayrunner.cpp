/*
 * Refights a single battle of a stored request in the background. replay() copies set-up, seed and
 * battle number into a job, whose run() produces the report; finished() then hands that on as a
 * signal, while progress() publishes the round read from the job's control. Until setRequest() has
 * supplied a request with statistics, replays do nothing.
 */
#include "app/replayrunner.h"

#include "simbridge/request.h"

namespace tavrel {

namespace {

// One replay on its way.
struct ReplayJob : BackgroundRunner::Job {
    BattleSetup setup;
    std::uint64_t seed = 0;
    std::int64_t battle = 0;
    std::optional<ReplayRunner::Named> named;
    std::shared_ptr<const BattleReport> report;

    void run() override {
        report = std::make_shared<const BattleReport>(reportBattle(setup, seed, battle, &control));
    }
};

}  // namespace

ReplayRunner::ReplayRunner(QObject* parent) : BackgroundRunner(parent) {}

void ReplayRunner::setRequest(std::shared_ptr<const FoughtRequest> request) {
    m_request = std::move(request);
}

void ReplayRunner::replay(std::int64_t battle, std::optional<Named> named) {
    if (!m_request || !m_request->statistics || battle < 1)
        return;
    auto job = std::make_unique<ReplayJob>();
    // The job works on copies, so setRequest() can swap or forget the request while the battle is
    // still being fought.
    job->setup = m_request->setup;
    job->seed = m_request->seed;
    job->battle = battle;
    job->named = named;
    startJob(std::move(job));
    emit started(battle);
}

void ReplayRunner::replayNamed(Named which) {
    if (!m_request || !m_request->statistics)
        return;
    const NamedBattles& named = m_request->statistics->named;
    replay(which == Named::Best    ? named.best
           : which == Named::Worst ? named.worst
                                   : named.median,
           which);
}

void ReplayRunner::finished(Job& done) {
    // The cast holds because replay() starts nothing but a ReplayJob.
    const auto& job = static_cast<ReplayJob&>(done);
    if (job.report && !job.report->result.stopped)
        emit reported(job.report, job.named);
}

void ReplayRunner::progress(Job& current) {
    const auto& job = static_cast<ReplayJob&>(current);
    emit progressed(job.battle, job.control.round.load(std::memory_order_relaxed));
}

}  // namespace tavrel
