/*
 * Puts a script into the page that sums up its figure cells in one word, and turns that word into
 * a PageResults state. The constructor registers this object on a web channel and injects the
 * script; from then on control comes from the page, through report(). Both sides drop repeats: the
 * script within one document, report() across documents.
 */
#include "app/pageresults.h"

#include <QFile>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include "simbridge/figures.h"

namespace tavrel {

namespace {

// The script looks the object up as channel.objects.pageResults, so the two spellings must agree.
const QString kObjectName = QStringLiteral("pageResults");

// Reads the figures' state at the start and after every change of the page's content, and reports
// it when it differs from the last report. @IDS@ is the list of the figure elements' ids.
constexpr char kWatchScript[] = R"JS(
(function () {
  var ids = @IDS@;
  function state() {
    var shown = ids.map(function (id) { return document.getElementById(id); })
                   .filter(function (cell) {
                     if (!cell) return false;
                     var text = cell.textContent.trim();
                     return text !== '' && text !== '\u2014';
                   });
    if (!shown.length) return 'none';
    return shown.some(function (cell) { return cell.classList.contains('stale'); })
        ? 'stale' : 'fresh';
  }
  new QWebChannel(qt.webChannelTransport, function (channel) {
    var watch = channel.objects.pageResults;
    var last = null;
    function check() {
      var now = state();
      if (now === last) return;
      last = now;
      watch.report(now);
    }
    new MutationObserver(check).observe(document.documentElement, {
      subtree: true, childList: true, characterData: true, attributes: true,
      attributeFilter: ['class']
    });
    check();
  });
})();
)JS";

// The channel library goes first because the watch script calls its QWebChannel constructor at
// once. The ids become a JavaScript array, as in ['a','b'].
QString watchScript() {
    QFile channelScript(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    QString source;
    if (channelScript.open(QIODevice::ReadOnly))
        source = QString::fromUtf8(channelScript.readAll());
    QStringList ids;
    // The ids are quoted without escaping, so none may hold a quote or a backslash.
    for (const std::string_view id : kFigureIds)
        ids << QLatin1Char('\'') +
                   QString::fromLatin1(id.data(), static_cast<qsizetype>(id.size())) +
                   QLatin1Char('\'');
    return source + QString::fromLatin1(kWatchScript)
                        .replace(QStringLiteral("@IDS@"),
                                 QLatin1Char('[') + ids.join(QLatin1Char(',')) + QLatin1Char(']'));
}

}  // namespace

PageResultsWatch::PageResultsWatch(QWebEnginePage* page, QObject* parent) : QObject(parent) {
    m_channel = new QWebChannel(this);
    m_channel->registerObject(kObjectName, this);
    // The channel's transport exists in the world named here, so the script below must run in the
    // same one.
    page->setWebChannel(m_channel, QWebEngineScript::ApplicationWorld);
    QWebEngineScript script;
    script.setName(QStringLiteral("tavrel-page-results"));
    script.setSourceCode(watchScript());
    // By now the document's elements can be read. Each new document runs the script afresh.
    script.setInjectionPoint(QWebEngineScript::DocumentReady);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(false);
    page->scripts().insert(script);
}

PageResultsWatch::~PageResultsWatch() = default;

void PageResultsWatch::report(const QString& state) {
    // A word other than the two named counts as None.
    const PageResults now = state == QLatin1String("fresh")   ? PageResults::Fresh
                            : state == QLatin1String("stale") ? PageResults::Stale
                                                              : PageResults::None;
    // A new document's script has no last report and sends its state even when it is the same as
    // before.
    if (now == m_state)
        return;
    // Stored before the signal, so that a slot asking state() gets the new value.
    m_state = now;
    emit changed(now);
}

}  // namespace tavrel
