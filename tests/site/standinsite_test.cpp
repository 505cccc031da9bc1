/*
 * Tests StandInSite from two sides: over plain HTTP, where page bodies are searched for hidden
 * fields and text, and inside a live web page, where scripts type, click and read cells. One
 * running site serves most tests, and cleanup puts its reply mode and version back between them.
 * Browser tests open the simulator first, play the program's part by running its result
 * statements, and then look at the page. Battle requests are caught before they leave, so that the
 * set-up and the results under test stay on screen.
 */
#include "site/standinsite.h"
#include "engine/catalogue.h"
#include "simbridge/plain_text.h"
#include "tavrel/version.h"
#include "tests/support/grouped.h"

#include <QApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace tavrel;

namespace {

// Secrets of the tests only; the digests below were worked out independently of Qt.
const QByteArray kRequestSecret = "Req9Sec42";
const QByteArray kReplySecret = "Rep!y#10ch";
// MD5 of "Req9Sec42" "5" "12345678" and of "Rep!y#10ch" "5" "12345678".
const QString kRequestChecksum = QStringLiteral("97F5182C36F1675BF6DBF865377057A5");
const QString kReplyChecksum = QStringLiteral("A9ABDF0888669EE1BC9610F96B01669F");
// Stands for "a well-formed checksum other than the right one" in the tables.
const QString kSomeWrong = QStringLiteral("<wrong>");

// What one request brought back. Status 0 means that no answer came in time, so a test comparing
// the status with 200 fails on it.
struct Fetched {
    int status = 0;
    QString body;
};

// Records the battle requests the page sends and refuses them, so the page stays as it is.
class RecordingPage : public QWebEnginePage {
  public:
    using QWebEnginePage::QWebEnginePage;
    // Refused battle addresses in the order they were sent. Tests check the count as well as the
    // content, since a second or an early request is a fault too.
    QStringList requested;

  protected:
    // A battle request is told from an ordinary page load by its sim key. The simulator's own
    // address, such as ?qqq=1&SH=5, has none and loads normally, and so does whatever a subframe
    // opens.
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        if (!isMainFrame || !QUrlQuery(url).hasQueryItem(QStringLiteral("sim")))
            return true;
        // Kept fully encoded, so that a test can build a QUrl from the string again and get the
        // same query items.
        requested << url.toString(QUrl::FullyEncoded);
        return false;
    }
};

// Collects the value of each input with exactly this name, in page order and with duplicates kept,
// so that a test can tell a missing field (empty list) from an empty one (one empty string). The
// name must stand before the value within the same tag. Values are the raw attribute text, with
// HTML entities left undecoded.
QStringList inputValues(const QString& html, const QString& name) {
    const QRegularExpression input(
        QStringLiteral("<input[^>]*\\bname=\"%1\"[^>]*\\bvalue=\"([^\"]*)\"")
            .arg(QRegularExpression::escape(name)));
    QStringList values;
    for (const auto& match : input.globalMatch(html))
        values << match.captured(1);
    return values;
}

// Runs a script in the page and makes its answer look synchronous. The answer comes through a
// callback, so the event loop is kept turning until it arrives, for up to 30 seconds. Signals and
// page events can therefore be handled during the call. After a timeout the result is a marker
// string, which then appears in the failed comparison.
QVariant evaluate(QWebEnginePage& page, const QString& script) {
    QVariant result;
    bool done = false;
    page.runJavaScript(script, [&](const QVariant& value) {
        result = value;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 30000))
        return QStringLiteral("<no answer>");
    return result;
}

// The order matters: statements() pairs these ids by position with the figures it is given, so
// both battles below must list their figures in this order.
const QStringList kFigureIds = {
    u"steps"_s,      u"win"_s,          u"loos"_s,        u"draw"_s,       u"scrap_t"_s,
    u"scrap_k"_s,    u"scrap_koll"_s,   u"att_lose_t"_s,  u"att_lose_k"_s, u"def_lose_t"_s,
    u"def_lose_k"_s, u"att_lose_all"_s, u"def_lose_all"_s};

// The statements the program runs after a battle, as it writes them: the 13 figures, then the
// survivors of every type on both sides.
QString statements(const QStringList& figures, const QString& survivors) {
    // One script holds the whole batch, so the page receives a complete battle in a single call. A
    // figures list that is too short would write empty text into the remaining cells, because
    // value() returns an empty string past the end.
    QString batch;
    for (qsizetype i = 0; i < kFigureIds.size(); ++i)
        batch += QStringLiteral("document.getElementById(\"%1\").innerHTML=\"%2\";")
                     .arg(kFigureIds[i], figures.value(i));
    // Types are numbered from 1. The same code with a 2 appended addresses the defender, so type
    // 13 gives KLS for the attacker and KLS2 for the defender.
    for (int type = 1; type <= tavrel::kTypeCount; ++type) {
        const QString code = QString::fromLatin1(tavrel::unitCode[type]);
        batch += QStringLiteral("showRez(\"%1\",%2);").arg(code, survivors);
        batch += QStringLiteral("showRez(\"%1\",%2);").arg(code + u'2', survivors);
    }
    // The closing 1 becomes the value of the whole script. Callers compare it with QVariant(1) to
    // know that the batch ran to its end, as a statement that threw would leave no such value.
    return batch + QStringLiteral("1");
}

// A small battle: every figure and survivor different from the cells' "—".
QString smallBattle() {
    // The last figure, 40000, is def_lose_all, the sum of the two 20000 before it; staleResults()
    // looks for it as 40 000. With 4 survivors everywhere, a page opened with SH=5 has lost one of
    // them, so the marking of losses is exercised too.
    return statements({u"3"_s, u"100"_s, u"0"_s, u"0"_s, u"6000"_s, u"6000"_s, u"1"_s, u"0"_s,
                       u"0"_s, u"20000"_s, u"20000"_s, u"0"_s, u"40000"_s},
                      QStringLiteral("4"));
}

// The largest figures: 50 000 000 units of the dearest type lost on each side.
QString largestBattle() {
    // The totals add up: 250 000 000 000 000 and 200 000 000 000 000 give 450 000 000 000 000 for
    // each side. That is far beyond 32 bits but below 2^53, so a script number still holds it
    // exactly.
    return statements(
        {u"10"_s, u"100"_s, u"100"_s, u"100"_s, u"135000000000000"_s, u"120000000000000"_s,
         u"12750000000"_s, u"250000000000000"_s, u"200000000000000"_s, u"250000000000000"_s,
         u"200000000000000"_s, u"450000000000000"_s, u"450000000000000"_s},
        QStringLiteral("50000000"));
}

// Every result cell: the 13 figures and the survivor cells of both sides.
constexpr char kResultCells[] = "Array.from(document.querySelectorAll('.results td[id], td.rez'))";

