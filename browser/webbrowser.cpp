#include "browser/webbrowser.h"

#include <QJsonArray>
#include <QJsonDocument>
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

// The value of each name of N among the first form's elements in document order: the last INPUT
// with the exact name wins. An array of as many texts as N has names; anything else means the
// script did not run.
constexpr char kFieldsScript[] = R"JS((function (N) {
  var values = N.map(function () { return ""; });
  var form = document.forms[0];
  if (form) {
    var elements = form.elements;
    for (var i = 0; i < elements.length; i++) {
      var e = elements[i];
      if (e.tagName !== "INPUT") continue;
      for (var j = 0; j < N.length; j++) {
        if (e.name === N[j]) values[j] = String(e.value);
      }
    }
  }
  return values;
})(%1))JS";

// The reports of a refused navigation come at once; this only bounds the wait should the engine
// ever leave them out.
constexpr int kRefusalReportLimitMs = 2000;

bool sameAddress(const QUrl& a, const QUrl& b) {
    constexpr auto kForm = QUrl::NormalizePathSegments | QUrl::StripTrailingSlash;
    return a.adjusted(kForm) == b.adjusted(kForm);
}

}  // namespace

WebBrowser::WebBrowser(QWidget* parent, const QString& objectName, WebPage* page)
    : QWebEngineView(parent), m_page(page != nullptr ? page : new WebPage) {
    setObjectName(objectName);
    m_page->setParent(this);
    // Until its first document is there the engine would paint its own white, which flashes in
    // the window at start-up; the colour of the page the browser sits on does not.
    const QWidget* holder = parent != nullptr ? parent : this;
    m_page->setBackgroundColor(holder->palette().color(holder->backgroundRole()));
    setPage(m_page);
    connect(m_page, &WebPage::mainFrameNavigation, this, &WebBrowser::onMainFrameNavigation,
            Qt::DirectConnection);
    connect(m_page, &QWebEnginePage::loadingChanged, this, &WebBrowser::onLoadingChanged);
    m_deferralLimit.setSingleShot(true);
    m_deferralLimit.setInterval(kRefusalReportLimitMs);
    connect(&m_deferralLimit, &QTimer::timeout, this, [this] {
        m_refusedUrls.clear();
        startDeferredLoad();
    });
}

WebBrowser::~WebBrowser() {
    // The page, a child deleted after this body, answers the scripts still running with empty
    // results from its destructor; by then this browser is only a QWidget, and their receivers
    // may be going away with it.
    *m_alive = false;
}

void WebBrowser::open(const QString& address) {
    m_openPending = true;
    m_atRest = false;
    if (m_page->isDecidingMainFrame() || !m_refusedUrls.isEmpty()) {
        m_hasDeferredLoad = true;
        m_deferredAddress = address;
        m_deferralLimit.start();
        return;
    }
    startLoad(address);
}

void WebBrowser::startLoad(const QString& address) {
    const QUrl url(address);
    const bool web = url.scheme() == u"http" || url.scheme() == u"https";
    if (!url.isValid() || url.isEmpty() || (web && url.host().isEmpty())) {
        // The engine drops such an address without a word, so no load would ever begin or end;
        // the player gets a page that says what could not be opened instead.
        m_pendingUrl = QUrl();
        m_page->setHtml(QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body>"
                                       "<p>Не удаётся открыть адрес «%1».</p></body></html>")
                            .arg(address.toHtmlEscaped()));
        return;
    }
    m_pendingUrl = url;
    m_page->load(url);
}

void WebBrowser::startDeferredLoad() {
    if (!m_hasDeferredLoad) {
        return;
    }
    m_hasDeferredLoad = false;
    m_deferralLimit.stop();
    startLoad(m_deferredAddress);
}

void WebBrowser::settle() {
    if (m_atRest || isLoading() || !m_loadEnded) {
        return;
    }
    m_atRest = true;
    emit loadEnded();
}

void WebBrowser::onMainFrameNavigation(const QUrl& url, bool accepted) {
    // Any load that starts supersedes the one open() asked for; a refusal only settles open()
    // when it is that very navigation, not one the old document made meanwhile.
    if (!m_hasDeferredLoad && (accepted || sameAddress(url, m_pendingUrl))) {
        m_openPending = false;
    }
    if (accepted) {
        m_realLoadActive = true;
        m_atRest = false;
        m_hasDocument = true;
        // The reports of earlier refusals are superseded by this load.
        m_refusedUrls.clear();
    } else if (!m_realLoadActive) {
        // Only a refusal on a page at rest reports a load start and stop; during a real load it
        // reports nothing.
        m_refusedUrls.append(url);
    }
    if (m_hasDeferredLoad && m_refusedUrls.isEmpty()) {
        // Not from inside the page's decision.
        QTimer::singleShot(0, this, &WebBrowser::startDeferredLoad);
    }
    // A refused open() of a loaded browser leaves it at rest on its document; that is said from
    // the event loop, not from inside the decision.
    if (!accepted) {
        QTimer::singleShot(0, this, &WebBrowser::settle);
    }
}

void WebBrowser::onLoadingChanged(const QWebEngineLoadingInfo& info) {
    const bool refused = m_refusedUrls.contains(info.url());
    switch (info.status()) {
        case QWebEngineLoadingInfo::LoadStartedStatus:
            if (!refused) {
                m_realLoadActive = true;
                m_atRest = false;
            }
            break;
        case QWebEngineLoadingInfo::LoadStoppedStatus:
        case QWebEngineLoadingInfo::LoadSucceededStatus:
        case QWebEngineLoadingInfo::LoadFailedStatus:
            if (refused) {
                m_refusedUrls.removeOne(info.url());
                if (m_refusedUrls.isEmpty()) {
                    QTimer::singleShot(0, this, &WebBrowser::startDeferredLoad);
                }
            } else {
                if (!m_hasDeferredLoad) {
                    m_openPending = false;
                }
                m_realLoadActive = false;
                if (!m_loadEnded) {
                    // From here on documents show as their authors wrote them, white where they
                    // set no background of their own.
                    m_page->setBackgroundColor(Qt::white);
                }
                m_loadEnded = true;
                settle();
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

void WebBrowser::readFields(const QStringList& names,
                            std::function<void(const QStringList& values)> done) {
    const QStringList none(names.size(), QString());
    if (!m_hasDocument) {
        QTimer::singleShot(0, this, [none, done = std::move(done)] { done(none); });
        return;
    }
    // One answer only: the script's, or the empty one when the renderer dies first and the
    // script would never answer.
    struct Pending {
        std::function<void(const QStringList& values)> done;
        QMetaObject::Connection rendererGone;
    };
    auto pending = std::make_shared<Pending>(Pending{std::move(done), {}});
    const auto answer = [pending](const QStringList& values) {
        if (!pending->done) {
            return;
        }
        QObject::disconnect(pending->rendererGone);
        const auto receiver = std::move(pending->done);
        pending->done = nullptr;
        receiver(values);
    };
    pending->rendererGone = connect(
        m_page, &QWebEnginePage::renderProcessTerminated, this, [answer, none] { answer(none); },
        Qt::QueuedConnection);
    // In a world of its own, so the page's scripts cannot stand in for the functions it calls.
    m_page->runJavaScript(QString::fromLatin1(kFieldsScript).arg(scriptArray(names)),
                          QWebEngineScript::ApplicationWorld,
                          [alive = m_alive, answer, none](const QVariant& result) {
                              if (!*alive) {
                                  return;
                              }
                              const QStringList values = result.toStringList();
                              answer(values.size() == none.size() ? values : none);
                          });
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
