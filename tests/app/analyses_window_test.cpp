#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QProcess>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <memory>
#include <string>

#include "analysis/forum_text.h"
#include "app/analysiscontrols.h"
#include "app/analysisrunner.h"
#include "app/battlereportwindow.h"
#include "app/gridwindow.h"
#include "app/mainwindow.h"
#include "app/precisionchoice.h"
#include "app/replayrunner.h"
#include "app/setuphistory.h"
#include "app/setupsharing.h"
#include "app/simulationrunner.h"
#include "app/statisticspanel.h"
#include "app/sweepwindow.h"
#include "app/typetable.h"
#include "browser/webbrowser.h"
#include "simbridge/page_query.h"
#include "simbridge/request.h"
#include "tests/browser/webtesting.h"
#include "tests/support/grouped.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/window.h"

using namespace Qt::StringLiterals;
using namespace tavrel;

namespace {

const QByteArray kRequestSecret = "Qa8Zt3Lp";
const QByteArray kReplySecret = "m!2Rv7#cK";

// Uneven battles with rapid fire, a dome and levels on both sides.
constexpr char kMixed[] = "I=25&SH=4&KORV=3&I2=25&SH2=4&LP2=2&MK2=1&attack=3&shield2=1";
// Outcomes near even: a precision of a few points takes several blocks.
constexpr char kEven[] = "I=25&SH=4&I2=25&SH2=4&RB2=1";
constexpr std::uint64_t kSeed = 91;

// What tavrel-battle prints for args; empty when it fails.
QString commandLine(const QStringList& args) {
    QProcess cli;
    cli.start(QStringLiteral(TAVREL_BATTLE_EXE), args);
    if (!cli.waitForFinished(120000) || cli.exitCode() != 0)
        return QString();
    return QString::fromUtf8(cli.readAllStandardOutput());
}

// Whether tavrel-battle --runs N --seed S' prints the page statements of a point of a sweep or
// a grid that the window fought.
bool sameAsCommandLine(const FoughtRequest& point) {
    QString statements;
    for (const std::string& statement : point.statements)
        statements += QString::fromStdString(statement) + QLatin1Char('\n');
    const QString printed = commandLine(
        {u"--runs"_s, QString::number(point.tally.runs), u"--seed"_s, QString::number(point.seed),
         u"sim=1&"_s + QString::fromStdString(setupQuery(point.setup))});
    if (printed != statements)
        qWarning().noquote() << "window:\n" << statements << "command line:\n" << printed;
    return !statements.isEmpty() && printed == statements;
}

// The request the window fought first, fought again as the core fights it.
FoughtRequest foughtAgain(const char* query, std::int32_t runs) {
    RequestOrder order;
    order.setup = setupFromAddress(query);
    order.runs = runs;
    order.seed = kSeed;
    return fightRequest(order);
}

}  // namespace

// Precision, sweeps, grids, forum texts and what each type did, as the player reaches them in
// the window: the status bar, the menu, the statistics panel and the report window.
class TstAnalysesWindow : public fixtures::WindowHarness {
    Q_OBJECT

  public:
    TstAnalysesWindow() : WindowHarness(kRequestSecret, kReplySecret) {}

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void precisionIsSaidAndKept();
    void forumTextsFromTheMenuAndThePanel();
    void sweepAndGridOverThePageSetUp();
    void byTypeInThePanelAndTheReport();

  private:
    void makeForm();
    // Requests query with the first request's seed kSeed and waits until it is fought.
    bool fight(const char* query, int runs);
    QString status() const { return m_form->statusBar()->currentMessage(); }
    QString separator() const { return QLocale::system().decimalPoint(); }
};

void TstAnalysesWindow::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("TavrelTest"));
    QVERIFY(startSite());
}

void TstAnalysesWindow::init() {
    QSettings().clear();
    makeForm();
}

void TstAnalysesWindow::cleanup() {
    closeWindow();
}

