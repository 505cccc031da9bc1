#include "app/mainwindow.h"

#include "app/analysisrunner.h"
#include "app/battlereportwindow.h"
#include "app/gamebrowserpage.h"
#include "app/gamepages.h"
#include "app/gridwindow.h"
#include "app/handshake.h"
#include "app/linkcommands.h"
#include "app/newspaperfallback.h"
#include "app/noticebar.h"
#include "app/pagefight.h"
#include "app/pageresults.h"
#include "app/plannerpanel.h"
#include "app/precisionchoice.h"
#include "app/repeatcommand.h"
#include "app/replayrunner.h"
#include "app/reportwindows.h"
#include "app/runstatus.h"
#include "app/setuphistory.h"
#include "app/setupsharing.h"
#include "app/sidepanelplacement.h"
#include "app/simulationrunner.h"
#include "app/simulatorpage.h"
#include "app/statisticspanel.h"
#include "app/sweepwindow.h"
#include "app/tabbedpages.h"
#include "app/windowplacement.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QShowEvent>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <initializer_list>

#include "browser/webbrowser.h"
#include "calc/panel/calcpanel.h"
#include "simbridge/page_query.h"
#include "simbridge/request.h"

namespace tavrel {

namespace {

// One page of the strip: its caption and whether its tab is shown.
struct PageRow {
    const char* name;
    const char* caption;
    bool tabShown;
};

// clang-format off
constexpr std::array<PageRow, 7> kPages{{
    {"simulatorTab",  "Симулятор",                   true},   // 0: simulator browser
    {"plannerTab",    "Планировщик",                 true},   // 1: the planner
    {"gameTab",       "Игра",                        false},  // 2: game browser
    {"ratesTab",      "Биржа(курсы)",                false},  // 3: exchange rates browser
    {"newspaperTab",  "Газета \"В Галактике\"",      true},   // 4: newspaper browser
    {"calculatorTab", "Калькулятор контратак",       true},   // 5: counter-attack calculator
    {"addGameTab",    "Добавить акк",                false},  // 6: add-game page
}};
// clang-format on

constexpr int kClientWidth = 1060;
constexpr int kClientHeight = 718;
constexpr int kPanelLeft = 147;
constexpr int kPanelTop = 3;
constexpr int kPanelWidth = 745;
constexpr int kPanelHeight = 475;
constexpr int kCountdownIntervalMs = 1000;
// How long a passing status-bar message stays.
constexpr int kStatusNoteMs = 10'000;
// The offline simulator page keeps its results beside its two sides down to this width, the sides
// one under the other; narrower, the page would need sideways scrolling.
constexpr int kSimulatorMinimumWidth = 724;

// A dark strip with gradient tabs; only the strip is styled, the pages keep the system look.
constexpr char kStripStyle[] = R"CSS(
QTabBar::tab {
  color: #e6e6e6;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #505050, stop:1 #1c1c1c);
  border: 1px solid #0c0c0c;
  border-bottom: none;
  padding: 4px 14px;
}
QTabBar::tab:selected {
  color: #ffffff;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #767676, stop:1 #303030);
}
QTabBar::tab:hover:!selected {
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #5e5e5e, stop:1 #262626);
}
)CSS";

WebBrowser* fillWithBrowser(QWidget* page, const QString& name, WebPage* webPage = nullptr) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* browser = new WebBrowser(page, name, webPage);
    // The stand-in site's pages, the ones a new user sees first, are dark: until the first document
    // is there the browser shows their colour, not the window's light grey.
    browser->page()->setBackgroundColor(MainWindow::kSitePageColour);
    layout->addWidget(browser);
    return browser;
}

}  // namespace

