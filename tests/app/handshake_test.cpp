/*
 * Runs the start-up handshake against a local site and checks how it ends, which boxes appear,
 * what the two browsers open and what the window shows. The simulator browser opens an address
 * with a random number and its checksum, then the newspaper opens, then the checksum in the reply
 * is judged, and only if it matches is the site's version compared. init() gives each test a new
 * window, dialogs and Handshake; run() starts a handshake and turns its finished signal into an
 * Outcome. The site is shared by the whole run, so replies are set up before run() and put back in
 * cleanup().
 */
#include "app/handshake.h"

#include "app/linkredirect.h"
#include "app/settings.h"
#include "browser/webbrowser.h"
#include "silent_site.h"
#include "site/standinsite.h"
#include "tests/browser/webtesting.h"
#include "tests/support/scripted_dialogs.h"

#include <QSignalSpy>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEnginePage>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;
using namespace tavrel;

namespace {

// The site and m_settings get the same pair, as both sides must arrive at the same digest for a
// check to match.
const QByteArray kRequestSecret = "Req9Sec42";
const QByteArray kReplySecret = "Rep!y#10ch";
// A fixed seed makes the run's random number repeatable, so addressesAndPrefixes() can work it out
// for itself.
constexpr quint32 kSeed = 20261220;
const QString kInvalid = QStringLiteral("Invalid checksum. Closing");
const QString kUpdate = QStringLiteral("Необходимо обновить приложение");

using Outcome = Handshake::Outcome;

// The parts of the window the handshake touches, on pages of a tab widget like the window's. The
// browsers' pages record the navigations they are asked about.
struct Harness {
    QTabWidget pages;
    QWidget* simulatorPage = new QWidget;
    QWidget* newsPage = new QWidget;
    QWidget* calculatorPage = new QWidget;
    // Members are initialised in the order of their declaration, so these two have to stand before
    // the browsers that take them and the references that look into them.
    ScriptedPage* simulatorDecisions = new ScriptedPage;
    ScriptedPage* newspaperDecisions = new ScriptedPage;
    WebBrowser* simulator =
        new WebBrowser(simulatorPage, QStringLiteral("simulatorBrowser"), simulatorDecisions);
    WebBrowser* newspaper =
        new WebBrowser(newsPage, QStringLiteral("newspaperBrowser"), newspaperDecisions);
    QWidget* panel = new QWidget(calculatorPage);
    // References and not copies: they show what was recorded after the harness was built, up to
    // the moment of reading.
    const QStringList& simulatorNavigations = simulatorDecisions->navigations;
    const QStringList& newspaperNavigations = newspaperDecisions->navigations;

    Harness() {
        (new QVBoxLayout(simulatorPage))->addWidget(simulator);
        (new QVBoxLayout(newsPage))->addWidget(newspaper);
        // addTab() hands the page over to the tab widget. The first page added becomes the current
        // one, and reply() relies on the simulator page being visible from the start.
        pages.addTab(simulatorPage, QStringLiteral("Симулятор"));
        pages.addTab(newsPage, QStringLiteral("Газета"));
        pages.addTab(calculatorPage, QStringLiteral("Калькулятор контратак"));
        pages.resize(800, 600);
        pages.show();
    }

    // The values go by position and must follow the order of the fields in Targets. The last three
    // are all plain QWidget pointers, so the compiler would not notice two of them swapped.
    Handshake::Targets targets() {
        return {simulator, newspaper, calculatorPage, panel, simulatorPage};
    }
};

// Starts the handshake and waits for its end, however it ends; nullopt when it never did.
std::optional<Outcome> run(Handshake& handshake) {
    // Connected before start(), so that a signal sent from inside start() is seen and can be
    // turned down.
    QSignalSpy finished(&handshake, &Handshake::finished);
    handshake.start();
    if (!finished.isEmpty())
        return std::nullopt;  // never from inside start()
    // wait() runs the event loop until the signal arrives or three minutes are over; the size
    // check also rejects a handshake that reported its end twice by then.
    if (!finished.wait(180000) || finished.size() != 1)
        return std::nullopt;
    return finished.at(0).at(0).value<Outcome>();
}

}  // namespace

