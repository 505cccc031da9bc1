#pragma once

#include <QMargins>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>

class QScreen;
class QWidget;

namespace tavrel {

// Where the window opens and what it keeps of its place between starts. It opens within the
// available part of its screen, at its preferred size where that fits and smaller where not;
// its size, position and maximised state are saved when it closes and restored at the next
// start where they still fit a connected screen. Whatever a side panel borrowed of the window's
// width is given back before the size is saved: the panel is hidden at the next start.
class WindowPlacement : public QObject {
    Q_OBJECT

  public:
    // The settings keys: the window's frame and its inner area in the normal (not maximised)
    // state, and whether it was maximised.
    static inline const QString kFrameKey = QStringLiteral("window/frame");
    static inline const QString kGeometryKey = QStringLiteral("window/geometry");
    static inline const QString kMaximizedKey = QStringLiteral("window/maximized");
    // How long after the window first shows a frame that the system has made larger than the
    // screen is brought back within it: the window manager adds its frame after the window is
    // mapped, and only then is its size known.
    static constexpr int kSettleMs = 2'000;

    // What a side panel has borrowed of the window's frame, on each side.
    using Borrowed = std::function<QMargins()>;

    // preferred: the window's inner size where the screen has room for it.
    WindowPlacement(QWidget* window, QSize preferred, Borrowed borrowed = nullptr,
                    QObject* parent = nullptr);

    // Before the window first shows: the saved place where it still fits, else the preferred
    // size within the screen, centred.
    void restore();
    // The window's place as the next start should find it.
    void save() const;

    // frame made to fit room: no larger than it (but never smaller than minimum, the frame of the
    // window's least size) and moved within it as little as it takes.
    static QRect fitted(QRect frame, const QRect& room, QSize minimum = QSize());

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The frame's margins around the inner area as last seen in the normal state, or an estimate
    // until the window has been shown.
    QMargins margins() const;
    QRect roomOf(const QScreen* screen) const;
    // Puts the window's frame at frame, its inner area within the margins.
    void place(const QRect& frame);
    // After the system has shown the window: a frame larger than the screen is fitted into it.
    void keepOnScreen();

    QWidget* m_window = nullptr;
    QSize m_preferred;
    Borrowed m_borrowed;
    QMargins m_margins;
    bool m_marginsKnown = false;
    // The window was maximised when it last closed.
    bool m_maximize = false;
    bool m_shown = false;
    bool m_settling = false;
    bool m_checkQueued = false;
};

}  // namespace tavrel