MainWindow::MainWindow(Settings settings, std::unique_ptr<Dialogs> dialogs, QWidget* parent)
    : QMainWindow(parent), m_settings(std::move(settings)), m_dialogs(std::move(dialogs)) {
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(kCaption);
    setWindowIcon(QIcon(QStringLiteral(":/app/icons/tavrel.png")));
    m_dialogs->setParentWidget(this);
    m_dialogs->reports().setDroppedNote(
        [this](const QString& note) { statusBar()->showMessage(note); });
    buildPages();
    buildMenu();
    buildStatusBar();
    // The window opens where it was, or at its own size within the screen; what the statistics
    // borrowed of its width is not kept.
    m_placement = std::make_unique<WindowPlacement>(
        this,
        QSize(kClientWidth,
              kClientHeight + menuBar()->sizeHint().height() + statusBar()->sizeHint().height()),
        [this] { return m_statisticsPlacement->borrowed(); });
    m_placement->restore();
    buildSubsystems();
}

std::int32_t MainWindow::gameCount() const {
    return m_games->gameCount();
}

MainWindow::~MainWindow() {
    // Boxes opened while the window goes away must not get it as their parent.
    m_dialogs->setParentWidget(nullptr);
    m_dialogs->reports().setDroppedNote(nullptr);
}

void MainWindow::buildPages() {
    // The notices that must not be missed sit above the strip.
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    noticeBar = new NoticeBar(central);
    column->addWidget(noticeBar);
    pageTabs = new QTabWidget(central);
    pageTabs->setObjectName(QStringLiteral("pageTabs"));
    pageTabs->setDocumentMode(true);
    pageTabs->tabBar()->setStyleSheet(QString::fromLatin1(kStripStyle));
    column->addWidget(pageTabs);
    setCentralWidget(central);

    std::array<QWidget*, kPages.size()> pages{};
    for (std::size_t i = 0; i < kPages.size(); ++i) {
        auto* page = new QWidget(pageTabs);
        page->setObjectName(QString::fromLatin1(kPages[i].name));
        pageTabs->addTab(page, QString::fromUtf8(kPages[i].caption));
        pages[i] = page;
    }
    simulatorTab = pages[0];
    plannerTab = pages[1];
    gameTab = pages[2];
    ratesTab = pages[3];
    newspaperTab = pages[4];
    calculatorTab = pages[5];
    addGameTab = pages[6];
    // A hidden tab keeps its index, so page numbers stay those of the full list.
    for (std::size_t i = 0; i < kPages.size(); ++i) {
        pageTabs->setTabVisible(static_cast<int>(i), kPages[i].tabShown);
    }

    m_simulatorPage = new SimulatorPage;
    m_gameBrowserPage = new GameBrowserPage(m_prefixes);
    simulatorBrowser =
        fillWithBrowser(simulatorTab, QStringLiteral("simulatorBrowser"), m_simulatorPage);
    gameBrowser = fillWithBrowser(gameTab, QStringLiteral("gameBrowser"), m_gameBrowserPage);
    ratesBrowser = fillWithBrowser(ratesTab, QStringLiteral("ratesBrowser"));
    newspaperBrowser = fillWithBrowser(newspaperTab, QStringLiteral("newspaperBrowser"));

    auto* plannerLayout = new QVBoxLayout(plannerTab);
    plannerLayout->setContentsMargins(0, 0, 0, 0);
    plannerPanel = new PlannerPanel(QLocale::system().decimalPoint(), plannerTab);
    plannerLayout->addWidget(plannerPanel);

    calculatorPanel = new calc::CalcPanel(calc::systemLocalTime, calculatorTab);
    // The calculator's complaint about an input shows until it is mended or replaced.
    connect(calculatorPanel, &calc::CalcPanel::complaintChanged, this,
            [this, shown = QString()](const QString& complaint) mutable {
                if (!complaint.isEmpty())
                    statusBar()->showMessage(complaint);
                else if (statusBar()->currentMessage() == shown)
                    statusBar()->clearMessage();
                shown = complaint;
            });
    calculatorPanel->setObjectName(QStringLiteral("calculatorPanel"));
    calculatorPanel->setGeometry(kPanelLeft, kPanelTop, kPanelWidth, kPanelHeight);
    calculatorPanel->hide();

    // The strip's corner: a button listing the pages that have a tab, and the one close button.
    auto* corner = new QWidget(pageTabs);
    auto* cornerLayout = new QHBoxLayout(corner);
    cornerLayout->setContentsMargins(0, 0, 2, 0);
    cornerLayout->setSpacing(2);
    auto* goButton = new QToolButton(corner);
    goButton->setObjectName(QStringLiteral("goButton"));
    goButton->setArrowType(Qt::DownArrow);
    goButton->setAutoRaise(true);
    goButton->setPopupMode(QToolButton::InstantPopup);
    goButton->setToolTip(tr("Перейти к странице"));
    auto* goMenu = new QMenu(goButton);
    connect(goMenu, &QMenu::aboutToShow, this, [this, goMenu] { m_tabs->fillPageList(goMenu); });
    goButton->setMenu(goMenu);
    closeButton = new QToolButton(corner);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setText(QStringLiteral("✕"));
    closeButton->setAutoRaise(true);
    closeButton->setToolTip(tr("Закрыть страницу"));
    cornerLayout->addWidget(goButton);
    cornerLayout->addWidget(closeButton);
    pageTabs->setCornerWidget(corner, Qt::TopRightCorner);
    connect(closeButton, &QToolButton::clicked, this,
            [this] { m_tabs->closeActive(kFirstClosablePage); });
    // The strip starts with its close button; the first change of page takes it away.
    closeButton->setVisible(true);
    connect(pageTabs, &QTabWidget::currentChanged, this, &MainWindow::showCloseButtonFor);
}

