#include "tests/support/window.h"

#include <QWebEnginePage>

#include "browser/webbrowser.h"
#include "tests/browser/webtesting.h"

using namespace Qt::StringLiterals;

namespace tavrel::fixtures {

Settings siteSettings(const QString& host, const QByteArray& requestSecret,
                      const QByteArray& replySecret) {
    Settings settings;
    settings.siteHost = settings.newsHost = settings.gameHost = host;
    settings.requestSecret = requestSecret;
    settings.replySecret = replySecret;
    return settings;
}

bool startWindow(TForm1& form) {
    form.show();
    if (!waitFor([&] { return form.startupDone(); }))
        return false;
    WebBrowser* simulator = form.WebBrowser1;
    return waitFor([&] {
        return simulator->ReadyState() == WebBrowser::kComplete &&
               evaluate(simulator->page(), u"!!document.getElementById('fight')"_s).toBool();
    });
}

bool loadMarkedPage(TForm1& form, const QString& html, const QUrl& url) {
    WebBrowser* simulator = form.WebBrowser1;
    simulator->page()->setHtml(html, url);
    return waitFor([&] {
        return evaluate(simulator->page(), u"document.getElementById('marker') ? 1 : 0"_s)
                   .toInt() == 1;
    });
}

void requestBattle(TForm1& form, const QString& query) {
    evaluate(form.WebBrowser1->page(),
             QStringLiteral("location.href = '/simoffline/?qqq=1&sim=1&%1'; 0").arg(query));
}

}  // namespace tavrel::fixtures
