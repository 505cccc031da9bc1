#include "app/gamepages.h"

#include "app/dialogs.h"
#include "app/settings.h"
#include "browser/webbrowser.h"

#include <QEvent>
#include <QTabWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace tavrel {

GamePages::GamePages(QWidget* window, QTabWidget* pageTabs, Dialogs& dialogs,
                     const Settings& settings, QObject* parent)
    : QObject(parent),
      m_window(window),
      m_pageTabs(pageTabs),
      m_dialogs(dialogs),
      m_settings(settings) {}

void GamePages::watch(QWidget* page) {
    m_addGamePages.insert(page);
    page->installEventFilter(this);
    // A closed page must not stay in the set, or a new widget at the same address would inherit it.
    connect(page, &QObject::destroyed, this, [this, page] { m_addGamePages.remove(page); });
}

bool GamePages::eventFilter(QObject* watched, QEvent* event) {
    // Only a page that really becomes visible counts, not the window coming back from minimised.
    if (event->type() == QEvent::Show && !event->spontaneous()) {
        auto* page = static_cast<QWidget*>(watched);
        if (m_addGamePages.contains(page))
            showAddGamePage(page);
    }
    return QObject::eventFilter(watched, event);
}

void GamePages::showAddGamePage(QWidget* page) {
    m_dialogs.guard([&] { turnIntoGamePage(page); });
}

void GamePages::requireFreeName(const QString& name) const {
    if (m_window->objectName() == name || m_window->findChild<QObject*>(name) != nullptr)
        throw std::runtime_error("A component named " + name.toStdString() + " already exists.");
}

void GamePages::turnIntoGamePage(QWidget* page) {
    // Numbers are never reused, also above the limit, so each later try repeats the message.
    ++m_gameCount;
    if (m_gameCount > kMaxGames) {
        // A failure like the others, with their stop icon.
        m_dialogs.error(kLimitMessage);
        return;
    }

    // The next add-game page, named after the page count including pages without a tab.
    const int k = m_pageTabs->count() + 1;
    const QString pageName = QStringLiteral("addGameTab%1").arg(k);
    requireFreeName(pageName);
    auto* addGame = new QWidget(m_window);
    addGame->setObjectName(pageName);
    // Caption before appending, so that the tab never shows without one.
    m_pageTabs->addTab(addGame, kAddGameCaption);
    watch(addGame);

    // The shown page becomes game page N in place.
    m_addGamePages.remove(page);
    page->removeEventFilter(this);
    m_pageTabs->setTabText(m_pageTabs->indexOf(page),
                           QStringLiteral("Игра ") + QString::number(m_gameCount));

    // Its browser, opened on the game; it gets no handlers, so links in it are not rewritten.
    const QString browserName = QStringLiteral("gameBrowser%1").arg(k);
    requireFreeName(browserName);
    auto* browser = new WebBrowser(page, browserName);
    auto* layout = page->layout() != nullptr ? page->layout() : new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser);
    // The page is being shown right now; a child added at this moment would otherwise wait for the
    // next layout pass to appear.
    browser->show();
    browser->open(QStringLiteral("http://") + m_settings.gameHost +
                  QStringLiteral("/galaxy/galaxy.php?gameid=") + QString::number(m_gameCount));
}

}  // namespace tavrel
