#include "app/tform1.h"

#include "app/battlereportwindow.h"
#include "app/gamebrowserpage.h"
#include "app/gamepages.h"
#include "app/handshake.h"
#include "app/linkcommands.h"
#include "app/replayrunner.h"
#include "app/runstatus.h"
#include "app/setuphistory.h"
#include "app/setupsharing.h"
#include "app/sidepanelplacement.h"
#include "app/simulationrunner.h"
#include "app/simulatorpage.h"
#include "app/statisticspanel.h"
#include "app/tabbedpages.h"

#include <QAction>
#include <QCloseEvent>
#include <QDateTime>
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
constexpr std::array<PageRow, 6> kPages{{
    {"cxTabSheet1", "Симулятор",                   true},   // 0: simulator browser
    {"cxTabSheet2", "Игра",                        false},  // 1: game browser
    {"cxTabSheet3", "Биржа(курсы)",                false},  // 2: exchange rates browser
    {"cxTabSheet4", "Газета \"В Галактике\"",      true},   // 3: newspaper browser
    {"cxTabSheet5", "Калькулятор контратак",       true},   // 4: counter-attack calculator
    {"cxTabSheet6", "Добавить акк",                false},  // 5: add-game page
}};
// clang-format on

constexpr int kClientWidth = 1060;
constexpr int kClientHeight = 718;
constexpr int kPanelLeft = 147;
constexpr int kPanelTop = 3;
constexpr int kPanelWidth = 745;
constexpr int kPanelHeight = 475;
constexpr int kTimerIntervalMs = 1000;
// The offline simulator page's two sides fit side by side down to this width, its results going
// under them; narrower, the sides go one under the other and the page needs sideways scrolling.
constexpr int kSimulatorMinimumWidth = 680;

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
    browser->page()->setBackgroundColor(TForm1::kSitePageColour);
    layout->addWidget(browser);
    return browser;
}

}  // namespace

TForm1::TForm1(Settings settings, std::unique_ptr<Dialogs> dialogs, QWidget* parent)
    : QMainWindow(parent), m_settings(std::move(settings)), m_dialogs(std::move(dialogs)) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(kCaption);
    setWindowIcon(QIcon(QStringLiteral(":/app/icons/tavrel.png")));
    m_dialogs->setParentWidget(this);
    m_dialogs->reports().setDroppedNote(
        [this](const QString& note) { statusBar()->showMessage(note); });
    buildPages();
    buildMenu();
    buildStatusBar();
    resize(kClientWidth,
           kClientHeight + MainMenu1->sizeHint().height() + statusBar()->sizeHint().height());
    buildSubsystems();
    FormCreate();
}

std::int32_t TForm1::gameCount() const {
    return m_games->gameCount();
}

TForm1::~TForm1() {
    // Boxes opened while the window goes away must not get it as their parent.
    m_dialogs->setParentWidget(nullptr);
    m_dialogs->reports().setDroppedNote(nullptr);
}

