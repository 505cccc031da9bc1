/*
 * Fights a sweep over one key of a battle set-up and shows what came of it. The key box and the
 * three number boxes form a KeyRange; start() checks the set-ups it yields against m_base and
 * hands the range to the runner. The runner's sweepReady signal brings the finished sweep to
 * showSweep(), which stores it in m_sweep and then redraws the chart and the table. Tooltips,
 * clicks and double clicks read m_sweep later, so it must match what is drawn. Picking a key
 * refills the number boxes from m_base, which therefore has to be set first.
 */
#include "app/sweepwindow.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QCursor>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPen>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "app/analysiscontrols.h"
#include "app/analysisrunner.h"
#include "app/grouping.h"
#include "simbridge/statistics.h"

namespace tavrel {

namespace {

// The boxes hold non-negative 32-bit values, so a count of the points between two of them can need
// more than 32 bits; countPoints() widens for that.
constexpr int kValueMost = std::numeric_limits<std::int32_t>::max();

// The three outcomes: their captions and colours, as the page's sides have them.
struct OutcomeLine {
    const char* caption;
    QColor colour;
};
// The order is the one sharesOf() returns, since both are read with the same index. The loss lines
// also take the first two colours, by side.
const std::array<OutcomeLine, 3> kOutcomeLines{{
    {"Победа атакующего", QColor(0xc0, 0x39, 0x2b)},
    {"Победа защитника", QColor(0x27, 0x80, 0x3b)},
    {"Ничья", QColor(0x70, 0x70, 0x70)},
}};

// Each outcome's count is taken over the same number of runs, and the results come in the order of
// kOutcomeLines: attacker, defender, draw.
std::array<Share, 3> sharesOf(const FoughtRequest& f) {
    return {wilsonShare(f.tally.attackerWins, f.tally.runs),
            wilsonShare(f.tally.defenderWins, f.tally.runs),
            wilsonShare(f.tally.draws, f.tally.runs)};
}

QSpinBox* valueBox(const QString& name, QWidget* parent) {
    auto* box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setRange(0, kValueMost);
    box->setGroupSeparatorShown(true);
    return box;
}

// The least step of 1, 2 or 5 times a power of ten that covers span in at most steps steps.
double niceStep(double span, int steps) {
    // A logarithm of zero or less would give no usable power of ten.
    if (span <= 0)
        return 1;
    // For a span of 360 in 5 steps rough is 72 and power 10; the factors 1, 2 and 5 give too
    // little, so the step is 100.
    const double rough = span / steps;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double factor : {1.0, 2.0, 5.0, 10.0})
        if (factor * power >= rough)
            return factor * power;
    // Reached only if rounding in the logarithm leaves even ten times the power below rough.
    return 10 * power;
}

// An axis from 0 (or from) to a nice top above most, labelled in grouped whole numbers.
QCategoryAxis* groupedAxis(double from, double most, const QString& title) {
    // From 120 to 480 the step is 100, first is 100 and top is 500, so the labels run 100, 200 and
    // on to 500.
    auto* axis = new QCategoryAxis();
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // The span counts as at least 1, so equal ends still give a positive step.
    const double step = niceStep(std::max(1.0, most - from), 5);
    const double first = std::floor(from / step) * step;
    // The top stays at least one step above first, even when most falls on first itself.
    const double top = std::max(first + step, std::ceil(most / step) * step);
    axis->setStartValue(first);
    // The half step of slack keeps the last label when repeated adding has pushed v slightly above
    // top.
    for (double v = first; v <= top + step / 2; v += step)
        axis->append(groupThousands(static_cast<std::int64_t>(std::llround(v))), v);
    axis->setRange(first, top);
    axis->setTitleText(title);
    return axis;
}

}  // namespace

