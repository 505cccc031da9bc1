/*
 * Moves a tab widget between pages by key, wheel, menu and closing, skipping the hidden tabs. An
 * event filter on the widget and its strip passes keys and wheel turns to keyPress() and wheel(),
 * which move through go() and step(). Closing picks its target with nearestLanding() instead. All
 * of them ask hasTab() which indexes count.
 */
#include "app/tabbedpages.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QWheelEvent>

#include <cstdlib>
#include <utility>

namespace tavrel {

TabbedPages::TabbedPages(QTabWidget* pageTabs, LandingRule mayLand, QObject* parent)
    : QObject(parent), m_pageTabs(pageTabs), m_mayLand(std::move(mayLand)) {
    // The page control sees the keys its pages leave unhandled; the strip sees its own keys and
    // the wheel.
    m_pageTabs->installEventFilter(this);
    m_pageTabs->tabBar()->installEventFilter(this);
}

// Indexes out of range are answered with false, so callers may pass the -1 of indexOf() or a
// neighbour beyond either end.
bool TabbedPages::hasTab(int index) const {
    return index >= 0 && index < m_pageTabs->count() && m_pageTabs->isTabVisible(index);
}

int TabbedPages::step(int from, int direction, bool wrap) const {
    const int count = m_pageTabs->count();
    int index = from;
    // At most count - 1 moves, so the search ends even when no other tab is visible. With tabs 0,
    // 3 and 4 shown out of six, going right from 4 passes 5 and wraps to 0; without wrap it
    // returns 4.
    for (int passed = 1; passed < count; ++passed) {
        index += direction;
        if (index < 0 || index >= count) {
            if (!wrap)
                return from;
            index = index < 0 ? count - 1 : 0;
        }
        if (hasTab(index))
            return index;
    }
    return from;
}

int TabbedPages::nearestLanding(int index) const {
    const int count = m_pageTabs->count();
    const auto lands = [&](int i) {
        // Without a rule every visible tab may be landed on.
        return hasTab(i) && (!m_mayLand || m_mayLand(m_pageTabs->widget(i)));
    };
    for (int distance = 1; distance < count; ++distance) {
        if (lands(index - distance))
            return index - distance;
        if (lands(index + distance))
            return index + distance;
    }
    return -1;
}

void TabbedPages::fillPageList(QMenu* menu) const {
    menu->clear();
    for (int i = 0; i < m_pageTabs->count(); ++i) {
        if (hasTab(i)) {
            QWidget* page = m_pageTabs->widget(i);
            // By page, not by index: the strip may change while the menu is open.
            menu->addAction(m_pageTabs->tabText(i), m_pageTabs, [this, page] {
                // A page removed meanwhile gives -1, which hasTab() turns down.
                const int index = m_pageTabs->indexOf(page);
                if (hasTab(index))
                    m_pageTabs->setCurrentIndex(index);
            });
        }
    }
}

void TabbedPages::closeActive(int firstClosable) {
    const int index = m_pageTabs->currentIndex();
    if (index < firstClosable)
        return;
    QWidget* page = m_pageTabs->widget(index);
    const int landing = nearestLanding(index);
    if (landing >= 0)
        m_pageTabs->setCurrentIndex(landing);
    // The index is looked up again because handlers of the page change may have added or removed
    // tabs. removeTab() does not delete the page.
    m_pageTabs->removeTab(m_pageTabs->indexOf(page));
    // Its browser may still be inside one of its own events.
    page->deleteLater();
}

void TabbedPages::go(int direction, bool wrap) {
    const int from = m_pageTabs->currentIndex();
    const int to = step(from, direction, wrap);
    if (to != from)
        m_pageTabs->setCurrentIndex(to);
}

bool TabbedPages::keyPress(QObject* watched, const QKeyEvent& key) {
    const bool control = key.modifiers().testFlag(Qt::ControlModifier);
    const bool shift = key.modifiers().testFlag(Qt::ShiftModifier);
    if (control && (key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab)) {
        // Shift+Tab may arrive as Backtab or as Tab with Shift held; both go back.
        go(key.key() == Qt::Key_Backtab || shift ? -1 : 1, true);
        return true;
    }
    if (control && (key.key() == Qt::Key_PageDown || key.key() == Qt::Key_PageUp)) {
        go(key.key() == Qt::Key_PageDown ? 1 : -1, true);
        return true;
    }
    // The strip's own arrow keys, which stop at its ends.
    if (watched == m_pageTabs->tabBar() && !control &&
        (key.key() == Qt::Key_Left || key.key() == Qt::Key_Right)) {
        const bool rightToLeft = m_pageTabs->tabBar()->isRightToLeft();
        // In a right-to-left strip the next index lies to the left, so the arrows swap directions.
        go((key.key() == Qt::Key_Right) != rightToLeft ? 1 : -1, false);
        return true;
    }
    return false;
}

bool TabbedPages::wheel(const QWheelEvent& wheel) {
    QTabBar* strip = m_pageTabs->tabBar();
    // Where the style does not scroll tabs by wheel, the event is left to the usual handling.
    if (!strip->style()->styleHint(QStyle::SH_TabBar_AllowWheelScrolling, nullptr, strip))
        return false;
    const QPoint angle = wheel.angleDelta();
    // The axis turned further decides, so sideways wheels work too.
    const int delta = std::abs(angle.y()) > std::abs(angle.x()) ? angle.y() : angle.x();
    if (delta != 0)
        go(delta > 0 ? -1 : 1, false);
    // Taken even when nothing moved, which keeps the strip from handling the same turn itself.
    return true;
}

// Returning true stops the event here; otherwise the watched widget would act on it as well and
// could select a different tab.
bool TabbedPages::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
            if (keyPress(watched, *static_cast<QKeyEvent*>(event))) {
                event->accept();
                return true;
            }
            break;
        case QEvent::Wheel:
            if (watched == m_pageTabs->tabBar() && wheel(*static_cast<QWheelEvent*>(event))) {
                event->accept();
                return true;
            }
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace tavrel
