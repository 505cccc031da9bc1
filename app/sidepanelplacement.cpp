#include "app/sidepanelplacement.h"

#include <QEvent>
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
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);
    m_splitter->setChildrenCollapsible(false);
    m_splitter->installEventFilter(this);
    connect(m_splitter, &QSplitter::splitterMoved, this, [this] {
        if (!m_sharing)
            m_keep = m_splitter->widget(0)->width();
    });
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

void SidePanelPlacement::takeRoom() {
    m_grown = 0;
    m_shifted = 0;
    if (!windowMayResize())
        return;
    const int wanted = m_panelWidth + m_splitter->handleWidth();
    const QRect room = screenRoom();
    const QRect frame = m_window->frameGeometry();
    m_grown = std::clamp(room.width() - frame.width(), 0, wanted);
    if (m_grown == 0)
        return;
    // Grows to the right; as far left as the right edge of the screen asks for.
    m_shifted = std::clamp(frame.right() + m_grown - room.right(), 0,
                           std::max(0, frame.left() - room.left()));
    if (m_shifted > 0)
        m_window->move(m_window->x() - m_shifted, m_window->y());
    m_window->resize(m_window->width() + m_grown, m_window->height());
}

void SidePanelPlacement::giveRoomBack() {
    if (m_grown > 0 && windowMayResize()) {
        refreshMinimumSize();
        m_window->resize(std::max(m_window->width() - m_grown, m_window->minimumWidth()),
                         m_window->height());
        if (m_shifted > 0)
            m_window->move(m_window->x() + m_shifted, m_window->y());
    }
    m_grown = 0;
    m_shifted = 0;
}

void SidePanelPlacement::share() {
    const QWidget* page = m_splitter->widget(0);
    const QWidget* panel = m_splitter->widget(1);
    const int total = m_splitter->width() - m_splitter->handleWidth();
    const int keep = m_keep > 0 ? m_keep : m_pageWidth > 0 ? m_pageWidth : total - m_panelWidth;
    const int pageShare = std::clamp(keep, page->minimumWidth(),
                                     std::max(page->minimumWidth(), total - panel->minimumWidth()));
    m_sharing = true;
    m_splitter->setSizes({pageShare, std::max(total - pageShare, panel->minimumWidth())});
    m_sharing = false;
}

void SidePanelPlacement::setPanelShown(bool shown) {
    QWidget* panel = m_splitter->widget(1);
    if (shown == panel->isVisibleTo(m_splitter))
        return;
    m_keep = 0;
    if (!shown) {
        panel->hide();
        giveRoomBack();
        return;
    }
    // Behind another tab the window stays as it is until the page shows again.
    if (m_splitter->isVisible())
        takeRoom();
    panel->show();
    share();
}

bool SidePanelPlacement::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_splitter || !m_splitter->widget(1)->isVisibleTo(m_splitter))
        return false;
    switch (event->type()) {
        case QEvent::Resize:
            // The window was resized, maximised or given back its normal size: the page keeps its
            // share and the panel takes the rest. The splitter lays out the new sizes itself next.
            share();
            break;
        case QEvent::Show:
            // The page's tab came back, or the window: a minimised window keeps its size.
            if (!event->spontaneous() && m_grown == 0) {
                takeRoom();
                share();
            }
            break;
        case QEvent::Hide:
            // Another tab took the page's place; a window that closes or is minimised keeps its
            // size.
            if (!event->spontaneous() && m_window->isVisible())
                giveRoomBack();
            break;
        default:
            break;
    }
    return false;
}

}  // namespace tavrel