void MainWindow::buildMenu() {
    QMenuBar* mainMenu = menuBar();
    mainMenu->setObjectName(QStringLiteral("mainMenu"));
    pasteLinkAction = mainMenu->addAction(QStringLiteral("Вставить ссылку на бой"));
    pasteLinkAction->setObjectName(QStringLiteral("pasteLinkAction"));
    copyLinkAction = mainMenu->addAction(StatisticsPanel::kCopyLinkCaption);
    copyLinkAction->setObjectName(QStringLiteral("copyLinkAction"));
    // clang-format off
    const std::array<std::tuple<QAction**, const QString*, const char*>, 4> analyses{{
        {&copyForumAction, &StatisticsPanel::kForumCaption,      "copyForumAction"},
        {&copyTextAction,  &StatisticsPanel::kFixedWidthCaption, "copyTextAction"},
        {&sweepAction,     &StatisticsPanel::kSweepCaption,      "sweepAction"},
        {&gridAction,      &StatisticsPanel::kGridCaption,       "gridAction"},
    }};
    // clang-format on
    for (const auto& [action, caption, name] : analyses) {
        *action = mainMenu->addAction(*caption);
        (*action)->setObjectName(QString::fromLatin1(name));
    }

    countdownTimer = new QTimer(this);
    countdownTimer->setObjectName(QStringLiteral("countdownTimer"));
    countdownTimer->setInterval(kCountdownIntervalMs);
    connect(countdownTimer, &QTimer::timeout, calculatorPanel, &calc::CalcPanel::refreshCountdowns);
    countdownTimer->start();
}

