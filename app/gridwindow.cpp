/*
 * Lets the player choose two levels of one side with a range for each, and paints the fought grid
 * as a table of win shares. Choices flow from m_base through chooseSide() into the boxes, then
 * through ranges() and start() to the runner. The result returns by gridReady to showGrid(), which
 * keeps it in m_grid. Captions, tooltips and double clicks read that grid rather than the boxes,
 * which may have changed since. Cells lie row by row in one list, and every conversion between
 * table position and index relies on that order.
 */
#include "app/gridwindow.h"

#include <QBrush>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

#include "app/analysiscontrols.h"
#include "app/analysisrunner.h"
#include "app/grouping.h"
#include "simbridge/statistics.h"

namespace tavrel {

GridWindow::GridWindow(AnalysisRunner& runner, const QString& separator, QWidget* parent)
    : QWidget(parent, Qt::Window), m_runner(runner), m_separator(separator) {
    setObjectName(QStringLiteral("gridWindow"));
    setWindowTitle(kTitle);
    resize(900, 600);
    auto* layout = new QVBoxLayout(this);

    auto* keys = new QGridLayout();
    layout->addLayout(keys);
    sideBox = new QComboBox(this);
    sideBox->setObjectName(QStringLiteral("gridSideBox"));
    // The item data is the side's number, which chooseSide() looks up; the position in the list
    // carries no meaning.
    sideBox->addItem(QStringLiteral("Уровни защитника"), 2);
    sideBox->addItem(QStringLiteral("Уровни атакующего"), 1);
    keys->addWidget(sideBox, 0, 0, 1, 2);
    const std::array<const char*, 2> axes{"Строки:", "Столбцы:"};
    // Axis 0 is the rows and axis 1 the columns. Object names count from 1, and layout row 0 is
    // taken by the side box, hence the added ones.
    for (std::size_t a = 0; a < 2; ++a) {
        const int row = static_cast<int>(a) + 1;
        keyBoxes[a] = new QComboBox(this);
        keyBoxes[a]->setObjectName(QStringLiteral("gridKeyBox%1").arg(a + 1));
        fromBoxes[a] = new QSpinBox(this);
        fromBoxes[a]->setObjectName(QStringLiteral("gridFromBox%1").arg(a + 1));
        toBoxes[a] = new QSpinBox(this);
        toBoxes[a]->setObjectName(QStringLiteral("gridToBox%1").arg(a + 1));
        // A spin box stops at 99 by default and would silently clamp a higher level. The width of
        // a range is checked in start() instead.
        for (QSpinBox* box : {fromBoxes[a], toBoxes[a]})
            box->setRange(0, std::numeric_limits<std::int32_t>::max());
        auto* label = new QLabel(QString::fromUtf8(axes[a]), this);
        label->setBuddy(keyBoxes[a]);
        keys->addWidget(label, row, 0);
        keys->addWidget(keyBoxes[a], row, 1);
        keys->addWidget(new QLabel(QStringLiteral("от"), this), row, 2);
        keys->addWidget(fromBoxes[a], row, 3);
        keys->addWidget(new QLabel(QStringLiteral("до"), this), row, 4);
        keys->addWidget(toBoxes[a], row, 5);
        connect(keyBoxes[a], &QComboBox::currentIndexChanged, this, [this, a] { bracket(a); });
    }
    // Column 6 holds nothing and takes the spare width, so the fields stay together on the left.
    keys->setColumnStretch(6, 1);

    fightBar = new PointFightBar(runner, this);
    layout->addWidget(fightBar);

    table = new QTableWidget(this);
    table->setObjectName(QStringLiteral("gridTable"));
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    layout->addWidget(table, 1);
    worstLabel = new QLabel(this);
    worstLabel->setObjectName(QStringLiteral("gridWorstLabel"));
    bestLabel = new QLabel(this);
    bestLabel->setObjectName(QStringLiteral("gridBestLabel"));
    for (QLabel* label : {worstLabel, bestLabel}) {
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(label);
    }

    connect(sideBox, &QComboBox::currentIndexChanged, this,
            [this] { chooseSide(sideBox->currentData().toInt()); });
    connect(fightBar, &PointFightBar::startAsked, this, &GridWindow::start);
    connect(&runner, &AnalysisRunner::gridReady, this, &GridWindow::showGrid);
    // Opens the set-up stored with the cell, so it is the one that was fought even if setBase()
    // has changed m_base since. With 7 columns, row 2 and column 2 give cell 2 * 7 + 2 = 16.
    connect(table, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        if (!m_grid || row < 0 || column < 0)
            return;
        const std::size_t cell = static_cast<std::size_t>(row) * m_grid->columns.size() +
                                 static_cast<std::size_t>(column);
        if (cell < m_grid->cells.size())
            emit openSetup(m_grid->cells[cell].setup);
    });
    // Must come last, as it fills the boxes created above. Until setBase() is called, the ranges
    // come from a default-constructed set-up.
    chooseSide(2);
}

