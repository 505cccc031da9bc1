#include "site/standinsite.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTest>
#include <QThread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;
using namespace tavrel;

using namespace std::chrono_literals;
using tavrel::http::ServerLimits;

namespace {

const QByteArray kRequestSecret = "Req9Sec42";
const QByteArray kReplySecret = "Rep!y#10ch";
// Every wait of these tests ends by itself after this long.
constexpr int kPatienceMs = 5000;

// One answer as the client read it.
struct Answer {
    int status = 0;
    QByteArray head;
    QByteArray body;

    QByteArray header(const QByteArray& name) const {
        for (const QByteArray& line : head.split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.first(colon).trimmed().toLower() == name.toLower())
                return line.sliced(colon + 1).trimmed();
        }
        return {};
    }
};

// A blocking client on 127.0.0.1. The site answers from a thread of its own, so the test
// thread may block on its socket without running an event loop.
class Client {
  public:
    explicit Client(quint16 port) {
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        m_socket.waitForConnected(kPatienceMs);
    }

    bool connected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }

    bool send(const QByteArray& bytes) {
        if (m_socket.write(bytes) != bytes.size())
            return false;
        while (m_socket.bytesToWrite() > 0)
            if (!m_socket.waitForBytesWritten(kPatienceMs))
                return false;
        return true;
    }

    // The next answer, its body left out after HEAD; nothing when none came in time.
    std::optional<Answer> answer(bool headOnly = false) {
        QElapsedTimer clock;
        clock.start();
        qsizetype end = -1;
        while ((end = m_pending.indexOf("\r\n\r\n")) < 0)
            if (!fill(clock))
                return std::nullopt;
        Answer answer;
        answer.head = m_pending.first(end);
        m_pending.remove(0, end + 4);
        const QList<QByteArray> statusLine = answer.head.split(' ');
        if (statusLine.size() < 2 || !statusLine[0].startsWith("HTTP/1.1"))
            return std::nullopt;
        answer.status = statusLine[1].toInt();
        const qsizetype length = headOnly ? 0 : answer.header("Content-Length").toLongLong();
        while (m_pending.size() < length)
            if (!fill(clock))
                return std::nullopt;
        answer.body = m_pending.first(length);
        m_pending.remove(0, length);
        return answer;
    }

    // Whether the site closed the connection within the time given; what it sent is kept.
    bool closedBySite(int timeoutMs = kPatienceMs) {
        QElapsedTimer clock;
        clock.start();
        while (m_socket.state() == QAbstractSocket::ConnectedState && clock.elapsed() < timeoutMs) {
            if (m_socket.waitForReadyRead(static_cast<int>(timeoutMs - clock.elapsed())))
                m_pending += m_socket.readAll();
        }
        m_pending += m_socket.readAll();
        return m_socket.state() != QAbstractSocket::ConnectedState;
    }

    const QByteArray& pending() const { return m_pending; }
    void close() { m_socket.abort(); }
    // Tells the site that nothing more comes from this end; its answer can still come back.
    void shutdownSending() { ::shutdown(static_cast<int>(m_socket.socketDescriptor()), SHUT_WR); }

  private:
    bool fill(const QElapsedTimer& clock) {
        const qint64 left = kPatienceMs - clock.elapsed();
        if (m_socket.bytesAvailable() == 0 &&
            (left <= 0 || !m_socket.waitForReadyRead(static_cast<int>(left))))
            return false;
        m_pending += m_socket.readAll();
        return true;
    }

    QTcpSocket m_socket;
    QByteArray m_pending;
};

// The default limits with another idle timeout.
ServerLimits idleAfter(std::chrono::milliseconds timeout) {
    ServerLimits limits;
    limits.idleTimeout = timeout;
    return limits;
}

QByteArray get(const QByteArray& target, const QByteArray& extra = {}) {
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extra + "\r\n";
}

