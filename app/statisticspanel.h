#pragma once

#include <QString>
#include <QWidget>

#include "simbridge/statistics.h"

class QBarSet;
class QChart;
class QLabel;
class QPushButton;
class QTableWidget;
class QTreeWidget;

namespace tavrel {

// The figures of the last request's battles beside the simulator page: outcome shares with
// their intervals, the battles worth a second look, rounds, losses, debris and collectors,
// survivors, the seed, and two charts; then the copy commands and the history of set-ups.
class StatisticsPanel : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kWidth = 430;
    static constexpr int kMinimumWidth = 260;

    // separator: the decimal separator of the figures.
    explicit StatisticsPanel(const QString& separator, QWidget* parent = nullptr);

    void showStatistics(const BattleStatistics& statistics);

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
    // The named battles, each with its number.
    QLabel* bestLabel = nullptr;
    QLabel* worstLabel = nullptr;
    QLabel* medianLabel = nullptr;
    // «Показать бой» beside each, and the stop of a replay, shown while one runs.
    QPushButton* showBestButton = nullptr;
    QPushButton* showWorstButton = nullptr;
    QPushButton* showMedianButton = nullptr;
    QPushButton* stopReplayButton = nullptr;
    // The window wires these to their commands.
    QPushButton* copyLinkButton = nullptr;
    QPushButton* copyResultsButton = nullptr;
    QTreeWidget* historyList = nullptr;
    QPushButton* clearHistoryButton = nullptr;

    static inline const QString kShowBattleCaption = QStringLiteral("Показать бой");
    static inline const QString kCopyLinkCaption = QStringLiteral("Копировать ссылку на бой");
    static inline const QString kCopyResultsCaption = QStringLiteral("Копировать результаты");
    static inline const QString kClearHistoryCaption = QStringLiteral("Очистить историю");

  private:
    QString number(double value, int decimals = 0) const;

    QString m_separator;
};

}  // namespace tavrel
