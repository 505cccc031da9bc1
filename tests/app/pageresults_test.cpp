#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>

#include "app/mainwindow.h"
#include "app/pageresults.h"
#include "app/setuphistory.h"
#include "app/setupsharing.h"
#include "app/simulationrunner.h"
#include "app/statisticspanel.h"
#include "browser/webbrowser.h"
#include "simbridge/page_query.h"
#include "tests/browser/webtesting.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/window.h"

using namespace Qt::StringLiterals;
using namespace tavrel;

namespace {

const QByteArray kRequestSecret = "Rq8Lw3Zp";
const QByteArray kReplySecret = "y$6Nk2#dV";

constexpr char kSetup[] = "I=25&SH=4&I2=25&SH2=4&RB2=10";

// The state of the stand-in page's figures, read as the player sees them.
constexpr char kPageState[] = R"JS((function () {
  var cells = Array.from(document.querySelectorAll('.results td[id]'));
  var shown = cells.filter(function (c) { return c.textContent !== '\u2014'; });
  if (!shown.length) return 'none';
  return shown.some(function (c) { return c.classList.contains('stale'); }) ? 'stale' : 'fresh';
})())JS";

// A page with the figure elements of the page contract, and no script of its own.
constexpr char kContractPage[] =
    "<html><body><span id='marker'></span><table>"
    "<tr><td id='steps'>—</td><td id='win'>—</td><td id='loos'>—</td></tr>"
    "</table></body></html>";

}  // namespace

// The statistics beside the page and the results to copy follow the page's own results: they
// grey out under «устарело» exactly when the page's do, and go when those go.
class PageResultsTest : public fixtures::WindowHarness {
    Q_OBJECT

  public:
    PageResultsTest() : WindowHarness(kRequestSecret, kReplySecret) {}

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void watchReadsTheFigures();
    void panelFollowsThePage_data();
    void panelFollowsThePage();

  private:
    QString pageState() const {
        return evaluate(m_form->simulatorBrowser->page(), QString::fromLatin1(kPageState))
            .toString();
    }
    QString copiedResults() {
        QApplication::clipboard()->setText(u"before"_s);
        QTest::mouseClick(panelButton("copyResultsButton"), Qt::LeftButton);
        return QApplication::clipboard()->text();
    }

    std::unique_ptr<QTemporaryDir> m_folder;
};

void PageResultsTest::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(startSite());
}

void PageResultsTest::init() {
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
}

void PageResultsTest::cleanup() {
    closeWindow();
    m_folder.reset();
}

// The watch reads any page's figure elements: none shown, shown, greyed; the page's own
// scripts cannot reach it.
void PageResultsTest::watchReadsTheFigures() {
    QWebEngineView view;
    auto* page = new QWebEnginePage(&view);
    view.setPage(page);
    PageResultsWatch watch(page);
    QSignalSpy changed(&watch, &PageResultsWatch::changed);
    QSignalSpy loaded(page, &QWebEnginePage::loadFinished);
    page->setHtml(QString::fromUtf8(kContractPage), QUrl(siteUrl(u"/contract"_s)));
    QVERIFY(loaded.wait(60000));
    QCOMPARE(watch.state(), PageResults::None);

    evaluate(page, u"document.getElementById('win').textContent = '12'; 0"_s);
    WAIT_COMPARE(watch.state(), PageResults::Fresh);
    evaluate(page, u"document.getElementById('steps').textContent = '3,5'; 0"_s);
    evaluate(page, u"document.getElementById('steps').classList.add('stale'); 0"_s);
    WAIT_COMPARE(watch.state(), PageResults::Stale);
    evaluate(page, u"document.getElementById('steps').classList.remove('stale'); 0"_s);
    WAIT_COMPARE(watch.state(), PageResults::Fresh);
    evaluate(page,
             u"['steps', 'win'].forEach(id => document.getElementById(id)"
             ".textContent = '—'); 0"_s);
    WAIT_COMPARE(watch.state(), PageResults::None);
    // One signal a change, none for a state that stays.
    QCOMPARE(changed.size(), 4);
    QCOMPARE(changed.last().first().value<PageResults>(), PageResults::None);

    // The channel lives in a world of its own.
    QCOMPARE(evaluate(page, u"typeof qt"_s).toString(), u"undefined"_s);
}

