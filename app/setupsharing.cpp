#include "app/setupsharing.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QWebEngineScript>

#include <string>
#include <vector>

#include "analysis/forum_text.h"
#include "browser/webbrowser.h"
#include "browser/webpage.h"
#include "simbridge/page_query.h"
#include "simbridge/plain_text.h"
#include "simbridge/request.h"

namespace tavrel {

namespace {

// The first form's named inputs as KEY=VALUE items joined by "&", the way the form sends them
// and the request handler reads them; null without a form. Values lose any "&", which would cut
// them in two, and are not encoded, since the reader decodes nothing. It runs in a world of its
// own, so the page's scripts cannot stand in for the DOM it reads.
constexpr char kFormQueryScript[] = R"JS((function () {
  var form = document.forms[0];
  if (!form) return null;
  var items = [];
  for (var i = 0; i < form.elements.length; i++) {
    var e = form.elements[i];
    if (e.tagName === 'INPUT' && e.name)
      items.push(e.name + '=' + String(e.value).replace(/&/g, ''));
  }
  return items.join('&');
})())JS";

}  // namespace

void readPageSetup(WebBrowser* simulator, QObject* context,
                   std::function<void(std::optional<BattleSetup> setup)> done) {
    if (!simulator->hasDocument()) {
        done(std::nullopt);
        return;
    }
    // The answer may come after the context or the page is gone; the guard drops it then.
    QPointer<QObject> alive(context);
    simulator->webPage()->runJavaScript(
        QString::fromLatin1(kFormQueryScript), QWebEngineScript::ApplicationWorld,
        [alive, done = std::move(done)](const QVariant& answer) {
            if (!alive)
                return;
            if (answer.isNull() || !answer.canConvert<QString>())
                done(std::nullopt);
            else
                done(setupFromAddress(answer.toString().toStdString()));
        });
}

SetupSharing::SetupSharing(WebBrowser* simulator, QString siteHost, QString separator,
                           StatusNote status, QObject* parent)
    : QObject(parent),
      m_simulator(simulator),
      m_siteHost(std::move(siteHost)),
      m_separator(std::move(separator)),
      m_status(std::move(status)) {}

void SetupSharing::copyLink() {
    readPageSetup([this](const BattleSetup& setup) {
        const QString link = QString::fromStdString(shareLink(m_siteHost.toStdString(), setup));
        QGuiApplication::clipboard()->setText(link);
        m_status(kLinkCopied);
        emit linkCopied(link);
    });
}

void SetupSharing::readPageSetup(std::function<void(const BattleSetup& setup)> done) {
    tavrel::readPageSetup(m_simulator, this,
                          [this, done = std::move(done)](std::optional<BattleSetup> setup) {
                              if (!setup) {
                                  m_status(kNoForm);
                                  return;
                              }
                              done(*setup);
                          });
}

void SetupSharing::copyResults() {
    if (!m_results || m_shown == PageResults::None) {
        m_status(kNoResults);
        return;
    }
    const std::string separator = m_separator.toStdString();
    std::vector<std::string> lines;
    if (m_shown == PageResults::Stale)
        lines.push_back(kStaleLine.toStdString());
    const std::vector<std::string> figures = resultLines(m_results->figures, separator);
    lines.insert(lines.end(), figures.begin(), figures.end());
    // A request of one battle has no spread worth a line.
    if (m_results->statistics && m_results->statistics->battles > 1) {
        const std::vector<std::string> more = statisticsLines(*m_results->statistics, separator);
        lines.insert(lines.end(), more.begin(), more.end());
    }
    QGuiApplication::clipboard()->setText(QString::fromStdString(plainText(lines)));
    m_status(kResultsCopied);
}

void SetupSharing::copyForumPost() {
    copyResultsAs(forumPost, kForumCopied);
}

void SetupSharing::copyFixedWidthText() {
    copyResultsAs(fixedWidthText, kFixedWidthCopied);
}

void SetupSharing::copyResultsAs(std::string (*text)(const ForumSource&), const QString& note) {
    if (!m_results) {
        m_status(kNoResults);
        return;
    }
    const ForumSource source{m_results.get(), shareLink(m_siteHost.toStdString(), m_results->setup),
                             m_separator.toStdString()};
    QGuiApplication::clipboard()->setText(QString::fromStdString(text(source)));
    m_status(note);
}

void SetupSharing::setResults(std::shared_ptr<const FoughtRequest> request) {
    m_results = std::move(request);
    m_shown = m_results ? PageResults::Fresh : PageResults::None;
}

void SetupSharing::followPage(PageResults results) {
    m_shown = results;
}

}  // namespace tavrel
