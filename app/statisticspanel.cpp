#include "app/statisticspanel.h"

#include "app/repeatcommand.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <tuple>
#include <utility>

#include "app/figuretables.h"
#include "app/grouping.h"
#include "app/precisionchoice.h"
#include "app/typetable.h"
#include "app/unittexts.h"
#include "engine/catalogue.h"
#include "engine/game_rules.h"
#include "simbridge/plain_text.h"
#include "simbridge/request.h"

namespace tavrel {

namespace {

constexpr int kChartHeight = 190;
constexpr int kHistoryHeight = 220;
// What the count axis, its title and the chart's margins take of the panel's width.
constexpr int kCountAxisWidth = 110;
// How much of a chart shows while its figures are out of date.
constexpr qreal kStaleOpacity = 0.35;

// clang-format off
constexpr std::array<const char*, 7> kSpreadRows{
    "среднее", "отклонение", "5 %", "50 %", "95 %", "мин.", "макс."};
// clang-format on

using figuretables::fitHeight;
using figuretables::makeTable;
using figuretables::setRow;

// The view owns the chart and the parent owns the view, so the returned pointer is for use only
// and must not be deleted. The two get different object names, as in "lossChart" and
// "lossChartView", so that each can be looked up by its own.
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

// The least step of 1, 2 or 5 times a power of ten that covers span in at most steps steps.
std::int64_t niceStep(std::int64_t span, std::int64_t steps) {
    // At least one step is allowed, as no step could cover a positive span in zero steps and the
    // loop below would not end as intended.
    steps = std::max<std::int64_t>(1, steps);
    // Candidates rise as 1, 2, 5, 10, 20, 50 and so on, so the first that fits is the least. The
    // division rounds up: a span of 937 in at most 5 steps needs 10 steps of 100 but 5 of 200,
    // which gives 200. A span of 0 gives 1.
    for (std::int64_t power = 1;; power *= 10) {
        for (const std::int64_t factor : {1, 2, 5}) {
            const std::int64_t step = factor * power;
            if ((span + step - 1) / step <= steps)
                return step;
        }
    }
}

// The counts of battles: whole numbers from 0 at a nice step, at most five steps, grouped in
// thousands like every other figure of the panel.
QCategoryAxis* countAxis(std::int64_t most) {
    constexpr std::int64_t kCountSteps = 5;
    // Without any battles the axis still runs from 0 to 1, so its range is never empty.
    most = std::max<std::int64_t>(1, most);
    const std::int64_t step = niceStep(most, kCountSteps);
    // The top is the first multiple of the step that is not below the largest count, so the
    // tallest bar fits and the last label sits on the axis's end. A largest count of 937 gives a
    // step of 200, a top of 1000 and labels from 0 to 1000.
    const std::int64_t top = (most + step - 1) / step * step;
    auto* axis = new QCategoryAxis();
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axis->setStartValue(0);
    // A category axis is used for its free choice of label text, which lets the numbers be
    // grouped; with labels placed on the value, each category's end value is where its label
    // stands.
    for (std::int64_t v = 0; v <= top; v += step)
        axis->append(groupThousands(v), static_cast<qreal>(v));
    axis->setRange(0, static_cast<qreal>(top));
    axis->setTitleText(QStringLiteral("боёв"));
    return axis;
}

// Replaces the chart's bars with counts, over the x axis given; tip gives a bar's tooltip.
void setBars(QChart* chart, const std::vector<std::int64_t>& counts, QAbstractAxis* x,
             std::function<QString(int)> tip) {
    // The series go before the axes they are attached to. removeAllSeries() deletes the series
    // along with their bar sets, and with them the old tooltip connections; removeAxis() only
    // hands the axis back to the caller, hence the delete.
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
    auto* set = new QBarSet(QString());
    // Starts at 1 so that counts that are all zero, or an empty list, still give a usable scale.
    std::int64_t most = 1;
    for (const std::int64_t c : counts) {
        *set << static_cast<qreal>(c);
        most = std::max(most, c);
    }
    // The tip moves into the connection and is called long after setBars() returns, so it must own
    // the data it reads and not refer to the caller's locals. The index is the bar's position in
    // counts, from 0.
    QObject::connect(set, &QBarSet::hovered, chart, [tip = std::move(tip)](bool on, int index) {
        if (on)
            QToolTip::showText(QCursor::pos(), tip(index));
        else
            QToolTip::hideText();
    });
    auto* series = new QBarSeries();
    series->setBarWidth(0.9);
    series->append(set);
    // The series and both axes have to be in the chart before attachAxis() can tie them together.
    // From here on the chart owns all three, the x axis passed in included.
    chart->addSeries(series);
    QCategoryAxis* y = countAxis(most);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
}

// Makes room at the chart's right for half of the widest label: a label is centred on its value
// and the chart does not make room for the part of the last one that passes the plot's end.
// Returns how many labels of that width fit the panel's width side by side.
std::int64_t fitLabels(QChart* chart, const QFontMetrics& metrics, int widest, int width) {
    QMargins margins = chart->margins();
    margins.setRight(widest / 2 + metrics.averageCharWidth());
    chart->setMargins(margins);
    const int labelWidth = widest + metrics.averageCharWidth() * 3;
    return std::max(1, (width - margins.right()) / std::max(1, labelWidth));
}

// The first multiple of step from low on.
std::int64_t firstMultiple(std::int64_t low, std::int64_t step) {
    return low >= 0 ? (low + step - 1) / step * step : low / step * step;
}

// The least step of 1, 2 or 5 times a power of ten with no more than fit multiples from low to
// high, and at least one.
std::int64_t labelStep(std::int64_t low, std::int64_t high, std::int64_t fit) {
    std::int64_t last = 1;  // the last step with a multiple there
    for (std::int64_t power = 1;; power *= 10) {
        for (const std::int64_t factor : {1, 2, 5}) {
            const std::int64_t step = factor * power;
            const std::int64_t first = firstMultiple(low, step);
            const std::int64_t count = first > high ? 0 : (high - first) / step + 1;
            if (count == 0)
                return last;
            if (count <= fit)
                return step;
            last = step;
        }
    }
}

// The losses under the histogram's bars as a value axis. Bar i stands at i and holds the bin that
// starts at from + i * width; the losses in it come in steps, and each loss stands for the step
// around it, so a loss v sits at (v - from + step / 2) / width - 0.5. Twenty bins are too narrow
// for a figure of eleven digits each; the labels go at round losses instead, as many as fit the
// panel's width in the axis's font.
void labelLosses(QChart* chart, QCategoryAxis* x, const Histogram& h, int width) {
    const auto bins = static_cast<std::int64_t>(h.counts.size());
    const std::int64_t last = h.from + bins * h.width - h.step;  // the last loss a bin spans
    const QFontMetrics metrics(x->labelsFont());
    const std::int64_t fit = fitLabels(chart, metrics,
                                       std::max(metrics.horizontalAdvance(groupThousands(h.from)),
                                                metrics.horizontalAdvance(groupThousands(last))),
                                       width);
    const std::int64_t step = labelStep(h.from, last, fit);
    const auto at = [&](std::int64_t v) {
        return (static_cast<qreal>(v - h.from) + static_cast<qreal>(h.step) / 2) /
                   static_cast<qreal>(h.width) -
               0.5;
    };
    for (std::int64_t v = firstMultiple(h.from, step); v <= last; v += step)
        x->append(groupThousands(v), at(v));
}

// The losses under bars that hold one loss each: a bar's loss under its middle, for every bar
// or, where they do not all fit, for every second, fifth, ... from the first.
void labelBarLosses(QChart* chart, QCategoryAxis* x, const Histogram& h, int width) {
    const QFontMetrics metrics(x->labelsFont());
    int widest = 0;
    for (const std::int64_t v : h.values)
        widest = std::max(widest, metrics.horizontalAdvance(groupThousands(v)));
    const auto bars = static_cast<std::int64_t>(h.values.size());
    const std::int64_t every = niceStep(bars - 1, fitLabels(chart, metrics, widest, width) - 1);
    for (std::int64_t i = 0; i < bars; i += every)
        x->append(groupThousands(h.values[static_cast<std::size_t>(i)]), static_cast<qreal>(i));
}

// The decimals a percentage needs so that a figure strictly between 0 and 100 never reads as
// either end: one as a rule, more close to the ends, where one in 100 000 battles matters.
int percentDecimals(double percent) {
    constexpr int kMostDecimals = 6;
    // Written as a negation so that NaN, for which both comparisons are false, also takes this way
    // out.
    if (!(percent > 0 && percent < 100))
        return 1;
    int decimals = 1;
    // Adds decimals until the rounded figure leaves both ends: 99.999 rounds to 100 at one and at
    // two decimals and stays 99.999 at three, so the answer is 3. A figure still closer to an end
    // stops at kMostDecimals and may then read as 0 or 100.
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
    // NaN and infinity have no digits to trim and are shown as a dash.
    if (!std::isfinite(percent))
        return QStringLiteral("—");
    QString text = QString::number(percent, 'f', decimals);
    // Zeros are cut only after a decimal point, so "100.0" becomes "100" while a plain "100" would
    // keep its zeros. "12.50" becomes "12.5".
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    // A tiny negative value rounded to zero keeps its sign in the text, and trimming leaves "-0".
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    // The separator goes in last because the trimming above looks for the point that
    // QString::number() writes.
    return text.replace(QLatin1Char('.'), separator);
}

QString sideUnitCaption(const SurvivorColumn& column) {
    return (column.side == 1 ? QStringLiteral("Атк: ") : QStringLiteral("Обр: ")) +
           unitCaption(column.type);
}

// What the note under the losses says of the defender's: that it lost nothing of value, and
// that its defences and domes count for nothing, where it had any; empty where neither holds.
QString defenderLossNote(const BattleStatistics& statistics) {
    const bool defences = std::any_of(
        statistics.survivors.begin(), statistics.survivors.end(), [](const SurvivorSpread& s) {
            return s.column.side == 2 && s.column.type >= kFirstDefenceType;
        });
    if (lostNothingOfValue(statistics.losses[1].both))
        return defences ? QStringLiteral("Защитник не потерял ничего ценного: ") +
                              defenceCostNote() + QLatin1Char('.')
                        : QStringLiteral("Защитник ничего не потерял.");
    if (!defences)
        return {};
    QString note = defenceCostNote() + QLatin1Char('.');
    note[0] = note[0].toUpper();
    return note;
}

}  // namespace

StatisticsPanel::StatisticsPanel(const QString& separator, QWidget* parent)
    : QWidget(parent), m_separator(separator) {
    setObjectName(QStringLiteral("statisticsPanel"));
    // Narrower than its width only where the screen leaves no room and the player moves the
    // splitter; the figures then scroll sideways.
    setMinimumWidth(kMinimumWidth);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    scroll->setWidget(content);

    auto* headingRow = new QHBoxLayout();
    headingRow->addWidget(new QLabel(QStringLiteral("<b>Статистика боёв</b>"), content));
    m_staleNote = new QLabel(kStaleCaption, content);
    m_staleNote->setObjectName(QStringLiteral("staleNote"));
    m_staleNote->setToolTip(
        QStringLiteral("Набор на странице изменён после расчёта: эти цифры не для него"));
    m_staleNote->setStyleSheet(QStringLiteral(
        "QLabel { color: #15181d; background: #d9a441; border-radius: 3px; padding: 0 5px; }"));
    m_staleNote->hide();
    headingRow->addWidget(m_staleNote);
    headingRow->addStretch(1);
    column->addLayout(headingRow);
    m_emptyNote = new QLabel(kNoStatisticsText, content);
    m_emptyNote->setObjectName(QStringLiteral("emptyNote"));
    m_emptyNote->setWordWrap(true);
    column->addWidget(m_emptyNote);
    // The figures of one request: they grey out and go with the page's results.
    m_figures = new QWidget(content);
    m_figures->setObjectName(QStringLiteral("statisticsFigures"));
    m_figures->hide();
    column->addWidget(m_figures);
    auto* layout = new QVBoxLayout(m_figures);
    layout->setContentsMargins(0, 0, 0, 0);
    m_battlesLabel = new QLabel(content);
    m_battlesLabel->setObjectName(QStringLiteral("battlesLabel"));
    layout->addWidget(m_battlesLabel);
    m_seedLabel = new QLabel(content);
    m_seedLabel->setObjectName(QStringLiteral("seedLabel"));
    m_seedLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_seedLabel->setWordWrap(true);
    layout->addWidget(m_seedLabel);
    m_precisionLabel = new QLabel(content);
    m_precisionLabel->setObjectName(QStringLiteral("precisionLabel"));
    m_precisionLabel->setWordWrap(true);
    m_precisionLabel->hide();
    layout->addWidget(m_precisionLabel);
    m_repeatCommand = new RepeatCommandView(content);
    layout->addWidget(m_repeatCommand);

    m_outcomeTable = makeTable(QStringLiteral("outcomeTable"),
                               {QStringLiteral("Доля"), QStringLiteral("95 % интервал")}, content);
    layout->addWidget(m_outcomeTable);

    layout->addWidget(new QLabel(QStringLiteral("<b>Бои для повтора</b>"), content));
    // clang-format off
    using Request = void (StatisticsPanel::*)();
    const std::array<std::tuple<QLabel**, const char*, QPushButton**, const char*, Request>, 3>
        named{{
            {&m_bestLabel,   "bestLabel",   &m_showBestButton,   "showBestButton",
             &StatisticsPanel::bestBattleRequested},
            {&m_worstLabel,  "worstLabel",  &m_showWorstButton,  "showWorstButton",
             &StatisticsPanel::worstBattleRequested},
            {&m_medianLabel, "medianLabel", &m_showMedianButton, "showMedianButton",
             &StatisticsPanel::medianBattleRequested},
        }};
    // clang-format on
    for (const auto& [label, labelName, button, buttonName, request] : named) {
        auto* row = new QHBoxLayout();
        *label = new QLabel(content);
        (*label)->setObjectName(QString::fromLatin1(labelName));
        (*label)->setTextInteractionFlags(Qt::TextSelectableByMouse);
        (*label)->setWordWrap(true);
        *button = new QPushButton(kShowBattleCaption, content);
        (*button)->setObjectName(QString::fromLatin1(buttonName));
        // Nothing to fight again until a request has statistics.
        (*button)->setEnabled(false);
        connect(*button, &QPushButton::clicked, this, request);
        row->addWidget(*label, 1);
        row->addWidget(*button);
        layout->addLayout(row);
    }
    m_stopReplayButton = new QPushButton(QStringLiteral("Прервать повтор"), content);
    m_stopReplayButton->setObjectName(QStringLiteral("stopReplayButton"));
    m_stopReplayButton->hide();
    connect(m_stopReplayButton, &QPushButton::clicked, this, &StatisticsPanel::replayStopRequested);
    // Beside the heading: a replay under way can be stopped whatever becomes of the figures.
    headingRow->addWidget(m_stopReplayButton);

    m_roundsLabel = new QLabel(content);
    m_roundsLabel->setObjectName(QStringLiteral("roundsLabel"));
    layout->addWidget(m_roundsLabel);
    m_roundsChart = makeChart(QStringLiteral("roundsChart"),
                              QStringLiteral("Бой закончился в раунде"), content, layout);

    layout->addWidget(new QLabel(QStringLiteral("<b>Потери</b>"), content));
    m_lossTable = makeTable(
        QStringLiteral("lossTable"),
        {QStringLiteral("Ресурс Т"), QStringLiteral("Ресурс К"), QStringLiteral("Всего")}, content);
    layout->addWidget(m_lossTable);
    m_lossNote = new QLabel(content);
    m_lossNote->setObjectName(QStringLiteral("lossNote"));
    m_lossNote->setWordWrap(true);
    layout->addWidget(m_lossNote);

    layout->addWidget(new QLabel(QStringLiteral("<b>Обломки и коллекторы</b>"), content));
    m_debrisTable = makeTable(QStringLiteral("debrisTable"),
                              {QStringLiteral("Среднее"), QStringLiteral("95 %")}, content);
    layout->addWidget(m_debrisTable);
    m_collectorsLabel = new QLabel(content);
    m_collectorsLabel->setObjectName(QStringLiteral("collectorsLabel"));
    layout->addWidget(m_collectorsLabel);

    layout->addWidget(new QLabel(QStringLiteral("<b>Уцелело</b>"), content));
    m_survivorTable = makeTable(QStringLiteral("survivorTable"),
                                {QStringLiteral("Среднее"), QStringLiteral("Отклонение"),
                                 QStringLiteral("Мин."), QStringLiteral("Макс.")},
                                content);
    layout->addWidget(m_survivorTable);

    m_lossChart = makeChart(QStringLiteral("lossChart"),
                            QStringLiteral("Потери атакующего (оба ресурса)"), content, layout);

    // The commands and the history are no figures of the request: they stay as they are.
    layout = column;
    auto* copies = new QHBoxLayout();
    auto* copyLinkButton = new QPushButton(kCopyLinkCaption, content);
    copyLinkButton->setObjectName(QStringLiteral("copyLinkButton"));
    connect(copyLinkButton, &QPushButton::clicked, this, &StatisticsPanel::copyLinkRequested);
    auto* copyResultsButton = new QPushButton(kCopyResultsCaption, content);
    copyResultsButton->setObjectName(QStringLiteral("copyResultsButton"));
    connect(copyResultsButton, &QPushButton::clicked, this, &StatisticsPanel::copyResultsRequested);
    copies->addWidget(copyLinkButton);
    copies->addWidget(copyResultsButton);
    layout->addLayout(copies);
    // The results for a forum or a chat, and the analyses of the set-up in windows of their own.
    auto* more = new QGridLayout();
    // clang-format off
    using Command = void (StatisticsPanel::*)();
    const std::array<std::tuple<const QString*, const char*, Command>, 4> commands{{
        {&kForumCaption,      "copyForumButton", &StatisticsPanel::forumCopyRequested},
        {&kFixedWidthCaption, "copyTextButton",  &StatisticsPanel::textCopyRequested},
        {&kSweepCaption,      "sweepButton",     &StatisticsPanel::sweepRequested},
        {&kGridCaption,       "gridButton",      &StatisticsPanel::gridRequested},
    }};
    // clang-format on
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const auto& [caption, name, command] = commands[i];
        auto* button = new QPushButton(*caption, content);
        button->setObjectName(QString::fromLatin1(name));
        connect(button, &QPushButton::clicked, this, command);
        more->addWidget(button, static_cast<int>(i / 2), static_cast<int>(i % 2));
    }
    layout->addLayout(more);
    layout->addWidget(new QLabel(QStringLiteral("<b>По типам войск</b>"), content));
    m_types = new TypeAccounting(separator, content);
    connect(m_types, &TypeAccounting::countingChanged, this, &StatisticsPanel::countByTypeChanged);
    layout->addWidget(m_types);