// Under every page: a request's progress, its time, its shots and «Прервать» while it runs, and
// the number of battles per request at the right.
void MainWindow::buildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("statusBar"));
    progressBar = new QProgressBar(bar);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setMaximumWidth(220);
    elapsedLabel = new QLabel(bar);
    elapsedLabel->setObjectName(QStringLiteral("elapsedLabel"));
    shotsLabel = new QLabel(bar);
    shotsLabel->setObjectName(QStringLiteral("shotsLabel"));
    stopButton = new QPushButton(QStringLiteral("Прервать"), bar);
    stopButton->setObjectName(QStringLiteral("stopButton"));
    statisticsButton = new QPushButton(QStringLiteral("Статистика"), bar);
    statisticsButton->setObjectName(QStringLiteral("statisticsButton"));
    statisticsButton->setCheckable(true);
    auto* runsLabel = new QLabel(QStringLiteral("Боёв:"), bar);
    runsSpinBox = new QSpinBox(bar);
    runsSpinBox->setObjectName(QStringLiteral("runsSpinBox"));
    runsLabel->setBuddy(runsSpinBox);
    precisionCheck = new QCheckBox(QStringLiteral("до точности ±"), bar);
    precisionCheck->setObjectName(QStringLiteral("precisionCheck"));
    precisionSpinBox = new QDoubleSpinBox(bar);
    precisionSpinBox->setObjectName(QStringLiteral("precisionSpinBox"));
    precisionMostSpinBox = new QSpinBox(bar);
    precisionMostSpinBox->setObjectName(QStringLiteral("precisionMostSpinBox"));
    for (QWidget* w : std::initializer_list<QWidget*>{
             progressBar, elapsedLabel, shotsLabel, stopButton, statisticsButton, runsLabel,
             runsSpinBox, precisionCheck, precisionSpinBox, precisionMostSpinBox}) {
        bar->addPermanentWidget(w);
    }

    m_runner = std::make_unique<SimulationRunner>();
    m_runStatus = std::make_unique<RunStatus>(
        RunStatus::Widgets{bar, progressBar, elapsedLabel, shotsLabel, stopButton, runsSpinBox},
        *m_runner);
    m_runStatus->restoreRuns(std::nullopt);
    m_precision = std::make_unique<PrecisionChoice>(PrecisionChoice::Widgets{
        precisionCheck, precisionSpinBox, precisionMostSpinBox, runsSpinBox});
    m_runner->setPrecision(m_precision->goal());
    connect(m_precision.get(), &PrecisionChoice::changed, m_runner.get(),
            &SimulationRunner::setPrecision);
    connect(m_runner.get(), &SimulationRunner::statementsReady, this,
            [this](const QStringList& statements) {
                simulatorBrowser->runScripts(statements, [this](const QString& error) {
                    if (!error.isEmpty()) {
                        reportLater(error);
                    }
                });
            });
    connect(m_runner.get(), &SimulationRunner::failed, this, &MainWindow::reportLater);

    // The statistics sit at the right of the simulator page, hidden until asked for or until a
    // request of many battles has figures worth a look; the page keeps its width beside them.
    statisticsPanel = new StatisticsPanel(QLocale::system().decimalPoint(), simulatorTab);
    statisticsPanel->hide();
    auto* simulatorSplitter = new QSplitter(Qt::Horizontal, simulatorTab);
    simulatorSplitter->setObjectName(QStringLiteral("simulatorSplitter"));
    simulatorTab->layout()->removeWidget(simulatorBrowser);
    simulatorSplitter->addWidget(simulatorBrowser);
    simulatorSplitter->addWidget(statisticsPanel);
    simulatorTab->layout()->addWidget(simulatorSplitter);
    simulatorBrowser->setMinimumWidth(kSimulatorMinimumWidth);
    m_statisticsPlacement =
        std::make_unique<SidePanelPlacement>(this, simulatorSplitter, StatisticsPanel::kWidth);
    // The page is made for the window's own width: beside the statistics it keeps that much
    // where it can, and a wider window gives the rest to them.
    m_statisticsPlacement->setPageWidth(kClientWidth);
    connect(statisticsButton, &QPushButton::toggled, m_statisticsPlacement.get(),
            &SidePanelPlacement::setPanelShown);
    connect(m_runner.get(), &SimulationRunner::statisticsReady, this,
            [this](std::shared_ptr<const BattleStatistics> statistics) {
                statisticsPanel->showStatistics(*statistics);
                if (statistics->battles > 1) {
                    statisticsButton->setChecked(true);
                }
            });
}

void MainWindow::setLaunchOptions(const LaunchOptions& options) {
    if (options.runs) {
        m_runStatus->restoreRuns(options.runs);
    }
    m_runner->setFirstSeed(options.seed);
}

