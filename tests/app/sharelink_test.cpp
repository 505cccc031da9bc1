/*
 * Checks, without a window or a site, that a battle set-up survives being shared as a link. Each
 * data row gives a host, the set-up to share and the set-up expected at the other end. The test
 * makes the link, has LinkPrefixes rewrite it into the offline simulator's address, splits that
 * into parameters and reads a set-up from them. The rewritten address must not count as a
 * simulation request, and sharing the expected set-up must give the first link again.
 */
#include <QTest>

#include "app/handshake.h"
#include "app/linkredirect.h"
#include "simbridge/page_query.h"

#include <climits>

using namespace tavrel;

Q_DECLARE_METATYPE(tavrel::BattleSetup)

namespace {

// Goes into the prefix's checksum and into the later check of it, so both must use this one value.
constexpr std::uint32_t kRandom = 4711;

// The prefixes as the start-up handshake sets them for a site host.
LinkPrefixes prefixesFor(const QString& host) {
    LinkPrefixes prefixes;
    prefixes.from = host + QStringLiteral("/fleetsim/?");
    // The closing "&" keeps the first set-up item apart from the checksum; without it that item
    // would run into the checksum's value, which the test compares.
    prefixes.to = host + QStringLiteral("/simoffline/?qqq=1&version=") +
                  QString::number(Handshake::kProgramVersion) + QStringLiteral("&random=") +
                  QString::number(kRandom) + QStringLiteral("&checksum=") +
                  Handshake::checksum("secret", kRandom) + QStringLiteral("&");
    return prefixes;
}

tavrel::BattleSetup everyType() {
    tavrel::BattleSetup setup;
    setup.tech.attacker = tavrel::Technology{11, 12, 13, 14, 15, 16};
    setup.tech.defender = tavrel::Technology{21, 22, 23, 24, 25, 26};
    for (int t = 1; t <= tavrel::kTypeCount; ++t) {
        // The attacker gets no type 11 and none above 15, as a link drops those and the set-up
        // would not come back equal. The offsets tell the sides apart: type 13 is 113 here and 213
        // for the defender.
        if (t != 11 && t <= 15)
            setup.attackerCounts[t] = 100 + t;
        setup.defenderCounts[t] = 200 + t;
    }
    return setup;
}

void compareSetups(const tavrel::BattleSetup& actual, const tavrel::BattleSetup& expected) {
    for (int side = 1; side <= 2; ++side) {
        const tavrel::Technology& a = actual.tech.side(side);
        const tavrel::Technology& e = expected.tech.side(side);
        QCOMPARE(a.attack, e.attack);
        QCOMPARE(a.hull, e.hull);
        QCOMPARE(a.shield, e.shield);
        QCOMPARE(a.drive1, e.drive1);
        QCOMPARE(a.drive2, e.drive2);
        QCOMPARE(a.drive3, e.drive3);
    }
    for (int t = 1; t <= tavrel::kTypeCount; ++t) {
        // Names the unit's code on failure, since a bare comparison in a loop would not tell which
        // type differs.
        QVERIFY2(actual.attackerCounts[t] == expected.attackerCounts[t],
                 tavrel::unitCode[t].data());
        QVERIFY2(actual.defenderCounts[t] == expected.defenderCounts[t],
                 tavrel::unitCode[t].data());
    }
}

}  // namespace

// A share link pasted back through the battle-link command opens the same set-up.
class ShareLinkTest : public QObject {
    Q_OBJECT

  private slots:
    void pastedBackOpensTheSameSetup_data();
    void pastedBackOpensTheSameSetup();
};

void ShareLinkTest::pastedBackOpensTheSameSetup_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<tavrel::BattleSetup>("setup");
    QTest::addColumn<tavrel::BattleSetup>("opened");  // what the offline page and handler read

    const QString standIn = QStringLiteral("127.0.0.1:5123");
    const QString named = QStringLiteral("sim.example.org");

    QTest::newRow("nothing set") << standIn << tavrel::BattleSetup{} << tavrel::BattleSetup{};
    QTest::newRow("every type, every level") << standIn << everyType() << everyType();
    QTest::newRow("named host") << named << everyType() << everyType();

    tavrel::BattleSetup negative;
    negative.tech.attacker.attack = -1;
    negative.attackerCounts[1] = -5;
    negative.attackerCounts[13] = 500;
    negative.defenderCounts[16] = -1000;
    // Both ends of the 32-bit range have to pass through the link's text and back unchanged.
    negative.defenderCounts[23] = INT32_MIN;
    negative.defenderCounts[22] = INT32_MAX;
    QTest::newRow("negative and extreme counts") << standIn << negative << negative;

    // The attacker cannot send drones, defences or domes: the link leaves them out, exactly
    // as a request would ignore them.
    tavrel::BattleSetup forbidden;
    forbidden.attackerCounts[3] = 7;
    // Copied before the loop adds the forbidden counts, so of the attacker's types it expects only
    // the 7 of type 3.
    tavrel::BattleSetup forbiddenOpened = forbidden;
    for (int t : {11, 16, 17, 18, 19, 20, 21, 22, 23})
        forbidden.attackerCounts[t] = t;
    // Type 11 is closed to the attacker only; the defender's 2 must arrive.
    forbidden.defenderCounts[11] = 2;
    forbiddenOpened.defenderCounts[11] = 2;
    QTest::newRow("attacker-forbidden types") << named << forbidden << forbiddenOpened;

    // The same, coming from the page's own address with the forbidden keys in it.
    const tavrel::BattleSetup fromPage = tavrel::setupFromAddress(
        "http://h/simoffline/?qqq=1&sim=1&I=7&ED=11&RB=16&IKL=17&UFL=18&GRO=19&FP=20&LP=21&MK=22&"
        "BK=23&ED2=2");
    QTest::newRow("attacker-forbidden keys in the page's address")
        << standIn << fromPage << forbiddenOpened;
}

void ShareLinkTest::pastedBackOpensTheSameSetup() {
    QFETCH(QString, host);
    QFETCH(tavrel::BattleSetup, setup);
    QFETCH(tavrel::BattleSetup, opened);

    const LinkPrefixes prefixes = prefixesFor(host);
    const QString link = QString::fromStdString(tavrel::shareLink(host.toStdString(), setup));
    QVERIFY2(link.startsWith(QStringLiteral("http://") + prefixes.from), qPrintable(link));

    const std::optional<QString> rewritten = prefixes.rewrite(link);
    QVERIFY2(rewritten.has_value(), qPrintable(link));
    QVERIFY2(rewritten->startsWith(QStringLiteral("http://") + prefixes.to),
             qPrintable(*rewritten));

    tavrel::ParamList params;
    params.replace(tavrel::splitParams(rewritten->toStdString(), "&"));
    QVERIFY(!tavrel::isSimulationRequest(params));
    QCOMPARE(QString::fromStdString(params.value("checksum")),
             Handshake::checksum("secret", kRandom));
    // Compared with opened, not setup: the counts an attacker cannot have are gone by now.
    compareSetups(tavrel::readSetup(params), opened);

    // Sharing what was opened gives the same link again.
    QCOMPARE(QString::fromStdString(tavrel::shareLink(host.toStdString(), opened)), link);
}

QTEST_GUILESS_MAIN(ShareLinkTest)
#include "sharelink_test.moc"
