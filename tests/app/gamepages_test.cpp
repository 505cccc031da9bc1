/*
 * Shows the watched add-game page of a tab widget again and again and checks what GamePages makes
 * of it: the page becomes a game page with a browser in it, and a new add-game page follows it.
 * init() gives each test a new window, dialogs and GamePages, while the site and the settings last
 * for the whole run. The tests act through showLast() and then read the tab widget, the game count
 * and the errors the dialogs recorded. The count decides a game's number, whereas the number of
 * pages decides the object names, so the two can drift apart.
 */
#include "app/gamepages.h"

#include "app/settings.h"
#include "browser/webbrowser.h"
#include "site/standinsite.h"
#include "tests/support/scripted_dialogs.h"

#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;
using namespace tavrel;

namespace {

// Compared in full with the recorded error; 15 is also the last game numbersUpToTheLimit() gets a
// page for.
const QString kLimit = QStringLiteral("Ограничение максимум 15 игр. Надо больше - пишите");

// A window with the six pages of the real one: only pages 0, 3 and 4 have a tab.
struct Harness {
    // Declared before pages, whose initialiser takes it as parent; destroying the window deletes
    // the tab widget and the pages in it.
    QWidget window;
    QTabWidget* pages = new QTabWidget(&window);

    Harness() {
        window.setObjectName(QStringLiteral("mainWindow"));
        const QStringList captions = {
            u"Симулятор"_s,   u"Игра"_s, u"Биржа(курсы)"_s, u"Газета"_s, u"Калькулятор контратак"_s,
            u"Добавить акк"_s};
        const QStringList names = {u"simulatorTab"_s, u"gameTab"_s,       u"ratesTab"_s,
                                   u"newspaperTab"_s, u"calculatorTab"_s, u"addGameTab"_s};
        for (int i = 0; i < captions.size(); ++i) {
            auto* page = new QWidget;
            page->setObjectName(names[i]);
            pages->addTab(page, captions[i]);
        }
        // A hidden tab keeps its place in count() and in the indexes, so the add-game page is
        // index 5 of 6 although its tab can't be seen.
        for (int hidden : {1, 2, 5})
            pages->setTabVisible(hidden, false);
        (new QVBoxLayout(&window))->addWidget(pages);
        window.resize(800, 600);
        // The first page added is the current one, so the add-game page has not been shown yet
        // when init() starts to watch it.
        window.show();
    }

    QWidget* page(int index) const { return pages->widget(index); }
    QString caption(int index) const { return pages->tabText(index); }
    // The index must be that of an existing page; the result is null when that page holds no
    // browser.
    WebBrowser* browserOn(int index) const { return page(index)->findChild<WebBrowser*>(); }
    // Shows the last page, the add-game page, as the page control does when it is selected.
    void showLast() { pages->setCurrentIndex(pages->count() - 1); }
};

}  // namespace

class TstGamePages : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstGamePageAfterStartUp();
    void numbersUpToTheLimit();
    void numbersFromOneAfterFailedStartUp();
    void takenNames_data();
    void takenNames();
    void nameRepeatsAfterAPageIsClosed();

  private:
    StandInSite m_site{"Req9Sec42", "Rep!y#10ch"};
    Settings m_settings;
    std::unique_ptr<Harness> m_window;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<GamePages> m_games;
};

// Runs once, before the first init(): the host has to be in the settings by the time a GamePages
// is built with them.
void TstGamePages::initTestCase() {
    QVERIFY(m_site.start());
    m_settings.gameHost = m_site.host();
}

void TstGamePages::init() {
    m_window = std::make_unique<Harness>();
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_games =
        std::make_unique<GamePages>(&m_window->window, m_window->pages, *m_dialogs, m_settings);
    m_games->watch(m_window->page(5));
    // Acts as if start-up had opened game 1, so the next page gets 1 + 1 = 2.
    m_games->setGameCount(1);
}

// The GamePages goes first, so that it does not outlive the window, tab widget and dialogs it was
// given.
void TstGamePages::cleanup() {
    m_games.reset();
    m_window.reset();
    m_dialogs.reset();
}

