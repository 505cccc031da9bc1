#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>
#include <utility>

#include <sys/stat.h>

#include "app/battlereportwindow.h"
#include "app/history.h"
#include "app/mainwindow.h"
#include "app/noticebar.h"
#include "app/repeatcommand.h"
#include "app/replayrunner.h"
#include "app/settings.h"
#include "app/setuphistory.h"
#include "app/setupsharing.h"
#include "app/simulationrunner.h"
#include "app/statisticspanel.h"
#include "browser/webbrowser.h"
#include "simbridge/figures.h"
#include "simbridge/page_query.h"
#include "simbridge/params.h"
#include "simbridge/plain_text.h"
#include "site/standinsite.h"
#include "tests/browser/webtesting.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/window.h"

using namespace Qt::StringLiterals;
using namespace tavrel;

namespace {

const QByteArray kRequestSecret = "Hs7Kq2Wn";
const QByteArray kReplySecret = "p$4Lm9#xT";

// Two set-ups told apart by every part of their summary, one the size check refuses and one with a
// negative count.
constexpr char kFirst[] =
    "KLS=500&RR=400&RB2=1000&attack=10&shield=10&br=10&attack2=8&shield2=8"
    "&br2=8";
constexpr char kSecond[] = "I=25&SH=4&KORV=3&I2=25&SH2=4&LP2=2&MK2=1&B=5&P2=7&attack=3";
constexpr char kRefused[] = "I=50000000&I2=1";
constexpr char kNegative[] = "SHT=-50&I2=3";
// Long enough to be stopped while it runs.
constexpr char kLong[] = "I=3000&SH=300&I2=3000&LP2=30";

tavrel::BattleSetup setupOf(const char* query) {
    return tavrel::setupFromAddress(query);
}

QString summaryOf(const char* query) {
    return QString::fromStdString(tavrel::setupSummary(setupOf(query)));
}

QStringList listedSummaries(MainWindow& form) {
    QStringList summaries;
    QTreeWidget* list = form.statisticsPanel->historyList();
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        summaries << list->topLevelItem(i)->text(SetupHistory::kSummaryColumn);
    return summaries;
}

// Every field of the page's form by key, with the value the set-up gives it.
QList<QPair<QString, QString>> expectedFields(const tavrel::BattleSetup& setup) {
    QList<QPair<QString, QString>> fields;
    for (const tavrel::SetupKey& key : tavrel::setupKeys())
        fields.append(
            {QString::fromStdString(key.name), QString::number(tavrel::keyValue(setup, key))});
    return fields;
}

}  // namespace

// The history of fought set-ups, the copy commands and the way back from both to the page.
class TstHistorySharing : public fixtures::WindowHarness {
    Q_OBJECT

  public:
    TstHistorySharing() : WindowHarness(kRequestSecret, kReplySecret) {}

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void keepsFoughtRequestsAcrossARestart();
    void reopenedEntryFillsThePageUnfought();
    void sharedLinkPastedBackOpensTheSameSetup();
    void linkOfAnotherStartOpensAndNoLinkSaysWhy();
    void resultsGoToTheClipboardAsText();
    void clearingAsksFirst();
    void emptyFormIsFoughtButNotKept();
    void saveFailureIsANoticeUntilASaveWorks();
    void unreadableFileIsSetAsideAndReported_data();
    void unreadableFileIsSetAsideAndReported();
    void worstBattleReportEqualsTheCommandLine();

  private:
    void makeForm(const QString& folder);
    // Fights query with runs battles and waits until the history holds it.
    bool fight(const char* query, int runs);
    void expectPageHolds(const tavrel::BattleSetup& setup);
    QString status() const { return m_form->statusBar()->currentMessage(); }

    std::unique_ptr<QTemporaryDir> m_folder;
    QStringList m_served;
};

void TstHistorySharing::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("TavrelTest"));
    QVERIFY(startSite());
    connect(&m_site, &StandInSite::simOfflineServed, this,
            [this](const QString& url, bool) { m_served << url; });
}

void TstHistorySharing::init() {
    QSettings().clear();
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    m_served.clear();
}

void TstHistorySharing::cleanup() {
    closeWindow();
    m_folder.reset();
}

void TstHistorySharing::makeForm(const QString& folder) {
    Settings settings = windowSettings();
    settings.historyFolder = folder;
    buildWindow(settings);
    m_form->runner().setThreads(2);
}