void TForm1::buildPages() {
    cxPageControl1 = new QTabWidget(this);
    cxPageControl1->setObjectName(QStringLiteral("cxPageControl1"));
    cxPageControl1->setDocumentMode(true);
    cxPageControl1->tabBar()->setStyleSheet(QString::fromLatin1(kStripStyle));
    setCentralWidget(cxPageControl1);

    std::array<QWidget*, kPages.size()> pages{};
    for (std::size_t i = 0; i < kPages.size(); ++i) {
        auto* page = new QWidget(cxPageControl1);
        page->setObjectName(QString::fromLatin1(kPages[i].name));
        cxPageControl1->addTab(page, QString::fromUtf8(kPages[i].caption));
        pages[i] = page;
    }
    cxTabSheet1 = pages[0];
    cxTabSheet2 = pages[1];
    cxTabSheet3 = pages[2];
    cxTabSheet4 = pages[3];
    cxTabSheet5 = pages[4];
    cxTabSheet6 = pages[5];
    // A hidden tab keeps its index, so page numbers stay those of the full list.
    for (std::size_t i = 0; i < kPages.size(); ++i) {
        cxPageControl1->setTabVisible(static_cast<int>(i), kPages[i].tabShown);
    }

    m_simulatorPage = new SimulatorPage;
    m_gameBrowserPage = new GameBrowserPage(m_prefixes);
    WebBrowser1 = fillWithBrowser(cxTabSheet1, QStringLiteral("WebBrowser1"), m_simulatorPage);
    WebBrowser2 = fillWithBrowser(cxTabSheet2, QStringLiteral("WebBrowser2"), m_gameBrowserPage);
    WebBrowser3 = fillWithBrowser(cxTabSheet3, QStringLiteral("WebBrowser3"));
    WebBrowser4 = fillWithBrowser(cxTabSheet4, QStringLiteral("WebBrowser4"));

    // Receives the clipboard's text for the battle-link command; never shown.
    Edit29 = new QLineEdit(cxTabSheet1);
    Edit29->setObjectName(QStringLiteral("Edit29"));
    Edit29->hide();

    Panel1 = new calc::CalcPanel(calc::systemLocalTime, cxTabSheet5);
    // The calculator's complaint about an input shows until it is mended or replaced.
    connect(Panel1, &calc::CalcPanel::complaintChanged, this,
            [this, shown = QString()](const QString& complaint) mutable {
                if (!complaint.isEmpty())
                    statusBar()->showMessage(complaint);
                else if (statusBar()->currentMessage() == shown)
                    statusBar()->clearMessage();
                shown = complaint;
            });
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, kPanelTop, kPanelWidth, kPanelHeight);
    Panel1->hide();

    // The strip's corner: a button listing the pages that have a tab, and the one close button.
    auto* corner = new QWidget(cxPageControl1);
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
    cxPageControl1->setCornerWidget(corner, Qt::TopRightCorner);
    connect(closeButton, &QToolButton::clicked, this,
            [this] { m_tabs->closeActive(kFirstClosablePage); });
    // The strip starts with its close button; the first change of page takes it away.
    closeButton->setVisible(true);
    connect(cxPageControl1, &QTabWidget::currentChanged, this, &TForm1::cxPageControl1Change);
}

void TForm1::buildMenu() {
    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    N2 = MainMenu1->addAction(QStringLiteral("Вставить ссылку на бой"));
    N2->setObjectName(QStringLiteral("N2"));
    copyLinkAction = MainMenu1->addAction(StatisticsPanel::kCopyLinkCaption);
    copyLinkAction->setObjectName(QStringLiteral("copyLinkAction"));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kTimerIntervalMs);
    connect(Timer1, &QTimer::timeout, Panel1, &calc::CalcPanel::refreshCountdowns);
}

