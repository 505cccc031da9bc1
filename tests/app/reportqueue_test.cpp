#include <QTest>

#include <memory>

#include "app/reportqueue.h"

using namespace Qt::StringLiterals;
using namespace tavrel;

namespace {

// A queue whose box records what it showed; closeAtOnce plays a player who clicks OK the moment
// a box appears, from inside the call that opened it.
struct Recorder {
    QStringList opened;
    QString shown;
    QStringList notes;
    bool closeAtOnce = false;
    std::unique_ptr<ReportQueue> queue;

    explicit Recorder(std::size_t maxWaiting = ReportQueue::kMaxWaiting) {
        queue = std::make_unique<ReportQueue>(
            ReportQueue::Box{[this](const QString& text) {
                                 opened << text;
                                 shown = text;
                                 if (closeAtOnce)
                                     queue->boxClosed();
                             },
                             [this](const QString& text) { shown = text; },
                             [this](const QString& note) { notes << note; }},
            maxWaiting);
    }

    // "A" reports A, "-" closes the open box.
    void play(const QStringList& steps) {
        for (const QString& step : steps) {
            if (step == u"-")
                queue->boxClosed();
            else
                queue->report(step);
        }
    }
};

QString repeated(const QString& text, int more) {
    return text + QStringLiteral("\n\n(ещё %1 раз)").arg(more);
}

}  // namespace

// One failure box at a time, repeats counted, other texts queued within a bound.
class ReportQueueTest : public QObject {
    Q_OBJECT

  private slots:
    void sequences_data();
    void sequences();
    void boxClosingInsideItsOpenShowsTheRest();
    void floodKeepsOneBoxAndABoundedQueue();
};

void ReportQueueTest::sequences_data() {
    QTest::addColumn<int>("maxWaiting");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("opened");
    QTest::addColumn<QString>("shown");  // the open box's text at the end; empty: none open
    QTest::addColumn<int>("waiting");
    QTest::addColumn<QStringList>("notes");

    const QStringList none;
    QTest::newRow("one report") << 20 << QStringList{u"A"_s} << QStringList{u"A"_s} << u"A"_s << 0
                                << none;
    QTest::newRow("same text while open is counted")
        << 20 << QStringList{u"A"_s, u"A"_s, u"A"_s} << QStringList{u"A"_s} << repeated(u"A"_s, 2)
        << 0 << none;
    QTest::newRow("other text waits for the close")
        << 20 << QStringList{u"A"_s, u"B"_s} << QStringList{u"A"_s} << u"A"_s << 1 << none;
    QTest::newRow("waiting text opens after the close")
        << 20 << QStringList{u"A"_s, u"B"_s, u"-"_s} << QStringList{u"A"_s, u"B"_s} << u"B"_s << 0
        << none;
    QTest::newRow("waiting text counts its repeats")
        << 20 << QStringList{u"A"_s, u"B"_s, u"A"_s, u"B"_s, u"B"_s, u"-"_s}
        << QStringList{u"A"_s, repeated(u"B"_s, 2)} << repeated(u"B"_s, 2) << 0 << none;
    QTest::newRow("closed box's text opens a new box")
        << 20 << QStringList{u"A"_s, u"A"_s, u"-"_s, u"A"_s} << QStringList{u"A"_s, u"A"_s}
        << u"A"_s << 0 << none;
    QTest::newRow("queue in arrival order")
        << 20 << QStringList{u"A"_s, u"C"_s, u"B"_s, u"-"_s, u"-"_s}
        << QStringList{u"A"_s, u"C"_s, u"B"_s} << u"B"_s << 0 << none;
    QTest::newRow("last box closed")
        << 20 << QStringList{u"A"_s, u"-"_s} << QStringList{u"A"_s} << u""_s << 0 << none;
    QTest::newRow("oldest waiting dropped at the bound")
        << 2 << QStringList{u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"-"_s, u"-"_s}
        << QStringList{u"A"_s, u"C"_s, u"D"_s} << u"D"_s << 0
        << QStringList{u"Пропущено сообщений об ошибках: 1"_s};
    QTest::newRow("each drop renews the note")
        << 1 << QStringList{u"A"_s, u"B"_s, u"C"_s, u"D"_s} << QStringList{u"A"_s} << u"A"_s << 1
        << QStringList{u"Пропущено сообщений об ошибках: 1"_s,
                       u"Пропущено сообщений об ошибках: 2"_s};
    QTest::newRow("repeat of a waiting text takes no place")
        << 2 << QStringList{u"A"_s, u"B"_s, u"C"_s, u"B"_s, u"C"_s} << QStringList{u"A"_s} << u"A"_s
        << 2 << none;
    QTest::newRow("empty text is a report like any other")
        << 20 << QStringList{u""_s, u""_s} << QStringList{u""_s} << repeated(u""_s, 1) << 0 << none;
}

