#pragma once

#include <QString>
#include <QStringList>
#include <QWebEngineView>

#include <functional>

#include "browser/webpage.h"

class QWebEngineLoadingInfo;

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
    int ReadyState() const { return m_readyState; }

    // True once a navigation has been accepted, so there is a current document to work on.
    bool hasDocument() const { return m_hasDocument; }

    // Runs the statements in the current document, in order, as one batch. Each statement runs in
    // the page's global scope in its own try/catch; the first one that throws stops the batch.
    // done gets an empty text when every statement ran (or there is no document, which runs
    // nothing), otherwise the message of the failure naming the statement. done is called later,
    // from the event loop, never from inside runScripts; it is not called if the browser is
    // destroyed first.
    void runScripts(const QStringList& statements, std::function<void(const QString& error)> done);

    // The value of the last INPUT element named exactly name among the elements of the document's
    // first form. Empty when there is no document, no form or no such input. Waits for the page's
    // answer while processing events, so other events may run inside this call.
    QString getFieldValue(const QString& name);

signals:
    void beforeNavigate2(const QString& url, bool* cancel);
    void newWindow2(bool* cancel);

protected:
    // A new window that nobody refused opens as a browser window of its own.
    QWebEngineView* createWindow(QWebEnginePage::WebWindowType type) override;

private:
    void onLoadingChanged(const QWebEngineLoadingInfo& info);
    void onNavigationCancelled(const QUrl& url);

    WebPage* m_page = nullptr;
    int m_readyState = kUninitialized;
    bool m_hasDocument = false;
    // Load-start/load-end reports the page still owes for navigations that were cancelled; they
    // must not be taken for the end of a real load.
    int m_cancelledLoadsPending = 0;
};