    layout->addWidget(
        new QLabel(QStringLiteral("<b>История</b> (двойной щелчок открывает набор)"), content));
    m_historyList = new QTreeWidget(content);
    m_historyList->setObjectName(QStringLiteral("historyList"));
    m_historyList->setHeaderLabels({QStringLiteral("Время"), QStringLiteral("Набор"),
                                    QStringLiteral("Боёв"), QStringLiteral("Победа"),
                                    QStringLiteral("Потери атк.")});
    m_historyList->setRootIsDecorated(false);
    m_historyList->setUniformRowHeights(true);
    m_historyList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_historyList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_historyList->setMinimumHeight(kHistoryHeight);
    connect(m_historyList, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        emit historyEntryActivated(m_historyList->indexOfTopLevelItem(item));
    });
    layout->addWidget(m_historyList);
    auto* clearHistoryButton = new QPushButton(kClearHistoryCaption, content);
    clearHistoryButton->setObjectName(QStringLiteral("clearHistoryButton"));
    connect(clearHistoryButton, &QPushButton::clicked, this,
            &StatisticsPanel::clearHistoryRequested);
    layout->addWidget(clearHistoryButton, 0, Qt::AlignLeft);
    layout->addStretch(1);
}

void StatisticsPanel::showRequest(const FoughtRequest& fought) {
    m_precisionLabel->setVisible(fought.precision.has_value());
    if (fought.precision)
        m_precisionLabel->setText(PrecisionChoice::reachedText(*fought.precision, m_separator));
    m_types->showRequest(fought);
}

