#include "app/statisticspanel.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <array>
#include <cmath>

#include "app/grouping.h"
#include "engine/catalogue.h"

namespace {

constexpr int kChartHeight = 190;

// clang-format off
constexpr std::array<const char*, 7> kSpreadRows{
    "среднее", "откл.", "5 %", "50 %", "95 %", "мин.", "макс."};
// clang-format on

QTableWidget* makeTable(const QString& name, const QStringList& columns, QWidget* parent) {
    auto* table = new QTableWidget(0, static_cast<int>(columns.size()), parent);
    table->setObjectName(name);
    table->setHorizontalHeaderLabels(columns);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setFocusPolicy(Qt::NoFocus);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    return table;
}

void setRow(QTableWidget* table, int row, const QString& caption, const QStringList& cells) {
    if (table->rowCount() <= row) {
        table->setRowCount(row + 1);
    }
    table->setVerticalHeaderItem(row, new QTableWidgetItem(caption));
    for (int c = 0; c < cells.size(); ++c) {
        auto* item = new QTableWidgetItem(cells[c]);
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        table->setItem(row, c, item);
    }
}

// Grows the table to its rows, so that the panel's scroll area is the only one.
void fitHeight(QTableWidget* table) {
    int height = table->horizontalHeader()->height() + 2 * table->frameWidth();
    for (int r = 0; r < table->rowCount(); ++r) {
        height += table->rowHeight(r);
    }
    table->setFixedHeight(height);
}

QChart* makeChart(const QString& name, const QString& title, QWidget* parent, QVBoxLayout* layout) {
    auto* chart = new QChart();
    chart->setObjectName(name);
    chart->setTitle(title);
    chart->legend()->hide();
    chart->setMargins(QMargins(2, 2, 2, 2));
    auto* view = new QChartView(chart, parent);
    view->setObjectName(name + QStringLiteral("View"));
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumHeight(kChartHeight);
    layout->addWidget(view);
    return chart;
}

// Replaces the chart's bars with counts over categories.
void setBars(QChart* chart, const QStringList& categories, const std::vector<std::int64_t>& counts,
             const QString& axisTitle) {
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
    auto* set = new QBarSet(QString());
    std::int64_t most = 1;
    for (const std::int64_t c : counts) {
        *set << static_cast<qreal>(c);
        most = std::max(most, c);
    }
    auto* series = new QBarSeries();
    series->setBarWidth(0.9);
    series->append(set);
    chart->addSeries(series);
    auto* x = new QBarCategoryAxis();
    x->append(categories);
    x->setTitleText(axisTitle);
    auto* y = new QValueAxis();
    y->setRange(0, static_cast<qreal>(most));
    y->setLabelFormat(QStringLiteral("%d"));
    y->setTitleText(QStringLiteral("боёв"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
}

// The decimals a percentage needs so that a figure strictly between 0 and 100 never reads as
// either end: one as a rule, more close to the ends, where one in 100 000 battles matters.
int percentDecimals(double percent) {
    constexpr int kMostDecimals = 6;
    if (!(percent > 0 && percent < 100))
        return 1;
    int decimals = 1;
    for (; decimals < kMostDecimals; ++decimals) {
        const double scale = std::pow(10.0, decimals);
        const double rounded = std::round(percent * scale) / scale;
        if (rounded > 0 && rounded < 100)
            break;
    }
    return decimals;
}

// A percentage at the given decimals, trailing zeros dropped; percentages need no grouping.
QString percentText(double percent, int decimals, const QString& separator) {
    if (!std::isfinite(percent))
        return QStringLiteral("—");
    QString text = QString::number(percent, 'f', decimals);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text.replace(QLatin1Char('.'), separator);
}

QString unitCaption(const tavrel::SurvivorColumn& column) {
    const std::string_view name = tavrel::shipName[static_cast<std::size_t>(column.type)];
    const std::string_view code = tavrel::shipCode[static_cast<std::size_t>(column.type)];
    const QString shown =
        name.empty() ? QString::fromLatin1(code.data(), static_cast<qsizetype>(code.size()))
                     : QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    return (column.side == 1 ? QStringLiteral("Атк: ") : QStringLiteral("Обр: ")) + shown;
}

}  // namespace

StatisticsPanel::StatisticsPanel(const QString& separator, QWidget* parent)
    : QWidget(parent), m_separator(separator) {
    setObjectName(QStringLiteral("statisticsPanel"));
    setFixedWidth(kWidth);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    auto* layout = new QVBoxLayout(content);
    scroll->setWidget(content);

    auto* heading = new QLabel(QStringLiteral("<b>Статистика боёв</b>"), content);
    layout->addWidget(heading);
    battlesLabel = new QLabel(content);
    battlesLabel->setObjectName(QStringLiteral("battlesLabel"));
    layout->addWidget(battlesLabel);
    seedLabel = new QLabel(content);
    seedLabel->setObjectName(QStringLiteral("seedLabel"));
    seedLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    seedLabel->setWordWrap(true);
    layout->addWidget(seedLabel);

    outcomeTable = makeTable(QStringLiteral("outcomeTable"),
                             {QStringLiteral("Доля"), QStringLiteral("95 % интервал")}, content);
    layout->addWidget(outcomeTable);

    roundsLabel = new QLabel(content);
    roundsLabel->setObjectName(QStringLiteral("roundsLabel"));
    layout->addWidget(roundsLabel);
    roundsChart = makeChart(QStringLiteral("roundsChart"),
                            QStringLiteral("Бой закончился в раунде"), content, layout);

    layout->addWidget(new QLabel(QStringLiteral("<b>Потери</b>"), content));
    lossTable = makeTable(
        QStringLiteral("lossTable"),
        {QStringLiteral("Ресурс 1"), QStringLiteral("Ресурс 2"), QStringLiteral("Всего")}, content);
    layout->addWidget(lossTable);

    layout->addWidget(new QLabel(QStringLiteral("<b>Обломки и коллекторы</b>"), content));
    debrisTable = makeTable(QStringLiteral("debrisTable"),
                            {QStringLiteral("Среднее"), QStringLiteral("95 %")}, content);
    layout->addWidget(debrisTable);
    collectorsLabel = new QLabel(content);
    collectorsLabel->setObjectName(QStringLiteral("collectorsLabel"));
    layout->addWidget(collectorsLabel);

    layout->addWidget(new QLabel(QStringLiteral("<b>Уцелело</b>"), content));
    survivorTable = makeTable(QStringLiteral("survivorTable"),
                              {QStringLiteral("Среднее"), QStringLiteral("Откл."),
                               QStringLiteral("Мин."), QStringLiteral("Макс.")},
                              content);
    layout->addWidget(survivorTable);

    lossChart = makeChart(QStringLiteral("lossChart"),
                          QStringLiteral("Потери атакующего (оба ресурса)"), content, layout);
    layout->addStretch(1);
}

QString StatisticsPanel::number(double value, int decimals) const {
    return groupDecimal(value, decimals, m_separator);
}

void StatisticsPanel::showStatistics(const tavrel::BattleStatistics& st) {
    battlesLabel->setText(QStringLiteral("Боёв: %1").arg(groupThousands(st.battles)));
    seedLabel->setText(QStringLiteral("Начальное число: %1 (tavrel-battle --runs %2 --seed %1)")
                           .arg(QString::number(st.seed), QString::number(st.battles)));

    // clang-format off
    const std::array<std::pair<const char*, const tavrel::Share*>, 3> shares{{
        {"Победа атакующего",     &st.attackerWins},
        {"Победа защитника",      &st.defenderWins},
        {"Ничья",                 &st.draws},
    }};
    // clang-format on
    for (int r = 0; r < static_cast<int>(shares.size()); ++r) {
        const tavrel::Share& s = *shares[static_cast<std::size_t>(r)].second;
        // Both bounds at the same decimals, so that the interval reads as one figure.
        const int bounds = std::max(percentDecimals(s.low), percentDecimals(s.high));
        setRow(
            outcomeTable, r, QString::fromUtf8(shares[static_cast<std::size_t>(r)].first),
            {percentText(s.percent, percentDecimals(s.percent), m_separator) + QStringLiteral(" %"),
             percentText(s.low, bounds, m_separator) + QStringLiteral(" … ") +
                 percentText(s.high, bounds, m_separator) + QStringLiteral(" %")});
    }
    fitHeight(outcomeTable);

    roundsLabel->setText(QStringLiteral("Раундов в среднем: %1").arg(number(st.roundsMean, 2)));
    QStringList rounds;
    for (int r = 1; r <= tavrel::kMaxRounds; ++r) {
        rounds << QString::number(r);
    }
    setBars(roundsChart, rounds, {st.roundCounts.begin(), st.roundCounts.end()},
            QStringLiteral("раунд"));

    // A row per side and measure, a column per resource: three columns of large numbers fit
    // the panel's width where seven would not.
    for (std::size_t side = 0; side < 2; ++side) {
        const tavrel::LossSpreads& l = st.losses[side];
        const std::array<const tavrel::Spread*, 3> columns{&l.first, &l.second, &l.both};
        for (std::size_t m = 0; m < kSpreadRows.size(); ++m) {
            QStringList cells;
            for (const tavrel::Spread* s : columns) {
                // clang-format off
                const std::array<double, 7> values{
                    s->mean, s->sd, s->p5, s->p50, s->p95, s->min, s->max};
                // clang-format on
                cells << number(values[m]);
            }
            setRow(lossTable, static_cast<int>(side * kSpreadRows.size() + m),
                   QString::fromUtf8(side == 0 ? "Атк: " : "Обр: ") +
                       QString::fromUtf8(kSpreadRows[m]),
                   cells);
        }
    }
    fitHeight(lossTable);

    setRow(debrisTable, 0, QStringLiteral("Ресурс 1"),
           {number(st.debrisFirst.mean), number(st.debrisFirst.p95)});
    setRow(debrisTable, 1, QStringLiteral("Ресурс 2"),
           {number(st.debrisSecond.mean), number(st.debrisSecond.p95)});
    setRow(debrisTable, 2, QStringLiteral("Всего"),
           {number(st.debrisBoth.mean), number(st.debrisBoth.p95)});
    setRow(debrisTable, 3, QStringLiteral("Коллекторов"),
           {number(st.collectors.mean, 1), groupThousands(st.collectors95)});
    fitHeight(debrisTable);
    collectorsLabel->setText(
        QStringLiteral("Коллекторов хватит в 95 % боёв: %1").arg(groupThousands(st.collectors95)));

    survivorTable->setRowCount(0);
    for (int r = 0; r < static_cast<int>(st.survivors.size()); ++r) {
        const tavrel::SurvivorSpread& s = st.survivors[static_cast<std::size_t>(r)];
        setRow(survivorTable, r, unitCaption(s.column),
               {number(s.mean, 1), number(s.sd, 1), groupThousands(s.min), groupThousands(s.max)});
    }
    fitHeight(survivorTable);

    // Bins are labelled by their lower ends.
    const tavrel::Histogram& h = st.attackerLosses;
    QStringList bins;
    for (std::size_t i = 0; i < h.counts.size(); ++i) {
        bins << groupThousands(h.from + static_cast<std::int64_t>(i) * h.width);
    }
    setBars(lossChart, bins, h.counts, QStringLiteral("потери от"));
}
