/*
 * Tests a StandInSite by talking to it over HTTP, along two paths. get() fetches a page and
 * inputValues() picks form fields out of its HTML, which suits the checksum handshake, the version
 * fields and the set-up taken from the address. loadSimulator() opens the page in a browser view,
 * where evaluate() fills fields, presses the button and reads results, while RecordingPage catches
 * the address the page tries to go to. One started site is shared between tests, so initTestCase()
 * has to come first and cleanup() puts back the settings a test may have changed.
 */
#include "engine/catalogue.h"
#include "site/standinsite.h"
#include "tavrel/version.h"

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

namespace {

// Secrets of the tests only; the digests below were worked out independently of Qt.
const QByteArray kRequestSecret = "Req9Sec42";
const QByteArray kReplySecret = "Rep!y#10ch";
// MD5 of "Req9Sec42" "5" "12345678" and of "Rep!y#10ch" "5" "12345678".
const QString kRequestChecksum = QStringLiteral("97F5182C36F1675BF6DBF865377057A5");
// Both digests hold only for version 5 and random 12345678, so a query that uses them must carry
// exactly those two values. Their upper case matters too, as the tests compare them letter for
// letter.
const QString kReplyChecksum = QStringLiteral("A9ABDF0888669EE1BC9610F96B01669F");
// Stands for "a well-formed checksum other than the right one" in the tables.
const QString kSomeWrong = QStringLiteral("<wrong>");

// A status of 0 means that no HTTP answer came, so comparing the status with 200 also catches a
// timeout or a failed connection.
struct Fetched {
    int status = 0;
    QString body;
};

// Records the battle requests the page sends and refuses them, so the page stays as it is.
class RecordingPage : public QWebEnginePage {
  public:
    using QWebEnginePage::QWebEnginePage;
    // Addresses of the refused requests in the order they came. Tests wait for the first entry and
    // then take it apart.
    QStringList requested;

  protected:
    // The sim key tells a battle request from an ordinary load: "?qqq=1&SH=3" passes and the page
    // opens, while "?qqq=1&sim=1&..." in the main frame is noted and cancelled. Without the
    // refusal the page would be replaced while a test still works with it.
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        if (!isMainFrame || !QUrlQuery(url).hasQueryItem(QStringLiteral("sim")))
            return true;
        requested << url.toString(QUrl::FullyEncoded);
        return false;
    }
};

// Returns the value of each input with this name in page order, repeats included. The pattern
// needs name before value within one tag, both in double quotes, and the text is returned as
// written, with entities left undecoded. A field with an empty value gives a list of one empty
// string, a field that is not there gives an empty list, and the tests rely on that difference.
QStringList inputValues(const QString& html, const QString& name) {
    const QRegularExpression input(
        QStringLiteral("<input[^>]*\\bname=\"%1\"[^>]*\\bvalue=\"([^\"]*)\"")
            .arg(QRegularExpression::escape(name)));
    QStringList values;
    for (const auto& match : input.globalMatch(html))
        values << match.captured(1);
    return values;
}

// Runs the script in the page and waits for its value. runJavaScript() answers through a callback
// later, so the event loop has to turn until then. The separate flag is needed because a script
// without a result also answers, with an invalid value. On timeout the marker text comes back,
// which makes the caller's comparison fail.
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

}  // namespace

class TstStandInSite : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    // Qt Test calls this after each test function and after each row of a table, also when that
    // row failed, so no setting leaks into the next one.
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

    void submitSendsEveryKeyAfterAnAmpersand();
    void submitSendsWhatTheFieldsHold_data();
    void submitSendsWhatTheFieldsHold();
    void acceptsTheProgramsStatements();

  private:
    Fetched get(const QString& pathAndQuery);
    void loadSimulator(QWebEngineView& view, RecordingPage& page, const QString& query);

    // The reply checksum mode and the current version set on this object last from one request to
    // the next until they are set again.
    StandInSite m_site{kRequestSecret, kReplySecret};
    QNetworkAccessManager m_network;
};

