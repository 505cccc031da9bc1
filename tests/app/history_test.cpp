#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <array>
#include <csignal>
#include <limits>
#include <thread>

#include <sys/resource.h>
#include <sys/stat.h>

#include "app/history.h"
#include "app/historyfile.h"
#include "simbridge/figures.h"
#include "simbridge/page_query.h"
#include "tests/support/grouped.h"

using namespace tavrel;
using Outcome = HistoryStore::Outcome;

// Makes the list known as a meta type, so that it can be a column in the table of
// writeAndReadBack.
Q_DECLARE_METATYPE(QList<HistoryEntry>)

namespace QTest {
template <>
char* toString(const Outcome& outcome) {
    return qstrdup(qPrintable(QStringLiteral("{setAside \"%1\", unsaved \"%2\", saved %3}")
                                  .arg(outcome.setAside, outcome.unsaved)
                                  .arg(outcome.saved)));
}
}  // namespace QTest

namespace {

// Written, with nothing to report; read, with nothing to report.
const Outcome kSaved{QString(), QString(), true};
const Outcome kQuiet{};

// The 125 milliseconds are there on purpose: a file format that kept whole seconds would fail the
// comparison after reading back.
const QDateTime kTime = QDateTime(QDate(2026, 12, 20), QTime(13, 27, 29, 125), Qt::UTC);

// An entry whose every field depends on n, so entries in the wrong order or mixed up show.
HistoryEntry entry(int n) {
    // For example, entry(2) is two seconds after kTime with 1002 battles, an attacker loss of
    // 10000001 and a defender loss of -14.5. Fractions and a negative loss are thus part of the
    // ordinary cases too.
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
    // A failure comes back as text holding the path, so the caller's comparison fails and shows
    // which file it was.
    if (!file.open(QIODevice::ReadOnly))
        return "<cannot open " + path.toUtf8() + ">";
    return file.readAll();
}

// The folder must exist already, since QFile does not create it. The checks return from this
// helper alone; a failure marks the test as failed, but the caller runs on. The file is closed on
// return, so a store can read the full content straight away.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Files this process writes stop at bytes while it lives; the limit before comes back after.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_before);
        rlimit limit = m_before;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &m_before); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit m_before{};
};

// The aside files in the folder, by name.
QStringList asideFiles(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("history-unreadable-*")},
                                  QDir::Files | QDir::Dirs | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// A history file as this program writes it, with the given entry objects.
QByteArray historyFile(const QJsonArray& entries, int version = 1) {
    QJsonObject root;
    root.insert(QStringLiteral("version"), version);
    root.insert(QStringLiteral("entries"), entries);
    return QJsonDocument(root).toJson();
}

// The smallest set of fields that load accepts. The bad-file table spoils one field at a time, so
// a refusal can be put down to that field.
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

// goodEntryObject() as the store reads it.
HistoryEntry goodEntry() {
    HistoryEntry e;
    e.time = QDateTime(QDate(2026, 12, 20), QTime(13, 27, 29, 125), Qt::UTC);
    e.summary = QStringLiteral("1 SH, — ур. 0/0/0 ↔ 0/0/0");
    e.query = QStringLiteral("SH=1");
    e.battles = 1;
    e.winChance = 100;
    return e;
}

QJsonObject goodEntryWith(const QString& key, const QJsonValue& value) {
    QJsonObject o = goodEntryObject();
    // An undefined value stands for "leave this key out", which lets one helper make both wrong
    // and absent fields.
    if (value.isUndefined())
        o.remove(key);
    else
        o.insert(key, value);
    return o;
}

}  // namespace

// The history file: written and read back, bad files set aside with what can be read of them and
// reported, the cap, several writers, failures.
class HistoryTest : public QObject {
    Q_OBJECT