bool TstHistorySharing::fight(const char* query, int runs) {
    const qsizetype before = m_form->history().store().entries().size();
    m_form->runsSpinBox->setValue(runs);
    request(query);
    return waitFor([&] {
        return m_form->history().store().entries().size() ==
                   std::min(before + 1, HistoryStore::kCapacity) &&
               !m_form->runner().running();
    });
}

void TstHistorySharing::expectPageHolds(const tavrel::BattleSetup& setup) {
    WebBrowser* simulator = m_form->simulatorBrowser;
    const auto fields = expectedFields(setup);
    // Opening a set-up is a navigation that may not have begun when this is called, so the page
    // still complete is no sign of it: wait until its fields hold the set-up, then say which
    // field does not.
    waitFor([&] {
        if (simulator->isLoading())
            return false;
        for (const auto& [key, value] : fields) {
            if (fieldValue(*simulator, key) != value)
                return false;
        }
        return true;
    });
    for (const auto& [key, value] : fields) {
        const QString shown = fieldValue(*simulator, key);
        QVERIFY2(shown == value, qPrintable(key + QStringLiteral(" shows ") + shown +
                                            QStringLiteral(", not ") + value));
    }
}

// Fought requests are kept newest first, with their figures; refused (too large, or with a
// negative count) and stopped ones are not.
// A new window on the same folder finds them all again.
void TstHistorySharing::keepsFoughtRequestsAcrossARestart() {
    makeForm(m_folder->path());
    QVERIFY(start());
    QVERIFY(fight(kFirst, 1));

    request(kRefused);
    WAIT_COMPARE(m_dialogs->errors.size(), 1);
    request(kNegative);
    WAIT_COMPARE(m_dialogs->errors.size(), 2);
    QVERIFY2(m_dialogs->errors.last().contains(u"Штурмовик (SHT) = -50 у атакующего"_s),
             qPrintable(m_dialogs->errors.last()));
    QVERIFY(!m_form->runner().running());
    m_form->runsSpinBox->setValue(100000);
    request(kLong);
    WAIT_VERIFY(m_form->runner().running());
    WAIT_VERIFY(m_form->stopButton->isVisible());
    QTest::mouseClick(m_form->stopButton, Qt::LeftButton);
    QVERIFY(!m_form->runner().running());

    QVERIFY(fight(kSecond, 40));
    const QStringList expected{summaryOf(kSecond), summaryOf(kFirst)};
    QCOMPARE(listedSummaries(*m_form), expected);
    const HistoryEntry newest = m_form->history().store().entries().first();
    QCOMPARE(newest.battles, 40);
    QCOMPARE(newest.query, QString::fromStdString(tavrel::setupQuery(setupOf(kSecond))));
    QTreeWidgetItem* row = m_form->statisticsPanel->historyList()->topLevelItem(0);
    QCOMPARE(row->text(SetupHistory::kBattlesColumn), QStringLiteral("40"));
    QVERIFY2(row->text(SetupHistory::kWinColumn).endsWith(QStringLiteral(" %")),
             qPrintable(row->text(SetupHistory::kWinColumn)));

    makeForm(m_folder->path());
    QCOMPARE(listedSummaries(*m_form), expected);
    QCOMPARE(m_form->history().store().entries().first(), newest);
    QCOMPARE(status(), QString());
}

// A double-click on an entry opens its set-up in the offline page with every field filled, and
// fights nothing.
void TstHistorySharing::reopenedEntryFillsThePageUnfought() {
    makeForm(m_folder->path());
    QVERIFY(start());
    QVERIFY(fight(kFirst, 1));
    QVERIFY(fight(kSecond, 1));
    const qsizetype served = m_served.size();

    QTreeWidgetItem* older = m_form->statisticsPanel->historyList()->topLevelItem(1);
    emit m_form->statisticsPanel->historyList()->itemDoubleClicked(older, 0);
    WAIT_COMPARE(m_served.size(), served + 1);
    expectPageHolds(setupOf(kFirst));
    tavrel::ParamList params;
    params.replace(tavrel::splitParams(m_served.last().toStdString(), "&"));
    QVERIFY2(!tavrel::isSimulationRequest(params), qPrintable(m_served.last()));
    QVERIFY(!m_form->runner().running());
    QCOMPARE(m_form->history().store().entries().size(), 2);
    QCOMPARE(m_dialogs->errors, QStringList());
}