// The browser's part of the default window: its client area less the page strip above it.
constexpr QSize kDefaultBrowserSize{1060, 718 - 32};

}  // namespace

// Qt Test runs the private slots as tests in the order declared. A slot ending in _data fills the
// table for the slot of the same name, which then runs once for each row. Q_OBJECT in a source
// file needs the generated moc file included at the end, or the class does not link.
class TstStandInSite : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void cleanup();

    void replyChecksum_data();
    void replyChecksum();
    void unverifiedRequestGetsEmptyChecksum_data();
    void unverifiedRequestGetsEmptyChecksum();
    void versionAndUpdateAddress();
    void freshSiteReportsTheProgramsVersion();
    void fillsSetUpFromItsAddress();
    void otherPages_data();
    void otherPages();
    void tooLongLinkShowsTheWayBack();
    void keepsTheGivenPortWhereItIsFree();

    void submitSendsEveryKeyAfterAnAmpersand();
    void submitSendsWhatTheFieldsHold_data();
    void submitSendsWhatTheFieldsHold();
    void submitWaitsForWholeNumbers_data();
    void submitWaitsForWholeNumbers();
    void acceptsTheProgramsStatements();
    void groupsFiguresInThousands_data();
    void groupsFiguresInThousands();
    void staleResults_data();
    void staleResults();
    void clearEmptiesTheResults();
    void fitsTheDefaultWindow();
    void columnsHoldTheLargestFigures_data();
    void columnsHoldTheLargestFigures();
    void resultsStayBesideTheFleets_data();
    void resultsStayBesideTheFleets();

  private:
    // Asks the shared site only. Tests that start a site of their own have to build the request
    // themselves.
    Fetched get(const QString& pathAndQuery);
    void loadSimulator(QWebEngineView& view, RecordingPage& page, const QString& query);
    void loadSimulatorShown(QWebEngineView& view, RecordingPage& page, QSize size);

    // The first secret belongs to the checksum of the request and the second to the checksum2
    // field of the reply. The site is shared by the tests, so a test that changes its settings
    // relies on cleanup() to undo it.
    StandInSite m_site{kRequestSecret, kReplySecret};
    QNetworkAccessManager m_network;
};

void TstStandInSite::initTestCase() {
    // A failure here stops the whole run, since Qt Test executes no test functions after a failed
    // initTestCase.
    QVERIFY(m_site.start());
}

// Runs after each test function and each data row, failed ones included. Without it, a row such as
// "missing" would leave the site sending no checksum to the tests that follow.
void TstStandInSite::cleanup() {
    m_site.setReplyChecksum(StandInSite::ReplyChecksum::Correct);
    m_site.setCurrentVersion(QStringLiteral("5"));
}

// Fetches a path of the shared site and waits for the complete answer. The path must begin with a
// slash, because host() is an address and port without one.
Fetched TstStandInSite::get(const QString& pathAndQuery) {
    QNetworkReply* reply = m_network.get(
        QNetworkRequest(QUrl(QStringLiteral("http://") + m_site.host() + pathAndQuery)));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // The spy sees only signals sent after it was made, so a reply that has already finished is
    // asked for directly instead of being waited for.
    if (!reply->isFinished() && !finished.wait(30000))
        return {};
    Fetched result{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                   QString::fromUtf8(reply->readAll())};
    // Deletion is left to the event loop, as Qt asks for a network reply. The body has already
    // been copied into the result.
    reply->deleteLater();
    return result;
}

// Each row names a way for the site to spoil its reply and lists the checksum2 values expected in
// the page, in page order. The two rows with duplicates differ only in which of the two fields is
// right, so the order of the expected list is the whole point of them.
void TstStandInSite::replyChecksum_data() {
    using Mode = StandInSite::ReplyChecksum;
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("correct") << Mode::Correct << QStringList{kReplyChecksum};
    QTest::newRow("wrong") << Mode::Wrong << QStringList{kSomeWrong};
    QTest::newRow("lower case") << Mode::LowerCase << QStringList{kReplyChecksum.toLower()};
    QTest::newRow("leading blank") << Mode::LeadingBlank << QStringList{u' ' + kReplyChecksum};
    QTest::newRow("trailing blank") << Mode::TrailingBlank << QStringList{kReplyChecksum + u' '};
    QTest::newRow("two, the later right")
        << Mode::DuplicateLastGood << QStringList{kSomeWrong, kReplyChecksum};
    QTest::newRow("two, the later wrong")
        << Mode::DuplicateLastBad << QStringList{kReplyChecksum, kSomeWrong};
    QTest::newRow("missing") << Mode::Missing << QStringList{};
}

// The request itself is right in every row, so the site must report it as verified even when told
// to spoil its answer. Only the checksum2 fields may differ.
void TstStandInSite::replyChecksum() {
    QFETCH(StandInSite::ReplyChecksum, mode);
    QFETCH(QStringList, expected);
    m_site.setReplyChecksum(mode);
    QSignalSpy served(&m_site, &StandInSite::simOfflineServed);

    const Fetched page =
        get(QStringLiteral("/simoffline/?qqq=1&version=5&random=12345678&checksum=") +
            kRequestChecksum + u'&');
    QCOMPARE(page.status, 200);
    QCOMPARE(served.count(), 1);
    // The second argument of the signal tells whether the request's checksum was accepted.
    QCOMPARE(served.at(0).at(1).toBool(), true);

    const QStringList values = inputValues(page.body, QStringLiteral("checksum2"));
    // Comparing the sizes first keeps the indexing of expected below within range, and it is the
    // whole check for the row "missing", where the loop has nothing to do.
    QCOMPARE(values.size(), expected.size());
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (expected[i] != kSomeWrong) {
            QCOMPARE(values[i], expected[i]);
            continue;
        }
        // A wrong checksum has no fixed text to compare with. It must still look like a real one,
        // 32 upper-case hexadecimal digits, and must differ from the right one, so that a reader
        // of the page can reject it only by its value and not by its form.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(values[i]).hasMatch());
        QVERIFY(values[i] != kReplyChecksum);
    }
}

// Requests that must not count as verified: no handshake, the right digits in the wrong case, a
// checksum made for another random number, the reply's checksum in place of the request's, and no
// digits at all. In "other random" only the last digit changes, 12345678 to 12345679, which is
// enough to make the checksum wrong.
void TstStandInSite::unverifiedRequestGetsEmptyChecksum_data() {
    QTest::addColumn<QString>("query");
    QTest::newRow("no handshake") << QStringLiteral("?qqq=1&SH=5");
    QTest::newRow("lower-case checksum")
        << QStringLiteral("?version=5&random=12345678&checksum=") + kRequestChecksum.toLower();
    QTest::newRow("other random") << QStringLiteral("?version=5&random=12345679&checksum=") +
                                         kRequestChecksum;
    QTest::newRow("reply checksum sent back")
        << QStringLiteral("?version=5&random=12345678&checksum=") + kReplyChecksum;
    QTest::newRow("empty checksum") << QStringLiteral("?version=5&random=12345678&checksum=");
}

