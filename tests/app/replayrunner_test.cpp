#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include <memory>
#include <optional>

#include "app/battlereportwindow.h"
#include "app/replayrunner.h"
#include "app/simulationrunner.h"
#include "simbridge/batch.h"
#include "simbridge/page_query.h"
#include "simbridge/plain_text.h"
#include "simbridge/report.h"
#include "simbridge/request.h"

using namespace Qt::StringLiterals;
using namespace tavrel;

namespace {

constexpr char kSetup[] = "I=30&SH=4&I2=25&SH2=4";
constexpr std::uint64_t kSeed = 31;
// The battle numbers replayed below (3, 4, 5 and 9) have to stay within this many runs.
constexpr std::int32_t kRuns = 150;

// A request fought as the window fights it, with its statistics.
std::shared_ptr<const FoughtRequest> foughtRequest() {
    tavrel::RequestOrder order;
    order.setup = tavrel::setupFromAddress(kSetup);
    order.runs = kRuns;
    order.threads = 4;
    order.seed = kSeed;
    return std::make_shared<const FoughtRequest>(tavrel::fightRequest(order));
}

std::shared_ptr<const tavrel::BattleReport> waitForReport(QSignalSpy& reported) {
    // wait() only notices a signal emitted after it is entered, so call this before the event loop
    // has had a chance to deliver the report. A timeout and a second report both give null.
    if (!reported.wait(60000) || reported.size() != 1)
        return nullptr;
    return reported.first().first().value<std::shared_ptr<const tavrel::BattleReport>>();
}

}  // namespace

Q_DECLARE_METATYPE(std::shared_ptr<const tavrel::BattleReport>)

// Replays of a request's named battles, off the window's thread, and the window that shows one.
class ReplayRunnerTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void namedBattleIsReportedAsFoughtAlone_data();
    void namedBattleIsReportedAsFoughtAlone();
    void newerReplayReplacesTheOlder();
    void stoppedReplayReportsNothing();
    void nothingToReplayWithoutARequest();
    void reportWindowShowsAndCopiesTheTable();

  private:
    // Set before the first test runs; the pointer to const keeps one test from changing what the
    // next one replays.
    std::shared_ptr<const FoughtRequest> m_request;
};

void ReplayRunnerTest::initTestCase() {
    qRegisterMetaType<std::shared_ptr<const tavrel::BattleReport>>();
    m_request = foughtRequest();
    // Distinct named battles, or the table below would not tell them apart.
    const tavrel::NamedBattles& n = m_request->statistics->named;
    QVERIFY(n.best != n.worst && n.worst != n.median && n.best != n.median);
}

void ReplayRunnerTest::namedBattleIsReportedAsFoughtAlone_data() {
    QTest::addColumn<int>("which");
    QTest::newRow("best") << static_cast<int>(ReplayRunner::Named::Best);
    QTest::newRow("worst") << static_cast<int>(ReplayRunner::Named::Worst);
    QTest::newRow("median") << static_cast<int>(ReplayRunner::Named::Median);
}

void ReplayRunnerTest::namedBattleIsReportedAsFoughtAlone() {
    QFETCH(int, which);
    const tavrel::NamedBattles& n = m_request->statistics->named;
    const auto named = static_cast<ReplayRunner::Named>(which);
    const std::int64_t battle = named == ReplayRunner::Named::Best    ? n.best
                                : named == ReplayRunner::Named::Worst ? n.worst
                                                                      : n.median;
    ReplayRunner runner;
    runner.setRequest(m_request);
    QSignalSpy reported(&runner, &ReplayRunner::reported);
    QSignalSpy idle(&runner, &ReplayRunner::idle);
    runner.replayNamed(named);
    // Fought on its own thread: the answer comes through the event loop, never inside the call.
    QVERIFY(runner.running());
    QCOMPARE(reported.size(), 0);
    const auto report = waitForReport(reported);
    QVERIFY(report);
    QCOMPARE(idle.size(), 1);
    QVERIFY(!runner.running());
    const tavrel::BattleReport alone = tavrel::reportBattle(m_request->setup, kSeed, battle);
    QCOMPARE(report->battle, battle);
    QCOMPARE(report->seed, kSeed);
    // Handed over with the name it was asked by, for its window's title.
    QCOMPARE(reported.first().at(1).value<std::optional<ReplayRunner::Named>>(), named);
    QCOMPARE(tavrel::reportJson(*report), tavrel::reportJson(alone));
}

void ReplayRunnerTest::newerReplayReplacesTheOlder() {
    ReplayRunner runner;
    runner.setRequest(m_request);
    QSignalSpy reported(&runner, &ReplayRunner::reported);
    runner.replay(3);
    // The event loop does not turn between the two calls, so battle 3 cannot have been reported
    // before battle 9 is asked for.
    runner.replay(9);
    const auto report = waitForReport(reported);
    QVERIFY(report);
    QCOMPARE(report->battle, 9);
    // The first one, if it ends at all, is never handed over.
    QTest::qWait(200);
    QCOMPARE(reported.size(), 1);
}