void TstGamePages::firstGamePageAfterStartUp() {
    Harness& w = *m_window;
    QWidget* addGame = w.page(5);

    w.showLast();

    // The shown page became game 2 in place; K = 6 pages + 1 names the new page and the browser.
    QCOMPARE(w.pages->count(), 7);
    QCOMPARE(w.pages->currentIndex(), 5);
    QCOMPARE(w.page(5), addGame);
    QCOMPARE(w.caption(5), QStringLiteral("Игра 2"));
    QVERIFY(!w.pages->isTabVisible(5));
    QCOMPARE(w.caption(6), QStringLiteral("Добавить акк"));
    QCOMPARE(w.page(6)->objectName(), QStringLiteral("addGameTab7"));
    QVERIFY(w.pages->isTabVisible(6));
    // The watch moves on to the new last page. If game 2 were still watched, coming back to its
    // tab would make yet another game; the end of this test tries that.
    QVERIFY(!m_games->isWatched(addGame));
    QVERIFY(m_games->isWatched(w.page(6)));
    QCOMPARE(m_games->gameCount(), 2);

    WebBrowser* browser = w.browserOn(5);
    QVERIFY(browser != nullptr);
    QCOMPARE(browser->objectName(), QStringLiteral("gameBrowser7"));
    // The browser must be found by name from the window, the same object tree in which
    // takenNames() plants its name.
    QCOMPARE(w.window.findChild<WebBrowser*>(QStringLiteral("gameBrowser7")), browser);
    QVERIFY(browser->isVisible());
    // Layout, loading and the title are settled by the event loop, hence the polling here and
    // below instead of a single look.
    QTRY_COMPARE_WITH_TIMEOUT(browser->size(), addGame->size(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!browser->isLoading(), 60000);
    QCOMPARE(browser->url().toString(), QStringLiteral("http://") + m_site.host() +
                                            QStringLiteral("/galaxy/galaxy.php?gameid=2"));
    QTRY_COMPARE_WITH_TIMEOUT(browser->title(), QStringLiteral("Игра 2"), 30000);

    // The game page no longer reacts to being shown.
    w.pages->setCurrentIndex(0);
    w.pages->setCurrentIndex(5);
    QCOMPARE(w.pages->count(), 7);
    QCOMPARE(w.caption(5), QStringLiteral("Игра 2"));
    QCOMPARE(m_dialogs->errors, QStringList());
    QCOMPARE(m_dialogs->messages, QStringList());
}

void TstGamePages::numbersUpToTheLimit() {
    Harness& w = *m_window;
    for (int game = 2; game <= 15; ++game) {
        w.showLast();
        // Game 2 is at index 5 and each game adds one page, hence game + 3. The browser's number
        // is the page count before the new page plus 1: 6 + 1 = 7 for game 2, which is index + 2;
        // game 15 at index 18 gets gameBrowser20.
        const int index = game + 3;
        QCOMPARE(w.caption(index), QStringLiteral("Игра %1").arg(game));
        QCOMPARE(w.browserOn(index)->objectName(), QStringLiteral("gameBrowser%1").arg(index + 2));
    }
    QCOMPARE(w.pages->count(), 20);
    QCOMPARE(m_dialogs->errors, QStringList());

    // Above the limit: only the message, in a failure box, every time; the add-game page stays
    // as it is.
    QWidget* addGame = w.page(19);
    w.showLast();
    QCOMPARE(m_dialogs->errors, QStringList{kLimit});
    // Selecting the page that is already current would not show it again, so the second attempt
    // has to leave it first.
    w.pages->setCurrentIndex(0);
    w.showLast();
    QCOMPARE(m_dialogs->errors, (QStringList{kLimit, kLimit}));
    // Both refused attempts counted as well: 15 + 2 = 17. The count is therefore not the number of
    // open games.
    QCOMPARE(m_games->gameCount(), 17);
    QCOMPARE(w.pages->count(), 20);
    QCOMPARE(w.caption(19), QStringLiteral("Добавить акк"));
    QVERIFY(m_games->isWatched(addGame));
    QCOMPARE(w.browserOn(19), nullptr);
    QCOMPARE(m_dialogs->messages, QStringList());
}

// With a count of 0 the first page made is game 1, in its tab caption and in the address alike;
// its index stays 5, as that depends on the pages alone.
void TstGamePages::numbersFromOneAfterFailedStartUp() {
    m_games->setGameCount(0);
    m_window->showLast();
    QCOMPARE(m_window->caption(5), QStringLiteral("Игра 1"));
    QTRY_COMPARE_WITH_TIMEOUT(m_window->browserOn(5)->url().query(), QStringLiteral("gameid=1"),
                              30000);
}

void TstGamePages::takenNames_data() {
    QTest::addColumn<QString>("taken");
    QTest::addColumn<int>("pagesAfter");
    QTest::addColumn<QString>("captionAfter");
    // The page is made first: a taken page name stops everything, a taken browser name only the
    // browser.
    QTest::newRow("page name") << "addGameTab7" << 6 << "Добавить акк";
    QTest::newRow("browser name") << "gameBrowser7" << 7 << "Игра 2";
}

void TstGamePages::takenNames() {
    QFETCH(QString, taken);
    QFETCH(int, pagesAfter);
    QFETCH(QString, captionAfter);
    Harness& w = *m_window;
    // A plain QObject and not a widget: any object in the window's tree with that name blocks its
    // reuse. The window owns it, so cleanup() frees it.
    auto* squatter = new QObject(&w.window);
    squatter->setObjectName(taken);

    w.showLast();

    QCOMPARE(m_dialogs->errors,
             QStringList{QStringLiteral("A component named %1 already exists.").arg(taken)});
    QCOMPARE(w.pages->count(), pagesAfter);
    QCOMPARE(w.caption(5), captionAfter);
    QCOMPARE(w.browserOn(5), nullptr);
    // The count went from 1 to 2 in both rows, even where no page was made.
    QCOMPARE(m_games->gameCount(), 2);
}

void TstGamePages::nameRepeatsAfterAPageIsClosed() {
    Harness& w = *m_window;
    w.showLast();  // game 2 at index 5, add-game page addGameTab7 at 6
    w.showLast();  // game 3 at index 6, add-game page addGameTab8 at 7
    QCOMPARE(w.page(7)->objectName(), QStringLiteral("addGameTab8"));

    // Closing game 2 leaves 7 pages, so the next K is 8 again: the add-game page's own name.
    delete w.page(5);
    QCOMPARE(w.pages->count(), 7);
    // Deleting game 2 left game 3 current, now at index 5, so this call really does show the
    // add-game page at index 6.
    w.showLast();

    QCOMPARE(m_dialogs->errors,
             QStringList{QStringLiteral("A component named addGameTab8 already exists.")});
    // 1 at the start, two games made and one attempt that failed on the name: the failed one used
    // up a number too.
    QCOMPARE(m_games->gameCount(), 4);
    QCOMPARE(w.pages->count(), 7);
    QCOMPARE(w.caption(6), QStringLiteral("Добавить акк"));
}

TAVREL_WEBENGINE_TEST_MAIN(TstGamePages)
#include "gamepages_test.moc"