void TstStandInSite::initTestCase() {
    // If this check fails, Qt Test runs none of the test functions, so they can take a running
    // site for granted.
    QVERIFY(m_site.start());
}

void TstStandInSite::cleanup() {
    m_site.setReplyChecksum(StandInSite::ReplyChecksum::Correct);
    m_site.setCurrentVersion(QStringLiteral("5"));
}

// Fetches a path from m_site and waits up to 30 seconds for the complete answer. It reports
// trouble only through the returned status, so callers check that before they look at the body.
Fetched TstStandInSite::get(const QString& pathAndQuery) {
    QNetworkReply* reply = m_network.get(
        QNetworkRequest(QUrl(QStringLiteral("http://") + m_site.host() + pathAndQuery)));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // The spy sees only signals sent after it was made. A reply that had already finished would
    // never trigger it, hence the question to the reply first.
    if (!reply->isFinished() && !finished.wait(30000))
        return {};
    Fetched result{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                   QString::fromUtf8(reply->readAll())};
    reply->deleteLater();
    return result;
}

void TstStandInSite::replyChecksum_data() {
    using Mode = StandInSite::ReplyChecksum;
    QTest::addColumn<Mode>("mode");
    // The expected checksum2 fields of the page in page order: one as a rule, two for the
    // duplicate modes and none for Missing. The order tells the two duplicate modes apart.
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("correct") << Mode::Correct << QStringList{kReplyChecksum};
    QTest::newRow("wrong") << Mode::Wrong << QStringList{kSomeWrong};
    QTest::newRow("lower case") << Mode::LowerCase << QStringList{kReplyChecksum.toLower()};
    QTest::newRow("leading blank") << Mode::LeadingBlank << QStringList{' ' + kReplyChecksum};
    QTest::newRow("trailing blank") << Mode::TrailingBlank << QStringList{kReplyChecksum + ' '};
    QTest::newRow("two, the later right")
        << Mode::DuplicateLastGood << QStringList{kSomeWrong, kReplyChecksum};
    QTest::newRow("two, the later wrong")
        << Mode::DuplicateLastBad << QStringList{kReplyChecksum, kSomeWrong};
    QTest::newRow("missing") << Mode::Missing << QStringList{};
}

void TstStandInSite::replyChecksum() {
    QFETCH(StandInSite::ReplyChecksum, mode);
    QFETCH(QStringList, expected);
    m_site.setReplyChecksum(mode);
    // The spy has to exist before the request goes out, or the signal would be missed. Its second
    // argument tells whether the site accepted the request's checksum.
    QSignalSpy served(&m_site, &StandInSite::simOfflineServed);

    // The extra qqq key in front and the ampersand at the end must not disturb the handshake: the
    // request still has to count as verified.
    const Fetched page =
        get(QStringLiteral("/simoffline/?qqq=1&version=5&random=12345678&checksum=") +
            kRequestChecksum + '&');
    QCOMPARE(page.status, 200);
    QCOMPARE(served.count(), 1);
    QCOMPARE(served.at(0).at(1).toBool(), true);

    const QStringList values = inputValues(page.body, QStringLiteral("checksum2"));
    // Comparing the sizes first keeps expected[i] in range below, since a failed comparison leaves
    // the function.
    QCOMPARE(values.size(), expected.size());
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (expected[i] != kSomeWrong) {
            QCOMPARE(values[i], expected[i]);
            continue;
        }
        // A wrong checksum still has to look like a real one, 32 upper-case hexadecimal digits, so
        // that only its value can give it away and not its shape.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(values[i]).hasMatch());
        QVERIFY(values[i] != kReplyChecksum);
    }
}

