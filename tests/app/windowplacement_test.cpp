#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>

#include <cstdlib>
#include <memory>

#include "app/windowplacement.h"

using namespace tavrel;

namespace {

// The main window's own size: 1060 × 718 inside, with its menu and status bar.
const QSize kPreferred(1060, 765);
const QSize kLeast(700, 400);

QRect primaryRoom() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

QRect lastRoom() {
    return QGuiApplication::screens().constLast()->availableGeometry();
}

// A window as the program has it: made, placed from the settings, then shown.
struct Window {
    QWidget widget;
    std::unique_ptr<WindowPlacement> placement;

    explicit Window(WindowPlacement::Borrowed borrowed = nullptr) {
        widget.setMinimumSize(kLeast);
        placement = std::make_unique<WindowPlacement>(&widget, kPreferred, std::move(borrowed));
        placement->restore();
    }

    bool show() {
        widget.show();
        return QTest::qWaitForWindowExposed(&widget);
    }
};

void saveFrame(const QRect& frame, bool maximized = false) {
    // A frame of 2 pixels all round, as the offscreen platform draws it.
    QSettings settings;
    settings.setValue(WindowPlacement::kFrameKey, frame);
    settings.setValue(WindowPlacement::kGeometryKey, frame.marginsRemoved(QMargins(2, 2, 2, 2)));
    settings.setValue(WindowPlacement::kMaximizedKey, maximized);
}

}  // namespace

// The window opens within its screen and finds its place again at the next start, where that
// still fits a connected screen. The program runs it on a laptop's screen, on a full HD one and
// on two screens side by side.
class WindowPlacementTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void fittedStaysWithinTheRoom_data();
    void fittedStaysWithinTheRoom();
    void firstStartFitsTheScreen();
    void placeIsKeptBetweenStarts_data();
    void placeIsKeptBetweenStarts();
    void maximisedIsKeptWithItsNormalPlace();
    void borrowedWidthIsNotKept();
};

void WindowPlacementTest::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("TavrelPlacementTest"));
}

void WindowPlacementTest::init() {
    QSettings().clear();
}

void WindowPlacementTest::fittedStaysWithinTheRoom_data() {
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("room");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QRect>("fitted");

    const QRect laptop(0, 0, 1366, 768);
    QTest::newRow("fits") << QRect(100, 0, 1064, 767) << laptop << QSize()
                          << QRect(100, 0, 1064, 767);
    QTest::newRow("taller than the screen")
        << QRect(153, 20, 1064, 790) << laptop << QSize() << QRect(153, 0, 1064, 768);
    QTest::newRow("past the right edge")
        << QRect(900, 10, 1064, 700) << laptop << QSize() << QRect(302, 10, 1064, 700);
    QTest::newRow("above and left of a second screen")
        << QRect(1300, -40, 800, 600) << QRect(1366, 0, 1920, 1040) << QSize()
        << QRect(1366, 0, 800, 600);
    QTest::newRow("least size larger than the screen")
        << QRect(50, 50, 1500, 900) << laptop << QSize(1400, 500) << QRect(0, 0, 1400, 768);
}

void WindowPlacementTest::fittedStaysWithinTheRoom() {
    QFETCH(QRect, frame);
    QFETCH(QRect, room);
    QFETCH(QSize, minimum);
    QFETCH(QRect, fitted);
    QCOMPARE(WindowPlacement::fitted(frame, room, minimum), fitted);
}

// Nothing saved: the window's own size where the screen has room for it, within the screen.
void WindowPlacementTest::firstStartFitsTheScreen() {
    Window w;
    QVERIFY(w.show());
    const QRect room = primaryRoom();
    QTRY_VERIFY2(room.contains(w.widget.frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3×%4")
                                .arg(w.widget.frameGeometry().x())
                                .arg(w.widget.frameGeometry().y())
                                .arg(w.widget.frameGeometry().width())
                                .arg(w.widget.frameGeometry().height())));
    const QSize frameSize = w.widget.frameGeometry().size();
    const QSize extra = frameSize - w.widget.size();
    if (room.width() >= kPreferred.width() + extra.width())
        QCOMPARE(w.widget.width(), kPreferred.width());
    // Room for the frame and for a title bar on top of it: the whole of its own height.
    if (room.height() >= kPreferred.height() + extra.height() + 60)
        QCOMPARE(w.widget.height(), kPreferred.height());
    else if (room.height() < kPreferred.height() + extra.height())
        QVERIFY(w.widget.height() < kPreferred.height());
    // Centred on its screen, as far as its frame is known before it shows.
    QVERIFY(std::abs(w.widget.frameGeometry().center().x() - room.center().x()) <= 2);
}

