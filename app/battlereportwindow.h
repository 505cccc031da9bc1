#pragma once

#include <QWidget>

#include <memory>

#include "simbridge/report.h"

class QPushButton;
class QTableWidget;
class QTabWidget;

namespace tavrel {

class RepeatCommandView;

// What a report's forum texts end with, and how they write decimals.
struct ReportSharing {
    QString link;  // the set-up's share link
    QString separator = QStringLiteral(".");
};

// One battle's round-by-round report in a window of its own: the tavrel-battle command that prints
// it, a row per round, columns per side and unit type, and «Копировать», which puts the table on
// the clipboard as tab-separated text; beside it, what each unit type did in each round; and the
// battle as a forum post or as plain text for a chat («Копировать для форума», «Копировать как
// текст»).
class BattleReportWindow : public QWidget {
    Q_OBJECT

  public:
    static inline const QString kCopyCaption = QStringLiteral("Копировать");

    // parent keeps the window from outliving the program's window; it is a window of its own
    // all the same, and goes away when closed.
    BattleReportWindow(const BattleReport& report, QWidget* parent = nullptr,
                       ReportSharing sharing = {});

    // The text «Копировать» puts on the clipboard.
    QString text() const { return m_text; }
    // What «Копировать для форума» and «Копировать как текст» put there.
    QString forumText() const { return m_forumText; }
    QString fixedWidthText() const { return m_fixedWidthText; }

    QTabWidget* tabs = nullptr;
    RepeatCommandView* repeatCommand = nullptr;
    QTableWidget* table = nullptr;
    QTableWidget* typeTable = nullptr;  // what each type did, a row per round, side and type
    QPushButton* copyButton = nullptr;
    QPushButton* forumButton = nullptr;
    QPushButton* fixedWidthButton = nullptr;

  signals:
    // A text went to the clipboard; note says which.
    void copied(const QString& note);

  private:
    QString m_text;
    QString m_forumText;
    QString m_fixedWidthText;
};

}  // namespace tavrel