void TstStandInSite::unverifiedRequestGetsEmptyChecksum() {
    QFETCH(QString, query);
    QSignalSpy served(&m_site, &StandInSite::simOfflineServed);
    const Fetched page = get(QStringLiteral("/simoffline/") + query);
    QCOMPARE(page.status, 200);
    // One field with nothing in it is expected, not an absent field. A missing field would give an
    // empty list and fail here.
    QCOMPARE(inputValues(page.body, QStringLiteral("checksum2")), QStringList{QString()});
    QCOMPARE(served.count(), 1);
    QCOMPARE(served.at(0).at(1).toBool(), false);
    // The page stays usable by hand: the set-up is still there.
    QVERIFY(page.body.contains(QStringLiteral("id=\"rez_BK2\"")));
}

// The version a client sends and the version the site reports are separate: the handshake stays at
// 5 and stays valid while the site goes on to report another version.
void TstStandInSite::versionAndUpdateAddress() {
    const QString handshake =
        QStringLiteral("/simoffline/?version=5&random=12345678&checksum=") + kRequestChecksum;
    Fetched page = get(handshake);
    QCOMPARE(inputValues(page.body, QStringLiteral("currentversion")),
             QStringList{QStringLiteral("5")});
    // The address is given without a scheme, as host, port and path. The request after it makes
    // sure that the path really leads to a page.
    QCOMPARE(inputValues(page.body, QStringLiteral("urltoupdate")),
             QStringList{m_site.host() + QStringLiteral("/update/")});
    QCOMPARE(get(QStringLiteral("/update/")).status, 200);

    // The version is text and not a number, so a blank and letters must come through unchanged.
    m_site.setCurrentVersion(QStringLiteral("6 beta"));
    page = get(handshake);
    QCOMPARE(inputValues(page.body, QStringLiteral("currentversion")),
             QStringList{QStringLiteral("6 beta")});
    // Hidden fields come before the set-up, in the first form of the page.
    const qsizetype form = page.body.indexOf(QStringLiteral("<form"));
    QVERIFY(form >= 0);
    // With a second form on the page, "the first form" would no longer settle where the hidden
    // fields are.
    QVERIFY(page.body.indexOf(QStringLiteral("<form"), form + 1) < 0);
    QVERIFY(page.body.indexOf(QStringLiteral("name=\"checksum2\"")) > form);
    QVERIFY(page.body.indexOf(QStringLiteral("name=\"urltoupdate\"")) <
            page.body.indexOf(QStringLiteral("name=\"attack\"")));
}

void TstStandInSite::freshSiteReportsTheProgramsVersion() {
    // Nobody has set this one's version: start-up against it must not ask for an update.
    StandInSite fresh{kRequestSecret, kReplySecret};
    QVERIFY(fresh.start());
    QNetworkReply* reply = m_network.get(QNetworkRequest(QUrl(
        QStringLiteral("http://") + fresh.host() +
        QStringLiteral("/simoffline/?version=5&random=12345678&checksum=") + kRequestChecksum)));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    QVERIFY(reply->isFinished() || finished.wait(30000));
    const QString body = QString::fromUtf8(reply->readAll());
    reply->deleteLater();
    QCOMPARE(inputValues(body, QStringLiteral("currentversion")),
             QStringList{QString::number(tavrel::kVersionMajor)});
}

// Fills the page from one long address that packs in the odd cases: a repeated key, other letter
// case, text that is no number, hexadecimal, negative values and types the attacker cannot have.
// The checksum in it is wrong on purpose, as the set-up must be filled in without a valid
// handshake too.
void TstStandInSite::fillsSetUpFromItsAddress() {
    const Fetched page = get(
        QStringLiteral("/simoffline/?SH=4&qqq=1&version=5&random=1&checksum=X&attack=12&sh=7&SH=9&"
                       "KLS=3&ED=5&RB=6&RB2=abc&LP2=$10&B2=2&br2=-3"));
    QCOMPARE(page.status, 200);
    // Returns a list and not a single string, so that each comparison also proves that the field
    // occurs exactly once, or not at all where the list is empty.
    const auto value = [&](const char* name) {
        return inputValues(page.body, QString::fromLatin1(name));
    };
    // The last occurrence counts, whatever the letter case.
    QCOMPARE(value("SH"), QStringList{QStringLiteral("9")});
    QCOMPARE(value("attack"), QStringList{QStringLiteral("12")});
    QCOMPARE(value("KLS"), QStringList{QStringLiteral("3")});
    QCOMPARE(value("B2"), QStringList{QStringLiteral("2")});
    QCOMPARE(value("br2"), QStringList{QStringLiteral("-3")});
    // Not integers read as 0; other integer forms come out in decimal.
    QCOMPARE(value("RB2"), QStringList{QStringLiteral("0")});
    // A dollar sign marks hexadecimal, so $10 is 1 times 16 plus 0, which is 16.
    QCOMPARE(value("LP2"), QStringList{QStringLiteral("16")});
    QCOMPARE(value("TR"), QStringList{QStringLiteral("0")});
    // The attacker has no energy drones, defences or domes.
    QCOMPARE(value("ED"), QStringList{});
    // Given in the address as RB=6 and still absent: the address cannot add a field that the
    // attacker's side does not have.
    QCOMPARE(value("RB"), QStringList{});
    QCOMPARE(value("MK"), QStringList{});
    QCOMPARE(value("ED2"), QStringList{QStringLiteral("0")});
    // Display names where the catalogue has them, codes otherwise.
    QVERIFY(page.body.contains(
        QStringLiteral("<label for=\"KLS\">Колосс</label> <span class=\"code\">KLS</span>")));
    // Every type's values in its tooltip, a type without a name too.
    QVERIFY2(
        page.body.contains(QStringLiteral("<th title=\"%1\"><label for=\"ARM2\">ARM</label></th>")
                               .arg(QString::fromStdString(unitDescription(15)).toHtmlEscaped())),
        qPrintable(page.body));
    QVERIFY(
        page.body.contains(QStringLiteral("<th title=\"%1\"><label for=\"KLS\">")
                               .arg(QString::fromStdString(unitDescription(13)).toHtmlEscaped())));
    // The defender's losses say what they leave out.
    QCOMPARE(page.body.count(QStringLiteral("title=\"Потери защитника: оборона и купола ничего не "
                                            "стоят, их потери здесь не считаются\"")),
             3);
}