void ReportQueueTest::sequences() {
    QFETCH(int, maxWaiting);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, opened);
    QFETCH(QString, shown);
    QFETCH(int, waiting);
    QFETCH(QStringList, notes);

    Recorder r(static_cast<std::size_t>(maxWaiting));
    r.play(steps);

    QCOMPARE(r.opened, opened);
    QCOMPARE(r.queue->boxOpen(), !shown.isEmpty());
    if (r.queue->boxOpen())
        QCOMPARE(r.shown, shown);
    QCOMPARE(r.queue->waiting(), static_cast<std::size_t>(waiting));
    QCOMPARE(r.notes, notes);
    QCOMPARE(r.queue->droppedCount(), static_cast<std::int64_t>(notes.size()));
}

void ReportQueueTest::boxClosingInsideItsOpenShowsTheRest() {
    Recorder r;
    r.play({u"A"_s, u"B"_s});
    r.closeAtOnce = true;
    // Closing A opens B, which closes inside its open and lets C through, all in one call.
    r.queue->report(QStringLiteral("C"));
    QCOMPARE(r.opened, (QStringList{u"A"_s}));
    r.queue->boxClosed();
    QCOMPARE(r.opened, (QStringList{u"A"_s, u"B"_s, u"C"_s}));
    QVERIFY(!r.queue->boxOpen());
    QCOMPARE(r.queue->waiting(), std::size_t{0});
    // A stray close with no box open changes nothing.
    r.queue->boxClosed();
    QCOMPARE(r.opened.size(), 3);
}

void ReportQueueTest::floodKeepsOneBoxAndABoundedQueue() {
    // A page that fails as fast as it can, with a hundred different texts, while the player
    // leaves the box open.
    Recorder r;
    constexpr int kReports = 20000;
    constexpr int kRounds = kReports / 100;
    for (int i = 0; i < kReports; ++i)
        r.queue->report(QStringLiteral("failure %1").arg(i % 100));
    QCOMPARE(r.opened, QStringList{u"failure 0"_s});
    QCOMPARE(r.queue->waiting(), ReportQueue::kMaxWaiting);
    // The first round leaves failures 80-99 waiting after 79 drops; in each later round the
    // texts 1-99 all come after they were pushed out, so each one drops the oldest again.
    QCOMPARE(r.queue->droppedCount(), std::int64_t{79 + 99 * (kRounds - 1)});
    QCOMPARE(r.notes.size(), r.queue->droppedCount());
    QCOMPARE(r.notes.last(),
             QStringLiteral("Пропущено сообщений об ошибках: %1").arg(r.queue->droppedCount()));
    QCOMPARE(r.queue->repeats(), std::int64_t{kRounds - 1});
    QCOMPARE(r.shown, repeated(u"failure 0"_s, kRounds - 1));
}

QTEST_APPLESS_MAIN(ReportQueueTest)
#include "reportqueue_test.moc"
