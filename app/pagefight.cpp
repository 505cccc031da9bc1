#include "app/pagefight.h"

#include "browser/webbrowser.h"
#include "simbridge/page_query.h"

namespace tavrel {

bool fightOnPage(WebBrowser* simulator, const QString& offlinePrefix, const BattleSetup& setup) {
    if (offlinePrefix.isEmpty())
        return false;
    const QString address =
        QString::fromStdString(reopenAddress(offlinePrefix.toStdString(), setup));
    simulator->open(address);
    // The page's own address with the request's key: the page does not leave its document, and
    // the figures of the battle come into the fields just filled.
    QObject::connect(
        simulator, &WebBrowser::loadEnded, simulator,
        [simulator, address] {
            if (simulator->url().toString() == address)
                simulator->open(address + QStringLiteral("&sim=1"));
        },
        Qt::SingleShotConnection);
    return true;
}

}  // namespace tavrel
