#include "app/newspaperfallback.h"

#include <QWebEngineLoadingInfo>
#include <QWebEngineSettings>

#include "browser/webbrowser.h"

namespace tavrel {

namespace {

// The engine's code of a load that a later one replaced or the player stopped: no failure.
constexpr int kAborted = -3;
// How often in a row this page's own load may be cut short before it is left as it is.
constexpr int kMostInterruptions = 3;

// In the colours of the stand-in site's pages, which the newspaper's browser shows until then.
constexpr char kPage[] = R"HTML(<!DOCTYPE html>
<html lang="ru"><head><meta charset="utf-8"><title>Газета «В Галактике»</title>
<style>
body { font-family: "DejaVu Sans", sans-serif; font-size: 12px; margin: 0; padding: 8px 14px;
       background: #15181d; color: #dde3ea; }
h2 { font-size: 14px; }
a.button { display: inline-block; background: #2d6cdf; color: #fff; border-radius: 3px;
           padding: 6px 12px; text-decoration: none; }
</style></head>
<body><h2>Газета «В Галактике»</h2>
<p id="unreachable">@TEXT@</p>
<p><a id="retry" class="button" href="@ADDRESS@">@RETRY@</a></p>
</body></html>
)HTML";

}  // namespace

NewspaperFallback::NewspaperFallback(WebBrowser* newspaper, QObject* parent)
    : QObject(parent), m_newspaper(newspaper) {
    // The engine's own error page would show first, in English.
    newspaper->page()->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    connect(newspaper->page(), &QWebEnginePage::loadingChanged, this,
            &NewspaperFallback::loadingChanged);
}

void NewspaperFallback::loadingChanged(const QWebEngineLoadingInfo& info) {
    if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus) {
        m_interruptions = 0;
        return;
    }
    if (info.status() != QWebEngineLoadingInfo::LoadFailedStatus)
        return;
    if (info.url().scheme() == QLatin1String("data")) {
        // This page's own load, cut short as the engine ends the failed one: it is shown again.
        if (!m_address.isEmpty() && m_interruptions++ < kMostInterruptions)
            showLater();
        return;
    }
    // A status code is the site's own answer, with a page of its own. The engine's HTTP errors
    // are not: a port it will not connect to, an empty or broken answer show nothing at all.
    if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain ||
        info.errorCode() == kAborted)
        return;
    m_address = info.url();
    showLater();
}

void NewspaperFallback::showLater() {
    const QString address = m_address.toString(QUrl::FullyEncoded);
    const QString page = QString::fromUtf8(kPage)
                             .replace(QStringLiteral("@TEXT@"), kUnreachable.toHtmlEscaped())
                             .replace(QStringLiteral("@RETRY@"), kRetryCaption)
                             .replace(QStringLiteral("@ADDRESS@"), address.toHtmlEscaped());
    // Not from inside the engine's report of the load.
    QMetaObject::invokeMethod(
        this, [this, page, url = m_address] { m_newspaper->page()->setHtml(page, url); },
        Qt::QueuedConnection);
}

}  // namespace tavrel
