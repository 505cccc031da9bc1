#include <QLabel>
#include <QLocale>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QSplitter>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>

#include "app/mainwindow.h"
#include "app/settings.h"
#include "app/simulationrunner.h"
#include "app/statisticspanel.h"
#include "browser/webbrowser.h"
#include "calc/panel/calcpanel.h"
#include "site/standinsite.h"
#include "tests/browser/webtesting.h"
#include "tests/support/grouped.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/window.h"

using namespace Qt::StringLiterals;
using namespace tavrel;

namespace {

const QByteArray kRequestSecret = "Tq3Wd8Lp1";
const QByteArray kReplySecret = "v%7Hn2!rKc";

const QStringList kIds{u"steps"_s,       u"win"_s,        u"loos"_s,       u"draw"_s,
                       u"scrap_t"_s,     u"scrap_k"_s,    u"scrap_koll"_s, u"att_lose_t"_s,
                       u"att_lose_k"_s,  u"def_lose_t"_s, u"def_lose_k"_s, u"att_lose_all"_s,
                       u"def_lose_all"_s};

// A page that keeps the page contract and records what showRez receives.
QString contractPage() {
    QString body = QStringLiteral("<p id=marker>contract</p>");
    for (const QString& id : kIds) {
        body += QStringLiteral("<span id='%1'>?</span>").arg(id);
    }
    return u"<html><head><meta charset=utf-8><script>var rez = {}; var rezCalls = 0;"
           u"function showRez(code, value) { rez[code] = String(value); rezCalls++; }</script>"
           "</head><body>"_s +
           body + u"</body></html>"_s;
}

// The 13 element texts, then the 46 showRez values in call order, joined with "|".
constexpr char kPageScript[] =
    "['steps','win','loos','draw','scrap_t','scrap_k','scrap_koll','att_lose_t','att_lose_k',"
    "'def_lose_t','def_lose_k','att_lose_all','def_lose_all']"
    ".map(function (id) { return document.getElementById(id).textContent; })"
    ".concat(Object.keys(rez).map(function (k) { return rez[k]; })).join('|')";

// The same values as tavrel-battle prints them, with the window's decimal separator.
QString cliValues(const QString& query, int runs, std::uint64_t seed) {
    QProcess cli;
    cli.start(QStringLiteral(TAVREL_BATTLE_EXE),
              {QStringLiteral("--runs"), QString::number(runs), QStringLiteral("--seed"),
               QString::number(seed), QStringLiteral("sim=1&") + query});
    if (!cli.waitForFinished(120000) || cli.exitCode() != 0) {
        return QStringLiteral("tavrel-battle failed");
    }
    QStringList values;
    for (const QString& line :
         QString::fromUtf8(cli.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
        const bool element = line.startsWith(QLatin1String("document"));
        const qsizetype from =
            element ? line.indexOf(QLatin1String("=\"")) + 2 : line.indexOf(QLatin1Char(',')) + 1;
        const qsizetype to =
            element ? line.lastIndexOf(QLatin1Char('"')) : line.lastIndexOf(QLatin1Char(')'));
        values << line.mid(from, to - from).replace(u'.', QLocale::system().decimalPoint());
    }
    return values.join(u'|');
}

// Long enough for every check made while it runs; stopped between two of its battles.
constexpr char kLongBatch[] = "I=3000&SH=300&I2=3000&LP2=30";
constexpr int kLongRuns = 100'000;
constexpr char kOneSidedBattle[] = "KLS=100&SH2=10";
constexpr char kOneSidedFigures[] = "1|100|0|0|6000|6000|1|0|0|20000|20000|0|40000";

}  // namespace

// The window while its requests are fought in the background.
class TstBackground : public fixtures::WindowHarness {
    Q_OBJECT

  public:
    TstBackground() : WindowHarness(kRequestSecret, kReplySecret) {}

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void manyBattlesEqualTheCommandLine_data();
    void manyBattlesEqualTheCommandLine();
    void windowStaysResponsive();
    void stopLeavesThePageUntouched();
    void secondRequestReplacesTheFirst();
    void navigationDropsTheStatements();
    void refusedRequestEndsTheRunningOne();
    void longSingleBattleShowsItsShots();
    void statisticsOpenAfterManyBattles();
    void statisticsBesideThePage();