// The start-up handshake, the battle-link commands and the game pages, wired to their controls.
void MainWindow::buildSubsystems() {
    m_handshake = std::make_unique<Handshake>(
        Handshake::Targets{simulatorBrowser, newspaperBrowser, calculatorTab, calculatorPanel,
                           simulatorTab},
        *m_dialogs, QRandomGenerator::securelySeeded(), m_settings, m_prefixes);
    connect(m_handshake.get(), &Handshake::waitNotice, this, [this](const QString& text) {
        if (text.isEmpty())
            statusBar()->clearMessage();
        else
            statusBar()->showMessage(text);
    });
    connect(m_handshake.get(), &Handshake::finished, this, &MainWindow::handshakeFinished);
    m_newspaper = std::make_unique<NewspaperFallback>(newspaperBrowser);
    // A confirmation or a passing hint: it goes by itself after a while.
    const auto status = [this](const QString& text) {
        statusBar()->showMessage(text, kStatusNoteMs);
    };
    m_links = std::make_unique<LinkCommands>(LinkCommands::Targets{pageTabs, simulatorBrowser},
                                             *m_dialogs, m_prefixes, status);
    m_games = std::make_unique<GamePages>(this, pageTabs, *m_dialogs, m_settings);
    m_games->watch(addGameTab);
    m_tabs = std::make_unique<TabbedPages>(
        pageTabs, [this](QWidget* page) { return !m_games->isWatched(page); });
    connect(m_gameBrowserPage, &GameBrowserPage::battleLinkClicked, this,
            [this](const QString& address) { m_links->openClickedLink(address); });
    connect(pasteLinkAction, &QAction::triggered, this, &MainWindow::pasteBattleLink);

    const QString separator = QLocale::system().decimalPoint();
    m_history = std::make_unique<SetupHistory>(
        SetupHistory::Targets{statisticsPanel->historyList(), simulatorBrowser, noticeBar},
        *m_dialogs, m_prefixes, status, m_settings.historyFolder, separator);
    m_sharing =
        std::make_unique<SetupSharing>(simulatorBrowser, m_settings.siteHost, separator, status);
    // The statistics and the results to copy follow the page's own results: «Очистить», a
    // changed field, a new document.
    m_pageResults = std::make_unique<PageResultsWatch>(m_simulatorPage);
    connect(m_pageResults.get(), &PageResultsWatch::changed, statisticsPanel,
            &StatisticsPanel::followPage);
    connect(m_pageResults.get(), &PageResultsWatch::changed, m_sharing.get(),
            &SetupSharing::followPage);
    connectSimulatorPage();
    connectPlanner();
    buildReplays();
    connect(m_runner.get(), &SimulationRunner::fought, this,
            [this](std::shared_ptr<const FoughtRequest> request) {
                statisticsPanel->repeatCommand()->setCommand(
                    requestCommand(request->setup, request->tally.runs, request->seed));
                m_history->add(*request, QDateTime::currentDateTimeUtc());
                m_replays->setRequest(request);
                statisticsPanel->showRequest(*request);
                m_sharing->setResults(std::move(request));
            });
    connect(statisticsPanel, &StatisticsPanel::historyEntryActivated, this,
            [this](int row) { m_dialogs->guard([this, row] { m_history->reopen(row); }); });
    connect(statisticsPanel, &StatisticsPanel::clearHistoryRequested, this,
            [this] { m_dialogs->guard([this] { m_history->clearAsked(); }); });
    connect(copyLinkAction, &QAction::triggered, m_sharing.get(), &SetupSharing::copyLink);
    connect(statisticsPanel, &StatisticsPanel::copyLinkRequested, m_sharing.get(),
            &SetupSharing::copyLink);
    connect(statisticsPanel, &StatisticsPanel::copyResultsRequested, m_sharing.get(),
            &SetupSharing::copyResults);
    buildAnalyses();
    // The history is there from the start; a file it could not read is reported once.
    m_history->load();
}

