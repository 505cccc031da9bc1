#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstdio>
#include <cstring>
#include <memory>

#include "app/singleinstance.h"

using namespace tavrel;

namespace {

// The child that holds the instance and is then killed, as a crash would end it.
constexpr char kHoldOption[] = "--hold";
constexpr char kHeld[] = "held\n";

int hold(const QString& dataFolder, const QString& runtimeFolder) {
    SingleInstance instance(dataFolder, runtimeFolder);
    if (instance.claim() != SingleInstance::Role::Primary)
        return 1;
    std::fputs(kHeld, stdout);
    std::fflush(stdout);
    return QCoreApplication::exec();
}

}  // namespace

// One window per user and data folder: a later start hands over to the running one, a crashed
// one blocks nothing, and the program's printing options work alongside.
class SingleInstanceTest : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void laterStartBringsTheFirstForward();
    void laterStartWaitsForABusyFirst();
    void printingOptionsWorkWhileOneRuns_data();
    void printingOptionsWorkWhileOneRuns();
    void crashedHolderBlocksNothing();
    void otherDataFolderIsAnotherInstance();

  private:
    // The program started as a player would, in this test's home; its exit code, or -1 when it
    // has not ended within the time. busyMs: how long this test's event loop stays away after
    // the start, as a first start's does while it builds its window.
    int runProgram(const QStringList& arguments, QByteArray* output = nullptr, int busyMs = 0);
    // The data folder the program itself uses in this test's home.
    QString programData() const {
        return QDir(m_home->path()).filePath(QStringLiteral("data/Tavrel/Tavrel"));
    }
    QString runtime() const { return m_runtime->path(); }

    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<QTemporaryDir> m_runtime;
};

void SingleInstanceTest::init() {
    m_home = std::make_unique<QTemporaryDir>();
    m_runtime = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid() && m_runtime->isValid());
}

void SingleInstanceTest::cleanup() {
    m_runtime.reset();
    m_home.reset();
}

int SingleInstanceTest::runProgram(const QStringList& arguments, QByteArray* output, int busyMs) {
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), m_home->path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"),
                       QDir(m_home->path()).filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Should it open a window after all, the web engine must not stop at a root test machine.
    environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    program.setProcessEnvironment(environment);
    QSignalSpy finished(&program, &QProcess::finished);
    program.start(QStringLiteral(TAVREL_EXE), arguments);
    if (busyMs > 0)
        QThread::msleep(static_cast<unsigned long>(busyMs));
    // The event loop runs meanwhile: the first start of this test answers from it.
    if (!finished.wait(30000)) {
        program.kill();
        program.waitForFinished();
        return -1;
    }
    if (output)
        *output = program.readAllStandardOutput();
    return program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
}

void SingleInstanceTest::laterStartBringsTheFirstForward() {
    SingleInstance first(programData(), runtime());
    QCOMPARE(first.claim(), SingleInstance::Role::Primary);
    QSignalSpy raised(&first, &SingleInstance::raiseRequested);

    QByteArray output;
    QCOMPARE(runProgram({}, &output), 0);
    QVERIFY2(QString::fromUtf8(output).contains(QStringLiteral("уже открыт")), output.constData());
    QCOMPARE(raised.size(), 1);
    // And again: the first start keeps answering.
    QCOMPARE(runProgram({}), 0);
    QCOMPARE(raised.size(), 2);
}

// The first start answers from its event loop, which runs only once its window is built: a later
// start in the meantime waits for the answer instead of opening a second window.
void SingleInstanceTest::laterStartWaitsForABusyFirst() {
    SingleInstance first(programData(), runtime());
    QCOMPARE(first.claim(), SingleInstance::Role::Primary);
    QSignalSpy raised(&first, &SingleInstance::raiseRequested);
    QCOMPARE(runProgram({}, nullptr, 6000), 0);
    QCOMPARE(raised.size(), 1);
}

void SingleInstanceTest::printingOptionsWorkWhileOneRuns_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("printed");

    QTest::newRow("version") << QStringLiteral("--version") << QStringLiteral("Tavrel ");
    QTest::newRow("help") << QStringLiteral("--help") << QStringLiteral("--runs <N>");
}

void SingleInstanceTest::printingOptionsWorkWhileOneRuns() {
    QFETCH(QString, option);
    QFETCH(QString, printed);
    SingleInstance first(programData(), runtime());
    QCOMPARE(first.claim(), SingleInstance::Role::Primary);
    QSignalSpy raised(&first, &SingleInstance::raiseRequested);

    QByteArray output;
    QCOMPARE(runProgram({option}, &output), 0);
    QVERIFY2(QString::fromUtf8(output).contains(printed), output.constData());
    QCOMPARE(raised.size(), 0);
}

// A holder killed outright leaves its lock file and its socket behind; the next start takes the
// instance over at once, and answers the start after it.
void SingleInstanceTest::crashedHolderBlocksNothing() {
    QProcess holder;
    holder.start(QCoreApplication::applicationFilePath(),
                 {QString::fromLatin1(kHoldOption), programData(), runtime()});
    QVERIFY(holder.waitForStarted());
    QByteArray said;
    QTRY_VERIFY_WITH_TIMEOUT((said += holder.readAllStandardOutput()).contains(kHeld), 30000);
    holder.kill();
    QVERIFY(holder.waitForFinished());

    SingleInstance next(programData(), runtime());
    QVERIFY2(QFileInfo::exists(next.serverName()), qPrintable(next.serverName()));
    QVERIFY(QFileInfo::exists(next.serverName() + QStringLiteral(".lock")));
    QElapsedTimer claiming;
    claiming.start();
    QCOMPARE(next.claim(), SingleInstance::Role::Primary);
    QVERIFY2(claiming.elapsed() < 1000, qPrintable(QString::number(claiming.elapsed())));

    QSignalSpy raised(&next, &SingleInstance::raiseRequested);
    QCOMPARE(runProgram({}), 0);
    QCOMPARE(raised.size(), 1);
}

void SingleInstanceTest::otherDataFolderIsAnotherInstance() {
    SingleInstance first(programData(), runtime());
    QCOMPARE(first.claim(), SingleInstance::Role::Primary);
    SingleInstance other(QDir(m_home->path()).filePath(QStringLiteral("elsewhere")), runtime());
    QCOMPARE(other.claim(), SingleInstance::Role::Primary);
    QVERIFY(first.serverName() != other.serverName());
}

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], kHoldOption) == 0) {
        QCoreApplication app(argc, argv);
        return hold(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QCoreApplication app(argc, argv);
    SingleInstanceTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "singleinstance_test.moc"