  private slots:
    // QTest calls init and cleanup around each row of a table, not just each test, so every row
    // starts with an empty folder of its own.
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
    void damagedHistoryKeepsWhatCanBeRead_data();
    void damagedHistoryKeepsWhatCanBeRead();
    void everyCutKeepsTheEntriesBeforeIt();
    void onlyABoundedRegularFileIsRead_data();
    void onlyABoundedRegularFileIsRead();
    void limitHoldsAFullHistoryWithRoom();

    void twoStoresOnOneFolderLoseNothing_data();
    void twoStoresOnOneFolderLoseNothing();
    void twoWritersAtOnceLoseNothing();
    void clearTakesWhatItShowed();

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
    // Destroying the QTemporaryDir deletes the folder and all the files the test left in it.
    m_dir.reset();
}

void HistoryTest::writeAndReadBack_data() {
    QTest::addColumn<QList<HistoryEntry>>("added");  // in the order they are fought

    QTest::newRow("one") << QList<HistoryEntry>{entry(1)};
    QTest::newRow("several, newest first") << QList<HistoryEntry>{entry(1), entry(2), entry(3)};
    HistoryEntry odd = entry(4);
    // Quotes, a backslash, a line break, Cyrillic and a character outside the 16-bit range: each
    // has to survive JSON escaping and UTF-8.
    odd.summary = QStringLiteral("-5 SH, \"кавычки\" \\ и\nперевод ↔ 😀");
    odd.query.clear();
    odd.battles = 9007199254740992;  // 2^53, the largest count a JSON number holds exactly
    // A third has no finite decimal form, so this value shows whether enough digits are written.
    odd.winChance = 100.0 / 3.0;
    odd.attackerLoss = -1e18;
    odd.defenderLoss = 0.1;
    QTest::newRow("texts to escape, extreme numbers") << QList<HistoryEntry>{odd, entry(5)};
    // Two entries with equal times must keep the order they were added in, which they would not be
    // sure to do if the list were sorted by time on loading.
    HistoryEntry sameTime = entry(6);
    sameTime.time = entry(5).time;
    QTest::newRow("same time twice") << QList<HistoryEntry>{entry(5), sameTime};
}

void HistoryTest::writeAndReadBack() {
    QFETCH(QList<HistoryEntry>, added);
    HistoryStore store(m_folder);
    QCOMPARE(store.load(), kQuiet);
    for (const HistoryEntry& e : added)
        QCOMPARE(store.add(e), kSaved);

    QList<HistoryEntry> newestFirst(added.rbegin(), added.rend());
    QCOMPARE(store.entries(), newestFirst);

    HistoryStore reread(m_folder);
    QCOMPARE(reread.load(), kQuiet);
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
    QCOMPARE(store.add(entry(1)), kSaved);
    QVERIFY(QFile::remove(store.filePath()));
    QCOMPARE(store.load(), kQuiet);
    QVERIFY(store.entries().isEmpty());
    QVERIFY(asideFiles(m_folder).isEmpty());
}

void HistoryTest::clearEmptiesTheFileToo() {
    HistoryStore store(m_folder);
    for (int n = 1; n <= 3; ++n)
        QCOMPARE(store.add(entry(n)), kSaved);
    QCOMPARE(store.clear(), kSaved);
    QVERIFY(store.entries().isEmpty());

    HistoryStore reread(m_folder);
    QCOMPARE(reread.load(), kQuiet);
    QVERIFY(reread.entries().isEmpty());
    QVERIFY(QFile::exists(reread.filePath()));
}

void HistoryTest::keepsTheNewestUpToTheCap() {
    HistoryStore store(m_folder);
    const int fought = HistoryStore::kCapacity + 5;
    for (int n = 1; n <= fought; ++n)
        QCOMPARE(store.add(entry(n)), kSaved);
    QCOMPARE(store.entries().size(), HistoryStore::kCapacity);
    QCOMPARE(store.entries().front(), entry(fought));
    QCOMPARE(store.entries().back(), entry(6));

    HistoryStore reread(m_folder);
    QCOMPARE(reread.load(), kQuiet);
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
    QCOMPARE(store.load(), kQuiet);
    QCOMPARE(store.entries().size(), HistoryStore::kCapacity);
    QCOMPARE(store.entries().front().battles, 1);
    QCOMPARE(store.entries().back().battles, HistoryStore::kCapacity);
}

