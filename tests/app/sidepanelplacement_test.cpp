#include <QScreen>
#include <QSplitter>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

#include "app/sidepanelplacement.h"

using namespace tavrel;

namespace {

constexpr int kPageMinimum = 300;
constexpr int kPanelWidth = 200;
constexpr int kPanelMinimum = 120;

// A window like the simulator's: a page and a hidden panel side by side in a splitter.
struct Window {
    QWidget window;
    QSplitter* splitter = nullptr;
    QWidget* page = nullptr;
    QWidget* panel = nullptr;
    std::unique_ptr<SidePanelPlacement> placement;

    Window() {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        splitter = new QSplitter(Qt::Horizontal, &window);
        page = new QWidget(splitter);
        page->setMinimumWidth(kPageMinimum);
        panel = new QWidget(splitter);
        panel->setMinimumWidth(kPanelMinimum);
        panel->hide();
        splitter->addWidget(page);
        splitter->addWidget(panel);
        layout->addWidget(splitter);
        placement = std::make_unique<SidePanelPlacement>(&window, splitter, kPanelWidth);
    }

    // Shows the window with its frame frameWidth wide and the frame's right edge at right.
    bool show(int frameWidth, int right) {
        window.resize(300, 300);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return false;
        window.resize(frameWidth - (window.frameGeometry().width() - window.width()), 300);
        window.move(right - frameWidth + 1, window.y());
        return QTest::qWaitFor([&] {
            return window.frameGeometry().width() == frameWidth &&
                   window.frameGeometry().right() == right;
        });
    }
};

QRect screenRoom() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

int handle(const Window& w) {
    return w.splitter->handleWidth();
}

}  // namespace

// The panel comes beside the page without taking its width whenever the screen allows.
class SidePanelPlacementTest : public QObject {
    Q_OBJECT

  private slots:
    void growsForThePanelAndGivesItBack_data();
    void growsForThePanelAndGivesItBack();
    void withoutRoomThePageKeepsItsMinimum_data();
    void withoutRoomThePageKeepsItsMinimum();
    void aMaximisedWindowKeepsItsSize_data();
    void aMaximisedWindowKeepsItsSize();
    void showingTwiceGrowsOnce();
};

void SidePanelPlacementTest::growsForThePanelAndGivesItBack_data() {
    QTest::addColumn<int>("frameWidth");
    QTest::addColumn<int>("rightGap");  // from the frame's right edge to the screen's
    QTest::addColumn<int>("shift");     // how far the window has to go left

    const int wanted = kPanelWidth + 6;  // a generous handle
    QTest::newRow("room on the right") << 400 << wanted << 0;
    QTest::newRow("at the right edge") << 400 << 0 << -1;
    QTest::newRow("some room on the right") << 400 << 50 << -1;
}

void SidePanelPlacementTest::growsForThePanelAndGivesItBack() {
    QFETCH(int, frameWidth);
    QFETCH(int, rightGap);
    QFETCH(int, shift);
    const QRect room = screenRoom();
    Window w;
    QVERIFY(w.show(frameWidth, room.right() - rightGap));
    const int wanted = kPanelWidth + handle(w);
    const QRect before = w.window.geometry();
    const QRect frameBefore = w.window.frameGeometry();
    const int pageWidth = w.page->width();
    QCOMPARE(pageWidth, before.width());

    w.placement->setPanelShown(true);
    QTRY_COMPARE(w.window.width(), before.width() + wanted);
    QCOMPARE(w.placement->grown(), wanted);
    QTRY_COMPARE(w.page->width(), pageWidth);
    QVERIFY(w.panel->isVisible());
    QCOMPARE(w.panel->width(), kPanelWidth);
    // The grown frame is on the screen.
    QTRY_VERIFY(room.contains(w.window.frameGeometry()));
    if (shift == 0)
        QCOMPARE(w.window.frameGeometry().left(), frameBefore.left());
    else
        QVERIFY(w.window.frameGeometry().left() < frameBefore.left());

    w.placement->setPanelShown(false);
    QTRY_COMPARE(w.window.frameGeometry(), frameBefore);
    QCOMPARE(w.window.size(), before.size());
    QTRY_COMPARE(w.page->width(), pageWidth);
    QVERIFY(w.panel->isHidden());
    QCOMPARE(w.placement->grown(), 0);
}

