#include "app/linkcommands.h"

#include "app/dialogs.h"
#include "app/linkredirect.h"
#include "browser/webbrowser.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTabWidget>

namespace tavrel {

LinkCommands::LinkCommands(Targets targets, Dialogs& dialogs, const LinkPrefixes& prefixes)
    : m_targets(targets), m_dialogs(dialogs), m_prefixes(prefixes) {}

void LinkCommands::openClickedLink(const QString& offlineAddress) {
    m_targets.pageTabs->setCurrentIndex(0);
    m_targets.simulator->open(offlineAddress);
}

void LinkCommands::openLinkDialog() {
    // The clipboard's text as it is, of any length: a battle link can be far longer than a line
    // edit would take.
    const QString text = QGuiApplication::clipboard()->text();

    // Let the player check or edit the link; Cancel or a text without the prefix does
    // nothing.
    const std::optional<QString> edited = m_dialogs.askForText(kPrompt, kPrompt, text);
    if (!edited)
        return;
    if (const std::optional<QString> link = m_prefixes.rewrite(*edited))
        m_targets.simulator->open(*link);
}

}  // namespace tavrel
