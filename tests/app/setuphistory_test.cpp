/*
 * Checks which fights SetupHistory keeps, what its list shows for them and which notices it leaves
 * when its file cannot be written or read. Each test has a temporary folder, a list and a notice
 * bar of its own from init, prepares the folder as it needs and only then calls makeHistory, which
 * builds the history and loads it. Fights are added through add, and the results are read from the
 * list, the notices and the store. Where it matters what reached the disk, a separate HistoryStore
 * writes or reads the same folder.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>

#include "app/linkredirect.h"
#include "app/noticebar.h"
#include "app/setuphistory.h"
#include "simbridge/page_query.h"
#include "simbridge/request.h"
#include "tests/support/grouped.h"
#include "tests/support/scripted_dialogs.h"

using namespace tavrel;

namespace {

// A request as it looks after 100 battles that were all draws. The loss figures keep their
// defaults unless a test sets them.
FoughtRequest fought(const char* query) {
    FoughtRequest request;
    request.setup = setupFromAddress(query);
    request.tally.runs = 100;
    request.tally.draws = 100;
    return request;
}

}  // namespace

// The window's side of the history: which fights it keeps, and the notices it leaves.
class SetupHistoryTest : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void emptySetUpIsNotKept_data();
    void emptySetUpIsNotKept();
    void unsavedNoticeGoesOnceASaveWorks();
    void setAsideNoticeStays();
    void listGroupsItsNumbers();

  private:
    void makeHistory(const QString& folder);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QTreeWidget> m_list;
    std::unique_ptr<NoticeBar> m_notices;
    ScriptedDialogs m_dialogs;
    LinkPrefixes m_prefixes;
    std::unique_ptr<SetupHistory> m_history;
    // Collects the texts passed to the history's status callback. Two tests expect it to stay
    // empty, because a problem with the file belongs in the notice bar.
    QStringList m_status;
};

void SetupHistoryTest::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_list = std::make_unique<QTreeWidget>();
    m_notices = std::make_unique<NoticeBar>();
    m_status.clear();
}

void SetupHistoryTest::cleanup() {
    // The history goes first, as it was given plain pointers to the list and the notice bar. The
    // folder goes last, once nothing uses it.
    m_history.reset();
    m_notices.reset();
    m_list.reset();
    m_dir.reset();
}

// Not part of init, because load reads the folder at once: a test has to put its broken file,
// blocking file or older entry there before this call.
void SetupHistoryTest::makeHistory(const QString& folder) {
    m_history = std::make_unique<SetupHistory>(
        SetupHistory::Targets{m_list.get(), nullptr, m_notices.get()}, m_dialogs, m_prefixes,
        [this](const QString& text) { m_status << text; }, folder, QStringLiteral(","));
    m_history->load();
}

void SetupHistoryTest::emptySetUpIsNotKept_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("kept");

    // The address has levels for both sides but no units, so there is no fight worth keeping.
    // Units on one side are enough, as the next two rows show.
    QTest::newRow("no units on either side")
        << QStringLiteral("sim=1&attack=10&shield2=3") << false;
    QTest::newRow("attacker only") << QStringLiteral("sim=1&SH=1") << true;
    QTest::newRow("defender only") << QStringLiteral("sim=1&RB2=5") << true;
}

void SetupHistoryTest::emptySetUpIsNotKept() {
    QFETCH(QString, query);
    QFETCH(bool, kept);
    makeHistory(m_dir->path());
    m_history->add(fought(query.toLatin1().constData()), QDateTime::currentDateTimeUtc());
    QCOMPARE(m_history->store().entries().size(), kept ? 1 : 0);
    QCOMPARE(m_list->topLevelItemCount(), kept ? 1 : 0);
    // A set-up that is not kept does not create the file either, so neither load nor the refused
    // add writes anything. The refusal leaves no notice.
    QCOMPARE(QFile::exists(m_history->store().filePath()), kept);
    QCOMPARE(m_notices->texts(), QStringList());
}

// A failure to save shows until a later save works, and then goes: by then the file holds what
// the failed save could not write.
void SetupHistoryTest::unsavedNoticeGoesOnceASaveWorks() {
    // A plain file stands where the history expects its folder, so nothing can be written below
    // it. Unlike a folder without write permission, this also holds for a user whom permissions do
    // not stop.
    const QString blocked = m_dir->filePath(QStringLiteral("data"));
    QFile blocker(blocked);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    makeHistory(blocked);
    const QDateTime time = QDateTime::currentDateTimeUtc();

    m_history->add(fought("sim=1&SH=1"), time);
    m_history->add(fought("sim=1&SH=2"), time.addSecs(1));
    // Two saves have failed by now, but the notice is there once and is not repeated for each
    // failure.
    QCOMPARE(m_notices->texts().size(), 1);
    QVERIFY2(m_notices->texts().front().startsWith(QStringLiteral("Историю не удалось сохранить")),
             qPrintable(m_notices->texts().front()));
    // The list shows both fights although neither is on disk.
    QCOMPARE(m_list->topLevelItemCount(), 2);

    // With the blocking file gone, the next save can make the folder by that name.
    QVERIFY(QFile::remove(blocked));
    m_history->add(fought("sim=1&SH=3"), time.addSecs(2));
    QCOMPARE(m_notices->texts(), QStringList());
    HistoryStore reread(blocked);
    QCOMPARE(reread.load(), HistoryStore::Outcome{});
    // Three entries and not one: a save writes the whole history, so the two fights whose own
    // saves failed are in the file now.
    QCOMPARE(reread.entries().size(), 3);
    QCOMPARE(m_status, QStringList());
}

// What was set aside is said once and stays: saving again does not make it less so.
void SetupHistoryTest::setAsideNoticeStays() {
    QFile file(QDir(m_dir->path()).filePath(HistoryStore::kFileName));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The text breaks off inside the array, so it cannot be parsed as JSON and load has to set the
    // file aside.
    file.write("{\"version\": 1, \"entries\": [");
    file.close();
    makeHistory(m_dir->path());
    QCOMPARE(m_notices->texts().size(), 1);
    const QString setAside = m_notices->texts().front();
    QVERIFY2(setAside.startsWith(QStringLiteral("Историю не удалось прочитать")),
             qPrintable(setAside));

    m_history->add(fought("sim=1&SH=1"), QDateTime::currentDateTimeUtc());
    // The very same text is expected after a save that works, in contrast to the notice about a
    // failed save, which such a save removes.
    QCOMPARE(m_notices->texts(), QStringList{setAside});
    QCOMPARE(m_status, QStringList());
}

// Every number of the list is grouped, the summaries of entries written before they were too;
// the defender's losses say what they leave out.
void SetupHistoryTest::listGroupsItsNumbers() {
    HistoryEntry older;
    // A minute older than the fight added below, so it belongs in the second row of the list.
    older.time = QDateTime::currentDateTimeUtc().addSecs(-60);
    // The stored summary is ungrouped and leaves out the KLS units that the query has. The row is
    // expected to read "2 500 KLS, 1 000 RB", so the list has to build its text from the query and
    // not from this string.
    older.summary = QStringLiteral("1000 RB ур. 0/0/0 ↔ 0/0/0");
    older.query = QStringLiteral("RB2=1000&KLS=2500");
    older.battles = 1;
    // Writes the entry to disk before the history is made, so that it gets into the list through
    // load and not through add.
    HistoryStore writer(m_dir->path());
    QVERIFY(writer.add(older).saved);
    makeHistory(m_dir->path());

    FoughtRequest request = fought("sim=1&I=12000&RB2=3000");
    request.tally.runs = 10000;
    // The loss column is expected to show this total as it stands, with its digits grouped and not
    // divided by the 10,000 battles.
    request.figures.attackerLossTotal = 1234567;
    m_history->add(request, QDateTime::currentDateTimeUtc());
    QCOMPARE(m_list->topLevelItemCount(), 2);
    const QTreeWidgetItem* newest = m_list->topLevelItem(0);
    QCOMPARE(newest->text(SetupHistory::kSummaryColumn),
             fixtures::grouped(QStringLiteral("12 000 I, 3 000 RB ур. 0/0/0 ↔ 0/0/0")));
    QCOMPARE(newest->text(SetupHistory::kBattlesColumn),
             fixtures::grouped(QStringLiteral("10 000")));
    QCOMPARE(newest->text(SetupHistory::kLossColumn),
             fixtures::grouped(QStringLiteral("1 234 567")));
    // No loss of the defender was set, so the tooltip gives 0, and the text after it explains why
    // such a number may be low.
    QVERIFY2(newest->toolTip(SetupHistory::kSummaryColumn)
                 .endsWith(QStringLiteral("Потери защитника в среднем: 0 (оборона и купола ничего "
                                          "не стоят, их потери здесь не считаются)")),
             qPrintable(newest->toolTip(SetupHistory::kSummaryColumn)));
    QCOMPARE(m_list->topLevelItem(1)->text(SetupHistory::kSummaryColumn),
             fixtures::grouped(QStringLiteral("2 500 KLS, 1 000 RB ур. 0/0/0 ↔ 0/0/0")));
}

QTEST_MAIN(SetupHistoryTest)
#include "setuphistory_test.moc"
