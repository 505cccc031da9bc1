#include "calc/panel/calclogic.h"

#include <QColor>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QScopedValueRollback>
#include <cstdlib>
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
    // QLineEdit signals textChanged only when the text differs, so writing an equal value starts
    // no handler.
    for (std::size_t i = 0; i < edits.size(); ++i)
        edits[i]->setText(QString::fromStdString(texts[i]));
}

int modeOf(Side side) {
    return side == Side::enemy ? 1 : 2;
}

QString sideTitle(Side side) {
    return side == Side::enemy ? QStringLiteral("Атака(Враг)") : QStringLiteral("Контратака(Я)");
}

// Marks a field whose input cannot be used, with the complaint as its tooltip, or takes the mark
// away. Nothing here takes the focus: the player goes on typing.
void mark(QWidget* field, const QString& complaint) {
    const bool faulty = !complaint.isEmpty();
    if (field->property("faulty").toBool() == faulty && field->toolTip() == complaint)
        return;
    field->setProperty("faulty", faulty);
    field->setToolTip(complaint);
    // An editable box shows its text in its own edit, which carries the colour.
    auto* combo = qobject_cast<QComboBox*>(field);
    QWidget* face = combo != nullptr && combo->lineEdit() != nullptr ? combo->lineEdit() : field;
    if (faulty) {
        QPalette p = face->palette();
        p.setColor(QPalette::Base, QColor(0xff, 0xd6, 0xd6));
        p.setColor(QPalette::Text, Qt::black);
        face->setPalette(p);
    } else {
        face->setPalette(QPalette());
    }
}

}  // namespace

CalcLogic::CalcLogic(LocalClock clock, SideControls enemy, SideControls own, QObject* parent)
    : QObject(parent), m_clock(std::move(clock)), m_enemy(enemy), m_own(own) {}

SideInputs CalcLogic::inputsOf(Side side) {
    const SideControls& c = controls(side);
    SideInputs in;
    in.flight.distance = textsOf(c.distance);
    in.flight.percent = c.speed->currentText().toStdString();
    in.flight.drive = textsOf(c.driveLevel);
    for (int i = 0; i < kNamedTypeCount; ++i) {
        const QListWidgetItem* item = c.unitTypes->item(i);
        in.flight.ticked[static_cast<std::size_t>(i)] =
            item != nullptr && item->checkState() == Qt::Checked;
    }
    in.start = textsOf(c.start);
    in.finish = textsOf(c.finish);
    return in;
}

QWidget* CalcLogic::widgetOf(const Field& field) {
    SideControls& c = controls(field.side);
    const auto k = static_cast<std::size_t>(field.part);
    switch (field.input) {
        case Input::driveLevel:
            return c.driveLevel[k];
        case Input::speed:
            return c.speed;
        case Input::start:
            return c.start[k];
        case Input::distance:
            return c.distance[k];
        case Input::finish:
            return c.finish[k];
        case Input::unitTypes:
            return c.unitTypes;
        case Input::arrival:
            return c.arrival[k];
    }
    return nullptr;
}

const Complaint* CalcLogic::complaintAt(const Field& field) {
    const std::vector<Complaint>& list =
        field.input == Input::arrival ? m_arrivalComplaints : complaintsOf(field.side);
    for (const Complaint& c : list) {
        if (c.input == field.input && c.part == field.part)
            return &c;
    }
    return nullptr;
}

template <class Step>
void CalcLogic::handle(std::optional<Field> source, Step&& step) {
    const bool outermost = m_handlerDepth == 0;
    if (outermost)
        m_source = source;
    {
        const QScopedValueRollback depth(m_handlerDepth, m_handlerDepth + 1);
        step();
    }
    if (outermost) {
        publish();
        emit inputsChanged();
    }
}

void CalcLogic::showComplaints() {
    // Every field of both sides, marked or cleared as the last computations found it.
    for (Side side : {Side::enemy, Side::own}) {
        const auto markField = [&](Input input, int part) {
            const Complaint* c = complaintAt({side, input, part});
            mark(widgetOf({side, input, part}),
                 c != nullptr ? QString::fromStdString(c->text) : QString());
        };
        for (Input input : {Input::driveLevel, Input::start, Input::distance, Input::finish}) {
            for (int k = 0; k < 3; ++k)
                markField(input, k);
        }
        markField(Input::speed, 0);
        markField(Input::unitTypes, 0);
        if (side == Side::enemy) {
            for (int k = 0; k < 3; ++k)
                markField(Input::arrival, k);
        }

        // Beside the side's times, the first thing that keeps them from being computed.
        const std::vector<Complaint>* first = &complaintsOf(side);
        if (first->empty() && side == Side::enemy)
            first = &m_arrivalComplaints;
        controls(side).complaint->setText(
            first->empty() ? QString() : QString::fromStdString(first->front().text));
    }
}