// One characteristic piece of text for each address. The row "game id is escaped" sends an encoded
// <b>, which must come back as text in the page and not as a tag.
void TstStandInSite::otherPages_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("mustContain");
    QTest::newRow("newspaper") << QStringLiteral("/") << QStringLiteral("В Галактике");
    QTest::newRow("game") << QStringLiteral("/galaxy/galaxy.php?gameid=3")
                          << QStringLiteral("<span id=\"gameid\">3</span>");
    QTest::newRow("game id is escaped") << QStringLiteral("/galaxy/galaxy.php?gameid=%3Cb%3E")
                                        << QStringLiteral("<span id=\"gameid\">&lt;b&gt;</span>");
    QTest::newRow("online simulator")
        << QStringLiteral("/fleetsim/?SH=5") << QStringLiteral("SH=5");
    QTest::newRow("update") << QStringLiteral("/update/") << QStringLiteral("новая версия");
    QTest::newRow("style") << QStringLiteral("/static/site.css") << QStringLiteral("td.rez");
    QTest::newRow("script") << QStringLiteral("/static/simoffline.js")
                            << QStringLiteral("function showRez");
}

void TstStandInSite::otherPages() {
    QFETCH(QString, path);
    QFETCH(QString, mustContain);
    const Fetched page = get(path);
    QCOMPARE(page.status, 200);
    QVERIFY2(page.body.contains(mustContain), qPrintable(page.body.left(400)));
}

// Does not use loadSimulator(), which insists on a successful load and on the simulator's script.
// Neither can be expected of the page that explains the refusal.
void TstStandInSite::tooLongLinkShowsTheWayBack() {
    // A battle link longer than the site takes, opened as the window opens one.
    QWebEngineView view;
    // Declared after the view and so destroyed before it, in the reverse order of declaration. The
    // page is a child of the view but lives on the stack; destroyed first, it leaves its parent,
    // and the view does not try to delete it again.
    RecordingPage page(&view);
    view.setPage(&page);
    QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
    // The 9000 digits alone exceed the 8 KB that the page names as the limit, which is 8192 bytes,
    // however short the rest of the address is.
    page.load(QUrl(QStringLiteral("http://") + m_site.host() +
                   QStringLiteral("/simoffline/?qqq=1&SH=5&KLS2=") + QString(9000, u'7')));
    QVERIFY(loaded.wait(60000));
    // The title reaches the page object separately from the end of loading, so it is waited for
    // and not compared at once.
    QTRY_COMPARE_WITH_TIMEOUT(page.title(), u"Ссылка на бой слишком длинная"_s, 30000);
    const QString text = evaluate(page, QStringLiteral("document.body.innerText")).toString();
    QVERIFY2(text.contains(u"8 КБ"_s), qPrintable(text));

    // The way back opens the simulator, ready for a set-up typed by hand.
    loaded.clear();
    QCOMPARE(evaluate(page, QStringLiteral("document.querySelector('a[href=\"/simoffline/\"]')"
                                           ".click(); 1")),
             QVariant(1));
    QVERIFY(loaded.wait(60000));
    QCOMPARE(loaded.last().at(0).toBool(), true);
    QCOMPARE(page.url().path(), QStringLiteral("/simoffline/"));
    QTRY_COMPARE_WITH_TIMEOUT(evaluate(page, QStringLiteral("typeof showRez")).toString(),
                              QStringLiteral("function"), 30000);
}

// A site started with the port of an earlier start listens there again, so that the links copied
// then still lead to it; where another listener has it, the site takes a free port and serves.
void TstStandInSite::keepsTheGivenPortWhereItIsFree() {
    quint16 earlier = 0;
    {
        // The inner block ends the first site's life before the next one starts. Otherwise it
        // would still hold the port, and this would become the other case, tested further down.
        StandInSite first(kRequestSecret, kReplySecret);
        QVERIFY(first.start());
        earlier = first.port();
    }
    StandInSite again(kRequestSecret, kReplySecret);
    QVERIFY(again.start(earlier));
    QCOMPARE(again.port(), earlier);
    QCOMPARE(again.host(), QStringLiteral("127.0.0.1:%1").arg(earlier));

    StandInSite taken(kRequestSecret, kReplySecret);
    // The shared site has been listening since initTestCase(), so its port is certainly in use.
    // start() must still succeed, on some other port.
    QVERIFY(taken.start(m_site.port()));
    QVERIFY(taken.port() != 0);
    QVERIFY(taken.port() != m_site.port());
    QNetworkReply* reply = m_network.get(QNetworkRequest(
        QUrl(QStringLiteral("http://") + taken.host() + QStringLiteral("/fleetsim/?qqq=1&I=5"))));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    QVERIFY(reply->isFinished() || finished.wait(30000));
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    // The page names the address it was served from. Finding the new port in it shows that this
    // site answered and that its links follow the port it actually got, not the one it was asked
    // for.
    QVERIFY(QString::fromUtf8(reply->readAll()).contains(taken.host()));
    reply->deleteLater();
}

// Opens the simulator with the given query and returns once its script is there. The checks in
// here leave only this function when they fail, so callers must ask currentTestFailed() afterwards
// and return, or they would go on with a page that never loaded.
void TstStandInSite::loadSimulator(QWebEngineView& view, RecordingPage& page,
                                   const QString& query) {
    view.setPage(&page);
    QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
    page.load(
        QUrl(QStringLiteral("http://") + m_site.host() + QStringLiteral("/simoffline/") + query));
    QVERIFY(loaded.wait(60000));
    QCOMPARE(loaded.at(0).at(0).toBool(), true);
    // The end of loading alone is not relied on. The later scripts call showRez, so the page is
    // asked repeatedly until that function exists.
    QTRY_COMPARE_WITH_TIMEOUT(evaluate(page, QStringLiteral("typeof showRez")).toString(),
                              QStringLiteral("function"), 30000);
}