void PageResultsTest::panelFollowsThePage_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("state");  // the page's, and so the panel's: none, stale

    QTest::newRow("a changed field") << u"field"_s << u"stale"_s;
    QTest::newRow("«Очистить»") << u"clear"_s << u"none"_s;
    QTest::newRow("a history entry opened") << u"history"_s << u"none"_s;
    QTest::newRow("a battle link pasted") << u"link"_s << u"none"_s;
    // The page greys its figures as it asks; the refused request leaves them so.
    QTest::newRow("a refused request") << u"refused"_s << u"stale"_s;
}

void PageResultsTest::panelFollowsThePage() {
    QFETCH(QString, action);
    QFETCH(QString, state);
    Settings settings = windowSettings();
    settings.historyFolder = m_folder->path();
    buildWindow(settings);
    m_form->runner().setThreads(2);
    QVERIFY(start());
    StatisticsPanel* panel = m_form->statisticsPanel;
    QVERIFY(!panel->hasStatistics());
    QCOMPARE(copiedResults(), u"before"_s);
    QCOMPARE(m_form->statusBar()->currentMessage(), SetupSharing::kNoResults);

    m_form->runsSpinBox->setValue(200);
    request(kSetup);
    WAIT_VERIFY(pageState() == u"fresh"_s && !m_form->runner().running());
    QVERIFY(panel->hasStatistics());
    QVERIFY(!panel->isStale());
    const QString fresh = copiedResults();
    QVERIFY2(fresh.startsWith(u"Раундов: "_s), qPrintable(fresh));

    WebBrowser* simulator = m_form->simulatorBrowser;
    if (action == u"field") {
        evaluate(simulator->page(),
                 u"var e = document.getElementById('SH');"
                 "e.value = '6';"
                 "e.dispatchEvent(new Event('input', {bubbles: true})); 0"_s);
    } else if (action == u"clear") {
        evaluate(simulator->page(), u"document.getElementById('clear').click(); 0"_s);
    } else if (action == u"history") {
        m_form->history().reopen(0);
    } else if (action == u"link") {
        m_dialogs->answer = QString::fromStdString(
            shareLink(m_site.host().toStdString(), setupFromAddress("SH=7&I2=3")));
        m_form->pasteLinkAction->trigger();
    } else {
        // As the player asks: a count typed in, then «Рассчитать бой».
        evaluate(simulator->page(),
                 u"var e = document.getElementById('I');"
                 "e.value = '60000000';"
                 "e.dispatchEvent(new Event('input', {bubbles: true}));"
                 "document.getElementById('fight').click(); 0"_s);
        WAIT_COMPARE(m_dialogs->errors.size(), 1);
    }
    WAIT_VERIFY(!simulator->isLoading() && pageState() == state);
    if (state == u"stale"_s) {
        WAIT_VERIFY(panel->isStale());
        QVERIFY(panel->hasStatistics());
        QVERIFY(panel->findChild<QLabel*>(u"staleNote"_s)->isVisible());
        QVERIFY(!panel->findChild<QWidget*>(u"statisticsFigures"_s)->isEnabled());
        // What is copied is what the panel shows, marked as out of date.
        QCOMPARE(copiedResults(), SetupSharing::kStaleLine + u'\n' + fresh);
        QCOMPARE(m_form->statusBar()->currentMessage(), SetupSharing::kResultsCopied);
    } else {
        WAIT_VERIFY(!panel->hasStatistics());
        QVERIFY(!panel->isStale());
        QCOMPARE(copiedResults(), u"before"_s);
        QCOMPARE(m_form->statusBar()->currentMessage(), SetupSharing::kNoResults);
    }

    // The next request's figures are fresh on the page and beside it.
    request(kSetup);
    WAIT_VERIFY(pageState() == u"fresh"_s && !m_form->runner().running());
    WAIT_VERIFY(panel->hasStatistics() && !panel->isStale());
    QVERIFY(copiedResults().startsWith(u"Раундов: "_s));
}

TAVREL_WEBENGINE_TEST_MAIN(PageResultsTest)
#include "pageresults_test.moc"
