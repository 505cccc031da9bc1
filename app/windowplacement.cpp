#include "app/windowplacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace tavrel {

namespace {

QMargins marginsBetween(const QRect& frame, const QRect& inner) {
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

constexpr Qt::WindowStates kNotNormal =
    Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized;

}  // namespace

WindowPlacement::WindowPlacement(QWidget* window, QSize preferred, Borrowed borrowed,
                                 QObject* parent)
    : QObject(parent), m_window(window), m_preferred(preferred), m_borrowed(std::move(borrowed)) {
    m_window->installEventFilter(this);
}

QRect WindowPlacement::fitted(QRect frame, const QRect& room, QSize minimum) {
    const QSize size = frame.size().boundedTo(room.size()).expandedTo(minimum);
    const int x =
        std::clamp(frame.x(), room.left(), std::max(room.left(), room.right() + 1 - size.width()));
    const int y =
        std::clamp(frame.y(), room.top(), std::max(room.top(), room.bottom() + 1 - size.height()));
    return {QPoint(x, y), size};
}

QMargins WindowPlacement::margins() const {
    if (m_marginsKnown)
        return m_margins;
    // Until the window has a frame: a title bar above it, which most window managers add.
    return {0, m_window->style()->pixelMetric(QStyle::PM_TitleBarHeight), 0, 0};
}

QRect WindowPlacement::roomOf(const QScreen* screen) const {
    return screen ? screen->availableGeometry() : QRect();
}

void WindowPlacement::place(const QRect& frame) {
    m_window->resize(frame.size().shrunkBy(margins()));
    // Before the window exists, its position is that of its frame.
    m_window->move(frame.topLeft());
}

void WindowPlacement::restore() {
    const QSettings settings;
    const QRect frame = settings.value(kFrameKey).toRect();
    const QRect inner = settings.value(kGeometryKey).toRect();
    const bool saved = frame.isValid() && inner.isValid() && frame.contains(inner);
    if (saved) {
        m_margins = marginsBetween(frame, inner);
        m_marginsKnown = true;
    }
    const QSize least = m_window->minimumSize().expandedTo(m_window->minimumSizeHint());
    const bool large = saved && inner.width() >= least.width() && inner.height() >= least.height();
    const QList<QScreen*> screens = QGuiApplication::screens();
    const bool onAScreen = std::any_of(screens.begin(), screens.end(), [&](const QScreen* screen) {
        return roomOf(screen).contains(frame);
    });
    if (large && onAScreen) {
        place(frame);
    } else {
        // A saved size that still fits the screen is kept, at its centre; else the preferred one,
        // as much of it as fits.
        const QRect room = roomOf(m_window->screen());
        QRect wanted(QPoint(), inner.size().grownBy(margins()));
        if (!large || wanted.width() > room.width() || wanted.height() > room.height())
            wanted.setSize(m_preferred.grownBy(margins()));
        wanted.moveCenter(room.center());
        place(room.isEmpty() ? wanted : fitted(wanted, room, least.grownBy(margins())));
    }
    m_maximize = settings.value(kMaximizedKey).toBool();
}

void WindowPlacement::save() const {
    QRect inner = m_window->normalGeometry();
    if (!inner.isValid())
        return;
    if (m_borrowed)
        inner = inner.marginsRemoved(m_borrowed());
    QSettings settings;
    settings.setValue(kFrameKey, inner.marginsAdded(margins()));
    settings.setValue(kGeometryKey, inner);
    settings.setValue(kMaximizedKey, m_window->windowState().testFlag(Qt::WindowMaximized));
}

void WindowPlacement::keepOnScreen() {
    m_checkQueued = false;
    if (!m_window->isVisible() || (m_window->windowState() & kNotNormal))
        return;
    const QRect frame = m_window->frameGeometry();
    const QRect room = roomOf(m_window->screen());
    if (room.isEmpty() || room.contains(frame))
        return;
    const QMargins frameMargins = marginsBetween(frame, m_window->geometry());
    const QRect fit = fitted(frame, room, m_window->minimumSize().grownBy(frameMargins));
    if (fit == frame)
        return;
    m_window->resize(fit.size().shrunkBy(frameMargins));
    m_window->move(fit.topLeft());
}

bool WindowPlacement::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_window)
        return false;
    switch (event->type()) {
        case QEvent::Show:
            if (!m_shown) {
                m_shown = true;
                m_settling = true;
                QTimer::singleShot(kSettleMs, this, [this] { m_settling = false; });
                // Asked for once the window is on the screen: window managers may not honour a
                // maximised state that a window has when it maps.
            }
            break;
        case QEvent::Paint:
            // Asked for once the window is on the screen: a window manager may not honour the
            // maximised state of a window that it maps, and the window's native side may still be
            // made anew before it first shows.
            if (m_maximize) {
                m_maximize = false;
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        m_window->setWindowState(m_window->windowState() | Qt::WindowMaximized);
                    },
                    Qt::QueuedConnection);
            }
            return false;
        case QEvent::Close:
            save();
            return false;
        case QEvent::Move:
        case QEvent::Resize:
            break;
        default:
            return false;
    }
    if (m_window->isVisible() && !(m_window->windowState() & kNotNormal)) {
        m_margins = marginsBetween(m_window->frameGeometry(), m_window->geometry());
        m_marginsKnown = true;
    }
    if (m_settling && !m_checkQueued) {
        m_checkQueued = true;
        QMetaObject::invokeMethod(this, &WindowPlacement::keepOnScreen, Qt::QueuedConnection);
    }
    return false;
}

}  // namespace tavrel
