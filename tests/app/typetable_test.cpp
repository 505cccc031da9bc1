#include <QHeaderView>
#include <QTableWidget>
#include <QTest>

#include <array>
#include <cstdint>
#include <string_view>

#include "app/grouping.h"
#include "app/typetable.h"
#include "engine/catalogue.h"
#include "simbridge/page_query.h"
#include "simbridge/request.h"

using namespace tavrel;

namespace {

// Rapid fire on both sides, and a dome.
constexpr const char* kMixed = "sim=1&I=400&KORV=6&FR=2&I2=200&RB2=300&LP2=1&MK2=1";

FoughtRequest fought(bool byType) {
    RequestOrder order;
    order.setup = setupFromAddress(kMixed);
    order.runs = 40;
    order.seed = 5;
    order.threads = 2;
    order.countByType = byType;
    return fightRequest(order);
}

QString typeName(int type) {
    const QString code = QLatin1String(unitCode[static_cast<std::size_t>(type)]);
    const std::string_view name = unitName[static_cast<std::size_t>(type)];
    return name.empty() ? code
                        : QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())) +
                              QStringLiteral(" (") + code + QLatin1Char(')');
}

double cellValue(const QTableWidget& table, int row, int column) {
    return table.item(row, column)->data(Qt::UserRole).toDouble();
}

}  // namespace

// The statistics' table of what each unit type did: a row per side and type present, the
// means per battle of the request's totals, grouped as on the panel, sorted by number.
class TypeTableTest : public QObject {
    Q_OBJECT

  private slots:
    void rowsAreTheMeansOfTheTotals() {
        const FoughtRequest request = fought(true);
        QVERIFY(request.byType);
        TypeAccounting accounting(QStringLiteral(","));
        accounting.showRequest(request);
        const QTableWidget& table = *accounting.table();
        // I, KORV, FR of the attacker; I2, RB2, LP2, MK2 of the defender.
        QCOMPARE(table.rowCount(), 7);
        const double battles = 40;
        int hullOver1000 = 0, destroyers = 0;
        for (int r = 0; r < table.rowCount(); ++r) {
            const int side = table.item(r, 0)->data(Qt::UserRole).toInt();
            const QString name = table.item(r, 1)->text();
            int type = 0;
            for (int t = 1; t <= kTypeCount; ++t)
                if (name == typeName(t))
                    type = t;
            QVERIFY2(type != 0, qPrintable(name));
            QVERIFY2(side == 2 || attackerMaySend(type), qPrintable(name));
            const TypeTotal& total = request.byType->of(side, type);
            QCOMPARE(cellValue(table, r, 2), static_cast<double>(total.shots) / battles);
            QCOMPARE(cellValue(table, r, 3), static_cast<double>(total.repeats) / battles);
            QCOMPARE(cellValue(table, r, 5), static_cast<double>(total.noHullDamage) / battles);
            const double hull = TypeTotal::points(total.hullDamage) / battles;
            QCOMPARE(cellValue(table, r, 7), hull);
            QCOMPARE(table.item(r, 7)->text(), groupDecimal(hull, 0, QStringLiteral(",")));
            hullOver1000 += hull >= 1000;
            // What it destroyed, and type by type in the tooltip.
            std::int64_t destroyed = 0;
            QStringList byType;
            for (int e = 1; e <= kTypeCount; ++e) {
                const std::int64_t n = total.destroyed[static_cast<std::size_t>(e)];
                destroyed += n;
                if (n > 0)
                    byType << typeName(e) + QStringLiteral(": ") +
                                  groupDecimal(static_cast<double>(n) / battles, 2,
                                               QStringLiteral(","));
            }
            QCOMPARE(cellValue(table, r, 8), static_cast<double>(destroyed) / battles);
            QCOMPARE(table.item(r, 8)->toolTip(), byType.join(QLatin1Char('\n')));
            destroyers += destroyed > 0;
            QCOMPARE(cellValue(table, r, 9), static_cast<double>(total.lost) / battles);
        }
        // Numbers of four digits and of fewer side by side, or sorting by text would pass too.
        QVERIFY(hullOver1000 > 0 && hullOver1000 < table.rowCount());
        QVERIFY(destroyers >= 2);

        for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            table.horizontalHeader()->setSortIndicator(7, order);
            for (int r = 1; r < table.rowCount(); ++r) {
                const double before = cellValue(table, r - 1, 7), after = cellValue(table, r, 7);
                QVERIFY(order == Qt::AscendingOrder ? before <= after : before >= after);
            }
        }

        // A request that did not count them empties the table.
        accounting.showRequest(fought(false));
        QCOMPARE(table.rowCount(), 0);
    }
};

QTEST_MAIN(TypeTableTest)
#include "typetable_test.moc"
