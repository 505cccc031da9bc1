#include "browser/webbrowser.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>
#include <QWebEngineLoadingInfo>
#include <QWebEngineScript>

#include <memory>

namespace tavrel {

namespace {

// A JSON array is also a valid script literal, and the one way to pass arbitrary texts (quotes,
// backslashes, line breaks) into a script without hand-written escaping.
QString scriptArray(const QStringList& texts) {
    return QString::fromUtf8(
        QJsonDocument(QJsonArray::fromStringList(texts)).toJson(QJsonDocument::Compact));
}

// Runs each statement of S through an indirect eval, so that it executes in the page's global
// scope exactly as a statement typed into the page would, and a syntax error in one statement is
// caught like any other failure instead of spoiling the whole batch. runJavaScript turns a thrown
// exception, undefined and null alike into an invalid QVariant, so the batch always returns an
// object that says how it went.
constexpr char kBatchScript[] = R"JS((function (S) {
  if (!(document instanceof HTMLDocument)) {
    return {ok: false, index: -1, error: "not an HTML document"};
  }
  for (var i = 0; i < S.length; i++) {
    try {
      (0, eval)(S[i]);
    } catch (e) {
      return {ok: false, index: i, error: String(e)};
    }
  }
  return {ok: true, index: S.length, error: ""};
})(%1))JS";

// The first form's elements in document order; the last INPUT with the exact name wins. A prefix
// tells a real (possibly empty) value from a script that did not run.
constexpr char kFieldScript[] = R"JS((function (N) {
  var form = document.forms[0];
  var result = "";
  if (form) {
    var elements = form.elements;
    for (var i = 0; i < elements.length; i++) {
      var e = elements[i];
      if (e.tagName === "INPUT" && e.name === N) {
        result = String(e.value);
      }
    }
  }
  return "=" + result;
})(%1[0]))JS";

// The reports of a cancelled navigation come at once; this only bounds the wait should the engine
// ever leave them out.
constexpr int kCancelReportLimitMs = 2000;

bool sameAddress(const QUrl& a, const QUrl& b) {
    constexpr auto kForm = QUrl::NormalizePathSegments | QUrl::StripTrailingSlash;
    return a.adjusted(kForm) == b.adjusted(kForm);
}

}  // namespace

WebBrowser::WebBrowser(QWidget* parent, const QString& objectName)
    : QWebEngineView(parent), m_page(new WebPage(this)) {
    setObjectName(objectName);
    // Until its first document is there the engine would paint its own white, which flashes in
    // the window at start-up; the colour of the page the browser sits on does not.
    const QWidget* holder = parent != nullptr ? parent : this;
    m_page->setBackgroundColor(holder->palette().color(holder->backgroundRole()));
    setPage(m_page);
    connect(m_page, &WebPage::beforeNavigate2, this, &WebBrowser::beforeNavigate2,
            Qt::DirectConnection);
    connect(m_page, &WebPage::newWindow2, this, &WebBrowser::newWindow2, Qt::DirectConnection);
    connect(m_page, &WebPage::mainFrameNavigation, this, &WebBrowser::onMainFrameNavigation,
            Qt::DirectConnection);
    connect(m_page, &QWebEnginePage::loadingChanged, this, &WebBrowser::onLoadingChanged);
    m_deferralLimit.setSingleShot(true);
    m_deferralLimit.setInterval(kCancelReportLimitMs);
    connect(&m_deferralLimit, &QTimer::timeout, this, [this] {
        m_cancelledUrls.clear();
        startDeferredLoad();
    });
}

WebBrowser::~WebBrowser() {
    // The page, a child deleted after this body, answers the scripts still running with empty
    // results from its destructor; by then this browser is only a QWidget, and their receivers
    // may be going away with it.
    *m_alive = false;
}

void WebBrowser::Navigate(const QString& url) {
    m_navigatePending = true;
    if (m_page->isDecidingMainFrame() || !m_cancelledUrls.isEmpty()) {
        m_hasDeferredLoad = true;
        m_deferredUrl = url;
        m_deferralLimit.start();
        return;
    }
    startLoad(url);
}

void WebBrowser::startLoad(const QString& url) {
    const QUrl address(url);
    const bool web = address.scheme() == u"http" || address.scheme() == u"https";
    if (!address.isValid() || address.isEmpty() || (web && address.host().isEmpty())) {
        // The engine drops such an address without a word, so no load would ever begin or end;
        // the player gets a page that says what could not be opened instead.
        m_pendingUrl = QUrl();
        m_page->setHtml(QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body>"
                                       "<p>Не удаётся открыть адрес «%1».</p></body></html>")
                            .arg(url.toHtmlEscaped()));
        return;
    }
    m_pendingUrl = address;
    m_page->load(address);
}

void WebBrowser::startDeferredLoad() {
    if (!m_hasDeferredLoad) {
        return;
    }
    m_hasDeferredLoad = false;
    m_deferralLimit.stop();
    startLoad(m_deferredUrl);
}