// Checks the complete battle address: its beginning, the keys and their order, and values from
// both the page's address and later typing. As qqq and sim come first, each field's key has an
// ampersand in front of it.
void TstStandInSite::submitSendsEveryKeyAfterAnAmpersand() {
    QWebEngineView view;
    RecordingPage page(&view);
    loadSimulator(view, page, QStringLiteral("?qqq=1&SH=3&GAL2=4"));
    if (QTest::currentTestFailed())
        return;

    // Covers two typed numbers and one text that is no number. A number field that a script sets
    // to abc becomes empty, and an empty field is sent as 0, as the last comparison expects.
    QCOMPARE(evaluate(page, QStringLiteral("document.getElementById('attack').value = '11';"
                                           "document.getElementById('P2').value = '7';"
                                           "document.getElementById('I').value = 'abc';"
                                           "document.getElementById('fight').click(); 1")),
             QVariant(1));
    // The click only starts the navigation, and the page learns of the request later through the
    // event loop, hence the wait.
    QTRY_COMPARE_WITH_TIMEOUT(page.requested.size(), 1, 30000);

    const QUrl sent(page.requested.at(0));
    QCOMPARE(sent.path(), QStringLiteral("/simoffline/"));
    QVERIFY2(sent.query().startsWith(QStringLiteral("qqq=1&sim=1&")), qPrintable(sent.query()));

    QStringList expectedKeys = {QStringLiteral("qqq"), QStringLiteral("sim")};
    for (const char* tech : {"attack", "br", "shield", "B", "A", "P"})
        expectedKeys << QString::fromLatin1(tech);
    // The attacker has fields for types 1 to 10 and 12 to 15, which makes 14 keys. The defender's
    // loop below has no such condition and takes the full range.
    for (int type = 1; type <= tavrel::kTypeCount; ++type)
        if (type != 11 && type < 16)
            expectedKeys << QString::fromLatin1(tavrel::unitCode[type]);
    for (const char* tech : {"attack", "br", "shield", "B", "A", "P"})
        expectedKeys << QString::fromLatin1(tech) + u'2';
    for (int type = 1; type <= tavrel::kTypeCount; ++type)
        expectedKeys << QString::fromLatin1(tavrel::unitCode[type]) + u'2';

    // The list keeps order and duplicates, which the hash would lose. The hash is only for looking
    // up single values afterwards.
    QStringList keys;
    QHash<QString, QString> values;
    for (const auto& [key, value] : QUrlQuery(sent).queryItems()) {
        keys << key;
        values.insert(key, value);
    }
    QCOMPARE(keys, expectedKeys);
    QCOMPARE(values.value(QStringLiteral("SH")), QStringLiteral("3"));
    QCOMPARE(values.value(QStringLiteral("GAL2")), QStringLiteral("4"));
    QCOMPARE(values.value(QStringLiteral("attack")), QStringLiteral("11"));
    QCOMPARE(values.value(QStringLiteral("P2")), QStringLiteral("7"));
    QCOMPARE(values.value(QStringLiteral("I")), QStringLiteral("0"));
}

// An empty script column means that the player types nothing, so the values must survive the way
// from the address through the fields and out again. The row "empty field" shows that an emptied
// field counts as 0 even where the address gave 5.
void TstStandInSite::submitSendsWhatTheFieldsHold_data() {
    QTest::addColumn<QString>("query");   // the page's own address
    QTest::addColumn<QString>("script");  // what the player then types
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("sent");
    // A battle link opens with its set-up, negative values included, and must be fought as is.
    QTest::newRow("negative level from the link") << "?qqq=1&br2=-3&SH=5"
                                                  << ""
                                                  << "br2"
                                                  << "-3";
    QTest::newRow("negative count from the link") << "?qqq=1&KLS=-2"
                                                  << ""
                                                  << "KLS"
                                                  << "-2";
    QTest::newRow("negative count typed") << "?qqq=1"
                                          << "document.getElementById('SH2').value='-4';"
                                          << "SH2"
                                          << "-4";
    QTest::newRow("empty field") << "?qqq=1&TR=5"
                                 << "document.getElementById('TR').value='';"
                                 << "TR"
                                 << "0";
}

void TstStandInSite::submitSendsWhatTheFieldsHold() {
    QFETCH(QString, query);
    QFETCH(QString, script);
    QFETCH(QString, key);
    QFETCH(QString, sent);
    QWebEngineView view;
    RecordingPage page(&view);
    loadSimulator(view, page, query);
    if (QTest::currentTestFailed())
        return;

    // Typing and clicking go in one script, so the column's text must end with a semicolon where
    // it is not empty.
    QCOMPARE(evaluate(page, script + QStringLiteral("document.getElementById('fight').click(); 1")),
             QVariant(1));
    QTRY_COMPARE_WITH_TIMEOUT(page.requested.size(), 1, 30000);
    QCOMPARE(QUrlQuery(QUrl(page.requested.at(0))).queryItemValue(key), sent);
}

// None of these entries is a whole number in plain digits. 1e3 is refused although it equals 1000,
// and 2.5 is refused instead of being cut to 2.
void TstStandInSite::submitWaitsForWholeNumbers_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("byKeyboard");  // typed key by key; else set by a script
    QTest::newRow("fraction") << "TR"
                              << "2.5" << false;
    QTest::newRow("exponent") << "I2"
                              << "1e3" << false;
    QTest::newRow("negative fraction level") << "attack"
                                             << "-2.5" << false;
    // The browser cannot read these as numbers at all: the field's value is empty then.
    QTest::newRow("unfinished exponent typed") << "SH"
                                               << "1e" << true;
    QTest::newRow("lone minus typed") << "KLS2"
                                      << "-" << true;
}

// A field that does not hold a whole number is marked and the battle waits: it would be fought as
// 0 while the field shows something else. Mended, the field loses its mark and the battle goes.
void TstStandInSite::submitWaitsForWholeNumbers() {
    QFETCH(QString, key);
    QFETCH(QString, typed);
    QFETCH(bool, byKeyboard);
    QWebEngineView view;
    RecordingPage page(&view);
    // The window has to be visible here, because the keyboard rows send real key presses to it.
    loadSimulatorShown(view, page, kDefaultBrowserSize);
    if (QTest::currentTestFailed())
        return;
    const QString field = QStringLiteral("document.getElementById('%1')").arg(key);
    // These entries can only be made by keyboard. A script that sets a number field to 1e just
    // empties it, without the bad input state, and an empty field is allowed and sent as 0.
    if (byKeyboard) {
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        QCOMPARE(evaluate(page, field + QStringLiteral(".focus(); ") + field +
                                    QStringLiteral(".value = ''; document.activeElement.id")),
                 QVariant(key));
        // Key presses go to the focus proxy, the inner widget that takes input for the view, and
        // not to the view itself.
        QTest::keyClicks(view.focusProxy(), typed);
        // The page handles the keys some time after they are sent. Clicking before the browser has
        // seen the bad input would test an empty or half-typed field.
        QTRY_COMPARE_WITH_TIMEOUT(
            evaluate(page, field + QStringLiteral(".validity.badInput")).toBool(), true, 30000);
    } else {
        // Reading the value back proves that the browser kept the entry as typed. Had it emptied
        // the field, the battle would rightly go out and the test would be about something else.
        QCOMPARE(evaluate(page, field + QStringLiteral(".value = '%1'; ").arg(typed) + field +
                                    QStringLiteral(".value")),
                 QVariant(typed));
    }

    const QString fight = QStringLiteral("document.getElementById('fight').click(); 1");
    QCOMPARE(evaluate(page, fight), QVariant(1));
    QCOMPARE(evaluate(page, field + QStringLiteral(".classList.contains('bad')")), QVariant(true));
    QCOMPARE(evaluate(page, QStringLiteral("document.getElementById('invalid').hidden")),
             QVariant(false));
    // The player is taken to the field to mend, and the next check makes sure that no other field
    // was marked along with it.
    QCOMPARE(evaluate(page, QStringLiteral("document.activeElement.id")), QVariant(key));
    QCOMPARE(evaluate(page, QStringLiteral("document.querySelectorAll('input.bad').length")),
             QVariant(1));

    // Mended: the mark goes as the player types, and the next click sends the battle. Had the
    // first click gone out, it would be the first request recorded.
    QCOMPARE(evaluate(page, field + QStringLiteral(".value = '7'; ") + field +
                                QStringLiteral(".dispatchEvent(new Event('input', {bubbles: "
                                               "true})); ") +
                                field + QStringLiteral(".classList.contains('bad')")),
             QVariant(false));
    QCOMPARE(evaluate(page, QStringLiteral("document.getElementById('invalid').hidden")),
             QVariant(true));
    QCOMPARE(evaluate(page, fight), QVariant(1));
    QTRY_COMPARE_WITH_TIMEOUT(page.requested.size(), 1, 30000);
    QCOMPARE(QUrlQuery(QUrl(page.requested.at(0))).queryItemValue(key), QStringLiteral("7"));
}