class TstHandshake : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void checksumKnownAnswers_data();
    void checksumKnownAnswers();
    void reply_data();
    void reply();
    void nonIntegerVersion_data();
    void nonIntegerVersion();
    void addressesAndPrefixes();
    void refusedNavigationDoesNotEndTheWait();
    void waitForASiteThatDoesNotAnswer_data();
    void waitForASiteThatDoesNotAnswer();
    void abandonedBeforeItStarts();

  private:
    StandInSite m_site{kRequestSecret, kReplySecret};
    Settings m_settings;
    std::unique_ptr<Harness> m_window;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    // The handshake writes its prefixes in here. Declared before m_handshake, it is also destroyed
    // after it.
    LinkPrefixes m_prefixes;
    std::unique_ptr<Handshake> m_handshake;
};

// The host is known only once the site has started, and the settings must be complete before
// init() builds a Handshake with them.
void TstHandshake::initTestCase() {
    QVERIFY(m_site.start());
    m_settings.siteHost = m_site.host();
    m_settings.newsHost = m_site.host();
    m_settings.gameHost = m_site.host();
    m_settings.requestSecret = kRequestSecret;
    m_settings.replySecret = kReplySecret;
}

void TstHandshake::init() {
    m_window = std::make_unique<Harness>();
    m_dialogs = std::make_unique<ScriptedDialogs>();
    // Cleared so that no test finds the prefixes of the one before it.
    m_prefixes = {};
    m_handshake = std::make_unique<Handshake>(m_window->targets(), *m_dialogs,
                                              QRandomGenerator(kSeed), m_settings, m_prefixes);
}

// The handshake goes before the window whose widgets it was given. The old dialogs stay until the
// next init() replaces them, when no handshake uses them any more.
void TstHandshake::cleanup() {
    m_handshake.reset();
    m_window.reset();
    // The tests without rows of their own count on these two: a matching checksum and the version
    // the handshake itself sends, which calls for no update.
    m_site.setReplyChecksum(StandInSite::ReplyChecksum::Correct);
    m_site.setCurrentVersion(QStringLiteral("5"));
}

void TstHandshake::checksumKnownAnswers_data() {
    // Digests worked out with another MD5 implementation.
    QTest::addColumn<QByteArray>("secret");
    QTest::addColumn<uint>("random");
    QTest::addColumn<QString>("expected");
    QTest::newRow("request") << kRequestSecret << 12345678u << "9793F7D0612CC42FA8E27C96CDD27003";
    QTest::newRow("reply") << kReplySecret << 12345678u << "A90B7DE9F7601FD9D285342FA7444A50";
    // 0 is the lowest number bounded() can return, so a run may really draw it.
    QTest::newRow("random 0") << kRequestSecret << 0u << "965A84D3F832B1BC5C5190C658042941";
}

void TstHandshake::checksumKnownAnswers() {
    QFETCH(QByteArray, secret);
    QFETCH(uint, random);
    QFETCH(QString, expected);
    QCOMPARE(Handshake::checksum(secret, random), expected);
}

// A row that updates also passes: a newer version is no failure. The version sent is 5, so 4 is
// older and 6 is newer.
void TstHandshake::reply_data() {
    using Mode = StandInSite::ReplyChecksum;
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("passes");
    QTest::addColumn<bool>("updates");
    QTest::newRow("match") << Mode::Correct << "5" << true << false;
    QTest::newRow("lower-case hex matches") << Mode::LowerCase << "5" << true << false;
    // Letter case is ignored, but the field is not trimmed: a single blank on either side makes it
    // a mismatch.
    QTest::newRow("leading blank") << Mode::LeadingBlank << "5" << false << false;
    QTest::newRow("trailing blank") << Mode::TrailingBlank << "5" << false << false;
    // When the field occurs twice the later one decides, whether it is the right or the wrong one.
    QTest::newRow("two fields, the later right") << Mode::DuplicateLastGood << "5" << true << false;
    QTest::newRow("two fields, the later wrong") << Mode::DuplicateLastBad << "5" << false << false;
    QTest::newRow("no checksum2 field") << Mode::Missing << "5" << false << false;
    // Version 6 alone would call for an update, so this row shows that a wrong checksum ends the
    // matter first.
    QTest::newRow("mismatch skips the update check") << Mode::Wrong << "6" << false << false;
    QTest::newRow("older site version") << Mode::Correct << "4" << true << false;
    // The comparison is signed; taken as unsigned, -7 would be a huge number and count as newer.
    QTest::newRow("negative site version") << Mode::Correct << "-7" << true << false;
    QTest::newRow("newer site version") << Mode::Correct << "6" << true << true;
    // Leading blanks are skipped by the version's conversion, unlike in the checksum; a trailing
    // blank is an error, as nonIntegerVersion() shows.
    QTest::newRow("newer, leading blanks") << Mode::Correct << "  6" << true << true;
    // $ marks a hexadecimal number, so $A is 10, which is above 5.
    QTest::newRow("newer, in hex") << Mode::Correct << "$A" << true << true;
}

