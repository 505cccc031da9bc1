#pragma once

#include <QFrame>

#include "calc/panel/calclogic.h"
#include "calc/times.h"

class QGroupBox;

namespace tavrel::calc {

// The counter-attack calculator page: the enemy's attack on the left, the own counter-attack on
// the right, "=>" between them. Builds the controls and wires their change events to CalcLogic.
// The inputs of the last start come back (see calcmemory.h), and a side whose unit types were
// ticked is computed from them; on a fresh start nothing is computed until the player changes an
// input.
class CalcPanel : public QFrame {
    Q_OBJECT

  public:
    // clock reads the local time.
    explicit CalcPanel(LocalClock clock = systemLocalTime, QWidget* parent = nullptr);
    ~CalcPanel() override;

    bool writingLinkedField() const { return m_logic->writingLinkedField(); }

  signals:
    // What keeps an input from being used, for the window's status bar; empty once every input
    // can be used again.
    void complaintChanged(const QString& text);

  public slots:
    // The window's one-second timer drives the countdowns.
    void refreshCountdowns();

  private:
    SideControls buildSide(QGroupBox* box, Side side);
    void wire(Side side, const SideControls& c);

    CalcLogic* m_logic = nullptr;
};

}  // namespace tavrel::calc
