/*
 * Runs simulated battles on background threads and checks what the runner's signals hand back, and
 * how a status bar follows them. The helper fight is the blocking path: it starts a request, waits
 * for idle and returns the statements, which are compared with the output of the separate
 * tavrel-battle program. The tests of stopping, replacing and dropping use a batch too long to
 * finish and then count signals, with a short wait for late ones. RunStatus is given real widgets
 * and a runner, and its texts and visibility are read back. ScriptedRunner swaps the simulation
 * for given work, to reach failures and restarts. Spies are attached before a request starts, so
 * that no signal is missed.
 */
#include <QElapsedTimer>
#include <QLabel>
#include <QLayout>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTest>

#include <functional>
#include <memory>
#include <new>
#include <stdexcept>

#include "app/backgroundrunner.h"
#include "app/runstatus.h"
#include "app/simulationrunner.h"
#include "simbridge/batch.h"
#include "simbridge/page_query.h"
#include "tests/browser/webtesting.h"
#include "tests/support/grouped.h"

using namespace tavrel;

// QSignalSpy and the test's data table carry values as QVariant, so both of these types have to be
// known to the meta-type system before value() or QFETCH can take them out again.
Q_DECLARE_METATYPE(std::shared_ptr<const tavrel::BattleStatistics>)
Q_DECLARE_METATYPE(std::function<void()>)

namespace {

// A status bar with a request's widgets on its right, as the window has them.
struct RequestStatusBar {
    // Has to stay the first member: the initialisers below pass its address as the parent, and it
    // deletes those widgets when it is destroyed. The tests declare this struct before the runner
    // and the RunStatus, so the widgets outlive both.
    QStatusBar bar;
    QProgressBar* progress = new QProgressBar(&bar);
    QLabel* elapsed = new QLabel(&bar);
    QLabel* shots = new QLabel(&bar);
    QPushButton* stop = new QPushButton(QStringLiteral("Прервать"), &bar);
    QSpinBox* runs = new QSpinBox(&bar);

