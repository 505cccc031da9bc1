#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include "app/history.h"
#include "simbridge/figures.h"
#include "simbridge/page_query.h"

using namespace tavrel;

Q_DECLARE_METATYPE(QList<HistoryEntry>)

namespace {

const QDateTime kTime = QDateTime(QDate(2026, 12, 20), QTime(13, 27, 29, 125), Qt::UTC);

// An entry whose every field depends on n, so entries in the wrong order or mixed up show.
HistoryEntry entry(int n) {
    HistoryEntry e;
    e.time = kTime.addSecs(n);
    e.summary = QStringLiteral("%1 KLS, — ур. 10/10/10 ↔ 8/8/8").arg(n);
    e.query = QStringLiteral("attack=10&KLS=%1").arg(n);
    e.battles = 1000 + n;
    e.winChance = 0.1 * n;
    e.attackerLoss = 5000000.5 * n;
    e.defenderLoss = -7.25 * n;
    return e;
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<cannot open " + path.toUtf8() + ">";
    return file.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The aside files in the folder, by name.
QStringList asideFiles(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("history-unreadable-*")},
                                  QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

// A history file as this program writes it, with the given entry objects.
QByteArray historyFile(const QJsonArray& entries, int version = 1) {
    QJsonObject root;
    root.insert(QStringLiteral("version"), version);
    root.insert(QStringLiteral("entries"), entries);
    return QJsonDocument(root).toJson();
}

QJsonObject goodEntryObject() {
    QJsonObject o;
    o.insert(QStringLiteral("time"), QStringLiteral("2026-12-20T13:27:29.125Z"));
    o.insert(QStringLiteral("summary"), QStringLiteral("1 SH, — ур. 0/0/0 ↔ 0/0/0"));
    o.insert(QStringLiteral("query"), QStringLiteral("SH=1"));
    o.insert(QStringLiteral("battles"), 1);
    o.insert(QStringLiteral("winChance"), 100);
    o.insert(QStringLiteral("attackerLoss"), 0);
    o.insert(QStringLiteral("defenderLoss"), 0);
    return o;
}

QJsonObject goodEntryWith(const QString& key, const QJsonValue& value) {
    QJsonObject o = goodEntryObject();
    if (value.isUndefined())
        o.remove(key);
    else
        o.insert(key, value);
    return o;
}

}  // namespace

// The history file: written and read back, bad files set aside and reported, the cap, failures.
class HistoryTest : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void writeAndReadBack_data();
    void writeAndReadBack();
    void missingFileIsAnEmptyHistory();
    void clearEmptiesTheFileToo();
    void keepsTheNewestUpToTheCap();
    void longerFileIsCutToTheNewest();

    void badFileIsSetAside_data();
    void badFileIsSetAside();
    void unreadableFileIsSetAside();
    void asideFilesAreNeverOverwritten();
    void fileThatCannotBeSetAsideIsNeverOverwritten();

    void saveFailureIsReported_data();
    void saveFailureIsReported();

    void entryFromRequest();

  private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder;
};

void HistoryTest::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // A folder that does not exist yet: the first save makes it.
    m_folder = m_dir->filePath(QStringLiteral("data"));
}

void HistoryTest::cleanup() {
    m_dir.reset();
}

void HistoryTest::writeAndReadBack_data() {
    QTest::addColumn<QList<HistoryEntry>>("added");  // in the order they are fought

    QTest::newRow("one") << QList<HistoryEntry>{entry(1)};
    QTest::newRow("several, newest first") << QList<HistoryEntry>{entry(1), entry(2), entry(3)};
    HistoryEntry odd = entry(4);
    odd.summary = QStringLiteral("-5 SH, \"кавычки\" \\ и\nперевод ↔ 😀");
    odd.query.clear();
    odd.battles = 9007199254740992;  // 2^53, the largest count a JSON number holds exactly
    odd.winChance = 100.0 / 3.0;
    odd.attackerLoss = -1e18;
    odd.defenderLoss = 0.1;
    QTest::newRow("texts to escape, extreme numbers") << QList<HistoryEntry>{odd, entry(5)};
    HistoryEntry sameTime = entry(6);
    sameTime.time = entry(5).time;
    QTest::newRow("same time twice") << QList<HistoryEntry>{entry(5), sameTime};
}