  private:
    void makeForm(const LaunchOptions& options = {});
    bool loadContractPage() { return loadPage(contractPage()); }
    QString pageValues() {
        return evaluate(m_form->simulatorBrowser->page(), QString::fromUtf8(kPageScript))
            .toString();
    }
};

void TstBackground::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("TavrelTest"));
    QVERIFY(startSite());
}

void TstBackground::init() {
    QSettings().clear();
}

void TstBackground::cleanup() {
    closeWindow();
}

void TstBackground::makeForm(const LaunchOptions& options) {
    buildWindow(windowSettings());
    m_form->setLaunchOptions(options);
    // Two threads are plenty for these battles on a shared machine.
    m_form->runner().setThreads(2);
}

void TstBackground::manyBattlesEqualTheCommandLine_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("runs");
    QTest::addColumn<quint64>("seed");

    QTest::newRow("one battle") << "I=25&SH=4&I2=25&SH2=4&RB2=1" << 1 << quint64{5};
    QTest::newRow("60 battles") << "I=25&SH=4&I2=25&SH2=4&RB2=1" << 60 << quint64{8};
    QTest::newRow("domes and defences, 1000 battles")
        << "KORV=70&FR=10&LP2=2&RB2=10&MK2=1&shield2=3" << 1000 << quint64{3};
}

// «Боёв:» and --seed: the page gets the averages tavrel-battle --runs N --seed S prints.
void TstBackground::manyBattlesEqualTheCommandLine() {
    QFETCH(QString, query);
    QFETCH(int, runs);
    QFETCH(quint64, seed);

    LaunchOptions options;
    options.runs = runs;
    options.seed = seed;
    makeForm(options);
    QVERIFY(start());
    QCOMPARE(m_form->runsSpinBox->value(), runs);
    QVERIFY(loadContractPage());
    request(query);
    WAIT_COMPARE(evaluate(m_form->simulatorBrowser->page(), u"rezCalls"_s).toInt(), 46);
    QCOMPARE(pageValues(), cliValues(query, runs, seed));
    QVERIFY2(m_dialogs->errors.isEmpty(), qPrintable(m_dialogs->errors.join(u'\n')));
    // The command line's number is for this start; the saved one is left alone.
    QVERIFY(!QSettings().contains(QStringLiteral("simulator/runs")));
}

void TstBackground::windowStaysResponsive() {
    makeForm();
    QVERIFY(start());
    m_form->runsSpinBox->setValue(kLongRuns);
    request(QString::fromLatin1(kLongBatch));
    WAIT_VERIFY(m_form->runner().running());

    // The GUI thread's timers fire and a tab change takes effect while the battles go on.
    bool fired = false;
    QTimer::singleShot(10, m_form.get(), [&] { fired = true; });
    WAIT_VERIFY(fired);
    m_form->pageTabs->setCurrentWidget(m_form->calculatorTab);
    QCOMPARE(m_form->pageTabs->currentIndex(), 5);
    WAIT_VERIFY(m_form->calculatorPanel->isVisible());
    WAIT_VERIFY(m_form->progressBar->isVisible());
    QVERIFY(m_form->runner().running());
    // The status bar is under every page.
    QVERIFY(m_form->stopButton->isVisible());

    QTest::mouseClick(m_form->stopButton, Qt::LeftButton);
    QVERIFY(!m_form->runner().running());
    QCOMPARE(m_form->statusBar()->currentMessage(), QStringLiteral("Расчёт прерван"));
}

void TstBackground::stopLeavesThePageUntouched() {
    makeForm();
    QVERIFY(start());
    QVERIFY(loadContractPage());
    m_form->runsSpinBox->setValue(kLongRuns);
    request(QString::fromLatin1(kLongBatch));
    WAIT_VERIFY(m_form->stopButton->isVisible());
    QTest::mouseClick(m_form->stopButton, Qt::LeftButton);
    QVERIFY(m_form->progressBar->isHidden());
    QTest::qWait(300);
    QCOMPARE(evaluate(m_form->simulatorBrowser->page(), u"rezCalls"_s).toInt(), 0);
    QCOMPARE(pageValues(), QStringLiteral("?|?|?|?|?|?|?|?|?|?|?|?|?"));
    QCOMPARE(m_form->statusBar()->currentMessage(), QStringLiteral("Расчёт прерван"));
    QVERIFY(m_dialogs->errors.isEmpty());
}

