/*
 * Drives a WebBrowser through real loads, navigations, script batches and form reads, with pages
 * served from a small HTTP server on loopback. initTestCase() starts the servers once; init() then
 * builds a new browser around a ScriptedPage for each test or data row, and cleanup() destroys it.
 * The tests steer that page through m_refuseWhen, which its refusal callback consults at every
 * decision, and read back the addresses the page recorded. Loads, scripts and answers are
 * asynchronous, so a test starts an action, waits on a signal or a condition, and only then
 * compares. HeldResponse keeps one image unanswered for the case that needs a load still under
 * way.
 */
#include <QApplication>
#include <QHttpServer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QWebEngineLoadingInfo>

#include <memory>
#include <optional>

#include <signal.h>
#include <sys/types.h>

#include "browser/webbrowser.h"
#include "browser/webengine.h"
#include "tests/browser/webtesting.h"

using namespace Qt::StringLiterals;
using namespace tavrel;

namespace {

// An upper bound for a wait, in milliseconds: one minute. Waits end as soon as their condition
// holds, so a large value costs time only when a test is failing.
constexpr int kLoadTimeoutMs = 60000;

// Small pages served from loopback, by name.
const QMap<QString, QString>& pages() {
    // Apart from "svg", each page with a marker repeats its own name there, so a test can tell by
    // the marker which document is showing. Tests also use the page name as the expected marker
    // text, so the two must stay equal. In "held", %HELD% is filled in when the page is served.
    static const QMap<QString, QString> map{
        {u"plain"_s,
         u"<html><head><meta charset=utf-8></head><body><p id=marker>plain</p></body></html>"_s},
        {u"other"_s, u"<html><body><p id=marker>other</p></body></html>"_s},
        {u"form"_s,
         u"<html><body><p id=marker>form</p>"
         u"<form action='/other'><input name=f value=1><input name=sim value=0>"
         u"<button id=go>go</button></form>"
         "</body></html>"_s},
        {u"framed"_s,
         u"<html><body><p id=marker>framed</p><iframe id=fr src='/inner'></iframe></body></html>"_s},
        {u"held"_s,
         u"<html><body><p id=marker>held</p><img src='%HELD%'>"
         "<script>location.href='/other?&sim=1'</script></body></html>"_s},
        {u"inner"_s, u"<html><body><p id=marker>inner</p></body></html>"_s},
        {u"inner2"_s, u"<html><body><p id=marker>inner2</p></body></html>"_s},
        {u"fields"_s,
         u"<html><body><form>"
         u"<input name=dup value=first><input name=Dup value=upper><textarea name=dup>area"
         u"</textarea><input name=dup value=last><select name=only><option>o</option></select>"
         u"<input name=blank value=''><input name=spaced value=' x '>"
         u"</form><form><input name=second value=2><input name=dup value=second-form></form>"
         "</body></html>"_s},
        {u"noform"_s, u"<html><body><input name=dup value=loose></body></html>"_s},
        {u"svg"_s, u"<svg xmlns='http://www.w3.org/2000/svg'><text id='marker'>svg</text></svg>"_s},
    };
    return map;
}

QVariant evaluate(WebBrowser& browser, const QString& script) {
    return evaluate(browser.page(), script, kLoadTimeoutMs);
}

QString markerText(WebBrowser& browser) {
    return evaluate(browser, u"document.getElementById('marker').textContent"_s).toString();
}

// Reads through contentDocument, which a browser gives only to scripts of the same origin. It
// works here because the frame's pages come from the same server as the page around them.
QString frameMarkerText(WebBrowser& browser) {
    return evaluate(browser,
                    u"document.getElementById('fr').contentDocument.getElementById('marker')"
                    ".textContent"_s)
        .toString();
}

// Runs a batch and waits for its report.
std::optional<QString> runBatch(WebBrowser& browser, const QStringList& statements) {
    // The result is held by a shared pointer and captured by value: if the wait below times out
    // and this function returns, a late report still writes to live memory.
    auto report = std::make_shared<std::optional<QString>>();
    browser.runScripts(statements, [report](const QString& error) { *report = error; });
    if (!waitFor([&] { return report->has_value(); }, kLoadTimeoutMs)) {
        // No value means that no report came in time. That is different from a report holding an
        // empty string, which is how a batch without errors answers.
        return std::nullopt;
    }
    return *report;
}

// A server that answers its one request only when told to, so that a page's load stays
// unfinished exactly as long as a test needs.
class HeldResponse : public QObject {
  public:
    // Port 0 lets the system choose a free port, so url() is meaningful only after this has
    // succeeded. Incoming connections are merely collected; nothing is read from them or written
    // to them until release().
    bool listen() {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                m_sockets.append(socket);
            }
        });
        return m_server.listen(QHostAddress::LocalHost, 0);
    }
    QString url() const {
        return QStringLiteral("http://127.0.0.1:%1/held.gif").arg(m_server.serverPort());
    }
    // True once the engine has connected for the image, which shows that the page's load has
    // reached the point where it hangs.
    bool isHeld() const { return !m_sockets.isEmpty(); }
    // Answers with an empty 404, which is enough to finish the image request and with it the
    // page's load. The page itself stays as it is, since a missing image does not fail a document.
    void release() {
        for (QTcpSocket* socket : std::as_const(m_sockets)) {
            socket->write(
                "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            // Closes only after the pending bytes are written, so the answer is not cut off.
            socket->disconnectFromHost();
        }
        m_sockets.clear();
    }

  private:
    QTcpServer m_server;
    // Sockets waiting for an answer. They are children of m_server, which deletes them with
    // itself, so this list does not own them.
    QList<QTcpSocket*> m_sockets;
};

}  // namespace