void HistoryTest::badFileIsSetAside_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("kept");  // of goodEntryObject(), which comes first where it is there

    QTest::newRow("empty file") << QByteArray() << 0;
    QTest::newRow("cut short") << historyFile({goodEntryObject()}).chopped(3) << 1;
    QTest::newRow("cut inside the second entry")
        << historyFile({goodEntryObject(), goodEntryObject()}).chopped(60) << 1;
    QTest::newRow("binary") << QByteArray("\x00\xff\xfe{\x01", 5) << 0;
    QTest::newRow("array at the top") << QByteArray("[]") << 0;
    QTest::newRow("no version") << QByteArray(R"({"entries": []})") << 0;
    QTest::newRow("other version") << historyFile({goodEntryObject()}, 2) << 0;
    QTest::newRow("other version, cut short")
        << historyFile({goodEntryObject()}, 2).chopped(3) << 0;
    QTest::newRow("entries not a list") << QByteArray(R"({"version": 1, "entries": {}})") << 0;
    QTest::newRow("entry not an object") << historyFile({goodEntryObject(), 5}) << 1;
    const auto withField = [](const char* key, const QJsonValue& value) {
        return historyFile({goodEntryObject(), goodEntryWith(QString::fromLatin1(key), value)});
    };
    QTest::newRow("time missing") << withField("time", QJsonValue::Undefined) << 1;
    QTest::newRow("time not a time") << withField("time", QStringLiteral("yesterday")) << 1;
    QTest::newRow("summary a number") << withField("summary", 5) << 1;
    QTest::newRow("query missing") << withField("query", QJsonValue::Undefined) << 1;
    QTest::newRow("battles fractional") << withField("battles", 1.5) << 1;
    QTest::newRow("battles zero") << withField("battles", 0) << 1;
    QTest::newRow("battles a text") << withField("battles", QStringLiteral("1000")) << 1;
    QTest::newRow("win chance missing") << withField("winChance", QJsonValue::Undefined) << 1;
    QTest::newRow("loss a text") << withField("defenderLoss", QStringLiteral("0")) << 1;
    // Not JSON at all in one entry: the scan past it finds the next.
    QByteArray bare = historyFile({goodEntryWith(QStringLiteral("battles"), 7), goodEntryObject()});
    bare.replace("\"battles\": 7", "\"battles\": abc");
    QTest::newRow("entry not JSON") << bare << 1;
}

void HistoryTest::badFileIsSetAside() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, kept);
    QVERIFY(QDir().mkpath(m_folder));
    HistoryStore store(m_folder);
    writeFile(store.filePath(), bytes);

    const Outcome outcome = store.load();
    const QList<HistoryEntry> keptEntries =
        kept ? QList<HistoryEntry>{goodEntry()} : QList<HistoryEntry>{};
    QCOMPARE(store.entries(), keptEntries);
    const QStringList aside = asideFiles(m_folder);
    QCOMPARE(aside.size(), 1);
    QVERIFY2(outcome.setAside.contains(aside.front()), qPrintable(outcome.setAside));
    if (kept)
        QVERIFY2(outcome.setAside.contains(QStringLiteral("восстановлено записей: 1")),
                 qPrintable(outcome.setAside));
    QCOMPARE(outcome.unsaved, QString());
    QCOMPARE(readAll(QDir(m_folder).filePath(aside.front())), bytes);
    // What was kept is in the history file again, and a new start reads it without a word.
    QCOMPARE(QFile::exists(store.filePath()), kept > 0);
    HistoryStore restarted(m_folder);
    QCOMPARE(restarted.load(), kQuiet);
    QCOMPARE(restarted.entries(), keptEntries);

    // The next fight is saved anew, the bad file stays as it was, and nothing more is reported.
    QCOMPARE(store.add(entry(1)), kSaved);
    QCOMPARE(readAll(QDir(m_folder).filePath(aside.front())), bytes);
    HistoryStore reread(m_folder);
    QCOMPARE(reread.load(), kQuiet);
    QCOMPARE(reread.entries(), QList<HistoryEntry>{entry(1)} + keptEntries);
    QCOMPARE(asideFiles(m_folder), aside);
}