// Both boxes get the same list, the levels of one side. Each item carries its index in
// setupKeys(), because the filter makes positions in the box differ from it. Signals are blocked
// since clearing and refilling change the current item, and bracket() would run on a half-filled
// box.
void GridWindow::fillKeys(int side) {
    for (QComboBox* box : keyBoxes) {
        const QSignalBlocker quiet(box);
        box->clear();
        for (std::size_t i = 0; i < setupKeys().size(); ++i)
            if (setupKeys()[i].level && setupKeys()[i].side == side)
                box->addItem(keyCaption(setupKeys()[i]), static_cast<int>(i));
    }
}

void GridWindow::chooseSide(int side) {
    {
        // Without the blocker, a change of side made from code would call chooseSide() a second
        // time through the box's signal.
        const QSignalBlocker quiet(sideBox);
        sideBox->setCurrentIndex(sideBox->findData(side));
    }
    fillKeys(side);
    const auto defaults = defaultGridRanges(m_base, side);
    for (std::size_t a = 0; a < 2; ++a) {
        // The distance from the start of setupKeys() is the index that fillKeys() stored as item
        // data.
        const int index = keyBoxes[a]->findData(
            static_cast<int>(findSetupKey(defaults[a].key.name) - setupKeys().data()));
        // Keeps bracket() out: here the range comes from the defaults, not from the newly selected
        // level.
        const QSignalBlocker quiet(keyBoxes[a]);
        keyBoxes[a]->setCurrentIndex(index);
        fromBoxes[a]->setValue(defaults[a].from);
        toBoxes[a]->setValue(defaults[a].to);
    }
}

// Runs when the player picks another level: the range becomes 3 either side of the base's value,
// never below 0. Level 10 gives 7 to 13, level 1 gives 0 to 4.
void GridWindow::bracket(std::size_t axis) {
    const SetupKey& key =
        setupKeys()[static_cast<std::size_t>(keyBoxes[axis]->currentData().toInt())];
    const std::int32_t level = keyValue(m_base, key);
    fromBoxes[axis]->setValue(std::max(0, level - 3));
    toBoxes[axis]->setValue(std::max(0, level) + 3);
}

void GridWindow::setBase(const BattleSetup& base) {
    m_base = base;
    // Keeps the chosen side but resets both levels and their ranges; a grid already shown stays.
    chooseSide(sideBox->currentData().toInt());
}

std::array<KeyRange, 2> GridWindow::ranges() const {
    std::array<KeyRange, 2> r;
    for (std::size_t a = 0; a < 2; ++a)
        r[a] = {setupKeys()[static_cast<std::size_t>(keyBoxes[a]->currentData().toInt())],
                fromBoxes[a]->value(), toBoxes[a]->value(), 1};
    return r;
}

void GridWindow::start() {
    const auto r = ranges();
    for (const KeyRange& axis : r) {
        // Counted in 64 bits, since 0 to 2147483647 is one value more than 32 bits hold. Equal
        // ends give 1; a reversed range such as 5 to 3 gives -1 and is turned down.
        const std::int64_t values = std::int64_t{axis.to} - axis.from + 1;
        if (values < 1 || values > kMostGridValues) {
            fightBar->say(QStringLiteral("%1: от %2 до %3 — нужно от 1 до %4 значений")
                              .arg(keyCaption(axis.key))
                              .arg(axis.from)
                              .arg(axis.to)
                              .arg(kMostGridValues));
            return;
        }
    }
    // Possible because both boxes offer the same levels; the second axis would set the value the
    // first has just set.
    if (r[0].key.name == r[1].key.name) {
        fightBar->say(
            QStringLiteral("Строки и столбцы — один и тот же уровень: выберите два разных"));
        return;
    }
    m_runner.startGrid(m_base, r, fightBar->settings());
}

