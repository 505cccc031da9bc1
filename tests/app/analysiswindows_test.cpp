#include <QAbstractSeries>
#include <QAreaSeries>
#include <QChart>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineSeries>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QToolTip>

#include <memory>

#include "app/analysiscontrols.h"
#include "app/analysisrunner.h"
#include "app/gridwindow.h"
#include "app/grouping.h"
#include "app/sweepwindow.h"
#include "simbridge/page_query.h"

using namespace tavrel;

Q_DECLARE_METATYPE(tavrel::BattleSetup)
Q_DECLARE_METATYPE(std::shared_ptr<const tavrel::Sweep>)

namespace {

BattleSetup setupOf(const char* query) {
    return setupFromAddress(query);
}

// An even battle whose outcome moves with the counts and the levels of either side.
constexpr const char* kEven = "sim=1&I=25&SH=4&I2=25&SH2=4&RB2=1&attack2=1&shield2=1";

// Battles long enough to stop a sweep of them halfway.
constexpr const char* kLong = "sim=1&I=3000&SH=300&I2=3000&LP2=30";

// Waits for the runner to go idle, as the windows see it.
bool waitIdle(AnalysisRunner& runner, int ms = 120000) {
    return QTest::qWaitFor([&] { return !runner.running(); }, ms);
}

}  // namespace