void HistoryTest::unreadableFileIsSetAside() {
    // A folder where the file should be cannot be read as one, even by a privileged user.
    HistoryStore store(m_folder);
    QVERIFY(QDir().mkpath(store.filePath()));
    writeFile(QDir(store.filePath()).filePath(QStringLiteral("inside")), "kept");

    const Outcome outcome = store.load();
    QVERIFY2(outcome.setAside.contains(QStringLiteral("на месте файла папка")),
             qPrintable(outcome.setAside));
    QVERIFY(store.entries().isEmpty());
    const QStringList aside = asideFiles(m_folder);
    QCOMPARE(aside.size(), 1);
    QCOMPARE(readAll(QDir(m_folder).filePath(aside.front() + QStringLiteral("/inside"))),
             QByteArray("kept"));
    QCOMPARE(store.add(entry(1)), kSaved);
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
    QVERIFY(!store.load().setAside.isEmpty());
    writeFile(store.filePath(), "second bad");
    QVERIFY(!store.load().setAside.isEmpty());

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
    // One entry can be read: it is shown, but the file stays the only copy of it.
    const QByteArray bad = historyFile({goodEntryObject(), goodEntryObject()}).chopped(60);
    writeFile(store.filePath(), bad);

    const Outcome outcome = store.load();
    QVERIFY2(outcome.setAside.contains(QDir::toNativeSeparators(store.filePath())),
             qPrintable(outcome.setAside));
    QCOMPARE(store.entries(), QList<HistoryEntry>{goodEntry()});
    QCOMPARE(asideFiles(m_folder).size(), 200);

    // Saving would destroy the only copy: the store says so instead.
    QVERIFY(!store.add(entry(1)).unsaved.isEmpty());
    QVERIFY(!store.clear().unsaved.isEmpty());
    QCOMPARE(readAll(store.filePath()), bad);

    // Once the file is dealt with, a new load starts a history that is saved again.
    QVERIFY(QFile::remove(store.filePath()));
    QCOMPARE(store.load(), kQuiet);
    QCOMPARE(store.add(entry(2)), kSaved);
    HistoryStore reread(m_folder);
    QCOMPARE(reread.load(), kQuiet);
    QCOMPARE(reread.entries(), QList<HistoryEntry>{entry(2)});
}

// The damaged files of a seven-entry history: every entry that can be read is kept.
void HistoryTest::damagedHistoryKeepsWhatCanBeRead_data() {
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("told");  // in the message besides the aside file's name

    QTest::newRow("cut at 700 bytes") << QStringLiteral("cut") << QStringLiteral("записей: ");
    QTest::newRow("battles a text") << QStringLiteral("battles") << QStringLiteral("6 из 7");
}