// Lowers the process's descriptor limit and takes every descriptor but the ones left free;
// gives all back when it goes, whatever the test did meanwhile.
class DescriptorsTaken {
  public:
    explicit DescriptorsTaken(int leftFree) {
        if (getrlimit(RLIMIT_NOFILE, &m_saved) != 0)
            return;
        // Only a few above those in use, so that filling the table is quick.
        int highest = 0;
        for (const QString& name : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files))
            highest = std::max(highest, name.toInt());
        rlimit lowered = m_saved;
        lowered.rlim_cur = std::min<rlim_t>(m_saved.rlim_cur, highest + 64);
        if (setrlimit(RLIMIT_NOFILE, &lowered) != 0)
            return;
        m_lowered = true;
        for (int i = 0; i < 4096; ++i) {
            const int descriptor = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (descriptor < 0)
                break;
            m_taken.push_back(descriptor);
        }
        for (int i = 0; i < leftFree && !m_taken.empty(); ++i) {
            ::close(m_taken.back());
            m_taken.pop_back();
        }
    }
    ~DescriptorsTaken() { giveBack(); }
    DescriptorsTaken(const DescriptorsTaken&) = delete;
    DescriptorsTaken& operator=(const DescriptorsTaken&) = delete;

    // Whether the table was full but for the ones left free.
    bool full() const { return m_lowered && !m_taken.empty(); }

    void giveBack() {
        for (int descriptor : m_taken)
            ::close(descriptor);
        m_taken.clear();
        if (m_lowered)
            setrlimit(RLIMIT_NOFILE, &m_saved);
        m_lowered = false;
    }

  private:
    rlimit m_saved{};
    bool m_lowered = false;
    std::vector<int> m_taken;
};

// The processor time the site's threads have used, read through descriptors opened while the
// table still has room, and without a virtual call, which the undefined-behaviour sanitizer
// checks through a descriptor of its own.
class SiteThreadsClock {
  public:
    SiteThreadsClock() {
        const QString tasks = QStringLiteral("/proc/self/task/");
        for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile name(tasks + task + QStringLiteral("/comm"));
            if (!name.open(QIODevice::ReadOnly) || name.readAll().trimmed() != "StandInSite")
                continue;
            const QByteArray stat = QFile::encodeName(tasks + task + QStringLiteral("/stat"));
            if (const int descriptor = ::open(stat.constData(), O_RDONLY | O_CLOEXEC);
                descriptor >= 0)
                m_stats.push_back(descriptor);
        }
    }
    ~SiteThreadsClock() {
        for (int descriptor : m_stats)
            ::close(descriptor);
    }
    SiteThreadsClock(const SiteThreadsClock&) = delete;
    SiteThreadsClock& operator=(const SiteThreadsClock&) = delete;

    bool found() const { return !m_stats.empty(); }

    double seconds() const {
        long ticks = 0;
        for (int descriptor : m_stats) {
            std::array<char, 1024> text{};
            const ssize_t size = ::pread(descriptor, text.data(), text.size() - 1, 0);
            if (size <= 0)
                continue;
            // After the name in parentheses: state is field 3, user and system time 14 and 15.
            const char* fields = std::strrchr(text.data(), ')');
            unsigned long user = 0;
            unsigned long system = 0;
            if (fields != nullptr &&
                std::sscanf(fields + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu",
                            &user, &system) == 2)
                ticks += static_cast<long>(user + system);
        }
        return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }

  private:
    std::vector<int> m_stats;
};

}  // namespace

