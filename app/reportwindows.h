#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

#include "app/battlereportwindow.h"
#include "app/replayrunner.h"

class QWidget;

namespace tavrel {

struct BattleReport;

// The windows of the round-by-round reports: each opens beside the main window, those opened
// while others are still open cascade from them, each title says which battle it shows, and
// «Копировать» is confirmed through the note.
class ReportWindows : public QObject {
    Q_OBJECT

  public:
    using Note = std::function<void(const QString&)>;

    // How far each window of a cascade stands from the one before, right and down, and how many
    // places a cascade has before it starts again at the first.
    static constexpr int kCascadeStep = 28;
    static constexpr int kCascadePlaces = 8;

    ReportWindows(QWidget* mainWindow, Note note, QObject* parent = nullptr);

    // Opens and shows the report's window, its forum texts ending with sharing's link; it goes
    // away when closed.
    BattleReportWindow* open(const BattleReport& report,
                             std::optional<ReplayRunner::Named> named = std::nullopt,
                             ReportSharing sharing = {});

    static QString title(const BattleReport& report, std::optional<ReplayRunner::Named> named);
    // Where the frame, of size frame, of the place-th window of a cascade goes, beside the main
    // window's frame main and within room: at its right where it fits there, else at its left,
    // else over it on the side with more room (the left on a tie, where the page is, not the
    // statistics), as far out as room allows; the top at the main window's top. The cascade
    // runs down and away from the main window, or along it where a screen's edge is in the way.
    static QRect place(const QRect& main, QSize frame, const QRect& room, int place);

  private:
    QWidget* m_main = nullptr;
    Note m_note;
    // The windows still open, with their places in the cascade.
    QList<std::pair<QPointer<BattleReportWindow>, int>> m_open;
};

}  // namespace tavrel
