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
// goes, or when the page's tab is left for another. The page keeps its own width beside the
// panel as long as the panel keeps its least width; room beyond that goes to the panel. Where
// the window has less, the page gives up width down to its own least width, and the panel, at
// its least, scrolls what does not fit.
class SidePanelPlacement : public QObject {
    Q_OBJECT

  public:
    // The part of the screen a window may take; the window's own screen unless told otherwise.
    using ScreenRoom = std::function<QRect()>;

    // splitter holds page (index 0) and panel (index 1); panelWidth is the panel's own width.
    SidePanelPlacement(QWidget* window, QSplitter* splitter, int panelWidth,
                       ScreenRoom room = nullptr, QObject* parent = nullptr);

    // The width the page is made for. Unset (0), the panel gets its own width and the page the
    // rest, down to the page's least width.
    void setPageWidth(int width) { m_pageWidth = width; }

    void setPanelShown(bool shown);
    // What the window grew by for the panel; 0 while it is hidden or took no room.
    int grown() const { return m_grown; }
    // What the window's frame took of the screen for the panel, on each side.
    QMargins borrowed() const { return {m_shifted, 0, m_grown - m_shifted, 0}; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QRect screenRoom() const;
    bool windowMayResize() const;
    void refreshMinimumSize();
    // Grows the window for the panel, as far as its screen has room.
    void takeRoom();
    void giveRoomBack();
    // Divides the splitter between page and panel.
    void share();

    QWidget* m_window = nullptr;
    QSplitter* m_splitter = nullptr;
    int m_panelWidth = 0;
    int m_pageWidth = 0;
    ScreenRoom m_room;
    int m_grown = 0;
    // How far the window went left so that its grown frame stayed on the screen.
    int m_shifted = 0;
    // The page's width that the player chose with the splitter's handle; 0 until then.
    int m_keep = 0;
    bool m_sharing = false;
};

}  // namespace tavrel