void TstAnalysesWindow::makeForm() {
    buildWindow(windowSettings());
    m_form->runner().setThreads(2);
    LaunchOptions options;
    options.seed = kSeed;
    m_form->setLaunchOptions(options);
}

bool TstAnalysesWindow::fight(const char* query, int runs) {
    const qsizetype before = m_form->history().store().entries().size();
    m_form->runsSpinBox->setValue(runs);
    request(query);
    return waitFor([&] {
        return m_form->history().store().entries().size() == before + 1 &&
               !m_form->runner().running();
    });
}

// «до точности ±X %»: the request fights to it, the status bar and the statistics say how many
// battles that took, the figures are those of tavrel-battle --until X, and the choice is there
// at the next start.
void TstAnalysesWindow::precisionIsSaidAndKept() {
    QVERIFY(start());
    QVERIFY(m_form->runsSpinBox->isEnabled());
    QVERIFY(!m_form->precisionSpinBox->isEnabled());
    m_form->precisionCheck->setChecked(true);
    QVERIFY(!m_form->runsSpinBox->isEnabled());
    m_form->precisionSpinBox->setValue(4);
    m_form->precisionMostSpinBox->setValue(5000);
    QCOMPARE(m_form->precisionMostSpinBox->text(), fixtures::grouped(u"не больше 5 000 боёв"_s));
    QVERIFY(fight(kEven, 1));

    const HistoryEntry fought = m_form->history().store().entries().first();
    const QString json =
        commandLine({u"--json"_s, u"--until"_s, u"4"_s, u"--max-runs"_s, u"5000"_s, u"--seed"_s,
                     QString::number(kSeed), u"sim=1&"_s + QString::fromLatin1(kEven)});
    QVERIFY2(json.contains(u"\"battles\":%1,"_s.arg(fought.battles)), qPrintable(json));
    QVERIFY2(json.contains(u"\"reached\":true"_s), qPrintable(json));
    QVERIFY(fought.battles > 100 && fought.battles % 100 == 0);
    QVERIFY2(status().startsWith(u"Боёв: %1 до точности ±4 % (достигнута ±"_s.arg(fought.battles)),
             qPrintable(status()));
    const QLabel* label = m_form->statisticsPanel->precisionLabel();
    QVERIFY(label->isVisibleTo(m_form->statisticsPanel));
    QCOMPARE(label->text(), status());
    QVERIFY2(
        m_form->statisticsPanel->battlesLabel()->text().contains(QString::number(fought.battles)),
        qPrintable(m_form->statisticsPanel->battlesLabel()->text()));

    // A count again: the panel's precision line goes.
    m_form->precisionCheck->setChecked(false);
    QVERIFY(fight(kMixed, 30));
    QVERIFY(!label->isVisibleTo(m_form->statisticsPanel));

    m_form->precisionCheck->setChecked(true);
    makeForm();
    QVERIFY(m_form->precisionCheck->isChecked());
    QCOMPARE(m_form->precisionSpinBox->value(), 4.0);
    QCOMPARE(m_form->precisionMostSpinBox->value(), 5000);
    QVERIFY(!m_form->runsSpinBox->isEnabled());
}

// «Копировать для форума» and «Копировать как текст», from the menu and from the panel, copy
// the texts of the request on the page, its share link at the end; without one, nothing.
void TstAnalysesWindow::forumTextsFromTheMenuAndThePanel() {
    QVERIFY(start());
    QApplication::clipboard()->setText(u"kept"_s);
    m_form->copyForumAction->trigger();
    QCOMPARE(status(), SetupSharing::kNoResults);
    QCOMPARE(QApplication::clipboard()->text(), u"kept"_s);

    QVERIFY(fight(kMixed, 60));
    const FoughtRequest fought = foughtAgain(kMixed, 60);
    const ForumSource source{&fought, shareLink(m_site.host().toStdString(), fought.setup),
                             separator().toStdString()};
    const QString post = QString::fromStdString(forumPost(source));
    const QString text = QString::fromStdString(fixedWidthText(source));
    QVERIFY(post.contains(u"[color="_s));

    m_form->copyForumAction->trigger();
    QCOMPARE(QApplication::clipboard()->text(), post);
    QCOMPARE(status(), SetupSharing::kForumCopied);
    QTest::mouseClick(panelButton("copyTextButton"), Qt::LeftButton);
    QCOMPARE(QApplication::clipboard()->text(), text);
    QCOMPARE(status(), SetupSharing::kFixedWidthCopied);
    QApplication::clipboard()->setText(QString());
    QTest::mouseClick(panelButton("copyForumButton"), Qt::LeftButton);
    QCOMPARE(QApplication::clipboard()->text(), post);
    m_form->copyTextAction->trigger();
    QCOMPARE(QApplication::clipboard()->text(), text);
    QCOMPARE(m_dialogs->errors, QStringList());
}