    RequestStatusBar() {
        // The bar lays out permanent widgets from left to right in the order they are added, so
        // the progress bar has the other four to its right and is the one their growth could push.
        for (QWidget* w : std::initializer_list<QWidget*>{progress, elapsed, shots, stop, runs})
            bar.addPermanentWidget(w);
    }
};

tavrel::BattleSetup setupOf(const QString& query) {
    return tavrel::setupFromAddress(query.toStdString());
}

// Many battles of a set-up whose battles take a while: long enough for every check made
// while it runs, and stopped between two of its battles.
const QString kLongBatch = QStringLiteral("sim=1&I=3000&SH=300&I2=3000&LP2=30");
// The status bar's test spells this total out in its expected text, so the two have to change
// together.
constexpr int kLongRuns = 100'000;

// What tavrel-battle prints for the address: the page's statements, one a line.
QStringList cliStatements(const QString& address, int runs, std::uint64_t seed) {
    // The program is told to use 3 threads while the runner it is compared with uses 2, so equal
    // statements also mean that the split into threads leaves no trace in the figures.
    QProcess cli;
    cli.start(QStringLiteral(TAVREL_BATTLE_EXE),
              {QStringLiteral("--runs"), QString::number(runs), QStringLiteral("--seed"),
               QString::number(seed), QStringLiteral("--threads"), QStringLiteral("3"), address});
    // A program that cannot start, takes longer than two minutes or exits with an error gives a
    // list of one line with its error output. The caller's comparison then fails and shows the
    // reason.
    if (!cli.waitForFinished(120000) || cli.exitCode() != 0) {
        return {QStringLiteral("tavrel-battle failed: ") +
                QString::fromUtf8(cli.readAllStandardError())};
    }
    // The newline after the last statement would otherwise add an empty string at the end and make
    // the list one longer than the runner's.
    return QString::fromUtf8(cli.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// A kind of background work of the tests' own, made as a new kind is made: its job does what it
// is given on the job's thread.
class ScriptedRunner : public BackgroundRunner {
  public:
    using Work = std::function<void(const BatchControl&)>;

    // The work is put into the job before startJob is called, because the job is moved away there
    // and its run may begin on another thread at once.
    void start(Work work) {
        auto job = std::make_unique<ScriptedJob>();
        job->work = std::move(work);
        startJob(std::move(job));
    }
    // Counts the jobs that ran to their end. A job whose work throws is not counted, which
    // failureOfAJobIsReported relies on.
    int finishedJobs = 0;

  private:
    struct ScriptedJob : Job {
        Work work;
        // Catches nothing: an exception of the work leaves run as it is, and turning it into the
        // failed signal is left to the base class.
        void run() override { work(control); }
    };
    void finished(Job&) override { ++finishedJobs; }
};

}  // namespace

// The background runner of the simulator's requests, and the status bar that follows it.
class RunnerTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void figuresEqualTheCommandLine_data();
    void figuresEqualTheCommandLine();
    void threadsDoNotChangeTheResult();
    void newerRequestReplacesTheRunningOne();
    void stopHandsNothingOver();
    void dropIsSilent();
    void progressOfALongBatch();
    void singleBattleShowsItsShots();
    void quickRequestShowsNoProgress();
    void destroyedWhileRunning();
    void firstSeedIsUsedOnce();
    void statusShowsAndHidesTheRequestWidgets();
    void progressToAPrecision();
    void stoppedMessageGoesAfterAWhile();
    void countersKeepTheProgressBarInPlace();
    void runsAreKeptBetweenStarts_data();
    void runsAreKeptBetweenStarts();
    void failureOfAJobIsReported_data();
    void failureOfAJobIsReported();
    void jobStartedWhenIdleRuns();

  private:
    // Runs the request to its end; the statements it handed over.
    QStringList fight(SimulationRunner& runner, const QString& address, int runs,
                      std::uint64_t seed);
};

void RunnerTest::initTestCase() {
    // Signal arguments of these types are recorded by spies and can cross threads in queued calls,
    // so they are registered before the first runner exists.
    qRegisterMetaType<SimulationRunner::Progress>();
    qRegisterMetaType<std::shared_ptr<const tavrel::BattleStatistics>>();
    // Test mode is switched on before the settings are first touched. Clearing them keeps a number
    // of runs saved by an earlier execution out of the tests.
    QStandardPaths::setTestModeEnabled(true);
    QSettings().clear();
}

// Blocks until the request is over, with the event loop running meanwhile. A timeout, or anything
// but exactly one delivery of statements, gives a list with the single entry "no statements",
// which no caller can take for a result because they expect 59 entries or equality with a real
// list.
QStringList RunnerTest::fight(SimulationRunner& runner, const QString& address, int runs,
                              std::uint64_t seed) {
    QSignalSpy ready(&runner, &SimulationRunner::statementsReady);
    QSignalSpy idle(&runner, &SimulationRunner::idle);
    runner.start(setupOf(address), runs, seed, QStringLiteral("."));
    // The count of deliveries is read as soon as idle has come, so the runner has to emit
    // statementsReady before idle, not after it.
    if (!waitFor([&] { return idle.count() > 0; }, 120000) || ready.count() != 1) {
        return {QStringLiteral("no statements")};
    }
    return ready.first().first().toStringList();
}

void RunnerTest::figuresEqualTheCommandLine_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("runs");
    QTest::addColumn<quint64>("seed");

