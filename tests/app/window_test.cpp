#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <limits>
#include <memory>
#include <optional>

#include "app/mainwindow.h"
#include "app/qttranslations.h"
#include "app/settings.h"
#include "browser/webbrowser.h"
#include "browser/webengine.h"
#include "calc/panel/calcpanel.h"
#include "site/standinsite.h"
#include "tests/browser/webtesting.h"
#include "tests/support/grouped.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/window.h"

using namespace Qt::StringLiterals;
using namespace tavrel;

namespace {

const QByteArray kRequestSecret = "Tq3Wd8Lp1";
const QByteArray kReplySecret = "v%7Hn2!rKc";

// A page that keeps the page contract but for the ids it is told to leave out, and counts the
// showRez calls it receives.
QString contractPage(const QStringList& missingIds, const QString& extraBody = QString()) {
    static const QStringList ids{
        u"steps"_s,      u"win"_s,          u"loos"_s,        u"draw"_s,       u"scrap_t"_s,
        u"scrap_k"_s,    u"scrap_koll"_s,   u"att_lose_t"_s,  u"att_lose_k"_s, u"def_lose_t"_s,
        u"def_lose_k"_s, u"att_lose_all"_s, u"def_lose_all"_s};
    // The marker text tells later whether this document is still the one shown or a navigation has
    // replaced it.
    QString body = u"<p id=marker>contract</p>"_s;
    for (const QString& id : ids) {
        // Each figure starts as "?", so one that was not written can be told from one written as
        // 0.
        if (!missingIds.contains(id)) {
            body += QStringLiteral("<span id='%1'>?</span>").arg(id);
        }
    }
    return u"<html><head><meta charset=utf-8><script>var rez = {}; var rezCalls = 0;"
           u"function showRez(code, value) { rez[code] = value; rezCalls++; }</script></head>"
           "<body>"_s +
           body + extraBody + u"</body></html>"_s;
}

// The element texts of the 13 figures, joined with "|".
constexpr char kFiguresScript[] =
    "['steps','win','loos','draw','scrap_t','scrap_k','scrap_koll','att_lose_t','att_lose_k',"
    "'def_lose_t','def_lose_k','att_lose_all','def_lose_all']"
    ".map(function (id) { var e = document.getElementById(id); return e ? e.textContent : '-'; })"
    ".join('|')";

// 100 of type 13 against 10 of type 1: type 13's rapid fire against type 1 and its 200000 damage
// leave no shuttle standing after the first round, and a shuttle's 5 damage never gets through a
// shield of 50000. The defender loses 10 x (2000 + 2000): the debris is 30 % of that, one
// collector's worth after the + 0.5 rule.
constexpr char kOneSidedBattle[] = "KLS=100&SH2=10";
// In the order of the script above: 1 step, win 100, no loss or draw, debris 6000 and 6000, 1
// collector, nothing lost by the first side, 20000 and 20000 lost by the second, totals 0 and
// 40000. Ten units at 2000 each make 20000, and 30 % of that is 6000.
constexpr char kOneSidedFigures[] = "1|100|0|0|6000|6000|1|0|0|20000|20000|0|40000";
// The same on the site's page, which groups the digits for display.
constexpr char kOneSidedFiguresShown[] = "1|100|0|0|6 000|6 000|1|0|0|20 000|20 000|0|40 000";

}  // namespace

// The real window against the stand-in site.
class WindowTest : public fixtures::WindowHarness {
    Q_OBJECT

  public:
    WindowTest() : WindowHarness(kRequestSecret, kReplySecret) {}

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void stripAfterStartUp();
    void closeButtonRule();
    void closeButtonClosesTheActivePage();
    void hiddenPagesStayOutOfReach();
    void submittingThePageFightsABattle();
    void missingElementStopsAtItsStatement();
    void refusedRequestRunsNothing();
    void otherNavigationsGoOn_data();
    void otherNavigationsGoOn();
    void framesAreHandledLikeThePage();
    void battleLinkFromTheMenuOpensWithItsSetUp();
    void startUpAnswers_data();
    void startUpAnswers();
    void boxesShowTheirTextAsItIs_data();
    void boxesShowTheirTextAsItIs();
    void linkDialogTakesAWholeLink();
    void pageFailingFastOpensOneBox_data();
    void pageFailingFastOpensOneBox();
    void calculatorComplainsInTheStatusBar();
    void windowFitsTheScreen();

