#pragma once

#include <QString>

class QTabWidget;

namespace tavrel {

class Dialogs;
class WebBrowser;
struct LinkPrefixes;

// The two ways a battle link reaches the simulator: a link clicked in the game browser, which its
// page has already rewritten, and the menu command that pastes a link from the clipboard, which
// rewrites it here with the handshake's prefixes. Both open the link in the simulator browser.
class LinkCommands {
  public:
    // The window's parts the commands work on.
    struct Targets {
        QTabWidget* pageTabs = nullptr;   // the strip of pages; the simulator's is the first
        WebBrowser* simulator = nullptr;  // the simulator's browser
    };

    static inline const QString kPrompt = QStringLiteral("Введите ссылку на бой");

    LinkCommands(Targets targets, Dialogs& dialogs, const LinkPrefixes& prefixes);

    // A battle link clicked in the game browser, rewritten to the offline simulator: it opens in
    // the simulator, on the simulator page.
    void openClickedLink(const QString& offlineAddress);
    // "Вставить ссылку на бой": offers the clipboard's text for editing and opens it rewritten.
    // The active page stays as it is; the simulator loads behind it.
    void openLinkDialog();

  private:
    Targets m_targets;
    Dialogs& m_dialogs;
    const LinkPrefixes& m_prefixes;
};

}  // namespace tavrel
