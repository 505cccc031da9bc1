#pragma once

#include <QMargins>
#include <QObject>
#include <QRect>

#include <functional>

class QSplitter;
class QWidget;

namespace tavrel {

// Shows and hides a panel beside a page in a splitter without taking the page's width: the
// window grows by the panel's width where its screen has room and gives that back when the panel
// goes; where it has none, the page and the panel share the splitter, the page at its minimum.
class SidePanelPlacement : public QObject {
    Q_OBJECT

  public:
    // The part of the screen a window may take; the window's own screen unless told otherwise.
    using ScreenRoom = std::function<QRect()>;

    // splitter holds page (index 0) and panel (index 1); panelWidth is the panel's own width.
    SidePanelPlacement(QWidget* window, QSplitter* splitter, int panelWidth,
                       ScreenRoom room = nullptr, QObject* parent = nullptr);

    void setPanelShown(bool shown);
    // What the window grew by for the panel; 0 while it is hidden or took no room.
    int grown() const { return m_grown; }
    // What the window's frame took of the screen for the panel, on each side.
    QMargins borrowed() const { return {m_shifted, 0, m_grown - m_shifted, 0}; }

  private:
    QRect screenRoom() const;
    bool windowMayResize() const;
    void refreshMinimumSize();

    QWidget* m_window = nullptr;
    QSplitter* m_splitter = nullptr;
    int m_panelWidth = 0;
    ScreenRoom m_room;
    int m_grown = 0;
    // How far the window went left so that its grown frame stayed on the screen.
    int m_shifted = 0;
};

}  // namespace tavrel