// The browser operations against real pages on a loopback server.
class WebBrowserTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void loadsEndWithRealLoads();
    void refusedNavigationsEndNoLoad();
    void decisionStartsAnotherNavigation();
    void refusedNavigationsKeepTheDocument_data();
    void refusedNavigationsKeepTheDocument();
    void acceptedNavigationsGoOn_data();
    void acceptedNavigationsGoOn();
    void addressArrivesFullyEncoded();
    void newWindows();
    void runScriptsRunsInOrder();
    void runScriptsStopsAtFirstFailure_data();
    void runScriptsStopsAtFirstFailure();
    void runScriptsRefusesNonHtmlDocument();
    void answersNothingOnceTheBrowserIsGone();
    void readFields_data();
    void readFields();
    void readFieldsAnswersEveryName();
    void readFieldsWhenTheRendererDies();
    void withoutDocument();
    void pageColourUntilTheFirstLoad();

  private:
    // The name may carry a query: url("other?&sim=1") gives the base followed by "/other?&sim=1".
    QString url(const QString& name) const { return m_base + u"/"_s + name; }
    bool load(const QString& name);
    void makeBrowser();

    QHttpServer m_server;
    HeldResponse m_heldImage;
    QString m_base;
    // Replaced by init() and emptied by cleanup(); a test may also empty it early to see what
    // happens when the browser goes away.
    std::unique_ptr<WebBrowser> m_browser;
    // The browser's page, which records every navigation it is asked about.
    ScriptedPage* m_page = nullptr;
    // Navigations whose address contains this text are refused; empty refuses none.
    QString m_refuseWhen;
};

