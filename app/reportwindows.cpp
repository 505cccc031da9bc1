/*
 * Opens a window for each battle report and picks its spot on the main window's screen. open()
 * first forgets the windows that are gone, takes the lowest free cascade number, and has place()
 * turn that number and the frames into a position. m_open links one call to the next: its weak
 * pointers turn null when a window is destroyed, which frees the number at the next open().
 */
#include "app/reportwindows.h"

#include <QScreen>
#include <QWidget>

#include "app/battlereportwindow.h"
#include "app/windowplacement.h"

#include <algorithm>

namespace tavrel {

namespace {

// The named battles as the statistics name them.
QString roleText(ReplayRunner::Named named) {
    switch (named) {
        case ReplayRunner::Named::Best:
            return QStringLiteral("лучший для атакующего");
        case ReplayRunner::Named::Worst:
            return QStringLiteral("худший для атакующего");
        case ReplayRunner::Named::Median:
            return QStringLiteral("у медианы потерь атакующего");
    }
    return {};
}

}  // namespace

ReportWindows::ReportWindows(QWidget* mainWindow, Note note, QObject* parent)
    : QObject(parent), m_main(mainWindow), m_note(std::move(note)) {}

QString ReportWindows::title(const BattleReport& report, std::optional<ReplayRunner::Named> named) {
    const QString battle = QStringLiteral("Бой №%1").arg(report.battle);
    return (named ? battle + QStringLiteral(" — ") + roleText(*named) : battle) +
           QStringLiteral(", начальное число %1").arg(QString::number(report.seed));
}

QRect ReportWindows::place(const QRect& main, QSize frame, const QRect& room, int place) {
    QRect at(QPoint(), frame.boundedTo(room.size()));
    // QRect::right() is the last column inside, so the difference counts the free columns: with
    // 1919 and 1499 there are 420, and a frame 420 wide just fits.
    const int rightRoom = room.right() - main.right();
    const int leftRoom = main.left() - room.left();
    if (rightRoom >= at.width())
        at.moveTopLeft(QPoint(main.right() + 1, main.top()));
    else if (leftRoom >= at.width())
        at.moveTopRight(QPoint(main.left() - 1, main.top()));
    else if (rightRoom > leftRoom)
        at.moveTopRight(QPoint(room.right(), main.top()));
    else
        at.moveTopLeft(QPoint(room.left(), main.top()));
    // A cascade runs away from the main window, or towards it where the screen's edge leaves no
    // room for a step away, so that the windows' left edges stay apart; it stays on the screen.
    const bool onTheLeft = at.center().x() < main.center().x();
    const int outward = onTheLeft ? at.left() - room.left() : room.right() - at.right();
    // Left is -1, right is 1. A frame at the right spanning 1500 to 1899 in a room ending at 1919
    // has 20 columns left, less than a step, so its cascade turns left: place 2 shifts by 56, to
    // 1444.
    const int direction = onTheLeft == (outward >= kCascadeStep) ? -1 : 1;
    // Place 9 gets the same shift as place 1, because places repeat after kCascadePlaces.
    const int step = kCascadeStep * (place % kCascadePlaces);
    at.translate(direction * step, step);
    return WindowPlacement::fitted(at, room);
}

BattleReportWindow* ReportWindows::open(const BattleReport& report,
                                        std::optional<ReplayRunner::Named> named,
                                        ReportSharing sharing) {
    m_open.removeIf([](const auto& window) { return window.first.isNull(); });
    // A gap is filled before the cascade grows: with places 0 and 2 taken, the new window gets 1.
    int free = 0;
    while (std::any_of(m_open.begin(), m_open.end(),
                       [free](const auto& window) { return window.second == free; }))
        ++free;

    auto* window = new BattleReportWindow(report, m_main, std::move(sharing));
    window->setWindowTitle(title(report, named));
    connect(window, &BattleReportWindow::copied, this, [this](const QString& note) {
        if (m_note)
            m_note(note);
    });
    // Until it has been shown, the report's frame is taken to have the main window's margins.
    const QSize margins = m_main->frameGeometry().size() - m_main->size();
    const QScreen* screen = m_main->screen();
    const QRect room = screen ? screen->availableGeometry() : QRect();
    if (!room.isEmpty()) {
        const QRect frame = place(m_main->frameGeometry(), window->size() + margins, room, free);
        // resize() takes the size without the frame, whereas move() takes the frame's corner, so
        // only the size gives the margins back.
        window->resize(frame.size() - margins);
        window->move(frame.topLeft());
    }
    m_open.append({window, free});
    window->show();
    return window;
}

}  // namespace tavrel
