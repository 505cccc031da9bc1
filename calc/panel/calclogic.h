#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <functional>

#include "calc/times.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;

namespace tavrel::calc {

// The enemy's attack and the own counter-attack.
enum class Side { enemy, own };

// The controls of one side that the handlers read and write; three-part fields left to right.
struct SideControls {
    std::array<QLineEdit*, 3> driveLevel{};  // drive kinds 1, 2, 3
    QComboBox* speed = nullptr;              // speed percentage, typed or picked
    std::array<QLineEdit*, 3> start{};
    std::array<QLineEdit*, 3> distance{};
    std::array<QLineEdit*, 3> finish{};
    QListWidget* unitTypes = nullptr;  // item i stands for unit type i + 1
    std::array<QLineEdit*, 3> flightTime{};
    std::array<QLineEdit*, 3> departure{};
    std::array<QLineEdit*, 3> arrival{};
    std::array<QLineEdit*, 3> returnTime{};
    QLabel* countdown = nullptr;
};

// Shows a failure to the player; the window passes its stop-icon message box.
using ErrorHandler = std::function<void(const QString&)>;

// The calculator's handlers. A field written here raises its own change handler at once, nested
// inside the writer; while a coordinate handler writes its linked field, the other coordinate
// handlers leave it alone. Every handler reports its own failures, so that a failure nested in
// another handler's write never unwinds the writer.
class CalcLogic : public QObject {
    Q_OBJECT

  public:
    CalcLogic(ErrorHandler onError, LocalClock clock, SideControls enemy, SideControls own,
              QObject* parent = nullptr);

    // True only while a start, finish or distance handler writes the field linked to it.
    bool writingLinkedField() const { return m_writingLinkedField; }

    // A drive level, the speed or the unit types changed: the side's flight time, then its
    // departure and return.
    void flightInputChanged(Side side);
    // Start or finish part changed: the distance part follows.
    void coordinateChanged(Side side, int part);
    // Distance part changed: the finish part follows, then the side's flight time.
    void distanceChanged(Side side, int part);
    // The enemy's arrival changed: its departure and return, and the own arrival after them.
    void enemyArrivalChanged();
    // "=>": the own distance becomes the enemy's.
    void copyDistance();
    // Countdowns, every second and after every departure and return computation.
    void refreshCountdowns();

  private:
    SideControls& controls(Side side) { return side == Side::enemy ? m_enemy : m_own; }

    template <class Step>
    void reporting(Step&& step);

    void flightTime(Side side);
    void departureAndReturn(Side side);

    ErrorHandler m_onError;
    LocalClock m_clock;
    SideControls m_enemy;
    SideControls m_own;
    bool m_writingLinkedField = false;
};

}  // namespace tavrel::calc