// The image server has to listen first, because its port is part of the address that the route
// puts into the "held" page.
void WebBrowserTest::initTestCase() {
    QVERIFY(m_heldImage.listen());
    const QString heldUrl = m_heldImage.url();
    // The argument is the path without its query, so "/other?a=1&sim=1" still serves "other". An
    // unknown name gets a small page without a marker.
    m_server.route(u"/<arg>"_s, [heldUrl](const QString& name) {
        QString text = pages().value(name, u"<html><body>missing</body></html>"_s);
        text.replace(u"%HELD%"_s, heldUrl);
        QHttpServerResponse response("text/html; charset=utf-8", text.toUtf8());
        if (name == u"svg"_s) {
            // Overrides the HTML type given above. Served as text/html, the same text would be
            // parsed into an HTML document and the test of a non-HTML document would test nothing.
            response.setHeader("Content-Type", "image/svg+xml");
        }
        return response;
    });
    const quint16 port = m_server.listen(QHostAddress::LocalHost, 0);
    QVERIFY(port != 0);
    m_base = QStringLiteral("http://127.0.0.1:%1").arg(port);
}

void WebBrowserTest::init() {
    // Cleared before the browser is made, so a refusal set by the previous test or row cannot
    // reach this one's first load.
    m_refuseWhen.clear();
    makeBrowser();
}

void WebBrowserTest::makeBrowser() {
    m_page = new ScriptedPage;
    // The callback reads m_refuseWhen at the time of each decision, so a test can change the text
    // after the page exists. An empty text is contained in any address, so without the isEmpty()
    // check a cleared member would refuse everything.
    m_page->refuse = [this](const QString& address) {
        return !m_refuseWhen.isEmpty() && address.contains(m_refuseWhen);
    };
    m_browser = std::make_unique<WebBrowser>(nullptr, QStringLiteral("browserUnderTest"), m_page);
    m_browser->resize(800, 600);
    m_browser->show();
}

void WebBrowserTest::cleanup() {
    m_browser.reset();
}

// Opens a page and waits until the browser is at rest again. True only if the load began inside
// open() and ended exactly once. It does not tell whether the right document arrived; tests that
// care compare the marker text.
bool WebBrowserTest::load(const QString& name) {
    // The spy is connected before open(), so an end that came early would still be counted.
    QSignalSpy ended(m_browser.get(), &WebBrowser::loadEnded);
    m_browser->open(url(name));
    if (!m_browser->isLoading()) {
        return false;  // a wait for the end would have ended before the load began
    }
    return ended.wait(kLoadTimeoutMs) && ended.count() == 1 && !m_browser->isLoading();
}

void WebBrowserTest::pageColourUntilTheFirstLoad() {
    // A page of the window's kind, in a colour no browser shows of its own.
    const QColor pageColour(0x15, 0x18, 0x1d);
    // The page is on the stack and the browser is its child, so the browser is deleted with it at
    // the end of the test.
    QWidget page;
    QPalette palette = page.palette();
    palette.setColor(page.backgroundRole(), pageColour);
    page.setPalette(palette);
    auto* browser = new WebBrowser(&page, QStringLiteral("onAPage"));
    page.resize(400, 300);
    browser->resize(400, 300);
    page.show();
    // Checked before anything is opened: the colour has to come from the surrounding page's
    // palette, not from a document.
    QCOMPARE(browser->page()->backgroundColor(), pageColour);

    QSignalSpy ended(browser, &WebBrowser::loadEnded);
    browser->open(url(u"form"_s));
    QVERIFY(ended.wait(kLoadTimeoutMs));
    // Once a load has ended the background is white, the usual ground for pages that set no colour
    // of their own.
    QCOMPARE(browser->page()->backgroundColor(), QColor(Qt::white));

    // Without a page around it, the browser takes its own window colour.
    const WebBrowser alone(nullptr, QStringLiteral("alone"));
    QCOMPARE(alone.page()->backgroundColor(), alone.palette().color(alone.backgroundRole()));
}

