/*
 * Shows a checkbox above a ten-column table and turns the per-type totals of a fought request into
 * rows of means per battle. The checkbox state is kept in QSettings and announced through
 * countingChanged. showRequest does not look at the checkbox: it goes by whether the request
 * itself carries byType. Each row is two text cells, side and type, and eight NumberItem cells
 * that show grouped text but sort by the raw mean. Sorting must stay off while the rows are
 * filled.
 */
#include "app/typetable.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QSettings>
#include <QTableWidget>
#include <QVBoxLayout>

#include <array>
#include <cstdint>
#include <string_view>

#include "app/grouping.h"
#include "engine/catalogue.h"
#include "simbridge/request.h"

namespace tavrel {

namespace {

constexpr int kTableHeight = 240;

// A cell that sorts by its number, whatever its grouped text.
class NumberItem : public QTableWidgetItem {
  public:
    NumberItem(const QString& text, double value) : QTableWidgetItem(text) {
        // The unrounded number that operator< reads. Compared as text, "1 000" would come before
        // "999".
        setData(Qt::UserRole, value);
        setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    bool operator<(const QTableWidgetItem& other) const override {
        return data(Qt::UserRole).toDouble() < other.data(Qt::UserRole).toDouble();
    }
};

QString typeName(int type) {
    // type indexes both arrays unchecked, so it must be valid for them; the callers here pass 1 to
    // kTypeCount. The result is "name (code)", or the code alone where the name is empty.
    const std::string_view name = unitName[static_cast<std::size_t>(type)];
    const QString code = QString::fromLatin1(unitCode[static_cast<std::size_t>(type)]);
    return name.empty() ? code
                        : QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())) +
                              QStringLiteral(" (") + code + QLatin1Char(')');
}

}  // namespace

TypeAccounting::TypeAccounting(const QString& separator, QWidget* parent)
    : QWidget(parent), m_separator(separator) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_count = new QCheckBox(kCountCaption, this);
    m_count->setObjectName(QStringLiteral("countByTypeBox"));
    m_count->setToolTip(
        tr("Следующие расчёты считают для каждого типа войск выстрелы, урон и "
           "уничтоженное; бои идут по полному пути движка, те же бои, дольше."));
    // Set before toggled is connected, so restoring the saved state neither writes it back nor
    // emits countingChanged; the starting state is read through counting().
    m_count->setChecked(QSettings().value(kCountKey, false).toBool());
    layout->addWidget(m_count);
    // Two text columns, then eight numeric ones in the order of the values array in showRequest.
    m_table = new QTableWidget(0, 10, this);
    m_table->setObjectName(QStringLiteral("typeTable"));
    m_table->setHorizontalHeaderLabels({tr("Сторона"), tr("Тип"), tr("Выстрелы"), tr("Повторы"),
                                        tr("На купол"), tr("Без урона"), tr("Урон щитам"),
                                        tr("Урон корпусу"), tr("Уничтожил"), tr("Потеряно")});
    m_table->horizontalHeaderItem(3)->setToolTip(tr("Из выстрелов: повторные по скорострельности"));
    m_table->horizontalHeaderItem(4)->setToolTip(tr("Из выстрелов: притянутые куполом"));
    m_table->horizontalHeaderItem(5)->setToolTip(
        tr("Из выстрелов: не задевшие корпус (купол, щит принял всё)"));
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->setSortingEnabled(true);
    m_table->setMinimumHeight(kTableHeight);
    m_table->setToolTip(tr("Среднее за бой; щелчок по заголовку сортирует"));
    layout->addWidget(m_table);
    connect(m_count, &QCheckBox::toggled, this, [this](bool on) {
        // Stored before the signal, so a slot that reads the key already finds the new state.
        QSettings().setValue(kCountKey, on);
        emit countingChanged(on);
    });
}

bool TypeAccounting::counting() const {
    return m_count->isChecked();
}

void TypeAccounting::showRequest(const FoughtRequest& fought) {
    // With sorting on, setting a cell in the sorted column could move the row at once, and the
    // next setItem would then hit a different row.
    m_table->setSortingEnabled(false);
    m_table->setRowCount(0);
    // The check on runs also keeps mean from dividing by zero; either way the table stays empty.
    if (!fought.byType || fought.tally.runs < 1) {
        m_table->setSortingEnabled(true);
        return;
    }
    const auto battles = static_cast<double>(fought.tally.runs);
    const auto mean = [&](double sum) { return sum / battles; };
    int row = 0;
    for (int side = 1; side <= 2; ++side) {
        const ShipCounts& counts =
            side == 1 ? fought.setup.attackerCounts : fought.setup.defenderCounts;
        for (int t = 1; t <= kTypeCount; ++t) {
            // Rows follow the counts in the setup, not the results: a type that was present but
            // did nothing still gets a row of zeros.
            if (counts[static_cast<std::size_t>(t)] <= 0 || (side == 1 && !attackerMaySend(t)))
                continue;
            const TypeTotal& type = fought.byType->of(side, t);
            std::int64_t destroyed = 0;
            QStringList destroyedByType;
            // Sums over the enemy types and collects the tooltip lines, skipping zeros. With 5
            // destroyed in 4 battles the tooltip gets the mean 1.25 to two decimals, the cell to
            // one.
            for (int e = 1; e <= kTypeCount; ++e) {
                const std::int64_t n = type.destroyed[static_cast<std::size_t>(e)];
                if (n == 0)
                    continue;
                destroyed += n;
                destroyedByType << typeName(e) + QStringLiteral(": ") +
                                       groupDecimal(mean(static_cast<double>(n)), 2, m_separator);
            }
            m_table->insertRow(row);
            auto* sideItem = new QTableWidgetItem(side == 1 ? tr("Атк") : tr("Обр"));
            sideItem->setData(Qt::UserRole, side);
            m_table->setItem(row, 0, sideItem);
            m_table->setItem(row, 1, new QTableWidgetItem(typeName(t)));
            // The order must match the headers: value c goes to column c + 2, so the destroyed
            // units, c = 6, land in column 8.
            const std::array<double, 8> values{mean(static_cast<double>(type.shots)),
                                               mean(static_cast<double>(type.repeats)),
                                               mean(static_cast<double>(type.domeDrawn)),
                                               mean(static_cast<double>(type.noHullDamage)),
                                               mean(TypeTotal::points(type.shieldDamage)),
                                               mean(TypeTotal::points(type.hullDamage)),
                                               mean(static_cast<double>(destroyed)),
                                               mean(static_cast<double>(type.lost))};
            for (std::size_t c = 0; c < values.size(); ++c) {
                // Damage in whole points, counts to a tenth.
                const int decimals = c == 4 || c == 5 ? 0 : 1;
                auto* item =
                    new NumberItem(groupDecimal(values[c], decimals, m_separator), values[c]);
                if (c == 6 && !destroyedByType.isEmpty())
                    item->setToolTip(destroyedByType.join(QLatin1Char('\n')));
                m_table->setItem(row, static_cast<int>(c) + 2, item);
            }
            ++row;
        }
    }
    // Sorts the finished rows at once by the column the header currently indicates.
    m_table->setSortingEnabled(true);
}

}  // namespace tavrel