// Under every page: a request's progress, its time, its shots and «Прервать» while it runs, and
// the number of battles per request at the right.
void TForm1::buildStatusBar() {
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
    for (QWidget* w :
         std::initializer_list<QWidget*>{progressBar, elapsedLabel, shotsLabel, stopButton,
                                         statisticsButton, runsLabel, runsSpinBox}) {
        bar->addPermanentWidget(w);
    }

    m_runner = std::make_unique<SimulationRunner>();
    m_runStatus = std::make_unique<RunStatus>(
        RunStatus::Widgets{bar, progressBar, elapsedLabel, shotsLabel, stopButton, runsSpinBox},
        *m_runner);
    m_runStatus->restoreRuns(std::nullopt);
    connect(m_runner.get(), &SimulationRunner::statementsReady, this,
            [this](const QStringList& statements) {
                WebBrowser1->runScripts(statements, [this](const QString& error) {
                    if (!error.isEmpty()) {
                        reportLater(error);
                    }
                });
            });
    connect(m_runner.get(), &SimulationRunner::failed, this, &TForm1::reportLater);

    // The statistics sit at the right of the simulator page, hidden until asked for or until a
    // request of many battles has figures worth a look; the page keeps its width beside them.
    statisticsPanel = new StatisticsPanel(QLocale::system().decimalPoint(), cxTabSheet1);
    statisticsPanel->hide();
    auto* simulatorSplitter = new QSplitter(Qt::Horizontal, cxTabSheet1);
    simulatorSplitter->setObjectName(QStringLiteral("simulatorSplitter"));
    cxTabSheet1->layout()->removeWidget(WebBrowser1);
    simulatorSplitter->addWidget(WebBrowser1);
    simulatorSplitter->addWidget(statisticsPanel);
    cxTabSheet1->layout()->addWidget(simulatorSplitter);
    WebBrowser1->setMinimumWidth(kSimulatorMinimumWidth);
    m_statisticsPlacement =
        std::make_unique<SidePanelPlacement>(this, simulatorSplitter, StatisticsPanel::kWidth);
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

void TForm1::setLaunchOptions(const LaunchOptions& options) {
    if (options.runs) {
        m_runStatus->restoreRuns(options.runs);
    }
    m_runner->setFirstSeed(options.seed);
}

// The start-up handshake, the battle-link commands and the game pages, wired to their controls.
void TForm1::buildSubsystems() {
    m_handshake = std::make_unique<Handshake>(
        Handshake::Targets{WebBrowser1, WebBrowser4, cxTabSheet5, Panel1, cxTabSheet1}, *m_dialogs,
        QRandomGenerator::securelySeeded(), m_settings, m_prefixes);
    connect(m_handshake.get(), &Handshake::waitNotice, this, [this](const QString& text) {
        if (text.isEmpty())
            statusBar()->clearMessage();
        else
            statusBar()->showMessage(text);
    });
    connect(m_handshake.get(), &Handshake::finished, this, &TForm1::handshakeFinished);
    m_links = std::make_unique<LinkCommands>(
        LinkCommands::Targets{cxPageControl1, WebBrowser1, Edit29}, *m_dialogs, m_prefixes);
    m_games = std::make_unique<GamePages>(this, cxPageControl1, *m_dialogs, m_settings);
    m_games->watch(cxTabSheet6);
    m_tabs = std::make_unique<TabbedPages>(
        cxPageControl1, [this](QWidget* page) { return !m_games->isWatched(page); });
    connect(m_gameBrowserPage, &GameBrowserPage::battleLinkClicked, this,
            [this](const QString& address) { m_links->openClickedLink(address); });
    connect(N2, &QAction::triggered, this, &TForm1::N2Click);

    const auto status = [this](const QString& text) { statusBar()->showMessage(text); };
    const QString separator = QLocale::system().decimalPoint();
    m_history = std::make_unique<SetupHistory>(
        SetupHistory::Targets{statisticsPanel->historyList, WebBrowser1}, *m_dialogs, m_prefixes,
        status, m_settings.historyFolder, separator);
    m_sharing = std::make_unique<SetupSharing>(WebBrowser1, m_settings.siteHost, separator, status);
    connectSimulatorPage();
    buildReplays();
    connect(m_runner.get(), &SimulationRunner::fought, this,
            [this](std::shared_ptr<const FoughtRequest> request) {
                m_history->add(*request, QDateTime::currentDateTimeUtc());
                m_replays->setRequest(request);
                m_sharing->setResults(std::move(request));
            });
    connect(statisticsPanel->historyList, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) {
                m_dialogs->guard([this, item] {
                    m_history->reopen(statisticsPanel->historyList->indexOfTopLevelItem(item));
                });
            });
    connect(statisticsPanel->clearHistoryButton, &QPushButton::clicked, this,
            [this] { m_dialogs->guard([this] { m_history->clearAsked(); }); });
    connect(copyLinkAction, &QAction::triggered, m_sharing.get(), &SetupSharing::copyLink);
    connect(statisticsPanel->copyLinkButton, &QPushButton::clicked, m_sharing.get(),
            &SetupSharing::copyLink);
    connect(statisticsPanel->copyResultsButton, &QPushButton::clicked, m_sharing.get(),
            &SetupSharing::copyResults);
}

