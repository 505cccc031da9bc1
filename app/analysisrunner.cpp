/*
 * Fights a sweep or a grid on a worker thread and announces the result by a signal. startSweep()
 * and startGrid() fill an AnalysisJob and pass it to startJob(); the job's run() sets one of its
 * two result pointers, and finished() emits the matching signal after the thread is joined.
 * Meanwhile progress() reads the job's counters on the base class's timer.
 */
#include "app/analysisrunner.h"

#include <optional>

namespace tavrel {

namespace {

// One sweep or one grid on its way: what it fights and what came of it.
struct AnalysisJob : BackgroundRunner::Job {
    BattleSetup base;
    PointSettings settings;
    std::optional<KeyRange> sweep;       // a sweep when set,
    std::array<KeyRange, 2> gridRanges;  // else a grid
    std::int32_t points = 0;
    PointsControl pointsControl;
    // Shared, so that a receiver of the signal can keep the result after the job is destroyed.
    std::shared_ptr<const Sweep> sweepFought;
    std::shared_ptr<const Grid> gridFought;

    void run() override {
        // Must come before the fight: it links the points to the control on which a stop is set
        // and from which progress() reads battlesDone.
        pointsControl.battles = &control;
        if (sweep)
            sweepFought =
                std::make_shared<const Sweep>(fightSweep(base, *sweep, settings, &pointsControl));
        else
            gridFought =
                std::make_shared<const Grid>(fightGrid(base, gridRanges, settings, &pointsControl));
    }
};

}  // namespace

AnalysisRunner::AnalysisRunner(QObject* parent) : BackgroundRunner(parent) {}

void AnalysisRunner::startSweep(const BattleSetup& base, const KeyRange& range,
                                const PointSettings& settings) {
    auto job = std::make_unique<AnalysisJob>();
    job->base = base;
    job->settings = settings;
    job->sweep = range;
    job->points = static_cast<std::int32_t>(range.values().size());
    startJob(std::move(job));
    emit started();
}

void AnalysisRunner::startGrid(const BattleSetup& base, const std::array<KeyRange, 2>& ranges,
                               const PointSettings& settings) {
    auto job = std::make_unique<AnalysisJob>();
    job->base = base;
    job->settings = settings;
    job->gridRanges = ranges;
    // A cell for each pair of values: 5 values by 8 make 40 points.
    job->points = static_cast<std::int32_t>(ranges[0].values().size() * ranges[1].values().size());
    startJob(std::move(job));
    emit started();
}

void AnalysisRunner::finished(Job& done) {
    auto& job = static_cast<AnalysisJob&>(done);
    // A result marked stopped is not announced; idle() still follows.
    if (job.sweepFought && !job.sweepFought->stopped)
        emit sweepReady(job.sweepFought);
    if (job.gridFought && !job.gridFought->stopped)
        emit gridReady(job.gridFought);
}

void AnalysisRunner::progress(Job& current) {
    auto& job = static_cast<AnalysisJob&>(current);
    Progress p;
    p.points = job.points;
    p.pointsDone = job.pointsControl.pointsDone.load(std::memory_order_relaxed);
    p.battlesDone = current.control.battlesDone.load(std::memory_order_relaxed);
    p.elapsedMs = current.clock.elapsed();
    emit progressed(p);
}

}  // namespace tavrel