void TstBackground::secondRequestReplacesTheFirst() {
    makeForm();
    QVERIFY(start());
    QVERIFY(loadContractPage());
    m_form->runsSpinBox->setValue(kLongRuns);
    request(QString::fromLatin1(kLongBatch));
    WAIT_VERIFY(m_form->runner().running());
    m_form->runsSpinBox->setValue(1);
    request(QString::fromLatin1(kOneSidedBattle));
    WAIT_COMPARE(evaluate(m_form->simulatorBrowser->page(), u"rezCalls"_s).toInt(), 46);
    QVERIFY(!m_form->runner().running());
    QCOMPARE(pageValues().section(u'|', 0, 12), QString::fromLatin1(kOneSidedFigures));
    // Nothing of the first request arrives after the second's figures.
    QTest::qWait(300);
    QCOMPARE(evaluate(m_form->simulatorBrowser->page(), u"rezCalls"_s).toInt(), 46);
    QCOMPARE(m_form->statusBar()->currentMessage(), QString());
    QVERIFY(m_dialogs->errors.isEmpty());
}

void TstBackground::navigationDropsTheStatements() {
    makeForm();
    QVERIFY(start());
    m_form->runsSpinBox->setValue(kLongRuns);
    request(QString::fromLatin1(kLongBatch));
    WAIT_VERIFY(m_form->runner().running());

    // The page goes on to a fresh copy of the simulator page: its result elements must keep
    // their own text.
    WebBrowser* simulator = m_form->simulatorBrowser;
    evaluate(simulator->page(), u"location.href = '/simoffline/?qqq=1&fresh=1'; 0"_s);
    WAIT_VERIFY(simulator->url().toString().endsWith(QLatin1String("fresh=1")) &&
                !simulator->isLoading());
    QVERIFY(!m_form->runner().running());
    QVERIFY(m_form->progressBar->isHidden());
    QTest::qWait(300);
    const QString steps =
        evaluate(simulator->page(), u"document.getElementById('steps').textContent"_s).toString();
    QCOMPARE(steps, QStringLiteral("—"));
    // Dropping is not the user's stop, and nothing was run that could fail.
    QCOMPARE(m_form->statusBar()->currentMessage(), QString());
    QVERIFY(m_dialogs->errors.isEmpty());
}

void TstBackground::refusedRequestEndsTheRunningOne() {
    makeForm();
    QVERIFY(start());
    QVERIFY(loadContractPage());
    m_form->runsSpinBox->setValue(kLongRuns);
    request(QString::fromLatin1(kLongBatch));
    WAIT_VERIFY(m_form->runner().running());
    request(QStringLiteral("SH=60000000&SH2=1"));
    WAIT_VERIFY(!m_dialogs->errors.isEmpty());
    QVERIFY(!m_form->runner().running());
    QCOMPARE(m_dialogs->errors.size(), 1);
    QVERIFY2(m_dialogs->errors.first().contains(fixtures::grouped(u"60 000 001"_s)),
             qPrintable(m_dialogs->errors.first()));
    QTest::qWait(300);
    QCOMPARE(evaluate(m_form->simulatorBrowser->page(), u"rezCalls"_s).toInt(), 0);
}