void HistoryTest::damagedHistoryKeepsWhatCanBeRead() {
    QFETCH(QString, damage);
    QFETCH(QString, told);
    HistoryStore writer(m_folder);
    for (int n = 1; n <= 7; ++n)
        QCOMPARE(writer.add(entry(n)), kSaved);
    const QList<HistoryEntry> all = writer.entries();
    QByteArray bytes = readAll(writer.filePath());

    QList<HistoryEntry> expected;
    if (damage == QStringLiteral("cut")) {
        bytes.truncate(700);
        // The entries whose objects close before the cut, at their indentation in the list.
        const qsizetype complete = bytes.count("\n        }");
        QVERIFY(complete >= 2);
        expected = all.mid(0, complete);
    } else {
        const QByteArray fourth = "\"battles\": " + QByteArray::number(entry(4).battles);
        QCOMPARE(bytes.count(fourth), 1);
        bytes.replace(fourth, "\"battles\": \"abc\"");
        expected = all;
        expected.removeOne(entry(4));
    }
    writeFile(writer.filePath(), bytes);

    HistoryStore store(m_folder);
    const Outcome outcome = store.load();
    QCOMPARE(store.entries(), expected);
    const QStringList aside = asideFiles(m_folder);
    QCOMPARE(aside.size(), 1);
    for (const QString& part :
         {QStringLiteral("восстановлено записей: %1").arg(expected.size()), told,
          QDir::toNativeSeparators(QDir(m_folder).filePath(aside.front()))})
        QVERIFY2(outcome.setAside.contains(part), qPrintable(outcome.setAside));
    HistoryStore restarted(m_folder);
    QCOMPARE(restarted.load(), kQuiet);
    QCOMPARE(restarted.entries(), expected);
}

// Wherever a file of entries breaks off, the entries complete before the break are read, in
// their order, and nothing else.
void HistoryTest::everyCutKeepsTheEntriesBeforeIt() {
    QList<HistoryEntry> all;
    for (int n = 7; n >= 1; --n)
        all << entry(n);
    const QByteArray bytes = historyJson(all);
    for (qsizetype cut = 0; cut < bytes.size(); ++cut) {
        const QByteArray head = bytes.left(cut);
        const ParsedHistory parsed = parseHistory(head);
        QCOMPARE(parsed.entries, all.mid(0, head.count("\n        }")));
        // Only the whole file, give or take its last line end, is sound.
        QCOMPARE(parsed.damaged, cut < bytes.size() - 1);
    }
}

// Anything but a regular file of bounded size is set aside without being read: the start can
// neither wait for a writer nor read without end.
void HistoryTest::onlyABoundedRegularFileIsRead_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("told");
    QTest::addColumn<int>("kept");

    QTest::newRow("FIFO") << QStringLiteral("fifo") << QStringLiteral("канал FIFO") << 0;
    QTest::newRow("link to /dev/zero")
        << QStringLiteral("zero") << QStringLiteral("устройство") << 0;
    QTest::newRow("longer than the limit")
        << QStringLiteral("long") << QStringLiteral("файл длиннее 2 МиБ")
        << int{HistoryStore::kCapacity};
}

void HistoryTest::onlyABoundedRegularFileIsRead() {
    QFETCH(QString, kind);
    QFETCH(QString, told);
    QFETCH(int, kept);
    QVERIFY(QDir().mkpath(m_folder));
    HistoryStore store(m_folder);
    const QByteArray path = QFile::encodeName(store.filePath());
    QList<HistoryEntry> written;
    if (kind == QStringLiteral("fifo")) {
        QCOMPARE(::mkfifo(path.constData(), 0600), 0);
    } else if (kind == QStringLiteral("zero")) {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), store.filePath()));
    } else {
        // A sound file of the program's own format, only far longer than it ever writes.
        for (int n = 0; n < 12000; ++n)
            written << entry(20000 - n);
        const QByteArray bytes = historyJson(written);
        QVERIFY(bytes.size() > HistoryStore::kMaxFileBytes);
        writeFile(store.filePath(), bytes);
    }

    const Outcome outcome = store.load();
    QCOMPARE(store.entries(), written.mid(0, kept));
    QVERIFY2(outcome.setAside.contains(told), qPrintable(outcome.setAside));
    const QStringList aside = asideFiles(m_folder);
    QCOMPARE(aside.size(), 1);
    QVERIFY2(outcome.setAside.contains(aside.front()), qPrintable(outcome.setAside));
    // Set aside as it was: the link itself, the FIFO itself.
    const QFileInfo moved(QDir(m_folder).filePath(aside.front()));
    QCOMPARE(moved.isSymLink(), kind == QStringLiteral("zero"));
    QCOMPARE(moved.isFile() && !moved.isSymLink(), kind == QStringLiteral("long"));
    QCOMPARE(store.add(entry(30000)), kSaved);
}

