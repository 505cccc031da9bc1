/*
 * Drives TabbedPages, attached to a QTabWidget in which some tabs are hidden, through the
 * keyboard, the mouse wheel, the page menu and closing. A test builds a Strip from its layout
 * text, makes a starting page current, sends the input to a real widget and then compares the
 * current index. The count of Show events on hidden pages is checked too in most tests, because a
 * switch that flashes through a hidden page could still end on the right index. The _data methods
 * supply the rows that the method of the same name fetches by column name.
 */
#include "app/tabbedpages.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <memory>

using namespace Qt::StringLiterals;
using namespace tavrel;

namespace {

// A strip built from a layout text, one letter per page: T a page with a tab, h one without, a
// an add-game page (with a tab, never landed on). Each page holds a line edit, where the keys a
// player types arrive, and every page without a tab counts how often it was shown.
struct Strip : QObject {
    // Declared before tabs, so it is destroyed after it: members go in reverse order, and the
    // QTabWidget owned by this window must still be there while TabbedPages is torn down.
    QWidget window;
    QTabWidget* pages = new QTabWidget(&window);
    std::unique_ptr<TabbedPages> tabs;
    int hiddenShown = 0;

    explicit Strip(const QString& layout) {
        for (int i = 0; i < layout.size(); ++i) {
            auto* page = new QWidget;
            // The object name is what the predicate passed to TabbedPages looks at below; the
            // caption plays no part in that choice.
            page->setObjectName(layout[i] == u'a' ? QStringLiteral("add") : QStringLiteral("page"));
            (new QVBoxLayout(page))->addWidget(new QLineEdit(page));
            // The caption keeps the index the page was created with, so T7 can still be recognised
            // once a removal has moved it to index 6.
            pages->addTab(page, QStringLiteral("%1%2").arg(layout[i]).arg(i));
            if (layout[i] == u'h') {
                // Hiding the tab leaves the page in the widget with its index, so 1 and 2 in
                // "ThhTTh" still count and the next page with a tab is 3.
                pages->setTabVisible(i, false);
                page->installEventFilter(this);
            }
        }
        (new QVBoxLayout(&window))->addWidget(pages);
        window.resize(800, 600);
        tabs = std::make_unique<TabbedPages>(
            pages, [](QWidget* page) { return page->objectName() != u"add"; });
        // A child of a window that is not shown gets no Show event, so without this hiddenShown
        // would stay 0 whatever the code did.
        window.show();
        pages->setCurrentIndex(0);
        // Show events from building the strip are discarded; only those caused by the test's own
        // input count.
        hiddenShown = 0;
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show)
            ++hiddenShown;
        // The base class returns false, so the event is only counted and still reaches the page.
        return QObject::eventFilter(watched, event);
    }

    // Where the keys go: the line edit of the active page, as if the player were typing in it.
    QWidget* focusOfActivePage() const { return pages->currentWidget()->findChild<QLineEdit*>(); }
};

// The six pages of the window: only the simulator, the newspaper and the calculator have a tab.
const QString kWindowPages = QStringLiteral("ThhTTh");

// Sends one wheel step to the middle of the target. The angle is in eighths of a degree, so 120 is
// one 15-degree notch. sendEvent delivers before it returns, so the caller can check the index at
// once.
void sendWheel(QWidget* target, QPoint angle) {
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
}

}  // namespace

// Every way a player switches pages passes the pages without a tab by.
class TabbedPagesTest : public QObject {
    Q_OBJECT

  private slots:
    void keys_data();
    void keys();
    void stripArrowKeys_data();
    void stripArrowKeys();
    void wheelOverTheStrip_data();
    void wheelOverTheStrip();
    void pageList();
    void closing_data();
    void closing();
    void closingEveryGamePageNeverLandsOnAHiddenOne();
    void pagesBeforeTheFirstClosableStay();
};