// The sweep's and the grid's windows over their runner: what the player types, what is fought,
// and what is shown of it.
class AnalysisWindowsTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        qRegisterMetaType<BattleSetup>();
        qRegisterMetaType<std::shared_ptr<const Sweep>>();
    }

    // The range brackets the key's value on the page; the attacker's first unit type comes first.
    void sweepRangeBracketsTheValue() {
        AnalysisRunner runner;
        SweepWindow window(runner, QStringLiteral(","));
        window.setBase(setupOf("sim=1&SH=40&I=1000&RB2=10&shield2=4"));
        QCOMPARE(window.range().key.name, std::string("SH"));
        QCOMPARE(window.fromBox->value(), 0);
        QCOMPARE(window.toBox->value(), 80);
        QCOMPARE(window.stepBox->value(), 4);
        window.chooseKey("shield2");
        QCOMPARE(window.keyBox->currentText(), QStringLiteral("Щиты защитника"));
        QCOMPARE(window.fromBox->value(), 0);
        QCOMPARE(window.toBox->value(), 9);
        // Too many points: nothing to start, and the label says why.
        window.stepBox->setValue(1);
        window.toBox->setValue(250);
        QVERIFY(!window.fightBar->startButton->isEnabled());
        QVERIFY(window.pointsLabel->text().contains(QStringLiteral("251")));
        window.toBox->setValue(199);
        QVERIFY(window.fightBar->startButton->isEnabled());
    }

    // A sweep fought in the background: the chart's bands, lines and losses, the table, the
    // figures of a point, and its set-up opened on a double click.
    void sweepShowsEveryPoint() {
        AnalysisRunner runner;
        SweepWindow window(runner, QStringLiteral(","));
        window.setBase(setupOf(kEven));
        window.chooseKey("I2");
        window.fromBox->setValue(15);
        window.toBox->setValue(35);
        window.stepBox->setValue(10);
        window.fightBar->runsBox->setValue(60);
        QSignalSpy ready(&runner, &AnalysisRunner::sweepReady);
        window.fightBar->startButton->click();
        QVERIFY(runner.running());
        QVERIFY(waitIdle(runner));
        QCOMPARE(ready.count(), 1);
        const Sweep* sweep = window.sweep();
        QVERIFY(sweep);
        QCOMPARE(sweep->points.size(), std::size_t{3});
        QVERIFY(window.fightBar->progressBar->isHidden());

        // Three bands, three shares and two sides' losses.
        int bands = 0, lines = 0;
        for (QAbstractSeries* series : window.chart->series()) {
            bands += series->type() == QAbstractSeries::SeriesTypeArea;
            lines += series->type() == QAbstractSeries::SeriesTypeLine;
        }
        QCOMPARE(bands, 3);
        QCOMPARE(lines, 5);
        QCOMPARE(window.chart->axes().size(), 3);
        const auto* band = qobject_cast<QAreaSeries*>(window.chart->series().front());
        QVERIFY(band);
        const Share wins = wilsonShare(sweep->points[1].tally.attackerWins, 60);
        QCOMPARE(band->upperSeries()->at(1), QPointF(25, wins.high));
        QCOMPARE(band->lowerSeries()->at(1), QPointF(25, wins.low));

        QCOMPARE(window.table->rowCount(), 3);
        QCOMPARE(window.table->item(1, 0)->text(), QStringLiteral("25"));
        QVERIFY(window.table->item(1, 2)->text().startsWith(
            groupDecimal(wins.percent, 1, QStringLiteral(",")) + QStringLiteral(" %")));
        const QString figures = window.pointText(1);
        QVERIFY(figures.contains(QStringLiteral("начальное число %1").arg(sweep->points[1].seed)));
        QVERIFY(figures.contains(QStringLiteral("Потери защитника")));

        QSignalSpy opened(&window, &SweepWindow::openSetup);
        emit window.table->cellDoubleClicked(2, 0);
        QCOMPARE(opened.count(), 1);
        QCOMPARE(setupQuery(opened.front().front().value<BattleSetup>()),
                 setupQuery(sweep->points[2].setup));

        // On the chart, every line answers for the point nearest the cursor: its figures on
        // hovering, its set-up on a click.
        for (QAbstractSeries* series : window.chart->series()) {
            auto* line = qobject_cast<QLineSeries*>(series);
            if (!line)
                continue;
            emit line->hovered(QPointF(22, 0), true);
            QVERIFY(QToolTip::isVisible());
            QCOMPARE(QToolTip::text(), window.pointText(1));
            emit line->hovered(QPointF(22, 0), false);
            QTRY_VERIFY(!QToolTip::isVisible());
            opened.clear();
            emit line->clicked(QPointF(31, 0));
            QCOMPARE(opened.count(), 1);
            QCOMPARE(setupQuery(opened.front().front().value<BattleSetup>()),
                     setupQuery(sweep->points[2].setup));
        }
    }

    // A new sweep replaces one that runs; «Прервать» ends one with nothing shown.
    void newSweepReplacesTheRunningOne() {
        AnalysisRunner runner;
        SweepWindow window(runner, QStringLiteral("."));
        window.setBase(setupOf(kLong));
        window.chooseKey("I");
        window.fromBox->setValue(1000);
        window.toBox->setValue(3000);
        window.stepBox->setValue(1000);
        window.fightBar->runsBox->setValue(100000);
        QSignalSpy ready(&runner, &AnalysisRunner::sweepReady);
        window.fightBar->startButton->click();
        QVERIFY(!window.fightBar->stopButton->isHidden());
        window.setBase(setupOf(kEven));
        window.chooseKey("SH");
        window.fromBox->setValue(0);
        window.toBox->setValue(2);
        window.stepBox->setValue(1);
        window.fightBar->runsBox->setValue(20);
        window.fightBar->startButton->click();
        QVERIFY(waitIdle(runner));
        QCOMPARE(ready.count(), 1);
        QCOMPARE(window.sweep()->range.key.name, std::string("SH"));
        QCOMPARE(window.sweep()->points.size(), std::size_t{3});

        QSignalSpy stopped(&runner, &BackgroundRunner::stopped);
        window.setBase(setupOf(kLong));
        window.chooseKey("I");
        window.fightBar->runsBox->setValue(100000);
        window.fightBar->startButton->click();
        window.fightBar->stopButton->click();
        QVERIFY(waitIdle(runner));
        QCOMPARE(stopped.count(), 1);
        QCOMPARE(ready.count(), 1);
        QCOMPARE(window.fightBar->statusLabel->text(), QStringLiteral("Расчёт прерван"));
        QCOMPARE(window.sweep()->range.key.name, std::string("SH"));
    }

    // Points to a precision: each point's battles are those its precision needed.
    void sweepToAPrecision() {
        AnalysisRunner runner;
        SweepWindow window(runner, QStringLiteral("."));
        window.setBase(setupOf("sim=1&SH=5"));
        window.chooseKey("SH");
        window.fromBox->setValue(1);
        window.toBox->setValue(2);
        window.stepBox->setValue(1);
        window.fightBar->precisionCheck->setChecked(true);
        QVERIFY(!window.fightBar->runsBox->isEnabled());
        window.fightBar->precisionBox->setValue(1);
        window.fightBar->startButton->click();
        QVERIFY(waitIdle(runner));
        QVERIFY(window.sweep());
        // Every battle won: within ±1 point after 200 battles.
        for (const FoughtRequest& point : window.sweep()->points)
            QCOMPARE(point.tally.runs, std::int64_t{200});
        QCOMPARE(window.table->item(0, 1)->text(), QStringLiteral("200"));
    }

    // The grid's defaults: the defender's weapons against his shields, 3 each way, not below 0;
    // the attacker's when asked.
    void gridDefaultsAroundThePage() {
        AnalysisRunner runner;
        GridWindow window(runner, QStringLiteral(","));
        window.setBase(setupOf("sim=1&I=10&attack2=10&shield2=1&attack=5&shield=6"));
        auto r = window.ranges();
        QCOMPARE(r[0].key.name, std::string("attack2"));
        QCOMPARE(r[0].from, 7);
        QCOMPARE(r[0].to, 13);
        QCOMPARE(r[1].key.name, std::string("shield2"));
        QCOMPARE(r[1].from, 0);
        QCOMPARE(r[1].to, 4);
        window.sideBox->setCurrentIndex(window.sideBox->findData(1));
        r = window.ranges();
        QCOMPARE(r[0].key.name, std::string("attack"));
        QCOMPARE(r[1].key.name, std::string("shield"));
        QCOMPARE(r[1].from, 3);
        QCOMPARE(window.keyBoxes[1]->currentText(), QStringLiteral("Щиты атакующего"));
        // Another level brackets its own value.
        window.keyBoxes[1]->setCurrentIndex(
            window.keyBoxes[1]->findText(QStringLiteral("Броня атакующего")));
        QCOMPARE(window.ranges()[1].key.name, std::string("br"));
        QCOMPARE(window.fromBoxes[1]->value(), 0);
        QCOMPARE(window.toBoxes[1]->value(), 3);
    }

    // A grid fought in the background: a cell per pair, coloured by the share, the worst and the
    // best named, and a cell's set-up opened on a double click.
    void gridShowsEveryCell() {
        AnalysisRunner runner;
        GridWindow window(runner, QStringLiteral(","));
        window.setBase(setupOf(kEven));
        window.fromBoxes[0]->setValue(0);
        window.toBoxes[0]->setValue(2);
        window.fromBoxes[1]->setValue(0);
        window.toBoxes[1]->setValue(1);
        window.fightBar->runsBox->setValue(80);
        window.fightBar->startButton->click();
        QVERIFY(waitIdle(runner));
        const Grid* grid = window.grid();
        QVERIFY(grid);
        QCOMPARE(window.table->rowCount(), 3);
        QCOMPARE(window.table->columnCount(), 2);
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 2; ++c) {
                const FoughtRequest& cell =
                    grid->cells[static_cast<std::size_t>(r) * 2 + static_cast<std::size_t>(c)];
                QCOMPARE(cell.setup.tech.defender.attack, r);
                QCOMPARE(cell.setup.tech.defender.shield, c);
                const Share s = wilsonShare(cell.tally.attackerWins, cell.tally.runs);
                const QTableWidgetItem* item = window.table->item(r, c);
                QCOMPARE(item->background().color(), shareColour(s.percent));
                QVERIFY(item->toolTip().contains(QString::number(cell.seed)));
                QVERIFY(item->toolTip().contains(groupDecimal(s.low, 1, QStringLiteral(","))));
            }
        }
        const auto share = [&](std::size_t i) {
            return wilsonShare(grid->cells[i].tally.attackerWins, grid->cells[i].tally.runs)
                .percent;
        };
        // From red for no wins through yellow to green for all.
        QCOMPARE(shareColour(0).hue(), 0);
        QCOMPARE(shareColour(50).hue(), 60);
        QCOMPARE(shareColour(100).hue(), 120);
        QVERIFY(share(grid->worst) < share(grid->best));
        QVERIFY(window.worstLabel->text().contains(
            groupDecimal(share(grid->worst), 1, QStringLiteral(","))));
        QVERIFY(window.bestLabel->text().startsWith(
            QStringLiteral("Лучшая для атакующего: Оружие защитника")));
        QSignalSpy opened(&window, &GridWindow::openSetup);
        emit window.table->cellDoubleClicked(2, 1);
        QCOMPARE(setupQuery(opened.front().front().value<BattleSetup>()),
                 setupQuery(grid->cells[5].setup));
    }

    void gridRefusesTooManyValues() {
        AnalysisRunner runner;
        GridWindow window(runner, QStringLiteral(","));
        window.setBase(setupOf(kEven));
        window.toBoxes[0]->setValue(40);
        window.fightBar->startButton->click();
        QVERIFY(!runner.running());
        QVERIFY(window.fightBar->statusLabel->text().contains(QStringLiteral("от 1 до 21")));
    }

    // Both windows fit a 1366 x 768 screen.
    void windowsFitALaptop() {
        AnalysisRunner runner;
        SweepWindow sweep(runner, QStringLiteral(","));
        GridWindow grid(runner, QStringLiteral(","));
        for (QWidget* w : std::initializer_list<QWidget*>{&sweep, &grid}) {
            QVERIFY2(w->minimumSizeHint().width() <= 1366, qPrintable(w->objectName()));
            QVERIFY2(w->minimumSizeHint().height() <= 700, qPrintable(w->objectName()));
            QVERIFY(w->width() <= 1366 && w->height() <= 700);
        }
    }
};

QTEST_MAIN(AnalysisWindowsTest)
#include "analysiswindows_test.moc"