  private:
    QString figures() {
        return evaluate(m_form->simulatorBrowser->page(), QString::fromUtf8(kFiguresScript))
            .toString();
    }
};

void WindowTest::initTestCase() {
    // As main() does; the package with Qt's translations is one of the program's dependencies.
    QVERIFY(installQtTranslations(*QCoreApplication::instance()));
    QVERIFY(startSite());
}

void WindowTest::init() {
    buildWindow(windowSettings());
    // If start-up fails here, Qt Test skips the test function and goes on to cleanup().
    QVERIFY(start());
}

void WindowTest::cleanup() {
    closeWindow();
    // startUpAnswers() changes both settings; without this, the next init() would start its window
    // against the wrong answers.
    m_site.setReplyChecksum(StandInSite::ReplyChecksum::Correct);
    m_site.setCurrentVersion(QStringLiteral("5"));
}

void WindowTest::stripAfterStartUp() {
    QCOMPARE(m_form->windowTitle(), QStringLiteral("[Tavrel] Симулятор боя"));
    QVERIFY(!m_form->windowIcon().isNull());

    struct Page {
        QWidget* widget;
        const char* caption;
        bool tab;
    };
    const Page pages[] = {
        {m_form->simulatorTab, "Симулятор", true},
        {m_form->plannerTab, "Планировщик", true},
        {m_form->gameTab, "Игра", false},
        {m_form->ratesTab, "Биржа(курсы)", false},
        {m_form->newspaperTab, "Газета \"В Галактике\"", true},
        {m_form->calculatorTab, "Калькулятор контратак", true},
        {m_form->addGameTab, "Добавить акк", false},
    };
    QTabWidget* strip = m_form->pageTabs;
    QCOMPARE(strip->count(), 7);
    for (int i = 0; i < 7; ++i) {
        QCOMPARE(strip->widget(i), pages[i].widget);
        QCOMPARE(strip->tabText(i), QString::fromUtf8(pages[i].caption));
        QCOMPARE(strip->isTabVisible(i), pages[i].tab);
    }
    QCOMPARE(strip->currentIndex(), 0);
    QVERIFY(m_form->closeButton->isHidden());

    // The browsers fill their pages; the newspaper was opened on the news site.
    // The simulator shares its page with the statistics, hidden until there are some.
    QVERIFY(m_form->simulatorTab->isAncestorOf(m_form->simulatorBrowser));
    QCOMPARE(m_form->simulatorBrowser->width(), m_form->simulatorTab->width());
    QCOMPARE(m_form->newspaperBrowser->parentWidget(), m_form->newspaperTab);
    QVERIFY(m_form->simulatorBrowser->url().toString().startsWith(siteUrl(u"/simoffline/"_s)));
    // A browser that never loaded shows the site pages' dark colour, not white or the window's
    // grey.
    QCOMPARE(m_form->ratesBrowser->page()->backgroundColor(), MainWindow::kSitePageColour);
    // The newspaper's load is not waited for by start-up.
    WAIT_VERIFY(m_form->newspaperBrowser->url().toString().startsWith(siteUrl(u"/"_s)));

    QCOMPARE(m_form->menuBar()->objectName(), QStringLiteral("mainMenu"));
    QVERIFY(m_form->menuBar()->actions().contains(m_form->pasteLinkAction));
    QCOMPARE(m_form->pasteLinkAction->text(), QStringLiteral("Вставить ссылку на бой"));
    QCOMPARE(m_form->countdownTimer->interval(), 1000);
    QVERIFY(m_form->countdownTimer->isActive());

    QCOMPARE(m_form->calculatorPanel->parentWidget(), m_form->calculatorTab);
    QCOMPARE(m_form->calculatorPanel->geometry(), QRect(147, 3, 745, 475));
    QVERIFY(!m_form->calculatorPanel->isHidden());
    QCOMPARE(m_form->gameCount(), 1);
    QVERIFY(m_dialogs->errors.isEmpty());
}

void WindowTest::closeButtonRule() {
    // Each step selects a page and says whether the close button shows afterwards.
    struct Step {
        int index;
        bool shown;
    };
    constexpr Step steps[] = {{5, false}, {6, true}, {5, false}, {6, true}, {4, false},
                              {0, false}, {6, true}, {1, false}, {0, false}};
    for (const Step& step : steps) {
        m_form->pageTabs->setCurrentIndex(step.index);
        QCOMPARE(m_form->pageTabs->currentIndex(), step.index);
        QVERIFY2(m_form->closeButton->isHidden() != step.shown,
                 qPrintable(QStringLiteral("after page %1").arg(step.index)));
    }
}

