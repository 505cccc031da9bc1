#include <QLoggingCategory>
#include <QTest>

#include <array>

#include "browser/webengine.h"

using namespace tavrel;

// What a quiet start keeps from the terminal: the web engine's start-up report, and nothing else.
class WebEngineTest : public QObject {
    Q_OBJECT

  private slots:
    void quietLeavesOutTheReportOnly();
    void usersChromiumSwitchesWin_data();
    void usersChromiumSwitchesWin();
};

void WebEngineTest::quietLeavesOutTheReportOnly() {
    setWebEngineVerbose(false);

    const QLoggingCategory report("qt.webenginecontext");
    QVERIFY(!report.isInfoEnabled());
    // What the engine warns of still shows.
    QVERIFY(report.isWarningEnabled());
    QVERIFY(report.isCriticalEnabled());

    // The program's own notes (the page's alerts) and warnings, and those of Qt and its engine.
    const QLoggingCategory engine("qt.webengine.libraryinfo");
    const QLoggingCategory pageConsole("js");
    const std::array<const QLoggingCategory*, 3> kept{QLoggingCategory::defaultCategory(), &engine,
                                                      &pageConsole};
    for (const QLoggingCategory* category : kept) {
        QVERIFY2(category->isInfoEnabled(), category->categoryName());
        QVERIFY2(category->isWarningEnabled(), category->categoryName());
    }
}

void WebEngineTest::usersChromiumSwitchesWin_data() {
    QTest::addColumn<bool>("verbose");
    QTest::addColumn<QByteArray>("user");
    QTest::addColumn<QByteArray>("given");
    QTest::newRow("quiet") << false << QByteArray() << QByteArray("--log-level=3");
    QTest::newRow("quiet, the user's level last")
        << false << QByteArray("--log-level=0") << QByteArray("--log-level=3 --log-level=0");
    QTest::newRow("verbose") << true << QByteArray() << QByteArray("--enable-logging=stderr");
    QTest::newRow("verbose, the user's switch last")
        << true << QByteArray("--enable-logging=none")
        << QByteArray("--enable-logging=stderr --enable-logging=none");
}

// Of a switch given twice Chromium takes the last: the user's come after the program's own.
void WebEngineTest::usersChromiumSwitchesWin() {
    QFETCH(bool, verbose);
    QFETCH(QByteArray, user);
    QFETCH(QByteArray, given);
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", user);
    setWebEngineVerbose(verbose);
    QCOMPARE(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"), given);
}

QTEST_GUILESS_MAIN(WebEngineTest)
#include "webengine_test.moc"
