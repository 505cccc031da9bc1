#pragma once

#include <QWidget>

#include <memory>

#include "simbridge/report.h"

class QPushButton;
class QTableWidget;

namespace tavrel {

class RepeatCommandView;

// One battle's round-by-round report in a window of its own: the tavrel-battle command that prints
// it, a row per round, columns per side and unit type, and «Копировать», which puts the table on
// the clipboard as tab-separated text.
class BattleReportWindow : public QWidget {
    Q_OBJECT

  public:
    static inline const QString kCopyCaption = QStringLiteral("Копировать");

    // parent keeps the window from outliving the program's window; it is a window of its own
    // all the same, and goes away when closed.
    BattleReportWindow(const BattleReport& report, QWidget* parent = nullptr);

    // The text «Копировать» puts on the clipboard.
    QString text() const { return m_text; }

    RepeatCommandView* repeatCommand = nullptr;
    QTableWidget* table = nullptr;
    QPushButton* copyButton = nullptr;

  signals:
    // «Копировать» has put the table on the clipboard.
    void copied();

  private:
    QString m_text;
};

}  // namespace tavrel
