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
};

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

// No application object is created, as nothing tested here needs an event loop.
QTEST_APPLESS_MAIN(TstLinkRedirect)
#include "linkredirect_test.moc"
