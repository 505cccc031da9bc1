#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QFontMetrics>
#include <QLabel>
#include <QTableWidget>
#include <QTest>
#include <QToolTip>

#include <array>
#include <numeric>

#include "app/statisticspanel.h"
#include "simbridge/page_query.h"
#include "simbridge/plain_text.h"
#include "tests/support/grouped.h"

using namespace Qt::StringLiterals;
using namespace tavrel;
using fixtures::grouped;

Q_DECLARE_METATYPE(tavrel::BattleStatistics)

namespace {

// Bar values of the chart's one series.
QList<qreal> bars(const QChart* chart) {
    const auto series = chart->series();
    if (series.size() != 1) {
        return {};
    }
    const auto* bars = qobject_cast<QBarSeries*>(series.first());
    if (!bars || bars->count() != 1) {
        return {};
    }
    QList<qreal> values;
    for (int i = 0; i < bars->barSets().first()->count(); ++i) {
        values << bars->barSets().first()->at(i);
    }
    return values;
}

QCategoryAxis* axisAt(const QChart* chart, Qt::Alignment side) {
    const auto axes = chart->axes(side == Qt::AlignLeft ? Qt::Vertical : Qt::Horizontal);
    return axes.size() == 1 ? qobject_cast<QCategoryAxis*>(axes.first()) : nullptr;
}

// A grouped label read back as its number.
qint64 valueOf(const QString& label) {
    bool ok = false;
    const qint64 v = QString(label).remove(QChar(0x00A0)).toLongLong(&ok);
    return ok ? v : -1;
}

QBarSet* barSet(const QChart* chart) {
    const auto* bars = qobject_cast<QBarSeries*>(chart->series().value(0));
    return bars && bars->count() == 1 ? bars->barSets().first() : nullptr;
}

QString cell(const QTableWidget* table, int row, int column) {
    const QTableWidgetItem* item = table->item(row, column);
    return item ? item->text() : QStringLiteral("<none>");
}

QString rowCaption(const QTableWidget* table, int row) {
    const QTableWidgetItem* item = table->verticalHeaderItem(row);
    return item ? item->text() : QStringLiteral("<none>");
}

QString columnCaption(const QTableWidget* table, int column) {
    const QTableWidgetItem* item = table->horizontalHeaderItem(column);
    return item ? item->text() : QStringLiteral("<none>");
}

// 1200 of type 13 against one of type 1, in three battles that lose 0, 617 and 1200 of them.
tavrel::BattleStatistics threeBattles() {
    tavrel::BattleSample sample(tavrel::setupFromAddress("sim=1&KLS=1200&SH2=1"), 3);
    const std::array<std::int32_t, 3> left{1200, 583, 0};
    const std::array<std::int32_t, 3> rounds{1, 6, 10};
    for (int b = 0; b < 3; ++b) {
        tavrel::ShipCounts attackerLeft{}, defenderLeft{};
        attackerLeft[13] = left[static_cast<std::size_t>(b)];
        sample.record(b, rounds[static_cast<std::size_t>(b)],
                      b == 0   ? 1
                      : b == 1 ? 0
                               : -1,
                      attackerLeft, defenderLeft);
    }
    return tavrel::summarize(sample, 987654321);
}

// 1200 of type 13 against one of type 1, in 21 battles that lose 0, 60, 120, ... 1200 of them
// (more different losses than the histogram has bins) in 1, 2, ... 10, 1, 2, ... rounds.
tavrel::BattleStatistics spreadBattles() {
    constexpr int kBattles = 21;
    tavrel::BattleSample sample(tavrel::setupFromAddress("sim=1&KLS=1200&SH2=1"), kBattles);
    for (int b = 0; b < kBattles; ++b) {
        tavrel::ShipCounts left1{}, left2{};
        left1[13] = 1200 - 60 * b;
        sample.record(b, 1 + b % 10, 1, left1, left2);
    }
    return tavrel::summarize(sample, 1);
}

// battles of five shuttles a side, all over in round 1; the first wins of them the attacker's,
// the rest the defender's.
tavrel::BattleStatistics battlesWon(int battles, int wins) {
    tavrel::BattleSample sample(tavrel::setupFromAddress("sim=1&SH=5&SH2=5"), battles);
    for (int b = 0; b < battles; ++b) {
        tavrel::ShipCounts attackerLeft{}, defenderLeft{};
        (b < wins ? attackerLeft : defenderLeft)[1] = 5;
        sample.record(b, 1, b < wins ? 1 : -1, attackerLeft, defenderLeft);
    }
    return tavrel::summarize(sample, 1);
}

}  // namespace