    const QString even = QStringLiteral("sim=1&I=25&SH=4&I2=25&SH2=4&RB2=1");
    const QString defences = QStringLiteral("sim=1&KORV=70&FR=10&LP2=2&RB2=10&MK2=1&shield2=3");
    const QString oneSided = QStringLiteral("sim=1&KLS=100&SH2=10");
    QTest::newRow("even, one battle") << even << 1 << quint64{5};
    // 97 battles divide evenly neither between the runner's 2 threads nor among the program's 3:
    // 97 is 2 × 48 + 1 and 3 × 32 + 1. A battle lost or repeated at a split would change the
    // figures.
    QTest::newRow("even, 97 battles") << even << 97 << quint64{11};
    QTest::newRow("defences and domes, 40 battles") << defences << 40 << quint64{3};
    QTest::newRow("one-sided, 12 battles") << oneSided << 12 << quint64{0};
    // The value is 2^64 − 1. It passes through decimal text on its way to the program, and a
    // signed or narrower type anywhere on either path would give the two sides different seeds.
    QTest::newRow("seed at the top of its range") << even << 9 << quint64{18446744073709551615ull};
}

void RunnerTest::figuresEqualTheCommandLine() {
    QFETCH(QString, address);
    QFETCH(int, runs);
    QFETCH(quint64, seed);

    SimulationRunner runner;
    runner.setThreads(2);
    const QStringList statements = fight(runner, address, runs, seed);
    // Checked first, so that a failed fight, which returns one entry, is told apart from a
    // difference in the figures. The number of statements is the same for 1 battle as for 97.
    QCOMPARE(statements.size(), 59);
    QCOMPARE(statements, cliStatements(address, runs, seed));
}

// The same address, count and seed are fought on one thread and on four. Equal statements could
// still hide differences lost in the formatting, so some of the statistics behind them are
// compared as well.
void RunnerTest::threadsDoNotChangeTheResult() {
    const QString address = QStringLiteral("sim=1&I=25&SH=4&I2=25&SH2=4&RB2=1");
    SimulationRunner one;
    one.setThreads(1);
    QSignalSpy statsOne(&one, &SimulationRunner::statisticsReady);
    const QStringList first = fight(one, address, 150, 21);
    SimulationRunner four;
    four.setThreads(4);
    QSignalSpy statsFour(&four, &SimulationRunner::statisticsReady);
    QCOMPARE(fight(four, address, 150, 21), first);

    // These counts guard the calls of first() below, which need a recorded signal to read from.
    QCOMPARE(statsOne.count(), 1);
    QCOMPARE(statsFour.count(), 1);
    const auto a =
        statsOne.first().first().value<std::shared_ptr<const tavrel::BattleStatistics>>();
    const auto b =
        statsFour.first().first().value<std::shared_ptr<const tavrel::BattleStatistics>>();
    QVERIFY(a && b);
    QCOMPARE(a->battles, 150);
    QCOMPARE(a->seed, quint64{21});
    QCOMPARE(b->losses[0].both.p95, a->losses[0].both.p95);
    QCOMPARE(b->losses[1].first.sd, a->losses[1].first.sd);
    QCOMPARE(b->attackerLosses.counts, a->attackerLosses.counts);
    // With no spread at all the comparisons above could hold between two empty results, so the
    // battles have to have differed from each other.
    QVERIFY(a->losses[0].both.sd > 0);
}

// The second start follows at once, without a return to the event loop, so it meets the batch of
// 100,000 battles still under way. Just one idle is expected for the two requests: replacing a
// request does not make the runner idle in between.
void RunnerTest::newerRequestReplacesTheRunningOne() {
    SimulationRunner runner;
    runner.setThreads(2);
    QSignalSpy ready(&runner, &SimulationRunner::statementsReady);
    QSignalSpy stats(&runner, &SimulationRunner::statisticsReady);
    QSignalSpy stopped(&runner, &SimulationRunner::stopped);
    QSignalSpy idle(&runner, &SimulationRunner::idle);
    runner.start(setupOf(kLongBatch), kLongRuns, 1, QStringLiteral("."));
    const QString second = QStringLiteral("sim=1&KLS=100&SH2=10");
    runner.start(setupOf(second), 3, 2, QStringLiteral("."));
    QVERIFY(waitFor([&] { return idle.count() > 0; }, 120000));
    QCOMPARE(ready.count(), 1);
    QCOMPARE(ready.first().first().toStringList(), cliStatements(second, 3, 2));
    // The first statistics recorded are already those of the 3 battles, so none of the replaced
    // batch came before them.
    QCOMPARE(
        stats.first().first().value<std::shared_ptr<const tavrel::BattleStatistics>>()->battles, 3);
    // Replacing is not the user's stop.
    QCOMPARE(stopped.count(), 0);
    QVERIFY(!runner.running());
    // The first request's late end, whenever it comes, hands nothing over.
    QTest::qWait(300);
    QCOMPARE(ready.count(), 1);
    QCOMPARE(idle.count(), 1);
}