void TstHandshake::reply() {
    QFETCH(StandInSite::ReplyChecksum, mode);
    QFETCH(QString, version);
    QFETCH(bool, passes);
    QFETCH(bool, updates);
    m_site.setReplyChecksum(mode);
    m_site.setCurrentVersion(version);

    QCOMPARE(run(*m_handshake), std::optional(passes ? Outcome::Passed : Outcome::Closing));

    QCOMPARE(m_dialogs->errors, QStringList());
    QCOMPARE(m_dialogs->quitRequests, passes ? 0 : 1);
    // At most one box: a mismatch shows only the checksum text, a match with a newer version only
    // the update text, any other match nothing.
    QCOMPARE(m_dialogs->messages, !passes   ? QStringList{kInvalid}
                                  : updates ? QStringList{kUpdate}
                                            : QStringList());
    // The newspaper opens before the reply is looked at.
    QCOMPARE(m_window->newspaperNavigations,
             QStringList{QStringLiteral("http://") + m_site.host() + QStringLiteral("/")});

    Harness& w = *m_window;
    QCOMPARE(w.simulatorPage->isVisible(), !updates);
    // isHidden() and not isVisible(): the calculator tab is not the current one, so the panel
    // can't be visible here in either case. isHidden() tells whether the panel itself was hidden.
    QCOMPARE(w.panel->isHidden(), updates);
    QCOMPARE(w.pages.count(), 3);
    const QString updateAddress =
        QStringLiteral("http://") + m_site.host() + QStringLiteral("/update/");
    if (!updates) {
        QCOMPARE(w.simulatorNavigations.size(), 1);
        return;
    }
    // The first entry is the handshake address. The update address comes second, and perhaps only
    // after finished was sent, hence the wait.
    QTRY_COMPARE_WITH_TIMEOUT(w.simulatorNavigations.size(), 2, 30000);
    QCOMPARE(w.simulatorNavigations.last(), updateAddress);
    QTRY_VERIFY_WITH_TIMEOUT(!w.simulator->isLoading(), 60000);
    QCOMPARE(w.simulator->url().toString(), updateAddress);
    // Only the content was hidden: selecting the tab again shows the simulator page, the
    // calculator page stays empty.
    QVERIFY(w.pages.isTabVisible(0));
    // Tab 0 is still the current one, and selecting it again would change nothing, so the test has
    // to leave it and come back.
    w.pages.setCurrentIndex(2);
    // Selecting a tab shows its page but not a child that was hidden by itself, so the panel stays
    // away.
    QVERIFY(!w.panel->isVisible());
    w.pages.setCurrentIndex(0);
    QVERIFY(w.simulatorPage->isVisible());
}

// The version must be a whole number that fits 32 bits: 99999999999 is above 2147483647, and even
// 6.0 is refused. The reply's checksum is right in these rows, so the conversion is reached.
void TstHandshake::nonIntegerVersion_data() {
    QTest::addColumn<QString>("version");
    QTest::newRow("word") << "abc";
    QTest::newRow("empty") << "";
    QTest::newRow("decimal fraction") << "6.0";
    QTest::newRow("trailing blank") << "6 ";
    QTest::newRow("beyond 32 bits") << "99999999999";
}