void HistoryTest::writeAndReadBack() {
    QFETCH(QList<HistoryEntry>, added);
    HistoryStore store(m_folder);
    QCOMPARE(store.load(), std::nullopt);
    for (const HistoryEntry& e : added)
        QCOMPARE(store.add(e), std::nullopt);

    QList<HistoryEntry> newestFirst(added.rbegin(), added.rend());
    QCOMPARE(store.entries(), newestFirst);

    HistoryStore reread(m_folder);
    QCOMPARE(reread.load(), std::nullopt);
    QCOMPARE(reread.entries().size(), newestFirst.size());
    for (qsizetype i = 0; i < newestFirst.size(); ++i) {
        const HistoryEntry& got = reread.entries()[i];
        const HistoryEntry& want = newestFirst[i];
        QCOMPARE(got.time, want.time);
        QCOMPARE(got.time.toMSecsSinceEpoch(), want.time.toMSecsSinceEpoch());
        QCOMPARE(got.summary, want.summary);
        QCOMPARE(got.query, want.query);
        QCOMPARE(got.battles, want.battles);
        QCOMPARE(got.winChance, want.winChance);
        QCOMPARE(got.attackerLoss, want.attackerLoss);
        QCOMPARE(got.defenderLoss, want.defenderLoss);
    }
}

void HistoryTest::missingFileIsAnEmptyHistory() {
    HistoryStore store(m_folder);
    QVERIFY(store.add(entry(1)) == std::nullopt);
    QVERIFY(QFile::remove(store.filePath()));
    QCOMPARE(store.load(), std::nullopt);
    QVERIFY(store.entries().isEmpty());
    QVERIFY(asideFiles(m_folder).isEmpty());
}

void HistoryTest::clearEmptiesTheFileToo() {
    HistoryStore store(m_folder);
    for (int n = 1; n <= 3; ++n)
        QCOMPARE(store.add(entry(n)), std::nullopt);
    QCOMPARE(store.clear(), std::nullopt);
    QVERIFY(store.entries().isEmpty());

    HistoryStore reread(m_folder);
    QCOMPARE(reread.load(), std::nullopt);
    QVERIFY(reread.entries().isEmpty());
    QVERIFY(QFile::exists(reread.filePath()));
}

void HistoryTest::keepsTheNewestUpToTheCap() {
    HistoryStore store(m_folder);
    const int fought = HistoryStore::kCapacity + 5;
    for (int n = 1; n <= fought; ++n)
        QCOMPARE(store.add(entry(n)), std::nullopt);
    QCOMPARE(store.entries().size(), HistoryStore::kCapacity);
    QCOMPARE(store.entries().front(), entry(fought));
    QCOMPARE(store.entries().back(), entry(6));

    HistoryStore reread(m_folder);
    QCOMPARE(reread.load(), std::nullopt);
    QCOMPARE(reread.entries(), store.entries());
}

void HistoryTest::longerFileIsCutToTheNewest() {
    QJsonArray list;
    for (int n = 0; n < HistoryStore::kCapacity + 50; ++n) {
        QJsonObject o = goodEntryObject();
        o.insert(QStringLiteral("battles"), n + 1);
        list.append(o);
    }
    QVERIFY(QDir().mkpath(m_folder));
    HistoryStore store(m_folder);
    writeFile(store.filePath(), historyFile(list));
    QCOMPARE(store.load(), std::nullopt);
    QCOMPARE(store.entries().size(), HistoryStore::kCapacity);
    QCOMPARE(store.entries().front().battles, 1);
    QCOMPARE(store.entries().back().battles, HistoryStore::kCapacity);
}

void HistoryTest::badFileIsSetAside_data() {
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("cut short") << historyFile({goodEntryObject()}).chopped(3);
    QTest::newRow("binary") << QByteArray("\x00\xff\xfe{\x01", 5);
    QTest::newRow("array at the top") << QByteArray("[]");
    QTest::newRow("no version") << QByteArray(R"({"entries": []})");
    QTest::newRow("other version") << historyFile({goodEntryObject()}, 2);
    QTest::newRow("entries not a list") << QByteArray(R"({"version": 1, "entries": {}})");
    QTest::newRow("entry not an object") << historyFile({goodEntryObject(), 5});
    const auto withField = [](const char* key, const QJsonValue& value) {
        return historyFile({goodEntryObject(), goodEntryWith(QString::fromLatin1(key), value)});
    };
    QTest::newRow("time missing") << withField("time", QJsonValue::Undefined);
    QTest::newRow("time not a time") << withField("time", QStringLiteral("yesterday"));
    QTest::newRow("summary a number") << withField("summary", 5);
    QTest::newRow("query missing") << withField("query", QJsonValue::Undefined);
    QTest::newRow("battles fractional") << withField("battles", 1.5);
    QTest::newRow("battles zero") << withField("battles", 0);
    QTest::newRow("battles a text") << withField("battles", QStringLiteral("1000"));
    QTest::newRow("win chance missing") << withField("winChance", QJsonValue::Undefined);
    QTest::newRow("loss a text") << withField("defenderLoss", QStringLiteral("0"));
}