// Waiting for a progress report first makes sure that the stop meets a batch at work and not one
// that has yet to begin.
void RunnerTest::stopHandsNothingOver() {
    SimulationRunner runner;
    runner.setThreads(2);
    QSignalSpy ready(&runner, &SimulationRunner::statementsReady);
    QSignalSpy stopped(&runner, &SimulationRunner::stopped);
    QSignalSpy idle(&runner, &SimulationRunner::idle);
    QSignalSpy progress(&runner, &SimulationRunner::progressed);
    runner.start(setupOf(kLongBatch), kLongRuns, 1, QStringLiteral("."));
    QVERIFY(waitFor([&] { return progress.count() > 0; }));
    runner.stop();
    // Read directly after the call, with no event loop in between: stop emits stopped and idle
    // before it returns, and running is false by then.
    QCOMPARE(stopped.count(), 1);
    QCOMPARE(idle.count(), 1);
    QVERIFY(!runner.running());
    // A second stop has nothing left to stop.
    runner.stop();
    QCOMPARE(stopped.count(), 1);
    // Gives a result that a worker may already have queued the time to arrive, since it would show
    // only once events are processed.
    QTest::qWait(300);
    QCOMPARE(ready.count(), 0);
    QCOMPARE(idle.count(), 1);
}

// Differs from a stop in one signal: drop makes the runner idle at once but does not emit stopped,
// so whoever listens for a stop by the user hears nothing.
void RunnerTest::dropIsSilent() {
    SimulationRunner runner;
    runner.setThreads(2);
    QSignalSpy ready(&runner, &SimulationRunner::statementsReady);
    QSignalSpy stopped(&runner, &SimulationRunner::stopped);
    QSignalSpy idle(&runner, &SimulationRunner::idle);
    runner.start(setupOf(kLongBatch), kLongRuns, 1, QStringLiteral("."));
    runner.drop();
    QCOMPARE(idle.count(), 1);
    QTest::qWait(300);
    QCOMPARE(ready.count(), 0);
    QCOMPARE(stopped.count(), 0);
}

void RunnerTest::progressOfALongBatch() {
    SimulationRunner runner;
    runner.setThreads(2);
    QSignalSpy progress(&runner, &SimulationRunner::progressed);
    runner.start(setupOf(kLongBatch), kLongRuns, 1, QStringLiteral("."));
    // The early reports may come before any battle has ended, so the wait goes on until the latest
    // one counts at least one.
    QVERIFY(waitFor([&] {
        return !progress.isEmpty() &&
               progress.last().first().value<SimulationRunner::Progress>().battlesDone > 0;
    }));
    // The first and the last report may be the same one, which is why the elapsed times are
    // compared with >= and not with >.
    const auto first = progress.first().first().value<SimulationRunner::Progress>();
    QCOMPARE(first.battles, kLongRuns);
    QVERIFY(first.elapsedMs >= SimulationRunner::kQuietMs);
    const auto later = progress.last().first().value<SimulationRunner::Progress>();
    QVERIFY(later.battlesDone < kLongRuns);
    QVERIFY(later.shots > 0);
    QVERIFY(later.elapsedMs >= first.elapsedMs);
    runner.stop();
}

