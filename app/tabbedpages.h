#pragma once

#include <QObject>

#include <functional>

class QKeyEvent;
class QMenu;
class QTabWidget;
class QWheelEvent;
class QWidget;

namespace tavrel {

// Keeps the player on the pages that have a tab in the strip. Every way a player switches pages
// (Ctrl+Tab and Ctrl+Shift+Tab, Ctrl+PgUp and Ctrl+PgDn, the arrow keys on the strip, the mouse
// wheel over it, the page list and closing a page) goes from one tabbed page to another and
// passes the pages without a tab by; those stay reachable only from the program itself.
class TabbedPages : public QObject {
    Q_OBJECT

  public:
    // True for a tabbed page that closing another page may move to; the add-game page is not one,
    // since showing it turns it into a new game page.
    using LandingRule = std::function<bool(QWidget* page)>;

    TabbedPages(QTabWidget* pageTabs, LandingRule mayLand, QObject* parent = nullptr);

    // The tabbed page after from in direction (+1 or -1): round the strip when wrap is set,
    // otherwise from itself at either end. from itself when no other page has a tab.
    int step(int from, int direction, bool wrap) const;
    // The tabbed page nearest to index other than index itself that closing may land on, the left
    // one when two are as near; -1 when there is none.
    int nearestLanding(int index) const;

    // Fills menu with one entry per tabbed page, in strip order; an entry activates its page.
    void fillPageList(QMenu* menu) const;
    // Closes the active page when its index is firstClosable or more: the strip moves to the
    // nearest landing page first, so the page control never picks one itself.
    void closeActive(int firstClosable);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool hasTab(int index) const;
    bool keyPress(QObject* watched, const QKeyEvent& key);
    bool wheel(const QWheelEvent& wheel);
    void go(int direction, bool wrap);

    QTabWidget* m_pageTabs = nullptr;
    LandingRule m_mayLand;
};

}  // namespace tavrel