// Each row breaks the handshake in one way: nothing sent, the right digits in the wrong case, a
// checksum made for 12345678 sent with 12345679, the digest of the other direction, and an empty
// value.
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
    // The field has to be present once with an empty value. This differs from the Missing mode,
    // where the list itself is empty.
    QCOMPARE(inputValues(page.body, QStringLiteral("checksum2")), QStringList{QString()});
    QCOMPARE(served.count(), 1);
    QCOMPARE(served.at(0).at(1).toBool(), false);
    // The page stays usable by hand: the set-up is still there.
    QVERIFY(page.body.contains(QStringLiteral("id=\"rez_BK2\"")));
}

void TstStandInSite::versionAndUpdateAddress() {
    // The same request is sent before and after the version changes, so a difference in the answer
    // can come only from setCurrentVersion(), which must work on a site that is already running.
    const QString handshake =
        QStringLiteral("/simoffline/?version=5&random=12345678&checksum=") + kRequestChecksum;
    Fetched page = get(handshake);
    QCOMPARE(inputValues(page.body, QStringLiteral("currentversion")),
             QStringList{QStringLiteral("5")});
    QCOMPARE(inputValues(page.body, QStringLiteral("urltoupdate")),
             QStringList{m_site.host() + QStringLiteral("/update/")});
    QCOMPARE(get(QStringLiteral("/update/")).status, 200);

    // The version is free text: the blank and the word after the number must arrive whole.
    m_site.setCurrentVersion(QStringLiteral("6 beta"));
    page = get(handshake);
    QCOMPARE(inputValues(page.body, QStringLiteral("currentversion")),
             QStringList{QStringLiteral("6 beta")});
    // Hidden fields come before the set-up, in the first form of the page.
    const qsizetype form = page.body.indexOf(QStringLiteral("<form"));
    QVERIFY(form >= 0);
    // Searching again from just past the first form shows that the page has no second one.
    QVERIFY(page.body.indexOf(QStringLiteral("<form"), form + 1) < 0);
    QVERIFY(page.body.indexOf(QStringLiteral("name=\"checksum2\"")) > form);
    QVERIFY(page.body.indexOf(QStringLiteral("name=\"urltoupdate\"")) <
            page.body.indexOf(QStringLiteral("name=\"attack\"")));
}

void TstStandInSite::freshSiteReportsTheProgramsVersion() {
    // Nobody has set this one's version: start-up against it must not ask for an update.
    StandInSite fresh{kRequestSecret, kReplySecret};
    QVERIFY(fresh.start());
    // get() always asks m_site, so this request is written out for the other host. m_site would
    // not do here, because cleanup() sets its version explicitly and so hides the value a new site
    // starts with.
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

void TstStandInSite::fillsSetUpFromItsAddress() {
    // The handshake in this address does not verify, with random=1 and checksum=X, yet the set-up
    // must be filled in all the same. SH comes three times, as 4, 7 under "sh" and 9, so 9 is
    // expected.
    const Fetched page = get(
        QStringLiteral("/simoffline/?SH=4&qqq=1&version=5&random=1&checksum=X&attack=12&sh=7&SH=9&"
                       "KLS=3&ED=5&RB=6&RB2=abc&LP2=$10&B2=2&br2=-3"));
    QCOMPARE(page.status, 200);
    // The closing quote is part of the pattern, so asking for "SH" does not also find "SH2".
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
    // A leading dollar sign marks a hexadecimal number, so $10 becomes 16. TR below is not in the
    // address at all and gets 0.
    QCOMPARE(value("LP2"), QStringList{QStringLiteral("16")});
    QCOMPARE(value("TR"), QStringList{QStringLiteral("0")});
    // The attacker has no energy drones, defences or domes.
    QCOMPARE(value("ED"), QStringList{});
    // The address did give ED=5 and RB=6, but the attacker's side must have no field for them, not
    // even one holding 0. ED2, on the other side, exists without being given.
    QCOMPARE(value("RB"), QStringList{});
    QCOMPARE(value("MK"), QStringList{});
    QCOMPARE(value("ED2"), QStringList{QStringLiteral("0")});
    // Display names where the catalogue has them, codes otherwise.
    QVERIFY(page.body.contains(
        QStringLiteral("<label for=\"KLS\">Колосс</label> <span class=\"code\">KLS</span>")));
    QVERIFY(page.body.contains(QStringLiteral("<th><label for=\"ARM2\">ARM</label></th>")));
}

void TstStandInSite::otherPages_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("mustContain");
    QTest::newRow("newspaper") << QStringLiteral("/") << QStringLiteral("В Галактике");
    QTest::newRow("game") << QStringLiteral("/galaxy/galaxy.php?gameid=3")
                          << QStringLiteral("<span id=\"gameid\">3</span>");
    // %3Cb%3E arrives as "<b>" and has to be shown as text. Put into the page unescaped, it would
    // become a tag.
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
    // On failure the start of the page is printed, which shows what was served instead.
    QVERIFY2(page.body.contains(mustContain), qPrintable(page.body.left(400)));
}