void ReplayRunnerTest::stoppedReplayReportsNothing() {
    ReplayRunner runner;
    runner.setRequest(m_request);
    QSignalSpy reported(&runner, &ReplayRunner::reported);
    QSignalSpy idle(&runner, &ReplayRunner::idle);
    runner.replay(4);
    runner.stop();
    QVERIFY(!runner.running());
    // stop() emits idle itself, before it returns; the wait below is only there to let a late
    // report show up.
    QCOMPARE(idle.size(), 1);
    QTest::qWait(300);
    QCOMPARE(reported.size(), 0);
}

void ReplayRunnerTest::nothingToReplayWithoutARequest() {
    ReplayRunner runner;
    QSignalSpy started(&runner, &ReplayRunner::started);
    // Two separate cases: without a request neither a name nor a number starts anything, and with
    // one set, battle number 0 still does not.
    runner.replayNamed(ReplayRunner::Named::Worst);
    runner.replay(1);
    runner.setRequest(m_request);
    runner.replay(0);
    QVERIFY(!runner.running());
    QCOMPARE(started.size(), 0);
}

// The report window: under a heading for each side, a column per type and figure named as the
// page names them, the type's values in its tooltip, the numbers grouped; «Копировать» gives
// the plain table that tavrel-battle --report prints.
void ReplayRunnerTest::reportWindowShowsAndCopiesTheTable() {
    const tavrel::BattleReport report =
        tavrel::reportBattle(tavrel::setupFromAddress("I=3000&SH=300&I2=100&RB2=2000"), kSeed, 5);
    const tavrel::ReportTable plain = tavrel::reportTable(report);
    const tavrel::ReportTable grouped = tavrel::reportTable(report, tavrel::ReportNumbers::Grouped);
    BattleReportWindow window(report);
    QVERIFY(window.windowTitle().contains(QStringLiteral("Бой №5")));
    QTableWidget* table = window.table;
    const int rounds = static_cast<int>(report.rounds.size());
    QVERIFY(rounds > 0);
    QCOMPARE(table->rowCount(), 1 + rounds);
    QCOMPARE(table->columnCount(), static_cast<int>(plain.header.size()) - 1);

    // The side headings span their sides' columns.
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("Атакующий"));
    const int attackerColumns = table->columnSpan(0, 0);
    QCOMPARE(attackerColumns, 2 * 2 + 5);  // SH and I, then the side's own five
    QCOMPARE(table->item(0, attackerColumns)->text(), QStringLiteral("Защитник"));
    QCOMPARE(table->columnSpan(0, attackerColumns), table->columnCount() - attackerColumns);

    const auto header = [&](int column) { return table->horizontalHeaderItem(column); };
    QCOMPARE(header(0)->text(), QStringLiteral("Шатл\nбыло"));
    QCOMPARE(header(3)->text(), QStringLiteral("Истребитель\nуничтожено"));
    QCOMPARE(header(0)->toolTip(), QString::fromStdString(tavrel::unitDescription(1)));
    QCOMPARE(header(4)->text(), QStringLiteral("выстрелы"));
    // The defender's types without the "2" of the page's keys.
    const int defenceColumn = attackerColumns + 2;
    QCOMPARE(header(defenceColumn)->text(), QStringLiteral("RB\nбыло"));
    QCOMPARE(header(defenceColumn)->toolTip(), QString::fromStdString(tavrel::unitDescription(16)));
    // The defender's losses say what they leave out.
    QVERIFY2(header(table->columnCount() - 1)->toolTip().contains(u"оборона и купола"_s),
             qPrintable(header(table->columnCount() - 1)->toolTip()));

    const int last = table->rowCount() - 1;
    QCOMPARE(table->verticalHeaderItem(last)->text(), QStringLiteral("Раунд %1").arg(rounds));
    bool anyGrouped = false;
    for (int c = 0; c < table->columnCount(); ++c) {
        const QString shown = table->item(1, c)->text();
        QCOMPARE(shown,
                 QString::fromStdString(grouped.rows.front()[static_cast<std::size_t>(c) + 1]));
        anyGrouped = anyGrouped || shown.contains(QChar(0x00A0));
    }
    QVERIFY(anyGrouped);

    QApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::mouseClick(window.copyButton, Qt::LeftButton);
    QCOMPARE(QApplication::clipboard()->text(),
             QString::fromStdString(tavrel::tabSeparated(plain)));
}

// The widgets, the clipboard and the event loop need the QApplication that this macro creates.
QTEST_MAIN(ReplayRunnerTest)
#include "replayrunner_test.moc"
