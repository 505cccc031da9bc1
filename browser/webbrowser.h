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

// The embedded browser every page of the window hosts: a web view showing a WebPage, plus the few
// operations the rest of the program relies on: open an address and learn when its load has
// ended, run script statements in the current document and read fields of its first form.
class WebBrowser : public QWebEngineView {
    Q_OBJECT

  public:
    // page: the page to show, one with a role of its own; null gives a plain WebPage. The browser
    // takes the page over.
    WebBrowser(QWidget* parent, const QString& objectName, WebPage* page = nullptr);
    ~WebBrowser() override;

    WebPage* webPage() const { return m_page; }

    // Starts loading address and returns at once; isLoading() is true from here on until that
    // load has ended. An address the engine cannot open gives a page that says so.
    void open(const QString& address);

    // True from open() until its load has ended, and while a load that the page itself started
    // runs. A navigation that the page refused neither starts nor ends a load.
    bool isLoading() const { return m_openPending || m_realLoadActive; }

    // True once a navigation has been accepted, so there is a current document to work on.
    bool hasDocument() const { return m_hasDocument; }

    // Runs the statements in the current document, in order, as one batch. Each statement runs in
    // the page's global scope in its own try/catch; the first one that throws stops the batch.
    // done gets an empty text when every statement ran (or there is no document, which runs
    // nothing), otherwise the message of the failure naming the statement. done is called later,
    // from the event loop, never from inside runScripts; it is not called if the browser is
    // destroyed first.
    void runScripts(const QStringList& statements, std::function<void(const QString& error)> done);

    // For each name, the value of the last INPUT element named exactly so among the elements of
    // the page's first form; empty when no page is loaded, it has no form or no such input, and
    // all empty when the page's renderer dies before it answers. done is called later, like the
    // answer of runScripts.
    void readFields(const QStringList& names, std::function<void(const QStringList& values)> done);

  signals:
    // The browser has come to rest: the load that open() asked for, or that the page started,
    // has ended, well or not. isLoading() is false from here on.
    void loadEnded();

  protected:
    // A new window that nobody refused opens as a browser window of its own.
    QWebEngineView* createWindow(QWebEnginePage::WebWindowType type) override;

  private:
    void startLoad(const QString& address);
    void startDeferredLoad();
    void onMainFrameNavigation(const QUrl& url, bool accepted);
    void onLoadingChanged(const QWebEngineLoadingInfo& info);
    // Emits loadEnded() when the browser has just come to rest after a load.
    void settle();

    WebPage* m_page = nullptr;
    // An open() whose navigation the page has not decided on yet: loading is asynchronous, and
    // isLoading() must be true the moment open() returns. A flag, not a count: a load that a
    // later one overtakes is never decided on at all.
    bool m_openPending = false;
    QUrl m_pendingUrl;
    bool m_realLoadActive = false;
    bool m_loadEnded = false;
    // loadEnded() has been emitted for the state the browser is in.
    bool m_atRest = false;
    bool m_hasDocument = false;
    // A refused main-frame navigation still reports a load start and a stopped load for its
    // address; those reports are matched against this list and must not end a load.
    QList<QUrl> m_refusedUrls;
    // A load asked for while the page was deciding on a navigation, or while a refused
    // navigation's reports were still due. Started right then, the engine takes the late "stopped"
    // report of the refused navigation for the end of the new load and reports nothing more.
    bool m_hasDeferredLoad = false;
    QString m_deferredAddress;
    // Starts a deferred load anyway when the reports it waits for never come.
    QTimer m_deferralLimit;
    // False from the start of the destructor on; script answers that come later are dropped.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace tavrel