class TstHttpServer : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();

    void answers_data();
    void answers();
    void refusals_data();
    void refusals();
    void refusedWithoutWaitingForTheBody();
    void headAnswersWithoutBody();
    void keepsTheConnectionForMoreRequests();
    void closesWhenAsked_data();
    void closesWhenAsked();
    void idleTimeout_data();
    void idleTimeout();
    void tricklingDoesNotKeepTheConnection();
    void answersAClientThatStoppedSending_data();
    void answersAClientThatStoppedSending();
    void tooLongAddressExplainsItself();
    void connectionCap();
    void fullDescriptorTablePausesAccepting_data();
    void fullDescriptorTablePausesAccepting();
    void answersOffTheWindowThread();
    void handsEveryNoticeToABusyWindowThread();

  private:
    // A long idle timeout, so that a closed connection in these tests is the site's decision.
    StandInSite m_site{kRequestSecret, kReplySecret, idleAfter(60s)};
};

void TstHttpServer::initTestCase() {
    QVERIFY(m_site.start());
}

void TstHttpServer::answers_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contentType");
    QTest::newRow("simulator") << get("/simoffline/?qqq=1&SH=5") << 200
                               << QByteArray("text/html; charset=utf-8");
    QTest::newRow("style") << get("/static/site.css") << 200
                           << QByteArray("text/css; charset=utf-8");
    QTest::newRow("HTTP/1.0 keeping the connection")
        << QByteArray("GET /update/ HTTP/1.0\r\nConnection: keep-alive\r\n\r\n") << 200
        << QByteArray("text/html; charset=utf-8");
    // Both limits reached at once: the whole head must still fit what the site buffers.
    const QByteArray longTarget = "/update/?pad=" + QByteArray(8192 - 4 - 13 - 9, 'a');
    const QByteArray longHeader = "X-Pad: " + QByteArray(32 * 1024 - 7 - 2, 'p') + "\r\n";
    QTest::newRow("line and headers at their limits")
        << "GET " + longTarget + " HTTP/1.1\r\n" + longHeader + "\r\n"
        << 200 << QByteArray("text/html; charset=utf-8");
    QTest::newRow("unknown address")
        << get("/nowhere") << 404 << QByteArray("text/plain; charset=utf-8");
    QTest::newRow("near the simulator")
        << get("/simoffline") << 404 << QByteArray("text/plain; charset=utf-8");
}

void TstHttpServer::answers() {
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    QFETCH(QByteArray, contentType);
    Client client(m_site.port());
    QVERIFY(client.connected());
    QVERIFY(client.send(request));
    const std::optional<Answer> answer = client.answer();
    QVERIFY(answer);
    QCOMPARE(answer->status, status);
    QCOMPARE(answer->header("Content-Type"), contentType);
    QCOMPARE(answer->header("Connection"), QByteArray("keep-alive"));
    QVERIFY(!answer->body.isEmpty());
    // The connection stays for the next request.
    QVERIFY(client.send(get("/update/")));
    const std::optional<Answer> next = client.answer();
    QVERIFY(next);
    QCOMPARE(next->status, 200);
}

void TstHttpServer::refusals_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");
    QTest::newRow("POST with its body")
        << QByteArray("POST /simoffline/ HTTP/1.1\r\nContent-Length: 11\r\n\r\nhello world") << 405;
    QTest::newRow("DELETE") << QByteArray("DELETE / HTTP/1.1\r\n\r\n") << 405;
    QTest::newRow("long address") << get("/simoffline/?qqq=1&SH=" + QByteArray(64 * 1024, '1'))
                                  << 414;
    QTest::newRow("long headers") << get("/", "X-Pad: " + QByteArray(40 * 1024, 'p') + "\r\n")
                                  << 431;
    QTest::newRow("many headers") << get("/", QByteArray("X-A: b\r\n").repeated(5000)) << 431;
    QTest::newRow("empty lines without end") << QByteArray("\r\n").repeated(30 * 1024) << 400;
    QTest::newRow("bare line feeds without end") << QByteArray(50 * 1024, '\n') << 400;
    QTest::newRow("not HTTP") << QByteArray("hello\r\n\r\n") << 400;
    QTest::newRow("TLS hello") << QByteArray("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11)
                               << 400;
    QTest::newRow("HTTP/2 preface") << QByteArray("PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n") << 400;
}