void CalcLogic::publish() {
    showComplaints();

    // The complaint about the field the player just changed, else the first one there is.
    std::optional<std::pair<Side, Complaint>> shown;
    if (m_source) {
        if (const Complaint* c = complaintAt(*m_source))
            shown = {m_source->side, *c};
    }
    if (!shown) {
        for (const auto& [side, list] : {std::pair{Side::enemy, &complaintsOf(Side::enemy)},
                                         std::pair{Side::enemy, &m_arrivalComplaints},
                                         std::pair{Side::own, &complaintsOf(Side::own)}}) {
            if (!shown && !list->empty())
                shown = {side, list->front()};
        }
    }
    const QString text = shown ? sideTitle(shown->first) + QStringLiteral(". ") +
                                     QString::fromStdString(shown->second.text)
                               : QString();
    if (text != m_published) {
        m_published = text;
        emit complaintChanged(text);
    }
}

void CalcLogic::flightTime(Side side) {
    const FlightOutcome outcome = sideFlightTime(inputsOf(side));
    complaintsOf(side) = outcome.complaints;
    setTexts(controls(side).flightTime, outcome.texts);
    departureAndReturn(side);
}

void CalcLogic::departureAndReturn(Side side) {
    if (side == Side::enemy)
        m_arrivalComplaints = arrivalComplaints(textsOf(m_enemy.arrival));
    TimeFields f{textsOf(m_enemy.flightTime), textsOf(m_enemy.arrival),  textsOf(m_enemy.departure),
                 textsOf(m_enemy.returnTime), textsOf(m_own.flightTime), textsOf(m_own.arrival),
                 textsOf(m_own.departure),    textsOf(m_own.returnTime)};
    calcAllTimes(modeOf(side), f, m_clock());
    if (side == Side::enemy) {
        setTexts(m_enemy.departure, f.departure1);
        setTexts(m_enemy.returnTime, f.return1);
        setTexts(m_own.arrival, f.arrival2);
    }
    // Either side leaves the own side computed: the enemy's goes on to it from the own arrival
    // it has just copied.
    setTexts(m_own.departure, f.departure2);
    setTexts(m_own.returnTime, f.return2);
    refreshCountdowns();
}

void CalcLogic::flightInputChanged(Side side, Input input, int part) {
    handle(Field{side, input, part}, [&] { flightTime(side); });
}

void CalcLogic::computeFlightTime(Side side) {
    handle(std::nullopt, [&] { flightTime(side); });
}

void CalcLogic::coordinateChanged(Side side, Input input, int part) {
    if (m_writingLinkedField)
        return;
    handle(Field{side, input, part}, [&] {
        const SideControls& c = controls(side);
        const auto k = static_cast<std::size_t>(part);
        bool distanceWritten = false;
        {
            const QScopedValueRollback writing(m_writingLinkedField, true);
            const std::optional<std::int32_t> finish = tryStrToInt(textOf(c.finish[k]));
            const std::optional<std::int32_t> start = tryStrToInt(textOf(c.start[k]));
            if (finish && start) {
                // Wide, so that far-apart parts give their true difference instead of a
                // wrapped one.
                const QString distance =
                    QString::number(std::llabs(static_cast<long long>(*finish) - *start));
                distanceWritten = distance != c.distance[k]->text();
                c.distance[k]->setText(distance);
            }
        }
        // A distance left as it was computes nothing further, unless the edit made a coordinate
        // unusable or usable again: the side's times must follow that.
        if (!distanceWritten && sideComplaints(inputsOf(side)) != complaintsOf(side))
            flightTime(side);
    });
}

void CalcLogic::distanceChanged(Side side, int part) {
    handle(Field{side, Input::distance, part}, [&] {
        const SideControls& c = controls(side);
        const auto k = static_cast<std::size_t>(part);
        if (!m_writingLinkedField) {
            const QScopedValueRollback writing(m_writingLinkedField, true);
            const std::optional<std::int32_t> start = tryStrToInt(textOf(c.start[k]));
            const std::optional<std::int32_t> distance = tryStrToInt(textOf(c.distance[k]));
            if (start && distance) {
                c.finish[k]->setText(QString::number(static_cast<long long>(*start) + *distance));
            }
        }
        // Also while a start or finish handler writes this distance: that is how its edit gets
        // here.
        flightTime(side);
    });
}

void CalcLogic::enemyArrivalChanged(int part) {
    handle(Field{Side::enemy, Input::arrival, part}, [&] { departureAndReturn(Side::enemy); });
}

void CalcLogic::copyDistance() {
    handle(std::nullopt, [&] {
        // Each copy that changes a text runs the own distance handler on its own.
        for (std::size_t k = 0; k < 3; ++k)
            m_own.distance[k]->setText(m_enemy.distance[k]->text());
    });
}

void CalcLogic::refreshCountdowns() {
    // One clock reading for both labels, so that they never straddle a second.
    const LocalTime now = m_clock();
    m_enemy.countdown->setText(
        QString::fromStdString(countdownText(kArrivalTitle, textsOf(m_enemy.arrival), now)));
    m_own.countdown->setText(
        QString::fromStdString(countdownText(kDepartureTitle, textsOf(m_own.departure), now)));
}

void CalcLogic::computeRestored(Side side) {
    flightTime(side);
    showComplaints();
}

}  // namespace tavrel::calc
