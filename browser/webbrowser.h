#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>

#include <functional>
#include <memory>

#include "browser/webpage.h"

class QWebEngineLoadingInfo;

namespace tavrel {

// The embedded browser every page of the window hosts: a web view with a WebPage, plus the few
// operations the rest of the program relies on — start a load, tell when it has ended, run script
// statements in the current document and read a field of its first form.
class WebBrowser : public QWebEngineView {
    Q_OBJECT

  public:
    // The ready states that callers see; only Complete is compared against.
    static constexpr int kUninitialized = 0;
    static constexpr int kLoading = 1;
    static constexpr int kComplete = 4;

    WebBrowser(QWidget* parent, const QString& objectName);
    ~WebBrowser() override;

    WebPage* webPage() const { return m_page; }

    // Starts loading url and returns at once; ReadyState() is no longer Complete from here on
    // until that load has ended.
    void Navigate(const QString& url);

    // kComplete once the current real load has ended, successfully or not; a navigation that a
    // handler cancelled neither starts nor ends a load. kUninitialized before the first load.
    int ReadyState() const;

    // True once a navigation has been accepted, so there is a current document to work on.
    bool hasDocument() const { return m_hasDocument; }

    // Runs the statements in the current document, in order, as one batch. Each statement runs in
    // the page's global scope in its own try/catch; the first one that throws stops the batch.
    // done gets an empty text when every statement ran (or there is no document, which runs
    // nothing), otherwise the message of the failure naming the statement. done is called later,
    // from the event loop, never from inside runScripts; it is not called if the browser is
    // destroyed first.
    void runScripts(const QStringList& statements, std::function<void(const QString& error)> done);

    // The value of the last INPUT element named exactly name among the elements of the page's
    // first form. Empty when there is no page, no form or no such input. Waits for the page's
    // answer while processing events, so other events may run inside this call.
    QString getFieldValue(const QString& name);

  signals:
    void beforeNavigate2(const QString& url, bool* cancel);
    void newWindow2(bool* cancel);

  protected:
    // A new window that nobody refused opens as a browser window of its own.
    QWebEngineView* createWindow(QWebEnginePage::WebWindowType type) override;

  private:
    void startLoad(const QString& url);
    void startDeferredLoad();
    void onMainFrameNavigation(const QUrl& url, bool accepted);
    void onLoadingChanged(const QWebEngineLoadingInfo& info);

    WebPage* m_page = nullptr;
    // A Navigate() whose navigation the page has not decided on yet: loading is asynchronous, and
    // the ready state must leave Complete the moment Navigate() returns. A flag, not a count: a
    // load that a later one overtakes is never decided on at all.
    bool m_navigatePending = false;
    QUrl m_pendingUrl;
    bool m_realLoadActive = false;
    bool m_loadEnded = false;
    bool m_hasDocument = false;
    // A cancelled main-frame navigation still reports a load start and a stopped load for its
    // address; those reports are matched against this list and must not end a wait.
    QList<QUrl> m_cancelledUrls;
    // A load asked for while the page was deciding on a navigation, or while a cancelled
    // navigation's reports were still due. Started right then, the engine takes the late "stopped"
    // report of the cancelled navigation for the end of the new load and reports nothing more.
    bool m_hasDeferredLoad = false;
    QString m_deferredUrl;
    // Starts a deferred load anyway when the reports it waits for never come.
    QTimer m_deferralLimit;
    // False from the start of the destructor on; script answers that come later are dropped.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace tavrel