// The statistics panel shows what the statistics say, grouped and labelled.
class StatisticsPanelTest : public QObject {
    Q_OBJECT

  private slots:
    void showsEveryPart();
    void aNewBatchReplacesTheOldFigures();
    void outcomesUseThePageWords();
    void defenderLossesSayWhatTheyLeaveOut_data();
    void defenderLossesSayWhatTheyLeaveOut();
    void followsThePageResults();
    void sharesNearTheEnds_data();
    void sharesNearTheEnds();
    void countAxisTicks_data();
    void countAxisTicks();
    void lossAxisLabelsSitAtTheirValuesAndFit();
    void barTooltipsGiveTheBins();
    void lossBarsOfOneStep_data();
    void lossBarsOfOneStep();
};

void StatisticsPanelTest::showsEveryPart() {
    StatisticsPanel panel(QStringLiteral(","));
    panel.showStatistics(threeBattles());

    QCOMPARE(panel.battlesLabel()->text(), QStringLiteral("Боёв: 3"));
    QCOMPARE(panel.seedLabel()->text(), QStringLiteral("Начальное число: 987654321"));

    QCOMPARE(panel.outcomeTable()->rowCount(), 3);
    QCOMPARE(rowCaption(panel.outcomeTable(), 0), QStringLiteral("Победа атакующего"));
    QCOMPARE(cell(panel.outcomeTable(), 0, 0), QStringLiteral("33,3 %"));
    // Wilson bounds of 1 in 3: 6.149 ... 79.234 per cent.
    QCOMPARE(cell(panel.outcomeTable(), 0, 1), QStringLiteral("6,1 … 79,2 %"));
    QCOMPARE(rowCaption(panel.outcomeTable(), 2), QStringLiteral("Ничья"));

    // The named battles by number, the first with no loss, the third with the most.
    QCOMPARE(panel.bestLabel()->text(), QStringLiteral("Лучший для атакующего: бой №1 (потери 0)"));
    QCOMPARE(panel.worstLabel()->text(),
             grouped(QStringLiteral("Худший для атакующего: бой №3 (потери 10 800 000 000)")));
    QCOMPARE(
        panel.medianLabel()->text(),
        grouped(QStringLiteral("У медианы потерь атакующего: бой №2 (медиана 5 553 000 000)")));

    QCOMPARE(panel.roundsLabel()->text(), QStringLiteral("Раундов в среднем: 5,67"));
    QCOMPARE(bars(panel.roundsChart()), (QList<qreal>{1, 0, 0, 0, 0, 1, 0, 0, 0, 1}));

    // The attacker's losses in both resources: 0, 617 x 9000000 and 1200 x 9000000.
    // A row per side and measure, a column per resource; both resources in the third.
    QCOMPARE(panel.lossTable()->rowCount(), 14);
    QCOMPARE(rowCaption(panel.lossTable(), 0), QStringLiteral("Атк: среднее"));
    QCOMPARE(cell(panel.lossTable(), 0, 2), grouped(QStringLiteral("5 451 000 000")));
    QCOMPARE(rowCaption(panel.lossTable(), 3), QStringLiteral("Атк: 50 %"));
    QCOMPARE(cell(panel.lossTable(), 3, 2), grouped(QStringLiteral("5 553 000 000")));
    QCOMPARE(rowCaption(panel.lossTable(), 5), QStringLiteral("Атк: мин."));
    QCOMPARE(cell(panel.lossTable(), 5, 2), QStringLiteral("0"));
    QCOMPARE(cell(panel.lossTable(), 6, 2), grouped(QStringLiteral("10 800 000 000")));
    // The first resource alone: 5 000 000 a unit.
    QCOMPARE(cell(panel.lossTable(), 6, 0), grouped(QStringLiteral("6 000 000 000")));
    // The defender lost its one shuttle (2000 + 2000) in every battle: no spread.
    QCOMPARE(rowCaption(panel.lossTable(), 7), QStringLiteral("Обр: среднее"));
    QCOMPARE(cell(panel.lossTable(), 7, 2), grouped(QStringLiteral("4 000")));
    QCOMPARE(cell(panel.lossTable(), 8, 2), QStringLiteral("0"));
    // In the page's words: its resources, and no abbreviation it does not use.
    QCOMPARE(columnCaption(panel.lossTable(), 0), QStringLiteral("Ресурс Т"));
    QCOMPARE(columnCaption(panel.lossTable(), 1), QStringLiteral("Ресурс К"));
    QCOMPARE(rowCaption(panel.lossTable(), 8), QStringLiteral("Обр: отклонение"));
    QCOMPARE(rowCaption(panel.debrisTable(), 0), QStringLiteral("Ресурс Т"));
    QCOMPARE(rowCaption(panel.debrisTable(), 1), QStringLiteral("Ресурс К"));
    // A defender of ships only: nothing left out of its losses, no note.
    QVERIFY(panel.lossNote()->isHidden());

    // Debris is 30 % of both sides' losses, the defender's shuttle (4000) included: at most
    // 3 240 001 200, which needs 162 001 collectors; 95 % of three battles is all three.
    QCOMPARE(rowCaption(panel.debrisTable(), 2), QStringLiteral("Всего"));
    QCOMPARE(cell(panel.debrisTable(), 2, 1),
             grouped(QStringLiteral("3 082 591 200")));  // 95th, interpolated
    QCOMPARE(panel.collectorsLabel()->text(),
             grouped(QStringLiteral("Коллекторов хватит в 95 % боёв: 162 001")));

    // Survivors of the types present: type 13 on the attacker's side, type 1 on the defender's.
    QCOMPARE(panel.survivorTable()->rowCount(), 2);
    QCOMPARE(rowCaption(panel.survivorTable(), 0), QStringLiteral("Атк: Колосс"));
    QCOMPARE(cell(panel.survivorTable(), 0, 0), QStringLiteral("594,3"));
    QCOMPARE(cell(panel.survivorTable(), 0, 3), grouped(QStringLiteral("1 200")));
    QCOMPARE(rowCaption(panel.survivorTable(), 1), QStringLiteral("Обр: Шатл"));
    QCOMPARE(columnCaption(panel.survivorTable(), 1), QStringLiteral("Отклонение"));
    // Each type's values in its tooltip.
    QCOMPARE(panel.survivorTable()->verticalHeaderItem(0)->toolTip(),
             QString::fromStdString(tavrel::unitDescription(13)));
    QCOMPARE(panel.survivorTable()->verticalHeaderItem(1)->toolTip(),
             QString::fromStdString(tavrel::unitDescription(1)));

    // Every battle is in one bin of the loss histogram, the least in the first, the most in the
    // last.
    const QList<qreal> histogram = bars(panel.lossChart());
    QVERIFY(histogram.size() > 1 && histogram.size() <= 20);
    QCOMPARE(histogram.first(), 1.0);
    QCOMPARE(histogram.last(), 1.0);
    QCOMPARE(std::accumulate(histogram.begin(), histogram.end(), 0.0), 3.0);
}