void TstHttpServer::refusals() {
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    Client client(m_site.port());
    QVERIFY(client.connected());
    QVERIFY(client.send(request));
    const std::optional<Answer> answer = client.answer();
    QVERIFY(answer);
    QCOMPARE(answer->status, status);
    QCOMPARE(answer->header("Connection"), QByteArray("close"));
    if (status == 405)
        QCOMPARE(answer->header("Allow"), QByteArray("GET, HEAD"));
    // Closed by the site long before its idle timeout.
    QVERIFY(client.closedBySite());
}

void TstHttpServer::refusedWithoutWaitingForTheBody() {
    // The body announced never comes: the answer cannot be waiting for it.
    Client client(m_site.port());
    QVERIFY(client.connected());
    QVERIFY(
        client.send("POST /simoffline/ HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                    "Content-Length: 3145728000\r\n\r\n" +
                    QByteArray(16 * 1024, 'x')));
    const std::optional<Answer> answer = client.answer(true);
    QVERIFY(answer);
    QCOMPARE(answer->status, 405);
    QVERIFY(client.closedBySite());
}

void TstHttpServer::headAnswersWithoutBody() {
    Client client(m_site.port());
    QVERIFY(client.connected());
    // Both at once: were there a body after the first head, the second answer would not parse.
    QVERIFY(client.send("HEAD /static/site.css HTTP/1.1\r\n\r\n" + get("/static/site.css")));
    const std::optional<Answer> head = client.answer(true);
    const std::optional<Answer> full = client.answer();
    QVERIFY(head && full);
    QCOMPARE(head->status, 200);
    QCOMPARE(full->status, 200);
    QCOMPARE(head->header("Content-Length"), QByteArray::number(full->body.size()));
    QVERIFY(full->body.contains("td.rez"));
}

void TstHttpServer::keepsTheConnectionForMoreRequests() {
    Client client(m_site.port());
    QVERIFY(client.connected());
    for (const QByteArray gameId : {"1", "2", "3"}) {
        QVERIFY(client.send(get("/galaxy/galaxy.php?gameid=" + gameId)));
        const std::optional<Answer> answer = client.answer();
        QVERIFY(answer);
        QCOMPARE(answer->status, 200);
        QVERIFY(answer->body.contains(QByteArray("<span id=\"gameid\">" + gameId + "</span>")));
    }
}

void TstHttpServer::closesWhenAsked_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::newRow("Connection: close") << get("/update/", "Connection: close\r\n");
    QTest::newRow("close in a list, any case") << get("/update/", "connection: TE, Close\r\n");
    QTest::newRow("HTTP/1.0") << QByteArray("GET /update/ HTTP/1.0\r\n\r\n");
    // The body is never read, so the connection cannot carry another request.
    QTest::newRow("GET with a body") << get("/update/", "Content-Length: 4\r\n") + "abcd";
}

void TstHttpServer::closesWhenAsked() {
    QFETCH(QByteArray, request);
    Client client(m_site.port());
    QVERIFY(client.connected());
    QVERIFY(client.send(request));
    const std::optional<Answer> answer = client.answer();
    QVERIFY(answer);
    QCOMPARE(answer->status, 200);
    QCOMPARE(answer->header("Connection"), QByteArray("close"));
    QVERIFY(answer->body.contains("новая версия"));
    QVERIFY(client.closedBySite());
}

void TstHttpServer::idleTimeout_data() {
    QTest::addColumn<QByteArray>("request");  // sent whole
    QTest::addColumn<bool>("answered");
    QTest::newRow("nothing sent") << QByteArray() << false;
    QTest::newRow("half a request line") << QByteArray("GET /simoff") << false;
    QTest::newRow("head without its end") << QByteArray("GET / HTTP/1.1\r\nHost: x\r\n") << false;
    QTest::newRow("idle after an answer") << get("/update/") << true;
}

