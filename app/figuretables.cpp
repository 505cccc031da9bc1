/*
 * Builds the statistics tables in three steps: makeTable() starts with no rows, setRow() adds or
 * overwrites them, and fitHeight() then fixes the height. Call fitHeight() again after adding
 * rows, since the vertical scroll bar is off and rows below the fixed height would be cut.
 */
#include "app/figuretables.h"

#include <QHeaderView>
#include <QTableWidget>

namespace tavrel::figuretables {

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
    // Writing row 4 of a two-row table makes five rows and leaves rows 2 and 3 blank.
    if (table->rowCount() <= row)
        table->setRowCount(row + 1);
    table->setVerticalHeaderItem(row, new QTableWidgetItem(caption));
    for (int c = 0; c < cells.size(); ++c) {
        auto* item = new QTableWidgetItem(cells[c]);
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        table->setItem(row, c, item);
    }
}

void fitHeight(QTableWidget* table) {
    // The frame counts twice, for its top and bottom edges.
    int height = table->horizontalHeader()->height() + 2 * table->frameWidth();
    for (int r = 0; r < table->rowCount(); ++r)
        height += table->rowHeight(r);
    table->setFixedHeight(height);
}

}  // namespace tavrel::figuretables