// The link copied from the page, pasted back through «Вставить ссылку на бой», opens the same
// set-up: from the menu and from the panel alike.
void TstHistorySharing::sharedLinkPastedBackOpensTheSameSetup() {
    makeForm(m_folder->path());
    QVERIFY(start());
    QVERIFY(fight(kSecond, 1));
    emit m_form->statisticsPanel->historyList()->itemDoubleClicked(
        m_form->statisticsPanel->historyList()->topLevelItem(0), 0);
    expectPageHolds(setupOf(kSecond));
    // A change the player made on the page goes into the link too.
    evaluate(m_form->simulatorBrowser->page(),
             u"document.forms[0].elements['KLS'].value = '77'; 0"_s);
    tavrel::BattleSetup shown = setupOf(kSecond);
    shown.attackerCounts[13] = 77;
    const QString expected =
        QString::fromStdString(tavrel::shareLink(m_site.host().toStdString(), shown));

    for (const bool fromMenu : {true, false}) {
        QApplication::clipboard()->setText(QStringLiteral("nothing yet"));
        if (fromMenu)
            m_form->copyLinkAction->trigger();
        else
            QTest::mouseClick(panelButton("copyLinkButton"), Qt::LeftButton);
        WAIT_COMPARE(QApplication::clipboard()->text(), expected);
        QCOMPARE(status(), SetupSharing::kLinkCopied);
    }

    // Pasted back: the page is loaded away from the set-up first, so only the link can fill it.
    m_form->history().reopen(0);
    expectPageHolds(setupOf(kSecond));
    const qsizetype served = m_served.size();
    m_dialogs->answer = QApplication::clipboard()->text();
    m_form->pasteLinkAction->trigger();
    QCOMPARE(m_dialogs->queries.last().text, expected);
    WAIT_COMPARE(m_served.size(), served + 1);
    expectPageHolds(shown);
    QCOMPARE(m_dialogs->errors, QStringList());
}

// With the stand-in as the site, a battle link copied while it had another port opens the same
// set-up; a text that is no battle link opens nothing and the status bar says why.
void TstHistorySharing::linkOfAnotherStartOpensAndNoLinkSaysWhy() {
    Settings settings = windowSettings();
    settings.historyFolder = m_folder->path();
    settings.siteIsStandIn = true;
    buildWindow(settings);
    QVERIFY(start());
    const tavrel::BattleSetup setup = setupOf(kSecond);
    const QString otherHost =
        QStringLiteral("127.0.0.1:%1").arg(m_site.port() == 40000 ? 40001 : 40000);
    const qsizetype served = m_served.size();
    m_dialogs->answer = QString::fromStdString(tavrel::shareLink(otherHost.toStdString(), setup));
    m_form->pasteLinkAction->trigger();
    WAIT_COMPARE(m_served.size(), served + 1);
    QCOMPARE(tavrel::setupQuery(tavrel::setupFromAddress(m_served.last().toStdString())),
             tavrel::setupQuery(setup));
    WAIT_VERIFY(!m_form->simulatorBrowser->isLoading());
    QCOMPARE(fieldValue(*m_form->simulatorBrowser, u"KORV"_s), u"3"_s);
    QVERIFY(!m_form->runner().running());

    for (const auto& [text, said] :
         {std::pair{u"Бой завтра в 12:30"_s, u"это не адрес"_s},
          std::pair{u"https://forum.example.test/topic?id=5"_s, u"forum.example.test"_s}}) {
        m_form->statusBar()->clearMessage();
        m_dialogs->answer = text;
        m_form->pasteLinkAction->trigger();
        QVERIFY2(status().startsWith(u"Ссылка не открыта: "_s) && status().contains(said),
                 qPrintable(status()));
        QVERIFY(!m_form->simulatorBrowser->isLoading());
    }
    QCOMPARE(m_served.size(), served + 1);
    QCOMPARE(m_dialogs->errors, QStringList());
}