// Runs the statements one by one under a guard, where the other tests run them as one batch, so
// that the first error is reported as text. Each value written is different within its group,
// which would show up a value landing in a neighbouring cell.
void TstStandInSite::acceptsTheProgramsStatements() {
    QWebEngineView view;
    RecordingPage page(&view);
    loadSimulator(view, page, QStringLiteral("?SH=5&KLS2=2"));
    if (QTest::currentTestFailed())
        return;

    // The statements the program runs after a battle, each guarded as the program guards them.
    const QStringList ids = {u"steps"_s,       u"win"_s,        u"loos"_s,       u"draw"_s,
                             u"scrap_t"_s,     u"scrap_k"_s,    u"scrap_koll"_s, u"att_lose_t"_s,
                             u"att_lose_k"_s,  u"def_lose_t"_s, u"def_lose_k"_s, u"att_lose_all"_s,
                             u"def_lose_all"_s};
    // The first caught error is kept in failed, and the statements after it are skipped. The
    // script returns that text, so an empty answer means that each statement ran without throwing.
    QString batch = QStringLiteral("(function(){var failed='';");
    const auto guarded = [&](const QString& statement) {
        batch += QStringLiteral("if(!failed){try{%1}catch(e){failed=String(e);}}").arg(statement);
    };
    // Figures run from 100 for steps to 112 for def_lose_all. They stay below 1000 so that the
    // grouping in thousands does not change them.
    for (qsizetype i = 0; i < ids.size(); ++i)
        guarded(QStringLiteral("document.getElementById(\"%1\").innerHTML=\"%2\";")
                    .arg(ids[i])
                    .arg(100 + i));
    // The attacker's survivors equal the type number and the defender's are 100 more. KLS is type
    // 13 and BK is type 23, hence the 113 and 123 expected below, while SH, type 1, shows 1.
    for (int type = 1; type <= tavrel::kTypeCount; ++type) {
        const QString code = QString::fromLatin1(tavrel::unitCode[type]);
        guarded(QStringLiteral("showRez(\"%1\",%2);").arg(code).arg(type));
        guarded(QStringLiteral("showRez(\"%1\",%2);").arg(code + u'2').arg(type + 100));
    }
    batch += QStringLiteral("return failed;})()");
    QCOMPARE(evaluate(page, batch).toString(), QString());

    const auto text = [&](const QString& id) {
        return evaluate(page, QStringLiteral("document.getElementById('%1').textContent").arg(id))
            .toString();
    };
    for (qsizetype i = 0; i < ids.size(); ++i)
        QCOMPARE(text(ids[i]), QString::number(100 + i));
    QCOMPARE(text(QStringLiteral("rez_SH")), QStringLiteral("1"));
    QCOMPARE(text(QStringLiteral("rez_KLS2")), QStringLiteral("113"));
    QCOMPARE(text(QStringLiteral("rez_BK2")), QStringLiteral("123"));
    // The attacker's column has no drones: its report goes nowhere and breaks nothing.
    QCOMPARE(evaluate(page, QStringLiteral("document.getElementById('rez_ED') === null")),
             QVariant(true));
    // A side that lost units is marked; one that kept them all is not.
    QCOMPARE(
        evaluate(page, QStringLiteral("document.getElementById('rez_SH').className")).toString(),
        QStringLiteral("rez lost"));
    // The address gave KLS2=2, so 2 survivors are no loss and the plain class is expected. SH had
    // 5 in the address and 1 after the battle, which made it a loss above.
    QCOMPARE(evaluate(page, QStringLiteral("showRez('KLS2', 2);"
                                           "document.getElementById('rez_KLS2').className"))
                 .toString(),
             QStringLiteral("rez"));
}

// For tests that depend on layout, colour or keyboard. The size is set before the view is shown
// and the page loaded, so the page is laid out at that size from the start.
void TstStandInSite::loadSimulatorShown(QWebEngineView& view, RecordingPage& page, QSize size) {
    view.resize(size);
    view.show();
    loadSimulator(view, page, QStringLiteral("?qqq=1&SH=5&KLS2=2"));
}

// The expected texts are written with ordinary blanks for legibility, and the test converts them
// before comparing. The rows cover both sides of the first group (999 and 1000), a number above
// 2^32, a sign, a decimal comma whose fraction stays ungrouped, and text that must be left alone.
void TstStandInSite::groupsFiguresInThousands_data() {
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("shown");
    const auto figure = [](const char* id, const char* value) {
        return QStringLiteral("document.getElementById(\"%1\").innerHTML=\"%2\";")
            .arg(QLatin1String(id), QLatin1String(value));
    };
    QTest::newRow("losses") << figure("att_lose_all", "24000000") << "att_lose_all"
                            << "24 000 000";
    QTest::newRow("beyond 32 bits") << figure("att_lose_t", "5000000000") << "att_lose_t"
                                    << "5 000 000 000";
    QTest::newRow("four digits") << figure("scrap_t", "1000") << "scrap_t"
                                 << "1 000";
    QTest::newRow("three digits") << figure("scrap_k", "999") << "scrap_k"
                                  << "999";
    QTest::newRow("zero") << figure("win", "0") << "win"
                          << "0";
    QTest::newRow("negative") << figure("def_lose_t", "-1234567") << "def_lose_t"
                              << "-1 234 567";
    QTest::newRow("fraction") << figure("steps", "12345,25") << "steps"
                              << "12 345,25";
    QTest::newRow("not a number") << figure("draw", "n/a") << "draw"
                                  << "n/a";
    QTest::newRow("survivors") << "showRez(\"KLS2\",24000000);"
                               << "rez_KLS2"
                               << "24 000 000";
    QTest::newRow("few survivors") << "showRez(\"SH\",5);"
                                   << "rez_SH"
                                   << "5";
}

