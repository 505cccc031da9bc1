#pragma once

#include <QEventLoop>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QWebEnginePage>

#include <functional>
#include <memory>
#include <optional>

#include "browser/webbrowser.h"
#include "browser/webpage.h"

// Waits until the condition holds, running the event loop meanwhile. QTest's own waits sleep
// between rounds of event processing, and the web engine, whose browser side runs its tasks
// through this thread's event loop, then needs seconds for a page that loads in milliseconds.
inline bool waitFor(const std::function<bool()>& condition, int timeoutMs = 60000) {
    if (condition()) {
        return true;
    }
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition()) {
            loop.quit();
        }
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start();
    deadline.start(timeoutMs);
    loop.exec();
    return condition();
}

// QTRY_VERIFY and QTRY_COMPARE without the sleeps.
#define WAIT_VERIFY(expr)                                        \
    do {                                                         \
        if (!waitFor([&] { return static_cast<bool>(expr); })) { \
            QVERIFY2(expr, "still false after waiting: " #expr); \
        }                                                        \
    } while (false)

#define WAIT_COMPARE(actual, expected)                   \
    do {                                                 \
        waitFor([&] { return (actual) == (expected); }); \
        QCOMPARE(actual, expected);                      \
    } while (false)

// A script's value in the page's main world, waited for; "<no answer>" when none came.
inline QVariant evaluate(QWebEnginePage* page, const QString& script, int timeoutMs = 60000) {
    auto result = std::make_shared<std::optional<QVariant>>();
    page->runJavaScript(script, [result](const QVariant& v) { *result = v; });
    if (!waitFor([&] { return result->has_value(); }, timeoutMs)) {
        return QStringLiteral("<no answer>");
    }
    return **result;
}

// The value of one field of the browser's first form, waited for; "<no answer>" when none came.
inline QString fieldValue(tavrel::WebBrowser& browser, const QString& name, int timeoutMs = 60000) {
    auto result = std::make_shared<std::optional<QString>>();
    browser.readFields({name}, [result](const QStringList& values) { *result = values.value(0); });
    if (!waitFor([&] { return result->has_value(); }, timeoutMs)) {
        return QStringLiteral("<no answer>");
    }
    return **result;
}

// A page whose decisions a test scripts: it records the address of every navigation it is asked
// about, of its frames too, refuses those that refuse says so of, and counts and answers the
// requests for new windows.
class ScriptedPage : public tavrel::WebPage {
  public:
    using WebPage::WebPage;

    QStringList navigations;
    // Runs first for every navigation; true refuses it. Null refuses none.
    std::function<bool(const QString& address)> refuse;
    int windowsAsked = 0;
    bool refuseWindows = false;

  protected:
    bool decideNavigation(const QUrl& url, NavigationType, bool) override {
        const QString address = addressText(url);
        navigations << address;
        return !(refuse && refuse(address));
    }
    bool allowsNewWindow(WebWindowType) override {
        ++windowsAsked;
        return !refuseWindows;
    }
};