void MainWindow::buildAnalyses() {
    m_runner->setCountByType(statisticsPanel->countsByType());
    connect(statisticsPanel, &StatisticsPanel::countByTypeChanged, m_runner.get(),
            &SimulationRunner::setCountByType);
    connect(copyForumAction, &QAction::triggered, m_sharing.get(), &SetupSharing::copyForumPost);
    connect(copyTextAction, &QAction::triggered, m_sharing.get(),
            &SetupSharing::copyFixedWidthText);
    connect(statisticsPanel, &StatisticsPanel::forumCopyRequested, m_sharing.get(),
            &SetupSharing::copyForumPost);
    connect(statisticsPanel, &StatisticsPanel::textCopyRequested, m_sharing.get(),
            &SetupSharing::copyFixedWidthText);

    // A sweep and a grid may run at once, each in a window of its own beside the simulator; a new
    // sweep replaces a running sweep, a new grid a running grid.
    const QString separator = QLocale::system().decimalPoint();
    m_sweeps = std::make_unique<AnalysisRunner>();
    m_grids = std::make_unique<AnalysisRunner>();
    sweepWindow = new SweepWindow(*m_sweeps, separator, this);
    gridWindow = new GridWindow(*m_grids, separator, this);
    connect(sweepWindow, &SweepWindow::openSetup, this, &MainWindow::openInSimulator);
    connect(gridWindow, &GridWindow::openSetup, this, &MainWindow::openInSimulator);
    connect(sweepAction, &QAction::triggered, this, [this] { openAnalysis(sweepWindow); });
    connect(gridAction, &QAction::triggered, this, [this] { openAnalysis(gridWindow); });
    connect(statisticsPanel, &StatisticsPanel::sweepRequested, this,
            [this] { openAnalysis(sweepWindow); });
    connect(statisticsPanel, &StatisticsPanel::gridRequested, this,
            [this] { openAnalysis(gridWindow); });
}

void MainWindow::openAnalysis(QWidget* window) {
    m_sharing->readPageSetup([this, window](const BattleSetup& setup) {
        // A window already open keeps what it shows; its range starts anew from the page.
        if (window == sweepWindow)
            sweepWindow->setBase(setup);
        else
            gridWindow->setBase(setup);
        window->show();
        window->raise();
        window->activateWindow();
    });
}

void MainWindow::openInSimulator(const BattleSetup& setup) {
    // Before the handshake there is no offline page to open the set-up in.
    if (m_prefixes.to.isEmpty()) {
        statusBar()->showMessage(SetupHistory::kNotReady, kStatusNoteMs);
        return;
    }
    pageTabs->setCurrentWidget(simulatorTab);
    simulatorBrowser->open(
        QString::fromStdString(reopenAddress(m_prefixes.to.toStdString(), setup)));
    raise();
    activateWindow();
}

// «Показать бой» beside each named battle: the battle is fought again in the background and its
// report opens in a window of its own.
void MainWindow::buildReplays() {
    m_replays = std::make_unique<ReplayRunner>();
    // clang-format off
    using Request = void (StatisticsPanel::*)();
    const std::array<std::pair<Request, ReplayRunner::Named>, 3> requests{{
        {&StatisticsPanel::bestBattleRequested,   ReplayRunner::Named::Best},
        {&StatisticsPanel::worstBattleRequested,  ReplayRunner::Named::Worst},
        {&StatisticsPanel::medianBattleRequested, ReplayRunner::Named::Median},
    }};
    // clang-format on
    for (const auto& [request, named] : requests) {
        // A copy: clang before 16, which clang-tidy parses with, cannot capture a structured
        // binding.
        const ReplayRunner::Named which = named;
        connect(statisticsPanel, request, m_replays.get(),
                [this, which] { m_replays->replayNamed(which); });
    }
    connect(statisticsPanel, &StatisticsPanel::replayStopRequested, m_replays.get(),
            &ReplayRunner::stop);
    connect(m_replays.get(), &ReplayRunner::started, this, [this](std::int64_t battle) {
        statisticsPanel->setReplayRunning(true);
        statusBar()->showMessage(tr("Бой №%1 пересчитывается…").arg(battle));
    });
    connect(m_replays.get(), &ReplayRunner::progressed, this,
            [this](std::int64_t battle, std::int32_t round) {
                statusBar()->showMessage(
                    tr("Бой №%1 пересчитывается: раунд %2").arg(battle).arg(round));
            });
    connect(m_replays.get(), &ReplayRunner::idle, this, [this] {
        statisticsPanel->setReplayRunning(false);
        if (statusBar()->currentMessage().startsWith(tr("Бой №")))
            statusBar()->clearMessage();
    });
    connect(m_replays.get(), &ReplayRunner::failed, this, &MainWindow::reportLater);
    m_reports = std::make_unique<ReportWindows>(
        this, [this](const QString& note) { statusBar()->showMessage(note, kStatusNoteMs); });
    connect(m_replays.get(), &ReplayRunner::reported, m_reports.get(),
            [this](std::shared_ptr<const BattleReport> report,
                   std::optional<ReplayRunner::Named> named) {
                const ReportSharing sharing{QString::fromStdString(shareLink(
                                                m_settings.siteHost.toStdString(), report->setup)),
                                            QLocale::system().decimalPoint()};
                m_reports->open(*report, named, sharing);
            });
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!m_shown && !event->spontaneous()) {
        m_shown = true;
        // Start-up may open boxes; it runs from the event loop, not from inside show().
        QMetaObject::invokeMethod(this, &MainWindow::startUp, Qt::QueuedConnection);
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // A close before the handshake is over ends the program at once; the handshake would
    // otherwise go on, its window gone, for as long as the site takes, and then open its boxes.
    m_handshake->abandon();
    QMainWindow::closeEvent(event);
}

