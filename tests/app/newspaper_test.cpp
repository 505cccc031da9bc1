#include <QHostAddress>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>

#include "app/mainwindow.h"
#include "app/newspaperfallback.h"
#include "browser/webbrowser.h"
#include "tests/browser/webtesting.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/window.h"

using namespace Qt::StringLiterals;
using namespace tavrel;

namespace {

const QByteArray kRequestSecret = "Nw5Gt8Qe";
const QByteArray kReplySecret = "m!3Xc7@bR";

// What the newspaper's page says, and where its «Повторить» leads; empty without them.
constexpr char kShown[] = R"JS((function () {
  var text = document.getElementById('unreachable');
  var retry = document.getElementById('retry');
  if (!text || !retry) return '';
  return [text.textContent, retry.textContent, retry.href, document.body.innerText].join('|');
})())JS";

// A loopback port that nothing listens on.
quint16 closedPort() {
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    return server.serverPort();
}

}  // namespace

// The newspaper's page says in plain words that the newspaper could not be reached, with
// «Повторить», which opens it once more.
class NewspaperTest : public fixtures::WindowHarness {
    Q_OBJECT

  public:
    NewspaperTest() : WindowHarness(kRequestSecret, kReplySecret) {}

  private slots:
    void initTestCase();
    void cleanup();

    void unreachable_data();
    void unreachable();
    void siteAnsweringWithAnErrorShowsItsAnswer();

  private:
    QStringList shown() const {
        const QString text =
            evaluate(m_form->newspaperBrowser->page(), QString::fromLatin1(kShown)).toString();
        return text.isEmpty() ? QStringList() : text.split(u'|');
    }
};

void NewspaperTest::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(startSite());
}

void NewspaperTest::cleanup() {
    closeWindow();
}

void NewspaperTest::unreachable_data() {
    // The stand-in site's page, or a site that is not there: on a port nothing listens on, or on
    // one the engine never connects to (9, kept for an old protocol).
    QTest::addColumn<bool>("standIn");
    QTest::addColumn<quint16>("port");  // 0: one that is free now
    QTest::addColumn<QString>("text");

    QTest::newRow("the stand-in's newspaper")
        << true << quint16{0} << u"Газету сейчас не открыть: не удалось связаться с её сайтом."_s;
    QTest::newRow("a newspaper site that does not answer")
        << false << quint16{0} << NewspaperFallback::kUnreachable;
    QTest::newRow("a port the engine refuses")
        << false << quint16{9} << NewspaperFallback::kUnreachable;
}

void NewspaperTest::unreachable() {
    QFETCH(bool, standIn);
    QFETCH(quint16, port);
    QFETCH(QString, text);
    Settings settings = windowSettings();
    if (port == 0)
        port = closedPort();
    QVERIFY(port != 0);
    if (!standIn)
        settings.newsHost = u"127.0.0.1:%1"_s.arg(port);
    const QString address = u"http://"_s + settings.newsHost + u"/"_s;
    buildWindow(settings);
    QWebEnginePage* newspaper = m_form->newspaperBrowser->page();
    // Loads of the newspaper's address begun, and pages shown for it: the newspaper's own or
    // the window's in its place.
    int attempts = 0;
    int arrived = 0;
    connect(newspaper, &QWebEnginePage::loadingChanged, this,
            [&](const QWebEngineLoadingInfo& info) {
                if (info.url().toString() != address)
                    return;
                if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus)
                    ++attempts;
                else if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus)
                    ++arrived;
            });
    QVERIFY(start());

    for (int tries = 1; tries <= 2; ++tries) {
        if (tries == 2)
            evaluate(newspaper, u"document.getElementById('retry').click(); 0"_s);
        WAIT_VERIFY(arrived == tries && !m_form->newspaperBrowser->isLoading());
        // The engine may report the page's load before a script can read it.
        QStringList page;
        WAIT_COMPARE((page = shown()).size(), 4);
        QCOMPARE(attempts, tries);
        QCOMPARE(page[0], text);
        QCOMPARE(page[1], u"Повторить"_s);
        QCOMPARE(page[2], address);
        // Nothing a player has to know about the program's set-up.
        QVERIFY2(!page[3].contains(u"TAVREL"_s), qPrintable(page[3]));
    }
    QCOMPARE(m_dialogs->errors, QStringList());
}

// A site that answers, even with an error status, is reached: its own page stays.
void NewspaperTest::siteAnsweringWithAnErrorShowsItsAnswer() {
    QTcpServer site;
    QVERIFY(site.listen(QHostAddress::LocalHost, 0));
    connect(&site, &QTcpServer::newConnection, this, [&site] {
        while (QTcpSocket* socket = site.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                socket->readAll();
                socket->write(
                    "HTTP/1.1 503 Service Unavailable\r\n"
                    "Content-Type: text/html; charset=utf-8\r\n"
                    "Connection: close\r\n\r\n"
                    "<html><body><p id='own'>Газета на обслуживании</p></body></html>");
                socket->disconnectFromHost();
            });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    Settings settings = windowSettings();
    settings.newsHost = u"127.0.0.1:%1"_s.arg(site.serverPort());
    buildWindow(settings);
    QWebEnginePage* newspaper = m_form->newspaperBrowser->page();
    QVERIFY(start());
    const QString own =
        u"(function () { var e = document.getElementById('own');"
        " return e ? e.textContent : ''; })()"_s;
    WAIT_COMPARE(evaluate(newspaper, own).toString(), u"Газета на обслуживании"_s);
    // Still its own page once every load has settled.
    WAIT_VERIFY(!m_form->newspaperBrowser->isLoading());
    QTest::qWait(500);
    QCOMPARE(evaluate(newspaper, own).toString(), u"Газета на обслуживании"_s);
    QCOMPARE(shown(), QStringList());
}

TAVREL_WEBENGINE_TEST_MAIN(NewspaperTest)
#include "newspaper_test.moc"
