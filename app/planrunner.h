#pragma once

#include <QObject>

#include <cstdint>
#include <memory>

#include "app/backgroundrunner.h"
#include "planner/plan.h"

namespace tavrel {

// The planner's searches, one at a time, each on a thread of its own: a newer search or stop()
// ends the one before, whose answer is then never handed over.
class PlanRunner : public BackgroundRunner {
    Q_OBJECT

  public:
    // What the current search has done so far.
    struct Progress {
        std::int64_t candidates = 0;
        std::int64_t battles = 0;
        PlanProgress::Best best;  // of the question's chance, once one holds
        std::int64_t elapsedMs = 0;
    };

    explicit PlanRunner(QObject* parent = nullptr);

    // Searches for the answer to the question, which checkQuestion() finds fine.
    void start(const PlanQuestion& question);

  signals:
    void started();
    // Every kProgressIntervalMs while a search runs.
    void progressed(const PlanRunner::Progress& progress);
    void answered(std::shared_ptr<const PlanAnswer> answer);

  private:
    void finished(Job& done) override;
    void progress(Job& current) override;
};

}  // namespace tavrel