// The limit leaves room for the capacity of the longest entries the program can write: every
// count and level at the longest a 32-bit field prints, the figures too.
void HistoryTest::limitHoldsAFullHistoryWithRoom() {
    BattleSetup setup;
    for (int side = 1; side <= 2; ++side) {
        Technology& tech = setup.tech.side(side);
        tech.attack = tech.hull = tech.shield = tech.drive1 = tech.drive2 = tech.drive3 =
            std::numeric_limits<std::int32_t>::min();
    }
    setup.attackerCounts.fill(std::numeric_limits<std::int32_t>::min());
    setup.defenderCounts.fill(std::numeric_limits<std::int32_t>::min());
    Tally tally;
    tally.runs = 100'000;
    tally.attackerWins = 33'333;
    PageFigures figures;
    figures.attackerLossTotal = figures.defenderLossTotal =
        std::numeric_limits<std::int64_t>::min();
    const HistoryEntry longest = HistoryEntry::fromRequest(setup, tally, figures, kTime);
    const QList<HistoryEntry> full(HistoryStore::kCapacity, longest);
    const qint64 fullBytes = historyJson(full).size();
    QVERIFY2(4 * fullBytes <= HistoryStore::kMaxFileBytes, qPrintable(QString::number(fullBytes)));
}

// Two stores on one folder, as two windows would be, take turns: each save merges into what the
// other wrote, newest first, up to the capacity.
void HistoryTest::twoStoresOnOneFolderLoseNothing_data() {
    QTest::addColumn<int>("each");

    QTest::newRow("20 each") << 20;
    QTest::newRow("past the capacity") << 150;
}

void HistoryTest::twoStoresOnOneFolderLoseNothing() {
    QFETCH(int, each);
    HistoryStore first(m_folder);
    HistoryStore second(m_folder);
    QCOMPARE(first.load(), kQuiet);
    QCOMPARE(second.load(), kQuiet);
    QList<HistoryEntry> fought;  // newest first
    for (int n = 1; n <= 2 * each; ++n) {
        QCOMPARE((n % 2 ? first : second).add(entry(n)), kSaved);
        fought.prepend(entry(n));
    }
    const QList<HistoryEntry> kept = fought.mid(0, HistoryStore::kCapacity);
    QCOMPARE(second.entries(), kept);
    HistoryStore reread(m_folder);
    QCOMPARE(reread.load(), kQuiet);
    QCOMPARE(reread.entries(), kept);
}