void TabbedPagesTest::keys_data() {
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("to");

    const int ctrl = Qt::ControlModifier;
    const int ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    QTest::newRow("Ctrl+Tab from the simulator")
        << kWindowPages << 0 << int(Qt::Key_Tab) << ctrl << 3;
    QTest::newRow("Ctrl+Tab from the newspaper")
        << kWindowPages << 3 << int(Qt::Key_Tab) << ctrl << 4;
    // The only page after 4 is the hidden 5, so the search wraps to 0.
    QTest::newRow("Ctrl+Tab from the calculator wraps")
        << kWindowPages << 4 << int(Qt::Key_Tab) << ctrl << 0;
    // Qt normally reports Shift+Tab as Key_Backtab; the row sent as Key_Tab with Shift covers the
    // other form.
    QTest::newRow("Ctrl+Shift+Tab from the simulator wraps")
        << kWindowPages << 0 << int(Qt::Key_Backtab) << ctrlShift << 4;
    QTest::newRow("Ctrl+Shift+Tab from the newspaper")
        << kWindowPages << 3 << int(Qt::Key_Backtab) << ctrlShift << 0;
    QTest::newRow("Ctrl+Shift+Tab sent as Tab")
        << kWindowPages << 3 << int(Qt::Key_Tab) << ctrlShift << 0;
    QTest::newRow("Ctrl+PgDn from the simulator")
        << kWindowPages << 0 << int(Qt::Key_PageDown) << ctrl << 3;
    QTest::newRow("Ctrl+PgDn from the calculator wraps")
        << kWindowPages << 4 << int(Qt::Key_PageDown) << ctrl << 0;
    QTest::newRow("Ctrl+PgUp from the newspaper")
        << kWindowPages << 3 << int(Qt::Key_PageUp) << ctrl << 0;
    QTest::newRow("Ctrl+PgUp from the simulator wraps")
        << kWindowPages << 0 << int(Qt::Key_PageUp) << ctrl << 4;
    // Index 7 is the add-game page itself: the keys do reach it, and it is only after a close that
    // it must not become active.
    QTest::newRow("Ctrl+Tab past a visible add-game page")
        << "ThhTThTa" << 6 << int(Qt::Key_Tab) << ctrl << 7;
    QTest::newRow("Ctrl+Tab from a game page wraps past hidden ones")
        << "ThhTThTh" << 6 << int(Qt::Key_Tab) << ctrl << 0;
    QTest::newRow("one page with a tab stays") << "Thh" << 0 << int(Qt::Key_Tab) << ctrl << 0;
}

void TabbedPagesTest::keys() {
    QFETCH(QString, layout);
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, to);

    Strip strip(layout);
    strip.pages->setCurrentIndex(from);
    // The key goes to the line edit inside the page, not to the tab widget, so the row fails if
    // the editor keeps the key for itself.
    QTest::keyClick(strip.focusOfActivePage(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    QCOMPARE(strip.pages->currentIndex(), to);
    QCOMPARE(strip.hiddenShown, 0);
    QCOMPARE(strip.pages->count(), layout.size());
}

void TabbedPagesTest::stripArrowKeys_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("to");
    QTest::newRow("right from the simulator") << 0 << int(Qt::Key_Right) << 3;
    QTest::newRow("right from the newspaper") << 3 << int(Qt::Key_Right) << 4;
    // Unlike Ctrl+Tab, the arrows do not wrap: only the hidden 5 follows, so the index stays 4.
    QTest::newRow("right stops at the calculator") << 4 << int(Qt::Key_Right) << 4;
    QTest::newRow("left from the newspaper") << 3 << int(Qt::Key_Left) << 0;
    QTest::newRow("left stops at the simulator") << 0 << int(Qt::Key_Left) << 0;
}

void TabbedPagesTest::stripArrowKeys() {
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, to);

    Strip strip(kWindowPages);
    strip.pages->setCurrentIndex(from);
    QTest::keyClick(strip.pages->tabBar(), Qt::Key(key));

    QCOMPARE(strip.pages->currentIndex(), to);
    QCOMPARE(strip.hiddenShown, 0);
}

void TabbedPagesTest::wheelOverTheStrip_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<QPoint>("angle");
    QTest::addColumn<int>("to");
    const QPoint down(0, -120);
    const QPoint up(0, 120);
    QTest::newRow("down from the simulator") << 0 << down << 3;
    QTest::newRow("down from the newspaper") << 3 << down << 4;
    QTest::newRow("down stops at the calculator") << 4 << down << 4;
    QTest::newRow("up from the newspaper") << 3 << up << 0;
    QTest::newRow("up stops at the simulator") << 0 << up << 0;
    // A negative horizontal angle counts like a wheel turned down, towards the next page.
    QTest::newRow("sideways wheel") << 0 << QPoint(-120, 0) << 3;
    // An angle of 15 is an eighth of a notch and must still move a whole page, without waiting for
    // 120 to add up.
    QTest::newRow("small step still moves") << 3 << QPoint(0, 15) << 0;
}

void TabbedPagesTest::wheelOverTheStrip() {
    QFETCH(int, from);
    QFETCH(QPoint, angle);
    QFETCH(int, to);

    Strip strip(kWindowPages);
    strip.pages->setCurrentIndex(from);
    sendWheel(strip.pages->tabBar(), angle);

    QCOMPARE(strip.pages->currentIndex(), to);
    QCOMPARE(strip.hiddenShown, 0);
}