// Battles of the defender's set-up against 100 fighters, the defender keeping as many of each of
// its types as kept gives, in every battle.
tavrel::BattleStatistics defenderKeeping(const char* defender, const QList<QPair<int, int>>& kept) {
    tavrel::BattleSample sample(tavrel::setupFromAddress(std::string("sim=1&I=100&") + defender),
                                2);
    for (int b = 0; b < 2; ++b) {
        tavrel::ShipCounts left1{}, left2{};
        left1[3] = 100;
        for (const auto& [type, count] : kept)
            left2[static_cast<std::size_t>(type)] = count;
        sample.record(b, 2, 0, left1, left2);
    }
    return tavrel::summarize(sample, 1);
}

void StatisticsPanelTest::defenderLossesSayWhatTheyLeaveOut_data() {
    QTest::addColumn<tavrel::BattleStatistics>("statistics");
    QTest::addColumn<int>("lossRows");
    QTest::addColumn<QString>("note");

    const QString cost = QStringLiteral(
        "оборона и купола ничего не стоят, их потери здесь не "
        "считаются");
    // 200 defences lost of 300, worth nothing: no defender rows, and the note says why.
    QTest::newRow("defences lost only")
        << defenderKeeping("RB2=300&MK2=1", {{16, 100}, {22, 1}}) << 7
        << QStringLiteral("Защитник не потерял ничего ценного: ") + cost + u'.';
    QTest::newRow("nothing lost") << defenderKeeping("SH2=5", {{1, 5}}) << 7
                                  << QStringLiteral("Защитник ничего не потерял.");
    // Ships lost beside the defences: its rows, and what they leave out.
    QTest::newRow("ships and defences lost")
        << defenderKeeping("RB2=300&SH2=5", {{16, 100}, {1, 2}}) << 14
        << QStringLiteral("Оборона и купола ничего не стоят, их потери здесь не считаются.");
}

