#include "app/linkcommands.h"

#include "app/linkredirect.h"
#include "browser/webbrowser.h"
#include "simbridge/page_query.h"
#include "site/standinsite.h"
#include "tests/browser/webtesting.h"
#include "tests/support/scripted_dialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include <climits>
#include <memory>

using namespace tavrel;

Q_DECLARE_METATYPE(tavrel::BattleSetup)

namespace {

// The simulator page with its browser.
struct Harness {
    QTabWidget pages;
    QWidget* simulatorPage = new QWidget;
    WebBrowser* simulator = new WebBrowser(simulatorPage, QStringLiteral("simulatorBrowser"));

    Harness() {
        (new QVBoxLayout(simulatorPage))->addWidget(simulator);
        pages.addTab(simulatorPage, QStringLiteral("Симулятор"));
        pages.resize(800, 600);
        pages.show();
    }
};

// Every field of the page's form by key, with the value the set-up gives it.
QList<QPair<QString, QString>> expectedFields(const tavrel::BattleSetup& setup) {
    QList<QPair<QString, QString>> fields;
    for (const tavrel::SetupKey& key : tavrel::setupKeys())
        fields.append(
            {QString::fromStdString(key.name), QString::number(tavrel::keyValue(setup, key))});
    return fields;
}

}  // namespace

// A set-up shared as a link and pasted back, or reopened from the history, fills the offline
// simulator page's fields with that set-up and fights nothing.
class TstSharedSetup : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opensTheSameSetup_data();
    void opensTheSameSetup();

  private:
    StandInSite m_site{"Req9Sec42", "Rep!y#10ch"};
    LinkPrefixes m_prefixes;
    std::unique_ptr<Harness> m_window;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
};

void TstSharedSetup::initTestCase() {
    QVERIFY(m_site.start());
    // Prefixes as the handshake leaves them.
    m_prefixes.from = m_site.host() + QStringLiteral("/fleetsim/?");
    m_prefixes.to =
        m_site.host() + QStringLiteral("/simoffline/?qqq=1&version=5&random=4711&checksum=0A1B&");
}

void TstSharedSetup::init() {
    m_window = std::make_unique<Harness>();
    m_dialogs = std::make_unique<ScriptedDialogs>();
}

void TstSharedSetup::cleanup() {
    m_window.reset();
    m_dialogs.reset();
}

void TstSharedSetup::opensTheSameSetup_data() {
    QTest::addColumn<bool>("pasted");  // true: share link pasted back; false: reopened address
    QTest::addColumn<tavrel::BattleSetup>("setup");

    tavrel::BattleSetup everyType;
    everyType.tech.attacker = tavrel::Technology{11, 12, 13, 14, 15, 16};
    everyType.tech.defender = tavrel::Technology{21, 22, 23, 24, 25, 26};
    for (int t = 1; t <= tavrel::kTypeCount; ++t) {
        if (t != 11 && t <= 15)
            everyType.attackerCounts[t] = 100 + t;
        everyType.defenderCounts[t] = 200 + t;
    }
    tavrel::BattleSetup negative;
    negative.tech.attacker.attack = 10;
    negative.attackerCounts[13] = 500;
    negative.attackerCounts[1] = -5;
    negative.defenderCounts[16] = INT32_MIN;
    negative.defenderCounts[12] = 400;

    for (const bool pasted : {true, false}) {
        const char* way = pasted ? "pasted link" : "reopened";
        QTest::addRow("%s, nothing set", way) << pasted << tavrel::BattleSetup{};
        QTest::addRow("%s, every type", way) << pasted << everyType;
        QTest::addRow("%s, negative counts", way) << pasted << negative;
    }
}

void TstSharedSetup::opensTheSameSetup() {
    QFETCH(bool, pasted);
    QFETCH(tavrel::BattleSetup, setup);
    Harness& w = *m_window;
    QStringList served;
    QObject listening;
    connect(&m_site, &StandInSite::simOfflineServed, &listening,
            [&](const QString& url, bool) { served << url; });

    if (pasted) {
        const QString link =
            QString::fromStdString(tavrel::shareLink(m_site.host().toStdString(), setup));
        QApplication::clipboard()->setText(link);
        m_dialogs->answer = link;
        LinkCommands commands({&w.pages, w.simulator}, *m_dialogs, m_prefixes);
        commands.openLinkDialog();
        QCOMPARE(m_dialogs->queries.size(), 1);
        QCOMPARE(m_dialogs->queries[0].text, link);
    } else {
        w.simulator->open(
            QString::fromStdString(tavrel::reopenAddress(m_prefixes.to.toStdString(), setup)));
    }
    QTRY_COMPARE_WITH_TIMEOUT(served.size(), 1, 60000);
    QTRY_VERIFY_WITH_TIMEOUT(!w.simulator->isLoading(), 60000);

    for (const auto& [key, value] : expectedFields(setup)) {
        const QString shown = fieldValue(*w.simulator, key);
        QVERIFY2(shown == value, qPrintable(key + QStringLiteral(" shows ") + shown +
                                            QStringLiteral(", not ") + value));
    }
    // Opened, not fought: the request handler would let this address go on.
    tavrel::ParamList params;
    params.replace(tavrel::splitParams(served[0].toStdString(), "&"));
    QVERIFY2(!tavrel::isSimulationRequest(params), qPrintable(served[0]));
    QCOMPARE(m_dialogs->errors, QStringList());
}

TAVREL_WEBENGINE_TEST_MAIN(TstSharedSetup)
#include "sharedsetup_test.moc"