void WindowTest::closeButtonClosesTheActivePage() {
    QPointer<QWidget> addGame = m_form->addGameTab;
    QTabWidget* strip = m_form->pageTabs;
    strip->setCurrentIndex(6);
    QVERIFY(!m_form->closeButton->isHidden());
    // Shown, the add-game page became game page 2 in place, with a new add-game page behind it.
    QCOMPARE(strip->count(), 8);
    QCOMPARE(strip->tabText(6), QStringLiteral("Игра 2"));
    QTest::mouseClick(m_form->closeButton, Qt::LeftButton);
    QCOMPARE(strip->count(), 7);
    QCOMPARE(strip->indexOf(addGame), -1);
    WAIT_VERIFY(addGame.isNull());
    // The strip went left, so the new add-game page was not shown and stays as it is.
    QCOMPARE(strip->currentIndex(), 5);
    QCOMPARE(strip->tabText(6), QStringLiteral("Добавить акк"));
    QCOMPARE(m_form->gameCount(), 2);
    QVERIFY(m_form->closeButton->isHidden());
    // The six pages before it never close.
    QCOMPARE(strip->widget(0), m_form->simulatorTab);
    QCOMPARE(strip->widget(1), m_form->plannerTab);
    QCOMPARE(strip->widget(5), m_form->calculatorTab);
}