// Opens the simulator with this query and returns once its script can be used. A failed check here
// leaves only this function, so every caller has to ask QTest::currentTestFailed() before going
// on.
void TstStandInSite::loadSimulator(QWebEngineView& view, RecordingPage& page,
                                   const QString& query) {
    view.setPage(&page);
    QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
    page.load(
        QUrl(QStringLiteral("http://") + m_site.host() + QStringLiteral("/simoffline/") + query));
    QVERIFY(loaded.wait(60000));
    QCOMPARE(loaded.at(0).at(0).toBool(), true);
    // Asks again until showRez is a function, so that no test calls into the page before its
    // script has run.
    QTRY_COMPARE_WITH_TIMEOUT(evaluate(page, QStringLiteral("typeof showRez")).toString(),
                              QStringLiteral("function"), 30000);
}

void TstStandInSite::submitSendsEveryKeyAfterAnAmpersand() {
    QWebEngineView view;
    // The view is the page's parent, so the page must be declared after it: it is then destroyed
    // first and leaves its parent, instead of being deleted by it.
    RecordingPage page(&view);
    loadSimulator(view, page, QStringLiteral("?qqq=1&SH=3&GAL2=4"));
    if (QTest::currentTestFailed())
        return;

    // The 1 at the end is the script's value. It comes back only if no earlier statement threw,
    // for example on a field that is not there.
    QCOMPARE(evaluate(page, QStringLiteral("document.getElementById('attack').value = '11';"
                                           "document.getElementById('P2').value = '7';"
                                           "document.getElementById('I').value = 'abc';"
                                           "document.getElementById('fight').click(); 1")),
             QVariant(1));
    // The click only starts the navigation. The request reaches the page object later, through the
    // event loop.
    QTRY_COMPARE_WITH_TIMEOUT(page.requested.size(), 1, 30000);

    const QUrl sent(page.requested.at(0));
    QCOMPARE(sent.path(), QStringLiteral("/simoffline/"));
    QVERIFY2(sent.query().startsWith(QStringLiteral("qqq=1&sim=1&")), qPrintable(sent.query()));

    // The expected order is the attacker's technologies, the attacker's types, then both again for
    // the defender with a 2 added to each key.
    QStringList expectedKeys = {QStringLiteral("qqq"), QStringLiteral("sim")};
    for (const char* tech : {"attack", "br", "shield", "B", "A", "P"})
        expectedKeys << tech;
    // Types count from 1 up to and including kTypeCount. The attacker's column leaves out type 11
    // and those from 16 on, while the defender's loop below takes them all.
    for (int type = 1; type <= tavrel::kTypeCount; ++type)
        if (type != 11 && type < 16)
            expectedKeys << QString::fromLatin1(tavrel::shipCode[type]);
    for (const char* tech : {"attack", "br", "shield", "B", "A", "P"})
        expectedKeys << QString::fromLatin1(tech) + '2';
    for (int type = 1; type <= tavrel::kTypeCount; ++type)
        expectedKeys << QString::fromLatin1(tavrel::shipCode[type]) + '2';

    // The list keeps order and repeats, so one comparison finds a missing, extra, doubled or
    // misplaced key. The hash serves only to look up values.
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
    // A fraction is not cut down to 2: like other text that is no integer, it is sent as 0.
    QTest::newRow("fraction typed") << "?qqq=1"
                                    << "document.getElementById('TR').value='2.5';"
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

    // With an empty script only the click remains, so what is sent is what the address put into
    // the fields.
    QCOMPARE(evaluate(page, script + QStringLiteral("document.getElementById('fight').click(); 1")),
             QVariant(1));
    QTRY_COMPARE_WITH_TIMEOUT(page.requested.size(), 1, 30000);
    QCOMPARE(QUrlQuery(QUrl(page.requested.at(0))).queryItemValue(key), sent);
}

