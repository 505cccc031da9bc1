#include "app/sidepanelplacement.h"

#include <QLayout>
#include <QScreen>
#include <QSplitter>
#include <QWidget>

#include <algorithm>

namespace tavrel {

SidePanelPlacement::SidePanelPlacement(QWidget* window, QSplitter* splitter, int panelWidth,
                                       ScreenRoom room, QObject* parent)
    : QObject(parent),
      m_window(window),
      m_splitter(splitter),
      m_panelWidth(panelWidth),
      m_room(std::move(room)) {
    // A resized window widens or narrows the page; the panel keeps what it has.
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);
    m_splitter->setChildrenCollapsible(false);
}

QRect SidePanelPlacement::screenRoom() const {
    if (m_room)
        return m_room();
    const QScreen* screen = m_window->screen();
    return screen ? screen->availableGeometry() : QRect();
}

bool SidePanelPlacement::windowMayResize() const {
    // A maximised or full-screen window has the size the player chose for it.
    return !(m_window->windowState() &
             (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
}

void SidePanelPlacement::refreshMinimumSize() {
    // The layouts learn of the hidden panel from posted events; until then the window's minimum
    // still holds the panel and would stop it from shrinking back.
    for (QWidget* w = m_splitter; w && w != m_window; w = w->parentWidget())
        w->updateGeometry();
    if (m_window->layout())
        m_window->layout()->activate();
}

void SidePanelPlacement::setPanelShown(bool shown) {
    QWidget* page = m_splitter->widget(0);
    QWidget* panel = m_splitter->widget(1);
    if (shown == panel->isVisibleTo(m_splitter))
        return;

    if (!shown) {
        panel->hide();
        if (m_grown > 0 && windowMayResize()) {
            refreshMinimumSize();
            m_window->resize(std::max(m_window->width() - m_grown, m_window->minimumWidth()),
                             m_window->height());
            if (m_shifted > 0)
                m_window->move(m_window->x() + m_shifted, m_window->y());
        }
        m_grown = 0;
        m_shifted = 0;
        return;
    }

    const int wanted = m_panelWidth + m_splitter->handleWidth();
    m_grown = 0;
    m_shifted = 0;
    if (windowMayResize()) {
        const QRect room = screenRoom();
        const QRect frame = m_window->frameGeometry();
        m_grown = std::clamp(room.width() - frame.width(), 0, wanted);
        if (m_grown > 0) {
            // Grows to the right; as far left as the right edge of the screen asks for.
            m_shifted = std::clamp(frame.right() + m_grown - room.right(), 0,
                                   std::max(0, frame.left() - room.left()));
            if (m_shifted > 0)
                m_window->move(m_window->x() - m_shifted, m_window->y());
            m_window->resize(m_window->width() + m_grown, m_window->height());
        }
    }
    panel->show();
    // The panel gets its width and the page the rest, which is the page's old width when the
    // window could grow by all of it, and never less than the page's minimum; the player moves
    // the share with the splitter's handle.
    const int total = m_splitter->width() - m_splitter->handleWidth();
    const int pageShare = std::max(page->minimumWidth(), total - m_panelWidth);
    m_splitter->setSizes({pageShare, std::max(total - pageShare, panel->minimumWidth())});
}

}  // namespace tavrel
