#pragma once

#include <QString>
#include <QUrl>
#include <QWebEnginePage>

class QWebEngineProfile;

namespace tavrel {

// A page that asks its owner about every navigation and every new window instead of deciding
// itself, and never opens a dialog of its own: script alerts, confirms and prompts are answered
// silently, so a page cannot block the window or a headless test.
class WebPage : public QWebEnginePage {
    Q_OBJECT

  public:
    explicit WebPage(QObject* parent = nullptr);
    WebPage(QWebEngineProfile* profile, QObject* parent);

    // True while the page is deciding on a main-frame navigation, that is while the receivers of
    // beforeNavigate2 run for one.
    bool isDecidingMainFrame() const { return m_decidingMainFrame; }

  signals:
    // Every navigation of the page and of its frames, before it starts. url is the address as
    // QUrl::toString(QUrl::FullyEncoded). Setting *cancel to true stops the navigation. Emitted
    // synchronously: receivers connect with Qt::DirectConnection.
    void beforeNavigate2(const QString& url, bool* cancel);
    // The page asks for a new window (a target="_blank" link, window.open). Setting *cancel to
    // true refuses it. Emitted synchronously, like beforeNavigate2.
    void newWindow2(bool* cancel);
    // What became of a main-frame navigation once the receivers of beforeNavigate2 had their say:
    // accepted (a load starts) or cancelled (the page stays on its current document).
    void mainFrameNavigation(const QUrl& url, bool accepted);

  protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    void javaScriptAlert(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& msg,
                          const QString& defaultValue, QString* result) override;

  private:
    bool m_decidingMainFrame = false;
};

}  // namespace tavrel
