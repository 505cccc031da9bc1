#pragma once

#include <QString>
#include <QWidget>

#include "simbridge/statistics.h"

class QBarSet;
class QChart;
class QLabel;
class QTableWidget;

// The figures of the last request's battles beside the simulator page: outcome shares with
// their intervals, rounds, losses, debris and collectors, survivors, the seed, and two charts.
class StatisticsPanel : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kWidth = 430;
    static constexpr int kMinimumWidth = 260;

    // separator: the decimal separator of the figures.
    explicit StatisticsPanel(const QString& separator, QWidget* parent = nullptr);

    void showStatistics(const tavrel::BattleStatistics& statistics);

    // The shown figures, for whoever reads them back (tests, the screenshot).
    QLabel* battlesLabel = nullptr;
    QLabel* seedLabel = nullptr;
    QTableWidget* outcomeTable = nullptr;
    QLabel* roundsLabel = nullptr;
    QChart* roundsChart = nullptr;
    QTableWidget* lossTable = nullptr;
    QTableWidget* debrisTable = nullptr;
    QLabel* collectorsLabel = nullptr;
    QTableWidget* survivorTable = nullptr;
    QChart* lossChart = nullptr;

  private:
    QString number(double value, int decimals = 0) const;

    QString m_separator;
};
