#include "app/linkcommands.h"

#include "app/dialogs.h"
#include "app/linkredirect.h"
#include "browser/webbrowser.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTabWidget>

namespace tavrel {

LinkCommands::LinkCommands(Targets targets, Dialogs& dialogs, const LinkPrefixes& prefixes,
                           StatusNote status)
    : m_targets(targets), m_dialogs(dialogs), m_prefixes(prefixes), m_status(std::move(status)) {}

void LinkCommands::openClickedLink(const QString& offlineAddress) {
    m_targets.pageTabs->setCurrentIndex(0);
    openInSimulator(offlineAddress);
}

void LinkCommands::openLinkDialog() {
    // The clipboard's text as it is, of any length: a battle link can be far longer than a line
    // edit would take.
    const QString text = QGuiApplication::clipboard()->text();

    // Let the player check or edit the link; Cancel does nothing. A link copied from a message
    // often comes with a line end, which would spoil its last value: blanks around it go.
    const std::optional<QString> edited = m_dialogs.askForText(kPrompt, kPrompt, text);
    if (!edited)
        return;
    const QString link = edited->trimmed();
    if (const std::optional<QString> address = m_prefixes.rewrite(link))
        openInSimulator(*address);
    else
        m_status(refusalText(m_prefixes.refusal(link), link));
}

QString LinkCommands::refusalText(LinkRefusal refusal, const QString& text) const {
    const QString expected = QStringLiteral("http://") + m_prefixes.from + QStringLiteral("…");
    switch (refusal) {
        case LinkRefusal::NotReady:
            return QStringLiteral("Ссылка не открыта: симулятор ещё не загрузился.");
        case LinkRefusal::Empty:
            return QStringLiteral("Ссылка не открыта: текст пуст.");
        case LinkRefusal::NotAnAddress:
            return QStringLiteral("Ссылка не открыта: это не адрес. Ссылка на бой выглядит так: ") +
                   expected;
        case LinkRefusal::OtherSite:
            return QStringLiteral(
                       "Ссылка не открыта: она ведёт на сайт %1, а не на симулятор "
                       "боя %2")
                .arg(addressHost(text), expected);
        case LinkRefusal::NotTheSimulator:
            return QStringLiteral(
                       "Ссылка не открыта: она ведёт не на симулятор боя. Ссылка на "
                       "бой выглядит так: ") +
                   expected;
    }
    return {};
}

void LinkCommands::openInSimulator(const QString& address) {
    if (const std::optional<QString> shorter = m_prefixes.shortened(address)) {
        m_status(kShortened);
        m_targets.simulator->open(*shorter);
        return;
    }
    m_targets.simulator->open(address);
}

}  // namespace tavrel