// A small accepted battle that runs for hours: zero damage, and every turn of type 13 against
// type 9 is a long string of rapid fire that destroys nothing.
void RunnerTest::singleBattleShowsItsShots() {
    SimulationRunner runner;
    QSignalSpy progress(&runner, &SimulationRunner::progressed);
    QSignalSpy ready(&runner, &SimulationRunner::statementsReady);
    QSignalSpy idle(&runner, &SimulationRunner::idle);
    runner.start(setupOf(QStringLiteral("sim=1&KLS=100000&attack=-10&RZ2=100000")), 1, 1,
                 QStringLiteral("."));
    // Reads the newest report afresh at each call and needs at least one, so the wait below tests
    // isEmpty before it calls this.
    auto last = [&] { return progress.last().first().value<SimulationRunner::Progress>(); };
    QVERIFY(waitFor([&] { return !progress.isEmpty() && last().shots > 0; }));
    // A copy, because last() moves on with each report while the second wait compares against this
    // fixed count.
    const SimulationRunner::Progress first = last();
    QCOMPARE(first.battles, 1);
    QCOMPARE(first.battlesDone, 0);
    QCOMPARE(first.round, 1);
    // The count moves within the round.
    QVERIFY(waitFor([&] { return last().shots > first.shots; }));
    QCOMPARE(last().round, 1);

    // With a single battle there is no gap between battles to stop in, so the request has to be
    // left in the middle of a round. The runner's destructor waits for its threads, and the test
    // could not end in reasonable time if the battle were fought out first.
    runner.stop();
    QCOMPARE(idle.count(), 1);
    QTest::qWait(200);
    QCOMPARE(ready.count(), 0);
}

// Ten small battles are over before SimulationRunner::kQuietMs has passed, the time before which
// no progress is reported, so the whole request goes by without a report.
void RunnerTest::quickRequestShowsNoProgress() {
    SimulationRunner runner;
    QSignalSpy progress(&runner, &SimulationRunner::progressed);
    QCOMPARE(fight(runner, QStringLiteral("sim=1&SH=5&SH2=5"), 10, 1).size(), 59);
    QCOMPARE(progress.count(), 0);
}

void RunnerTest::destroyedWhileRunning() {
    auto runner = std::make_unique<SimulationRunner>();
    runner->setThreads(2);
    QSignalSpy ready(runner.get(), &SimulationRunner::statementsReady);
    runner->start(setupOf(kLongBatch), kLongRuns, 1, QStringLiteral("."));
    // The second start leaves a replaced job that may still be winding down beside the current
    // one, so the destructor has more than one job to deal with.
    runner->start(setupOf(kLongBatch), kLongRuns, 2, QStringLiteral("."));
    // Its threads are stopped and waited for; nothing arrives afterwards.
    runner.reset();
    QTest::qWait(100);
    QCOMPARE(ready.count(), 0);
}

void RunnerTest::firstSeedIsUsedOnce() {
    SimulationRunner runner;
    // Zero is a seed like any other and does not mean that none was given: it has to come back
    // from the first call.
    runner.setFirstSeed(std::uint64_t{0});
    QCOMPARE(runner.nextSeed(), quint64{0});
    const std::uint64_t second = runner.nextSeed();
    QVERIFY(second != 0);
    // From the clock from then on: each request its own.
    QVERIFY(runner.nextSeed() != second);
    // A first seed can be set again later and is then the next one handed out, ahead of the clock.
    runner.setFirstSeed(std::uint64_t{77});
    QCOMPARE(runner.nextSeed(), quint64{77});
}

