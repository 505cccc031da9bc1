#pragma once

#include <QColor>
#include <QMainWindow>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

#include "app/commandline.h"
#include "app/dialogs.h"
#include "app/handshake.h"
#include "app/linkredirect.h"
#include "app/settings.h"

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTimer;
class QToolButton;

namespace tavrel {

class WebBrowser;
class AnalysisRunner;
class GameBrowserPage;
class GridWindow;
class PrecisionChoice;
class SweepWindow;
struct BattleSetup;
class GamePages;
class LinkCommands;
class NewspaperFallback;
class NoticeBar;
class PageResultsWatch;
class PlannerPanel;
class TabbedPages;
class ReplayRunner;
class ReportWindows;
class RunStatus;
class SetupHistory;
class SetupSharing;
class SidePanelPlacement;
class SimulationRunner;
class SimulatorPage;
class StatisticsPanel;
class WindowPlacement;
namespace calc {
class CalcPanel;
}

// The program's one window: a strip of pages with the simulator, the planner, the newspaper and
// the counter-attack calculator, and the hidden game and add-game pages. It builds the widgets and
// wires their events to the subsystems; the logic lives in those.
class MainWindow : public QMainWindow {
    Q_OBJECT

  public:
    static inline const QString kCaption = QStringLiteral("[Tavrel] Симулятор боя");
    // The close button shows on the add-game page and the game pages behind it.
    static constexpr int kFirstClosablePage = 6;
    // The background of the stand-in site's pages.
    static inline const QColor kSitePageColour = QColor(0x15, 0x18, 0x1d);

