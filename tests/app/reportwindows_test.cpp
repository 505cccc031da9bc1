/*
 * Checks where battle report windows land relative to the main window, first as plain geometry,
 * then with real windows on the screen. The geometry test feeds rectangles to ReportWindows::place
 * and compares the result. The other opens four reports through one ReportWindows object and
 * checks each one's frame and title before opening the next, since a window's place depends on
 * those already open. It then closes one, sees its place reused, and ends with the copy button,
 * the clipboard and the note.
 */
#include <QApplication>
#include <QClipboard>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <array>
#include <optional>
#include <vector>

#include "app/battlereportwindow.h"
#include "app/reportwindows.h"
#include "simbridge/page_query.h"
#include "simbridge/report.h"

using namespace tavrel;

namespace {

constexpr std::uint64_t kSeed = 31;

// Set-up and seed are fixed, so two reports differ only by the battle's number, which their titles
// must show.
BattleReport report(std::int64_t battle) {
    return reportBattle(setupFromAddress("I=30&SH=4&I2=25&SH2=4"), kSeed, battle);
}

}  // namespace

// The report windows: beside the main window, cascading, named in their titles, and their
// «Копировать» confirmed.
class ReportWindowsTest : public QObject {
    Q_OBJECT

  private slots:
    void placedBesideTheMainWindow_data();
    void placedBesideTheMainWindow();
    void openedWindowsCascadeBesideTheMainWindow_data();
    void openedWindowsCascadeBesideTheMainWindow();
};

// On a laptop's screen less its panel, 1366 × 728, for a report's frame of 600 × 500 unless said.
void ReportWindowsTest::placedBesideTheMainWindow_data() {
    QTest::addColumn<QRect>("main");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<int>("place");
    QTest::addColumn<QRect>("expected");
    const QSize frame(600, 500);
    // The main window ends at x = 700 and 700 + 600 = 1300 fits into 1366, so the frame touches
    // its right edge.
    QTest::newRow("room on the right, at the main window's top")
        << QRect(0, 100, 700, 600) << frame << 0 << QRect(700, 100, 600, 500);
    // Nothing is left on the right, as 666 + 700 = 1366; on the left the frame starts at 666 - 600
    // = 66.
    QTest::newRow("room on the left only")
        << QRect(666, 0, 700, 700) << frame << 0 << QRect(66, 0, 600, 500);
    // 100 pixels are free on the left and 266 on the right, both under 600. The right side wins
    // and the frame is pushed back to 1366 - 600 = 766, overlapping the main window.
    QTest::newRow("room on neither side, more on the right")
        << QRect(100, 0, 1000, 700) << frame << 0 << QRect(766, 0, 600, 500);
    QTest::newRow("maximised main window: over the page, on the left")
        << QRect(0, 0, 1366, 728) << frame << 0 << QRect(0, 0, 600, 500);
    // Place 2 is shifted by 56 both ways, 28 for each place: 700 + 56 = 756, and 756 + 600 = 1356
    // still fits.
    QTest::newRow("cascade on the right runs right and down")
        << QRect(0, 0, 700, 700) << frame << 2 << QRect(756, 56, 600, 500);
    QTest::newRow("cascade on the left runs left and down")
        << QRect(666, 0, 700, 700) << frame << 2 << QRect(10, 56, 600, 500);
    QTest::newRow("cascade over a maximised main window runs right, along the screen's edge")
        << QRect(0, 0, 1366, 728) << frame << 2 << QRect(56, 56, 600, 500);
    // Place 0 would already sit against the edge at 766, so the cascade turns round: 766 - 56 =
    // 710.
    QTest::newRow("cascade on the right at the screen's edge runs left")
        << QRect(0, 0, 1000, 700) << frame << 2 << QRect(710, 56, 600, 500);
    // Seven steps make 196. Down, 196 + 500 = 696 fits into 728; across, 700 + 196 = 896 does not
    // and is held at 766.
    QTest::newRow("cascade stays on the screen")
        << QRect(0, 0, 700, 700) << frame << 7 << QRect(766, 196, 600, 500);
    QTest::newRow("cascade starts again after its last place")
        << QRect(0, 0, 700, 700) << frame << ReportWindows::kCascadePlaces
        << QRect(700, 0, 600, 500);
    // The height is cut from 900 to the screen's 728, while the width stays.
    QTest::newRow("frame taller than the screen")
        << QRect(0, 0, 700, 700) << QSize(600, 900) << 0 << QRect(700, 0, 600, 728);
}

void ReportWindowsTest::placedBesideTheMainWindow() {
    QFETCH(QRect, main);
    QFETCH(QSize, frame);
    QFETCH(int, place);
    QFETCH(QRect, expected);
    QCOMPARE(ReportWindows::place(main, frame, QRect(0, 0, 1366, 728), place), expected);
}