void WebBrowserTest::loadsEndWithRealLoads() {
    QVERIFY(load(u"plain"_s));
    QVERIFY(m_browser->hasDocument());
    QCOMPARE(markerText(*m_browser), QStringLiteral("plain"));

    // A load that fails also ends: a caller waiting for the end must not hang on an unreachable
    // site.
    QTcpServer closed;
    // Listening and closing again yields a port number where, in all likelihood, nobody answers,
    // so the connection is refused at once instead of timing out.
    QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 deadPort = closed.serverPort();
    closed.close();
    QSignalSpy ended(m_browser.get(), &WebBrowser::loadEnded);
    m_browser->open(QStringLiteral("http://127.0.0.1:%1/").arg(deadPort));
    QVERIFY(m_browser->isLoading());
    QVERIFY(ended.wait(kLoadTimeoutMs));
    QVERIFY(!m_browser->isLoading());

    // An address with nothing after the scheme, as an update check with an empty update
    // address opens, ends as well.
    ended.clear();
    // The text looked for below shows that a document naming the address was put in place of the
    // load, so the user sees something for it.
    m_browser->open(QStringLiteral("http://"));
    QVERIFY(m_browser->isLoading());
    QVERIFY(ended.wait(kLoadTimeoutMs));
    QVERIFY(!m_browser->isLoading());
    QVERIFY(
        evaluate(*m_browser, u"document.body.textContent"_s).toString().contains(u"«http://»"_s));
    // One end for one load.
    QCOMPARE(ended.count(), 1);
}

// Covers three ways in which a navigation that comes to nothing meets the loading state: a refused
// open() at rest, a refusal during a real load, and an open() replaced by another.
void WebBrowserTest::refusedNavigationsEndNoLoad() {
    QVERIFY(load(u"plain"_s));
    QSignalSpy finished(m_browser->page(), &QWebEnginePage::loadFinished);
    QSignalSpy ended(m_browser.get(), &WebBrowser::loadEnded);

    // A refused open() of a loaded browser brings it back to rest on its document.
    m_refuseWhen = u"other"_s;
    m_browser->open(url(u"other"_s));
    QVERIFY(finished.wait(kLoadTimeoutMs));
    // The engine reports the refused navigation as a failed load, yet the browser still has to
    // emit loadEnded once, because its own open() had begun a load.
    QCOMPARE(finished.first().first().toBool(), false);
    WAIT_COMPARE(ended.count(), 1);
    QVERIFY(!m_browser->isLoading());
    QCOMPARE(markerText(*m_browser), QStringLiteral("plain"));

    // A real load is still under way (an image the server holds back) when the page's own script
    // makes a navigation that gets refused: its stopped-load report must not end the load.
    m_refuseWhen = u"sim=1"_s;
    finished.clear();
    ended.clear();
    m_browser->open(url(u"held"_s));
    QVERIFY(m_browser->isLoading());
    // Both conditions are needed before the state means anything: the image request keeps the load
    // open, and the recorded address shows that the refusal has been asked for.
    WAIT_VERIFY(m_heldImage.isHeld());
    WAIT_VERIFY(m_page->navigations.contains(url(u"other?&sim=1"_s)));
    // A round trip to the page lets whatever the refusal reports arrive first.
    QCOMPARE(markerText(*m_browser), QStringLiteral("held"));
    QVERIFY(m_browser->isLoading());
    QCOMPARE(ended.count(), 0);
    m_heldImage.release();
    QVERIFY(ended.wait(kLoadTimeoutMs));
    QVERIFY(!m_browser->isLoading());
    QCOMPARE(markerText(*m_browser), QStringLiteral("held"));

    // An open() that a second one overtakes before the page decided on it.
    m_refuseWhen.clear();
    ended.clear();
    m_browser->open(url(u"other"_s));
    m_browser->open(url(u"form"_s));
    QVERIFY(m_browser->isLoading());
    QVERIFY(ended.wait(kLoadTimeoutMs));
    // Reading the marker is also a round trip to the page, giving a surplus end from the overtaken
    // open() the chance to arrive before the count is compared.
    QCOMPARE(markerText(*m_browser), QStringLiteral("form"));
    QCOMPARE(ended.count(), 1);
}

