#include "calc/panel/calclogic.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <cstdlib>
#include <exception>
#include <optional>
#include <utility>

#include "calc/flighttime.h"
#include "textnum/textnum.h"

namespace tavrel::calc {

namespace {

std::string textOf(const QLineEdit* e) {
    return e->text().toStdString();
}

Triple textsOf(const std::array<QLineEdit*, 3>& edits) {
    return {textOf(edits[0]), textOf(edits[1]), textOf(edits[2])};
}

void setTexts(const std::array<QLineEdit*, 3>& edits, const Triple& texts) {
    for (std::size_t i = 0; i < edits.size(); ++i)
        edits[i]->setText(QString::fromStdString(texts[i]));
}

// Holds editLock for one linkage write; released however the write ends.
class LockHold {
  public:
    explicit LockHold(int& lock) : m_lock(lock) { m_lock = 1; }
    ~LockHold() { m_lock = 0; }
    LockHold(const LockHold&) = delete;
    LockHold& operator=(const LockHold&) = delete;

  private:
    int& m_lock;
};

}  // namespace

CalcLogic::CalcLogic(TechLevels& tech, ErrorHandler onError, LocalClock clock, SideControls enemy,
                     SideControls own, QObject* parent)
    : QObject(parent),
      m_tech(tech),
      m_onError(std::move(onError)),
      m_clock(std::move(clock)),
      m_enemy(enemy),
      m_own(own) {}

template <class Step>
void CalcLogic::reporting(Step&& step) {
    try {
        step();
    } catch (const std::exception& e) {
        m_onError(QString::fromStdString(e.what()));
    }
}

void CalcLogic::flightTime(int s) {
    const SideControls& c = side(s);
    FlightInputs in{
        textsOf(c.distance), c.percent->currentText().toStdString(), textsOf(c.drive), {}};
    for (int i = 0; i < kNamedTypeCount; ++i) {
        const QListWidgetItem* item = c.units->item(i);
        in.ticked[static_cast<std::size_t>(i)] =
            item != nullptr && item->checkState() == Qt::Checked;
    }
    setTexts(c.flight, computeFlightTime(in, m_tech.side(s)));
    calcAllTimes(s);
}

void CalcLogic::calcAllTimes(int mode) {
    TimeFields f{textsOf(m_enemy.flight),  textsOf(m_enemy.arrival), textsOf(m_enemy.departure),
                 textsOf(m_enemy.ret),     textsOf(m_own.flight),    textsOf(m_own.arrival),
                 textsOf(m_own.departure), textsOf(m_own.ret)};
    if (calc::calcAllTimes(mode, f, m_clock())) {
        if (mode == 1) {
            setTexts(m_enemy.departure, f.departure1);
            setTexts(m_enemy.ret, f.return1);
            setTexts(m_own.arrival, f.arrival2);
        }
        // Either mode leaves the own side computed: the enemy's goes on to it from the own
        // arrival it has just copied.
        setTexts(m_own.departure, f.departure2);
        setTexts(m_own.ret, f.return2);
    }
    Timer1Timer();
}

void CalcLogic::startOrFinishChanged(int s, int part) {
    if (m_editLock != 0)
        return;
    const SideControls& c = side(s);
    const LockHold hold(m_editLock);
    const std::optional<std::int32_t> finish = tryStrToInt(textOf(c.finish[part]));
    const std::optional<std::int32_t> start = tryStrToInt(textOf(c.start[part]));
    if (!finish || !start)
        return;
    // Wide, so that far-apart parts give their true difference instead of a wrapped one.
    const long long distance = std::llabs(static_cast<long long>(*finish) - *start);
    c.distance[part]->setText(QString::number(distance));
}

void CalcLogic::distanceChanged(int s, int part) {
    const SideControls& c = side(s);
    if (m_editLock == 0) {
        const LockHold hold(m_editLock);
        const std::optional<std::int32_t> start = tryStrToInt(textOf(c.start[part]));
        const std::optional<std::int32_t> distance = tryStrToInt(textOf(c.distance[part]));
        if (start && distance) {
            c.finish[part]->setText(QString::number(static_cast<long long>(*start) + *distance));
        }
    }
    // Also when another handler holds the lock: that is how a start or finish edit gets here.
    flightTime(s);
}

void CalcLogic::Button9Click() {
    reporting([&] { flightTime(1); });
}
void CalcLogic::Button10Click() {
    reporting([&] { flightTime(2); });
}

void CalcLogic::Edit1Change() {
    Button9Click();
}
void CalcLogic::Edit2Change() {
    Button9Click();
}
void CalcLogic::Edit3Change() {
    Button9Click();
}
void CalcLogic::Edit25Change() {
    Button10Click();
}
void CalcLogic::Edit26Change() {
    Button10Click();
}
void CalcLogic::Edit27Change() {
    Button10Click();
}
void CalcLogic::ComboBox1Change() {
    Button9Click();
}
void CalcLogic::ComboBox2Change() {
    Button10Click();
}
void CalcLogic::CheckListBox1Click() {
    Button9Click();
}
void CalcLogic::CheckListBox2Click() {
    Button10Click();
}

void CalcLogic::Edit4Change() {
    reporting([&] { startOrFinishChanged(1, 0); });
}
void CalcLogic::Edit5Change() {
    reporting([&] { startOrFinishChanged(1, 1); });
}
void CalcLogic::Edit6Change() {
    reporting([&] { startOrFinishChanged(1, 2); });
}
void CalcLogic::Edit7Change() {
    Edit4Change();
}
void CalcLogic::Edit8Change() {
    Edit5Change();
}
void CalcLogic::Edit9Change() {
    Edit6Change();
}
void CalcLogic::Edit4_2Change() {
    reporting([&] { startOrFinishChanged(2, 0); });
}
void CalcLogic::Edit5_2Change() {
    reporting([&] { startOrFinishChanged(2, 1); });
}
void CalcLogic::Edit6_2Change() {
    reporting([&] { startOrFinishChanged(2, 2); });
}
void CalcLogic::Edit7_2Change() {
    Edit4_2Change();
}
void CalcLogic::Edit8_2Change() {
    Edit5_2Change();
}
void CalcLogic::Edit9_2Change() {
    Edit6_2Change();
}

void CalcLogic::Edit10Change() {
    reporting([&] { distanceChanged(1, 0); });
}
void CalcLogic::Edit11Change() {
    reporting([&] { distanceChanged(1, 1); });
}
void CalcLogic::Edit12Change() {
    reporting([&] { distanceChanged(1, 2); });
}
void CalcLogic::Edit10_2Change() {
    reporting([&] { distanceChanged(2, 0); });
}
void CalcLogic::Edit11_2Change() {
    reporting([&] { distanceChanged(2, 1); });
}
void CalcLogic::Edit12_2Change() {
    reporting([&] { distanceChanged(2, 2); });
}

void CalcLogic::Edit16Change() {
    reporting([&] { calcAllTimes(1); });
}
void CalcLogic::Edit17Change() {
    Edit16Change();
}
void CalcLogic::Edit18Change() {
    Edit16Change();
}

void CalcLogic::SpeedButton1Click() {
    reporting([&] {
        // Each copy that changes a text runs the own distance handler on its own.
        for (std::size_t k = 0; k < 3; ++k)
            m_own.distance[k]->setText(m_enemy.distance[k]->text());
    });
}

void CalcLogic::Timer1Timer() {
    reporting([&] {
        // One clock reading for both labels, so that they never straddle a second. A target
        // that is not a valid time leaves its label as it was: the player is retyping it, and a
        // message box every second would be in the way.
        const LocalTime now = m_clock();
        if (auto text = countdownText(kArrivalTitle, textsOf(m_enemy.arrival), now)) {
            m_enemy.countdown->setText(QString::fromStdString(*text));
        }
        if (auto text = countdownText(kDepartureTitle, textsOf(m_own.departure), now)) {
            m_own.countdown->setText(QString::fromStdString(*text));
        }
    });
}

}  // namespace tavrel::calc
