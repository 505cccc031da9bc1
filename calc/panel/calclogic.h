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

// The controls of one side that the handlers read and write; three-part fields left to right.
struct SideControls {
    std::array<QLineEdit*, 3> drive{};  // levels B, A, P
    QComboBox* percent = nullptr;
    std::array<QLineEdit*, 3> start{};
    std::array<QLineEdit*, 3> distance{};
    std::array<QLineEdit*, 3> finish{};
    QListWidget* units = nullptr;  // item i stands for unit type i + 1
    std::array<QLineEdit*, 3> flight{};
    std::array<QLineEdit*, 3> departure{};
    std::array<QLineEdit*, 3> arrival{};
    std::array<QLineEdit*, 3> ret{};
    QLabel* countdown = nullptr;
};

// Shows a failure to the player; the window passes its stop-icon message box.
using ErrorHandler = std::function<void(const QString&)>;

// The calculator's event handlers. A field written here raises its own change handler at once,
// nested inside the writer; editLock keeps the coordinate handlers from rewriting each other
// while one of them writes. Every handler reports its own failures, so that a failure nested in
// another handler's write never unwinds the writer.
class CalcLogic : public QObject {
    Q_OBJECT

  public:
    CalcLogic(ErrorHandler onError, LocalClock clock, SideControls enemy, SideControls own,
              QObject* parent = nullptr);

    int editLock() const { return m_editLock; }
    void clearEditLock() { m_editLock = 0; }

  public slots:
    // Flight-time computation of side 1 and side 2.
    void Button9Click();
    void Button10Click();

    // Drive levels, percentage and unit list: re-run the side's flight time.
    void Edit1Change();
    void Edit2Change();
    void Edit3Change();
    void Edit25Change();
    void Edit26Change();
    void Edit27Change();
    void ComboBox1Change();
    void ComboBox2Change();
    void CheckListBox1Click();
    void CheckListBox2Click();

    // Start and finish parts: rewrite the distance part.
    void Edit4Change();
    void Edit5Change();
    void Edit6Change();
    void Edit7Change();
    void Edit8Change();
    void Edit9Change();
    void Edit4_2Change();
    void Edit5_2Change();
    void Edit6_2Change();
    void Edit7_2Change();
    void Edit8_2Change();
    void Edit9_2Change();

    // Distance parts: rewrite the finish part, then the side's flight time.
    void Edit10Change();
    void Edit11Change();
    void Edit12Change();
    void Edit10_2Change();
    void Edit11_2Change();
    void Edit12_2Change();

    // Enemy arrival: departure and return of the enemy.
    void Edit16Change();
    void Edit17Change();
    void Edit18Change();

    // "=>": the own distance becomes the enemy's.
    void SpeedButton1Click();

    // Countdown refresh, every second and after every departure and return computation.
    void Timer1Timer();

  private:
    SideControls& side(int s) { return s == 1 ? m_enemy : m_own; }

    template <class Step>
    void reporting(Step&& step);

    void flightTime(int s);
    void calcAllTimes(int mode);
    void startOrFinishChanged(int s, int part);
    void distanceChanged(int s, int part);

    ErrorHandler m_onError;
    LocalClock m_clock;
    SideControls m_enemy;
    SideControls m_own;
    int m_editLock = 0;
};

}  // namespace tavrel::calc