void StatisticsPanelTest::defenderLossesSayWhatTheyLeaveOut() {
    QFETCH(tavrel::BattleStatistics, statistics);
    QFETCH(int, lossRows);
    QFETCH(QString, note);
    StatisticsPanel panel(QStringLiteral(","));
    panel.showStatistics(threeBattles());
    panel.showStatistics(statistics);
    QCOMPARE(panel.lossTable()->rowCount(), lossRows);
    for (int r = 0; r < lossRows; ++r)
        QVERIFY2(rowCaption(panel.lossTable(), r).startsWith(r < 7 ? u"Атк: "_s : u"Обр: "_s),
                 qPrintable(rowCaption(panel.lossTable(), r)));
    if (lossRows > 7)
        QVERIFY2(panel.lossTable()->verticalHeaderItem(7)->toolTip().contains(
                     u"оборона и купола ничего не стоят"_s),
                 qPrintable(panel.lossTable()->verticalHeaderItem(7)->toolTip()));
    QVERIFY(!panel.lossNote()->isHidden());
    QCOMPARE(panel.lossNote()->text(), note);
}

// The figures follow the page's results: grey under «устарело» while those are, gone while
// those are, back when those come back; figures forgotten with the page stay away.
void StatisticsPanelTest::followsThePageResults() {
    StatisticsPanel panel(QStringLiteral(","));
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    const auto figures = panel.findChild<QWidget*>(u"statisticsFigures"_s);
    const auto staleNote = panel.findChild<QLabel*>(u"staleNote"_s);
    const auto emptyNote = panel.findChild<QLabel*>(u"emptyNote"_s);
    QVERIFY(figures && staleNote && emptyNote);
    QCOMPARE(staleNote->text(), u"устарело"_s);
    const auto shows = [&](bool shown, bool stale) {
        return panel.hasStatistics() == shown && figures->isVisible() == shown &&
               emptyNote->isVisible() == !shown && panel.isStale() == stale &&
               staleNote->isVisible() == stale && figures->isEnabled() == !stale &&
               (panel.roundsChart()->opacity() < 1) == stale &&
               (panel.lossChart()->opacity() < 1) == stale;
    };
    // Nothing to follow before the first figures.
    QVERIFY(shows(false, false));
    panel.followPage(PageResults::Fresh);
    QVERIFY(shows(false, false));

    panel.showStatistics(threeBattles());
    QVERIFY(shows(true, false));
    panel.followPage(PageResults::Stale);
    QVERIFY(shows(true, true));
    // The figures that come next are fresh.
    panel.showStatistics(threeBattles());
    QVERIFY(shows(true, false));
    panel.followPage(PageResults::Stale);
    panel.followPage(PageResults::None);
    QVERIFY(shows(false, false));
    // The page's statements may come after «Очистить»: the figures with them.
    panel.followPage(PageResults::Fresh);
    QVERIFY(shows(true, false));

    panel.forgetStatistics();
    QVERIFY(shows(false, false));
    panel.followPage(PageResults::Stale);
    QVERIFY(shows(false, false));
}