void MainWindow::startUp() {
    bool started = false;
    m_dialogs->guard([this, &started] {
        calculatorPanel->show();
        // Each change runs the close-button rule, which takes the initial button away.
        pageTabs->setCurrentWidget(gameTab);
        pageTabs->setCurrentWidget(simulatorTab);
        m_handshake->start();
        started = true;
    });
    if (!started)
        endStartUp();
}

void MainWindow::handshakeFinished(Handshake::Outcome outcome) {
    // A handshake that failed or was abandoned ends start-up without a game page.
    if (outcome == Handshake::Outcome::Passed)
        m_games->setGameCount(1);
    endStartUp();
}

void MainWindow::endStartUp() {
    m_startupDone = true;
    emit startupFinished();
}

void MainWindow::showCloseButtonFor(int index) {
    closeButton->setVisible(index >= kFirstClosablePage);
}

void MainWindow::pasteBattleLink() {
    m_dialogs->guard([this] { m_links->openLinkDialog(); });
}

// What the simulator page makes of its navigations: a battle to fight in the background, a
// refusal to show, or a page left, whose figures on their way belong to the page left.
void MainWindow::connectSimulatorPage() {
    connect(m_simulatorPage, &SimulatorPage::battleSubmitted, this,
            [this](const BattleSetup& setup) {
                m_runner->start(setup, runsSpinBox->value(), m_runner->nextSeed(),
                                QLocale::system().decimalPoint());
            });
    connect(m_simulatorPage, &SimulatorPage::refused, this, [this](const QString& message) {
        // The page now holds a set-up that is not fought; an older request's figures would pass
        // for its own. Those it shows already it greys out, and the panel with it.
        m_runner->drop();
        reportLater(message);
    });
    connect(m_simulatorPage, &SimulatorPage::leftPage, this, [this] {
        // The results to copy and the statistics go with the page that showed them.
        m_runner->drop();
        m_sharing->setResults(nullptr);
        statisticsPanel->forgetStatistics();
    });
    connect(m_simulatorPage, &SimulatorPage::readFailed, this, &MainWindow::reportLater);
}

void MainWindow::connectPlanner() {
    connect(plannerPanel, &PlannerPanel::setupWanted, this, [this] {
        readPageSetup(simulatorBrowser, plannerPanel, [this](std::optional<BattleSetup> setup) {
            if (setup)
                plannerPanel->takeSetup(*setup);
            else
                statusBar()->showMessage(SetupSharing::kNoForm, kStatusNoteMs);
        });
    });
    connect(plannerPanel, &PlannerPanel::openRequested, this, [this](const BattleSetup& setup) {
        if (!fightOnPage(simulatorBrowser, m_prefixes.to, setup)) {
            statusBar()->showMessage(kPageNotReady, kStatusNoteMs);
            return;
        }
        pageTabs->setCurrentWidget(simulatorTab);
    });
}

void MainWindow::reportLater(const QString& message) {
    QMetaObject::invokeMethod(
        this, [this, message] { m_dialogs->error(message); }, Qt::QueuedConnection);
}

}  // namespace tavrel