void TstStandInSite::acceptsTheProgramsStatements() {
    QWebEngineView view;
    RecordingPage page(&view);
    loadSimulator(view, page, QStringLiteral("?SH=5&KLS2=2"));
    if (QTest::currentTestFailed())
        return;

    // The statements the program runs after a battle, each guarded as the program guards them.
    const QStringList ids = {"steps",       "win",        "loos",       "draw",
                             "scrap_t",     "scrap_k",    "scrap_koll", "att_lose_t",
                             "att_lose_k",  "def_lose_t", "def_lose_k", "att_lose_all",
                             "def_lose_all"};
    QString batch = QStringLiteral("(function(){var failed='';");
    // Each statement gets its own try block and runs only while nothing has failed, so the batch
    // returns the text of the first error, or an empty string if all of them ran.
    const auto guarded = [&](const QString& statement) {
        batch += QStringLiteral("if(!failed){try{%1}catch(e){failed=String(e);}}").arg(statement);
    };
    // Each field gets its own number, from 100 for "steps" to 112 for "def_lose_all", so a mix-up
    // between two fields would show.
    for (qsizetype i = 0; i < ids.size(); ++i)
        guarded(QStringLiteral("document.getElementById(\"%1\").innerHTML=\"%2\";")
                    .arg(ids[i])
                    .arg(100 + i));
    for (int type = 1; type <= tavrel::kTypeCount; ++type) {
        const QString code = QString::fromLatin1(tavrel::shipCode[type]);
        // The attacker's cell gets the type number and the defender's gets 100 more. SH is type 1
        // and shows 1, while KLS2 shows 113 for type 13 and BK2 shows 123 for type 23.
        guarded(QStringLiteral("showRez(\"%1\",%2);").arg(code).arg(type));
        guarded(QStringLiteral("showRez(\"%1\",%2);").arg(code + '2').arg(type + 100));
    }
    batch += QStringLiteral("return failed;})()");
    // An error text and the timeout marker of evaluate() both differ from the empty string, so
    // either one fails here.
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
    // The page opened with SH=5 and KLS2=2. SH was reported as 1, so it is marked lost; KLS2 is
    // now reported as 2, all it had, so its class must be plain "rez".
    QCOMPARE(evaluate(page, QStringLiteral("showRez('KLS2', 2);"
                                           "document.getElementById('rez_KLS2').className"))
                 .toString(),
             QStringLiteral("rez"));
}

int main(int argc, char** argv) {
    // The browser's sandbox cannot start as root; players are never root, test machines are.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Qt WebEngine needs shared OpenGL contexts, and this attribute has an effect only if it is
    // set before the application object is made.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // Made after the application and destroyed before it, since its site and network members work
    // through the application's event loop.
    TstStandInSite test;
    // qExec() returns the number of failed tests, so the process ends with 0 only if none failed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_standinsite.moc"