void WebBrowserTest::decisionStartsAnotherNavigation() {
    QVERIFY(load(u"plain"_s));
    // The page refuses its own navigation and opens another address instead; the refusal must
    // not count as the end of the new load.
    m_page->refuse = [this](const QString& address) {
        if (!address.contains(u"sim=1"_s)) {
            return false;
        }
        m_browser->open(url(u"form"_s));
        return true;
    };
    // The browser takes the page's verdict before any later receiver sees it.
    std::optional<bool> loadingAfterVerdict;
    // A direct connection runs the receiver within the signal, so isLoading() is sampled right at
    // the verdict and not after later events have changed it.
    connect(
        m_page, &WebPage::mainFrameNavigation, this,
        [&](const QUrl& address, bool accepted) {
            if (!accepted && address.toString().contains(u"sim=1"_s)) {
                loadingAfterVerdict = m_browser->isLoading();
            }
        },
        Qt::DirectConnection);
    // Records the address of every load that stops, fails or succeeds, in order. The last one must
    // belong to the new load, not to the refused navigation.
    QList<QUrl> ended;
    connect(m_browser->page(), &QWebEnginePage::loadingChanged, this,
            [&](const QWebEngineLoadingInfo& info) {
                if (info.status() != QWebEngineLoadingInfo::LoadStartedStatus) {
                    ended.append(info.url());
                }
            });
    QSignalSpy atRest(m_browser.get(), &WebBrowser::loadEnded);
    evaluate(*m_browser, u"location.href='/other?&sim=1'"_s);
    WAIT_VERIFY(loadingAfterVerdict.has_value());
    QVERIFY(*loadingAfterVerdict);
    WAIT_COMPARE(atRest.count(), 1);
    QVERIFY(!m_browser->isLoading());
    // The end is the end of the page's own load. Whether it ends well is the engine's business:
    // on a busy machine it now and then gives up such a load without an error.
    QVERIFY(!ended.isEmpty());
    QCOMPARE(ended.last(), QUrl(url(u"form"_s)));
}

void WebBrowserTest::refusedNavigationsKeepTheDocument_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("inFrame");

    QTest::newRow("script location") << "plain"
                                     << "location.href='/other?a=1&sim=1'"
                                     << "/other?a=1&sim=1" << false;
    // The form's hidden state starts with sim=0; the script sets it to 1 before the click, so the
    // GET address becomes "/other?f=1&sim=1" and matches the refused text.
    QTest::newRow("form submit") << "form"
                                 << "document.forms[0].sim.value='1';"
                                    "document.getElementById('go').click()"
                                 << "/other?f=1&sim=1" << false;
    QTest::newRow("frame location") << "framed"
                                    << "frames[0].location.href='/inner2?&sim=1'"
                                    << "/inner2?&sim=1" << true;
}

void WebBrowserTest::refusedNavigationsKeepTheDocument() {
    QFETCH(QString, page);
    QFETCH(QString, script);
    QFETCH(QString, target);
    QFETCH(bool, inFrame);

    QVERIFY(load(page));
    if (inFrame) {
        // The frame's first document must be in place before the script replaces it; otherwise its
        // own navigation could be recorded after the list is cleared below.
        WAIT_COMPARE(frameMarkerText(*m_browser), QStringLiteral("inner"));
    }
    // Set after the page has loaded, and the record emptied, so that first() is the navigation
    // made by the script.
    m_refuseWhen = u"sim=1"_s;
    m_page->navigations.clear();
    evaluate(*m_browser, script);
    WAIT_VERIFY(!m_page->navigations.isEmpty());
    QVERIFY2(m_page->navigations.first().startsWith(m_base + target),
             qPrintable(m_page->navigations.first()));
    QVERIFY(m_page->navigations.first().contains(u"sim=1"_s));

    // The decision is synchronous: a navigation that slipped through would be loading by now.
    QVERIFY(!m_browser->isLoading());
    QCOMPARE(markerText(*m_browser), page);
    if (inFrame) {
        QCOMPARE(frameMarkerText(*m_browser), QStringLiteral("inner"));
    }
}