void TstHttpServer::idleTimeout() {
    QFETCH(QByteArray, request);
    QFETCH(bool, answered);
    StandInSite site(kRequestSecret, kReplySecret, idleAfter(300ms));
    QVERIFY(site.start());
    Client client(site.port());
    QVERIFY(client.connected());
    if (!request.isEmpty())
        QVERIFY(client.send(request));
    if (answered) {
        const std::optional<Answer> answer = client.answer();
        QVERIFY(answer);
        QCOMPARE(answer->header("Connection"), QByteArray("keep-alive"));
    }
    QVERIFY(client.closedBySite());
    if (!answered)
        QCOMPARE(client.pending(), QByteArray());
}

void TstHttpServer::tricklingDoesNotKeepTheConnection() {
    StandInSite site(kRequestSecret, kReplySecret, idleAfter(300ms));
    QVERIFY(site.start());
    Client client(site.port());
    QVERIFY(client.connected());
    QVERIFY(client.send("GET / HTTP/1.1\r\n"));
    // A header byte every 20 ms would last 4 s; the site closes well before the last one.
    const QByteArray header = "X-Slow: " + QByteArray(200, 's');
    qsizetype sent = 0;
    while (sent < header.size() && client.connected()) {
        client.send(header.mid(sent, 1));
        ++sent;
        QThread::msleep(20);
    }
    QVERIFY(client.closedBySite());
    QVERIFY2(sent < header.size(), qPrintable(QString::number(sent)));
}

void TstHttpServer::answersAClientThatStoppedSending_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");
    const auto closing = [](const QByteArray& target) -> QByteArray {
        return "GET " + target + " HTTP/1.0\r\n\r\n";
    };
    QTest::newRow("simulator") << closing("/simoffline/?qqq=1&SH=5") << 200;
    QTest::newRow("newspaper") << closing("/") << 200;
    QTest::newRow("game") << closing("/galaxy/galaxy.php?gameid=2") << 200;
    QTest::newRow("online simulator") << closing("/fleetsim/?SH=5") << 200;
    QTest::newRow("update") << closing("/update/") << 200;
    QTest::newRow("style") << closing("/static/site.css") << 200;
    QTest::newRow("script") << closing("/static/simoffline.js") << 200;
    QTest::newRow("unknown address") << closing("/nowhere") << 404;
    QTest::newRow("HEAD") << QByteArray("HEAD /update/ HTTP/1.0\r\n\r\n") << 200;
    // Nothing more can come, so the connection ends after the answer even when kept.
    QTest::newRow("HTTP/1.1 keeping the connection") << get("/simoffline/?qqq=1") << 200;
    QTest::newRow("refused method") << QByteArray("DELETE / HTTP/1.0\r\n\r\n") << 405;
    QTest::newRow("long address") << closing("/simoffline/?qqq=1&SH=" + QByteArray(9000, '1'))
                                  << 414;
}

void TstHttpServer::answersAClientThatStoppedSending() {
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    Client client(m_site.port());
    QVERIFY(client.connected());
    QVERIFY(client.send(request));
    client.shutdownSending();
    QVERIFY(client.closedBySite());
    const std::optional<Answer> answer = client.answer(request.startsWith("HEAD"));
    QVERIFY2(answer, qPrintable(QString::number(client.pending().size())));
    QCOMPARE(answer->status, status);
    if (!request.startsWith("HEAD"))
        QVERIFY(!answer->body.isEmpty());
    // The whole answer and nothing after it.
    QCOMPARE(client.pending(), QByteArray());
}