// A small accepted battle of hours: its shots move in the status bar, and «Прервать» ends it.
void TstBackground::longSingleBattleShowsItsShots() {
    makeForm();
    QVERIFY(start());
    QVERIFY(loadContractPage());
    request(QStringLiteral("KLS=100000&attack=-10&RZ2=100000"));
    WAIT_VERIFY(m_form->shotsLabel->isVisible() &&
                m_form->shotsLabel->text() != QStringLiteral("Выстрелов: 0"));
    const QString before = m_form->shotsLabel->text();
    WAIT_VERIFY(m_form->shotsLabel->text() != before);
    QCOMPARE(m_form->progressBar->format(), QStringLiteral("Раунд 1 из 10"));
    QCOMPARE(m_form->progressBar->maximum(), 10);

    QTest::mouseClick(m_form->stopButton, Qt::LeftButton);
    QVERIFY(!m_form->runner().running());
    QVERIFY(m_form->shotsLabel->isHidden());
    QTest::qWait(300);
    QCOMPARE(evaluate(m_form->simulatorBrowser->page(), u"rezCalls"_s).toInt(), 0);
    QCOMPARE(m_form->statusBar()->currentMessage(), QStringLiteral("Расчёт прерван"));
}

void TstBackground::statisticsOpenAfterManyBattles() {
    makeForm();
    QVERIFY(start());
    QVERIFY(loadContractPage());
    StatisticsPanel* panel = m_form->statisticsPanel;
    QVERIFY(panel->isHidden());

    // One battle fills the panel but leaves it closed.
    request(QString::fromLatin1(kOneSidedBattle));
    WAIT_COMPARE(panel->battlesLabel()->text(), QStringLiteral("Боёв: 1"));
    QVERIFY(panel->isHidden());
    QVERIFY(!m_form->statisticsButton->isChecked());

    m_form->runsSpinBox->setValue(1000);
    request(QStringLiteral("I=25&SH=4&I2=25&SH2=4&RB2=1"));
    WAIT_VERIFY(panel->isVisible());
    QCOMPARE(panel->battlesLabel()->text(), fixtures::grouped(QStringLiteral("Боёв: 1 000")));
    QVERIFY(m_form->statisticsButton->isChecked());
    QVERIFY(panel->collectorsLabel()->text().startsWith(
        QStringLiteral("Коллекторов хватит в 95 % боёв: ")));
    // Beside the page, on its right, once the window has made room.
    QVERIFY(m_form->simulatorTab->isAncestorOf(panel));
    WAIT_VERIFY(panel->geometry().left() >= m_form->simulatorBrowser->geometry().right());

    // «Статистика» hides and shows it.
    QTest::mouseClick(m_form->statisticsButton, Qt::LeftButton);
    QVERIFY(panel->isHidden());
    QTest::mouseClick(m_form->statisticsButton, Qt::LeftButton);
    QVERIFY(panel->isVisible());
    // Both requests' figures came with their statistics; the scripts' answers are in before the
    // window goes.
    WAIT_COMPARE(evaluate(m_form->simulatorBrowser->page(), u"rezCalls"_s).toInt(), 2 * 46);
}