void HistoryTest::badFileIsSetAside() {
    QFETCH(QByteArray, bytes);
    QVERIFY(QDir().mkpath(m_folder));
    HistoryStore store(m_folder);
    writeFile(store.filePath(), bytes);

    const std::optional<QString> status = store.load();
    QVERIFY(status.has_value());
    QVERIFY(store.entries().isEmpty());
    const QStringList aside = asideFiles(m_folder);
    QCOMPARE(aside.size(), 1);
    QVERIFY2(status->contains(aside.front()), qPrintable(*status));
    QCOMPARE(readAll(QDir(m_folder).filePath(aside.front())), bytes);
    QVERIFY(!QFile::exists(store.filePath()));

    // The next fight is saved anew, the bad file stays as it was, and nothing more is reported.
    QCOMPARE(store.add(entry(1)), std::nullopt);
    QCOMPARE(readAll(QDir(m_folder).filePath(aside.front())), bytes);
    HistoryStore reread(m_folder);
    QCOMPARE(reread.load(), std::nullopt);
    QCOMPARE(reread.entries(), QList<HistoryEntry>{entry(1)});
    QCOMPARE(asideFiles(m_folder), aside);
}

void HistoryTest::unreadableFileIsSetAside() {
    // A folder where the file should be cannot be read as one, even by a privileged user.
    HistoryStore store(m_folder);
    QVERIFY(QDir().mkpath(store.filePath()));
    writeFile(QDir(store.filePath()).filePath(QStringLiteral("inside")), "kept");

    const std::optional<QString> status = store.load();
    QVERIFY(status.has_value());
    QVERIFY(store.entries().isEmpty());
    const QStringList aside = asideFiles(m_folder);
    QCOMPARE(aside.size(), 1);
    QCOMPARE(readAll(QDir(m_folder).filePath(aside.front() + QStringLiteral("/inside"))),
             QByteArray("kept"));
    QCOMPARE(store.add(entry(1)), std::nullopt);
}

void HistoryTest::asideFilesAreNeverOverwritten() {
    QVERIFY(QDir().mkpath(m_folder));
    const QDir folder(m_folder);
    // Files already named for this second and the next, as a bad file earlier in the same
    // second would have left them.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QStringList earlier;
    for (int s = 0; s <= 1; ++s) {
        const QString name = QStringLiteral("history-unreadable-%1.json")
                                 .arg(now.addSecs(s).toString(QStringLiteral("yyyyMMdd-HHmmss")));
        writeFile(folder.filePath(name), "earlier " + name.toUtf8());
        earlier << name;
    }

    HistoryStore store(m_folder);
    writeFile(store.filePath(), "first bad");
    QVERIFY(store.load().has_value());
    writeFile(store.filePath(), "second bad");
    QVERIFY(store.load().has_value());

    QList<QByteArray> contents;
    for (const QString& name : asideFiles(m_folder))
        contents << readAll(folder.filePath(name));
    QCOMPARE(contents.size(), 4);
    for (const QString& name : earlier)
        QVERIFY(contents.contains("earlier " + name.toUtf8()));
    QVERIFY(contents.contains("first bad"));
    QVERIFY(contents.contains("second bad"));
}