void WebBrowserTest::acceptedNavigationsGoOn_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("inFrame");

    // Near misses of the refused text "sim=1". Neither "sim=0" nor "sim=01" contains it, though
    // the latter would equal 1 as a number: the refusal is a plain text match.
    QTest::newRow("script location") << "plain"
                                     << "location.href='/other?sim=0'" << false;
    QTest::newRow("frame location") << "framed"
                                    << "frames[0].location.href='/inner2?sim=01'" << true;
}

void WebBrowserTest::acceptedNavigationsGoOn() {
    QFETCH(QString, page);
    QFETCH(QString, script);
    QFETCH(bool, inFrame);

    QVERIFY(load(page));
    if (inFrame) {
        WAIT_COMPARE(frameMarkerText(*m_browser), QStringLiteral("inner"));
    }
    m_refuseWhen = u"sim=1"_s;
    evaluate(*m_browser, script);
    if (inFrame) {
        // The frame changes its document while the page around it keeps its own, so the two
        // markers are checked separately.
        WAIT_COMPARE(frameMarkerText(*m_browser), QStringLiteral("inner2"));
        QCOMPARE(markerText(*m_browser), page);
    } else {
        WAIT_COMPARE(markerText(*m_browser), QStringLiteral("other"));
    }
}

void WebBrowserTest::addressArrivesFullyEncoded() {
    QVERIFY(load(u"plain"_s));
    m_refuseWhen = u"sim=1"_s;
    m_page->navigations.clear();
    evaluate(*m_browser, u"location.href='/other?n=\\u0416 x&sim=1'"_s);
    WAIT_VERIFY(!m_page->navigations.isEmpty());
    QCOMPARE(m_page->navigations.first(), m_base + u"/other?n=%D0%96%20x&sim=1"_s);
}

void WebBrowserTest::newWindows() {
    QVERIFY(load(u"plain"_s));
    m_page->refuseWindows = true;
    // Counts browsers that are windows of their own. The browser under test is one of them, so the
    // tests compare against the count taken beforehand and not against zero.
    const auto topLevelBrowsers = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            n += qobject_cast<WebBrowser*>(w) != nullptr ? 1 : 0;
        }
        return n;
    };
    const int before = topLevelBrowsers();

    // window.open still hands the script a window object; what counts is that none opened.
    evaluate(*m_browser, u"window.open('/other'); 0"_s);
    QCOMPARE(m_page->windowsAsked, 1);
    QCOMPARE(topLevelBrowsers(), before);

    // A page that allows it gets a window of its own.
    m_page->refuseWindows = false;
    QCOMPARE(evaluate(*m_browser, u"window.open('/other') !== null"_s).toBool(), true);
    QCOMPARE(m_page->windowsAsked, 2);
    WAIT_COMPARE(topLevelBrowsers(), before + 1);
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<WebBrowser*>(w) != nullptr && w != m_browser.get()) {
            // The new browser is a window and still has the first one's window as its parent,
            // which ties its lifetime to that window.
            QCOMPARE(w->parentWidget(), m_browser->window());
        }
    }
    // Closes the extra window so that it does not stay on screen into the following tests.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<WebBrowser*>(w) != nullptr && w != m_browser.get()) {
            w->close();
        }
    }
}

void WebBrowserTest::runScriptsRunsInOrder() {
    QVERIFY(load(u"plain"_s));
    // Statements share the page's global scope: the variable and the function made by earlier ones
    // are used by later ones. The third writes text with an escaped quote, the fourth reads it
    // back, so the trail becomes a, then x " y, then c.
    const QStringList statements{
        u"var trail = [];"_s,
        u"trail.push('a');"_s,
        u"document.getElementById(\"marker\").innerHTML=\"x \\\" y\";"_s,
        u"trail.push(document.getElementById('marker').textContent);"_s,
        u"function later(v) { trail.push(v); }"_s,
        u"later('c');"_s,
    };
    // An empty report means that the whole batch ran.
    QCOMPARE(runBatch(*m_browser, statements), std::optional<QString>(QString()));
    QCOMPARE(evaluate(*m_browser, u"trail.join('|')"_s).toString(), QStringLiteral("a|x \" y|c"));
}