void TstHandshake::nonIntegerVersion() {
    QFETCH(QString, version);
    m_site.setCurrentVersion(version);

    // Failed differs from Closing: there is an error box, but no request to quit, and the window
    // stays as it was.
    QCOMPARE(run(*m_handshake), std::optional(Outcome::Failed));
    // The conversion's error goes to the default handler; nothing is hidden or shown before it.
    QCOMPARE(m_dialogs->errors,
             QStringList{QStringLiteral("''%1'' is not a valid integer value").arg(version)});
    QCOMPARE(m_dialogs->messages, QStringList());
    QCOMPARE(m_dialogs->quitRequests, 0);
    QVERIFY(m_window->simulatorPage->isVisible());
    QVERIFY(!m_window->panel->isHidden());
    // Only the handshake address was opened; a version that can't be read does not lead to the
    // update page.
    QCOMPARE(m_window->simulatorNavigations.size(), 1);
}

void TstHandshake::addressesAndPrefixes() {
    QSignalSpy served(&m_site, &StandInSite::simOfflineServed);
    // The run's one number is the first its generator gives.
    QRandomGenerator sameSeed(kSeed);
    // Gives 0 to 99999998. The bound must be the one the handshake uses, and the handshake must
    // not draw another number before this one, or the two would differ.
    const QString r = QString::number(sameSeed.bounded(99999999u));

    QCOMPARE(run(*m_handshake), std::optional(Outcome::Passed));

    QCOMPARE(QString::number(m_handshake->random()), r);
    QCOMPARE(m_handshake->requestChecksum(),
             Handshake::checksum(kRequestSecret, m_handshake->random()));
    QCOMPARE(m_prefixes.from, m_site.host() + QStringLiteral("/fleetsim/?"));
    // The first prefix ends in ? and this one in &, so whatever parameters followed the first can
    // follow this one unchanged.
    QCOMPARE(m_prefixes.to, m_site.host() + QStringLiteral("/simoffline/?qqq=1&version=5&random=") +
                                r + QStringLiteral("&checksum=") + m_handshake->requestChecksum() +
                                QStringLiteral("&"));
    // The address opened and the prefix differ only by the scheme.
    QCOMPARE(m_window->simulatorNavigations,
             QStringList{QStringLiteral("http://") + m_prefixes.to});
    // The site found the request checksum right.
    QCOMPARE(served.count(), 1);
    QCOMPARE(served.at(0).at(1).toBool(), true);
}

void TstHandshake::refusedNavigationDoesNotEndTheWait() {
    // The page refuses the handshake address, as a page of the simulator may do. Only once the
    // refused load has reported its end is the page opened again, from the event loop: ending
    // the wait on that report would read the reply of a page that is not there.
    WebBrowser* browser = m_window->simulator;
    bool refused = false;
    QString refusedAddress;
    // Returning true refuses the navigation. Only the first one is refused, so the second attempt
    // gets through.
    m_window->simulatorDecisions->refuse = [&](const QString& address) {
        if (refused)
            return false;
        refused = true;
        refusedAddress = address;
        return true;
    };
    bool refusedLoadEnded = false;
    QObject::connect(browser->page(), &QWebEnginePage::loadFinished, browser, [&](bool ok) {
        // Only the first failed load counts; the successful load that follows must not open the
        // page once more.
        if (ok || refusedLoadEnded)
            return;
        refusedLoadEnded = true;
        // The refused address ends in &, so again=1 becomes one more parameter and the checksum
        // before it stays valid.
        QTimer::singleShot(0, browser, [&] { browser->open(refusedAddress + u"again=1"_s); });
    });
    QSignalSpy served(&m_site, &StandInSite::simOfflineServed);

    QCOMPARE(run(*m_handshake), std::optional(Outcome::Passed));

    QVERIFY(refusedLoadEnded);
    QCOMPARE(m_dialogs->messages, QStringList());
    // The refused navigation is recorded as well, but the site served just one request: the
    // refused one did not reach it.
    QCOMPARE(m_window->simulatorNavigations.size(), 2);
    QCOMPARE(served.count(), 1);
    QVERIFY(served.at(0).at(0).toString().endsWith(QStringLiteral("&again=1")));
}

void TstHandshake::waitForASiteThatDoesNotAnswer_data() {
    QTest::addColumn<bool>("dribble");
    QTest::newRow("never answers") << false;
    QTest::newRow("one byte a second") << true;
}

