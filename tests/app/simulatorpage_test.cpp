/*
 * Checks what SimulatorPage answers when the web engine asks whether a navigation may go on, and
 * which signal it sends. The probe makes the handler callable, so each data row puts one address
 * to it directly and no page has to load. An address that goes on is announced by leftPage; one
 * that is stopped either submits its battle as a set-up or is refused with a text.
 */
#include "app/simulatorpage.h"

#include <QSignalSpy>

#include <optional>

#include "tests/support/grouped.h"
#include "tests/support/scripted_dialogs.h"

using namespace Qt::StringLiterals;
using namespace tavrel;

namespace {

// The simulator page with the engine's question about a navigation open to the test.
class SimulatorPageProbe : public SimulatorPage {
  public:
    using SimulatorPage::acceptNavigationRequest;
    using SimulatorPage::SimulatorPage;
};

}  // namespace

// What the simulator page makes of each kind of navigation, asked as the engine asks it.
class SimulatorPageTest : public QObject {
    Q_OBJECT

  private slots:
    void decidesItsNavigations_data();
    void decidesItsNavigations();
};

void SimulatorPageTest::decidesItsNavigations_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("mainFrame");
    QTest::addColumn<bool>("goesOn");
    // -1 means that no battle may be submitted; from 0 up, one must be.
    QTest::addColumn<int>("attackerCruisers");  // type 13 on the attacker's side, when submitted
    QTest::addColumn<QString>("refusal");       // a text the refusal holds, when refused

    const QString offline = u"http://sim.test/simoffline/?qqq=1&"_s;
    QTest::newRow("battle") << offline + u"sim=1&KLS=100&SH2=10"_s << true << false << 100
                            << QString();
    QTest::newRow("battle from a frame")
        << offline + u"sim=1&KLS=7"_s << false << false << 7 << QString();
    // 60000000 for the attacker and 1 for the defender: the refusal has to name the sum of both
    // sides, 60 000 001.
    QTest::newRow("too many units") << offline + u"sim=1&SH=60000000&SH2=1"_s << true << false << -1
                                    << fixtures::grouped(u"60 000 001"_s);
    // One negative count stops the whole battle; the 5 cruisers are not submitted either.
    QTest::newRow("negative count")
        << offline + u"sim=1&KLS=5&SHT=-50"_s << true << false << -1 << u"(SHT) = -50"_s;
    // The value is matched as text: 01 starts no battle, although it equals 1 as a number.
    QTest::newRow("sim not exactly 1")
        << offline + u"sim=01&KLS=5"_s << true << true << -1 << QString();
    QTest::newRow("handshake address")
        << offline + u"version=5&random=1&checksum=AB&"_s << true << true << -1 << QString();
    // A frame's navigation to another page also counts as leaving: leftPage is expected once.
    QTest::newRow("other page") << u"http://sim.test/galaxy/galaxy.php?gameid=3"_s << false << true
                                << -1 << QString();
}

void SimulatorPageTest::decidesItsNavigations() {
    QFETCH(QString, address);
    QFETCH(bool, mainFrame);
    QFETCH(bool, goesOn);
    QFETCH(int, attackerCruisers);
    QFETCH(QString, refusal);
    SimulatorPageProbe page;
    std::optional<BattleSetup> submitted;
    // The set-up is stored while the call below still runs, so the checks can follow it without
    // waiting.
    connect(&page, &SimulatorPage::battleSubmitted, this,
            [&](const BattleSetup& setup) { submitted = setup; });
    QSignalSpy refused(&page, &SimulatorPage::refused);
    QSignalSpy left(&page, &SimulatorPage::leftPage);
    QSignalSpy failed(&page, &SimulatorPage::readFailed);

    QCOMPARE(
        page.acceptNavigationRequest(QUrl(address), QWebEnginePage::NavigationTypeOther, mainFrame),
        goesOn);

    // One signal for each navigation, and the one that says what the page did.
    QCOMPARE(submitted.has_value(), attackerCruisers >= 0);
    if (submitted) {
        QCOMPARE(submitted->attackerCounts[13], attackerCruisers);
    }
    QCOMPARE(refused.count(), refusal.isEmpty() ? 0 : 1);
    if (!refusal.isEmpty()) {
        QVERIFY2(refused.at(0).at(0).toString().contains(refusal),
                 qPrintable(refused.at(0).at(0).toString()));
    }
    QCOMPARE(left.count(), goesOn ? 1 : 0);
    QCOMPARE(failed.count(), 0);
}

TAVREL_WEBENGINE_TEST_MAIN(SimulatorPageTest)
#include "simulatorpage_test.moc"
