#pragma once

// The tables of figures that the statistics panel and the planner show: read-only, a caption per
// row, figures aligned to the right, as tall as their rows.

#include <QString>
#include <QStringList>

class QTableWidget;
class QWidget;

namespace tavrel::figuretables {

// An empty read-only table with the columns' headers, sized to its contents.
QTableWidget* makeTable(const QString& name, const QStringList& columns, QWidget* parent);

// Row row (added when missing): the caption in the row's header, the cells to the right.
void setRow(QTableWidget* table, int row, const QString& caption, const QStringList& cells);

// Grows the table to its rows, so that the scroll area around it is the only one.
void fitHeight(QTableWidget* table);

}  // namespace tavrel::figuretables