void StatisticsPanelTest::aNewBatchReplacesTheOldFigures() {
    StatisticsPanel panel(QStringLiteral("."));
    panel.showStatistics(threeBattles());
    tavrel::BattleSample one(tavrel::setupFromAddress("sim=1&SH=5"), 1);
    tavrel::ShipCounts attackerLeft{}, defenderLeft{};
    attackerLeft[1] = 5;
    one.record(0, 1, 1, attackerLeft, defenderLeft);
    panel.showStatistics(tavrel::summarize(one, 4));

    QCOMPARE(panel.battlesLabel()->text(), QStringLiteral("Боёв: 1"));
    QCOMPARE(panel.survivorTable()->rowCount(), 1);
    QCOMPARE(rowCaption(panel.survivorTable(), 0), QStringLiteral("Атк: Шатл"));
    QCOMPARE(bars(panel.lossChart()), QList<qreal>{1});
    QCOMPARE(bars(panel.roundsChart()).first(), 1.0);
    QCOMPARE(cell(panel.outcomeTable(), 0, 1), QStringLiteral("20.7 … 100 %"));
}

void StatisticsPanelTest::outcomesUseThePageWords() {
    StatisticsPanel panel(QStringLiteral(","));
    panel.showStatistics(threeBattles());
    QCOMPARE(rowCaption(panel.outcomeTable(), 0), QStringLiteral("Победа атакующего"));
    QCOMPARE(rowCaption(panel.outcomeTable(), 1), QStringLiteral("Победа защитника"));
    QCOMPARE(rowCaption(panel.outcomeTable(), 2), QStringLiteral("Ничья"));
}

// A share or bound strictly between 0 and 100 % never reads as an end; exact ends and figures
// away from them keep one decimal at most.
void StatisticsPanelTest::sharesNearTheEnds_data() {
    QTest::addColumn<int>("battles");
    QTest::addColumn<int>("wins");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("share");
    QTest::addColumn<QString>("interval");
    QTest::addColumn<QString>("defenderInterval");

    // Wilson bounds: all of 100 000 won gives 99.99616 ... 100; none won 0 ... 0.00384.
    QTest::newRow("all of 100 000") << 100000 << 100000 << ","
                                    << "100 %"
                                    << "99,996 … 100 %"
                                    << "0 … 0,004 %";
    QTest::newRow("none of 100 000") << 100000 << 0 << ","
                                     << "0 %"
                                     << "0 … 0,004 %"
                                     << "99,996 … 100 %";
    // One in 100 000: 0.00018 ... 0.00566; both bounds at the decimals the lower one needs.
    QTest::newRow("one of 100 000") << 100000 << 1 << ","
                                    << "0,001 %"
                                    << "0,0002 … 0,0057 %"
                                    << "99,9943 … 99,9998 %";
    QTest::newRow("two of 100 000, point") << 100000 << 2 << "."
                                           << "0.002 %"
                                           << "0.001 … 0.007 %"
                                           << "99.993 … 99.999 %";
    QTest::newRow("all but one of 100 000") << 100000 << 99999 << ","
                                            << "99,999 %"
                                            << "99,9943 … 99,9998 %"
                                            << "0,0002 … 0,0057 %";
    QTest::newRow("all of 1 000") << 1000 << 1000 << ","
                                  << "100 %"
                                  << "99,6 … 100 %"
                                  << "0 … 0,4 %";
    QTest::newRow("half of 100 000") << 100000 << 50000 << ","
                                     << "50 %"
                                     << "49,7 … 50,3 %"
                                     << "49,7 … 50,3 %";
}

