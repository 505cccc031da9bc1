// Takes the pictures of the README: the simulator after a battle, the planner's answer for its
// defender, the calculator with a worked example, the statistics of a thousand battles beside
// the simulator, the round-by-round report of the worst of them, a sweep of the assault ships
// and the technology grid of the defender. Run under a real or virtual display wide enough for
// the page and the statistics side by side (docs/DEVELOPING.md):
//   xvfb-run -s "-screen 0 1600x900x24" build/<dir>/docs/screenshots/take_screenshots docs
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

#include "app/analysiscontrols.h"
#include "app/analysisrunner.h"
#include "app/battlereportwindow.h"
#include "app/gridwindow.h"
#include "app/mainwindow.h"
#include "app/plannerpanel.h"
#include "app/settings.h"
#include "app/statisticspanel.h"
#include "app/sweepwindow.h"
#include "browser/webbrowser.h"
#include "browser/webengine.h"
#include "site/standinsite.h"
#include "tests/browser/webtesting.h"

using namespace Qt::StringLiterals;
using namespace tavrel;

namespace {

// A mixed fleet against a defended planet, so that most result rows show something.
constexpr char kBattleScript[] = R"JS(
(function () {
  var set = function (id, v) { var e = document.getElementById(id); if (e) e.value = String(v); };
  set('attack', 12); set('shield', 11); set('br', 12);
  set('attack2', 11); set('shield2', 12); set('br2', 11);
  set('I', 800); set('SHT', 300); set('FR', 120); set('BB', 40); set('TR', 50);
  set('RB2', 400); set('IKL2', 150); set('GRO2', 20); set('LP2', 6);
  set('FP2', 30); set('MK2', 1); set('BK2', 1); set('I2', 100);
  document.getElementById('fight').click();
  return 0;
})()
)JS";

// A small battle whose outcome turns from the defender's to the attacker's between 20 and 32
// assault ships, and over the defender's weapons and shields around level 5 at 30 of them.
constexpr char kSweepScript[] = R"JS(
(function () {
  var set = function (id, v) { var e = document.getElementById(id); if (e) e.value = String(v); };
  var all = document.forms[0].elements;
  for (var i = 0; i < all.length; i++) if (all[i].tagName === 'INPUT' && all[i].name) all[i].value = '0';
  set('attack', 5); set('shield', 5); set('br', 5);
  set('attack2', 5); set('shield2', 5); set('br2', 5);
  set('I', 20); set('SHT', %1);
  set('RB2', 30); set('IKL2', 10); set('LP2', 1); set('MK2', 1);
  return 0;
})()
)JS";