// Builds the controls first, then the connections, and chooses a key last, so that the choice
// reaches the handlers and fills the number boxes.
SweepWindow::SweepWindow(AnalysisRunner& runner, const QString& separator, QWidget* parent)
    : QWidget(parent, Qt::Window), m_runner(runner), m_separator(separator) {
    setObjectName(QStringLiteral("sweepWindow"));
    setWindowTitle(kTitle);
    resize(960, 660);
    auto* layout = new QVBoxLayout(this);

    auto* rangeRow = new QHBoxLayout();
    layout->addLayout(rangeRow);
    keyBox = new QComboBox(this);
    keyBox->setObjectName(QStringLiteral("sweepKeyBox"));
    // Each item carries its index in setupKeys(); range() and chooseKey() go by this data and not
    // by the caption.
    for (std::size_t i = 0; i < setupKeys().size(); ++i)
        keyBox->addItem(keyCaption(setupKeys()[i]), static_cast<int>(i));
    fromBox = valueBox(QStringLiteral("sweepFromBox"), this);
    toBox = valueBox(QStringLiteral("sweepToBox"), this);
    stepBox = valueBox(QStringLiteral("sweepStepBox"), this);
    // A step of 0 would never get from one end of the range to the other.
    stepBox->setMinimum(1);
    pointsLabel = new QLabel(this);
    pointsLabel->setObjectName(QStringLiteral("sweepPointsLabel"));
    const std::array<std::pair<const char*, QWidget*>, 4> fields{
        {{"Величина:", keyBox}, {"от", fromBox}, {"до", toBox}, {"шаг", stepBox}}};
    for (const auto& [caption, field] : fields) {
        auto* label = new QLabel(QString::fromUtf8(caption), this);
        label->setBuddy(field);
        rangeRow->addWidget(label);
        // Only the key box stretches when the window is widened.
        rangeRow->addWidget(field, field == keyBox ? 1 : 0);
    }
    rangeRow->addWidget(pointsLabel);

    fightBar = new PointFightBar(runner, this);
    layout->addWidget(fightBar);

    chart = new QChart();
    chart->setObjectName(QStringLiteral("sweepChart"));
    chart->setMargins(QMargins(2, 2, 2, 2));
    chart->legend()->setAlignment(Qt::AlignBottom);
    chartView = new QChartView(chart, this);
    chartView->setObjectName(QStringLiteral("sweepChartView"));
    chartView->setRenderHint(QPainter::Antialiasing);
    chartView->setMinimumHeight(260);
    layout->addWidget(chartView, 3);

    // The seven columns are filled by position, so the headers and the cells in fillTable() must
    // keep the same order.
    table = new QTableWidget(0, 7, this);
    table->setObjectName(QStringLiteral("sweepTable"));
    table->setHorizontalHeaderLabels(
        {QStringLiteral("Значение"), QStringLiteral("Боёв"), QStringLiteral("Победа атакующего"),
         QStringLiteral("Победа защитника"), QStringLiteral("Ничья"),
         QStringLiteral("Потери атакующего"), QStringLiteral("Потери защитника")});
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->setToolTip(QStringLiteral("Двойной щелчок открывает набор в симуляторе"));
    layout->addWidget(table, 2);

    // A new key discards the range typed and takes the default one for that key in m_base. Each
    // setValue() that changes a box also runs countPoints(), so the count settles with the last
    // change.
    connect(keyBox, &QComboBox::currentIndexChanged, this, [this] {
        const KeyRange r = defaultSweepRange(
            m_base, setupKeys()[static_cast<std::size_t>(keyBox->currentData().toInt())]);
        fromBox->setValue(r.from);
        toBox->setValue(r.to);
        stepBox->setValue(r.step);
    });
    for (QSpinBox* box : {fromBox, toBox, stepBox})
        connect(box, &QSpinBox::valueChanged, this, &SweepWindow::countPoints);
    connect(fightBar, &PointFightBar::startAsked, this, &SweepWindow::start);
    connect(&runner, &AnalysisRunner::sweepReady, this, &SweepWindow::showSweep);
    // Before the first sweep there is nothing to open; otherwise the row number is the point's
    // index, since fillTable() adds one row per point in order.
    connect(table, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        if (m_sweep && row >= 0 && static_cast<std::size_t>(row) < m_sweep->points.size())
            emit openSetup(m_sweep->points[static_cast<std::size_t>(row)].setup);
    });
    chooseKey("I");
}

