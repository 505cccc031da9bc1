#include "app/linkcommands.h"

#include "app/gamebrowserpage.h"
#include "app/linkredirect.h"
#include "browser/webbrowser.h"
#include "site/standinsite.h"
#include "tests/browser/webtesting.h"
#include "tests/support/scripted_dialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWebEngineSettings>

#include <memory>

using namespace Qt::StringLiterals;
using namespace tavrel;

namespace {

// The game browser's page, with the engine's question about a navigation open to the test, and
// counting the new windows it is asked for.
class GameBrowserProbe : public GameBrowserPage {
  public:
    using GameBrowserPage::acceptNavigationRequest;
    using GameBrowserPage::GameBrowserPage;
    int windowsAsked = 0;

  protected:
    bool allowsNewWindow(WebWindowType type) override {
        ++windowsAsked;
        return GameBrowserPage::allowsNewWindow(type);
    }
};

bool askAbout(GameBrowserProbe& page, const QString& url) {
    return page.acceptNavigationRequest(QUrl(url), QWebEnginePage::NavigationTypeLinkClicked, true);
}

// The simulator page with its browser, the game page and one more page.
struct Harness {
    QTabWidget pages;
    QWidget* simulatorPage = new QWidget;
    QWidget* gamePage = new QWidget;
    QWidget* newsPage = new QWidget;
    // Records the simulator's navigations and refuses them, so nothing has to load there.
    ScriptedPage* simulatorDecisions = new ScriptedPage;
    WebBrowser* simulator =
        new WebBrowser(simulatorPage, QStringLiteral("simulatorBrowser"), simulatorDecisions);
    GameBrowserProbe* gameDecisions;
    WebBrowser* game;
    const QStringList& simulatorNavigations = simulatorDecisions->navigations;

    // open() makes the browser loading at once, until its page has refused the navigation; a
    // browser that is not loading right after a command has been given no address.
    bool simulatorUntouched() const { return !simulator->isLoading(); }

    explicit Harness(const LinkPrefixes& prefixes)
        : gameDecisions(new GameBrowserProbe(prefixes)),
          game(new WebBrowser(gamePage, QStringLiteral("gameBrowser"), gameDecisions)) {
        simulatorDecisions->refuse = [](const QString&) { return true; };
        (new QVBoxLayout(simulatorPage))->addWidget(simulator);
        (new QVBoxLayout(gamePage))->addWidget(game);
        pages.addTab(simulatorPage, QStringLiteral("Симулятор"));
        pages.addTab(gamePage, QStringLiteral("Игра"));
        pages.addTab(newsPage, QStringLiteral("Газета"));
        pages.setTabVisible(1, false);
        pages.resize(800, 600);
        pages.show();
    }
};

}  // namespace

class TstLinkCommands : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pasteLink_data();
    void pasteLink();
    void gameBrowserNavigation_data();
    void gameBrowserNavigation();
    void gameBrowserLinksInAPage();
    void gameBrowserOpensNoWindow();
    void nothingIsRewrittenBeforeTheHandshake();

  private:
    QString link(const QString& query) const {
        return QStringLiteral("http://") + m_prefixes.from + query;
    }
    QString rewritten(const QString& query) const {
        return QStringLiteral("http://") + m_prefixes.to + query;
    }

    StandInSite m_site{"Req9Sec42", "Rep!y#10ch"};
    LinkPrefixes m_prefixes;
    std::unique_ptr<Harness> m_window;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<LinkCommands> m_commands;
    QStringList m_status;  // what the commands said in the status bar
};

void TstLinkCommands::initTestCase() {
    QVERIFY(m_site.start());
    // Prefixes as the handshake leaves them.
    m_prefixes.from = m_site.host() + QStringLiteral("/fleetsim/?");
    m_prefixes.to =
        m_site.host() + QStringLiteral("/simoffline/?qqq=1&version=5&random=4711&checksum=0A1B&");
    m_prefixes.standIn = true;
}

void TstLinkCommands::init() {
    m_window = std::make_unique<Harness>(m_prefixes);
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_status.clear();
    m_commands = std::make_unique<LinkCommands>(
        LinkCommands::Targets{&m_window->pages, m_window->simulator}, *m_dialogs, m_prefixes,
        [this](const QString& text) { m_status << text; });
    QObject::connect(m_window->gameDecisions, &GameBrowserPage::battleLinkClicked,
                     m_window->gameDecisions,
                     [this](const QString& address) { m_commands->openClickedLink(address); });
}

void TstLinkCommands::cleanup() {
    m_commands.reset();
    m_window.reset();
    m_dialogs.reset();
}

