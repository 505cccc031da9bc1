#include "app/linkredirect.h"

#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;
using namespace tavrel;

// Replacement and the battle-link rewrite: pure text work, no browser needed.
class TstLinkRedirect : public QObject {
    Q_OBJECT

  private slots:
    void replaceAllCases_data();
    void replaceAllCases();
    void rewrite_data();
    void rewrite();
    void rewriteOnTheStandIn_data();
    void rewriteOnTheStandIn();
    void refusal_data();
    void refusal();
    void shortened_data();
    void shortened();
};

namespace {

// The prefixes of a handshake with the stand-in site on port 5123.
LinkPrefixes standInPrefixes(bool standIn) {
    return {u"127.0.0.1:5123/fleetsim/?"_s,
            u"127.0.0.1:5123/simoffline/?qqq=1&version=5&random=7&checksum=AB&"_s, standIn};
}

}  // namespace

void TstLinkRedirect::replaceAllCases_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << "abcdef"
                          << "xy"
                          << "Z"
                          << "abcdef";
    QTest::newRow("one in the middle") << "abcdef"
                                       << "cd"
                                       << "XY"
                                       << "abXYef";
    QTest::newRow("at both ends") << "abXab"
                                  << "ab"
                                  << "-"
                                  << "-X-";
    QTest::newRow("whole text") << "abc"
                                << "abc"
                                << ""
                                << "";
    // The search goes on behind each match, so "aaaa" holds two matches, not three overlapping
    // ones.
    QTest::newRow("left to right, no overlap") << "aaaa"
                                               << "aa"
                                               << "b"
                                               << "bb";
    // Matching starts from the left, which leaves the spare "a" at the end; from the right it
    // would give "ab".
    QTest::newRow("odd run leaves the rest") << "aaa"
                                             << "aa"
                                             << "b"
                                             << "ba";
    // The new text contains the search text. Searching it again would find a match each time and
    // not come to an end.
    QTest::newRow("replacement not searched again") << "ab"
                                                    << "a"
                                                    << "aa"
                                                    << "aab";
    // Replacing the "ab" at the end of "aab" leaves "ab", which looks like a match but was not one
    // in the source, so it stays.
    QTest::newRow("replacement makes a new match") << "aab"
                                                   << "ab"
                                                   << "b"
                                                   << "ab";
    QTest::newRow("case-sensitive") << "AbAB"
                                    << "AB"
                                    << "x"
                                    << "Abx";
    // An empty search text would match at every position; it is treated as nothing to replace.
    QTest::newRow("empty find") << "abc"
                                << ""
                                << "x"
                                << "abc";
    QTest::newRow("empty source") << ""
                                  << "a"
                                  << "x"
                                  << "";
    // Upper and lower case differ in Cyrillic too: the capitalised word stays.
    QTest::newRow("non-ASCII") << "Бой: бой"
                               << "бой"
                               << "fight"
                               << "Бой: fight";
}

void TstLinkRedirect::replaceAllCases() {
    QFETCH(QString, source);
    QFETCH(QString, find);
    QFETCH(QString, replacement);
    QFETCH(QString, expected);
    QCOMPARE(replaceAll(source, find, replacement), expected);
}

