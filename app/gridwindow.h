#pragma once

#include <QString>
#include <QWidget>

#include <array>
#include <memory>

#include "analysis/grid.h"

class QComboBox;
class QLabel;
class QSpinBox;
class QTableWidget;

namespace tavrel {

class AnalysisRunner;
class PointFightBar;

// «Сетка технологий»: the attacker's chance to win over two technology levels of one side (by
// default the defender's weapons against his shields, each from 3 below the page's level to 3
// above), fought in the background. A cell per pair of levels, coloured from red to green by the
// share, its interval in the tooltip, the worst and the best cell named; a double click opens the
// cell's set-up in the simulator. A window of its own that may stay open beside the simulator.
class GridWindow : public QWidget {
    Q_OBJECT

  public:
    static inline const QString kTitle = QStringLiteral("Сетка технологий");

    GridWindow(AnalysisRunner& runner, const QString& separator, QWidget* parent = nullptr);

    // The set-up the grid varies; the ranges' defaults come from it.
    void setBase(const BattleSetup& base);
    const BattleSetup& base() const { return m_base; }
    // Shows the levels of side (1 or 2), weapons against shields, around the base's.
    void chooseSide(int side);
    std::array<KeyRange, 2> ranges() const;
    const Grid* grid() const { return m_grid.get(); }

    QComboBox* sideBox = nullptr;
    std::array<QComboBox*, 2> keyBoxes{};
    std::array<QSpinBox*, 2> fromBoxes{}, toBoxes{};
    PointFightBar* fightBar = nullptr;
    QTableWidget* table = nullptr;
    QLabel* worstLabel = nullptr;
    QLabel* bestLabel = nullptr;

  signals:
    void openSetup(const BattleSetup& setup);

  private:
    void start();
    void showGrid(std::shared_ptr<const Grid> grid);
    void fillKeys(int side);
    void bracket(std::size_t axis);
    QString cellName(std::size_t cell) const;
    QString shareText(const FoughtRequest& cell) const;

    AnalysisRunner& m_runner;
    QString m_separator;
    BattleSetup m_base;
    std::shared_ptr<const Grid> m_grid;
};

}  // namespace tavrel
