#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <optional>
#include <vector>

#include "calc/complaints.h"
#include "calc/times.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QWidget;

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
    QLabel* complaint = nullptr;  // what keeps the side's times from being computed
};

// The calculator's handlers. A field written here raises its own change handler at once, nested
// inside the writer; while a coordinate handler writes its linked field, the other coordinate
// handlers leave it alone.
//
// An input that cannot be used is never reported in a box: the player is typing, and a box would
// take the keys that follow. The field is marked, with the complaint as its tooltip; the side
// shows its first complaint beside its times, which read «—» until its inputs are valid again;
// and complaintChanged carries the complaint for the status bar.
class CalcLogic : public QObject {
    Q_OBJECT

  public:
    CalcLogic(LocalClock clock, SideControls enemy, SideControls own, QObject* parent = nullptr);

    // True only while a start, finish or distance handler writes the field linked to it.
    bool writingLinkedField() const { return m_writingLinkedField; }

    // A drive level, the speed or the unit types changed: the side's flight time, then its
    // departure and return.
    void flightInputChanged(Side side, Input input, int part = 0);
    // The same from the hidden button, which no field stands behind.
    void computeFlightTime(Side side);
    // Start or finish part changed: the distance part follows.
    void coordinateChanged(Side side, Input input, int part);
    // Distance part changed: the finish part follows, then the side's flight time.
    void distanceChanged(Side side, int part);
    // The enemy's arrival changed: its departure and return, and the own arrival after them.
    void enemyArrivalChanged(int part);
    // "=>": the own distance becomes the enemy's.
    void copyDistance();
    // Countdowns, every second and after every departure and return computation.
    void refreshCountdowns();

    // Computes a side whose inputs were put back at start. Its faults are marked, but nothing
    // goes to the status bar: the player has not typed anything yet.
    void computeRestored(Side side);

  signals:
    // The complaint for the status bar: about the field just changed when it has one, else the
    // first there is; empty once every input can be used again.
    void complaintChanged(const QString& text);
    // The player changed an input.
    void inputsChanged();

  private:
    // One input field: a side's drive level, speed, coordinate part, unit list or arrival part.
    struct Field {
        Side side;
        Input input;
        int part;
    };

    SideControls& controls(Side side) { return side == Side::enemy ? m_enemy : m_own; }
    std::vector<Complaint>& complaintsOf(Side side) {
        return m_complaints[side == Side::enemy ? 0 : 1];
    }
    SideInputs inputsOf(Side side);
    QWidget* widgetOf(const Field& field);
    // The complaint about one field, as the last computation found it; null for none.
    const Complaint* complaintAt(const Field& field);

    // Runs a handler; the outermost one of a chain publishes the complaints once at its end.
    template <class Step>
    void handle(std::optional<Field> source, Step&& step);
    void publish();
    void showComplaints();

    void flightTime(Side side);
    void departureAndReturn(Side side);

    LocalClock m_clock;
    SideControls m_enemy;
    SideControls m_own;
    bool m_writingLinkedField = false;
    int m_handlerDepth = 0;
    std::optional<Field> m_source;  // the field whose change started the running chain
    std::array<std::vector<Complaint>, 2> m_complaints;  // each side's, as last computed
    std::vector<Complaint> m_arrivalComplaints;
    QString m_published;
};

}  // namespace tavrel::calc