// Real windows on the test's screen (a laptop's and a full HD monitor's in their runs): a main
// window narrow enough to leave a report room at its side.
void ReportWindowsTest::openedWindowsCascadeBesideTheMainWindow_data() {
    QTest::addColumn<bool>("mainOnTheLeft");
    QTest::newRow("main window on the left") << true;
    QTest::newRow("main window on the right") << false;
}

void ReportWindowsTest::openedWindowsCascadeBesideTheMainWindow() {
    QFETCH(bool, mainOnTheLeft);
    QWidget main;
    const QRect room = main.screen()->availableGeometry();
    // A temporary window, never shown, gives the size a report will have.
    const QSize reportSize = BattleReportWindow(report(1)).size();
    // Three steps, because the fourth window stands at place 3.
    if (room.width() < 300 + reportSize.width() + ReportWindows::kCascadeStep * 3)
        QSKIP("The screen has no room for a report beside the main window.");
    main.resize(300, 400);
    // QRect::right() is left + width - 1, so the 1 is added back to put the main window flush with
    // the screen's right edge.
    main.move(mainOnTheLeft ? room.topLeft() : QPoint(room.right() + 1 - 300, room.top()));
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    // Declared before reports, whose callback holds a reference to it, so it is destroyed after
    // it.
    QStringList notes;
    ReportWindows reports(&main, [&notes](const QString& note) { notes << note; });

    // The k-th window of the cascade, its frame against the main window's.
    const QRect mainFrame = main.frameGeometry();
    // A failing check returns from this lambda only, so callers must ask currentTestFailed()
    // afterwards to end the test.
    const auto checkPlace = [&](const BattleReportWindow* window, int k) {
        const QRect frame = window->frameGeometry();
        QVERIFY(window->isVisible());
        QVERIFY(room.contains(frame));
        QVERIFY(!frame.intersects(mainFrame));
        QCOMPARE(frame.top(), mainFrame.top() + k * ReportWindows::kCascadeStep);
        if (mainOnTheLeft)
            QCOMPARE(frame.left(), mainFrame.right() + 1 + k * ReportWindows::kCascadeStep);
        else
            QCOMPARE(frame.right(), mainFrame.left() - 1 - k * ReportWindows::kCascadeStep);
    };

    // The name a report is opened under and the words its title must then contain; without a name
    // the title must not mention the attacker at all.
    struct Opened {
        std::optional<ReplayRunner::Named> named;
        QString role;
    };
    const std::array<Opened, 4> opened{{
        {ReplayRunner::Named::Best, QStringLiteral("лучший для атакующего")},
        {ReplayRunner::Named::Worst, QStringLiteral("худший для атакующего")},
        {ReplayRunner::Named::Median, QStringLiteral("у медианы потерь атакующего")},
        {std::nullopt, QString()},
    }};
    std::vector<BattleReportWindow*> windows;
    for (std::size_t k = 0; k < opened.size(); ++k) {
        // Battles are numbered from 3, so windows[2] shows battle 5, the one named in the copy
        // note below.
        const std::int64_t battle = static_cast<std::int64_t>(k) + 3;
        BattleReportWindow* window = reports.open(report(battle), opened[k].named);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        windows.push_back(window);
        const QString title = window->windowTitle();
        QVERIFY2(title.startsWith(QStringLiteral("Бой №%1").arg(battle)), qPrintable(title));
        QVERIFY2(title.contains(QStringLiteral("начальное число %1").arg(kSeed)),
                 qPrintable(title));
        if (opened[k].named)
            QVERIFY2(title.contains(opened[k].role), qPrintable(title));
        else
            QVERIFY2(!title.contains(QStringLiteral("атакующего")), qPrintable(title));
        checkPlace(window, static_cast<int>(k));
        if (QTest::currentTestFailed())
            return;
    }

    // A closed window's place is the next one's.
    QPointer<BattleReportWindow> second = windows[1];
    // Closing also deletes the window, through the event loop, so the QPointer is polled until it
    // turns null. From here on windows[1] dangles.
    second->close();
    QTRY_VERIFY(second.isNull());
    BattleReportWindow* again = reports.open(report(9));
    QVERIFY(QTest::qWaitForWindowExposed(again));
    // Places 0, 2 and 3 are still taken, so the new window has to fill the gap at 1 instead of
    // going on to 4.
    checkPlace(again, 1);
    if (QTest::currentTestFailed())
        return;

    // «Копировать» puts the table on the clipboard and says so.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::mouseClick(windows[2]->copyButton, Qt::LeftButton);
    // The clipboard held another text before the click, so a button that copied nothing would fail
    // here.
    QCOMPARE(QApplication::clipboard()->text(), windows[2]->text());
    QCOMPARE(notes, QStringList{QStringLiteral("Отчёт о бое №5 скопирован")});

    // windows[1] is left out, being deleted already; again stands in its place.
    for (BattleReportWindow* window : {windows[0], windows[2], windows[3], again})
        window->close();
}

QTEST_MAIN(ReportWindowsTest)
#include "reportwindows_test.moc"
