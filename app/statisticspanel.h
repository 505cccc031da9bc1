#pragma once

#include <QString>
#include <QWidget>

#include "app/pageresults.h"
#include "simbridge/statistics.h"

class QBarSet;
class QChart;
class QLabel;
class QPushButton;
class QTableWidget;
class QTreeWidget;

namespace tavrel {

struct FoughtRequest;
class TypeAccounting;
class RepeatCommandView;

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

    // Shows the figures of a request, fresh.
    void showStatistics(const BattleStatistics& statistics);
    // What the request adds to its statistics: the precision it was fought to, and what each
    // unit type did when it counted that.
    void showRequest(const FoughtRequest& fought);
    // Whether the coming requests are to count what each unit type did.
    bool countsByType() const;
    // The page's results as the page shows them: the figures go when those go, grey out under
    // «устарело» when those do, and come back with them.
    void followPage(PageResults results);
    // The page has gone elsewhere: the figures are gone until the next request's.
    void forgetStatistics();
    bool hasStatistics() const { return !m_figures->isHidden(); }
    bool isStale() const;
    // «Прервать повтор» shows while a battle is fought again.
    void setReplayRunning(bool running);

    // The history of set-ups, newest first; SetupHistory fills it.
    QTreeWidget* historyList() const { return m_historyList; }

    // The shown figures, for whoever reads them back (tests, the screenshot tool).
    const QLabel* battlesLabel() const { return m_battlesLabel; }
    const QLabel* seedLabel() const { return m_seedLabel; }
    // Under the seed: the tavrel-battle command that fights the request again; the window sets it.
    RepeatCommandView* repeatCommand() const { return m_repeatCommand; }
    const QTableWidget* outcomeTable() const { return m_outcomeTable; }
    const QLabel* roundsLabel() const { return m_roundsLabel; }
    const QChart* roundsChart() const { return m_roundsChart; }
    const QTableWidget* lossTable() const { return m_lossTable; }
    // Under the losses: what the defender's leave out, or that it lost nothing of value.
    const QLabel* lossNote() const { return m_lossNote; }
    const QTableWidget* debrisTable() const { return m_debrisTable; }
    const QLabel* collectorsLabel() const { return m_collectorsLabel; }
    const QTableWidget* survivorTable() const { return m_survivorTable; }
    const QChart* lossChart() const { return m_lossChart; }
    // The battles worth a second look, each with its number.
    const QLabel* bestLabel() const { return m_bestLabel; }
    const QLabel* worstLabel() const { return m_worstLabel; }
    const QLabel* medianLabel() const { return m_medianLabel; }
    const QLabel* precisionLabel() const { return m_precisionLabel; }
    TypeAccounting* typeAccounting() const { return m_types; }

    static inline const QString kStaleCaption = QStringLiteral("устарело");
    static inline const QString kNoStatisticsText =
        QStringLiteral("Здесь появятся цифры боёв, когда на странице будет рассчитан бой.");
    static inline const QString kShowBattleCaption = QStringLiteral("Показать бой");
    static inline const QString kCopyLinkCaption = QStringLiteral("Копировать ссылку на бой");
    static inline const QString kCopyResultsCaption = QStringLiteral("Копировать результаты");
    static inline const QString kClearHistoryCaption = QStringLiteral("Очистить историю");
    static inline const QString kForumCaption = QStringLiteral("Копировать для форума");
    static inline const QString kFixedWidthCaption = QStringLiteral("Копировать как текст");
    static inline const QString kSweepCaption = QStringLiteral("Зависимость от…");
    static inline const QString kGridCaption = QStringLiteral("Сетка технологий");

  signals:
    // «Показать бой» beside the best, the worst and the median battle.
    void bestBattleRequested();
    void worstBattleRequested();
    void medianBattleRequested();
    // «Прервать повтор».
    void replayStopRequested();
    void copyLinkRequested();
    void copyResultsRequested();
    // A double click on the history's row, counted from the top.
    void historyEntryActivated(int row);
    void clearHistoryRequested();
    // «Копировать для форума», «Копировать как текст», «Зависимость от…», «Сетка технологий».
    void forumCopyRequested();
    void textCopyRequested();
    void sweepRequested();
    void gridRequested();
    void countByTypeChanged(bool counting);

  private:
    QString number(double value, int decimals = 0) const;

    QString m_separator;
    QLabel* m_staleNote = nullptr;
    QLabel* m_emptyNote = nullptr;
    QWidget* m_figures = nullptr;
    // The figures hold a request's statistics, which the page may show again.
    bool m_filled = false;
    QLabel* m_battlesLabel = nullptr;
    QLabel* m_seedLabel = nullptr;
    RepeatCommandView* m_repeatCommand = nullptr;
    QTableWidget* m_outcomeTable = nullptr;
    QLabel* m_roundsLabel = nullptr;
    QChart* m_roundsChart = nullptr;
    QTableWidget* m_lossTable = nullptr;
    QLabel* m_lossNote = nullptr;
    QTableWidget* m_debrisTable = nullptr;
    QLabel* m_collectorsLabel = nullptr;
    QTableWidget* m_survivorTable = nullptr;
    QChart* m_lossChart = nullptr;
    QLabel* m_bestLabel = nullptr;
    QLabel* m_worstLabel = nullptr;
    QLabel* m_medianLabel = nullptr;
    QPushButton* m_showBestButton = nullptr;
    QPushButton* m_showWorstButton = nullptr;
    QPushButton* m_showMedianButton = nullptr;
    QPushButton* m_stopReplayButton = nullptr;
    QTreeWidget* m_historyList = nullptr;
    QLabel* m_precisionLabel = nullptr;
    TypeAccounting* m_types = nullptr;
};

}  // namespace tavrel