// m_base is replaced before any key is chosen, because the key's handler computes the default
// range from it. With no attacker unit present the key already chosen is chosen again, which
// renews its range for the new set-up.
void SweepWindow::setBase(const BattleSetup& base) {
    m_base = base;
    // The attacker's first unit type present, the one a player most often asks about.
    for (const SetupKey& key : setupKeys()) {
        // Keys with level set are passed over, and so are those whose value is 0.
        if (key.side == 1 && !key.level && keyValue(base, key) > 0) {
            chooseKey(key.name);
            return;
        }
    }
    chooseKey(setupKeys()[static_cast<std::size_t>(keyBox->currentData().toInt())].name);
}

// An unknown name leaves the key and the range as they are.
void SweepWindow::chooseKey(const std::string& name) {
    const SetupKey* key = findSetupKey(name);
    if (!key)
        return;
    // The subtraction gives the key's index because findSetupKey() points into the array of
    // setupKeys().
    const int index = keyBox->findData(static_cast<int>(key - setupKeys().data()));
    // Setting the index a combo box already has emits nothing, so the signal is emitted by hand to
    // make the range follow m_base again.
    if (index == keyBox->currentIndex())
        emit keyBox->currentIndexChanged(index);
    else
        keyBox->setCurrentIndex(index);
}

KeyRange SweepWindow::range() const {
    return {setupKeys()[static_cast<std::size_t>(keyBox->currentData().toInt())], fromBox->value(),
            toBox->value(), stepBox->value()};
}

// Shows how many points the range gives and allows a start only when the number is within the
// limit.
void SweepWindow::countPoints() {
    const KeyRange r = range();
    // Both ends are inclusive as far as the step reaches: from 100 to 450 by 100 gives 350 / 100 +
    // 1 = 4 points. The subtraction is done in 64 bits, since 0 to 2147483647 by 1 gives
    // 2147483648 points. A reversed range counts as none.
    const std::int64_t points =
        r.from > r.to ? 0 : (std::int64_t{r.to} - r.from) / std::max(1, r.step) + 1;
    const bool fits = points >= 1 && points <= kMostSweepPoints;
    pointsLabel->setText(
        fits ? QStringLiteral("точек: %1").arg(points)
             : QStringLiteral("точек: %1 (нужно от 1 до %2)").arg(points).arg(kMostSweepPoints));
    fightBar->startButton->setEnabled(fits);
}

// The set-ups are built here only to be checked; a refusal is shown in the bar and nothing is
// started. The runner gets the base and the range, and its answer comes later through showSweep().
void SweepWindow::start() {
    const KeyRange r = range();
    const std::string refusal = pointsRefusal(sweepSetups(m_base, r));
    if (!refusal.empty()) {
        fightBar->say(QString::fromStdString(refusal));
        return;
    }
    m_runner.startSweep(m_base, r, fightBar->settings());
}

void SweepWindow::showSweep(std::shared_ptr<const Sweep> sweep) {
    // Stored before drawing, since drawChart(), fillTable() and pointText() all read the member.
    m_sweep = std::move(sweep);
    drawChart();
    fillTable();
    // The sum over all points is kept in 64 bits.
    std::int64_t battles = 0;
    for (const FoughtRequest& point : m_sweep->points)
        battles += point.tally.runs;
    fightBar->say(QStringLiteral("%1: точек %2, боёв %3, начальное число %4")
                      .arg(keyCaption(m_sweep->range.key))
                      .arg(m_sweep->points.size())
                      .arg(groupThousands(battles), QString::number(m_sweep->seed)));
}

