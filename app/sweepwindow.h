#pragma once

#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

#include "analysis/sweep.h"

class QChart;
class QChartView;
class QComboBox;
class QLabel;
class QSpinBox;
class QTableWidget;

namespace tavrel {

class AnalysisRunner;
class PointFightBar;

// «Зависимость от…»: one key of the set-up on the page varied over a range, its points fought in
// the background, and what came of them in a chart and a table. The chart draws the three
// outcome shares in per cent with their 95 % intervals as bands and, on a second axis, both
// sides' mean losses; hovering a point shows its figures, and clicking it (or double-clicking its
// row) opens that set-up in the simulator. A window of its own that may stay open beside the
// simulator; a new sweep replaces one still running.
class SweepWindow : public QWidget {
    Q_OBJECT

  public:
    static inline const QString kTitle = QStringLiteral("Зависимость от…");

    // runner fights the sweeps and outlives the window; separator goes before decimals.
    SweepWindow(AnalysisRunner& runner, const QString& separator, QWidget* parent = nullptr);

    // The set-up the sweeps vary: the keys' values and the range's default come from it.
    void setBase(const BattleSetup& base);
    const BattleSetup& base() const { return m_base; }
    // Chooses the key to vary by its name ("I", "shield2") and brackets its value.
    void chooseKey(const std::string& name);
    // The range typed, and the sweep shown.
    KeyRange range() const;
    const Sweep* sweep() const { return m_sweep.get(); }

    // The figures of point index of the sweep shown, as its tooltip says them.
    QString pointText(std::size_t index) const;

    QComboBox* keyBox = nullptr;
    QSpinBox* fromBox = nullptr;
    QSpinBox* toBox = nullptr;
    QSpinBox* stepBox = nullptr;
    QLabel* pointsLabel = nullptr;
    PointFightBar* fightBar = nullptr;
    QChart* chart = nullptr;
    QChartView* chartView = nullptr;
    QTableWidget* table = nullptr;

  signals:
    // The player asked to see point's set-up in the simulator.
    void openSetup(const BattleSetup& setup);

  private:
    void start();
    void showSweep(std::shared_ptr<const Sweep> sweep);
    void countPoints();
    void drawChart();
    void fillTable();
    // The index of the point nearest to value along the sweep's key.
    std::size_t pointAt(double value) const;
    QString percent(double value) const;

    AnalysisRunner& m_runner;
    QString m_separator;
    BattleSetup m_base;
    std::shared_ptr<const Sweep> m_sweep;
};

}  // namespace tavrel