// «Копировать результаты» copies the figures of the request on the page and its statistics; a
// page that went elsewhere has none to copy.
void TstHistorySharing::resultsGoToTheClipboardAsText() {
    makeForm(m_folder->path());
    QVERIFY(start());
    QTest::mouseClick(panelButton("copyResultsButton"), Qt::LeftButton);
    QCOMPARE(status(), SetupSharing::kNoResults);

    QVERIFY(fight(kSecond, 200));
    QApplication::clipboard()->setText(QString());
    QTest::mouseClick(panelButton("copyResultsButton"), Qt::LeftButton);
    QCOMPARE(status(), SetupSharing::kResultsCopied);
    const QString text = QApplication::clipboard()->text();
    const QString steps = evaluate(m_form->simulatorBrowser->page(),
                                   u"document.getElementById('steps').textContent"_s)
                              .toString();
    QVERIFY2(text.startsWith(QStringLiteral("Раундов: ") + steps + QStringLiteral("\n")),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("\nБоёв: 200, начальное число: ")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("\nЛучший бой для атакующего: №")), qPrintable(text));
    QCOMPARE(text.count(QLatin1Char('\n')), 15 + 12);

    m_form->history().reopen(0);
    WAIT_VERIFY(!m_form->simulatorBrowser->isLoading());
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    QTest::mouseClick(panelButton("copyResultsButton"), Qt::LeftButton);
    QCOMPARE(status(), SetupSharing::kNoResults);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("kept"));
}

// «Очистить историю» asks first: No keeps every entry, Yes empties the list and the file.
void TstHistorySharing::clearingAsksFirst() {
    makeForm(m_folder->path());
    QVERIFY(start());
    QVERIFY(fight(kFirst, 1));

    m_dialogs->confirmAnswer = false;
    QTest::mouseClick(panelButton("clearHistoryButton"), Qt::LeftButton);
    QCOMPARE(m_dialogs->questions, QStringList{SetupHistory::kClearQuestion});
    QCOMPARE(listedSummaries(*m_form), QStringList{summaryOf(kFirst)});

    m_dialogs->confirmAnswer = true;
    QTest::mouseClick(panelButton("clearHistoryButton"), Qt::LeftButton);
    QCOMPARE(m_dialogs->questions.size(), 2);
    QCOMPARE(listedSummaries(*m_form), QStringList());
    makeForm(m_folder->path());
    QCOMPARE(listedSummaries(*m_form), QStringList());
}

// An empty form is fought as the page asks, its figures written, but it is no set-up to find
// again in the history.
void TstHistorySharing::emptyFormIsFoughtButNotKept() {
    makeForm(m_folder->path());
    QVERIFY(start());
    QVERIFY(fight(kFirst, 1));
    QObject receiver;
    std::shared_ptr<const FoughtRequest> empty;
    connect(&m_form->runner(), &SimulationRunner::fought, &receiver,
            [&](std::shared_ptr<const FoughtRequest> fought) { empty = std::move(fought); });
    m_form->runsSpinBox->setValue(100);
    request("");
    WAIT_VERIFY(empty != nullptr);
    QCOMPARE(empty->tally.runs, 100);
    const QString steps = QString::fromStdString(
        formatDecimal(empty->figures.meanRounds, QLocale::system().decimalPoint().toStdString()));
    WAIT_COMPARE(evaluate(m_form->simulatorBrowser->page(),
                          u"document.getElementById('steps').textContent"_s)
                     .toString(),
                 steps);
    QCOMPARE(listedSummaries(*m_form), QStringList{summaryOf(kFirst)});
    QCOMPARE(m_form->history().store().entries().size(), 1);
    QCOMPARE(m_dialogs->errors, QStringList());
}

// A history that cannot be written says so above the pages until a save works again; the list
// shows the requests meanwhile, and the later save writes them all.
void TstHistorySharing::saveFailureIsANoticeUntilASaveWorks() {
    // The folder is a file, so neither it nor the history in it can be made.
    const QString blocked = m_folder->filePath(QStringLiteral("not-a-folder"));
    QFile file(blocked);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    makeForm(blocked);
    QVERIFY(start());
    QVERIFY(fight(kFirst, 1));
    const QStringList notices = m_form->noticeBar->texts();
    QCOMPARE(notices.size(), 1);
    QVERIFY2(notices.front().startsWith(QStringLiteral("Историю не удалось сохранить")),
             qPrintable(notices.front()));
    QVERIFY(m_form->noticeBar->isVisible());
    QCOMPARE(listedSummaries(*m_form), QStringList{summaryOf(kFirst)});

    QVERIFY(QFile::remove(blocked));
    QVERIFY(fight(kSecond, 1));
    QCOMPARE(m_form->noticeBar->texts(), QStringList());
    QVERIFY(m_form->noticeBar->isHidden());
    HistoryStore reread(blocked);
    QCOMPARE(reread.load(), HistoryStore::Outcome{});
    QCOMPARE(reread.entries().size(), 2);
    QCOMPARE(m_dialogs->errors, QStringList());
}