void RunnerTest::statusShowsAndHidesTheRequestWidgets() {
    RequestStatusBar w;
    // A child widget counts as visible only while its parent is shown. Without this call the
    // checks that the widgets are hidden would hold whatever RunStatus did.
    w.bar.show();
    SimulationRunner runner;
    runner.setThreads(2);
    RunStatus status({&w.bar, w.progress, w.elapsed, w.shots, w.stop, w.runs}, runner);
    QVERIFY(!w.progress->isVisible());
    QVERIFY(!w.stop->isVisible());

    runner.start(setupOf(kLongBatch), kLongRuns, 1, QStringLiteral("."));
    WAIT_VERIFY(w.progress->isVisible() && w.progress->value() > 0);
    QVERIFY(w.stop->isVisible());
    QVERIFY(w.elapsed->isVisible());
    QCOMPARE(w.progress->maximum(), kLongRuns);
    QVERIFY2(w.progress->format().endsWith(fixtures::grouped(QStringLiteral(" из 100 000 боёв"))),
             qPrintable(w.progress->format()));
    QVERIFY2(w.shots->text().startsWith(QStringLiteral("Выстрелов: ")),
             qPrintable(w.shots->text()));
    // Minutes and seconds are written as 0:00, 0:01 and so on, so the prefix "0:0" accepts up to
    // nine seconds and leaves slow machines some room.
    QVERIFY2(w.elapsed->text().startsWith(QStringLiteral("0:0")), qPrintable(w.elapsed->text()));

    // The click is handled before mouseClick returns, so the runner's state, the widgets and the
    // message can be read without waiting.
    QTest::mouseClick(w.stop, Qt::LeftButton);
    QVERIFY(!runner.running());
    QVERIFY(!w.progress->isVisible());
    QVERIFY(!w.stop->isVisible());
    QCOMPARE(w.bar.currentMessage(), QStringLiteral("Расчёт прерван"));

    // The next request takes the message away, but not a message of someone else.
    runner.start(setupOf(QStringLiteral("sim=1&SH=1")), 1, 1, QStringLiteral("."));
    QCOMPARE(w.bar.currentMessage(), QString());
    // Shown by the test itself, in place of another part of the window. A start clears only the
    // message about the stop, so this one has to survive it.
    w.bar.showMessage(QStringLiteral("Загрузка страницы"));
    runner.start(setupOf(QStringLiteral("sim=1&SH=1")), 1, 1, QStringLiteral("."));
    QCOMPARE(w.bar.currentMessage(), QStringLiteral("Загрузка страницы"));
}

// A request to a precision counts its battles towards it: how many it takes is known only at the
// end, the most is what the progress measures against.
void RunnerTest::progressToAPrecision() {
    RequestStatusBar w;
    w.bar.show();
    QProgressBar* progress = w.progress;
    QPushButton* stop = w.stop;
    SimulationRunner runner;
    runner.setThreads(2);
    RunStatus status({&w.bar, w.progress, w.elapsed, w.shots, w.stop, w.runs}, runner);
    QSignalSpy reports(&runner, &SimulationRunner::progressed);
    // The goal is taken up by the next start, and the 3 battles passed there then play no part:
    // the reports give 5,000,000 as the total, the most the goal allows.
    runner.setPrecision(PrecisionGoal{0.1, 5'000'000, kPrecisionBlock});
    runner.start(setupOf(kLongBatch), 3, 1, QStringLiteral("."));
    WAIT_VERIFY(!reports.isEmpty() &&
                reports.last().first().value<SimulationRunner::Progress>().battlesDone > 0);
    const auto last = reports.last().first().value<SimulationRunner::Progress>();
    QCOMPARE(last.battles, std::int64_t{5'000'000});
    QCOMPARE(last.precision, std::optional<double>(0.1));
    // The text is matched only as far as the 0 of 0.1, which leaves the decimal separator out of
    // the check.
    QVERIFY2(progress->format().contains(QStringLiteral(" боёв до точности ±0")),
             qPrintable(progress->format()));
    QTest::mouseClick(stop, Qt::LeftButton);
    QVERIFY(!runner.running());
    // Back to a count: the next request shows battles of its count.
    runner.setPrecision(std::nullopt);
    runner.start(setupOf(kLongBatch), kLongRuns, 1, QStringLiteral("."));
    // Until the new request reports, the bar still has the format of the precision request, so
    // this waits. That older text goes on after the word for battles, and so it cannot satisfy
    // endsWith.
    WAIT_VERIFY(progress->isVisible() && progress->format().endsWith(QStringLiteral(" боёв")) &&
                progress->format().contains(QStringLiteral(" из ")));
    runner.stop();
}

