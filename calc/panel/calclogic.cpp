#include "calc/panel/calclogic.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScopedValueRollback>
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

int modeOf(Side side) {
    return side == Side::enemy ? 1 : 2;
}

}  // namespace

CalcLogic::CalcLogic(ErrorHandler onError, LocalClock clock, SideControls enemy, SideControls own,
                     QObject* parent)
    : QObject(parent),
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

void CalcLogic::flightTime(Side side) {
    const SideControls& c = controls(side);
    FlightInputs in{
        textsOf(c.distance), c.speed->currentText().toStdString(), textsOf(c.driveLevel), {}};
    for (int i = 0; i < kShipTypeCount; ++i) {
        const QListWidgetItem* item = c.unitTypes->item(i);
        in.ticked[static_cast<std::size_t>(i)] =
            item != nullptr && item->checkState() == Qt::Checked;
    }
    setTexts(c.flightTime, computeFlightTime(in));
    departureAndReturn(side);
}

void CalcLogic::departureAndReturn(Side side) {
    TimeFields f{textsOf(m_enemy.flightTime), textsOf(m_enemy.arrival),  textsOf(m_enemy.departure),
                 textsOf(m_enemy.returnTime), textsOf(m_own.flightTime), textsOf(m_own.arrival),
                 textsOf(m_own.departure),    textsOf(m_own.returnTime)};
    if (calcAllTimes(modeOf(side), f, m_clock())) {
        if (side == Side::enemy) {
            setTexts(m_enemy.departure, f.departure1);
            setTexts(m_enemy.returnTime, f.return1);
            setTexts(m_own.arrival, f.arrival2);
        }
        // Either side leaves the own side computed: the enemy's goes on to it from the own
        // arrival it has just copied.
        setTexts(m_own.departure, f.departure2);
        setTexts(m_own.returnTime, f.return2);
    }
    refreshCountdowns();
}

void CalcLogic::flightInputChanged(Side side) {
    reporting([&] { flightTime(side); });
}

void CalcLogic::coordinateChanged(Side side, int part) {
    if (m_writingLinkedField)
        return;
    reporting([&] {
        const SideControls& c = controls(side);
        const QScopedValueRollback writing(m_writingLinkedField, true);
        const std::optional<std::int32_t> finish = tryStrToInt(textOf(c.finish[part]));
        const std::optional<std::int32_t> start = tryStrToInt(textOf(c.start[part]));
        if (!finish || !start)
            return;
        // Wide, so that far-apart parts give their true difference instead of a wrapped one.
        const long long distance = std::llabs(static_cast<long long>(*finish) - *start);
        c.distance[part]->setText(QString::number(distance));
    });
}

void CalcLogic::distanceChanged(Side side, int part) {
    reporting([&] {
        const SideControls& c = controls(side);
        if (!m_writingLinkedField) {
            const QScopedValueRollback writing(m_writingLinkedField, true);
            const std::optional<std::int32_t> start = tryStrToInt(textOf(c.start[part]));
            const std::optional<std::int32_t> distance = tryStrToInt(textOf(c.distance[part]));
            if (start && distance) {
                c.finish[part]->setText(
                    QString::number(static_cast<long long>(*start) + *distance));
            }
        }
        // Also while a start or finish handler writes this distance: that is how its edit gets
        // here.
        flightTime(side);
    });
}

void CalcLogic::enemyArrivalChanged() {
    reporting([&] { departureAndReturn(Side::enemy); });
}

void CalcLogic::copyDistance() {
    reporting([&] {
        // Each copy that changes a text runs the own distance handler on its own.
        for (std::size_t k = 0; k < 3; ++k)
            m_own.distance[k]->setText(m_enemy.distance[k]->text());
    });
}

void CalcLogic::refreshCountdowns() {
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