void TstLinkRedirect::rewrite_data() {
    // Both prefixes start at the host, without a scheme. The old one ends in "?" and the new one
    // in "&", so the link's own fields follow on as further query fields.
    const QString from = QStringLiteral("example.test/fleetsim/?");
    const QString to =
        QStringLiteral("example.test/simoffline/?qqq=1&version=5&random=7&checksum=AB&");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<QString>>("expected");
    // An empty optional is the answer for a link that must not be changed.
    const std::optional<QString> none;
    QTest::newRow("battle link") << from << to << "http://example.test/fleetsim/?SH=5&I2=3"
                                 << std::optional<QString>(
                                        u"http://example.test/simoffline/?qqq=1&version=5&random=7&"
                                        "checksum=AB&SH=5&I2=3"_s);
    QTest::newRow("https link") << from << to << "https://example.test/fleetsim/?SH=1"
                                << std::optional<QString>(u"https://"_s + to + u"SH=1"_s);
    // The scheme is recognised in any letter case and carried over as written, whereas the host
    // and path after it must match exactly, as the row with "Example.test" shows.
    QTest::newRow("scheme in capitals") << from << to << "HTTP://example.test/fleetsim/?SH=1"
                                        << std::optional<QString>(u"HTTP://"_s + to + u"SH=1"_s);
    // Once a link qualifies by its start, later occurrences of the prefix are replaced as well.
    QTest::newRow("prefix twice") << from << to << u"http://"_s + from + u"x=1&back="_s + from
                                  << std::optional<QString>(u"http://"_s + to + u"x=1&back="_s +
                                                            to);
    QTest::newRow("no prefix") << from << to << "http://example.test/galaxy/galaxy.php" << none;
    QTest::newRow("other letter case")
        << from << to << "http://Example.test/fleetsim/?SH=1" << none;
    QTest::newRow("javascript text holding the prefix")
        << from << to << "javascript:location='http://example.test/fleetsim/?SH=1'" << none;
    QTest::newRow("no scheme") << from << to << "example.test/fleetsim/?SH=1" << none;
    QTest::newRow("leading blank") << from << to << " http://example.test/fleetsim/?SH=1" << none;
    QTest::newRow("file address") << from << to << "file://example.test/fleetsim/?SH=1" << none;
    QTest::newRow("foreign link with the prefix in its query")
        << from << to << "http://attacker.invalid/log?next=example.test/fleetsim/?I=5" << none;
    QTest::newRow("foreign link with the prefix after its host")
        << from << to << "https://attacker.invalid/example.test/fleetsim/?I=5" << none;
    // "evil-" stands between the scheme and the prefix, so this is a different host although its
    // name ends the same way.
    QTest::newRow("foreign host that ends like the maker's")
        << from << to << "http://evil-example.test/fleetsim/?I=5" << none;
    // Anything before the host, even a user name, keeps the prefix from following the scheme
    // directly.
    QTest::newRow("user name in front of the maker's host")
        << from << to << "http://x@example.test/fleetsim/?I=5" << none;
    // What counts is where the link leads; a foreign address in its query neither stops the
    // rewrite nor gets changed.
    QTest::newRow("battle link that also names a foreign host")
        << from << to << "http://example.test/fleetsim/?I=5&back=http://attacker.invalid/"
        << std::optional<QString>(u"http://"_s + to + u"I=5&back=http://attacker.invalid/"_s);
    // An empty prefix would match behind any scheme, so it has to mean that nothing is rewritten.
    QTest::newRow("prefixes not set yet")
        << QString() << QString() << "http://example.test/fleetsim/?SH=1" << none;
}

void TstLinkRedirect::rewrite() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, text);
    QFETCH(std::optional<QString>, expected);
    const LinkPrefixes prefixes{from, to};
    // Stands in for nullopt on both sides, so that a failed comparison prints two readable texts.
    // No expected link in the table equals it.
    const QString none = QStringLiteral("<left alone>");
    QCOMPARE(prefixes.rewrite(text).value_or(none), expected.value_or(none));
}