// «Расчёт прерван» describes the moment of the stop: with no new request to take it away, it
// goes by itself.
void RunnerTest::stoppedMessageGoesAfterAWhile() {
    QStatusBar bar;
    auto* stop = new QPushButton(QStringLiteral("Прервать"), &bar);
    bar.show();
    SimulationRunner runner;
    runner.setThreads(2);
    RunStatus status({&bar, new QProgressBar(&bar), new QLabel(&bar), new QLabel(&bar), stop,
                      new QSpinBox(&bar)},
                     runner);
    runner.start(setupOf(kLongBatch), kLongRuns, 1, QStringLiteral("."));
    // The message shows during the stop, which may then wait a while for the workers.
    QElapsedTimer shown;
    shown.start();
    runner.stop();
    QCOMPARE(bar.currentMessage(), RunStatus::kStoppedMessage);
    // Waits for the message to go, for up to five seconds more than it is meant to stay.
    QTRY_COMPARE_WITH_TIMEOUT(bar.currentMessage(), QString(), RunStatus::kStoppedShownMs + 5000);
    // The status bar's timer is a coarse one, within 5 % of its time.
    QVERIFY2(shown.elapsed() >= RunStatus::kStoppedShownMs * 19 / 20,
             qPrintable(QString::number(shown.elapsed())));
}

