/*
 * Drives a PlannerPanel through its own widgets and checks the labels, tables, chart, signals and
 * stored question that result. The ask helpers put a defence and a set of unit limits into the
 * panel; a click on its find button then hands the question to the panel's runner, whose signals
 * the tests watch to learn how the search ended. One test also compares the answer with a direct
 * findPlan call and with the command lines the panel shows, run as a separate program. The panel
 * keeps its question in QSettings, shared by all tests here, so that store is cleared before each
 * of them.
 */
#include <QApplication>
#include <QChart>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <memory>

#include "app/plannerpanel.h"
#include "simbridge/page_query.h"
#include "tests/support/grouped.h"

using namespace Qt::StringLiterals;
using namespace tavrel;

namespace {

// A few hundred units on either side: the search takes minutes in a debug build, which is what
// the stop and the replacing want.
constexpr char kLongDefence[] = "attack2=3&RB2=300&IKL2=150&UFL2=60&GRO2=20&LP2=8&MK2=1";
// A search of a moment.
constexpr char kShortDefence[] = "RB2=4&LP2=1";

// Falls back to a default-made row when the panel has none of this type. Callers use the row's
// widgets without a check, so pass only types the panel lists.
PlannerPanel::UnitRow rowOf(const PlannerPanel& panel, int type) {
    for (const PlannerPanel::UnitRow& row : panel.unitRows())
        if (row.type == type)
            return row;
    return {};
}

// Each unit is given as type, least, most: {3, 9, 5} asks for at least 9 and at most 5 of type 3.
// An empty list leaves every row unticked.
void ask(PlannerPanel& panel, const char* defence, std::initializer_list<PlanUnit> units) {
    panel.takeSetup(setupFromAddress(defence));
    // Ticks left by an earlier question, or restored from the settings, would otherwise join this
    // one. After askLong, types 5 and 6 would still be ticked in askShort.
    for (const PlannerPanel::UnitRow& row : panel.unitRows())
        row.used->setChecked(false);
    for (const PlanUnit& unit : units) {
        const PlannerPanel::UnitRow row = rowOf(panel, unit.type);
        row.used->setChecked(true);
        // The limits go in as given, even when least is above most; aBadQuestionSaysWhy needs such
        // a pair to reach the panel's own check unchanged.
        row.most->setValue(unit.most);
        row.least->setValue(unit.least);
    }
}

// The four ranges allow 3001 x 1001 x 401 x 151 fleets, about 180 billion, against the 496 of
// askShort.
void askLong(PlannerPanel& panel) {
    ask(panel, kLongDefence, {{3, 0, 3000}, {4, 0, 1000}, {5, 0, 400}, {6, 0, 150}});
}

// At most 31 x 16 = 496 different fleets, counting the empty one. Only types 3 and 4 take part,
// which aNewSearchReplacesTheRunningOne relies on to tell this answer from that of askLong.
void askShort(PlannerPanel& panel) {
    ask(panel, kShortDefence, {{3, 0, 30}, {4, 0, 15}});
}

// The command line shown, run through the built tavrel-battle with --json.
QJsonObject runShown(const QLineEdit* box) {
    // Splitting follows the quoting in the text, so an argument quoted because of its spaces stays
    // in one piece.
    QStringList arguments = QProcess::splitCommand(box->text());
    // The empty check must come first, as takeFirst needs an element. takeFirst also drops the
    // program's name, leaving just the arguments for the executable the build names.
    if (arguments.isEmpty() || arguments.takeFirst() != u"tavrel-battle"_s)
        return {};
    arguments << u"--json"_s;
    QProcess program;
    program.start(QStringLiteral(TAVREL_BATTLE_EXE), arguments);
    // False covers both a program that never started and one still running after two minutes. The
    // empty object returned then reads as empty strings and zeros, so the caller's comparisons
    // fail, with the command and its error output in the log.
    if (!program.waitForFinished(120000) || program.exitCode() != 0) {
        qWarning() << box->text() << program.readAllStandardError();
        return {};
    }
    return QJsonDocument::fromJson(program.readAllStandardOutput()).object();
}

// Copies the texts row by row, so a snapshot stays as it was when the table is refilled. A cell
// without an item gives an empty string, which keeps the later cells in their places.
QStringList cells(const QTableWidget* table) {
    QStringList all;
    for (int r = 0; r < table->rowCount(); ++r)
        for (int c = 0; c < table->columnCount(); ++c)
            all << (table->item(r, c) ? table->item(r, c)->text() : QString());
    return all;
}

}  // namespace