void TstHistorySharing::unreadableFileIsSetAsideAndReported_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("kept");

    QTest::newRow("not JSON") << QStringLiteral("cut") << 0;
    // Opening it without care would wait for a writer for ever.
    QTest::newRow("FIFO") << QStringLiteral("fifo") << 0;
    QTest::newRow("cut after one entry") << QStringLiteral("entry") << 1;
}

// A file that is not a sound history is moved aside, with what can be read of it kept, and
// named above the pages at start. The notice stays through the start-up and the menu's status
// tips, shows the whole path, and goes when closed.
void TstHistorySharing::unreadableFileIsSetAsideAndReported() {
    QFETCH(QString, kind);
    QFETCH(int, kept);
    const QString path = QDir(m_folder->path()).filePath(HistoryStore::kFileName);
    if (kind == QStringLiteral("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else {
        QByteArray bytes = "{\"version\": 1, \"entries\": [";
        if (kind == QStringLiteral("entry")) {
            HistoryStore writer(m_folder->filePath(QStringLiteral("writer")));
            HistoryEntry entry;
            entry.time = QDateTime::currentDateTimeUtc();
            entry.summary = summaryOf(kFirst);
            entry.query = QString::fromLatin1(kFirst);
            entry.battles = 1;
            QCOMPARE(writer.add(entry).saved, true);
            QFile written(writer.filePath());
            QVERIFY(written.open(QIODevice::ReadOnly));
            bytes = written.readAll();
            bytes.chop(20);
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
    }
    makeForm(m_folder->path());
    QCOMPARE(listedSummaries(*m_form).size(), kept);
    const QStringList aside = QDir(m_folder->path())
                                  .entryList({QStringLiteral("history-unreadable-*.json")},
                                             QDir::AllEntries | QDir::System);
    QCOMPARE(aside.size(), 1);
    const QString asidePath =
        QDir::toNativeSeparators(QDir(m_folder->path()).filePath(aside.front()));
    const auto expectNotice = [&] {
        QCOMPARE(m_form->noticeBar->texts().size(), 1);
        const QString notice = m_form->noticeBar->texts().front();
        QVERIFY2(notice.contains(asidePath), qPrintable(notice));
        QVERIFY2(notice.startsWith(kept ? QStringLiteral("История прочитана не полностью")
                                        : QStringLiteral("Историю не удалось прочитать")),
                 qPrintable(notice));
    };
    expectNotice();
    QCOMPARE(status(), QString());
    QVERIFY(start());
    expectNotice();

    // The mouse passing over the menu sends an empty status tip, which clears the status bar.
    m_form->statusBar()->showMessage(QStringLiteral("Подсказка"));
    QStatusTipEvent emptyTip{QString()};
    QApplication::sendEvent(m_form->menuBar(), &emptyTip);
    QCOMPARE(status(), QString());
    expectNotice();
    QLabel* label = m_form->noticeBar->shownLabels().front();
    QVERIFY(label->isVisible());
    for (const QString& word : label->text().split(QLatin1Char(' ')))
        QVERIFY2(label->fontMetrics().horizontalAdvance(word) <= label->contentsRect().width(),
                 qPrintable(word));
    QVERIFY(label->height() >= label->heightForWidth(label->width()));
    QVERIFY(m_form->noticeBar->geometry().bottom() < m_form->pageTabs->geometry().top());

    QTest::mouseClick(m_form->noticeBar->shownCloseButtons().front(), Qt::LeftButton);
    QCOMPARE(m_form->noticeBar->texts(), QStringList());
    QVERIFY(m_form->noticeBar->isHidden());
}

// What tavrel-battle prints for args; empty when it fails.
QString commandLine(const QStringList& args) {
    QProcess cli;
    cli.start(QStringLiteral(TAVREL_BATTLE_EXE), args);
    if (!cli.waitForFinished(120000) || cli.exitCode() != 0)
        return QString();
    return QString::fromUtf8(cli.readAllStandardOutput());
}

// What the shell prints for a command the window shows, run with the tavrel-battle built here;
// empty when it fails.
QString shownCommandPrints(const QString& command) {
    const QString program = QStringLiteral("tavrel-battle ");
    if (!command.startsWith(program))
        return QString();
    QProcess shell;
    shell.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"),
                 QStringLiteral("'" TAVREL_BATTLE_EXE "' ") + command.mid(program.size())});
    if (!shell.waitForFinished(120000) || shell.exitCode() != 0)
        return QString();
    return QString::fromUtf8(shell.readAllStandardOutput());
}