void TstLinkRedirect::rewriteOnTheStandIn_data() {
    QTest::addColumn<bool>("standIn");
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<QString>>("expected");
    const std::optional<QString> none;
    const QString to = standInPrefixes(true).to;
    const auto opens = [&](const QString& query, const QString& scheme = u"http://"_s) {
        return std::optional<QString>(scheme + to + query);
    };
    QTest::newRow("this port") << true << u"http://127.0.0.1:5123/fleetsim/?qqq=1&SH=5"_s
                               << opens(u"qqq=1&SH=5"_s);
    QTest::newRow("this port, a maker's site")
        << false << u"http://127.0.0.1:5123/fleetsim/?qqq=1&SH=5"_s << opens(u"qqq=1&SH=5"_s);
    QTest::newRow("another port") << true << u"http://127.0.0.1:41234/fleetsim/?qqq=1&SH=5&I2=3"_s
                                  << opens(u"qqq=1&SH=5&I2=3"_s);
    QTest::newRow("another port, a maker's site")
        << false << u"http://127.0.0.1:41234/fleetsim/?qqq=1&SH=5"_s << none;
    QTest::newRow("no port") << true << u"http://127.0.0.1/fleetsim/?I=5"_s << opens(u"I=5"_s);
    QTest::newRow("other loopback address")
        << true << u"http://127.4.0.1:80/fleetsim/?I=5"_s << opens(u"I=5"_s);
    QTest::newRow("localhost") << true << u"http://LocalHost:8080/fleetsim/?I=5"_s
                               << opens(u"I=5"_s);
    QTest::newRow("IPv6 loopback")
        << true << u"http://[::1]:8080/fleetsim/?I=5"_s << opens(u"I=5"_s);
    QTest::newRow("https, scheme in capitals")
        << true << u"HTTPS://127.0.0.1:6000/fleetsim/?I=5"_s << opens(u"I=5"_s, u"HTTPS://"_s);
    QTest::newRow("offline page of another start")
        << true
        << u"http://127.0.0.1:6000/simoffline/?qqq=1&version=5&random=99&CHECKSUM=EF&I=5&sim=1"_s
        << opens(u"I=5&sim=1"_s);
    QTest::newRow("offline page of this start")
        << true << u"http://127.0.0.1:5123/simoffline/?qqq=1&version=5&random=99&checksum=EF&I=5"_s
        << opens(u"I=5"_s);
    QTest::newRow("offline page, a maker's site")
        << false << u"http://127.0.0.1:5123/simoffline/?qqq=1&I=5"_s << none;
    QTest::newRow("another machine") << true << u"http://10.0.0.7:5123/fleetsim/?I=5"_s << none;
    QTest::newRow("a host named like loopback")
        << true << u"http://127.0.0.1.example.test:5123/fleetsim/?I=5"_s << none;
    QTest::newRow("user name in front")
        << true << u"http://x@127.0.0.1:6000/fleetsim/?I=5"_s << none;
    QTest::newRow("no port number") << true << u"http://127.0.0.1:/fleetsim/?I=5"_s << none;
    QTest::newRow("port beyond the ports")
        << true << u"http://127.0.0.1:70000/fleetsim/?I=5"_s << none;
    QTest::newRow("other page of the site")
        << true << u"http://127.0.0.1:6000/galaxy/galaxy.php?gameid=1"_s << none;
    QTest::newRow("simulator without a query")
        << true << u"http://127.0.0.1:6000/fleetsim/"_s << none;
    QTest::newRow("javascript text holding a loopback link")
        << true << u"javascript:location='http://127.0.0.1:6000/fleetsim/?I=5'"_s << none;
    QTest::newRow("foreign link holding a loopback link")
        << true << u"http://attacker.invalid/?next=http://127.0.0.1:6000/fleetsim/?I=5"_s << none;
}

// With the stand-in as the maker's site, a link to a stand-in simulator page on any loopback port
// opens on this one; nothing else changes.
void TstLinkRedirect::rewriteOnTheStandIn() {
    QFETCH(bool, standIn);
    QFETCH(QString, text);
    QFETCH(std::optional<QString>, expected);
    const QString none = QStringLiteral("<left alone>");
    QCOMPARE(standInPrefixes(standIn).rewrite(text).value_or(none), expected.value_or(none));
}