void StatisticsPanelTest::sharesNearTheEnds() {
    QFETCH(int, battles);
    QFETCH(int, wins);
    QFETCH(QString, separator);
    StatisticsPanel panel(separator);
    panel.showStatistics(battlesWon(battles, wins));
    QTEST(cell(panel.outcomeTable(), 0, 0), "share");
    QTEST(cell(panel.outcomeTable(), 0, 1), "interval");
    QTEST(cell(panel.outcomeTable(), 1, 1), "defenderInterval");
}

// The battles all end in round 1, so the rounds chart's tallest bar is the number of battles.
void StatisticsPanelTest::countAxisTicks_data() {
    QTest::addColumn<int>("battles");
    QTest::addColumn<QStringList>("ticks");

    QTest::newRow("1") << 1 << QStringList{u"0"_s, u"1"_s};
    QTest::newRow("5") << 5 << QStringList{u"0"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s};
    QTest::newRow("7, the top above it")
        << 7 << QStringList{u"0"_s, u"2"_s, u"4"_s, u"6"_s, u"8"_s};
    QTest::newRow("10") << 10 << QStringList{u"0"_s, u"2"_s, u"4"_s, u"6"_s, u"8"_s, u"10"_s};
    QTest::newRow("100 000") << 100000 << QStringList{u"0"_s,      u"20 000"_s, u"40 000"_s,
                                                      u"60 000"_s, u"80 000"_s, u"100 000"_s};
}

void StatisticsPanelTest::countAxisTicks() {
    QFETCH(int, battles);
    QFETCH(QStringList, ticks);
    for (QString& tick : ticks)
        tick = grouped(tick);
    StatisticsPanel panel(QStringLiteral(","));
    panel.showStatistics(battlesWon(battles, battles));
    QCategoryAxis* y = axisAt(panel.roundsChart(), Qt::AlignLeft);
    QVERIFY(y);
    QCOMPARE(y->categoriesLabels(), ticks);
    QCOMPARE(y->labelsPosition(), QCategoryAxis::AxisLabelsPositionOnValue);
    for (const QString& tick : ticks) {
        QCOMPARE(y->endValue(tick), static_cast<qreal>(valueOf(tick)));
    }
    QCOMPARE(y->min(), 0.0);
    QCOMPARE(y->max(), static_cast<qreal>(valueOf(ticks.last())));
    QCOMPARE(bars(panel.roundsChart()).first(), static_cast<qreal>(battles));
}