// The value is already in per cent, so it is only rounded to one decimal and not multiplied.
QString SweepWindow::percent(double value) const {
    return groupDecimal(value, 1, m_separator) + QStringLiteral(" %");
}

QString SweepWindow::pointText(std::size_t index) const {
    // An index outside the sweep, or no sweep at all, gives an empty text.
    if (!m_sweep || index >= m_sweep->points.size())
        return {};
    const FoughtRequest& f = m_sweep->points[index];
    QString text = QStringLiteral("%1: %2\nБоёв: %3, начальное число %4")
                       .arg(keyCaption(m_sweep->range.key), groupThousands(m_sweep->values[index]),
                            groupThousands(f.tally.runs), QString::number(f.seed));
    const auto shares = sharesOf(f);
    for (std::size_t i = 0; i < shares.size(); ++i)
        text += QStringLiteral("\n%1: %2 (95 %: %3 … %4)")
                    .arg(QString::fromUtf8(kOutcomeLines[i].caption), percent(shares[i].percent),
                         groupDecimal(shares[i].low, 1, m_separator), percent(shares[i].high));
    text += QStringLiteral("\nПотери атакующего: %1\nПотери защитника: %2")
                .arg(groupThousands(f.figures.attackerLossTotal),
                     groupThousands(f.figures.defenderLossTotal));
    return text;
}

// The comparison is strict, so the earlier point wins a tie: among 10, 20 and 30 the value 15
// finds 10, and 27 finds 30. A sweep must be present.
std::size_t SweepWindow::pointAt(double value) const {
    std::size_t best = 0;
    for (std::size_t i = 1; i < m_sweep->values.size(); ++i)
        if (std::abs(m_sweep->values[i] - value) < std::abs(m_sweep->values[best] - value))
            best = i;
    return best;
}