// From the statistics of a thousand battles, «Показать бой» beside the worst one opens its
// report in a window of its own, and «Копировать» there gives what tavrel-battle --report prints
// for that seed and battle; the battle is the one the command line names the worst, too. The
// commands the panel and the report show, copied and run in a shell, print the same.
void TstHistorySharing::worstBattleReportEqualsTheCommandLine() {
    constexpr char kBalanced[] = "I=30&SH=4&I2=25&SH2=4";
    constexpr std::uint64_t kSeed = 77;
    makeForm(m_folder->path());
    LaunchOptions options;
    options.seed = kSeed;
    m_form->setLaunchOptions(options);
    QVERIFY(start());
    QVERIFY(!panelButton("showWorstButton")->isEnabled());
    QVERIFY(fight(kBalanced, 1000));
    QVERIFY(panelButton("showWorstButton")->isEnabled());

    const QString query = QStringLiteral("sim=1&") + QString::fromLatin1(kBalanced);
    const QString json =
        commandLine({QStringLiteral("--json"), QStringLiteral("--runs"), QStringLiteral("1000"),
                     QStringLiteral("--seed"), QString::number(kSeed), query});
    const qsizetype at = json.indexOf(QStringLiteral("\"worst_battle\":"));
    QVERIFY2(at >= 0, qPrintable(json));
    const QString worst =
        json.mid(at + 15).section(QLatin1Char(','), 0, 0).section(QLatin1Char('}'), 0, 0);
    QVERIFY2(m_form->statisticsPanel->worstLabel()->text().contains(QStringLiteral("№") + worst),
             qPrintable(m_form->statisticsPanel->worstLabel()->text() + u" / "_s + worst));

    RepeatCommandView* panelCommand = m_form->statisticsPanel->repeatCommand();
    QVERIFY(panelCommand->isVisible());
    QApplication::clipboard()->setText(QString());
    QTest::mouseClick(panelCommand->copyButton, Qt::LeftButton);
    QCOMPARE(QApplication::clipboard()->text(), panelCommand->command());
    const QString statements =
        commandLine({QStringLiteral("--runs"), QStringLiteral("1000"), QStringLiteral("--seed"),
                     QString::number(kSeed), query});
    QVERIFY(!statements.isEmpty());
    QCOMPARE(shownCommandPrints(QApplication::clipboard()->text()), statements);

    QTest::mouseClick(panelButton("showWorstButton"), Qt::LeftButton);
    // Fought in the background: the click returns before the report is there.
    QVERIFY(m_form->replays().running());
    QVERIFY(m_form->findChildren<BattleReportWindow*>().isEmpty());
    WAIT_COMPARE(m_form->findChildren<BattleReportWindow*>().size(), 1);
    BattleReportWindow* report = m_form->findChildren<BattleReportWindow*>().first();
    QVERIFY(report->isVisible());
    QVERIFY(report->isWindow());
    QVERIFY2(report->windowTitle().startsWith(QStringLiteral("Бой №") + worst +
                                              u" — худший для атакующего,"_s),
             qPrintable(report->windowTitle()));

    QApplication::clipboard()->setText(QString());
    QTest::mouseClick(report->copyButton, Qt::LeftButton);
    const QString expected =
        commandLine({QStringLiteral("--seed"), QString::number(kSeed), QStringLiteral("--battle"),
                     worst, QStringLiteral("--report"), query});
    QVERIFY(!expected.isEmpty());
    QCOMPARE(QApplication::clipboard()->text(), expected);
    QCOMPARE(m_form->statusBar()->currentMessage(), u"Отчёт о бое №"_s + worst + u" скопирован"_s);
    QVERIFY(report->repeatCommand->isVisible());
    QTest::mouseClick(report->repeatCommand->copyButton, Qt::LeftButton);
    QCOMPARE(QApplication::clipboard()->text(), report->repeatCommand->command());
    QCOMPARE(shownCommandPrints(QApplication::clipboard()->text()), expected);
    QCOMPARE(m_dialogs->errors, QStringList());
}

TAVREL_WEBENGINE_TEST_MAIN(TstHistorySharing)
#include "historysharing_test.moc"