void TstLinkCommands::pasteLink_data() {
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<std::optional<QString>>("answer");  // nullopt: Cancel
    QTest::addColumn<QString>("opened");                 // empty: nothing opened
    QTest::addColumn<QString>("said");                   // in the status bar; empty: nothing
    const QString battle = link(QStringLiteral("SH=5&RB2=10"));
    const QString looks = u"Ссылка на бой выглядит так: http://"_s + m_prefixes.from + u"…"_s;
    const QString notAnAddress = u"Ссылка не открыта: это не адрес. "_s + looks;
    const auto otherSite = [this](const char* host) -> QString {
        return u"Ссылка не открыта: она ведёт на сайт "_s + QLatin1StringView(host) +
               u", а не на симулятор боя http://"_s + m_prefixes.from + u"…"_s;
    };
    QTest::newRow("battle link, OK")
        << battle << std::optional(battle) << rewritten(QStringLiteral("SH=5&RB2=10")) << QString();
    QTest::newRow("battle link, Cancel")
        << battle << std::optional<QString>() << QString() << QString();
    QTest::newRow("no prefix, OK")
        << u"http://example.test/"_s << std::optional<QString>(u"http://example.test/"_s)
        << QString() << otherSite("example.test");
    QTest::newRow("edited into a link") << "some text" << std::optional(link(QStringLiteral("I=7")))
                                        << rewritten(QStringLiteral("I=7")) << QString();
    QTest::newRow("edited out of a link")
        << battle << std::optional<QString>(u"SH=5"_s) << QString() << notAnAddress;
    QTest::newRow("prefix twice") << QString() << std::optional(link(u"a=1&b="_s + m_prefixes.from))
                                  << rewritten(u"a=1&b="_s + m_prefixes.to) << QString();
    QTest::newRow("javascript text holding the prefix")
        << QString() << std::optional<QString>(u"javascript:location='"_s + battle + u"'"_s)
        << QString() << notAnAddress;
    QTest::newRow("empty clipboard, OK") << QString() << std::optional(QString()) << QString()
                                         << u"Ссылка не открыта: текст пуст."_s;
    const QString foreign = u"http://attacker.invalid/log?next="_s + m_prefixes.from + u"I=5"_s;
    QTest::newRow("foreign link holding the prefix")
        << foreign << std::optional(foreign) << QString() << otherSite("attacker.invalid");
    QTest::newRow("other page of the site")
        << QString() << std::optional<QString>(u"http://"_s + m_site.host() + u"/update/"_s)
        << QString() << u"Ссылка не открыта: она ведёт не на симулятор боя. "_s + looks;
    // Copied from a message, with blanks and a line end around it.
    QTest::newRow("link with a line end")
        << QString() << std::optional<QString>(u"  "_s + link(u"I=7"_s) + u"\n"_s)
        << rewritten(u"I=7"_s) << QString();
    QTest::newRow("link of another port")
        << QString() << std::optional(u"http://127.0.0.1:1/fleetsim/?qqq=1&I=7"_s)
        << rewritten(u"qqq=1&I=7"_s) << QString();
    // Far past 32767 characters, a line edit's default limit: the link arrives whole, and goes to
    // the site without what it cannot take.
    const QString query = u"pad="_s + QString(100000, u'7') + u"&I=100"_s;
    QTest::newRow("100 000-character link") << link(query) << std::optional(link(query))
                                            << rewritten(u"I=100"_s) << LinkCommands::kShortened;
}

void TstLinkCommands::pasteLink() {
    QFETCH(QString, clipboard);
    QFETCH(std::optional<QString>, answer);
    QFETCH(QString, opened);
    QFETCH(QString, said);
    QApplication::clipboard()->setText(clipboard);
    m_window->pages.setCurrentIndex(2);
    m_dialogs->answer = answer;

    m_commands->openLinkDialog();

    QCOMPARE(m_dialogs->queries.size(), 1);
    QCOMPARE(m_dialogs->queries[0].caption, QStringLiteral("Введите ссылку на бой"));
    QCOMPARE(m_dialogs->queries[0].prompt, QStringLiteral("Введите ссылку на бой"));
    QCOMPARE(m_dialogs->queries[0].text, clipboard);
    // The simulator loads behind whatever page is shown.
    QCOMPARE(m_window->pages.currentIndex(), 2);
    QCOMPARE(m_dialogs->errors, QStringList());
    QCOMPARE(m_window->simulatorUntouched(), opened.isEmpty());
    QCOMPARE(m_status, said.isEmpty() ? QStringList() : QStringList{said});
    if (!opened.isEmpty())
        QTRY_COMPARE_WITH_TIMEOUT(m_window->simulatorNavigations, QStringList{opened}, 30000);
}