// Rebuilds the chart from nothing for each sweep. The axes go in before the series, because a
// series can be attached only to an axis the chart already has.
void SweepWindow::drawChart() {
    // This deletes the old series too, and their hover and click connections end with them.
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes()) {
        // Removing an axis hands it back to the caller, so it has to be deleted here.
        chart->removeAxis(axis);
        delete axis;
    }
    chart->setTitle(QStringLiteral("Зависимость от: ") + keyCaption(m_sweep->range.key));
    const auto& values = m_sweep->values;
    // A sweep of one point would make an axis of no width, so the end is at least 1 above the
    // start.
    const double first = values.front(), last = std::max<double>(values.back(), first + 1);
    auto* x = groupedAxis(first, last, keyCaption(m_sweep->range.key));
    // groupedAxis() widens the range to round numbers; this narrows it to the values fought while
    // the labels stay on the round ones. A sweep from 120 to 480 is drawn over just that stretch.
    x->setRange(first, last);
    auto* shares = new QValueAxis();
    shares->setRange(0, 100);
    // The format follows printf, where a doubled sign prints a single per cent sign.
    shares->setLabelFormat(QStringLiteral("%d %%"));
    shares->setTitleText(QStringLiteral("исход, % боёв"));
    // Starting at 1 gives the axis some height when neither side lost anything.
    std::int64_t mostLoss = 1;
    for (const FoughtRequest& f : m_sweep->points)
        mostLoss = std::max({mostLoss, f.figures.attackerLossTotal, f.figures.defenderLossTotal});
    auto* losses = groupedAxis(0, static_cast<double>(mostLoss), QStringLiteral("потери за бой"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(shares, Qt::AlignLeft);
    chart->addAxis(losses, Qt::AlignRight);

    // The series must belong to the chart before it can be attached to the axes.
    auto attach = [&](QAbstractSeries* series, QAbstractAxis* y) {
        chart->addSeries(series);
        series->attachAxis(x);
        series->attachAxis(y);
    };
    // The figures of the point nearest the cursor, and its set-up on a click.
    auto watch = [this](QXYSeries* series) {
        // The position reported lies anywhere along the line, between points as well, so pointAt()
        // finds the nearest point when the event comes.
        connect(series, &QXYSeries::hovered, this, [this](const QPointF& point, bool state) {
            if (state)
                QToolTip::showText(QCursor::pos(), pointText(pointAt(point.x())), chartView);
            else
                QToolTip::hideText();
        });
        connect(series, &QXYSeries::clicked, this, [this](const QPointF& point) {
            emit openSetup(m_sweep->points[pointAt(point.x())].setup);
        });
    };
    for (std::size_t i = 0; i < kOutcomeLines.size(); ++i) {
        auto* low = new QLineSeries();
        auto* high = new QLineSeries();
        auto* line = new QLineSeries();
        for (std::size_t p = 0; p < m_sweep->points.size(); ++p) {
            // All three shares are computed for the point and the one for this outcome is picked.
            const Share s = sharesOf(m_sweep->points[p])[i];
            low->append(values[p], s.low);
            high->append(values[p], s.high);
            line->append(values[p], s.percent);
        }
        auto* band = new QAreaSeries(high, low);
        // The band does not own its edges; they go with it.
        high->setParent(band);
        low->setParent(band);
        QColor fill = kOutcomeLines[i].colour;
        fill.setAlpha(50);
        band->setBrush(fill);
        band->setPen(Qt::NoPen);
        band->setName(QString::fromUtf8(kOutcomeLines[i].caption) + QStringLiteral(", 95 %"));
        // The legend has markers for a series only once it is in the chart, so they are hidden
        // after this call.
        attach(band, shares);
        // The band goes with its line's colour; the legend names the line alone.
        for (QLegendMarker* marker : chart->legend()->markers(band))
            marker->setVisible(false);
        line->setName(QString::fromUtf8(kOutcomeLines[i].caption));
        line->setPen(QPen(kOutcomeLines[i].colour, 2));
        // With more than 60 values the point marks are left out and only the line is drawn.
        line->setPointsVisible(values.size() <= 60);
        attach(line, shares);
        watch(line);
    }
    // Side 1 takes the colour of the attacker's victory and side 2 that of the defender's; the
    // dashes and the right-hand axis set the losses apart from the shares.
    for (int side = 1; side <= 2; ++side) {
        auto* line = new QLineSeries();
        for (std::size_t p = 0; p < m_sweep->points.size(); ++p) {
            const PageFigures& f = m_sweep->points[p].figures;
            line->append(values[p], static_cast<double>(side == 1 ? f.attackerLossTotal
                                                                  : f.defenderLossTotal));
        }
        line->setName(side == 1 ? QStringLiteral("Потери атакующего")
                                : QStringLiteral("Потери защитника"));
        line->setPen(
            QPen(kOutcomeLines[static_cast<std::size_t>(side - 1)].colour, 1.5, Qt::DashLine));
        attach(line, losses);
        watch(line);
    }
}

// The rows must exist before setItem() can fill them. The table owns its items and deletes an old
// one when a new one takes its cell.
void SweepWindow::fillTable() {
    table->setRowCount(static_cast<int>(m_sweep->points.size()));
    for (std::size_t p = 0; p < m_sweep->points.size(); ++p) {
        const FoughtRequest& f = m_sweep->points[p];
        // Value, battles, three shares and two losses, in the order of the headers.
        QStringList cells{groupThousands(m_sweep->values[p]), groupThousands(f.tally.runs)};
        for (const Share& s : sharesOf(f))
            cells << percent(s.percent) + QStringLiteral(" (") +
                         groupDecimal(s.low, 1, m_separator) + QStringLiteral(" … ") +
                         groupDecimal(s.high, 1, m_separator) + QLatin1Char(')');
        cells << groupThousands(f.figures.attackerLossTotal)
              << groupThousands(f.figures.defenderLossTotal);
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Every cell of a row carries the whole point's text, so the tooltip is the same
            // wherever the cursor rests.
            item->setToolTip(pointText(p));
            table->setItem(static_cast<int>(p), c, item);
        }
    }
}

}  // namespace tavrel