void HistoryTest::fileThatCannotBeSetAsideIsNeverOverwritten() {
    // Every name the store would try, for this second and the next, is taken already.
    QVERIFY(QDir().mkpath(m_folder));
    const QDir folder(m_folder);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int s = 0; s <= 1; ++s) {
        const QString stamp = now.addSecs(s).toString(QStringLiteral("yyyyMMdd-HHmmss"));
        writeFile(folder.filePath(QStringLiteral("history-unreadable-%1.json").arg(stamp)), "x");
        for (int n = 2; n <= 100; ++n)
            writeFile(
                folder.filePath(QStringLiteral("history-unreadable-%1-%2.json").arg(stamp).arg(n)),
                "x");
    }
    HistoryStore store(m_folder);
    const QByteArray bad = "{\"version\": 1, \"entries\": [";
    writeFile(store.filePath(), bad);

    const std::optional<QString> status = store.load();
    QVERIFY(status.has_value());
    QVERIFY2(status->contains(QDir::toNativeSeparators(store.filePath())), qPrintable(*status));
    QVERIFY(store.entries().isEmpty());
    QCOMPARE(asideFiles(m_folder).size(), 200);

    // Saving would destroy the only copy: the store says so instead.
    QVERIFY(store.add(entry(1)).has_value());
    QVERIFY(store.clear().has_value());
    QCOMPARE(readAll(store.filePath()), bad);

    // Once the file is dealt with, a new load starts a history that is saved again.
    QVERIFY(QFile::remove(store.filePath()));
    QCOMPARE(store.load(), std::nullopt);
    QCOMPARE(store.add(entry(2)), std::nullopt);
    HistoryStore reread(m_folder);
    QCOMPARE(reread.load(), std::nullopt);
    QCOMPARE(reread.entries(), QList<HistoryEntry>{entry(2)});
}

void HistoryTest::saveFailureIsReported_data() {
    QTest::addColumn<QString>("blocker");  // relative to the temporary folder: file or folder
    QTest::addColumn<bool>("blockerIsFolder");

    // The data folder cannot be made: a file has its name.
    QTest::newRow("folder is a file") << QStringLiteral("data") << false;
    // The file cannot replace a folder of its name.
    QTest::newRow("file is a folder") << QStringLiteral("data/history.json") << true;
}

void HistoryTest::saveFailureIsReported() {
    QFETCH(QString, blocker);
    QFETCH(bool, blockerIsFolder);
    const QString path = m_dir->filePath(blocker);
    if (blockerIsFolder)
        QVERIFY(QDir().mkpath(path));
    else
        writeFile(path, "not a folder");

    HistoryStore store(m_folder);
    const std::optional<QString> added = store.add(entry(1));
    QVERIFY(added.has_value());
    QVERIFY2(added->contains(QDir::toNativeSeparators(store.filePath())), qPrintable(*added));
    // The entry is still listed for this session even though the file did not take it.
    QCOMPARE(store.entries(), QList<HistoryEntry>{entry(1)});
    QVERIFY(store.clear().has_value());

    if (!blockerIsFolder)
        QCOMPARE(readAll(path), QByteArray("not a folder"));
    else
        QVERIFY(QFileInfo(path).isDir());
}

void HistoryTest::entryFromRequest() {
    tavrel::BattleSetup setup;
    setup.tech.attacker.attack = 10;
    setup.tech.defender.hull = 8;
    setup.attackerCounts[13] = 500;
    setup.defenderCounts[16] = 1000;
    setup.defenderCounts[1] = -5;
    tavrel::Tally tally;
    tally.runs = 3;
    tally.attackerWins = 2;
    tally.defenderWins = 1;
    tavrel::PageFigures figures;
    figures.attackerWinPercent = 67;
    figures.attackerLossTotal = 123456789012;
    figures.defenderLossTotal = -20000;

    const QDateTime local(QDate(2026, 12, 20), QTime(15, 0), QTimeZone(3600));
    const HistoryEntry e = HistoryEntry::fromRequest(setup, tally, figures, local);
    QCOMPARE(e.time, local);
    QCOMPARE(e.time.timeSpec(), Qt::UTC);
    QCOMPARE(e.summary, QStringLiteral("500 KLS, -5 SH + 1000 RB ур. 10/0/0 ↔ 0/0/8"));
    QCOMPARE(e.query, QString::fromStdString(tavrel::setupQuery(setup)));
    QCOMPARE(e.battles, 3);
    QCOMPARE(e.winChance, 200.0 / 3.0);
    QCOMPARE(e.attackerLoss, 123456789012.0);
    QCOMPARE(e.defenderLoss, -20000.0);

    // The kept keys bring the set-up back on their own.
    const tavrel::BattleSetup back = tavrel::setupFromAddress(e.query.toStdString());
    QCOMPARE(QString::fromStdString(tavrel::setupQuery(back)), e.query);
    QCOMPARE(back.defenderCounts[1], -5);
    QCOMPARE(back.tech.defender.hull, 8);
}

QTEST_GUILESS_MAIN(HistoryTest)
#include "history_test.moc"