void WindowPlacementTest::placeIsKeptBetweenStarts_data() {
    QTest::addColumn<QRect>("saved");
    QTest::addColumn<QRect>("expected");  // a null rectangle: the saved size, centred

    const QRect room = lastRoom();
    const QRect onLast(room.topLeft() + QPoint(30, 20), QSize(720, 520));
    QTest::newRow("fits its screen") << onLast << onLast;
    QTest::newRow("at the screen's corner") << QRect(primaryRoom().topLeft(), QSize(760, 500))
                                            << QRect(primaryRoom().topLeft(), QSize(760, 500));
    // The screen it was on is gone: the size stays, on the screen the window opens on.
    QTest::newRow("off every screen") << QRect(9000, 200, 720, 520) << QRect();
    QTest::newRow("partly off the screen")
        << QRect(primaryRoom().right() - 400, 100, 720, 520) << QRect();
}

void WindowPlacementTest::placeIsKeptBetweenStarts() {
    QFETCH(QRect, saved);
    QFETCH(QRect, expected);
    saveFrame(saved);
    Window w;
    QVERIFY(w.show());
    if (expected.isNull()) {
        expected = QRect(QPoint(), saved.size());
        expected.moveCenter(primaryRoom().center());
    }
    QTRY_COMPARE(w.widget.frameGeometry(), expected);

    // Moved and closed: the next start finds it there.
    const QRect moved(expected.topLeft() + QPoint(10, 12), QSize(740, 540));
    w.widget.resize(moved.size() - QSize(4, 4));
    w.widget.move(moved.topLeft());
    QTRY_COMPARE(w.widget.frameGeometry(), moved);
    QVERIFY(w.widget.close());
    Window next;
    QVERIFY(next.show());
    QTRY_COMPARE(next.widget.frameGeometry(), moved);
}

void WindowPlacementTest::maximisedIsKeptWithItsNormalPlace() {
    const QRect normal(primaryRoom().topLeft() + QPoint(40, 30), QSize(720, 520));
    saveFrame(normal, true);
    Window w;
    QVERIFY(w.show());
    QTRY_VERIFY(w.widget.isMaximized());
    QTRY_COMPARE(w.widget.frameGeometry(), primaryRoom());
    QVERIFY(w.widget.close());

    Window again;
    QVERIFY(again.show());
    QTRY_VERIFY(again.widget.isMaximized());
    again.widget.showNormal();
    QTRY_COMPARE(again.widget.frameGeometry(), normal);
    QVERIFY(again.widget.close());
    QCOMPARE(QSettings().value(WindowPlacement::kMaximizedKey).toBool(), false);

    // A saved size taller than any screen is not restored: the window opens at its own size
    // within the screen.
    saveFrame(QRect(0, 0, 720, 5000));
    Window tall;
    QVERIFY(tall.show());
    QTRY_VERIFY(primaryRoom().contains(tall.widget.frameGeometry()));
    QCOMPARE(tall.widget.width(), std::min(kPreferred.width(), primaryRoom().width() - 4));
}

// What a side panel added to the window is its own: the next start opens without it.
void WindowPlacementTest::borrowedWidthIsNotKept() {
    const QRect normal(primaryRoom().topLeft() + QPoint(60, 10), QSize(720, 500));
    saveFrame(normal);
    QMargins borrowed;
    Window w([&borrowed] { return borrowed; });
    QVERIFY(w.show());
    QTRY_COMPARE(w.widget.frameGeometry(), normal);
    w.widget.move(normal.left() - 30, normal.top());
    w.widget.resize(w.widget.width() + 230, w.widget.height());
    borrowed = QMargins(30, 0, 200, 0);
    QTRY_COMPARE(w.widget.frameGeometry().width(), normal.width() + 230);
    QVERIFY(w.widget.close());
    QCOMPARE(QSettings().value(WindowPlacement::kFrameKey).toRect(), normal);
}

QTEST_MAIN(WindowPlacementTest)
#include "windowplacement_test.moc"