void TstStandInSite::groupsFiguresInThousands() {
    QFETCH(QString, statement);
    QFETCH(QString, id);
    QFETCH(QString, shown);
    QWebEngineView view;
    RecordingPage page(&view);
    loadSimulator(view, page, QStringLiteral("?SH=5&KLS2=2"));
    if (QTest::currentTestFailed())
        return;
    // The statement writes bare digits, as the program does, and the grouping is the page's work.
    // The text is read by a second script, after the one that wrote it has ended.
    QCOMPARE(evaluate(page, statement + QStringLiteral("1")), QVariant(1));
    // The groups joined by no-break spaces, so that no figure breaks across lines.
    QCOMPARE(evaluate(page, QStringLiteral("document.getElementById('%1').textContent").arg(id))
                 .toString(),
             fixtures::grouped(shown));
}

// Four ways to make the shown results outdated. In the first row the script only sets the focus
// and the key press does the editing; in the others the script does it all. Only the submitted
// battle sends a request.
void TstStandInSite::staleResults_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("typeKey");  // then a real key press in the focused field
    QTest::addColumn<int>("requests");  // battle requests the page sent
    QTest::newRow("typing a count") << "document.getElementById('SH').focus(); 1" << true << 0;
    QTest::newRow("editing a level") << "var e = document.getElementById('attack2'); e.value = '9';"
                                        "e.dispatchEvent(new Event('input', {bubbles: true})); 1"
                                     << false << 0;
    QTest::newRow("a changed field") << "var e = document.getElementById('BK2'); e.value = '1';"
                                        "e.dispatchEvent(new Event('change', {bubbles: true})); 1"
                                     << false << 0;
    // The request is turned down here, as the program turns down a battle it cannot fight.
    QTest::newRow("a battle submitted")
        << "document.getElementById('fight').click(); 1" << false << 1;
}

// Goes through a full round: fresh results, an edit or a new battle that outdates them, and the
// next results, which make them fresh again.
void TstStandInSite::staleResults() {
    QFETCH(QString, script);
    QFETCH(bool, typeKey);
    QFETCH(int, requests);
    QWebEngineView view;
    RecordingPage page(&view);
    loadSimulatorShown(view, page, kDefaultBrowserSize);
    if (QTest::currentTestFailed())
        return;
    const QString cells = QString::fromLatin1(kResultCells);
    const auto staleCount = [&] {
        return evaluate(page, cells + QStringLiteral(".filter(c => c.classList.contains('stale'))"
                                                     ".length"))
            .toInt();
    };
    // Asks for the computed style, which is what the player sees, and not merely for an attribute
    // of the note.
    const auto noteShown = [&] {
        return evaluate(page, QStringLiteral("getComputedStyle(document.getElementById('stale'))"
                                             ".display !== 'none'"))
            .toBool();
    };
    const QString colour =
        QStringLiteral("getComputedStyle(document.getElementById('def_lose_all')).color");
    const int cellCount = evaluate(page, cells + QStringLiteral(".length")).toInt();
    // More than the 13 figures must be found, so that the comparison below cannot pass with the
    // survivor cells left out.
    QVERIFY(cellCount > 13);

    QCOMPARE(evaluate(page, smallBattle()), QVariant(1));
    QCOMPARE(staleCount(), 0);
    QVERIFY(!noteShown());
    // The colour is remembered instead of being written here, so the style sheet can change it
    // freely. The test only needs stale to differ from fresh, and fresh to return at the end.
    const QString freshColour = evaluate(page, colour).toString();

    QCOMPARE(evaluate(page, script), QVariant(1));
    if (typeKey)
        QTest::keyClick(view.focusProxy(), Qt::Key_7);
    // All result cells go stale together, survivors included, because one changed field outdates
    // the whole battle.
    QTRY_COMPARE_WITH_TIMEOUT(staleCount(), cellCount, 30000);
    QVERIFY(noteShown());
    QCOMPARE(
        evaluate(page, QStringLiteral("document.getElementById('stale').textContent")).toString(),
        QStringLiteral("устарело"));
    // Still there to compare with, but greyed.
    QCOMPARE(evaluate(page, QStringLiteral("document.getElementById('def_lose_all').textContent"))
                 .toString(),
             fixtures::grouped(QStringLiteral("40 000")));
    QVERIFY(evaluate(page, colour).toString() != freshColour);
    QTRY_COMPARE_WITH_TIMEOUT(page.requested.size(), requests, 30000);
    // The field held 5 from the address and now holds 7, not 57 or 75: the key typed after
    // focusing replaces the old count.
    if (typeKey)
        QCOMPARE(evaluate(page, QStringLiteral("document.getElementById('SH').value")).toString(),
                 QStringLiteral("7"));

    // The program's statements for the next battle show the results again.
    QCOMPARE(evaluate(page, smallBattle()), QVariant(1));
    QCOMPARE(staleCount(), 0);
    QVERIFY(!noteShown());
    QCOMPARE(evaluate(page, colour).toString(), freshColour);
}

// Clearing is tried on results that are already stale, so it has to remove the marks of staleness
// and loss as well as the figures.
void TstStandInSite::clearEmptiesTheResults() {
    QWebEngineView view;
    RecordingPage page(&view);
    loadSimulator(view, page, QStringLiteral("?SH=5&KLS2=2"));
    if (QTest::currentTestFailed())
        return;
    const QString cells = QString::fromLatin1(kResultCells);
    QCOMPARE(evaluate(page, smallBattle()), QVariant(1));
    // Stale ones as well as fresh ones go.
    QCOMPARE(evaluate(page, QStringLiteral("var e = document.getElementById('SH');"
                                           "e.value = '6';"
                                           "e.dispatchEvent(new Event('input', {bubbles: true}));"
                                           "document.getElementById('clear').click(); 1")),
             QVariant(1));
    QCOMPARE(evaluate(page, cells + QStringLiteral(".filter(c => c.textContent !== '—').length"))
                 .toInt(),
             0);
    // A survivor cell goes back to its plain class rez and a figure cell to no class at all. With
    // SH=5 and 4 survivors the battle had marked a loss, so this also catches a mark left behind.
    QCOMPARE(evaluate(page, cells + QStringLiteral(".filter(c => c.className !== 'rez' && "
                                                   "c.className !== '').length"))
                 .toInt(),
             0);
    QCOMPARE(evaluate(page, QStringLiteral("document.getElementById('stale').hidden")),
             QVariant(true));
    QCOMPARE(evaluate(page, QStringLiteral("Array.from(document.querySelectorAll("
                                           "'input[data-key]')).every(i => i.value === '0')")),
             QVariant(true));
    // With nothing left on the panel, an edit has nothing to mark.
    QCOMPARE(evaluate(page, QStringLiteral("var e = document.getElementById('SH');"
                                           "e.value = '2';"
                                           "e.dispatchEvent(new Event('input', {bubbles: true}));"
                                           "document.getElementById('stale').hidden")),
             QVariant(true));
}

