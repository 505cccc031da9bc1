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

QTEST_GUILESS_MAIN(WebEngineTest)
#include "webengine_test.moc"