int WebBrowser::ReadyState() const {
    if (m_navigatePending || m_realLoadActive) {
        return kLoading;
    }
    return m_loadEnded ? kComplete : kUninitialized;
}

void WebBrowser::onMainFrameNavigation(const QUrl& url, bool accepted) {
    // Any load that starts supersedes the one Navigate() asked for; a cancellation only settles
    // Navigate() when it is that very navigation, not one the old document made meanwhile.
    if (!m_hasDeferredLoad && (accepted || sameAddress(url, m_pendingUrl))) {
        m_navigatePending = false;
    }
    if (accepted) {
        m_realLoadActive = true;
        m_hasDocument = true;
        // The reports of earlier cancellations are superseded by this load.
        m_cancelledUrls.clear();
    } else if (!m_realLoadActive) {
        // Only a cancellation on a page at rest reports a load start and stop; during a real load
        // it reports nothing.
        m_cancelledUrls.append(url);
    }
    if (m_hasDeferredLoad && m_cancelledUrls.isEmpty()) {
        // Not from inside the page's decision.
        QTimer::singleShot(0, this, &WebBrowser::startDeferredLoad);
    }
}

void WebBrowser::onLoadingChanged(const QWebEngineLoadingInfo& info) {
    const bool cancelled = m_cancelledUrls.contains(info.url());
    switch (info.status()) {
        case QWebEngineLoadingInfo::LoadStartedStatus:
            if (!cancelled) {
                m_realLoadActive = true;
            }
            break;
        case QWebEngineLoadingInfo::LoadStoppedStatus:
        case QWebEngineLoadingInfo::LoadSucceededStatus:
        case QWebEngineLoadingInfo::LoadFailedStatus:
            if (cancelled) {
                m_cancelledUrls.removeOne(info.url());
                if (m_cancelledUrls.isEmpty()) {
                    QTimer::singleShot(0, this, &WebBrowser::startDeferredLoad);
                }
            } else {
                if (!m_hasDeferredLoad) {
                    m_navigatePending = false;
                }
                m_realLoadActive = false;
                if (!m_loadEnded) {
                    // From here on documents show as their authors wrote them, white where they
                    // set no background of their own.
                    m_page->setBackgroundColor(Qt::white);
                }
                m_loadEnded = true;
            }
            break;
    }
}

void WebBrowser::runScripts(const QStringList& statements,
                            std::function<void(const QString& error)> done) {
    if (!m_hasDocument) {
        QTimer::singleShot(0, this, [done = std::move(done)] { done(QString()); });
        return;
    }
    m_page->runJavaScript(
        QString::fromLatin1(kBatchScript).arg(scriptArray(statements)), QWebEngineScript::MainWorld,
        [alive = m_alive, statements, done = std::move(done)](const QVariant& result) {
            if (!*alive) {
                return;
            }
            const QVariantMap answer = result.toMap();
            if (!answer.contains(QStringLiteral("ok"))) {
                done(tr("The page did not run the script statements."));
                return;
            }
            if (answer.value(QStringLiteral("ok")).toBool()) {
                done(QString());
                return;
            }
            const int index = answer.value(QStringLiteral("index")).toInt();
            const QString error = answer.value(QStringLiteral("error")).toString();
            if (index < 0 || index >= statements.size()) {
                done(tr("The current document is not an HTML document."));
                return;
            }
            done(tr("%1\nin the statement: %2").arg(error, statements.at(index)));
        });
}

QString WebBrowser::getFieldValue(const QString& name) {
    if (!m_hasDocument) {
        return QString();
    }
    // Shared with the callback, which may arrive after this call has given up waiting.
    struct Answer {
        bool arrived = false;
        QString value;
    };
    auto answer = std::make_shared<Answer>();
    QEventLoop loop;
    QPointer<QEventLoop> loopGuard(&loop);
    m_page->runJavaScript(QString::fromLatin1(kFieldScript).arg(scriptArray({name})),
                          QWebEngineScript::MainWorld, [answer, loopGuard](const QVariant& v) {
                              answer->arrived = true;
                              const QString text = v.toString();
                              if (text.startsWith(u'=')) {
                                  answer->value = text.mid(1);
                              }
                              if (loopGuard) {
                                  loopGuard->quit();
                              }
                          });
    if (!answer->arrived) {
        // A page that goes away or whose renderer dies never answers.
        connect(m_page, &QObject::destroyed, &loop, &QEventLoop::quit);
        connect(m_page, &QWebEnginePage::renderProcessTerminated, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return answer->value;
}

QWebEngineView* WebBrowser::createWindow(QWebEnginePage::WebWindowType type) {
    Q_UNUSED(type);
    // A window of its own, but owned by ours: closing the program's window ends the program and
    // takes such windows with it.
    auto* window = new WebBrowser(this->window(), QStringLiteral("popupBrowser"));
    window->setWindowFlag(Qt::Window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->resize(size());
    window->show();
    return window;
}

}  // namespace tavrel