void TstLinkRedirect::refusal_data() {
    QTest::addColumn<bool>("ready");  // the handshake has set the prefixes
    QTest::addColumn<QString>("text");
    QTest::addColumn<LinkRefusal>("refusal");
    QTest::addColumn<QString>("host");  // what addressHost() finds
    QTest::newRow("before the handshake") << false << u"http://127.0.0.1:5123/fleetsim/?I=5"_s
                                          << LinkRefusal::NotReady << u"127.0.0.1:5123"_s;
    QTest::newRow("empty") << true << QString() << LinkRefusal::Empty << QString();
    QTest::newRow("plain text") << true << u"Бой на 12:30"_s << LinkRefusal::NotAnAddress
                                << QString();
    QTest::newRow("javascript text")
        << true << u"javascript:alert(1)"_s << LinkRefusal::NotAnAddress << QString();
    QTest::newRow("other scheme") << true << u"ftp://127.0.0.1:5123/fleetsim/?I=5"_s
                                  << LinkRefusal::NotAnAddress << QString();
    QTest::newRow("other host") << true << u"https://forum.example.test/topic?id=5"_s
                                << LinkRefusal::OtherSite << u"forum.example.test"_s;
    QTest::newRow("other host with a user name")
        << true << u"http://127.0.0.1:5123@evil.test/fleetsim/?I=5"_s << LinkRefusal::OtherSite
        << u"evil.test"_s;
    QTest::newRow("other page of the site") << true << u"http://127.0.0.1:5123/update/"_s
                                            << LinkRefusal::NotTheSimulator << u"127.0.0.1:5123"_s;
    QTest::newRow("other page of a loopback site")
        << true << u"http://localhost:6000/galaxy/galaxy.php"_s << LinkRefusal::NotTheSimulator
        << u"localhost:6000"_s;
}

void TstLinkRedirect::refusal() {
    QFETCH(bool, ready);
    QFETCH(QString, text);
    QFETCH(LinkRefusal, refusal);
    QFETCH(QString, host);
    const LinkPrefixes prefixes = ready ? standInPrefixes(true) : LinkPrefixes{};
    QVERIFY(!prefixes.rewrite(text));
    QCOMPARE(prefixes.refusal(text), refusal);
    QCOMPARE(addressHost(text), host);
}

void TstLinkRedirect::shortened_data() {
    QTest::addColumn<bool>("standIn");
    QTest::addColumn<QString>("address");  // rewritten to the offline simulator
    QTest::addColumn<std::optional<QString>>("expected");
    const QString to = u"http://"_s + standInPrefixes(true).to;
    const QString pad = u"&pad="_s + QString(9000, u'7');
    const std::optional<QString> none;
    QTest::newRow("fits") << true << to + u"I=5&SH2=3"_s << none;
    // The request target is the address without "http://127.0.0.1:5123".
    const qsizetype room = kLongestStandInTarget - (to.size() - 21) - 8;
    QTest::newRow("just fits") << true << to + u"I=5&pad="_s + QString(room, u'7') << none;
    QTest::newRow("one more") << true << to + u"I=5&pad="_s + QString(room + 1, u'7')
                              << std::optional<QString>(to + u"I=5"_s);
    QTest::newRow("too long: unknown items and repeated keys go")
        << true << to + u"I=5&SH2=0"_s + pad + u"&I=100&SH2=3&I2=0&zzz"_s
        << std::optional<QString>(to + u"I=100&SH2=3"_s);
    QTest::newRow("too long once encoded") << true << to + u"SH=1&note="_s + QString(3000, u'"')
                                           << std::optional<QString>(to + u"SH=1"_s);
    QTest::newRow("too long, nothing set") << true << to + pad.mid(1) << std::optional<QString>(to);
    QTest::newRow("too long, a battle asked for") << true << to + u"sim=1&I=5"_s + pad << none;
    QTest::newRow("too long, a maker's site") << false << to + u"I=5"_s + pad << none;
}

// A link longer than the stand-in site takes opens with the set-up it carries, as the history
// reopens a set-up; one that fits goes as it is.
void TstLinkRedirect::shortened() {
    QFETCH(bool, standIn);
    QFETCH(QString, address);
    QFETCH(std::optional<QString>, expected);
    const QString none = QStringLiteral("<as it is>");
    QCOMPARE(standInPrefixes(standIn).shortened(address).value_or(none), expected.value_or(none));
}

// No application object is created, as nothing tested here needs an event loop.
QTEST_APPLESS_MAIN(TstLinkRedirect)
#include "linkredirect_test.moc"