// Every way a player switches pages, in the real window: the pages without a tab never show, so
// the add-game page never turns into a game page.
void WindowTest::hiddenPagesStayOutOfReach() {
    QTabWidget* strip = m_form->pageTabs;
    QList<int> visited;
    const QMetaObject::Connection watch =
        connect(strip, &QTabWidget::currentChanged, this, [&](int index) { visited << index; });
    const auto unwatch = qScopeGuard([&] { disconnect(watch); });
    const auto typeIn = [&](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QWidget* page = strip->currentWidget();
        QWidget* target = page->findChild<QLineEdit*>();
        QTest::keyClick(target != nullptr && target->isVisible() ? target : page, key, modifiers);
    };

    strip->setCurrentIndex(5);
    visited.clear();
    for (int i = 0; i < 7; ++i)
        typeIn(Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(visited, (QList<int>{0, 1, 4, 5, 0, 1, 4}));
    visited.clear();
    for (int i = 0; i < 4; ++i)
        typeIn(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(visited, (QList<int>{1, 0, 5, 4}));
    visited.clear();
    typeIn(Qt::Key_PageDown, Qt::ControlModifier);
    typeIn(Qt::Key_PageUp, Qt::ControlModifier);
    QCOMPARE(visited, (QList<int>{5, 4}));

    visited.clear();
    QTabBar* tabs = strip->tabBar();
    for (const int delta : {120, 120, 120, -120, -120, -120}) {
        const QPointF at(tabs->width() / 2.0, tabs->height() / 2.0);
        QWheelEvent wheel(at, tabs->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(tabs, &wheel);
    }
    QCOMPARE(visited, (QList<int>{1, 0, 1, 4, 5}));

    // The strip's page list names the four pages with a tab.
    auto* goButton = m_form->findChild<QToolButton*>(QStringLiteral("goButton"));
    QVERIFY(goButton != nullptr && goButton->menu() != nullptr);
    QMetaObject::invokeMethod(goButton->menu(), "aboutToShow");
    QStringList listed;
    for (QAction* action : goButton->menu()->actions())
        listed << action->text();
    QCOMPARE(listed, (QStringList{u"Симулятор"_s, u"Планировщик"_s, u"Газета \"В Галактике\""_s,
                                  u"Калькулятор контратак"_s}));

    QCOMPARE(strip->count(), 7);
    QCOMPARE(strip->tabText(6), QStringLiteral("Добавить акк"));
    QCOMPARE(m_form->gameCount(), 1);
    QVERIFY(m_form->closeButton->isHidden());
}

void WindowTest::submittingThePageFightsABattle() {
    QWebEnginePage* page = m_form->simulatorBrowser->page();
    const QUrl before = page->url();
    evaluate(page,
             u"document.getElementById('KLS').value = '100';"
             "document.getElementById('SH2').value = '10';"
             "document.getElementById('fight').click(); 0"_s);
    // Grouped by no-break spaces, so that no figure breaks across lines.
    WAIT_COMPARE(figures(), fixtures::grouped(QString::fromLatin1(kOneSidedFiguresShown)));

    // The survivors of every type and side reached the page; the page itself stayed.
    WAIT_COMPARE(evaluate(page, u"document.getElementById('rez_BK2').textContent"_s).toString(),
                 QStringLiteral("0"));
    const QString survivors =
        evaluate(page,
                 u"['KLS','SH2','SH','KLS2','RB2'].map(function (c) {"
                 " return document.getElementById('rez_' + c).textContent; }).join('|')"_s)
            .toString();
    QCOMPARE(survivors, QStringLiteral("100|0|0|0|0"));
    QCOMPARE(evaluate(page, u"document.getElementById('KLS').value"_s).toString(),
             QStringLiteral("100"));
    QCOMPARE(page->url(), before);
    QVERIFY2(m_dialogs->errors.isEmpty(), qPrintable(m_dialogs->errors.join(u'\n')));
}

void WindowTest::missingElementStopsAtItsStatement() {
    QVERIFY(loadPage(contractPage({u"scrap_k"_s})));
    QWebEnginePage* page = m_form->simulatorBrowser->page();
    evaluate(page, QStringLiteral("location.href = '/simoffline/?qqq=1&sim=1&%1'; 0")
                       .arg(QString::fromLatin1(kOneSidedBattle)));
    WAIT_VERIFY(!m_dialogs->errors.isEmpty());
    QCOMPARE(m_dialogs->errors.size(), 1);
    QVERIFY2(m_dialogs->errors.first().contains(u"getElementById(\"scrap_k\")"_s),
             qPrintable(m_dialogs->errors.first()));

    // The five statements before it ran, none after it.
    QCOMPARE(figures(), QStringLiteral("1|100|0|0|6000|-|?|?|?|?|?|?|?"));
    QCOMPARE(evaluate(page, u"rezCalls"_s).toInt(), 0);
    QCOMPARE(evaluate(page, u"document.getElementById('marker').textContent"_s).toString(),
             QStringLiteral("contract"));
}

void WindowTest::refusedRequestRunsNothing() {
    QVERIFY(loadPage(contractPage({})));
    QWebEnginePage* page = m_form->simulatorBrowser->page();
    // Far more units than one battle may hold: the request is turned down before it is fought.
    evaluate(page, u"location.href = '/simoffline/?qqq=1&sim=1&SH=60000000&SH2=1'; 0"_s);
    WAIT_VERIFY(!m_dialogs->errors.isEmpty());
    QCOMPARE(m_dialogs->errors.size(), 1);
    QVERIFY2(m_dialogs->errors.first().contains(fixtures::grouped(u"в нём 60 000 001 единиц"_s)),
             qPrintable(m_dialogs->errors.first()));
    QCOMPARE(figures(), QStringLiteral("?|?|?|?|?|?|?|?|?|?|?|?|?"));
    QCOMPARE(evaluate(page, u"rezCalls"_s).toInt(), 0);
    QCOMPARE(evaluate(page, u"document.getElementById('marker').textContent"_s).toString(),
             QStringLiteral("contract"));
}

void WindowTest::otherNavigationsGoOn_data() {
    QTest::addColumn<QString>("address");

    // The value must be exactly the text 1. Read as a number, 01 and +1 would pass as well, and
    // those rows would fight a battle instead of opening the page.
    QTest::newRow("sim 0") << "/galaxy/galaxy.php?qqq=1&sim=0&KLS=5";
    QTest::newRow("sim 01") << "/galaxy/galaxy.php?qqq=1&sim=01&KLS=5";
    QTest::newRow("sim empty") << "/galaxy/galaxy.php?qqq=1&sim=&KLS=5";
    QTest::newRow("sim +1") << "/galaxy/galaxy.php?qqq=1&sim=+1&KLS=5";
    // With the address cut at "&" alone, the first piece is everything up to and including ?sim=1,
    // so there is no parameter named sim.
    QTest::newRow("sim first after the question mark") << "/galaxy/galaxy.php?sim=1&KLS=5";
    QTest::newRow("no sim") << "/galaxy/galaxy.php?gameid=3";
}

void WindowTest::otherNavigationsGoOn() {
    QFETCH(QString, address);

    WebBrowser* simulator = m_form->simulatorBrowser;
    evaluate(simulator->page(), QStringLiteral("location.href = '%1'; 0").arg(address));
    WAIT_COMPARE(simulator->url().toString(), siteUrl(address));
    WAIT_VERIFY(!simulator->isLoading());
    QVERIFY(m_dialogs->errors.isEmpty());
}

void WindowTest::framesAreHandledLikeThePage() {
    QVERIFY(
        loadPage(contractPage({}, u"<iframe id=fr src='/galaxy/galaxy.php?gameid=1'></iframe>"_s)));
    QWebEnginePage* page = m_form->simulatorBrowser->page();
    const QString framePath = u"document.getElementById('fr').contentWindow.location.pathname"_s;
    WAIT_COMPARE(evaluate(page, framePath).toString(), QStringLiteral("/galaxy/galaxy.php"));
    WAIT_COMPARE(
        evaluate(page, u"document.getElementById('fr').contentDocument.readyState"_s).toString(),
        QStringLiteral("complete"));

    evaluate(page, QStringLiteral("frames[0].location.href = '/simoffline/?qqq=1&sim=1&%1'; 0")
                       .arg(QString::fromLatin1(kOneSidedBattle)));
    // The figures go to the window's document, and the frame stays where it was.
    WAIT_COMPARE(figures(), QString::fromLatin1(kOneSidedFigures));
    WAIT_COMPARE(evaluate(page, u"rezCalls"_s).toInt(), 46);
    QCOMPARE(evaluate(page, u"rez['KLS'] + '|' + rez['SH2']"_s).toString(),
             QStringLiteral("100|0"));
    QCOMPARE(evaluate(page, framePath).toString(), QStringLiteral("/galaxy/galaxy.php"));
    QVERIFY(m_dialogs->errors.isEmpty());
}

void WindowTest::battleLinkFromTheMenuOpensWithItsSetUp() {
    m_form->pageTabs->setCurrentIndex(5);
    m_dialogs->answer = siteUrl(u"/fleetsim/?x=1&SH=5&TR2=3"_s);
    m_form->pasteLinkAction->trigger();

    QCOMPARE(m_dialogs->queries.size(), 1);
    QCOMPARE(m_dialogs->queries[0].caption, QStringLiteral("Введите ссылку на бой"));
    WebBrowser* simulator = m_form->simulatorBrowser;
    const QString offline = siteUrl(u"/simoffline/?qqq=1&version=5&random="_s);
    WAIT_VERIFY(simulator->url().toString().startsWith(offline) &&
                simulator->url().toString().endsWith(u"&x=1&SH=5&TR2=3"_s) &&
                !simulator->isLoading());
    WAIT_COMPARE(evaluate(simulator->page(), u"document.getElementById('SH').value"_s).toString(),
                 QStringLiteral("5"));
    QCOMPARE(evaluate(simulator->page(), u"document.getElementById('TR2').value"_s).toString(),
             QStringLiteral("3"));
    // The menu command leaves the active page alone.
    QCOMPARE(m_form->pageTabs->currentIndex(), 5);
    QVERIFY2(m_dialogs->errors.isEmpty(), qPrintable(m_dialogs->errors.join(u'\n')));
}

void WindowTest::startUpAnswers_data() {
    using Mode = StandInSite::ReplyChecksum;
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("updates");
    QTest::addColumn<int>("gameCount");

    const QStringList none;
    // The site reports 5, the version the program sends, so start-up runs to its end and counts
    // one game.
    QTest::newRow("same version") << Mode::Correct << "5" << none << none << false << false << 1;
    // 6 against 5: the player is told to update and the update page opens, but the program stays
    // open and start-up still counts its game.
    QTest::newRow("newer version")
        << Mode::Correct << u"6"_s << none << QStringList{u"Необходимо обновить приложение"_s}
        << false << true << 1;
    // The version is 6 here as well, so an update check would add a second message; the single one
    // proves that start-up stopped before it, with no game counted.
    QTest::newRow("checksum mismatch skips the update check")
        << Mode::Wrong << u"6"_s << none << QStringList{u"Invalid checksum. Closing"_s} << true
        << false << 0;
    // 6a cannot be read as a number. This ends start-up with an error box and no game counted, but
    // does not close the program.
    QTest::newRow("version not an integer")
        << Mode::Correct << u"6a"_s << QStringList{u"''6a'' is not a valid integer value"_s} << none
        << false << false << 0;
}

// The whole start-up against each answer of the site, and the number the first game page gets.
void WindowTest::startUpAnswers() {
    QFETCH(StandInSite::ReplyChecksum, mode);
    QFETCH(QString, version);
    QFETCH(QStringList, errors);
    QFETCH(QStringList, messages);
    QFETCH(bool, closes);
    QFETCH(bool, updates);
    QFETCH(int, gameCount);

    closeWindow();
    m_site.setReplyChecksum(mode);
    m_site.setCurrentVersion(version);
    buildWindow(windowSettings());
    m_form->show();
    WAIT_VERIFY(m_form->startupDone());

    QCOMPARE(m_dialogs->errors, errors);
    QCOMPARE(m_dialogs->messages, messages);
    QCOMPARE(m_dialogs->quitRequests, closes ? 1 : 0);
    QCOMPARE(m_form->gameCount(), gameCount);
    QCOMPARE(m_form->simulatorTab->isHidden(), updates);
    QCOMPARE(m_form->calculatorPanel->isHidden(), updates);
    QCOMPARE(m_form->pageTabs->isTabVisible(0), true);
    QCOMPARE(m_form->pageTabs->isTabVisible(5), true);
    WebBrowser* simulator = m_form->simulatorBrowser;
    WAIT_VERIFY(!simulator->isLoading());
    const QString opened = simulator->url().toString();
    QVERIFY2(
        opened.startsWith(siteUrl(updates ? u"/update/"_s : u"/simoffline/?qqq=1&version=5&"_s)),
        qPrintable(opened));

    // Numbers follow the count start-up left, whether it got to its end or not.
    QTabWidget* strip = m_form->pageTabs;
    strip->setCurrentIndex(6);
    const QString game = QString::number(gameCount + 1);
    QCOMPARE(strip->tabText(6), QStringLiteral("Игра ") + game);
    auto* browser = m_form->findChild<WebBrowser*>(QStringLiteral("gameBrowser8"));
    QVERIFY(browser != nullptr);
    WAIT_COMPARE(browser->url().toString(), siteUrl(u"/galaxy/galaxy.php?gameid="_s) + game);
    QCOMPARE(m_dialogs->errors, errors);
}

void WindowTest::boxesShowTheirTextAsItIs_data() {
    QTest::addColumn<bool>("isError");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("icon");
    // Failure texts carry what a page or the site wrote: a script's error, a version field.
    const QString linked =
        u"''<a href='http://elsewhere.test/'>6</a>'' is not a valid integer value"_s;
    // Holds tags, a line break and quotes, which must reach the box unchanged.
    const QString bold = u"Error: <b>bad</b>\nin the statement: showRez(\"SH\",0);"_s;
    QTest::newRow("error with a link") << true << linked << int(QMessageBox::Critical);
    QTest::newRow("error with markup") << true << bold << int(QMessageBox::Critical);
    QTest::newRow("message with markup")
        << false << "<i>Invalid checksum. Closing</i>" << int(QMessageBox::NoIcon);
}

// The real boxes, not the scripted ones: what the player reads is the text itself.
void WindowTest::boxesShowTheirTextAsItIs() {
    QFETCH(bool, isError);
    QFETCH(QString, text);
    QFETCH(int, icon);

    struct Seen {
        QString text;
        // Starts as rich text, and the icon as -1, so neither can match the expected values unless
        // a box was really read.
        Qt::TextFormat format = Qt::RichText;
        int icon = -1;
        QMessageBox::StandardButtons buttons;
    };
    std::optional<Seen> seen;
    QTimer poll;
    poll.setInterval(5);
    // The box runs its own event loop and blocks the test, so only a timer can reach it. Each tick
    // looks for the open box, copies what is checked later and accepts it; without that, the call
    // below would not return.
    connect(&poll, &QTimer::timeout, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        seen = Seen{box->text(), box->textFormat(), int(box->icon()), box->standardButtons()};
        box->accept();
    });
    poll.start();
    Dialogs dialogs;
    if (isError)
        dialogs.error(text);
    else
        dialogs.message(text);
    poll.stop();

    QVERIFY(seen.has_value());
    QCOMPARE(seen->text, text);
    // The text alone is no proof, since a box returns tags as they were set; this format makes it
    // show them as characters.
    QCOMPARE(seen->format, Qt::PlainText);
    QCOMPARE(seen->icon, icon);
    QCOMPARE(seen->buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

// The real input dialog: a link far past a line edit's default length comes back whole, and the
// dialog is wide enough to show a link and its caption.
void WindowTest::linkDialogTakesAWholeLink() {
    const QString link = siteUrl(u"/fleetsim/?pad="_s) + QString(100000, u'5') + u"&I=100"_s;
    struct Seen {
        int width = 0;
        QString caption;
        QString field;
        QList<int> maxLengths;
        QStringList buttons;
    };
    std::optional<Seen> seen;
    QTimer poll;
    poll.setInterval(5);
    connect(&poll, &QTimer::timeout, this, [&] {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || seen)
            return;
        Seen s{dialog->width(), dialog->windowTitle(), dialog->textValue(), {}, {}};
        for (QLineEdit* field : dialog->findChildren<QLineEdit*>())
            s.maxLengths << field->maxLength();
        for (QAbstractButton* button : dialog->findChild<QDialogButtonBox*>()->buttons())
            s.buttons << button->text();
        seen = s;
        dialog->accept();
    });
    poll.start();
    Dialogs dialogs;
    const std::optional<QString> answer = dialogs.askForText(
        QStringLiteral("Введите ссылку на бой"), QStringLiteral("Введите ссылку на бой"), link);
    poll.stop();

    QVERIFY(seen.has_value());
    QVERIFY2(seen->width >= 600, qPrintable(QString::number(seen->width)));
    QCOMPARE(seen->caption, QStringLiteral("Введите ссылку на бой"));
    QCOMPARE(seen->field.size(), link.size());
    QVERIFY(!seen->maxLengths.isEmpty());
    for (int maxLength : seen->maxLengths)
        QCOMPARE(maxLength, std::numeric_limits<int>::max());
    // Qt's own buttons speak Russian like the rest of the program.
    QVERIFY2(seen->buttons.contains(QStringLiteral("Отмена")),
             qPrintable(seen->buttons.join(u'|')));
    QVERIFY(!seen->buttons.contains(QStringLiteral("Cancel")));
    QVERIFY(answer.has_value());
    QCOMPARE(answer->size(), link.size());
    QVERIFY(answer->endsWith(u"&I=100"_s));
}

void WindowTest::pageFailingFastOpensOneBox_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("missingId");
    QTest::addColumn<QString>("failure");  // a part of the box's text
    QTest::newRow("refused request") << "/simoffline/?qqq=1&sim=1&RB2=60000000" << QString()
                                     << fixtures::grouped(u"в нём 60 000 000 единиц"_s);
    QTest::newRow("page without a figure id")
        << QStringLiteral("/simoffline/?qqq=1&sim=1&%1").arg(QString::fromLatin1(kOneSidedBattle))
        << "scrap_k"
        << "getElementById(\"scrap_k\")";
}

// The real boxes, with a page that sends the same failing request every few milliseconds: one
// box stays open and counts, however long the page goes on.
void WindowTest::pageFailingFastOpensOneBox() {
    QFETCH(QString, address);
    QFETCH(QString, missingId);
    QFETCH(QString, failure);

    buildWindow(windowSettings(), std::make_unique<Dialogs>());
    QVERIFY(start());
    const QString flood =
        QStringLiteral("<script>setInterval(function () { location.href = '%1'; }, 1);</script>")
            .arg(address);
    QVERIFY(loadPage(
        contractPage(missingId.isEmpty() ? QStringList() : QStringList{missingId}, flood)));

    const ReportQueue& reports = m_form->dialogs().reports();
    const auto openBoxes = [] {
        int open = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox*>(w) != nullptr && w->isVisible())
                ++open;
        return open;
    };
    // Twice what the queue holds: repeats that went into it would have pushed some out. The web
    // engine lets a page navigate 200 times in 10 s and then holds it ("Throttling navigation"),
    // so that hundreds of repeats take tens of seconds, and more than a minute on a busy machine.
    constexpr auto kFlood = static_cast<std::int64_t>(2 * ReportQueue::kMaxWaiting);
    WAIT_VERIFY(reports.repeats() >= kFlood);
    QCOMPARE(openBoxes(), 1);
    QCOMPARE(m_form->findChildren<QMessageBox*>().size(), 1);
    QCOMPARE(reports.waiting(), std::size_t{0});
    auto* box = m_form->findChild<QMessageBox*>();
    QVERIFY2(box->text().contains(failure), qPrintable(box->text()));
    QVERIFY2(box->text().contains(QStringLiteral("(ещё ")), qPrintable(box->text()));
    QCOMPARE(box->icon(), QMessageBox::Critical);

    // OK closes it; the page still fails, and again a single box opens and counts.
    QPointer<QMessageBox> first = box;
    box->button(QMessageBox::Ok)->click();
    WAIT_VERIFY(first.isNull());
    WAIT_VERIFY(reports.boxOpen() && reports.repeats() >= kFlood);
    QCOMPARE(openBoxes(), 1);
    QCOMPARE(reports.waiting(), std::size_t{0});
    QCOMPARE(reports.droppedCount(), std::int64_t{0});
}

// A letter typed into the calculator: no box, the focus stays, the status bar says what is wrong
// until it is mended, and leaves alone a message that has replaced it since.
void WindowTest::calculatorComplainsInTheStatusBar() {
    // The calculator keeps its inputs; this test leaves none behind for the next start.
    const auto forget = qScopeGuard([] { QSettings().remove(QStringLiteral("calculator")); });
    m_form->pageTabs->setCurrentWidget(m_form->calculatorTab);
    auto* drive = m_form->calculatorPanel->findChild<QLineEdit*>(QStringLiteral("enemyDrive1"));
    QVERIFY(drive != nullptr);
    // A fleet to compute for, so that the field typed into is all there is to complain about.
    m_form->calculatorPanel->findChild<QListWidget*>(QStringLiteral("enemyUnitTypes"))
        ->item(0)
        ->setCheckState(Qt::Checked);
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    drive->setFocus();
    QStatusBar* bar = m_form->statusBar();

    QTest::keyClicks(drive, u"x"_s);
    QCOMPARE(bar->currentMessage(), u"Атака(Враг). БД: «12x» — не целое число"_s);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QVERIFY(drive->hasFocus());
    QTest::keyClicks(drive, u"y"_s);
    QCOMPARE(drive->text(), u"12xy"_s);
    QCOMPARE(bar->currentMessage(), u"Атака(Враг). БД: «12xy» — не целое число"_s);

    QTest::keyClick(drive, Qt::Key_Backspace);
    QTest::keyClick(drive, Qt::Key_Backspace);
    QCOMPARE(drive->text(), u"12"_s);
    QCOMPARE(bar->currentMessage(), QString());

    QTest::keyClicks(drive, u"x"_s);
    bar->showMessage(u"Бой №1 пересчитывается…"_s);
    QTest::keyClick(drive, Qt::Key_Backspace);
    QCOMPARE(bar->currentMessage(), u"Бой №1 пересчитывается…"_s);
    QVERIFY(m_dialogs->errors.isEmpty());
}

// The window, status bar and all, is on the screen: at its own size where the screen has room,
// and where it was at the last start. Run on a laptop's screen and a full HD one too.
void WindowTest::windowFitsTheScreen() {
    const auto forget = qScopeGuard([] { QSettings().remove(QStringLiteral("window")); });
    const QRect room = m_form->screen()->availableGeometry();
    WAIT_VERIFY(room.contains(m_form->frameGeometry()));
    for (QWidget* control :
         std::initializer_list<QWidget*>{m_form->statisticsButton, m_form->runsSpinBox}) {
        QVERIFY(control->isVisible());
        QVERIFY(room.contains(QRect(control->mapToGlobal(QPoint()), control->size())));
    }
    const QSize frame = m_form->frameGeometry().size() - m_form->size();
    const int ownHeight = 718 + m_form->menuBar()->height() + m_form->statusBar()->height();
    if (room.width() >= 1060 + frame.width())
        QCOMPARE(m_form->centralWidget()->width(), 1060);
    // Room for a title bar too: the window's whole height.
    if (room.height() >= ownHeight + frame.height() + 60)
        QCOMPARE(m_form->centralWidget()->height(), 718);
    else if (room.height() < ownHeight + frame.height())
        QVERIFY(m_form->centralWidget()->height() < 718);

    // Made smaller, moved and closed: the next start opens it there.
    const QRect moved(room.topLeft() + QPoint(20, 10), QSize(760, 560));
    m_form->resize(moved.size() - frame);
    m_form->move(moved.topLeft());
    WAIT_COMPARE(m_form->frameGeometry(), moved);
    QVERIFY(m_form->close());
    buildWindow(windowSettings());
    QVERIFY(start());
    WAIT_COMPARE(m_form->frameGeometry(), moved);
}

int main(int argc, char** argv) {
    // Has to come before the application object, because Qt WebEngine must be set up before one
    // exists.
    prepareWebEngine();
    QApplication app(argc, argv);
    // Declared after the application, so it is destroyed first, while Qt is still usable.
    WindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "window_test.moc"
