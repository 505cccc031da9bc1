#pragma once

#include <QObject>

#include <array>
#include <cstdint>
#include <memory>

#include "analysis/grid.h"
#include "analysis/sweep.h"
#include "app/backgroundrunner.h"

namespace tavrel {

// Sweeps and technology grids fought off the GUI thread, one at a time: a newer one, stop() and
// drop() end the one before, whose points are then never handed over.
class AnalysisRunner : public BackgroundRunner {
    Q_OBJECT

  public:
    // What the current sweep or grid has done so far.
    struct Progress {
        std::int32_t pointsDone = 0;
        std::int32_t points = 0;
        std::int64_t battlesDone = 0;
        std::int64_t elapsedMs = 0;
    };

    explicit AnalysisRunner(QObject* parent = nullptr);

    // Fights every point of the sweep, or every cell of the grid, of base.
    void startSweep(const BattleSetup& base, const KeyRange& range, const PointSettings& settings);
    void startGrid(const BattleSetup& base, const std::array<KeyRange, 2>& ranges,
                   const PointSettings& settings);

  signals:
    void started();
    // Every kProgressIntervalMs while it runs.
    void progressed(const AnalysisRunner::Progress& progress);
    void sweepReady(std::shared_ptr<const Sweep> sweep);
    void gridReady(std::shared_ptr<const Grid> grid);

  private:
    void finished(Job& done) override;
    void progress(Job& current) override;
};

}  // namespace tavrel