QString GridWindow::shareText(const FoughtRequest& cell) const {
    const Share s = wilsonShare(cell.tally.attackerWins, cell.tally.runs);
    return groupDecimal(s.percent, 1, m_separator) + QStringLiteral(" %");
}

// Undoes the row-by-row index: with 7 columns, cell 16 is row 16 / 7 = 2 and column 16 % 7 = 2.
QString GridWindow::cellName(std::size_t cell) const {
    const std::size_t width = m_grid->columns.size();
    return QStringLiteral("%1 %2, %3 %4")
        .arg(keyCaption(m_grid->ranges[0].key))
        .arg(m_grid->rows[cell / width])
        .arg(keyCaption(m_grid->ranges[1].key))
        .arg(m_grid->columns[cell % width]);
}

void GridWindow::showGrid(std::shared_ptr<const Grid> grid) {
    // Stored before anything is drawn, because cellName() reads m_grid.
    m_grid = std::move(grid);
    const auto rows = static_cast<int>(m_grid->rows.size());
    const auto columns = static_cast<int>(m_grid->columns.size());
    table->clear();
    table->setRowCount(rows);
    table->setColumnCount(columns);
    QStringList rowLabels, columnLabels;
    for (const std::int32_t v : m_grid->rows)
        rowLabels << shortKeyCaption(m_grid->ranges[0].key) + QLatin1Char(' ') + QString::number(v);
    for (const std::int32_t v : m_grid->columns)
        columnLabels << shortKeyCaption(m_grid->ranges[1].key) + QLatin1Char(' ') +
                            QString::number(v);
    table->setVerticalHeaderLabels(rowLabels);
    table->setHorizontalHeaderLabels(columnLabels);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const std::size_t i = static_cast<std::size_t>(r) * static_cast<std::size_t>(columns) +
                                  static_cast<std::size_t>(c);
            const FoughtRequest& cell = m_grid->cells[i];
            const Share s = wilsonShare(cell.tally.attackerWins, cell.tally.runs);
            auto* item = new QTableWidgetItem(shareText(cell));
            item->setTextAlignment(Qt::AlignCenter);
            item->setBackground(QBrush(shareColour(s.percent)));
            // Set explicitly, so that the text on the share's colour does not depend on the
            // desktop's palette.
            item->setForeground(QBrush(Qt::black));
            // One call fills all six places in a single pass, so a percent sign inside an inserted
            // text is not taken for a place marker.
            item->setToolTip(
                QStringLiteral("%1\nПобеда атакующего: %2 (95 %: %3 … %4 %)\nБоёв: %5, "
                               "начальное число %6\nДвойной щелчок открывает набор в симуляторе")
                    .arg(cellName(i), shareText(cell), groupDecimal(s.low, 1, m_separator),
                         groupDecimal(s.high, 1, m_separator), groupThousands(cell.tally.runs),
                         QString::number(cell.seed)));
            table->setItem(r, c, item);
        }
    }
    // worst and best are indices into cells, so the same number serves for both the name and the
    // share.
    worstLabel->setText(QStringLiteral("Худшая для атакующего: %1 — %2")
                            .arg(cellName(m_grid->worst), shareText(m_grid->cells[m_grid->worst])));
    bestLabel->setText(QStringLiteral("Лучшая для атакующего: %1 — %2")
                           .arg(cellName(m_grid->best), shareText(m_grid->cells[m_grid->best])));
    std::int64_t battles = 0;
    for (const FoughtRequest& cell : m_grid->cells)
        battles += cell.tally.runs;
    // The first arg() fills %1, the lowest marker left, and the second call then fills %2 and %3.
    fightBar->say(QStringLiteral("Победа атакующего в %1 клетках, боёв %2, начальное число %3")
                      .arg(m_grid->cells.size())
                      .arg(groupThousands(battles), QString::number(m_grid->seed)));
}

}  // namespace tavrel