// The same, at once, from two threads: the lock file keeps the saves apart.
void HistoryTest::twoWritersAtOnceLoseNothing() {
    constexpr int kEach = 20;
    std::array<QStringList, 2> failures;
    const auto write = [&](int writer) {
        HistoryStore store(m_folder);
        store.setLockWait(60'000);
        for (int n = 0; n < kEach; ++n) {
            const Outcome outcome = store.add(entry(writer * 1000 + n));
            if (outcome != kSaved)
                failures[writer] << outcome.setAside + outcome.unsaved;
        }
    };
    std::thread other(write, 1);
    write(0);
    other.join();
    QCOMPARE(failures[0], QStringList());
    QCOMPARE(failures[1], QStringList());

    HistoryStore reread(m_folder);
    QCOMPARE(reread.load(), kQuiet);
    QCOMPARE(reread.entries().size(), 2 * kEach);
    for (int writer = 0; writer < 2; ++writer)
        for (int n = 0; n < kEach; ++n)
            QVERIFY2(reread.entries().contains(entry(writer * 1000 + n)),
                     qPrintable(QString::number(writer * 1000 + n)));
}

// «Очистить историю» takes what this window showed; what another one added meanwhile stays.
void HistoryTest::clearTakesWhatItShowed() {
    HistoryStore first(m_folder);
    HistoryStore second(m_folder);
    QCOMPARE(first.add(entry(1)), kSaved);
    QCOMPARE(first.add(entry(2)), kSaved);
    QCOMPARE(second.load(), kQuiet);
    QCOMPARE(first.add(entry(3)), kSaved);

    QCOMPARE(second.clear(), kSaved);
    QCOMPARE(second.entries(), QList<HistoryEntry>{entry(3)});
    QCOMPARE(first.add(entry(4)), kSaved);
    QCOMPARE(first.entries(), (QList<HistoryEntry>{entry(4), entry(3)}));
}

void HistoryTest::saveFailureIsReported_data() {
    QTest::addColumn<QString>("blocker");

    // The data folder cannot be made: a file has its name.
    QTest::newRow("folder is a file") << QStringLiteral("folder");
    // Another writer holds the lock for longer than a save waits.
    QTest::newRow("lock held") << QStringLiteral("lock");
    // The file system refuses the bytes: the file size limit stands in for a full disk, which a
    // privileged user would still be let write to.
    QTest::newRow("file too large") << QStringLiteral("size");
}

void HistoryTest::saveFailureIsReported() {
    QFETCH(QString, blocker);
    HistoryStore store(m_folder);
    store.setLockWait(50);
    QLockFile lock(store.filePath() + QStringLiteral(".lock"));
    std::optional<FileSizeLimit> sizeLimit;
    if (blocker == QStringLiteral("folder")) {
        writeFile(m_folder, "not a folder");
    } else if (blocker == QStringLiteral("lock")) {
        QVERIFY(QDir().mkpath(m_folder));
        QVERIFY(lock.tryLock(0));
    } else {
        // Past the limit a write fails with EFBIG once the signal is ignored.
        std::signal(SIGXFSZ, SIG_IGN);
        sizeLimit.emplace(200);
    }

    const Outcome added = store.add(entry(1));
    QCOMPARE(added.saved, false);
    QCOMPARE(added.setAside, QString());
    const QString path = QDir::toNativeSeparators(store.filePath());
    QVERIFY2(added.unsaved.contains(path), qPrintable(added.unsaved));
    // Said in Russian: the system's and Qt's own texts are English.
    QString words = added.unsaved;
    words.remove(path);
    QVERIFY2(!words.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))), qPrintable(words));
    // The entry is still listed for this session even though the file did not take it.
    QCOMPARE(store.entries(), QList<HistoryEntry>{entry(1)});
    // An empty history is short enough to pass a size limit: what the clear gives may vary.
    store.clear();
    QVERIFY(store.entries().isEmpty());
    QVERIFY(!store.add(entry(2)).unsaved.isEmpty());
    QCOMPARE(store.entries(), QList<HistoryEntry>{entry(2)});

    // Once the way is clear, the next save writes what was not saved, less what was cleared.
    if (blocker == QStringLiteral("folder"))
        QVERIFY(QFile::remove(m_folder));
    else if (blocker == QStringLiteral("lock"))
        lock.unlock();
    else
        sizeLimit.reset();
    QCOMPARE(store.add(entry(3)), kSaved);
    HistoryStore reread(m_folder);
    QCOMPARE(reread.load(), kQuiet);
    QCOMPARE(reread.entries(), (QList<HistoryEntry>{entry(3), entry(2)}));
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
    QCOMPARE(e.summary,
             fixtures::grouped(QStringLiteral("500 KLS, -5 SH + 1 000 RB ур. 10/0/0 ↔ 0/0/8")));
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
