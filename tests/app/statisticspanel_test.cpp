#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QLabel>
#include <QTableWidget>
#include <QTest>

#include <array>
#include <numeric>

#include "app/statisticspanel.h"
#include "simbridge/params.h"

namespace {

tavrel::BattleSetup setupOf(const char* query) {
    tavrel::ParamList params;
    params.replace(tavrel::splitParams(query, "&"));
    return tavrel::readSetup(params);
}

// Bar values of the chart's one series.
QList<qreal> bars(QChart* chart) {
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

QString cell(QTableWidget* table, int row, int column) {
    const QTableWidgetItem* item = table->item(row, column);
    return item ? item->text() : QStringLiteral("<none>");
}

QString rowCaption(QTableWidget* table, int row) {
    const QTableWidgetItem* item = table->verticalHeaderItem(row);
    return item ? item->text() : QStringLiteral("<none>");
}

// 1200 of type 13 against one of type 1, in three battles that lose 0, 617 and 1200 of them.
tavrel::BattleStatistics threeBattles() {
    tavrel::BattleSample sample(setupOf("sim=1&KLS=1200&SH2=1"), 3);
    const std::array<std::int32_t, 3> left{1200, 583, 0};
    const std::array<std::int32_t, 3> rounds{1, 6, 10};
    for (int b = 0; b < 3; ++b) {
        tavrel::ShipCounts left1{}, left2{};
        left1[13] = left[static_cast<std::size_t>(b)];
        sample.record(b, rounds[static_cast<std::size_t>(b)],
                      b == 0   ? 1
                      : b == 1 ? 0
                               : -1,
                      left1, left2);
    }
    return tavrel::summarize(sample, 987654321);
}

}  // namespace

// The statistics panel shows what the statistics say, grouped and labelled.
class StatisticsPanelTest : public QObject {
    Q_OBJECT

