#pragma once

#include <QString>
#include <QUrl>
#include <QWebEnginePage>

class QWebEngineProfile;

namespace tavrel {

// The page of every browser of the program. It decides on its own navigations and new windows:
// a page with a role of its own overrides decideNavigation() and allowsNewWindow(), and says what
// it made of a navigation in signals of its own. It never opens a dialog: script alerts, confirms
// and prompts are answered silently, so a page cannot block the window or a headless test.
class WebPage : public QWebEnginePage {
    Q_OBJECT

  public:
    explicit WebPage(QObject* parent = nullptr);
    WebPage(QWebEngineProfile* profile, QObject* parent);

    // True while the page is deciding on a main-frame navigation.
    bool isDecidingMainFrame() const { return m_decidingMainFrame; }

    // A navigation's address as a text, the form the pages' decisions read: fully encoded, so a
    // query reaches its reader byte for byte as the page sent it.
    static QString addressText(const QUrl& url) { return url.toString(QUrl::FullyEncoded); }

  signals:
    // What became of a main-frame navigation once the page had decided on it: accepted (a load
    // starts) or refused (the page stays on its current document). Emitted from inside the
    // engine's request for the decision.
    void mainFrameNavigation(const QUrl& url, bool accepted);

  protected:
    // Every navigation of the page and of its frames, before it starts; true lets it go on. The
    // engine waits for the answer, so an override must neither open a modal box nor run an event
    // loop; it may start another navigation in any browser. This page lets every navigation go
    // on.
    virtual bool decideNavigation(const QUrl& url, NavigationType type, bool isMainFrame);
    // The page asks for a new window (a target="_blank" link, window.open); true opens one. This
    // page allows it.
    virtual bool allowsNewWindow(WebWindowType type);

    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) final;
    QWebEnginePage* createWindow(WebWindowType type) final;
    void javaScriptAlert(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& msg,
                          const QString& defaultValue, QString* result) override;

  private:
    bool m_decidingMainFrame = false;
};

}  // namespace tavrel
