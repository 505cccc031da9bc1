/*
 * Drives a WebBrowser widget through real page loads served over HTTP from the loopback interface
 * and checks its ready state, navigation veto, new windows, script batches and form field lookup.
 * The server is started once, while the browser is built anew before each test function or data
 * row and dropped after it. A test usually loads a page by name, sets a text that marks addresses
 * to cancel, lets a script navigate, and then reads the ready state and the text of the element
 * with id "marker". The signal handler that vetoes also records the addresses it sees, so the
 * filter and the record are shared between handler and test. Page loads and script answers arrive
 * through the event loop, so results are mostly waited for.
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

#include "browser/webbrowser.h"
#include "browser/webengine.h"
#include "tests/browser/webtesting.h"

using namespace Qt::StringLiterals;
using namespace tavrel;

namespace {

// Upper limit, in milliseconds, for one load or one script answer; a wait ends as soon as its
// condition holds, so a high value costs time only when something fails.
constexpr int kLoadTimeoutMs = 60000;

// Small pages served from loopback, by name.
const QMap<QString, QString>& pages() {
    // Built on the first call and kept, so the returned reference stays valid. Pages used in the
    // navigation tests carry their own name as marker text, which lets a test compare the two
    // directly. "%HELD%" stays a placeholder here because the port of the image server is known
    // only at run time.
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
    // The "fields" page repeats the name "dup" on two inputs and a textarea of its first form and
    // again in its second form, so that a lookup reading the wrong element gives a different text.
    return map;
}

// Lets the tests pass the browser itself; the page and the time limit are filled in for the
// overload that takes three arguments.
QVariant evaluate(WebBrowser& browser, const QString& script) {
    return evaluate(browser.page(), script, kLoadTimeoutMs);
}

QString markerText(WebBrowser& browser) {
    return evaluate(browser, u"document.getElementById('marker').textContent"_s).toString();
}

// Reading contentDocument from the outer page works only because the frame comes from the same
// origin; a frame served from another port would give null here.
QString frameMarkerText(WebBrowser& browser) {
    return evaluate(browser,
                    u"document.getElementById('fr').contentDocument.getElementById('marker')"
                    ".textContent"_s)
        .toString();
}

// Runs a batch and waits for its report.
std::optional<QString> runBatch(WebBrowser& browser, const QStringList& statements) {
    // The callback shares ownership of the result, because after a timeout it may still run when
    // this function has already returned. A reference to a local would then dangle.
    auto report = std::make_shared<std::optional<QString>>();
    browser.runScripts(statements, [report](const QString& error) { *report = error; });
    if (!waitFor([&] { return report->has_value(); }, kLoadTimeoutMs)) {
        // No value means that no report came in time. A report that did come is a value even when
        // its text is empty, which is how a batch without failure reads.
        return std::nullopt;
    }
    return *report;
}

// A server that answers its one request only when told to, so that a page's load stays
// unfinished exactly as long as a test needs.
class HeldResponse : public QObject {
  public:
    // Port 0 lets the system pick a free one, so url() is meaningful only after this has
    // succeeded.
    bool listen() {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, hence the loop. The sockets
            // are only stored: with nothing written to them, the browser's request stays open
            // until release().
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                m_sockets.append(socket);
            }
        });
        return m_server.listen(QHostAddress::LocalHost, 0);
    }
    QString url() const {
        return QStringLiteral("http://127.0.0.1:%1/held.gif").arg(m_server.serverPort());
    }
    bool isHeld() const { return !m_sockets.isEmpty(); }
    // Answers every connection held so far. A 404 with an empty body is enough, since the page's
    // load needs the image request to end, not to succeed.
    void release() {
        for (QTcpSocket* socket : std::as_const(m_sockets)) {
            socket->write(
                "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            // Closes only after the pending bytes have been written, so the answer just queued is
            // not lost.
            socket->disconnectFromHost();
        }
        // Drops the pointers only; the sockets are children of the server, which deletes them. It
        // also makes isHeld() false again, so a second hold could be told from this one.
        m_sockets.clear();
    }

  private:
    QTcpServer m_server;
    QList<QTcpSocket*> m_sockets;
};

}  // namespace

// The browser operations against real pages on a loopback server.
class WebBrowserTest : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test finds these slots by name: initTestCase() runs once before the tests, init() and
    // cleanup() around each test function or data row, and a slot ending in _data supplies the
    // rows for the test of the same name.
    void initTestCase();
    void init();
    void cleanup();

    void readyStateFollowsRealLoads();
    void readyStateIgnoresCancelledNavigations();
    void handlerStartsAnotherNavigation();
    void cancelledNavigationsKeepTheDocument_data();
    void cancelledNavigationsKeepTheDocument();
    void acceptedNavigationsGoOn_data();
    void acceptedNavigationsGoOn();
    void addressArrivesFullyEncoded();
    void newWindows();
    void runScriptsRunsInOrder();
    void runScriptsStopsAtFirstFailure_data();
    void runScriptsStopsAtFirstFailure();
    void runScriptsRefusesNonHtmlDocument();
    void runScriptsAnswersNothingOnceTheBrowserIsGone();
    void getFieldValue_data();
    void getFieldValue();
    void withoutDocument();
    void pageColourUntilTheFirstLoad();

  private:
    // The name may carry a query: "other?&sim=1" gives the base address followed by
    // "/other?&sim=1", and the route still serves the page "other".
    QString url(const QString& name) const { return m_base + u"/"_s + name; }
    bool load(const QString& name);
    void makeBrowser();

    // Shared by all tests and set up once, together with the held image and the base address; the
    // members below it are reset by init().
    QHttpServer m_server;
    HeldResponse m_heldImage;
    QString m_base;
    std::unique_ptr<WebBrowser> m_browser;
    // Navigations whose address contains this text are cancelled; empty cancels none.
    QString m_cancelWhen;
    // Addresses in the order beforeNavigate2 reported them, cancelled ones included.
    QStringList m_navigations;
};

void WebBrowserTest::initTestCase() {
    // Has to listen before its address is taken, as that address contains the chosen port and is
    // copied into the route's handler.
    QVERIFY(m_heldImage.listen());
    const QString heldUrl = m_heldImage.url();
    // The argument is the path segment without the query. An unknown name gets a page without a
    // marker element, so a mistyped name shows up as a failed marker comparison.
    m_server.route(u"/<arg>"_s, [heldUrl](const QString& name) {
        QString text = pages().value(name, u"<html><body>missing</body></html>"_s);
        text.replace(u"%HELD%"_s, heldUrl);
        QHttpServerResponse response("text/html; charset=utf-8", text.toUtf8());
        // Replaces the HTML type given above, so that the engine builds an SVG document, which
        // runScripts() is expected to refuse.
        if (name == u"svg"_s) {
            response.setHeader("Content-Type", "image/svg+xml");
        }
        return response;
    });
    const quint16 port = m_server.listen(QHostAddress::LocalHost, 0);
    // listen() returns the bound port, or 0 when it failed.
    QVERIFY(port != 0);
    m_base = QStringLiteral("http://127.0.0.1:%1").arg(port);
}

void WebBrowserTest::init() {
    // Cleared before the browser exists, because a filter left by the previous test would cancel
    // this one's first load.
    m_cancelWhen.clear();
    m_navigations.clear();
    makeBrowser();
}

void WebBrowserTest::makeBrowser() {
    m_browser = std::make_unique<WebBrowser>(nullptr, QStringLiteral("browserUnderTest"));
    m_browser->resize(800, 600);
    m_browser->show();
    // The connection has to be direct: the handler answers by writing through the cancel pointer,
    // so it must run before the signal's emission returns.
    connect(
        m_browser.get(), &WebBrowser::beforeNavigate2, this,
        [this](const QString& address, bool* cancel) {
            m_navigations.append(address);
            // The check for empty is needed because contains() is true for an empty text, which
            // would cancel every navigation.
            if (!m_cancelWhen.isEmpty() && address.contains(m_cancelWhen)) {
                *cancel = true;
            }
        },
        Qt::DirectConnection);
}

void WebBrowserTest::cleanup() {
    // Also right after a test that has already destroyed the browser, since resetting an empty
    // pointer does nothing.
    m_browser.reset();
}

bool WebBrowserTest::load(const QString& name) {
    m_browser->Navigate(url(name));
    // Navigate() must leave the complete state before it returns. If it did not, the wait below
    // would pass at once on the previous document and the test would examine the wrong page.
    if (m_browser->ReadyState() == WebBrowser::kComplete) {
        return false;  // the wait would have ended before the load began
    }
    return waitFor([&] { return m_browser->ReadyState() == WebBrowser::kComplete; },
                   kLoadTimeoutMs);
}

void WebBrowserTest::pageColourUntilTheFirstLoad() {
    // A page of the window's kind, in a colour no browser shows of its own.
    const QColor pageColour(0x15, 0x18, 0x1d);
    QWidget page;
    QPalette palette = page.palette();
    palette.setColor(page.backgroundRole(), pageColour);
    page.setPalette(palette);
    auto* browser = new WebBrowser(&page, QStringLiteral("onAPage"));
    page.resize(400, 300);
    browser->resize(400, 300);
    page.show();
    // Checked before any Navigate(), while only the surrounding page can have supplied the colour.
    QCOMPARE(browser->page()->backgroundColor(), pageColour);

    browser->Navigate(url(u"form"_s));
    QVERIFY(
        waitFor([&] { return browser->ReadyState() == WebBrowser::kComplete; }, kLoadTimeoutMs));
    // The "form" page sets no background, so white here is the browser's change after the load and
    // not the document's styling.
    QCOMPARE(browser->page()->backgroundColor(), QColor(Qt::white));

    // Without a page around it, the browser takes its own window colour.
    const WebBrowser alone(nullptr, QStringLiteral("alone"));
    QCOMPARE(alone.page()->backgroundColor(), alone.palette().color(alone.backgroundRole()));
}

void WebBrowserTest::readyStateFollowsRealLoads() {
    QVERIFY(load(u"plain"_s));
    QVERIFY(m_browser->hasDocument());
    QCOMPARE(markerText(*m_browser), QStringLiteral("plain"));

    // A load that fails also ends: the wait of a caller must not hang on an unreachable site.
    QTcpServer closed;
    // Listening briefly and closing again yields a port with nobody behind it, so the connection
    // is refused. The number is read before close(), after which serverPort() would be 0.
    QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 deadPort = closed.serverPort();
    closed.close();
    m_browser->Navigate(QStringLiteral("http://127.0.0.1:%1/").arg(deadPort));
    // Shows that the new load has taken the browser out of the complete state left by "plain";
    // without it the following wait could succeed on the old load.
    QCOMPARE_NE(m_browser->ReadyState(), WebBrowser::kComplete);
    WAIT_COMPARE(m_browser->ReadyState(), WebBrowser::kComplete);

    // An address with nothing after the scheme, as an update check with an empty update
    // address opens, ends as well.
    m_browser->Navigate(QStringLiteral("http://"));
    QCOMPARE_NE(m_browser->ReadyState(), WebBrowser::kComplete);
    WAIT_COMPARE(m_browser->ReadyState(), WebBrowser::kComplete);
    // The address in these quotation marks appears in the text of the document shown for the
    // failure, which tells it from the "plain" page loaded earlier.
    QVERIFY(
        evaluate(*m_browser, u"document.body.textContent"_s).toString().contains(u"«http://»"_s));
}

void WebBrowserTest::readyStateIgnoresCancelledNavigations() {
    QVERIFY(load(u"plain"_s));
    // Created after the first load has completed, so the first report it holds belongs to the
    // cancelled navigation, which ends with false.
    QSignalSpy finished(m_browser->page(), &QWebEnginePage::loadFinished);

    // A cancelled Navigate() of a loaded browser leaves it complete on its document.
    m_cancelWhen = u"other"_s;
    m_browser->Navigate(url(u"other"_s));
    QVERIFY(finished.wait(kLoadTimeoutMs));
    QCOMPARE(finished.first().first().toBool(), false);
    WAIT_COMPARE(m_browser->ReadyState(), WebBrowser::kComplete);
    QCOMPARE(markerText(*m_browser), QStringLiteral("plain"));

    // A real load is still under way (an image the server holds back) when the page's own script
    // makes a navigation that gets cancelled: its stopped-load report must not end the wait.
    m_cancelWhen = u"sim=1"_s;
    finished.clear();
    m_browser->Navigate(url(u"held"_s));
    QCOMPARE_NE(m_browser->ReadyState(), WebBrowser::kComplete);
    // Both conditions are needed: the image request has arrived, so the load cannot finish, and
    // the script's navigation has been put to the handler, which cancelled it.
    WAIT_VERIFY(m_heldImage.isHeld());
    WAIT_VERIFY(m_navigations.contains(url(u"other?&sim=1"_s)));
    // A round trip to the page lets whatever the cancellation reports arrive first.
    QCOMPARE(markerText(*m_browser), QStringLiteral("held"));
    QCOMPARE(m_browser->ReadyState(), WebBrowser::kLoading);
    m_heldImage.release();
    WAIT_COMPARE(m_browser->ReadyState(), WebBrowser::kComplete);
    QCOMPARE(markerText(*m_browser), QStringLiteral("held"));

    // A Navigate() that a second one overtakes before the page decided on it.
    m_cancelWhen.clear();
    m_browser->Navigate(url(u"other"_s));
    m_browser->Navigate(url(u"form"_s));
    QCOMPARE_NE(m_browser->ReadyState(), WebBrowser::kComplete);
    WAIT_COMPARE(m_browser->ReadyState(), WebBrowser::kComplete);
    // The marker tells which load the complete state belongs to: "other" here would mean that the
    // overtaken navigation had won.
    QCOMPARE(markerText(*m_browser), QStringLiteral("form"));
}

void WebBrowserTest::handlerStartsAnotherNavigation() {
    QVERIFY(load(u"plain"_s));
    // The handler cancels the page's navigation and starts one of its own instead; the
    // cancellation must not count as the end of the new load.
    const QMetaObject::Connection redirecting = connect(
        m_browser.get(), &WebBrowser::beforeNavigate2, this,
        [this](const QString& address, bool* cancel) {
            // The handler's own address, ending in "/form", lacks this text, so its Navigate()
            // does not set off another redirect. The fixture's handler is connected too but has an
            // empty filter and cancels nothing.
            if (address.contains(u"sim=1"_s)) {
                // Started before the cancellation is returned, so the new load is already under
                // way when the page reports the old navigation as refused. That is the order this
                // test is about.
                m_browser->Navigate(url(u"form"_s));
                *cancel = true;
            }
        },
        Qt::DirectConnection);
    // The browser takes the page's verdict before any later receiver sees it.
    std::optional<int> stateAfterVerdict;
    const QMetaObject::Connection watching = connect(
        m_browser->webPage(), &WebPage::mainFrameNavigation, this,
        [&](const QUrl& address, bool accepted) {
            if (!accepted && address.toString().contains(u"sim=1"_s)) {
                // Stored instead of compared on the spot, because a failing QCOMPARE inside the
                // lambda would return from the lambda only and let the test go on.
                stateAfterVerdict = m_browser->ReadyState();
            }
        },
        Qt::DirectConnection);
    // The browser outlives this function, and the watching lambda refers to a local of it. The
    // guard also disconnects when a failed check returns early.
    const auto disconnectLater = qScopeGuard([&] {
        disconnect(redirecting);
        disconnect(watching);
    });
    QList<QUrl> ended;
    const QMetaObject::Connection recording =
        connect(m_browser->page(), &QWebEnginePage::loadingChanged, this,
                [&](const QWebEngineLoadingInfo& info) {
                    // Any status other than started is an end, be it success, failure or stop.
                    if (info.status() != QWebEngineLoadingInfo::LoadStartedStatus) {
                        ended.append(info.url());
                    }
                });
    const auto stopRecording = qScopeGuard([&] { disconnect(recording); });
    evaluate(*m_browser, u"location.href='/other?&sim=1'"_s);
    WAIT_VERIFY(stateAfterVerdict.has_value());
    QCOMPARE_NE(*stateAfterVerdict, WebBrowser::kComplete);
    WAIT_COMPARE(m_browser->ReadyState(), WebBrowser::kComplete);
    // Complete means the handler's own load has ended. Whether it ends well is the engine's
    // business: on a busy machine it now and then gives up such a load without an error.
    QVERIFY(!ended.isEmpty());
    // Only the last entry counts, as the cancelled navigation may have left an entry of its own
    // before it.
    QCOMPARE(ended.last(), QUrl(url(u"form"_s)));
}

// Each row gives the page to load, a script that navigates, the start of the address expected
// after the base, and whether the navigation happens inside the frame.
void WebBrowserTest::cancelledNavigationsKeepTheDocument_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("inFrame");

    QTest::newRow("script location") << "plain"
                                     << "location.href='/other?a=1&sim=1'"
                                     << "/other?a=1&sim=1" << false;
    // The form's second input starts as 0. Setting it to 1 and clicking the button submits
    // "f=1&sim=1" to "/other", which matches the filter.
    QTest::newRow("form submit") << "form"
                                 << "document.forms[0].sim.value='1';"
                                    "document.getElementById('go').click()"
                                 << "/other?f=1&sim=1" << false;
    QTest::newRow("frame location") << "framed"
                                    << "frames[0].location.href='/inner2?&sim=1'"
                                    << "/inner2?&sim=1" << true;
}

void WebBrowserTest::cancelledNavigationsKeepTheDocument() {
    QFETCH(QString, page);
    QFETCH(QString, script);
    QFETCH(QString, target);
    QFETCH(bool, inFrame);

    QVERIFY(load(page));
    if (inFrame) {
        // The frame must show its first document before the script navigates it, since the test
        // later checks that this same text is still there.
        WAIT_COMPARE(frameMarkerText(*m_browser), QStringLiteral("inner"));
    }
    m_cancelWhen = u"sim=1"_s;
    // Forgets the addresses recorded during load(), so that first() below is the one the script
    // asked for.
    m_navigations.clear();
    evaluate(*m_browser, script);
    WAIT_VERIFY(!m_navigations.isEmpty());
    QVERIFY2(m_navigations.first().startsWith(m_base + target), qPrintable(m_navigations.first()));
    QVERIFY(m_navigations.first().contains(u"sim=1"_s));

    // The decision is synchronous: a navigation that slipped through would be loading by now.
    QCOMPARE(m_browser->ReadyState(), WebBrowser::kComplete);
    QCOMPARE(markerText(*m_browser), page);
    if (inFrame) {
        QCOMPARE(frameMarkerText(*m_browser), QStringLiteral("inner"));
    }
}

void WebBrowserTest::acceptedNavigationsGoOn_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("inFrame");

    // Near misses of the filter "sim=1": neither "sim=0" nor "sim=01" contains it, so the handler
    // runs with a filter set and still lets both through.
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
    m_cancelWhen = u"sim=1"_s;
    evaluate(*m_browser, script);
    if (inFrame) {
        // Only the frame moves on to "inner2"; the outer document must keep its own marker.
        WAIT_COMPARE(frameMarkerText(*m_browser), QStringLiteral("inner2"));
        QCOMPARE(markerText(*m_browser), page);
    } else {
        // Polled, because until the new document replaces the old one the marker still reads
        // "plain".
        WAIT_COMPARE(markerText(*m_browser), QStringLiteral("other"));
    }
}

void WebBrowserTest::addressArrivesFullyEncoded() {
    QVERIFY(load(u"plain"_s));
    m_cancelWhen = u"sim=1"_s;
    m_navigations.clear();
    // The doubled backslash leaves the escape for JavaScript to resolve. U+0416 is D0 96 in UTF-8
    // and arrives as "%D0%96", the space as "%20", while "&" and "=" keep their role as
    // separators.
    evaluate(*m_browser, u"location.href='/other?n=\\u0416 x&sim=1'"_s);
    WAIT_VERIFY(!m_navigations.isEmpty());
    QCOMPARE(m_navigations.first(), m_base + u"/other?n=%D0%96%20x&sim=1"_s);
}

void WebBrowserTest::newWindows() {
    QVERIFY(load(u"plain"_s));
    int asked = 0;
    bool refuse = true;
    const QMetaObject::Connection asking = connect(
        m_browser.get(), &WebBrowser::newWindow2, this,
        [&](bool* cancel) {
            ++asked;
            *cancel = refuse;
        },
        Qt::DirectConnection);
    const auto disconnectLater = qScopeGuard([&] { disconnect(asking); });
    // Counts the browser under test as well, since it has no parent; the checks therefore compare
    // with the number taken beforehand.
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
    QCOMPARE(asked, 1);
    QCOMPARE(topLevelBrowsers(), before);

    // Nobody refusing: the page gets a window of its own.
    refuse = false;
    // The handler reads the flag by reference, so changing it is enough to let the second request
    // through.
    QCOMPARE(evaluate(*m_browser, u"window.open('/other') !== null"_s).toBool(), true);
    QCOMPARE(asked, 2);
    WAIT_COMPARE(topLevelBrowsers(), before + 1);
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<WebBrowser*>(w) != nullptr && w != m_browser.get()) {
            // The new window is a top-level widget that nevertheless has a parent, the opener's
            // window, and so is destroyed with it at the latest.
            QCOMPARE(w->parentWidget(), m_browser->window());
        }
    }
    // topLevelWidgets() returns a list by value, so closing a window does not disturb the loop.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<WebBrowser*>(w) != nullptr && w != m_browser.get()) {
            w->close();
        }
    }
}

void WebBrowserTest::runScriptsRunsInOrder() {
    QVERIFY(load(u"plain"_s));
    // Each statement leans on earlier ones: the variable and the function must outlive the
    // statement that declares them. The escaped quotation mark must reach the page intact, so the
    // trail reads a, then x " y, then c.
    const QStringList statements{
        u"var trail = [];"_s,
        u"trail.push('a');"_s,
        u"document.getElementById(\"marker\").innerHTML=\"x \\\" y\";"_s,
        u"trail.push(document.getElementById('marker').textContent);"_s,
        u"function later(v) { trail.push(v); }"_s,
        u"later('c');"_s,
    };
    // A report that arrived and is empty means every statement ran; a timeout would give an
    // optional without a value and fail the comparison.
    QCOMPARE(runBatch(*m_browser, statements), std::optional<QString>(QString()));
    QCOMPARE(evaluate(*m_browser, u"trail.join('|')"_s).toString(), QStringLiteral("a|x \" y|c"));
}

void WebBrowserTest::runScriptsStopsAtFirstFailure_data() {
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QString>("trail");

    // getElementById() returns null for an unknown id, so the assignment throws.
    const QString missing = u"document.getElementById(\"nowhere\").innerHTML=\"1\";"_s;
    QTest::newRow("missing element")
        << QStringList{u"window.trail=['a'];"_s, missing, u"trail.push('b');"_s} << missing
        << u"a"_s;
    // The page defines no such function. The two statements before the call have run and the one
    // after it has not, which gives "a|b".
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
    // statement.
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
    // The report has to quote the failing statement as it was passed; the wording around it is
    // left open.
    QVERIFY2(report->contains(failing), qPrintable(*report));
    QCOMPARE(evaluate(*m_browser, u"trail.join('|')"_s).toString(), trail);
}

void WebBrowserTest::runScriptsAnswersNothingOnceTheBrowserIsGone() {
    QVERIFY(load(u"form"_s));
    // The receiver of the answer goes away with the browser, as the window's handlers do.
    int answers = 0;
    // Destroying the browser right after the call leaves the batch unanswered. The counter is
    // captured by reference, which holds because the wait below ends before this function does.
    m_browser->runScripts({QStringLiteral("1;")}, [&](const QString&) { ++answers; });
    m_browser.reset();
    // The condition is never true, so this spends the whole 500 ms handling events and gives a
    // late answer its chance to arrive.
    waitFor([] { return false; }, 500);
    QCOMPARE(answers, 0);
}

void WebBrowserTest::runScriptsRefusesNonHtmlDocument() {
    QVERIFY(load(u"svg"_s));
    const std::optional<QString> report =
        runBatch(*m_browser, {u"document.getElementById('marker').textContent='changed';"_s});
    QVERIFY(report.has_value());
    QVERIFY(!report->isEmpty());
    QCOMPARE(evaluate(*m_browser, u"document.getElementById('marker').textContent"_s).toString(),
             QStringLiteral("svg"));
}

void WebBrowserTest::getFieldValue_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");

    // In document order the first form holds "first", a textarea with "area" and then "last". The
    // second form's "second-form" comes later still but must not count.
    QTest::newRow("last of two same-named inputs wins") << "fields"
                                                        << "dup"
                                                        << "last";
    QTest::newRow("names compare case-sensitively") << "fields"
                                                    << "Dup"
                                                    << "upper";
    // In these rows an empty text stands for anything that is not found, so a caller cannot tell a
    // missing field from a blank one.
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
    // The page has an input named "dup", but outside any form, so there is no first form to
    // search.
    QTest::newRow("no form") << "noform"
                             << "dup"
                             << "";
}

void WebBrowserTest::getFieldValue() {
    QFETCH(QString, page);
    QFETCH(QString, name);
    QFETCH(QString, value);

    QVERIFY(load(page));
    QCOMPARE(m_browser->getFieldValue(name), value);
}

void WebBrowserTest::withoutDocument() {
    WebBrowser fresh(nullptr, QStringLiteral("fresh"));
    // No address has been given yet, which is a state of its own and not the complete one, so a
    // wait for completion would not pass here.
    QCOMPARE(fresh.ReadyState(), WebBrowser::kUninitialized);
    QVERIFY(!fresh.hasDocument());
    QCOMPARE(fresh.getFieldValue(u"dup"_s), QString());

    std::optional<QString> report;
    // With no document the statement is not run: the report comes back empty although the script
    // would throw.
    fresh.runScripts({u"throw 1;"_s}, [&](const QString& error) { report = error; });
    QVERIFY(!report.has_value());  // never from inside the call
    WAIT_VERIFY(report.has_value());
    QCOMPARE(*report, QString());
}

int main(int argc, char** argv) {
    // Comes before the QApplication because Qt WebEngine has process-wide setup that must be done
    // before the application object exists.
    prepareWebEngine();
    QApplication app(argc, argv);
    WebBrowserTest test;
    // Returns the number of failed tests, so the process exits with 0 only when there were none.
    return QTest::qExec(&test, argc, argv);
}

#include "webbrowser_test.moc"