// «Показать бой» beside each named battle: the battle is fought again in the background and its
// report opens in a window of its own.
void TForm1::buildReplays() {
    m_replays = std::make_unique<ReplayRunner>();
    // clang-format off
    const std::array<std::pair<QPushButton*, ReplayRunner::Named>, 3> buttons{{
        {statisticsPanel->showBestButton,   ReplayRunner::Named::Best},
        {statisticsPanel->showWorstButton,  ReplayRunner::Named::Worst},
        {statisticsPanel->showMedianButton, ReplayRunner::Named::Median},
    }};
    // clang-format on
    for (const auto& [button, named] : buttons) {
        // A copy: clang before 16, which clang-tidy parses with, cannot capture a structured
        // binding.
        const ReplayRunner::Named which = named;
        connect(button, &QPushButton::clicked, m_replays.get(),
                [this, which] { m_replays->replayNamed(which); });
    }
    connect(statisticsPanel->stopReplayButton, &QPushButton::clicked, m_replays.get(),
            &ReplayRunner::stop);
    connect(m_replays.get(), &ReplayRunner::started, this, [this](std::int64_t battle) {
        statisticsPanel->stopReplayButton->show();
        statusBar()->showMessage(tr("Бой №%1 пересчитывается…").arg(battle));
    });
    connect(m_replays.get(), &ReplayRunner::progressed, this,
            [this](std::int64_t battle, std::int32_t round) {
                statusBar()->showMessage(
                    tr("Бой №%1 пересчитывается: раунд %2").arg(battle).arg(round));
            });
    connect(m_replays.get(), &ReplayRunner::idle, this, [this] {
        statisticsPanel->stopReplayButton->hide();
        if (statusBar()->currentMessage().startsWith(tr("Бой №")))
            statusBar()->clearMessage();
    });
    connect(m_replays.get(), &ReplayRunner::failed, this, &TForm1::reportLater);
    connect(m_replays.get(), &ReplayRunner::reported, this,
            [this](std::shared_ptr<const BattleReport> report) {
                (new BattleReportWindow(*report, this))->show();
            });
}

void TForm1::FormCreate() {
    // The calculator panel sits at its fixed place.
    Panel1->move(kPanelLeft, Panel1->y());
    Timer1->start();
    // The history is there from the start; a file it could not read is reported once.
    m_history->load();
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!m_shown && !event->spontaneous()) {
        m_shown = true;
        // Start-up may open boxes; it runs from the event loop, not from inside show().
        QMetaObject::invokeMethod(this, &TForm1::FormShow, Qt::QueuedConnection);
    }
}

void TForm1::closeEvent(QCloseEvent* event) {
    // A close before the handshake is over ends the program at once; the handshake would
    // otherwise go on, its window gone, for as long as the site takes, and then open its boxes.
    m_handshake->abandon();
    QMainWindow::closeEvent(event);
}

void TForm1::FormShow() {
    bool started = false;
    m_dialogs->guard([this, &started] {
        Panel1->show();
        // Each change runs the close-button rule, which takes the initial button away.
        cxPageControl1->setCurrentIndex(1);
        cxPageControl1->setCurrentIndex(0);
        m_handshake->start();
        started = true;
    });
    if (!started)
        endStartup();
}

void TForm1::handshakeFinished(Handshake::Outcome outcome) {
    // A handshake that failed or was abandoned ends start-up without a game page.
    if (outcome == Handshake::Outcome::Passed)
        m_games->setGameCount(1);
    endStartup();
}

void TForm1::endStartup() {
    m_startupDone = true;
    emit startupFinished();
}

void TForm1::cxPageControl1Change(int index) {
    closeButton->setVisible(index >= kFirstClosablePage);
}

void TForm1::N2Click() {
    m_dialogs->guard([this] { m_links->openLinkDialog(); });
}

// What the simulator page makes of its navigations: a battle to fight in the background, a
// refusal to show, or a page left, whose figures on their way belong to the document left.
void TForm1::connectSimulatorPage() {
    connect(m_simulatorPage, &SimulatorPage::battleSubmitted, this,
            [this](const BattleSetup& setup) {
                m_sharing->setResults(nullptr);
                m_runner->start(setup, runsSpinBox->value(), m_runner->nextSeed(),
                                QLocale::system().decimalPoint());
            });
    connect(m_simulatorPage, &SimulatorPage::refused, this, [this](const QString& message) {
        // The page now holds a set-up that is not fought; an older request's figures would pass
        // for its own.
        m_runner->drop();
        m_sharing->setResults(nullptr);
        reportLater(message);
    });
    connect(m_simulatorPage, &SimulatorPage::leftPage, this, [this] {
        // The results to copy go with the page that showed them.
        m_runner->drop();
        m_sharing->setResults(nullptr);
    });
    connect(m_simulatorPage, &SimulatorPage::readFailed, this, &TForm1::reportLater);
}

void TForm1::reportLater(const QString& message) {
    QMetaObject::invokeMethod(
        this, [this, message] { m_dialogs->error(message); }, Qt::QueuedConnection);
}

}  // namespace tavrel
