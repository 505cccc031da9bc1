/*
 * Drives the planner tab of a real main window together with the simulator page, in both
 * directions. One test fills the page's form by script, has the planner take it over and checks
 * the question that results. The other hands the planner a set-up, lets its runner find a fleet,
 * then opens that fleet on the simulator tab and follows the battle to the page's fields. The site
 * is started once for the class, while each test gets its own window over cleared settings. Page
 * and runner answer later than the click, so the tests wait on a label, a signal or a field.
 */
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>

#include <memory>

#include "app/mainwindow.h"
#include "app/plannerpanel.h"
#include "app/simulationrunner.h"
#include "browser/webbrowser.h"
#include "simbridge/page_query.h"
#include "simbridge/request.h"
#include "tests/browser/webtesting.h"
#include "tests/support/window.h"

using namespace Qt::StringLiterals;
using namespace tavrel;

namespace {

const QByteArray kRequestSecret = "Pl4nSec9";
const QByteArray kReplySecret = "r3Ply#Pl";

// The offline page's fields set as a player would: the defender, levels and an attacker fleet.
constexpr char kFillForm[] = R"JS(
(function () {
  var set = function (id, v) { document.getElementById(id).value = String(v); };
  set('attack', 2); set('shield2', 3); set('RB2', 4); set('LP2', 1); set('KORV', 55);
  return 0;
})()
)JS";

}  // namespace

// The planner's two ways to the simulator page: the set-up taken from the page's form, and the
// answer opened and fought there.
class PlannerWindowTest : public fixtures::WindowHarness {
    Q_OBJECT

  public:
    PlannerWindowTest() : WindowHarness(kRequestSecret, kReplySecret) {}

  private slots:
    void initTestCase();
    void init();
    void cleanup();
    void takesTheSimulatorsForm();
    void opensTheAnswerAndFightsIt();
};

void PlannerWindowTest::initTestCase() {
    // Both calls come before the first QSettings object: a default-constructed one finds its store
    // by the organization name, so the clear() in init() works on the test's own settings.
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(u"TavrelTest"_s);
    QVERIFY(startSite());
}

void PlannerWindowTest::init() {
    // Cleared before the window is built, so nothing saved during the preceding test can shape
    // this one.
    QSettings().clear();
    buildWindow(windowSettings());
    QVERIFY(start());
}

void PlannerWindowTest::cleanup() {
    closeWindow();
}

void PlannerWindowTest::takesTheSimulatorsForm() {
    evaluate(m_form->simulatorBrowser->page(), QString::fromLatin1(kFillForm));
    // The click below needs a visible button, so the planner's tab is made current first.
    m_form->pageTabs->setCurrentWidget(m_form->plannerTab);
    PlannerPanel* panel = m_form->plannerPanel;
    QVERIFY(panel->isVisible());
    QTest::mouseClick(panel->takeButton(), Qt::LeftButton);
    // The form is read from the page asynchronously; question() is looked at only once the label
    // names the defender's RB2=4 and LP2=1.
    WAIT_VERIFY(panel->setupLabel()->text().contains(u"RB 4, LP 1"_s));
    const PlanQuestion q = panel->question();
    // The script's values without KORV, the one attacker ship it sets.
    BattleSetup expected = setupFromAddress("attack=2&shield2=3&RB2=4&LP2=1");
    // The attacker's fleet on the page is not the question's.
    QCOMPARE(q.setup.attackerCounts, ShipCounts{});
    QCOMPARE(q.setup.defenderCounts, expected.defenderCounts);
    QCOMPARE(q.setup.tech.attacker.attack, 2);
    QCOMPARE(q.setup.tech.defender.shield, 3);
    QVERIFY(m_dialogs->errors.isEmpty());
}

void PlannerWindowTest::opensTheAnswerAndFightsIt() {
    PlannerPanel* panel = m_form->plannerPanel;
    panel->takeSetup(setupFromAddress("RB2=4&LP2=1"));
    // Only type 3 may be used, at most 30 of it, so any fleet found has to show up in fleet[3].
    for (const PlannerPanel::UnitRow& row : panel->unitRows()) {
        row.used->setChecked(row.type == 3);
        row.most->setValue(row.type == 3 ? 30 : 0);
    }
    m_form->pageTabs->setCurrentWidget(m_form->plannerTab);
    // The spy exists before the click, or an early answer could be missed.
    QSignalSpy answered(&panel->runner(), &PlanRunner::answered);
    QTest::mouseClick(panel->findButton(), Qt::LeftButton);
    WAIT_VERIFY(answered.count() == 1);
    const ShipCounts fleet = panel->answer()->best.fleet;
    QVERIFY(fleet[3] > 0);
    // With the answer shown the window still fits a 1366 x 768 screen below its title bar and
    // above a task bar.
    const QSize least = m_form->minimumSizeHint();
    QVERIFY2(least.width() <= 1366 && least.height() <= 768 - 70,
             qPrintable(u"%1 x %2"_s.arg(least.width()).arg(least.height())));

    QSignalSpy fought(&m_form->runner(), &SimulationRunner::fought);
    QTest::mouseClick(panel->openButton(), Qt::LeftButton);
    // Checked without waiting: the tab has to change within the click itself, before the battle is
    // over.
    QCOMPARE(m_form->pageTabs->currentWidget(), m_form->simulatorTab);
    WAIT_VERIFY(fought.count() == 1);
    const auto request = fought.first().first().value<std::shared_ptr<const FoughtRequest>>();
    QCOMPARE(request->setup.attackerCounts, fleet);
    QCOMPARE(request->setup.defenderCounts, setupFromAddress("RB2=4&LP2=1").defenderCounts);
    // The page shows the fleet in its fields and the battle's figures beside them.
    QWebEnginePage* page = m_form->simulatorBrowser->page();
    // The fields are filled by the page in its own time, hence the wait; RB2 is then read at once.
    WAIT_COMPARE(evaluate(page, u"document.getElementById('I').value"_s).toString(),
                 QString::number(fleet[3]));
    QCOMPARE(evaluate(page, u"document.getElementById('RB2').value"_s).toString(), u"4"_s);
    WAIT_VERIFY(evaluate(page, u"document.getElementById('win').textContent"_s).toString() !=
                u"—"_s);
    QVERIFY2(m_dialogs->errors.isEmpty(), qPrintable(m_dialogs->errors.join(u'\n')));
}

TAVREL_WEBENGINE_TEST_MAIN(PlannerWindowTest)
#include "plannerwindow_test.moc"