void WebBrowserTest::runScriptsStopsAtFirstFailure_data() {
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QString>("trail");

    // getElementById gives null for the unknown id, and setting a property on null throws.
    const QString missing = u"document.getElementById(\"nowhere\").innerHTML=\"1\";"_s;
    QTest::newRow("missing element")
        << QStringList{u"window.trail=['a'];"_s, missing, u"trail.push('b');"_s} << missing
        << u"a"_s;
    QTest::newRow("missing function")
        << QStringList{u"window.trail=['a'];"_s, u"trail.push('b');"_s, u"showRez(\"SH\",0);"_s,
                       u"trail.push('c');"_s}
        << "showRez(\"SH\",0);"
        << "a|b";
    QTest::newRow("syntax error") << QStringList{u"window.trail=[];"_s, u"trail.push("_s,
                                                 u"trail.push('c');"_s}
                                  << "trail.push("
                                  << "";
    // A thrown number is no Error object and has no message, yet the report must still name the
    // statement that failed.
    QTest::newRow("thrown value") << QStringList{u"window.trail=['a'];"_s, u"throw 7;"_s,
                                                 u"trail.push('c');"_s}
                                  << "throw 7;"
                                  << "a";
}

void WebBrowserTest::runScriptsStopsAtFirstFailure() {
    QFETCH(QStringList, statements);
    QFETCH(QString, failing);
    QFETCH(QString, trail);

    QVERIFY(load(u"plain"_s));
    const std::optional<QString> report = runBatch(*m_browser, statements);
    QVERIFY(report.has_value());
    // The report has to contain the failing statement's text; the trail then proves that earlier
    // statements took effect and later ones did not run.
    QVERIFY2(report->contains(failing), qPrintable(*report));
    QCOMPARE(evaluate(*m_browser, u"trail.join('|')"_s).toString(), trail);
}

void WebBrowserTest::answersNothingOnceTheBrowserIsGone() {
    QVERIFY(load(u"form"_s));
    // The receivers of the answers go away with the browser, as the window's handlers do.
    int answers = 0;
    m_browser->runScripts({QStringLiteral("1;")}, [&](const QString&) { ++answers; });
    m_browser->readFields({QStringLiteral("f")}, [&](const QStringList&) { ++answers; });
    // Destroyed before control returns to the event loop, so both answers are still outstanding at
    // this point.
    m_browser.reset();
    // A condition that cannot come true makes this a fixed wait of half a second, time for a stray
    // answer to show up.
    waitFor([] { return false; }, 500);
    QCOMPARE(answers, 0);
}

void WebBrowserTest::runScriptsRefusesNonHtmlDocument() {
    QVERIFY(load(u"svg"_s));
    // The statement itself would work in an SVG document, so the unchanged text shows that the
    // batch was refused and not that it failed while running.
    const std::optional<QString> report =
        runBatch(*m_browser, {u"document.getElementById('marker').textContent='changed';"_s});
    QVERIFY(report.has_value());
    QVERIFY(!report->isEmpty());
    QCOMPARE(evaluate(*m_browser, u"document.getElementById('marker').textContent"_s).toString(),
             QStringLiteral("svg"));
}