void TabbedPagesTest::pageList() {
    Strip strip(u"ThhTThTa"_s);
    QMenu menu;
    strip.tabs->fillPageList(&menu);
    QStringList texts;
    for (QAction* action : menu.actions())
        texts << action->text();
    QCOMPARE(texts, (QStringList{u"T0"_s, u"T3"_s, u"T4"_s, u"T6"_s, u"a7"_s}));

    // Each entry activates its own page.
    const QList<int> targets{0, 3, 4, 6, 7};
    // Starting away from 0 makes the first entry, which leads to 0, cause a real change.
    strip.pages->setCurrentIndex(3);
    for (int i = 0; i < targets.size(); ++i) {
        menu.actions()[i]->trigger();
        QCOMPARE(strip.pages->currentIndex(), targets[i]);
    }
    QCOMPARE(strip.hiddenShown, 0);

    // Filled again, the list follows the strip: a page closed meanwhile is gone from it.
    strip.pages->setCurrentIndex(6);
    strip.tabs->closeActive(5);
    strip.tabs->fillPageList(&menu);
    // Five entries less the closed T6. A refill that appended to the old entries would give nine.
    QCOMPARE(menu.actions().size(), 4);
}

void TabbedPagesTest::closing_data() {
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("closed");
    QTest::addColumn<int>("active");  // index of the page active afterwards, counted after removal
    QTest::addColumn<QString>("activeCaption");

    QTest::newRow("hidden neighbour passed by, add-game page not landed on")
        << "ThhTThTa" << 6 << 4 << "T4";
    // From 6 the left candidate is 4, two steps away, and the right one is 7, one step away.
    // Removing 6 shifts T7 down to index 6.
    QTest::newRow("nearer page on the right") << "ThhTThTTa" << 6 << 6 << "T7";
    QTest::newRow("left when both are as near") << "ThhTTTTa" << 5 << 4 << "T4";
    // Hidden pages 7, 6 and 5 are skipped, and 9 is the add-game page, so the choice falls on 4.
    QTest::newRow("nearest past several hidden pages") << "ThhTThhhTa" << 8 << 4 << "T4";
    QTest::newRow("hidden page on the right passed by") << "ThhTTThTa" << 5 << 4 << "T4";
}

void TabbedPagesTest::closing() {
    QFETCH(QString, layout);
    QFETCH(int, closed);
    QFETCH(int, active);
    QFETCH(QString, activeCaption);

    Strip strip(layout);
    strip.pages->setCurrentIndex(closed);
    // QPointer becomes null when the page is deleted. The page must leave the strip at once, but
    // its deletion may wait for the event loop, hence the retrying check at the end.
    QPointer<QWidget> page = strip.pages->widget(closed);
    strip.tabs->closeActive(5);

    QCOMPARE(strip.pages->count(), layout.size() - 1);
    QCOMPARE(strip.pages->indexOf(page), -1);
    QCOMPARE(strip.pages->currentIndex(), active);
    QCOMPARE(strip.pages->tabText(active), activeCaption);
    QCOMPARE(strip.hiddenShown, 0);
    QTRY_VERIFY(page.isNull());
}

void TabbedPagesTest::closingEveryGamePageNeverLandsOnAHiddenOne() {
    // A tab-less game page at 5 and three game pages with a tab behind it.
    Strip strip(u"ThhTThTTTa"_s);
    // Closing from the highest index down keeps the remaining numbers valid. The active page goes
    // 8 to 7, 7 to 6, then 6 to 4 past the hidden 5.
    for (int gamePage : {8, 7, 6}) {
        strip.pages->setCurrentIndex(gamePage);
        strip.tabs->closeActive(5);
        QVERIFY(strip.pages->isTabVisible(strip.pages->currentIndex()));
    }
    QCOMPARE(strip.pages->count(), 7);
    QCOMPARE(strip.pages->currentIndex(), 4);
    QCOMPARE(strip.hiddenShown, 0);
}

void TabbedPagesTest::pagesBeforeTheFirstClosableStay() {
    Strip strip(kWindowPages);
    // All three indexes lie below the 5 given to closeActive, so the call must change neither the
    // page count nor the active page.
    for (int index : {0, 3, 4}) {
        strip.pages->setCurrentIndex(index);
        strip.tabs->closeActive(5);
        QCOMPARE(strip.pages->count(), 6);
        QCOMPARE(strip.pages->currentIndex(), index);
    }
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TabbedPagesTest test;
    // qExec returns the number of failed tests, so the exit code is 0 only when all pass.
    return QTest::qExec(&test, argc, argv);
}

#include "tabbedpages_test.moc"