bool StatisticsPanel::countsByType() const {
    return m_types->counting();
}

void StatisticsPanel::followPage(PageResults results) {
    const bool shown = m_filled && results != PageResults::None;
    const bool stale = shown && results == PageResults::Stale;
    m_emptyNote->setVisible(!shown);
    m_figures->setVisible(shown);
    m_figures->setEnabled(!stale);
    m_staleNote->setVisible(stale);
    // A chart is drawn in a scene of its own, which a disabled view does not grey.
    for (QChart* chart : {m_roundsChart, m_lossChart})
        chart->setOpacity(stale ? kStaleOpacity : 1.0);
}

bool StatisticsPanel::isStale() const {
    return !m_staleNote->isHidden();
}

void StatisticsPanel::forgetStatistics() {
    m_filled = false;
    followPage(PageResults::None);
}

void StatisticsPanel::setReplayRunning(bool running) {
    m_stopReplayButton->setVisible(running);
}

QString StatisticsPanel::number(double value, int decimals) const {
    return groupDecimal(value, decimals, m_separator);
}

void StatisticsPanel::showStatistics(const BattleStatistics& statistics) {
    m_filled = true;
    followPage(PageResults::Fresh);
    m_battlesLabel->setText(QStringLiteral("Боёв: %1").arg(groupThousands(statistics.battles)));
    m_seedLabel->setText(
        QStringLiteral("Начальное число: %1").arg(QString::number(statistics.seed)));

    // clang-format off
    const std::array<std::pair<const char*, const Share*>, 3> shares{{
        {"Победа атакующего",     &statistics.attackerWins},
        {"Победа защитника",      &statistics.defenderWins},
        {"Ничья",                 &statistics.draws},
    }};
    // clang-format on
    for (int r = 0; r < static_cast<int>(shares.size()); ++r) {
        const Share& s = *shares[static_cast<std::size_t>(r)].second;
        // Both bounds at the same decimals, so that the interval reads as one figure.
        const int bounds = std::max(percentDecimals(s.low), percentDecimals(s.high));
        setRow(
            m_outcomeTable, r, QString::fromUtf8(shares[static_cast<std::size_t>(r)].first),
            {percentText(s.percent, percentDecimals(s.percent), m_separator) + QStringLiteral(" %"),
             percentText(s.low, bounds, m_separator) + QStringLiteral(" … ") +
                 percentText(s.high, bounds, m_separator) + QStringLiteral(" %")});
    }
    fitHeight(m_outcomeTable);

    // The best and the worst battle lost the least and the most, so their losses are known here.
    const Spread& attackerLoss = statistics.losses[0].both;
    for (QPushButton* button : {m_showBestButton, m_showWorstButton, m_showMedianButton})
        button->setEnabled(true);
    m_bestLabel->setText(
        QStringLiteral("Лучший для атакующего: бой №%1 (потери %2)")
            .arg(QString::number(statistics.named.best), number(attackerLoss.min)));
    m_worstLabel->setText(
        QStringLiteral("Худший для атакующего: бой №%1 (потери %2)")
            .arg(QString::number(statistics.named.worst), number(attackerLoss.max)));
    m_medianLabel->setText(
        QStringLiteral("У медианы потерь атакующего: бой №%1 (медиана %2)")
            .arg(QString::number(statistics.named.median), number(attackerLoss.p50)));

    m_roundsLabel->setText(
        QStringLiteral("Раундов в среднем: %1").arg(number(statistics.roundsMean, 2)));
    QStringList rounds;
    for (int r = 1; r <= kMaxRounds; ++r) {
        rounds << QString::number(r);
    }
    auto* roundAxis = new QBarCategoryAxis();
    roundAxis->append(rounds);
    roundAxis->setTitleText(QStringLiteral("раунд"));
    const std::vector<std::int64_t> roundCounts{statistics.roundCounts.begin(),
                                                statistics.roundCounts.end()};
    setBars(m_roundsChart, roundCounts, roundAxis, [roundCounts](int index) {
        return QStringLiteral("Раунд %1\nбоёв: %2")
            .arg(index + 1)
            .arg(groupThousands(roundCounts[static_cast<std::size_t>(index)]));
    });

    // A row per side and measure, a column per resource: three columns of large numbers fit
    // the panel's width where seven would not.
    // A defender that lost nothing of value has no rows: the note under the table says why.
    const std::size_t sides = lostNothingOfValue(statistics.losses[1].both) ? 1 : 2;
    m_lossTable->setRowCount(static_cast<int>(sides * kSpreadRows.size()));
    for (std::size_t side = 0; side < sides; ++side) {
        const LossSpreads& l = statistics.losses[side];
        const std::array<const Spread*, 3> columns{&l.first, &l.second, &l.both};
        for (std::size_t m = 0; m < kSpreadRows.size(); ++m) {
            QStringList cells;
            for (const Spread* s : columns) {
                // clang-format off
                const std::array<double, 7> values{
                    s->mean, s->sd, s->p5, s->p50, s->p95, s->min, s->max};
                // clang-format on
                cells << number(values[m]);
            }
            setRow(m_lossTable, static_cast<int>(side * kSpreadRows.size() + m),
                   QString::fromUtf8(side == 0 ? "Атк: " : "Обр: ") +
                       QString::fromUtf8(kSpreadRows[m]),
                   cells);
            if (side == 1)
                m_lossTable->verticalHeaderItem(static_cast<int>(side * kSpreadRows.size() + m))
                    ->setToolTip(QStringLiteral("Потери защитника: ") + defenceCostNote());
        }
    }
    fitHeight(m_lossTable);
    m_lossNote->setText(defenderLossNote(statistics));
    m_lossNote->setVisible(!m_lossNote->text().isEmpty());

    setRow(m_debrisTable, 0, QStringLiteral("Ресурс Т"),
           {number(statistics.debrisFirst.mean), number(statistics.debrisFirst.p95)});
    setRow(m_debrisTable, 1, QStringLiteral("Ресурс К"),
           {number(statistics.debrisSecond.mean), number(statistics.debrisSecond.p95)});
    setRow(m_debrisTable, 2, QStringLiteral("Всего"),
           {number(statistics.debrisBoth.mean), number(statistics.debrisBoth.p95)});
    setRow(m_debrisTable, 3, QStringLiteral("Коллекторов"),
           {number(statistics.collectors.mean, 1), groupThousands(statistics.collectors95)});
    fitHeight(m_debrisTable);
    m_collectorsLabel->setText(QStringLiteral("Коллекторов хватит в 95 % боёв: %1")
                                   .arg(groupThousands(statistics.collectors95)));

    m_survivorTable->setRowCount(0);
    for (int r = 0; r < static_cast<int>(statistics.survivors.size()); ++r) {
        const SurvivorSpread& s = statistics.survivors[static_cast<std::size_t>(r)];
        setRow(m_survivorTable, r, sideUnitCaption(s.column),
               {number(s.mean, 1), number(s.sd, 1), groupThousands(s.min), groupThousands(s.max)});
        m_survivorTable->verticalHeaderItem(r)->setToolTip(unitToolTip(s.column.type));
    }
    fitHeight(m_survivorTable);

    // The bars' tooltips give each bin's losses; the axis under them gives the scale.
    const Histogram h = statistics.attackerLosses;
    auto* lossAxis = new QCategoryAxis();
    lossAxis->setTitleText(QStringLiteral("потери"));
    setBars(m_lossChart, h.counts, lossAxis, [h](int index) {
        const auto bin = static_cast<std::size_t>(index);
        const std::int64_t low =
            h.values.empty() ? h.from + static_cast<std::int64_t>(index) * h.width : h.values[bin];
        const QString losses =
            h.width == h.step ? groupThousands(low)
                              : QStringLiteral("%1 … %2").arg(
                                    groupThousands(low), groupThousands(low + h.width - h.step));
        return QStringLiteral("Потери %1\nбоёв: %2").arg(losses, groupThousands(h.counts[bin]));
    });
    lossAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    lossAxis->setStartValue(-0.5);
    if (h.values.empty())
        labelLosses(m_lossChart, lossAxis, h, kWidth - kCountAxisWidth);
    else
        labelBarLosses(m_lossChart, lossAxis, h, kWidth - kCountAxisWidth);
    lossAxis->setRange(-0.5, static_cast<qreal>(h.counts.size()) - 0.5);
}

}  // namespace tavrel