void TstLinkCommands::gameBrowserNavigation_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("opened");  // empty: the game browser goes on itself
    QTest::newRow("battle link") << link(QStringLiteral("SH=3"))
                                 << rewritten(QStringLiteral("SH=3"));
    QTest::newRow("other page") << "http://example.test/galaxy/galaxy.php" << QString();
    QTest::newRow("javascript text holding the prefix")
        << u"javascript:void('"_s + link(QString()) + u"')"_s << QString();
    QTest::newRow("foreign link holding the prefix")
        << u"http://attacker.invalid/log?next="_s + m_prefixes.from + u"I=5"_s << QString();
    QTest::newRow("battle link of another port")
        << u"http://127.0.0.1:1/fleetsim/?qqq=1&SH=3"_s << rewritten(QStringLiteral("qqq=1&SH=3"));
    QTest::newRow("battle link too long for the site")
        << link(u"SH=3&pad="_s + QString(9000, u'7')) << rewritten(QStringLiteral("SH=3"));
}

void TstLinkCommands::gameBrowserNavigation() {
    QFETCH(QString, url);
    QFETCH(QString, opened);
    m_window->pages.setCurrentIndex(2);
    // A page of its own, so that the game browser's state stays out of it.
    GameBrowserProbe page(m_prefixes);
    QSignalSpy clicked(&page, &GameBrowserPage::battleLinkClicked);
    QObject::connect(&page, &GameBrowserPage::battleLinkClicked, &page,
                     [this](const QString& address) { m_commands->openClickedLink(address); });

    const bool goesOn = askAbout(page, url);

    QCOMPARE(goesOn, opened.isEmpty());
    QCOMPARE(clicked.count(), opened.isEmpty() ? 0 : 1);
    QCOMPARE(m_window->pages.currentIndex(), opened.isEmpty() ? 2 : 0);
    QCOMPARE(m_window->simulatorUntouched(), opened.isEmpty());
    if (!opened.isEmpty())
        QTRY_COMPARE_WITH_TIMEOUT(m_window->simulatorNavigations, QStringList{opened}, 30000);
}

void TstLinkCommands::gameBrowserLinksInAPage() {
    // A real page in the game browser: a click on a battle link opens the simulator and leaves
    // the game page where it was; any other link is followed.
    Harness& w = *m_window;
    const QString gameUrl =
        QStringLiteral("http://") + m_site.host() + QStringLiteral("/galaxy/galaxy.php?gameid=1");
    w.game->open(gameUrl);
    QTRY_VERIFY_WITH_TIMEOUT(!w.game->isLoading(), 60000);
    w.pages.setCurrentIndex(2);

    w.game->page()->runJavaScript(
        QStringLiteral("location.href = '%1';").arg(link(QStringLiteral("KLS=1"))));
    QTRY_COMPARE_WITH_TIMEOUT(w.simulatorNavigations.size(), 1, 30000);
    QCOMPARE(w.simulatorNavigations[0], rewritten(QStringLiteral("KLS=1")));
    QCOMPARE(w.pages.currentIndex(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!w.game->isLoading(), 30000);
    QCOMPARE(w.game->url().toString(), gameUrl);

    const QString news = QStringLiteral("http://") + m_site.host() + QStringLiteral("/");
    w.game->page()->runJavaScript(QStringLiteral("location.href = '%1';").arg(news));
    QTRY_COMPARE_WITH_TIMEOUT(w.game->url().toString(), news, 30000);
    QCOMPARE(w.simulatorNavigations.size(), 1);
}

void TstLinkCommands::gameBrowserOpensNoWindow() {
    Harness& w = *m_window;
    w.game->page()->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
    w.game->open(QStringLiteral("http://") + m_site.host() + QStringLiteral("/"));
    QTRY_VERIFY_WITH_TIMEOUT(!w.game->isLoading(), 60000);
    const auto windowsBefore = QApplication::topLevelWidgets().size();

    w.game->page()->runJavaScript(
        QStringLiteral("window.open('http://%1/galaxy/galaxy.php?gameid=9', '_blank');")
            .arg(m_site.host()));
    QTRY_COMPARE_WITH_TIMEOUT(w.gameDecisions->windowsAsked, 1, 30000);
    // A refused window is refused on the spot, inside the request for it.
    QCOMPARE(QApplication::topLevelWidgets().size(), windowsBefore);
}

void TstLinkCommands::nothingIsRewrittenBeforeTheHandshake() {
    const LinkPrefixes empty;
    LinkCommands commands({&m_window->pages, m_window->simulator}, *m_dialogs, empty,
                          [this](const QString& text) { m_status << text; });
    GameBrowserProbe page(empty);
    QObject::connect(&page, &GameBrowserPage::battleLinkClicked, &page,
                     [&](const QString& address) { commands.openClickedLink(address); });
    QApplication::clipboard()->setText(link(QStringLiteral("SH=1")));
    m_dialogs->answer = link(QStringLiteral("SH=1"));

    const bool goesOn = askAbout(page, link(QStringLiteral("SH=1")));
    commands.openLinkDialog();

    QVERIFY(goesOn);
    QVERIFY(m_window->simulatorUntouched());
}

TAVREL_WEBENGINE_TEST_MAIN(TstLinkCommands)
#include "linkcommands_test.moc"