// The wait has no time limit; after a while the player is told what it waits for, and leaving
// it (the window closing) ends start-up without a box and asks the program to quit.
void TstHandshake::waitForASiteThatDoesNotAnswer() {
    QFETCH(bool, dribble);
    SilentSite site(dribble);
    QVERIFY(site.start());
    // A copy, so that the other tests keep the host of the site that answers.
    Settings settings = m_settings;
    settings.siteHost = site.host();
    Handshake handshake(m_window->targets(), *m_dialogs, QRandomGenerator(kSeed), settings,
                        m_prefixes);
    QStringList notices;
    QObject::connect(&handshake, &Handshake::waitNotice,
                     [&](const QString& text) { notices << text; });

    // Empty means that the timer did not fire at all, which the comparison with 0 below tells
    // apart from "fired, with no notice yet".
    std::optional<qsizetype> noticesAfterOneSecond;
    // Timers of this scope only: nothing of this test may fire once it has returned.
    QTimer oneSecond;
    oneSecond.setSingleShot(true);
    QObject::connect(&oneSecond, &QTimer::timeout, [&] { noticesAfterOneSecond = notices.size(); });
    oneSecond.start(1000);
    std::optional<bool> loadingWhenLeft;
    bool deadline = false;
    QTimer leave;
    leave.setInterval(20);
    // Polls for the first notice, so that abandon() is called from a timer and not from inside the
    // waitNotice signal.
    QObject::connect(&leave, &QTimer::timeout, [&] {
        if (notices.isEmpty())
            return;
        leave.stop();
        // Read before abandon(), so that it describes the page while the wait was still on.
        loadingWhenLeft = m_window->simulator->isLoading();
        handshake.abandon();
    });
    leave.start();
    QTimer giveUp;
    giveUp.setSingleShot(true);
    // Fires after 120 seconds, before run() gives up at 180. A missing notice thus also ends as
    // Abandoned, and only the deadline flag tells the two apart.
    QObject::connect(&giveUp, &QTimer::timeout, [&] {
        deadline = true;
        handshake.abandon();
    });
    giveUp.start(120000);

    QCOMPARE(run(handshake), std::optional(Outcome::Abandoned));

    QVERIFY(!deadline);
    QCOMPARE(noticesAfterOneSecond, std::optional<qsizetype>(0));
    // Exactly two notices: the text with the host waited for, then an empty one that takes it back
    // when the wait ends.
    QCOMPARE(notices, (QStringList{QStringLiteral("Ожидание сайта … ") + site.host(), QString()}));
    QCOMPARE(loadingWhenLeft, std::optional(true));
    QVERIFY(handshake.abandoned());
    // The browser did reach the site, so the wait was for an answer and not for a connection that
    // failed.
    QVERIFY(site.connections() >= 1);
    // At one byte a second, 4 bytes mean some seconds of waiting with data still coming in: a
    // trickle of data does not hold the notice back.
    if (dribble)
        QVERIFY(site.bytesSent() >= 4);
    QCOMPARE(m_dialogs->messages, QStringList());
    QCOMPARE(m_dialogs->errors, QStringList());
    QCOMPARE(m_dialogs->quitRequests, 1);
    // Start-up stopped at the wait: the newspaper was never opened.
    QCOMPARE(m_window->newspaperNavigations, QStringList());
}

// The window closed before start-up began: the handshake opens nothing and asks the program to
// quit.
void TstHandshake::abandonedBeforeItStarts() {
    m_handshake->abandon();
    QVERIFY(m_handshake->abandoned());

    // start() must still be called and must still report an end, and that from the event loop,
    // since run() turns down a signal sent from inside start().
    QCOMPARE(run(*m_handshake), std::optional(Outcome::Abandoned));

    QCOMPARE(m_dialogs->quitRequests, 1);
    QCOMPARE(m_dialogs->messages, QStringList());
    QCOMPARE(m_window->simulatorNavigations, QStringList());
    QCOMPARE(m_window->newspaperNavigations, QStringList());
}

TAVREL_WEBENGINE_TEST_MAIN(TstHandshake)
#include "handshake_test.moc"
