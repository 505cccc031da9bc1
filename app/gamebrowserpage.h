#pragma once

#include <QString>
#include <QUrl>

#include "browser/webpage.h"

namespace tavrel {

struct LinkPrefixes;

// The game browser's page. A link to the maker's online simulator is not followed: it is rewritten
// to the offline simulator and handed on in battleLinkClicked, and the page stays where it was.
// Every other navigation goes on, of its frames too. The page never opens a new window: a link
// that asks for one goes nowhere.
class GameBrowserPage : public WebPage {
    Q_OBJECT

  public:
    // prefixes: the handshake's, read at each navigation; empty ones rewrite nothing.
    explicit GameBrowserPage(const LinkPrefixes& prefixes, QObject* parent = nullptr);

  signals:
    // The offline simulator's address for the battle link the page was about to follow. Emitted
    // from inside the engine's request for the decision: a receiver may open the address in
    // another browser, but must neither open a modal box nor run an event loop.
    void battleLinkClicked(const QString& offlineAddress);

  protected:
    bool decideNavigation(const QUrl& url, NavigationType type, bool isMainFrame) override;
    bool allowsNewWindow(WebWindowType type) override;

  private:
    const LinkPrefixes& m_prefixes;
};

}  // namespace tavrel