// Twenty bins of 61 losses of 9 000 000 each: the labels are round losses where those losses
// fall, and there is room for each between its neighbours in the drawn chart.
void StatisticsPanelTest::lossAxisLabelsSitAtTheirValuesAndFit() {
    StatisticsPanel panel(QStringLiteral(","));
    panel.resize(StatisticsPanel::kWidth, 900);
    panel.show();
    panel.showStatistics(spreadBattles());
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QCoreApplication::processEvents();

    constexpr qint64 kFrom = 0;
    constexpr qint64 kStep = 9000000;
    constexpr qint64 kWidth = 61 * kStep;
    QCategoryAxis* x = axisAt(panel.lossChart(), Qt::AlignBottom);
    QVERIFY(x);
    QCOMPARE(x->min(), -0.5);
    QCOMPARE(x->max(), 19.5);
    const QStringList labels = x->categoriesLabels();
    QVERIFY2(labels.size() >= 2, qPrintable(labels.join(QLatin1Char('|'))));
    QCOMPARE(labels.first(), QStringLiteral("0"));

    const qint64 step = valueOf(labels.value(1)) - valueOf(labels.value(0));
    qint64 power = 1;
    while (power * 10 <= step)
        power *= 10;
    QVERIFY2(step == power || step == 2 * power || step == 5 * power,
             qPrintable(labels.join(u'|')));

    const QFontMetrics metrics(x->labelsFont());
    const QRectF plot = panel.lossChart()->plotArea();
    const qreal pixelsPerBar = plot.width() / 20;
    QVERIFY(pixelsPerBar > 0);
    // The last label ends inside the chart, not cut off at its edge.
    const qreal lastCentre = plot.left() + (x->endValue(labels.last()) + 0.5) * pixelsPerBar;
    QVERIFY2(lastCentre + metrics.horizontalAdvance(labels.last()) / 2.0 <=
                 panel.lossChart()->size().width(),
             qPrintable(labels.join(u'|')));
    for (int i = 0; i < labels.size(); ++i) {
        const qint64 v = valueOf(labels[i]);
        QCOMPARE(x->endValue(labels[i]),
                 (static_cast<qreal>(v - kFrom) + kStep / 2.0) / kWidth - 0.5);
        QVERIFY(x->endValue(labels[i]) <= x->max());
        if (i > 0) {
            const qreal apart =
                (x->endValue(labels[i]) - x->endValue(labels[i - 1])) * pixelsPerBar;
            QVERIFY2(apart > (metrics.horizontalAdvance(labels[i]) +
                              metrics.horizontalAdvance(labels[i - 1])) /
                                 2.0,
                     qPrintable(labels.join(u'|')));
        }
    }
}

void StatisticsPanelTest::barTooltipsGiveTheBins() {
    StatisticsPanel panel(QStringLiteral(","));
    panel.show();
    panel.showStatistics(spreadBattles());
    QVERIFY(QTest::qWaitForWindowExposed(&panel));

    QBarSet* losses = barSet(panel.lossChart());
    QVERIFY(losses);
    emit losses->hovered(true, 0);
    QCOMPARE(QToolTip::text(), grouped(QStringLiteral("Потери 0 … 540 000 000\nбоёв: 2")));
    emit losses->hovered(true, 19);
    QCOMPARE(QToolTip::text(),
             grouped(QStringLiteral("Потери 10 431 000 000 … 10 971 000 000\nбоёв: 1")));
    emit losses->hovered(true, 1);
    QCOMPARE(QToolTip::text(),
             grouped(QStringLiteral("Потери 549 000 000 … 1 089 000 000\nбоёв: 1")));

    QBarSet* rounds = barSet(panel.roundsChart());
    QVERIFY(rounds);
    emit rounds->hovered(true, 5);
    QCOMPARE(QToolTip::text(), QStringLiteral("Раунд 6\nбоёв: 2"));
    emit rounds->hovered(false, 5);
    QTRY_COMPARE(QToolTip::text(), QString());
}

namespace {

// Battles of the set-up given, the attacker keeping as many of its one type as each asks.
tavrel::BattleStatistics keeping(const QString& address, int type, const QList<int>& kept) {
    tavrel::BattleSample sample(tavrel::setupFromAddress(address.toStdString()), kept.size());
    for (qsizetype b = 0; b < kept.size(); ++b) {
        tavrel::ShipCounts left1{}, left2{};
        left1[type] = kept[b];
        sample.record(b, 1, 1, left1, left2);
    }
    return tavrel::summarize(sample, 1);
}

}  // namespace

