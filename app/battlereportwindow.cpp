/*
 * Builds the window for one battle's report and prepares three texts of it for the clipboard. The
 * constructor does nearly all the work: it fills both tables, the repeat command and the texts
 * while the report is at hand, and keeps the texts in members. The buttons' slots then only copy a
 * ready string and emit copied() with a note, so a click never goes back to the report.
 */
#include "app/battlereportwindow.h"

#include "app/repeatcommand.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "analysis/forum_text.h"
#include "app/unittexts.h"

namespace tavrel {

namespace {

constexpr int kWidth = 900;
constexpr int kHeight = 420;

// The side headings take the table's first row; the rounds follow.
constexpr int kHeadingRows = 1;

// What a column of the side's own figures holds, where its caption does not say it all.
QString columnTip(const ReportColumn& column) {
    // Labels are matched by their exact text, so one renamed in the report loses its tip without
    // an error.
    if (column.label == "на купол")
        return QStringLiteral("Выстрелы, которые принял на себя купол противника");
    if (column.label == "без урона")
        return QStringLiteral("Выстрелы, которые не повредили броню");
    // Matches by the beginning, so whatever follows that word in the label does not matter; the
    // attacker's columns get no such tip.
    if (column.side == 2 && column.label.starts_with("потери"))
        return QStringLiteral("Потери защитника: ") + defenceCostNote();
    return {};
}

// Under a heading for each side, a column per unit type and figure, named as the page names
// them, with the type's values in its tooltip; the cells' numbers grouped.
void fillTable(QTableWidget* table, const ReportTable& rows) {
    table->setRowCount(static_cast<int>(rows.rows.size()) + kHeadingRows);
    // The report's column 0 holds the round and goes to the vertical header, so column c here is
    // the report's column c + 1. A report of 6 columns and 4 rounds gives 5 columns and 5 rows,
    // the first row being the headings.
    table->setColumnCount(static_cast<int>(rows.columns.size()) - 1);
    // The first column of the side being walked. The spans come out right only if the columns of a
    // side stand together in the report.
    int sideStart = 0;
    for (int c = 0; c < table->columnCount(); ++c) {
        const ReportColumn& column = rows.columns[static_cast<std::size_t>(c) + 1];
        const QString label = QString::fromStdString(column.label);
        // Type 0 marks a figure of the side as a whole: its label stands alone and columnTip()
        // explains it. Other columns have the unit's caption on a line above the label.
        auto* header = new QTableWidgetItem(
            column.type == 0 ? label : unitCaption(column.type) + u'\n' + label);
        header->setToolTip(column.type == 0 ? columnTip(column) : unitToolTip(column.type));
        table->setHorizontalHeaderItem(c, header);
        // The end of the table is tested first, which keeps the index c + 2 within the report's
        // columns. With three columns for side 1 and two for side 2, c = 2 ends the first side,
        // its neighbour being of side 2, and c = 4 ends the second as the last column.
        const bool lastOfSide = c + 1 == table->columnCount() ||
                                rows.columns[static_cast<std::size_t>(c) + 2].side != column.side;
        if (lastOfSide) {
            auto* heading = new QTableWidgetItem(column.side == 1 ? QStringLiteral("Атакующий")
                                                                  : QStringLiteral("Защитник"));
            QFont font = heading->font();
            font.setBold(true);
            heading->setFont(font);
            // At the start of its side, where it shows whichever way the table is scrolled.
            heading->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            table->setItem(0, sideStart, heading);
            // The width counts both ends: a side from column 3 to column 4 spans 4 - 3 + 1 = 2
            // columns.
            table->setSpan(0, sideStart, 1, c - sideStart + 1);
            sideStart = c + 1;
        }
    }
    // Without an item of its own the heading row would show Qt's default row number, 1.
    table->setVerticalHeaderItem(0, new QTableWidgetItem(QString()));
    for (int r = 0; r < static_cast<int>(rows.rows.size()); ++r) {
        const auto& row = rows.rows[static_cast<std::size_t>(r)];
        table->setVerticalHeaderItem(
            r + kHeadingRows,
            new QTableWidgetItem(QStringLiteral("Раунд ") + QString::fromStdString(row[0])));
        // Each row needs a cell for every column of the report, since row[c + 1] is read without a
        // check.
        for (int c = 0; c < table->columnCount(); ++c) {
            auto* item =
                new QTableWidgetItem(QString::fromStdString(row[static_cast<std::size_t>(c) + 1]));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            table->setItem(r + kHeadingRows, c, item);
        }
    }
}

// Only the sign of outcome counts, not its size; zero is a draw.
QString outcomeText(std::int32_t outcome) {
    return outcome > 0   ? QStringLiteral("победа атакующего")
           : outcome < 0 ? QStringLiteral("победа защитника")
                         : QStringLiteral("ничья");
}

// A table of the report's cells, its header as the columns', numbers to the right.
QTableWidget* typeTableOf(const ReportTable& rows, QWidget* parent) {
    auto* table = new QTableWidget(static_cast<int>(rows.rows.size()),
                                   static_cast<int>(rows.header.size()), parent);
    table->setObjectName(QStringLiteral("reportTypeTable"));
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QStringList columns;
    for (const std::string& column : rows.header)
        columns << QString::fromStdString(column);
    table->setHorizontalHeaderLabels(columns);
    table->verticalHeader()->hide();
    // The column count comes from the header, so a row must have at least as many cells as the
    // header has captions.
    for (int r = 0; r < table->rowCount(); ++r) {
        for (int c = 0; c < table->columnCount(); ++c) {
            auto* item = new QTableWidgetItem(QString::fromStdString(
                rows.rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]));
            // The side, the type and what it destroyed read from the left; the figures line up
            // at the right.
            const bool words = c == 1 || c == 2 || c + 1 == table->columnCount();
            // With seven columns, 1, 2 and 6 go to the left and 0, 3, 4 and 5 to the right.
            item->setTextAlignment((words ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
            table->setItem(r, c, item);
        }
    }
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    return table;
}

}  // namespace

BattleReportWindow::BattleReportWindow(const BattleReport& report, QWidget* parent,
                                       ReportSharing sharing)
    : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("battleReportWindow"));
    // Closing destroys the window, so a pointer to it kept elsewhere dangles from then on unless
    // it is a guarded one such as QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Бой №%1, начальное число %2")
                       .arg(report.battle)
                       .arg(QString::number(report.seed)));
    // The copy is what tavrel-battle --report prints: plain numbers, for a spreadsheet.
    m_text = QString::fromStdString(tabSeparated(reportTable(report)));

    auto* layout = new QVBoxLayout(this);
    auto* summary = new QLabel(QStringLiteral("Раундов: %1, %2. Повторить в терминале:")
                                   .arg(report.result.rounds)
                                   .arg(outcomeText(report.result.outcome)),
                               this);
    summary->setObjectName(QStringLiteral("summaryLabel"));
    summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(summary);
    repeatCommand = new RepeatCommandView(this);
    repeatCommand->setCommand(replayCommand(report.setup, report.seed, report.battle));
    layout->addWidget(repeatCommand);

    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("reportTabs"));
    table = new QTableWidget(tabs);
    table->setObjectName(QStringLiteral("reportTable"));
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The screen gets a table of its own with grouped numbers; m_text was made from the plain one,
    // so the grouping does not get into the copied text.
    fillTable(table, reportTable(report, ReportNumbers::Grouped));
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tabs->addTab(table, QStringLiteral("По раундам"));
    typeTable = typeTableOf(reportTypeTable(report), tabs);
    tabs->addTab(typeTable, QStringLiteral("По типам войск"));
    layout->addWidget(tabs);

    // A named local because ForumSource holds its address: it has to live until both texts below
    // are made.
    const FoughtRequest battle = reportedRequest(report);
    const ForumSource source{&battle, sharing.link.toStdString(), sharing.separator.toStdString(),
                             report.battle};
    m_forumText = QString::fromStdString(forumPost(source));
    // Qualified, since inside the class the member fixedWidthText() hides the free function of the
    // same name.
    m_fixedWidthText = QString::fromStdString(tavrel::fixedWidthText(source));

    auto* buttons = new QHBoxLayout();
    copyButton = new QPushButton(kCopyCaption, this);
    copyButton->setObjectName(QStringLiteral("copyButton"));
    forumButton = new QPushButton(QStringLiteral("Копировать для форума"), this);
    forumButton->setObjectName(QStringLiteral("forumButton"));
    fixedWidthButton = new QPushButton(QStringLiteral("Копировать как текст"), this);
    fixedWidthButton->setObjectName(QStringLiteral("fixedWidthButton"));
    buttons->addStretch(1);
    buttons->addWidget(forumButton);
    buttons->addWidget(fixedWidthButton);
    buttons->addWidget(copyButton);
    layout->addLayout(buttons);
    // The slots below capture this lambda by value, because the local is gone by the time a button
    // is clicked.
    const auto copy = [this](const QString& text, const QString& note) {
        QGuiApplication::clipboard()->setText(text);
        emit copied(note);
    };
    // The battle's number is copied into the slot: report is a reference that need not outlive the
    // constructor.
    connect(copyButton, &QPushButton::clicked, this, [this, copy, battle = report.battle] {
        copy(m_text, QStringLiteral("Отчёт о бое №%1 скопирован").arg(battle));
    });
    connect(forumButton, &QPushButton::clicked, this, [this, copy] {
        copy(m_forumText, QStringLiteral("Бой скопирован для форума в буфер обмена."));
    });
    connect(fixedWidthButton, &QPushButton::clicked, this, [this, copy] {
        copy(m_fixedWidthText, QStringLiteral("Бой скопирован как текст в буфер обмена."));
    });
    resize(kWidth, kHeight);
}

}  // namespace tavrel
