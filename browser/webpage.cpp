/*
 * Passes the engine's navigation and window requests to the two overridable hooks, and turns
 * script dialogs into log lines with fixed answers. A navigation runs through decideNavigation()
 * first and is announced by signal afterwards, with the same verdict that goes back to the engine.
 */
#include "browser/webpage.h"

#include <QDebug>

namespace tavrel {

WebPage::WebPage(QObject* parent) : QWebEnginePage(parent) {}

WebPage::WebPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {}

bool WebPage::decideNavigation(const QUrl& url, NavigationType type, bool isMainFrame) {
    Q_UNUSED(url);
    Q_UNUSED(type);
    Q_UNUSED(isMainFrame);
    return true;
}

bool WebPage::allowsNewWindow(WebWindowType type) {
    Q_UNUSED(type);
    return true;
}

bool WebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    // Stays false for a subframe's navigation. It is cleared before the signal goes out, so a
    // directly connected slot already finds the decision over.
    m_decidingMainFrame = isMainFrame;
    const bool accepted = decideNavigation(url, type, isMainFrame);
    m_decidingMainFrame = false;
    if (isMainFrame) {
        emit mainFrameNavigation(url, accepted);
    }
    return accepted;
}

QWebEnginePage* WebPage::createWindow(WebWindowType type) {
    if (!allowsNewWindow(type)) {
        // A null page tells the engine that no window opens.
        return nullptr;
    }
    // Forwarded to the view, which opens a browser window of its own.
    return QWebEnginePage::createWindow(type);
}

void WebPage::javaScriptAlert(const QUrl& securityOrigin, const QString& msg) {
    Q_UNUSED(securityOrigin);
    qInfo().noquote() << "page alert:" << msg;
}

bool WebPage::javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) {
    Q_UNUSED(securityOrigin);
    qInfo().noquote() << "page confirm (answered no):" << msg;
    return false;
}

bool WebPage::javaScriptPrompt(const QUrl& securityOrigin, const QString& msg,
                               const QString& defaultValue, QString* result) {
    Q_UNUSED(securityOrigin);
    Q_UNUSED(defaultValue);
    Q_UNUSED(result);
    qInfo().noquote() << "page prompt (cancelled):" << msg;
    // The script's prompt() gets null, as after Cancel, so the result is left unwritten.
    return false;
}

}  // namespace tavrel