// The default browser area is 1060 by 686 pixels, 718 less the 32 of the page strip. With the
// largest battle shown, the page must fit into it without scrolling.
void TstStandInSite::fitsTheDefaultWindow() {
    QWebEngineView view;
    RecordingPage page(&view);
    loadSimulatorShown(view, page, kDefaultBrowserSize);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(evaluate(page, largestBattle()), QVariant(1));
    const QString fits = QStringLiteral(
        "var d = document.documentElement;"
        "[d.scrollWidth, d.clientWidth, d.scrollHeight, d.clientHeight].join(' ')");
    const QStringList sizes = evaluate(page, fits).toString().split(u' ');
    QCOMPARE(sizes.size(), 4);
    // A client width equal to the view's shows that no scroll bar takes room and that the page is
    // not scaled.
    QCOMPARE(sizes[1].toInt(), kDefaultBrowserSize.width());
    QVERIFY2(sizes[0].toInt() <= sizes[1].toInt(), qPrintable(sizes.join(u' ')));
    // The scroll height is never less than the client height, so passing here means that the two
    // are equal and nothing is left to scroll to.
    QVERIFY2(sizes[2].toInt() <= sizes[3].toInt(), qPrintable(sizes.join(u' ')));
    // The three columns side by side.
    QCOMPARE(evaluate(page, QStringLiteral("var a = document.querySelector('.attacker')"
                                           ".getBoundingClientRect().top;"
                                           "['.defender', '.results'].every(s => document"
                                           ".querySelector(s).getBoundingClientRect().top === a)")),
             QVariant(true));
}

void TstStandInSite::columnsHoldTheLargestFigures_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("default window") << kDefaultBrowserSize;
    QTest::newRow("800 wide") << QSize(800, 718);
}

// Measures the panels, the buttons and some cells before and after the largest battle. Since the
// cells first hold only a dash, any column that takes its width from its content would shift here.
void TstStandInSite::columnsHoldTheLargestFigures() {
    QFETCH(QSize, size);
    QWebEngineView view;
    RecordingPage page(&view);
    loadSimulatorShown(view, page, size);
    if (QTest::currentTestFailed())
        return;
    // The boxes are turned into one string, so a single comparison covers the position and size of
    // all nine elements, and a failure prints the numbers of both states.
    const QString boxes = QStringLiteral(
        "JSON.stringify(['.attacker', '.defender', '.results', '#fight', '#clear', "
        "'#att_lose_all', '#rez_SH', '#rez_KLS2', '#rez_BK2']"
        ".map(s => { var r = document.querySelector(s).getBoundingClientRect();"
        " return [r.left, r.top, r.width, r.height]; }))");
    const QString before = evaluate(page, boxes).toString();
    QCOMPARE(evaluate(page, largestBattle()), QVariant(1));
    QCOMPARE(evaluate(page, QStringLiteral("document.getElementById('att_lose_all').textContent"))
                 .toString(),
             fixtures::grouped(QStringLiteral("450 000 000 000 000")));
    // Nothing moved or grew: no column, no button, no row.
    QCOMPARE(evaluate(page, boxes).toString(), before);
    // Every figure inside its cell, every cell inside its panel.
    const QString spilled = QStringLiteral(
        "Array.from(document.querySelectorAll('.results td[id], td.rez')).filter(c => {"
        " var p = c.closest('section').getBoundingClientRect();"
        " var r = c.getBoundingClientRect();"
        " return c.scrollWidth > c.clientWidth || r.left < p.left || r.right > p.right; })"
        ".map(c => c.id).join(' ')");
    // The script lists the ids of the cells whose text overflows or which reach beyond their
    // panel, so a failure names them. No ids are expected.
    QCOMPARE(evaluate(page, spilled).toString(), QString());
    QVERIFY(evaluate(page, QStringLiteral("document.documentElement.scrollWidth <= "
                                          "document.documentElement.clientWidth"))
                .toBool());
}

void TstStandInSite::resultsStayBesideTheFleets_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("default window") << kDefaultBrowserSize;
    // Beside the statistics in a 1366-pixel window that the player made narrower, down to the
    // page's least width in the program; on a laptop's screen height.
    QTest::newRow("930 wide") << QSize(930, 640);
    QTest::newRow("800 wide") << QSize(800, 640);
    QTest::newRow("the page's least width") << QSize(724, 560);
}

// However narrow the page, the results and «Рассчитать бой» stay beside the fleets and in sight,
// also with the page scrolled to the end of the defender's fleet.
void TstStandInSite::resultsStayBesideTheFleets() {
    QFETCH(QSize, size);
    QWebEngineView view;
    RecordingPage page(&view);
    loadSimulatorShown(view, page, size);
    if (QTest::currentTestFailed())
        return;
    // Gives seven answers: the results lie to the right of both fleets, the results panel and the
    // button each lie between the top and the bottom of the view, the results end within its
    // width, and the page does not scroll sideways.
    const QString inSight = QStringLiteral(
        "(function () {"
        " var box = s => document.querySelector(s).getBoundingClientRect();"
        " var r = box('.results'), f = box('#fight');"
        " var sides = Math.max(box('.attacker').right, box('.defender').right);"
        " var d = document.documentElement;"
        " return [r.left >= sides, r.top >= 0, r.bottom <= d.clientHeight, f.top >= 0,"
        "         f.bottom <= d.clientHeight, r.right <= d.clientWidth,"
        "         d.scrollWidth <= d.clientWidth].join(' '); })()");
    const QString allTrue = QStringLiteral("true true true true true true true");
    QCOMPARE(evaluate(page, inSight).toString(), allTrue);
    // Scrolls until the defender's BK2 field is at the bottom edge. The comparison after it only
    // gives the script a true value to return, since scrollIntoView itself returns nothing.
    QVERIFY(evaluate(page, QStringLiteral("document.getElementById('BK2')"
                                          ".scrollIntoView(false); window.scrollY >= 0"))
                .toBool());
    // Repeated until it holds, because the panels may settle only after the scrolling has been
    // carried out.
    QTRY_COMPARE(evaluate(page, inSight).toString(), allTrue);
}

int main(int argc, char** argv) {
    // The browser's sandbox cannot start as root; players are never root, test machines are.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Qt wants this attribute set before the application object exists, so the line cannot move
    // below the next one.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // Created after the application and so destroyed before it, since its network manager and site
    // need a living application.
    TstStandInSite test;
    // The number of failed tests becomes the exit code, so 0 means that the run passed.
    return QTest::qExec(&test, argc, argv);
}

#include "standinsite_test.moc"