// A screen about as wide as the window: the window takes what room there is and the splitter
// shares the rest between page and panel.
void SidePanelPlacementTest::withoutRoomThePageKeepsItsMinimum_data() {
    QTest::addColumn<int>("frameWidth");
    QTest::addColumn<int>("spare");  // the screen's width less the frame's

    QTest::newRow("no room") << 700 << 0;
    QTest::newRow("a little room") << 700 << 40;
    QTest::newRow("page at its minimum") << kPageMinimum + kPanelMinimum + 30 << 0;
}

void SidePanelPlacementTest::withoutRoomThePageKeepsItsMinimum() {
    QFETCH(int, frameWidth);
    QFETCH(int, spare);
    Window w;
    QVERIFY(w.show(frameWidth, screenRoom().left() + frameWidth - 1));
    const QRect small(w.window.frameGeometry().topLeft(), QSize(frameWidth + spare, 400));
    w.placement = std::make_unique<SidePanelPlacement>(&w.window, w.splitter, kPanelWidth,
                                                       [small] { return small; });
    const int width = w.window.width();
    const int pageWidth = w.page->width();

    w.placement->setPanelShown(true);
    QTRY_VERIFY(w.panel->isVisible());
    QTRY_COMPARE(w.window.width(), width + spare);
    QCOMPARE(w.placement->grown(), spare);
    const int total = w.splitter->width() - handle(w);
    QTRY_COMPARE(w.page->width() + w.panel->width(), total);
    QCOMPARE(w.page->width(), std::max(kPageMinimum, total - kPanelWidth));
    QVERIFY(w.page->width() < pageWidth);
    QVERIFY(w.panel->width() >= kPanelMinimum);

    // The player can move the share, but not below the page's minimum.
    w.splitter->setSizes({0, total});
    QCOMPARE(w.page->width(), kPageMinimum);
    QCOMPARE(w.panel->width(), total - kPageMinimum);

    w.placement->setPanelShown(false);
    QTRY_COMPARE(w.window.width(), width);
    QTRY_COMPARE(w.page->width(), pageWidth);
}

// However much room the screen reports, a window the player maximised or put full screen keeps
// its size, and the panel shares it with the page.
void SidePanelPlacementTest::aMaximisedWindowKeepsItsSize_data() {
    QTest::addColumn<Qt::WindowState>("state");
    QTest::newRow("maximised") << Qt::WindowMaximized;
    QTest::newRow("full screen") << Qt::WindowFullScreen;
}

void SidePanelPlacementTest::aMaximisedWindowKeepsItsSize() {
    QFETCH(Qt::WindowState, state);
    Window w;
    QVERIFY(w.show(400, screenRoom().left() + 399));
    w.placement = std::make_unique<SidePanelPlacement>(&w.window, w.splitter, kPanelWidth,
                                                       [] { return QRect(0, 0, 4000, 3000); });
    w.window.setWindowState(state);
    QTRY_VERIFY(w.window.width() > 400);
    const QRect before = w.window.geometry();

    w.placement->setPanelShown(true);
    QTRY_VERIFY(w.panel->isVisible());
    QCOMPARE(w.placement->grown(), 0);
    QTest::qWait(50);
    QCOMPARE(w.window.geometry(), before);
    QCOMPARE(w.panel->width(), kPanelWidth);
    w.placement->setPanelShown(false);
    QTest::qWait(50);
    QCOMPARE(w.window.geometry(), before);
}

void SidePanelPlacementTest::showingTwiceGrowsOnce() {
    const QRect room = screenRoom();
    Window w;
    QVERIFY(w.show(400, room.left() + 399));
    const int width = w.window.width();
    const int wanted = kPanelWidth + handle(w);
    w.placement->setPanelShown(true);
    w.placement->setPanelShown(true);
    QTRY_COMPARE(w.window.width(), width + wanted);
    QTest::qWait(50);
    QCOMPARE(w.window.width(), width + wanted);
    w.placement->setPanelShown(false);
    w.placement->setPanelShown(false);
    QTRY_COMPARE(w.window.width(), width);
    QTest::qWait(50);
    QCOMPARE(w.window.width(), width);
}

QTEST_MAIN(SidePanelPlacementTest)
#include "sidepanelplacement_test.moc"
