#pragma once

#include <QString>

#include <functional>

class QTabWidget;

namespace tavrel {

class Dialogs;
class WebBrowser;
struct LinkPrefixes;
enum class LinkRefusal;

// The two ways a battle link reaches the simulator: a link clicked in the game browser, which its
// page has already rewritten, and the menu command that pastes a link from the clipboard, which
// rewrites it here with the handshake's prefixes. Both open the link in the simulator browser,
// and say in the status bar what they did not open and what they left out.
class LinkCommands {
  public:
    // The window's parts the commands work on.
    struct Targets {
        QTabWidget* pageTabs = nullptr;   // the strip of pages; the simulator's is the first
        WebBrowser* simulator = nullptr;  // the simulator's browser
    };
    using StatusNote = std::function<void(const QString& text)>;

    static inline const QString kPrompt = QStringLiteral("Введите ссылку на бой");
    static inline const QString kShortened = QStringLiteral(
        "Ссылка на бой длиннее, чем принимает симулятор: открыт её набор флотов, "
        "лишние части ссылки отброшены.");

    LinkCommands(Targets targets, Dialogs& dialogs, const LinkPrefixes& prefixes,
                 StatusNote status);

    // A battle link clicked in the game browser, rewritten to the offline simulator: it opens in
    // the simulator, on the simulator page.
    void openClickedLink(const QString& offlineAddress);
    // "Вставить ссылку на бой": offers the clipboard's text for editing and opens it rewritten.
    // The active page stays as it is; the simulator loads behind it.
    void openLinkDialog();

    // Why a pasted text was not opened, as the status bar says it.
    QString refusalText(LinkRefusal refusal, const QString& text) const;

  private:
    // Opens a rewritten address; one longer than the site takes goes without its extra items.
    void openInSimulator(const QString& address);

    Targets m_targets;
    Dialogs& m_dialogs;
    const LinkPrefixes& m_prefixes;
    StatusNote m_status;
};

}  // namespace tavrel