// «Зависимость от…» and «Сетка технологий» open over the set-up in the page's fields, typed
// changes included; they fight in the background beside the window, and a point's double
// click opens its set-up in the simulator, unfought.
void TstAnalysesWindow::sweepAndGridOverThePageSetUp() {
    QVERIFY(start());
    QVERIFY(fight(kMixed, 1));
    // The page shows the set-up in its fields once it is opened there.
    m_form->history().reopen(0);
    WAIT_COMPARE(fieldValue(*m_form->simulatorBrowser, u"KORV"_s), u"3"_s);
    evaluate(m_form->simulatorBrowser->page(),
             u"document.forms[0].elements['I2'].value = '30'; 0"_s);
    BattleSetup onPage = setupFromAddress(kMixed);
    onPage.defenderCounts[3] = 30;

    QTest::mouseClick(panelButton("sweepButton"), Qt::LeftButton);
    WAIT_VERIFY(m_form->sweepWindow->isVisible());
    QCOMPARE(setupQuery(m_form->sweepWindow->base()), setupQuery(onPage));
    QVERIFY(m_form->sweepWindow->isWindow());
    // The attacker's first type, bracketed around its count.
    QCOMPARE(m_form->sweepWindow->range().key.name, std::string("SH"));
    m_form->sweepWindow->chooseKey("I2");
    QCOMPARE(m_form->sweepWindow->toBox->value(), 60);
    m_form->sweepWindow->fromBox->setValue(20);
    m_form->sweepWindow->toBox->setValue(40);
    m_form->sweepWindow->stepBox->setValue(20);
    m_form->sweepWindow->fightBar->runsBox->setValue(40);
    QTest::mouseClick(m_form->sweepWindow->fightBar->startButton, Qt::LeftButton);
    // The window stays free meanwhile.
    QVERIFY(m_form->sweeps().running());
    WAIT_VERIFY(!m_form->sweeps().running());
    const Sweep* sweep = m_form->sweepWindow->sweep();
    QVERIFY(sweep);
    QCOMPARE(sweep->points.size(), std::size_t{2});
    QCOMPARE(sweep->points[1].setup.defenderCounts[3], 40);
    // The command line gives the same figures for the point's seed.
    QVERIFY(sameAsCommandLine(sweep->points[1]));

    emit m_form->sweepWindow->table->cellDoubleClicked(1, 0);
    WAIT_COMPARE(fieldValue(*m_form->simulatorBrowser, u"I2"_s), u"40"_s);
    QCOMPARE(fieldValue(*m_form->simulatorBrowser, u"KORV"_s), u"3"_s);
    QVERIFY(!m_form->runner().running());

    m_form->gridAction->trigger();
    WAIT_VERIFY(m_form->gridWindow->isVisible());
    QCOMPARE(m_form->gridWindow->base().defenderCounts[3], 40);
    const auto ranges = m_form->gridWindow->ranges();
    QCOMPARE(ranges[0].key.name, std::string("attack2"));
    QCOMPARE(ranges[1].key.name, std::string("shield2"));
    QCOMPARE(ranges[1].from, 0);
    QCOMPARE(ranges[1].to, 4);
    m_form->gridWindow->toBoxes[0]->setValue(ranges[0].from + 1);
    m_form->gridWindow->toBoxes[1]->setValue(1);
    m_form->gridWindow->fightBar->runsBox->setValue(30);
    QTest::mouseClick(m_form->gridWindow->fightBar->startButton, Qt::LeftButton);
    QVERIFY(m_form->grids().running());
    WAIT_VERIFY(!m_form->grids().running());
    const Grid* grid = m_form->gridWindow->grid();
    QVERIFY(grid);
    QCOMPARE(grid->cells.size(), std::size_t{4});
    QCOMPARE(grid->cells[3].setup.tech.defender.shield, 1);
    QVERIFY(sameAsCommandLine(grid->cells[3]));
    // Both windows fit beside the simulator on a laptop's screen.
    for (QWidget* w : std::initializer_list<QWidget*>{m_form->sweepWindow, m_form->gridWindow})
        QVERIFY(w->width() <= 1366 && w->height() <= 768);
    QCOMPARE(m_dialogs->errors, QStringList());
}