// The statistics come beside the simulator page without taking its width: the window grows for
// them where its screen has room, gives that back when they go or another tab is chosen, and the
// page keeps the width it is made for, 1060 pixels, while the statistics keep their least; the
// rest of the window is theirs, maximised too. Down to the window's least width the page's
// results and «Рассчитать бой» stay beside its fleets and in sight, and the statistics scroll.
// Run on the screens of a laptop, of a full HD monitor and of a wide one.
void TstBackground::statisticsBesideThePage() {
    makeForm();
    QVERIFY(start());
    WebBrowser* page = m_form->simulatorBrowser;
    StatisticsPanel* panel = m_form->statisticsPanel;
    const auto* splitter = m_form->findChild<QSplitter*>(QStringLiteral("simulatorSplitter"));
    QVERIFY(splitter);
    const QRect room = m_form->screen()->availableGeometry();
    const QRect frame = m_form->frameGeometry();
    const int frameExtra = frame.width() - m_form->width();
    if (room.width() < page->minimumWidth() + panel->minimumWidth() + frameExtra + 20)
        QSKIP("The screen is narrower than the page and the statistics at their least widths.");
    const int windowWidth = m_form->width();
    const int pageWidth = page->width();
    QCOMPARE(pageWidth, m_form->simulatorTab->width());
    QVERIFY(page->minimumWidth() >= 724);
    const int grow = std::clamp(room.width() - frame.width(), 0,
                                StatisticsPanel::kWidth + splitter->handleWidth());
    // The page's share beside the panel, and the panel's, in a splitter of total pixels.
    const auto checkShares = [&] {
        const int total = splitter->width() - splitter->handleWidth();
        WAIT_COMPARE(page->width(), std::clamp(1060, page->minimumWidth(),
                                               total - StatisticsPanel::kMinimumWidth));
        WAIT_COMPARE(panel->width(), total - page->width());
        QVERIFY(panel->geometry().left() >= page->geometry().right());
    };
    const QString resultsInSight = QStringLiteral(
        "(function () {"
        " var box = s => document.querySelector(s).getBoundingClientRect();"
        " var r = box('.results'), f = box('#fight'), d = document.documentElement;"
        " var sides = Math.max(box('.attacker').right, box('.defender').right);"
        " return r.left >= sides && r.top >= 0 && r.bottom <= d.clientHeight && f.top >= 0 &&"
        "        f.bottom <= d.clientHeight && r.right <= d.clientWidth; })()");

    QTest::mouseClick(m_form->statisticsButton, Qt::LeftButton);
    QVERIFY(panel->isVisible());
    WAIT_COMPARE(m_form->width(), windowWidth + grow);
    WAIT_VERIFY(room.contains(m_form->frameGeometry()));
    checkShares();
    if (grow == StatisticsPanel::kWidth + splitter->handleWidth()) {
        QCOMPARE(page->width(), pageWidth);
        QCOMPARE(panel->width(), StatisticsPanel::kWidth);
    }
    WAIT_VERIFY(evaluate(page->page(), resultsInSight).toBool());

    // Maximised, the statistics take the room the page does not need.
    m_form->showMaximized();
    WAIT_VERIFY(m_form->isMaximized() && m_form->width() >= windowWidth + grow);
    checkShares();
    if (m_form->width() > 1060 + StatisticsPanel::kWidth + 20)
        QVERIFY(panel->width() > StatisticsPanel::kWidth);
    WAIT_VERIFY(evaluate(page->page(), resultsInSight).toBool());
    m_form->showNormal();
    WAIT_COMPARE(m_form->width(), windowWidth + grow);
    checkShares();

    // The calculator and the newspaper have no statistics beside them: the window gives their
    // room back, and takes it again for the simulator.
    for (QWidget* other : {m_form->calculatorTab, m_form->newspaperTab}) {
        m_form->pageTabs->setCurrentWidget(other);
        WAIT_COMPARE(m_form->width(), windowWidth);
        m_form->pageTabs->setCurrentWidget(m_form->simulatorTab);
        WAIT_COMPARE(m_form->width(), windowWidth + grow);
        checkShares();
    }

    QTest::mouseClick(m_form->statisticsButton, Qt::LeftButton);
    QVERIFY(panel->isHidden());
    WAIT_COMPARE(m_form->width(), windowWidth);
    WAIT_COMPARE(page->width(), pageWidth);

    // At the window's least width the page is at its own and the statistics at theirs; what
    // does not fit them scrolls.
    QTest::mouseClick(m_form->statisticsButton, Qt::LeftButton);
    WAIT_VERIFY(panel->isVisible());
    m_form->resize(m_form->minimumWidth(), m_form->height());
    WAIT_COMPARE(page->width(), page->minimumWidth());
    WAIT_COMPARE(panel->width(), StatisticsPanel::kMinimumWidth);
    WAIT_VERIFY(evaluate(page->page(), resultsInSight).toBool());
    auto* scroll = panel->findChild<QScrollArea*>();
    QVERIFY(scroll);
    const QWidget* content = scroll->widget();
    QCOMPARE(content->width() - scroll->viewport()->width(),
             scroll->horizontalScrollBar()->maximum());
    QVERIFY(scroll->horizontalScrollBar()->isVisible() ||
            content->width() <= scroll->viewport()->width());
    QVERIFY(content->height() >= content->minimumSizeHint().height());
    QVERIFY(scroll->verticalScrollBar()->isVisible() ||
            content->height() <= scroll->viewport()->height());
}

TAVREL_WEBENGINE_TEST_MAIN(TstBackground)
#include "background_test.moc"
