#include "app/linkcommands.h"

#include "app/dialogs.h"
#include "app/linkredirect.h"
#include "browser/webbrowser.h"

#include <QLineEdit>
#include <QTabWidget>

#include <limits>

namespace tavrel {

LinkCommands::LinkCommands(Targets targets, Dialogs& dialogs, const LinkPrefixes& prefixes)
    : m_targets(targets), m_dialogs(dialogs), m_prefixes(prefixes) {
    // A battle link can be far longer than a line edit's default limit of 32767 characters, which
    // would cut it without a word.
    m_targets.clipboardEdit->setMaxLength(std::numeric_limits<int>::max());
}

void LinkCommands::openClickedLink(const QString& offlineAddress) {
    m_targets.pageControl->setCurrentIndex(0);
    m_targets.simulator->open(offlineAddress);
}

void LinkCommands::openLinkDialog() {
    // A paste into a one-line field gives the clipboard's text as the player would see it.
    m_targets.clipboardEdit->clear();
    m_targets.clipboardEdit->paste();
    const QString text = m_targets.clipboardEdit->text();

    // Let the player check or edit the link; Cancel or a text without the prefix does
    // nothing.
    const std::optional<QString> edited = m_dialogs.inputQuery(kPrompt, kPrompt, text);
    if (!edited)
        return;
    if (const std::optional<QString> link = m_prefixes.rewrite(*edited))
        m_targets.simulator->open(*link);
}

}  // namespace tavrel