// «Считать по типам войск»: the next request counts what each type did, a sortable row per side
// and type present; the report of one of its battles shows it per round, and copies that battle
// for a forum.
void TstAnalysesWindow::byTypeInThePanelAndTheReport() {
    QVERIFY(start());
    TypeAccounting* types = m_form->statisticsPanel->typeAccounting();
    QVERIFY(!types->counting());
    QVERIFY(fight(kMixed, 20));
    QCOMPARE(types->table()->rowCount(), 0);
    types->countBox()->setChecked(true);
    LaunchOptions seeded;
    seeded.seed = kSeed;
    m_form->setLaunchOptions(seeded);
    QVERIFY(fight(kMixed, 80));
    const QTableWidget* table = types->table();
    // SH, I, KORV of the attacker; SH2, I2, LP2, MK2 of the defender.
    QCOMPARE(table->rowCount(), 7);
    // Sorted by shots, most first, at a click on its header.
    const int shots = 2;
    QCOMPARE(table->horizontalHeaderItem(shots)->text(), u"Выстрелы"_s);
    table->horizontalHeader()->setSortIndicator(shots, Qt::DescendingOrder);
    for (int r = 1; r < table->rowCount(); ++r)
        QVERIFY(table->item(r - 1, shots)->data(Qt::UserRole).toDouble() >=
                table->item(r, shots)->data(Qt::UserRole).toDouble());
    QVERIFY(table->item(0, shots)->data(Qt::UserRole).toDouble() > 0);
    // The choice is kept.
    QVERIFY(QSettings().value(TypeAccounting::kCountKey).toBool());

    QTest::mouseClick(panelButton("showWorstButton"), Qt::LeftButton);
    WAIT_COMPARE(m_form->findChildren<BattleReportWindow*>().size(), 1);
    BattleReportWindow* report = m_form->findChildren<BattleReportWindow*>().first();
    QVERIFY(report->typeTable->rowCount() > 0);
    QCOMPARE(report->typeTable->horizontalHeaderItem(3)->text(), u"выстрелы"_s);
    QTest::mouseClick(report->forumButton, Qt::LeftButton);
    const QString copied = QApplication::clipboard()->text();
    QVERIFY2(copied.startsWith(u"[b]Симуляция боя[/b] — бой №"_s), qPrintable(copied));
    QVERIFY2(copied.contains(u", начальное число %1\n"_s.arg(kSeed)), qPrintable(copied));
    QVERIFY2(copied.contains(QString::fromStdString(
                 shareLink(m_site.host().toStdString(), setupFromAddress(kMixed)))),
             qPrintable(copied));
    QCOMPARE(QApplication::clipboard()->text(), report->forumText());
    QCOMPARE(status(), u"Бой скопирован для форума в буфер обмена."_s);
}

TAVREL_WEBENGINE_TEST_MAIN(TstAnalysesWindow)
#include "analyses_window_test.moc"