    MainWindow(Settings settings, std::unique_ptr<Dialogs> dialogs, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The strip of pages and its pages in order, hidden tabs included: the simulator, the
    // planner, the game (hidden), the exchange rates (hidden), the newspaper, the calculator and
    // the add-game page (hidden).
    QTabWidget* pageTabs = nullptr;
    QWidget* simulatorTab = nullptr;
    QWidget* plannerTab = nullptr;
    QWidget* gameTab = nullptr;
    QWidget* ratesTab = nullptr;
    QWidget* newspaperTab = nullptr;
    QWidget* calculatorTab = nullptr;
    QWidget* addGameTab = nullptr;
    // The browsers that fill the first four pages.
    WebBrowser* simulatorBrowser = nullptr;
    WebBrowser* gameBrowser = nullptr;
    WebBrowser* ratesBrowser = nullptr;
    WebBrowser* newspaperBrowser = nullptr;
    // «Вставить ссылку на бой» and «Копировать ссылку на бой», the main menu's commands.
    QAction* pasteLinkAction = nullptr;
    QAction* copyLinkAction = nullptr;
    // «Копировать для форума», «Копировать как текст», «Зависимость от…», «Сетка технологий».
    QAction* copyForumAction = nullptr;
    QAction* copyTextAction = nullptr;
    QAction* sweepAction = nullptr;
    QAction* gridAction = nullptr;
    // Ticks every second: the calculator's countdowns.
    QTimer* countdownTimer = nullptr;
    calc::CalcPanel* calculatorPanel = nullptr;
    // «Планировщик»: the fleet to send, found by fighting.
    PlannerPanel* plannerPanel = nullptr;
    // The one close button of the strip; it closes the active page.
    QToolButton* closeButton = nullptr;
    // The status bar's request controls: progress, time, shots, «Прервать», «Боёв:».
    QProgressBar* progressBar = nullptr;
    QLabel* elapsedLabel = nullptr;
    QLabel* shotsLabel = nullptr;
    QPushButton* stopButton = nullptr;
    QSpinBox* runsSpinBox = nullptr;
    // «до точности ±X %» beside «Боёв:», and the most battles for it.
    QCheckBox* precisionCheck = nullptr;
    QDoubleSpinBox* precisionSpinBox = nullptr;
    QSpinBox* precisionMostSpinBox = nullptr;
    // «Статистика» shows and hides the statistics beside the simulator page.
    QPushButton* statisticsButton = nullptr;
    StatisticsPanel* statisticsPanel = nullptr;
    // Above the pages: notices that stay until closed (history set aside or not saved).
    NoticeBar* noticeBar = nullptr;
    // The sweep's and the grid's windows, each over the set-up on the page when it was opened.
    SweepWindow* sweepWindow = nullptr;
    GridWindow* gridWindow = nullptr;

    Dialogs& dialogs() { return *m_dialogs; }
    const Settings& settings() const { return m_settings; }
    SimulationRunner& runner() { return *m_runner; }
    SetupHistory& history() { return *m_history; }
    ReplayRunner& replays() { return *m_replays; }
    AnalysisRunner& sweeps() { return *m_sweeps; }
    AnalysisRunner& grids() { return *m_grids; }
    // The command line's number of battles and first seed; call before the window shows.
    void setLaunchOptions(const LaunchOptions& options);
    // 0 until start-up has finished, 1 afterwards.
    std::int32_t gameCount() const;
    bool startupDone() const { return m_startupDone; }

  signals:
    // Start-up is over: the handshake has finished, or start-up stopped at an error that was
    // reported.
    void startupFinished();

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildPages();
    void buildMenu();
    void buildStatusBar();
    void buildSubsystems();
    void buildReplays();
    // The sweeps, the grid and the forum texts, from the menu and the statistics.
    void buildAnalyses();
    // Opens the analysis window over the set-up now in the page's fields.
    void openAnalysis(QWidget* window);
    // A set-up shown in the simulator page, its fields filled and nothing fought.
    void openInSimulator(const BattleSetup& setup);
    // Start-up, once the window is shown: the pages' first state, then the handshake.
    void startUp();
    void handshakeFinished(Handshake::Outcome outcome);
    void endStartUp();
    // The close button shows on the add-game page and the game pages, from index
    // kFirstClosablePage on.
    void showCloseButtonFor(int index);
    void connectSimulatorPage();
    // «Взять с симулятора» and «Открыть в симуляторе» between the planner and the page.
    void connectPlanner();
    // «Вставить ссылку на бой»; the link commands do the work.
    void pasteBattleLink();
    // Hands an error to the failure boxes once the current event has returned, for handlers that
    // run inside the browser's navigation decision, where no box may open. However fast the
    // reports come, one box is open at a time (ReportQueue).
    void reportLater(const QString& message);

    Settings m_settings;
    std::unique_ptr<Dialogs> m_dialogs;
    LinkPrefixes m_prefixes;
    // The web pages of the simulator's and the game's browsers, which the browsers own.
    SimulatorPage* m_simulatorPage = nullptr;
    GameBrowserPage* m_gameBrowserPage = nullptr;
    std::unique_ptr<Handshake> m_handshake;
    std::unique_ptr<NewspaperFallback> m_newspaper;
    std::unique_ptr<LinkCommands> m_links;
    std::unique_ptr<GamePages> m_games;
    std::unique_ptr<TabbedPages> m_tabs;
    std::unique_ptr<SimulationRunner> m_runner;
    std::unique_ptr<RunStatus> m_runStatus;
    std::unique_ptr<SetupHistory> m_history;
    std::unique_ptr<SetupSharing> m_sharing;
    std::unique_ptr<PageResultsWatch> m_pageResults;
    std::unique_ptr<ReplayRunner> m_replays;
    std::unique_ptr<ReportWindows> m_reports;
    std::unique_ptr<SidePanelPlacement> m_statisticsPlacement;
    std::unique_ptr<PrecisionChoice> m_precision;
    std::unique_ptr<AnalysisRunner> m_sweeps;
    std::unique_ptr<AnalysisRunner> m_grids;
    std::unique_ptr<WindowPlacement> m_placement;
    bool m_shown = false;
    bool m_startupDone = false;
};

}  // namespace tavrel