// The status bar's widgets stand from its right edge: the shots and the time, however far they
// count, must not push the progress bar sideways.
void RunnerTest::countersKeepTheProgressBarInPlace() {
    RequestStatusBar w;
    // The width is fixed, so only the texts of the counters can move the progress bar from one
    // call of show to the next.
    w.bar.resize(1000, w.bar.sizeHint().height());
    w.bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.bar));
    SimulationRunner runner;
    RunStatus status({&w.bar, w.progress, w.elapsed, w.shots, w.stop, w.runs}, runner);

    // Feeds RunStatus a made-up report without any request running. The layout is activated and
    // pending events are processed before the geometry is read, because a longer text takes effect
    // on the layout only later.
    const auto show = [&](std::uint64_t shotCount, std::int64_t ms) {
        status.showProgress({.battlesDone = 3,
                             .battles = 1000,
                             .shots = shotCount,
                             .round = 0,
                             .elapsedMs = ms,
                             .precision = std::nullopt});
        w.bar.layout()->activate();
        QCoreApplication::processEvents();
        return w.progress->geometry();
    };
    const QRect first = show(7, 1'000);
    // An empty rectangle would equal the next empty one and let the comparisons below pass without
    // a laid-out bar.
    QVERIFY(first.isValid());
    QCOMPARE(show(48'000, 12'000), first);
    QCOMPARE(show(912'345'678, 65'000), first);
    // 3 × 3,600,000 + 5,000 ms is three hours and five seconds, expected below as 3:00:05. Below
    // an hour the text has no hours part.
    QCOMPARE(show(123'456'789'012'345, 3 * 3'600'000 + 5'000), first);
    QVERIFY2(w.shots->text().startsWith(QStringLiteral("Выстрелов: 123")) &&
                 w.shots->text().endsWith(QStringLiteral("345")),
             qPrintable(w.shots->text()));
    QCOMPARE(w.elapsed->text(), QStringLiteral("3:00:05"));
}

// A saved number outside the range is moved to its nearer end, so 5,000,000 shows as 100,000 and
// −3 as 1. Text that is no number counts as nothing saved and gives 1.
void RunnerTest::runsAreKeptBetweenStarts_data() {
    QTest::addColumn<QVariant>("saved");
    QTest::addColumn<int>("commandLine");  // 0: none given
    QTest::addColumn<int>("shown");

    QTest::newRow("nothing saved") << QVariant() << 0 << 1;
    QTest::newRow("saved") << QVariant(250) << 0 << 250;
    QTest::newRow("the command line wins") << QVariant(250) << 7 << 7;
    QTest::newRow("saved above the range") << QVariant(5'000'000) << 0 << 100'000;
    QTest::newRow("saved below the range") << QVariant(-3) << 0 << 1;
    QTest::newRow("saved garbage") << QVariant(QStringLiteral("many")) << 0 << 1;
}

void RunnerTest::runsAreKeptBetweenStarts() {
    QFETCH(QVariant, saved);
    QFETCH(int, commandLine);
    QFETCH(int, shown);

    // Each row writes its own starting value, since the row before leaves 4321 under the key. An
    // invalid QVariant stands for no key at all, so the key is then removed.
    QSettings().setValue(RunStatus::kRunsKey, saved);
    if (!saved.isValid()) {
        QSettings().remove(RunStatus::kRunsKey);
    }
    QStatusBar bar;
    auto* runs = new QSpinBox(&bar);
    SimulationRunner runner;
    RunStatus status({&bar, new QProgressBar(&bar), new QLabel(&bar), new QLabel(&bar),
                      new QPushButton(&bar), runs},
                     runner);
    status.restoreRuns(commandLine ? std::optional<int>(commandLine) : std::nullopt);
    QCOMPARE(runs->value(), shown);
    QCOMPARE(runs->minimum(), 1);
    QCOMPARE(runs->maximum(), 100'000);
    // Restoring saves nothing: a command-line number is for one start only.
    QCOMPARE(QSettings().value(RunStatus::kRunsKey), saved);

    // A change is saved at once, for the next start.
    runs->setValue(4321);
    QCOMPARE(QSettings().value(RunStatus::kRunsKey).toInt(), 4321);
}

// Running out of memory has a message of its own for the user, while the text of any other
// standard exception is passed on as it is.
void RunnerTest::failureOfAJobIsReported_data() {
    QTest::addColumn<std::function<void()>>("fail");
    QTest::addColumn<QString>("message");
    QTest::newRow("memory exhausted") << std::function<void()>([] { throw std::bad_alloc(); })
                                      << QStringLiteral("Не хватило памяти для расчёта боя.");
    QTest::newRow("any other failure")
        << std::function<void()>([] { throw std::length_error("too many units on one side"); })
        << QStringLiteral("too many units on one side");
}

void RunnerTest::failureOfAJobIsReported() {
    QFETCH(std::function<void()>, fail);
    QFETCH(QString, message);
    ScriptedRunner runner;
    QSignalSpy failed(&runner, &BackgroundRunner::failed);
    QSignalSpy idle(&runner, &BackgroundRunner::idle);
    // The function is captured by copy, as it is called on the job's thread.
    runner.start([fail](const BatchControl&) { fail(); });
    // Still true however quickly the work throws, because the end of a job reaches this thread
    // through its event loop. The wait below needs that as well: it sees only an idle emitted
    // after it has begun.
    QVERIFY(runner.running());
    QVERIFY(idle.wait(60000));
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.first().first().toString(), message);
    QCOMPARE(runner.finishedJobs, 0);
    QVERIFY(!runner.running());
}

// A job started by a slot of the one before, as a new request can be, runs and is handed over.
void RunnerTest::jobStartedWhenIdleRuns() {
    ScriptedRunner runner;
    QSignalSpy idle(&runner, &BackgroundRunner::idle);
    // The slot runs inside the emission of idle, so the runner has to be ready for a new job by
    // then. After the first job finishedJobs is 1 and a second one starts; after that one it is 2,
    // and the chain ends.
    connect(&runner, &BackgroundRunner::idle, &runner, [&runner] {
        if (runner.finishedJobs == 1)
            runner.start([](const BatchControl&) {});
    });
    runner.start([](const BatchControl&) {});
    QVERIFY(waitFor([&] { return idle.count() == 2; }, 60000));
    QCOMPARE(runner.finishedJobs, 2);
    QVERIFY(!runner.running());
}

QTEST_MAIN(RunnerTest)
#include "runner_test.moc"