  private slots:
    void showsEveryPart();
    void aNewBatchReplacesTheOldFigures();
};

void StatisticsPanelTest::showsEveryPart() {
    StatisticsPanel panel(QStringLiteral(","));
    panel.showStatistics(threeBattles());

    QCOMPARE(panel.battlesLabel->text(), QStringLiteral("Боёв: 3"));
    QVERIFY2(panel.seedLabel->text().contains(QStringLiteral("--runs 3 --seed 987654321")),
             qPrintable(panel.seedLabel->text()));

    QCOMPARE(panel.outcomeTable->rowCount(), 3);
    QCOMPARE(rowCaption(panel.outcomeTable, 0), QStringLiteral("Победа атакующего"));
    QCOMPARE(cell(panel.outcomeTable, 0, 0), QStringLiteral("33,3 %"));
    // Wilson bounds of 1 in 3: 6.149 ... 79.234 per cent.
    QCOMPARE(cell(panel.outcomeTable, 0, 1), QStringLiteral("6,1 … 79,2 %"));
    QCOMPARE(rowCaption(panel.outcomeTable, 2), QStringLiteral("Ничья"));

    // The named battles by number, the first with no loss, the third with the most.
    QCOMPARE(panel.bestLabel->text(), QStringLiteral("Лучший для атакующего: бой №1 (потери 0)"));
    QCOMPARE(panel.worstLabel->text(),
             QStringLiteral("Худший для атакующего: бой №3 (потери 10 800 000 000)"));
    QCOMPARE(panel.medianLabel->text(),
             QStringLiteral("У медианы потерь атакующего: бой №2 (медиана 5 553 000 000)"));

    QCOMPARE(panel.roundsLabel->text(), QStringLiteral("Раундов в среднем: 5,67"));
    QCOMPARE(bars(panel.roundsChart), (QList<qreal>{1, 0, 0, 0, 0, 1, 0, 0, 0, 1}));

    // The attacker's losses in both resources: 0, 617 x 9000000 and 1200 x 9000000.
    // A row per side and measure, a column per resource; both resources in the third.
    QCOMPARE(panel.lossTable->rowCount(), 14);
    QCOMPARE(rowCaption(panel.lossTable, 0), QStringLiteral("Атк: среднее"));
    QCOMPARE(cell(panel.lossTable, 0, 2), QStringLiteral("5 451 000 000"));
    QCOMPARE(rowCaption(panel.lossTable, 3), QStringLiteral("Атк: 50 %"));
    QCOMPARE(cell(panel.lossTable, 3, 2), QStringLiteral("5 553 000 000"));
    QCOMPARE(rowCaption(panel.lossTable, 5), QStringLiteral("Атк: мин."));
    QCOMPARE(cell(panel.lossTable, 5, 2), QStringLiteral("0"));
    QCOMPARE(cell(panel.lossTable, 6, 2), QStringLiteral("10 800 000 000"));
    // The first resource alone: 5 000 000 a unit.
    QCOMPARE(cell(panel.lossTable, 6, 0), QStringLiteral("6 000 000 000"));
    // The defender lost its one shuttle (2000 + 2000) in every battle: no spread.
    QCOMPARE(rowCaption(panel.lossTable, 7), QStringLiteral("Обр: среднее"));
    QCOMPARE(cell(panel.lossTable, 7, 2), QStringLiteral("4 000"));
    QCOMPARE(cell(panel.lossTable, 8, 2), QStringLiteral("0"));

    // Debris is 30 % of both sides' losses, the defender's shuttle (4000) included: at most
    // 3 240 001 200, which needs 162 001 collectors; 95 % of three battles is all three.
    QCOMPARE(rowCaption(panel.debrisTable, 2), QStringLiteral("Всего"));
    QCOMPARE(cell(panel.debrisTable, 2, 1), QStringLiteral("3 082 591 200"));  // 95th, interpolated
    QCOMPARE(panel.collectorsLabel->text(),
             QStringLiteral("Коллекторов хватит в 95 % боёв: 162 001"));

    // Survivors of the types present: type 13 on the attacker's side, type 1 on the defender's.
    QCOMPARE(panel.survivorTable->rowCount(), 2);
    QCOMPARE(rowCaption(panel.survivorTable, 0), QStringLiteral("Атк: Колосс"));
    QCOMPARE(cell(panel.survivorTable, 0, 0), QStringLiteral("594,3"));
    QCOMPARE(cell(panel.survivorTable, 0, 3), QStringLiteral("1 200"));
    QCOMPARE(rowCaption(panel.survivorTable, 1), QStringLiteral("Обр: Шатл"));

    // Every battle is in one bin of the loss histogram, the least in the first, the most in the
    // last.
    const QList<qreal> histogram = bars(panel.lossChart);
    QVERIFY(histogram.size() > 1 && histogram.size() <= 20);
    QCOMPARE(histogram.first(), 1.0);
    QCOMPARE(histogram.last(), 1.0);
    QCOMPARE(std::accumulate(histogram.begin(), histogram.end(), 0.0), 3.0);
}

void StatisticsPanelTest::aNewBatchReplacesTheOldFigures() {
    StatisticsPanel panel(QStringLiteral("."));
    panel.showStatistics(threeBattles());
    tavrel::BattleSample one(setupOf("sim=1&SH=5"), 1);
    tavrel::ShipCounts left1{}, left2{};
    left1[1] = 5;
    one.record(0, 1, 1, left1, left2);
    panel.showStatistics(tavrel::summarize(one, 4));

    QCOMPARE(panel.battlesLabel->text(), QStringLiteral("Боёв: 1"));
    QCOMPARE(panel.survivorTable->rowCount(), 1);
    QCOMPARE(rowCaption(panel.survivorTable, 0), QStringLiteral("Атк: Шатл"));
    QCOMPARE(bars(panel.lossChart), QList<qreal>{1});
    QCOMPARE(bars(panel.roundsChart).first(), 1.0);
    QCOMPARE(cell(panel.outcomeTable, 0, 1), QStringLiteral("20.7 … 100 %"));
}

QTEST_MAIN(StatisticsPanelTest)
#include "statisticspanel_test.moc"
