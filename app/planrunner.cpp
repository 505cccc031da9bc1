/*
 * Searches for a plan as a background job and reports it through Qt signals: start() wraps the
 * question in a PlanJob, run() fills its answer, and the overrides turn the job's state into
 * answered() and progressed().
 */
#include "app/planrunner.h"

namespace tavrel {

namespace {

// One search on its way: the question, what it shows while it runs, and its answer.
struct PlanJob : BackgroundRunner::Job {
    PlanQuestion question;
    PlanProgress shown;
    std::shared_ptr<const PlanAnswer> answer;

    void run() override {
        answer = std::make_shared<const PlanAnswer>(findPlan(question, &control, &shown));
    }
};

}  // namespace

PlanRunner::PlanRunner(QObject* parent) : BackgroundRunner(parent) {}

void PlanRunner::start(const PlanQuestion& question) {
    auto job = std::make_unique<PlanJob>();
    job->question = question;
    startJob(std::move(job));
    emit started();
}

void PlanRunner::finished(Job& done) {
    // start() hands over PlanJobs, so the cast holds. A missing answer or one marked stopped
    // raises no signal.
    const auto& answer = static_cast<PlanJob&>(done).answer;
    if (answer && !answer->stopped)
        emit answered(answer);
}

void PlanRunner::progress(Job& current) {
    const auto& job = static_cast<PlanJob&>(current);
    Progress p;
    // Relaxed loads are enough for display, though the two counts may belong to slightly different
    // moments.
    p.candidates = job.shown.candidates.load(std::memory_order_relaxed);
    p.battles = job.shown.battles.load(std::memory_order_relaxed);
    p.best = job.shown.best();
    p.elapsedMs = job.clock.elapsed();
    emit progressed(p);
}

}  // namespace tavrel