void TstHttpServer::tooLongAddressExplainsItself() {
    // A battle link with more than the site takes, as the window would open it.
    Client client(m_site.port());
    QVERIFY(client.send(get("/simoffline/?qqq=1&SH=5&KLS2=" + QByteArray(9000, '7'))));
    const std::optional<Answer> answer = client.answer();
    QVERIFY(answer);
    QCOMPARE(answer->status, 414);
    QCOMPARE(answer->head.split('\r').front(), QByteArray("HTTP/1.1 414 URI Too Long"));
    QCOMPARE(answer->header("Content-Type"), QByteArray("text/html; charset=utf-8"));
    QCOMPARE(answer->header("Connection"), QByteArray("close"));
    const QString page = QString::fromUtf8(answer->body);
    QVERIFY2(page.contains(u"<title>Ссылка на бой слишком длинная</title>"_s), qPrintable(page));
    QVERIFY2(page.contains(u"8 КБ"_s), qPrintable(page));
    QVERIFY2(page.contains(u"<a href=\"/simoffline/\">"_s), qPrintable(page));
    QVERIFY(client.closedBySite());
}

void TstHttpServer::connectionCap() {
    ServerLimits limits = idleAfter(60s);
    limits.maxConnections = 3;
    StandInSite site(kRequestSecret, kReplySecret, limits);
    QVERIFY(site.start());
    std::vector<std::unique_ptr<Client>> held;
    for (int i = 0; i < 3; ++i) {
        held.push_back(std::make_unique<Client>(site.port()));
        QVERIFY(held.back()->send(get("/update/")));
        const std::optional<Answer> answer = held.back()->answer();
        QVERIFY(answer);
        QCOMPARE(answer->status, 200);
    }

    // The kernel completes the connection; the site closes it as soon as it accepts it.
    Client beyond(site.port());
    QVERIFY(beyond.connected());
    beyond.send(get("/update/"));
    QVERIFY(beyond.closedBySite());
    QCOMPARE(beyond.pending(), QByteArray());

    // The three held ones still work.
    for (const auto& client : held) {
        QVERIFY(client->send(get("/update/")));
        QVERIFY(client->answer());
    }

    // Once one of them goes, a new one is served. The site learns of the close on its own
    // thread, so a few tries may still meet the cap.
    held.front()->close();
    bool served = false;
    for (int attempt = 0; attempt < 50 && !served; ++attempt) {
        Client next(site.port());
        next.send(get("/update/"));
        const std::optional<Answer> answer = next.answer();
        served = answer && answer->status == 200;
        if (!served)
            QThread::msleep(20);
    }
    QVERIFY(served);
}

void TstHttpServer::fullDescriptorTablePausesAccepting_data() {
    QTest::addColumn<int>("servedBefore");
    QTest::newRow("before any traffic") << 0;
    // As in a running program: every accepting so far ended on "no connection waiting".
    QTest::newRow("after traffic") << 3;
}

void TstHttpServer::fullDescriptorTablePausesAccepting() {
    QFETCH(int, servedBefore);
    ServerLimits limits = idleAfter(60s);
    limits.acceptRetry = 100ms;
    StandInSite site(kRequestSecret, kReplySecret, limits);
    QVERIFY(site.start());
    for (int i = 0; i < servedBefore; ++i) {
        Client client(site.port());
        QVERIFY(client.send(get("/update/", "Connection: close\r\n")));
        QVERIFY(client.answer());
        QVERIFY(client.closedBySite());
    }
    const SiteThreadsClock clock;
    QVERIFY(clock.found());

    std::optional<Answer> answer;
    {
        // One descriptor is left for the client; the site finds none for its end.
        DescriptorsTaken taken(1);
        QVERIFY(taken.full());
        Client client(site.port());
        QVERIFY(client.connected());
        QVERIFY(client.send(get("/update/")));

        // Accepting fails, then waits before each new try: a handful of failures in a second,
        // where trying again at once would make thousands and keep a core busy.
        const double cpuBefore = clock.seconds();
        QThread::msleep(1000);
        const double cpu = clock.seconds() - cpuBefore;
        QVERIFY2(cpu < 0.5, qPrintable(QString::number(cpu)));
        const int pauses = site.acceptPauses();
        QVERIFY(pauses >= 1);
        QVERIFY2(pauses <= 50, qPrintable(QString::number(pauses)));
        QCOMPARE(client.pending(), QByteArray());

        // With descriptors free again the waiting connection is taken and answered.
        taken.giveBack();
        answer = client.answer();
    }
    QVERIFY(answer);
    QCOMPARE(answer->status, 200);

    // And the site goes on accepting, without pausing again now that descriptors are free.
    const int pauses = site.acceptPauses();
    for (int i = 0; i < 5; ++i) {
        Client later(site.port());
        QVERIFY(later.send(get("/update/")));
        QVERIFY(later.answer());
    }
    QCOMPARE(site.acceptPauses(), pauses);
}