void WebBrowserTest::readFields_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");

    // In the first form "dup" belongs to an input "first", a textarea "area" and an input "last";
    // the second form has one more. The textarea is no input and the second form is not read,
    // which leaves "last".
    QTest::newRow("last of two same-named inputs wins") << "fields"
                                                        << "dup"
                                                        << "last";
    QTest::newRow("names compare case-sensitively") << "fields"
                                                    << "Dup"
                                                    << "upper";
    QTest::newRow("select is no input") << "fields"
                                        << "only"
                                        << "";
    QTest::newRow("second form is not read") << "fields"
                                             << "second"
                                             << "";
    QTest::newRow("empty value") << "fields"
                                 << "blank"
                                 << "";
    QTest::newRow("blanks kept") << "fields"
                                 << "spaced"
                                 << " x ";
    QTest::newRow("unknown name") << "fields"
                                  << "none"
                                  << "";
    // This page does have an input named "dup", but outside any form, so the answer is empty.
    QTest::newRow("no form") << "noform"
                             << "dup"
                             << "";
}

void WebBrowserTest::readFields() {
    QFETCH(QString, page);
    QFETCH(QString, name);
    QFETCH(QString, value);

    QVERIFY(load(page));
    QCOMPARE(fieldValue(*m_browser, name), value);
}

void WebBrowserTest::readFieldsAnswersEveryName() {
    QVERIFY(load(u"fields"_s));
    std::optional<QStringList> values;
    // Asks out of document order and for one name twice. The answer must have one entry per
    // requested name, in the order asked, with an empty string for the unknown one, so callers can
    // pair names and values by index.
    m_browser->readFields({u"spaced"_s, u"dup"_s, u"none"_s, u"Dup"_s, u"dup"_s},
                          [&](const QStringList& answer) { values = answer; });
    QVERIFY(!values.has_value());  // never from inside the call
    WAIT_VERIFY(values.has_value());
    QCOMPARE(*values, (QStringList{u" x "_s, u"last"_s, QString(), u"upper"_s, u"last"_s}));
}

void WebBrowserTest::withoutDocument() {
    WebBrowser fresh(nullptr, QStringLiteral("fresh"));
    QVERIFY(!fresh.isLoading());
    QVERIFY(!fresh.hasDocument());

    std::optional<QStringList> values;
    fresh.readFields({u"dup"_s, u"f"_s}, [&](const QStringList& answer) { values = answer; });
    std::optional<QString> report;
    // The statement would fail if it ran, so the empty report below shows that without a document
    // the batch is skipped and still answered.
    fresh.runScripts({u"throw 1;"_s}, [&](const QString& error) { report = error; });
    // Never from inside the calls.
    QVERIFY(!values.has_value());
    QVERIFY(!report.has_value());
    WAIT_VERIFY(values.has_value() && report.has_value());
    QCOMPARE(*values, (QStringList{QString(), QString()}));
    QCOMPARE(*report, QString());
}

void WebBrowserTest::readFieldsWhenTheRendererDies() {
    QVERIFY(load(u"fields"_s));
    const qint64 renderer = m_browser->page()->renderProcessPid();
    // Guards the kill below: process id 0 would address the whole process group, the test
    // included.
    QVERIFY(renderer > 0);
    QSignalSpy died(m_browser->page(), &QWebEnginePage::renderProcessTerminated);
    // The renderer is kept busy, so the script that reads the fields can never answer.
    m_browser->page()->runJavaScript(u"for (;;) {}"_s);
    std::optional<QStringList> values;
    // Sent while the loop is running, so the answer can only come from the browser noticing that
    // the renderer has died.
    m_browser->readFields({u"dup"_s, u"f"_s}, [&](const QStringList& answer) { values = answer; });
    QVERIFY(::kill(static_cast<pid_t>(renderer), SIGKILL) == 0);

    QVERIFY(died.wait(kLoadTimeoutMs));
    WAIT_VERIFY(values.has_value());
    // A dead renderer still yields one empty string per name, so a caller waiting for the fields
    // goes on and can index the list as usual.
    QCOMPARE(*values, (QStringList{QString(), QString()}));
}

int main(int argc, char** argv) {
    // Written out instead of using QTEST_MAIN, because this preparation has to run before the
    // application object exists. The test object is made after the application and destroyed
    // before it, so its servers do not outlive it.
    prepareWebEngine();
    QApplication app(argc, argv);
    WebBrowserTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "webbrowser_test.moc"
