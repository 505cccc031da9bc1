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
#include <utility>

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

// How a set-up comes back to the page.
enum class Way {
    Pasted,     // its share link, pasted
    Reopened,   // its address in the offline page, as the history opens it
    OtherPort,  // its share link from a start whose site had another port, pasted
    TooLong,    // its share link with more than the site takes, pasted
};

}  // namespace

Q_DECLARE_METATYPE(Way)

// A set-up shared as a link and pasted back, or reopened from the history, fills the offline
// simulator page's fields with that set-up and fights nothing: also a link copied while the
// stand-in site had another port, and one with more than the site takes, which opens without
// the items the page does not read.
class TstSharedSetup : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opensTheSameSetup_data();
    void opensTheSameSetup();
    void longestAddressGoesAsItIs();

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
    m_prefixes.standIn = true;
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
    QTest::addColumn<Way>("way");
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

    for (const auto& [way, name] :
         {std::pair{Way::Pasted, "pasted link"}, std::pair{Way::Reopened, "reopened"},
          std::pair{Way::OtherPort, "link of another port"},
          std::pair{Way::TooLong, "link too long for the site"}}) {
        QTest::addRow("%s, nothing set", name) << way << tavrel::BattleSetup{};
        QTest::addRow("%s, every type", name) << way << everyType;
        QTest::addRow("%s, negative counts", name) << way << negative;
    }
}

void TstSharedSetup::opensTheSameSetup() {
    QFETCH(Way, way);
    QFETCH(tavrel::BattleSetup, setup);
    Harness& w = *m_window;
    QStringList served;
    QObject listening;
    connect(&m_site, &StandInSite::simOfflineServed, &listening,
            [&](const QString& url, bool) { served << url; });

    QStringList notes;
    if (way != Way::Reopened) {
        // Another start of the program, or another player's, had its site on another port.
        const QString otherHost =
            QStringLiteral("127.0.0.1:%1").arg(m_site.port() == 40000 ? 40001 : 40000);
        const QString host = way == Way::OtherPort ? otherHost : m_site.host();
        QString link = QString::fromStdString(tavrel::shareLink(host.toStdString(), setup));
        // More than the site takes: an item the page does not know, and every key once more.
        if (way == Way::TooLong)
            link += QStringLiteral("&pad=") + QString(9000, u'7') + u'&' +
                    QString::fromStdString(tavrel::setupQuery(setup));
        QApplication::clipboard()->setText(link);
        m_dialogs->answer = link;
        LinkCommands commands({&w.pages, w.simulator}, *m_dialogs, m_prefixes,
                              [&](const QString& text) { notes << text; });
        commands.openLinkDialog();
        QCOMPARE(m_dialogs->queries.size(), 1);
        QCOMPARE(m_dialogs->queries[0].text, link);
        const QStringList said{LinkCommands::kShortened};
        QCOMPARE(notes, way == Way::TooLong ? said : QStringList());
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
    QVERIFY2(served[0].startsWith(QStringLiteral("http://") + m_prefixes.to),
             qPrintable(served[0]));
    QCOMPARE(m_dialogs->errors, QStringList());
}

// The longest address that is not shortened still reaches the site, which serves the page with
// its set-up.
void TstSharedSetup::longestAddressGoesAsItIs() {
    Harness& w = *m_window;
    QStringList served;
    QObject listening;
    connect(&m_site, &StandInSite::simOfflineServed, &listening,
            [&](const QString& url, bool) { served << url; });
    const QString start = QStringLiteral("http://") + m_prefixes.to + QStringLiteral("I=5&pad=");
    // The request target is the address without "http://" and the host.
    const qsizetype target = start.size() - 7 - m_site.host().size();
    const QString address = start + QString(kLongestStandInTarget - target, u'7');
    QVERIFY(!m_prefixes.shortened(address));

    w.simulator->open(address);
    QTRY_COMPARE_WITH_TIMEOUT(served.size(), 1, 60000);
    QTRY_VERIFY_WITH_TIMEOUT(!w.simulator->isLoading(), 60000);
    QCOMPARE(served[0], address);
    QCOMPARE(fieldValue(*w.simulator, QStringLiteral("I")), QStringLiteral("5"));
}

TAVREL_WEBENGINE_TEST_MAIN(TstSharedSetup)
#include "sharedsetup_test.moc"