void TstHttpServer::answersOffTheWindowThread() {
    // Notices of earlier tests' pages may still be queued; only this page's counts.
    QList<QThread*> noticedIn;
    connect(&m_site, &StandInSite::simOfflineServed, this, [&](const QString& url) {
        if (url.endsWith(QStringLiteral("KLS2=4903")))
            noticedIn << QThread::currentThread();
    });
    // The test thread blocks on its socket and runs no events while the page is made.
    Client client(m_site.port());
    QVERIFY(client.send(get("/simoffline/?qqq=1&KLS2=4903")));
    const std::optional<Answer> answer = client.answer();
    QVERIFY(answer);
    QCOMPARE(answer->status, 200);
    QVERIFY(answer->body.contains("value=\"4903\""));
    QCOMPARE(noticedIn, QList<QThread*>());
    // The notice comes in the window's thread, through its event loop.
    QTRY_COMPARE_WITH_TIMEOUT(noticedIn.size(), 1, kPatienceMs);
    QCOMPARE(noticedIn.front(), QCoreApplication::instance()->thread());
}

void TstHttpServer::handsEveryNoticeToABusyWindowThread() {
    // The window's thread is mostly busy while pages are served, so that notices pile up
    // between its looks at its events; every one must still come, once, in order, in that thread.
    StandInSite site(kRequestSecret, kReplySecret, idleAfter(60s));
    QVERIFY(site.start());
    constexpr int kPages = 3000;
    constexpr int kInFlight = 8;  // requests sent ahead of their answers
    QList<int> noticed;
    bool elsewhere = false;
    connect(&site, &StandInSite::simOfflineServed, this, [&](const QString& url) {
        noticed << url.section(u'=', -1).toInt();
        elsewhere = elsewhere || QThread::currentThread() != thread();
    });

    std::atomic<bool> clientFailed = false;
    std::atomic<bool> clientDone = false;
    std::thread clients([&] {
        Client client(site.port());
        const auto request = [](int page) -> QByteArray {
            return "HEAD /simoffline/?qqq=1&page=" + QByteArray::number(page) + " HTTP/1.1\r\n\r\n";
        };
        int sent = 0;
        for (; sent < kInFlight; ++sent)
            clientFailed = clientFailed || !client.send(request(sent));
        for (int page = 0; page < kPages && !clientFailed; ++page) {
            const std::optional<Answer> answer = client.answer(true);
            clientFailed = !answer || answer->status != 200;
            if (sent < kPages)
                clientFailed = clientFailed || !client.send(request(sent++));
        }
        clientDone = true;
    });

    QElapsedTimer patience;
    patience.start();
    while (noticed.size() < kPages && patience.elapsed() < 20 * kPatienceMs) {
        QElapsedTimer busy;
        busy.start();
        while (busy.nsecsElapsed() < 2'000'000) {
        }
        QCoreApplication::processEvents();
        if (clientDone && clientFailed)
            break;
    }
    clients.join();
    QVERIFY(!clientFailed);
    QVERIFY(!elsewhere);
    QCOMPARE(noticed.size(), kPages);
    for (int page = 0; page < kPages; ++page)
        QCOMPARE(noticed[page], page);
}

QTEST_GUILESS_MAIN(TstHttpServer)
#include "httpserver_test.moc"
