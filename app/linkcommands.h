#pragma once

#include <QString>

class QLineEdit;
class QTabWidget;

namespace tavrel {

class Dialogs;
class WebBrowser;
struct LinkPrefixes;

// The two ways a battle link reaches the simulator: a navigation of the game browser and the
// menu command that pastes a link from the clipboard. Both rewrite the link with the handshake's
// prefixes and open it in the simulator browser.
class LinkCommands {
  public:
    // The window's parts the commands work on.
    struct Targets {
        QTabWidget* pageControl = nullptr;   // cxPageControl1
        WebBrowser* simulator = nullptr;     // WebBrowser1
        QLineEdit* clipboardEdit = nullptr;  // Edit29, hidden, receives the clipboard's text
    };

    static inline const QString kPrompt = QStringLiteral("Введите ссылку на бой");

    LinkCommands(Targets targets, Dialogs& dialogs, const LinkPrefixes& prefixes);

    // Before-navigate handler of the game browser: a battle link opens in the simulator, on the
    // simulator page, and the game browser stays where it was.
    void decideNavigation(const QString& url, bool* cancel);
    // New-window handler of the game browser: it never opens one.
    void refuseNewWindow(bool* cancel);
    // "Вставить ссылку на бой": offers the clipboard's text for editing and opens it rewritten.
    // The active page stays as it is; the simulator loads behind it.
    void openLinkDialog();

  private:
    Targets m_targets;
    Dialogs& m_dialogs;
    const LinkPrefixes& m_prefixes;
};

}  // namespace tavrel