// Tests of the planner tab, each on panels of its own from makePanel.
class PlannerPanelTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void searchRunsOffTheGuiThread();
    void stopIsQuickAndKeepsTheAnswer();
    void aNewSearchReplacesTheRunningOne();
    void aBadQuestionSaysWhy();
    void theQuestionSurvivesARestart();
    void fitsA1366By768Screen();

  private:
    std::unique_ptr<PlannerPanel> makePanel();
};

// The organization and application names decide where a plain QSettings() reads and writes, so
// they must be set before the first one is made in init.
void PlannerPanelTest::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(u"TavrelTest"_s);
    QCoreApplication::setApplicationName(u"plannerpanel_test"_s);
}

// Removes the group with all its keys. A question kept by the previous test would otherwise be
// restored into the next test's panel.
void PlannerPanelTest::init() {
    QSettings().remove(u"planner"_s);
}

// The panel is really shown, because the tests check visibility and geometry, which a hidden
// widget would not answer in the same way.
std::unique_ptr<PlannerPanel> PlannerPanelTest::makePanel() {
    auto panel = std::make_unique<PlannerPanel>(u","_s);
    panel->resize(1300, 640);
    panel->show();
    return panel;
}

// The search runs on a thread of its own: the panel's timers fire meanwhile, and what it shows
// once done is the core's answer to the same question and seed.
void PlannerPanelTest::searchRunsOffTheGuiThread() {
    auto panel = makePanel();
    askShort(*panel);
    QSignalSpy answered(&panel->runner(), &PlanRunner::answered);
    bool fired = false;
    bool runningWhenFired = false;
    // Queued before the click, so it fires once the event loop turns again. Had the click itself
    // run the whole search, the timer would come after the end and find running() false.
    QTimer::singleShot(0, panel.get(), [&] {
        fired = true;
        runningWhenFired = panel->runner().running();
    });
    QTest::mouseClick(panel->findButton(), Qt::LeftButton);
    QVERIFY(panel->runner().running());
    QVERIFY(panel->stopButton()->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(answered.count() == 1, 120000);
    QVERIFY(fired);
    QVERIFY(runningWhenFired);
    QVERIFY(!panel->stopButton()->isEnabled());

    const auto answer = panel->answer();
    QVERIFY(answer && answer->reached);
    // The panel's question is repeated with the seed the answer reports; with the same seed
    // findPlan must come to the same fleet after the same number of battles.
    PlanQuestion same = panel->question();
    same.seed = answer->seed;
    const PlanAnswer core = findPlan(same);
    QCOMPARE(fleetQuery(answer->best.fleet), fleetQuery(core.best.fleet));
    QCOMPARE(answer->battles, core.battles);

    // The fleet and its figures, grouped; the frontier; the chart of the candidates.
    QVERIFY2(panel->answerLabel()->text().contains(u"Лучший флот"_s),
             qPrintable(panel->answerLabel()->text()));
    QVERIFY(panel->answerLabel()->text().contains(u"Истребитель"_s));
    QCOMPARE(panel->recheckTable()->rowCount(), 8);
    QVERIFY(panel->recheckTable()->item(0, 0)->text().endsWith(u" %"_s));
    QCOMPARE(panel->frontierTable()->rowCount(), 5);
    QCOMPARE(panel->candidatesChart()->series().size(), 3);

    // The command lines shown ask tavrel-battle the same: the same answer from the same seed,
    // and the re-check's figures from its seed.
    QVERIFY(panel->searchCommandBox()->isVisible());
    // Runs the text exactly as displayed, so a missing option or bad quoting in the box shows up
    // as a different fleet or count.
    const QJsonObject search = runShown(panel->searchCommandBox());
    QCOMPARE(search.value(u"fleet"_s).toString(),
             QString::fromStdString(fleetQuery(answer->best.fleet)));
    QCOMPARE(search.value(u"candidates"_s).toInteger(),
             static_cast<qint64>(answer->candidates.size()));
    QCOMPARE(search.value(u"battles"_s).toInteger(), answer->battles);
    QCOMPARE(search.value(u"recheck_seed"_s).toInteger(), static_cast<qint64>(answer->recheckSeed));
    const QJsonObject recheck = runShown(panel->recheckCommandBox());
    const BattleStatistics& figures = *answer->recheck.statistics;
    QCOMPARE(recheck.value(u"battles"_s).toInteger(), answer->recheck.tally.runs);
    // QCOMPARE lets doubles differ by about one part in 10^12, so the JSON has to carry these
    // figures at nearly full precision.
    QCOMPARE(recheck.value(u"win_low"_s).toDouble(), figures.attackerWins.low);
    QCOMPARE(recheck.value(u"att_lose_all_mean"_s).toDouble(), figures.losses[0].both.mean);
    QCOMPARE(recheck.value(u"steps_mean"_s).toDouble(), figures.roundsMean);

    // «Открыть в симуляторе»: the best fleet with the defender as it was.
    QSignalSpy opened(panel.get(), &PlannerPanel::openRequested);
    QVERIFY(panel->openButton()->isEnabled());
    QTest::mouseClick(panel->openButton(), Qt::LeftButton);
    QCOMPARE(opened.count(), 1);
    // The signal carries the setup by value in a QVariant, so it can be read after the click has
    // returned.
    const auto setup = opened.first().first().value<BattleSetup>();
    QCOMPARE(setup.attackerCounts, answer->best.fleet);
    QCOMPARE(setup.defenderCounts, setupFromAddress(kShortDefence).defenderCounts);
}

// «Прервать» ends the search's thread within a fifth of a second, and the answer shown before
// stays as it was.
void PlannerPanelTest::stopIsQuickAndKeepsTheAnswer() {
    auto panel = makePanel();
    askShort(*panel);
    QSignalSpy answered(&panel->runner(), &PlanRunner::answered);
    QTest::mouseClick(panel->findButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(answered.count() == 1, 120000);
    // Snapshots of a finished short search, to compare with once the long one has been stopped.
    const auto shown = panel->answer();
    const QString text = panel->answerLabel()->text();
    const QStringList recheck = cells(panel->recheckTable());
    const QStringList frontier = cells(panel->frontierTable());

    askLong(*panel);
    QSignalSpy progressed(&panel->runner(), &PlanRunner::progressed);
    QSignalSpy stopped(&panel->runner(), &PlanRunner::stopped);
    QTest::mouseClick(panel->findButton(), Qt::LeftButton);
    // Waiting for a first battle makes sure the stop hits a search under way, not one still
    // starting. The empty check guards last(), which needs a recorded signal.
    QTRY_VERIFY_WITH_TIMEOUT(
        !progressed.isEmpty() &&
            progressed.last().first().value<PlanRunner::Progress>().battles > 0,
        60000);
    // The course of the search as it runs: candidates, battles, the time.
    const QString course = panel->progressLabel()->text();
    // The comma in the last pattern matters: it rules out a count of exactly zero, while a count
    // such as 10 passes.
    QVERIFY2(course.contains(u"Кандидатов: "_s) && course.contains(u"боёв: "_s) &&
                 !course.contains(u"боёв: 0,"_s),
             qPrintable(course));
    // Started before the click, so time spent in the button's handler counts too.
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(panel->stopButton(), Qt::LeftButton);
    // running() must turn false within the click itself, while jobsAlive() may take a little
    // longer to reach zero as the job winds down.
    QVERIFY(!panel->runner().running());
    QCOMPARE(stopped.count(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(panel->runner().jobsAlive() == 0, 2000);
    // The wait above allows 2000 ms, well over this limit, so a stop that takes, say, 500 ms fails
    // here with its time in the message.
    QVERIFY2(clock.elapsed() < 200, qPrintable(QString::number(clock.elapsed())));

    QCOMPARE(panel->answer(), shown);
    QCOMPARE(panel->answerLabel()->text(), text);
    QCOMPARE(cells(panel->recheckTable()), recheck);
    QCOMPARE(cells(panel->frontierTable()), frontier);
    // Still the one from the short search: a stopped search reports no answer.
    QCOMPARE(answered.count(), 1);
    QVERIFY(!panel->stopButton()->isEnabled());
}

// «Найти» while a search runs: the running one ends unheard, and the answer is the new one's.
void PlannerPanelTest::aNewSearchReplacesTheRunningOne() {
    auto panel = makePanel();
    askLong(*panel);
    QSignalSpy answered(&panel->runner(), &PlanRunner::answered);
    QSignalSpy stopped(&panel->runner(), &PlanRunner::stopped);
    QSignalSpy idle(&panel->runner(), &PlanRunner::idle);
    QTest::mouseClick(panel->findButton(), Qt::LeftButton);
    // The long search has to be alive before it is replaced, or the test would only see one search
    // after another question. The pause after it lets the search get into its work.
    QTRY_VERIFY_WITH_TIMEOUT(panel->runner().jobsAlive() == 1, 1000);
    QTest::qWait(300);

    askShort(*panel);
    QTest::mouseClick(panel->findButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(answered.count() == 1, 120000);
    QTRY_VERIFY_WITH_TIMEOUT(panel->runner().jobsAlive() == 0, 2000);
    // Two searches were started, yet idle comes once, after both jobs are gone. Replacing does not
    // count as stopping, so stopped stays silent.
    QCOMPARE(idle.count(), 1);
    QCOMPARE(stopped.count(), 0);
    const auto answer = panel->answer();
    QCOMPARE(answer->recheck.setup.defenderCounts, setupFromAddress(kShortDefence).defenderCounts);
    // Types 5 and 6 were ticked only in the long question, so any of them in the best fleet would
    // mean the replaced search had leaked into the answer.
    for (int t = 1; t <= kTypeCount; ++t)
        if (t != 3 && t != 4)
            QCOMPARE(answer->best.fleet[t], 0);
    // Leaves time for a late answer from the replaced search, which would raise the count to 2.
    QTest::qWait(200);
    QCOMPARE(answered.count(), 1);
}

// Three questions the panel must refuse without starting a search: no unit ticked, limits the
// wrong way round, and too many units in all. The reason appears in the progress label.
void PlannerPanelTest::aBadQuestionSaysWhy() {
    auto panel = makePanel();
    ask(*panel, kShortDefence, {});
    QTest::mouseClick(panel->findButton(), Qt::LeftButton);
    QVERIFY(!panel->runner().running());
    QVERIFY2(panel->progressLabel()->text().contains(u"Отметьте"_s),
             qPrintable(panel->progressLabel()->text()));

    ask(*panel, kShortDefence, {{3, 9, 5}});
    QTest::mouseClick(panel->findButton(), Qt::LeftButton);
    QVERIFY(!panel->runner().running());
    QVERIFY(panel->progressLabel()->text().contains(u"«не меньше» больше, чем «не больше»"_s));

    // 49 999 990 defenders and up to 20 attackers make 50 000 010, the total the message has to
    // name. The upper limit counts, since the lower one here is 0.
    ask(*panel, "RB2=49999990", {{3, 0, 20}});
    QTest::mouseClick(panel->findButton(), Qt::LeftButton);
    QVERIFY(!panel->runner().running());
    QVERIFY2(panel->progressLabel()->text().contains(fixtures::grouped(u"50 000 010"_s)),
             qPrintable(panel->progressLabel()->text()));
}

// The question is kept under planner/: a panel made afresh asks the same.
void PlannerPanelTest::theQuestionSurvivesARestart() {
    PlanQuestion before;
    QString setupShown;
    {
        // The inner block destroys the first panel before the second is made, so the settings are
        // all that links the two.
        auto panel = makePanel();
        ask(*panel, "attack=4&shield2=2&RB2=7&BK2=1", {{5, 2, 40}, {15, 0, 3}});
        panel->chanceBox()->setValue(87.5);
        panel->objectiveBox()->setCurrentIndex(1);
        before = panel->question();
        setupShown = panel->setupLabel()->text();
    }
    QVERIFY(QSettings().contains(u"planner/units"_s));
    // No ask here: everything compared below must come from what was stored.
    auto panel = makePanel();
    const PlanQuestion after = panel->question();
    QCOMPARE(QString::fromStdString(setupQuery(after.setup)),
             QString::fromStdString(setupQuery(before.setup)));
    QCOMPARE(panel->setupLabel()->text(), setupShown);
    // Just the two ticked rows return, so the ticks are kept as well as the counts.
    QCOMPARE(after.units.size(), std::size_t{2});
    for (std::size_t i = 0; i < after.units.size(); ++i) {
        QCOMPARE(after.units[i].type, before.units[i].type);
        QCOMPARE(after.units[i].least, before.units[i].least);
        QCOMPARE(after.units[i].most, before.units[i].most);
    }
    QCOMPARE(after.winPercent, 87.5);
    // Index 1 chosen in the objective box above stands for Loss.
    QCOMPARE(after.objective, PlanObjective::Loss);
    // An unticked row keeps its counts, greyed.
    QVERIFY(!rowOf(*panel, 3).most->isEnabled());
}

// On a 1366 x 768 screen the tab's page has about 1366 x 600 once the title bar, the task bar,
// the tab strip and the status bar are taken: with an answer shown, nothing lies out of reach
// sideways, and the question, «Найти» and «Прервать» show without scrolling.
void PlannerPanelTest::fitsA1366By768Screen() {
    const QSize room(1366, 600);
    auto panel = makePanel();
    askShort(*panel);
    QSignalSpy answered(&panel->runner(), &PlanRunner::answered);
    QTest::mouseClick(panel->findButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(answered.count() == 1, 120000);
    // Taken with the answer on show, since its texts and tables can raise the smallest size the
    // panel accepts.
    const QSize least = panel->minimumSizeHint();
    QVERIFY2(least.width() <= room.width() && least.height() <= room.height(),
             qPrintable(u"%1 x %2"_s.arg(least.width()).arg(least.height())));

    panel->resize(room);
    QTRY_COMPARE(panel->size(), room);
    const QList<QScrollArea*> columns = panel->findChildren<QScrollArea*>();
    QCOMPARE(columns.size(), 2);
    // A maximum of 0 means the content is no wider than its column, so there is nothing to scroll
    // to sideways.
    for (const QScrollArea* column : columns)
        QCOMPARE(column->horizontalScrollBar()->maximum(), 0);
    for (const QWidget* button : {panel->findButton(), panel->stopButton()}) {
        // mapTo needs an ancestor of the button, so the column that holds it is looked up first;
        // with two columns, not the first means the last.
        const QWidget* viewport = columns.first()->isAncestorOf(button)
                                      ? columns.first()->viewport()
                                      : columns.last()->viewport();
        const QRect shown(button->mapTo(viewport, QPoint(0, 0)), button->size());
        // The whole button must lie inside: one 30 pixels tall at y 590 in a viewport 600 tall
        // would fail, though its top edge shows.
        QVERIFY2(viewport->rect().contains(shown),
                 qPrintable(u"%1 at %2, %3 in %4 x %5"_s.arg(button->objectName())
                                .arg(shown.x())
                                .arg(shown.y())
                                .arg(viewport->width())
                                .arg(viewport->height())));
    }
}

// The moc output is included below because the Q_OBJECT class is defined in this source file, not
// in a header.
QTEST_MAIN(PlannerPanelTest)
#include "plannerpanel_test.moc"
