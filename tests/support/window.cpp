/*
 * Runs a MainWindow against the harness's own site and drives its simulator page by script.
 * windowSettings joins the site's host with the two secrets, and buildWindow makes the window from
 * such settings. buildWindow has to come before start, loadPage, request and panelButton, which
 * all work through m_form. Page changes finish later, so start and loadPage wait on conditions
 * read from the page itself.
 */
#include "tests/support/window.h"

#include <QWebEnginePage>

#include "app/statisticspanel.h"

#include <utility>

#include "browser/webbrowser.h"
#include "tests/browser/webtesting.h"

using namespace Qt::StringLiterals;

namespace tavrel::fixtures {

Settings siteSettings(const QString& host, const QByteArray& requestSecret,
                      const QByteArray& replySecret) {
    Settings settings;
    settings.siteHost = settings.newsHost = settings.gameHost = host;
    settings.requestSecret = requestSecret;
    settings.replySecret = replySecret;
    return settings;
}

WindowHarness::WindowHarness(QByteArray requestSecret, QByteArray replySecret)
    : m_requestSecret(std::move(requestSecret)),
      m_replySecret(std::move(replySecret)),
      m_site(m_requestSecret, m_replySecret) {}

// The window goes before the site it talks to.
WindowHarness::~WindowHarness() {
    closeWindow();
}

Settings WindowHarness::windowSettings() const {
    return siteSettings(m_site.host(), m_requestSecret, m_replySecret);
}

void WindowHarness::buildWindow(const Settings& settings, std::unique_ptr<Dialogs> boxes) {
    // The old window is destroyed before the new one is constructed, and m_dialogs is back at null
    // if the caller brings its own boxes.
    closeWindow();
    if (!boxes) {
        auto dialogs = std::make_unique<ScriptedDialogs>();
        // The raw pointer is taken before the move hands ownership on; closeWindow clears it
        // together with the window.
        m_dialogs = dialogs.get();
        boxes = std::move(dialogs);
    }
    m_form = std::make_unique<MainWindow>(settings, std::move(boxes));
}

void WindowHarness::closeWindow() {
    m_form.reset();
    m_dialogs = nullptr;
}

bool WindowHarness::start() {
    m_form->show();
    if (!waitFor([&] { return m_form->startupDone(); }))
        return false;
    WebBrowser* simulator = m_form->simulatorBrowser;
    return waitFor([&] {
        return !simulator->isLoading() &&
               evaluate(simulator->page(), u"!!document.getElementById('fight')"_s).toBool();
    });
}

bool WindowHarness::loadPage(const QString& html) {
    WebBrowser* simulator = m_form->simulatorBrowser;
    // setHtml returns before the page is loaded; the base URL makes relative links resolve against
    // the site.
    simulator->page()->setHtml(html, QUrl(siteUrl(QStringLiteral("/contract"))));
    return waitFor([&] {
        return evaluate(simulator->page(), u"document.getElementById('marker') ? 1 : 0"_s)
                   .toInt() == 1;
    });
}

void WindowHarness::request(const QString& query) {
    // With query "a=1" the page goes to /simoffline/?qqq=1&sim=1&a=1. The closing 0 makes the
    // script's result a plain number, and the new page is not awaited here.
    evaluate(m_form->simulatorBrowser->page(),
             QStringLiteral("location.href = '/simoffline/?qqq=1&sim=1&%1'; 0").arg(query));
}

QPushButton* WindowHarness::panelButton(const char* name) const {
    return m_form->statisticsPanel->findChild<QPushButton*>(QString::fromLatin1(name));
}

}  // namespace tavrel::fixtures
