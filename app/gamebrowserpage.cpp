/*
 * Puts each address the page is about to open through the link prefixes: a rewritten one leaves as
 * a signal and the navigation is refused.
 */
#include "app/gamebrowserpage.h"

#include <optional>

#include "app/linkredirect.h"

namespace tavrel {

// Held by reference, so the prefixes must outlive the page.
GameBrowserPage::GameBrowserPage(const LinkPrefixes& prefixes, QObject* parent)
    : WebPage(parent), m_prefixes(prefixes) {}

bool GameBrowserPage::decideNavigation(const QUrl& url, NavigationType type, bool isMainFrame) {
    Q_UNUSED(type);
    Q_UNUSED(isMainFrame);
    const std::optional<QString> link = m_prefixes.rewrite(addressText(url));
    if (!link)
        return true;
    emit battleLinkClicked(*link);
    return false;
}

bool GameBrowserPage::allowsNewWindow(WebWindowType type) {
    Q_UNUSED(type);
    return false;
}

}  // namespace tavrel