bool save(QWidget* window, const QString& path) {
    // The screen holds what the web engine drew, which a widget grab may miss.
    QScreen* screen = window->screen();
    const QRect frame = window->frameGeometry();
    const QImage image =
        screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).toImage();
    if (image.isNull() || !image.save(path)) {
        std::fprintf(stderr, "could not save %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

void setText(QWidget* root, const char* name, const QString& text) {
    if (auto* e = root->findChild<QLineEdit*>(QString::fromLatin1(name))) {
        e->setText(text);
    }
}

}  // namespace

int main(int argc, char** argv) {
    prepareWebEngine();
    QApplication app(argc, argv);
    // The pictures show a first start, whatever an earlier run left behind: the last of them sets
    // «Боёв:» to 1000, which the window keeps, and the next run's simulator would fight 1000.
    QStandardPaths::setTestModeEnabled(true);
    QSettings().clear();
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs"));

    Settings settings = Settings::fromEnvironment(QString());
    StandInSite site(settings.requestSecret, settings.replySecret);
    if (!site.start()) {
        return 1;
    }
    settings = Settings::fromEnvironment(site.host());
    // The pictures' battles stay out of the user's own history.
    const QTemporaryDir history;
    settings.historyFolder = history.path();
    auto window = std::make_unique<MainWindow>(settings, std::make_unique<Dialogs>());
    window->move(40, 20);
    window->show();
    WebBrowser* simulator = window->simulatorBrowser;
    const bool ready = waitFor([&] {
        return window->startupDone() && !simulator->isLoading() &&
               evaluate(simulator->page(), u"!!document.getElementById('fight')"_s).toBool();
    });
    if (!ready) {
        return 1;
    }

    evaluate(simulator->page(), QString::fromLatin1(kBattleScript));
    waitFor([&] {
        return evaluate(simulator->page(), u"document.getElementById('def_lose_all').textContent"_s)
                   .toString()
                   .trimmed() != QStringLiteral("—");
    });
    waitFor([] { return false; }, 1000);  // let the page paint its figures
    bool ok = save(window.get(), out.filePath(QStringLiteral("simulator.png")));

    // The planner takes the page's defender and finds the cheapest fleet of four types.
    window->pageTabs->setCurrentWidget(window->plannerTab);
    PlannerPanel* planner = window->plannerPanel;
    planner->takeButton()->click();
    waitFor([&] { return planner->setupLabel()->text().contains(u"RB 400"_s); });
    // clang-format off
    const std::array<std::pair<int, int>, 4> usable{{{3, 4000}, {4, 1500}, {5, 600}, {6, 300}}};
    // clang-format on
    for (const PlannerPanel::UnitRow& row : planner->unitRows()) {
        row.used->setChecked(false);
        for (const auto& [type, most] : usable) {
            if (row.type == type) {
                row.used->setChecked(true);
                row.most->setValue(most);
            }
        }
    }
    planner->findButton()->click();
    waitFor([&] { return planner->answer() != nullptr; }, 120000);
    waitFor([] { return false; }, 1000);  // let the chart paint
    ok = save(window.get(), out.filePath(QStringLiteral("planner.png"))) && ok;

    window->pageTabs->setCurrentWidget(window->calculatorTab);
    QWidget* panel = window->calculatorTab;
    setText(panel, "enemyDrive1", u"14"_s);
    setText(panel, "enemyDrive2", u"12"_s);
    setText(panel, "enemyDrive3", u"10"_s);
    setText(panel, "enemyStart1", u"3"_s);
    setText(panel, "enemyStart2", u"118"_s);
    setText(panel, "enemyStart3", u"7"_s);
    setText(panel, "enemyFinish1", u"3"_s);
    setText(panel, "enemyFinish2", u"245"_s);
    setText(panel, "enemyFinish3", u"9"_s);
    if (auto* units = panel->findChild<QListWidget*>(QStringLiteral("enemyUnitTypes"))) {
        if (units->count() > 5) {
            units->item(5)->setCheckState(Qt::Checked);
        }
    }
    waitFor([] { return false; }, 1000);
    ok = save(window.get(), out.filePath(QStringLiteral("calculator.png"))) && ok;

    window->pageTabs->setCurrentWidget(window->simulatorTab);
    window->runsSpinBox->setValue(1000);
    evaluate(simulator->page(), QString::fromLatin1(kBattleScript));
    waitFor([&] { return window->statisticsPanel->isVisible(); });
    waitFor([] { return false; }, 1500);  // let the charts and the page paint
    ok = save(window.get(), out.filePath(QStringLiteral("statistics.png"))) && ok;

    if (auto* showWorst =
            window->statisticsPanel->findChild<QPushButton*>(QStringLiteral("showWorstButton")))
        showWorst->click();
    waitFor([&] { return !window->findChildren<BattleReportWindow*>().isEmpty(); });
    const auto reports = window->findChildren<BattleReportWindow*>();
    if (reports.isEmpty()) {
        std::fprintf(stderr, "no report window opened\n");
        return 1;
    }
    reports.first()->move(60, 60);
    waitFor([] { return false; }, 1000);
    ok = save(reports.first(), out.filePath(QStringLiteral("report.png"))) && ok;
    reports.first()->close();

    evaluate(simulator->page(), QString::fromLatin1(kSweepScript).arg(20));
    window->sweepAction->trigger();
    SweepWindow* sweep = window->sweepWindow;
    waitFor([&] { return sweep->isVisible(); });
    sweep->move(60, 40);
    sweep->chooseKey("SHT");
    sweep->fromBox->setValue(10);
    sweep->toBox->setValue(40);
    sweep->stepBox->setValue(1);
    sweep->fightBar->runsBox->setValue(500);
    sweep->fightBar->startButton->click();
    waitFor([&] { return !window->sweeps().running() && sweep->sweep() != nullptr; });
    waitFor([] { return false; }, 1500);  // let the chart paint
    ok = save(sweep, out.filePath(QStringLiteral("sweep.png"))) && ok;
    sweep->close();

    evaluate(simulator->page(), QString::fromLatin1(kSweepScript).arg(30));
    window->gridAction->trigger();
    GridWindow* grid = window->gridWindow;
    waitFor([&] { return grid->isVisible(); });
    grid->move(60, 40);
    grid->fightBar->runsBox->setValue(500);
    grid->fightBar->startButton->click();
    waitFor([&] { return !window->grids().running() && grid->grid() != nullptr; });
    waitFor([] { return false; }, 1000);
    ok = save(grid, out.filePath(QStringLiteral("grid.png"))) && ok;
    return ok ? 0 : 1;
}