void StatisticsPanelTest::lossBarsOfOneStep_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("type");
    QTest::addColumn<QList<int>>("kept");
    QTest::addColumn<QList<qreal>>("counts");
    QTest::addColumn<QStringList>("labels");  // where all fit
    QTest::addColumn<QString>("firstTip");

    // 13 000 000 of type 1 (4000 a unit) lost in every battle: one bar, and its loss under it.
    QTest::newRow("one loss") << u"sim=1&SH=13000000"_s << 1 << QList<int>{0, 0, 0}
                              << QList<qreal>{3} << QStringList{u"52 000 000 000"_s}
                              << u"Потери 52 000 000 000\nбоёв: 3"_s;
    // One or two of type 13 lost: a bar for each, one unit (9 000 000) apart.
    QTest::newRow("two losses a unit apart")
        << u"sim=1&KLS=2"_s << 13 << QList<int>{1, 0, 1} << QList<qreal>{2, 1}
        << QStringList{u"9 000 000"_s, u"18 000 000"_s} << u"Потери 9 000 000\nбоёв: 2"_s;
    // Nine losses a unit of type 5 (27 000) apart: a bar for each, labels under as many as fit.
    QTest::newRow("nine losses") << u"sim=1&KORV=700"_s << 5
                                 << QList<int>{688, 687, 686, 685, 684, 683, 682, 681, 680}
                                 << QList<qreal>(9, 1) << QStringList{}
                                 << u"Потери 324 000\nбоёв: 1"_s;
}

// Where each bar holds one loss, the labels are those losses, under the middle of their bars,
// with room for each between its neighbours.
void StatisticsPanelTest::lossBarsOfOneStep() {
    QFETCH(QString, address);
    QFETCH(int, type);
    QFETCH(QList<int>, kept);
    QFETCH(QList<qreal>, counts);
    QFETCH(QStringList, labels);
    QFETCH(QString, firstTip);
    for (QString& label : labels)
        label = grouped(label);
    firstTip = grouped(firstTip);
    StatisticsPanel panel(QStringLiteral(","));
    panel.resize(StatisticsPanel::kWidth, 900);
    panel.show();
    const tavrel::BattleStatistics statistics = keeping(address, type, kept);
    panel.showStatistics(statistics);
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QCoreApplication::processEvents();

    QCOMPARE(bars(panel.lossChart()), counts);
    QCategoryAxis* x = axisAt(panel.lossChart(), Qt::AlignBottom);
    QVERIFY(x);
    QCOMPARE(x->min(), -0.5);
    QCOMPARE(x->max(), counts.size() - 0.5);
    const QStringList shown = x->categoriesLabels();
    if (!labels.isEmpty())
        QCOMPARE(shown, labels);
    const std::vector<std::int64_t>& losses = statistics.attackerLosses.values;
    QCOMPARE(losses.size(), static_cast<std::size_t>(counts.size()));
    QVERIFY(!shown.isEmpty());
    QCOMPARE(x->endValue(shown.first()), 0.0);
    const QFontMetrics metrics(x->labelsFont());
    const qreal pixelsPerBar =
        panel.lossChart()->plotArea().width() / static_cast<qreal>(counts.size());
    for (int i = 0; i < shown.size(); ++i) {
        const qreal at = x->endValue(shown[i]);
        QCOMPARE(at, std::round(at));
        QCOMPARE(valueOf(shown[i]), losses[static_cast<std::size_t>(at)]);
        if (i > 0)
            QVERIFY2((at - x->endValue(shown[i - 1])) * pixelsPerBar >
                         (metrics.horizontalAdvance(shown[i]) +
                          metrics.horizontalAdvance(shown[i - 1])) /
                             2.0,
                     qPrintable(shown.join(u'|')));
    }
    QBarSet* set = barSet(panel.lossChart());
    QVERIFY(set);
    emit set->hovered(true, 0);
    QCOMPARE(QToolTip::text(), firstTip);
}

QTEST_MAIN(StatisticsPanelTest)
#include "statisticspanel_test.moc"
