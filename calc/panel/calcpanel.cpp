#include "calc/panel/calcpanel.h"

#include <QColor>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPushButton>
#include <QToolButton>
#include <array>
#include <string_view>
#include <utility>

#include "calc/panel/calcmemory.h"
#include "engine/catalogue.h"

namespace tavrel::calc {

namespace {

// Object names start with the side: "enemyDrive1", "ownStart3".
QString sideName(Side side, const char* role, int part = 0) {
    QString name =
        QString::fromLatin1(side == Side::enemy ? "enemy" : "own") + QString::fromLatin1(role);
    if (part > 0)
        name += QString::number(part);
    return name;
}

// Geometry, in pixels within the panel and within a side's group box.
constexpr int kPanelWidth = 745;
constexpr int kPanelHeight = 475;
constexpr int kBoxWidth = 350;
constexpr int kBoxHeight = 465;
constexpr int kBoxTop = 5;
constexpr int kEnemyLeft = 5;
constexpr int kArrowLeft = 360;
constexpr int kArrowWidth = 25;
constexpr int kOwnLeft = 390;
constexpr int kRowHeight = 21;
constexpr int kFieldLeft = 10;
constexpr int kFieldWidth = 190;
constexpr int kFieldHeight = 46;
constexpr int kOuterPartWidth = 40;
constexpr int kMiddlePartWidth = 80;  // the middle part carries the longest numbers
constexpr int kColonWidth = 10;
constexpr int kStartTop = 124;
constexpr int kDistanceTop = 172;
constexpr int kFinishTop = 220;
constexpr int kFlightTop = 272;
constexpr int kDepartureTop = 320;
constexpr int kArrivalTop = 368;
constexpr int kReturnTop = 416;
constexpr int kRightLeft = 210;
constexpr int kRightWidth = 130;
constexpr int kComplaintHeight = 50;  // three lines, above the own countdown

// The unit-type list. A mouse click re-runs the computation whether or not it changed a mark;
// while the click is being handled the mark it toggles is part of that click, not a change of
// its own, so that one click computes once.
class UnitTypeList : public QListWidget {
  public:
    using QListWidget::QListWidget;

    bool inMouseRelease() const { return m_inMouseRelease; }

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        m_inMouseRelease = true;
        QListWidget::mouseReleaseEvent(event);
        m_inMouseRelease = false;
    }

  private:
    bool m_inMouseRelease = false;
};

QLabel* label(QWidget* parent, const QString& text, QRect geometry) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(geometry);
    return l;
}

QLineEdit* edit(QWidget* parent, const QString& name, const QString& text, QRect geometry) {
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(name);
    e->setGeometry(geometry);
    return e;
}

// A titled three-part field "a : b : c" with the middle part twice as wide; its parts are named
// after the side and role, 1 to 3 from the left.
std::array<QLineEdit*, 3> tripleField(QWidget* parent, const QString& title, int top, Side side,
                                      const char* role, const char* defaultText,
                                      QGroupBox** boxOut = nullptr) {
    auto* box = new QGroupBox(title, parent);
    box->setGeometry(kFieldLeft, top, kFieldWidth, kFieldHeight);
    const int y = 18;
    int x = 8;
    std::array<QLineEdit*, 3> parts{};
    for (std::size_t i = 0; i < 3; ++i) {
        const int w = i == 1 ? kMiddlePartWidth : kOuterPartWidth;
        parts[i] = edit(box, sideName(side, role, static_cast<int>(i) + 1),
                        QString::fromLatin1(defaultText), {x, y, w, kRowHeight});
        x += w;
        if (i < 2) {
            auto* colon = label(box, QStringLiteral(":"), {x, y, kColonWidth, kRowHeight});
            colon->setAlignment(Qt::AlignCenter);
            x += kColonWidth;
        }
    }
    if (boxOut != nullptr)
        *boxOut = box;
    return parts;
}

// Filled by the system only: the background tells the player not to type there.
void makeReadOnly(const std::array<QLineEdit*, 3>& parts, QPalette::ColorRole face, bool bold) {
    for (QLineEdit* e : parts) {
        e->setReadOnly(true);
        QPalette p = e->palette();
        p.setColor(QPalette::Base, p.color(face));
        e->setPalette(p);
        if (bold) {
            QFont f = e->font();
            f.setBold(true);
            e->setFont(f);
        }
    }
}

}  // namespace

CalcPanel::CalcPanel(LocalClock clock, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("calculatorPanel"));
    setFixedSize(kPanelWidth, kPanelHeight);
    setFrameShape(QFrame::StyledPanel);

    auto* enemyBox = new QGroupBox(this);
    enemyBox->setGeometry(kEnemyLeft, kBoxTop, kBoxWidth, kBoxHeight);
    auto* ownBox = new QGroupBox(this);
    ownBox->setGeometry(kOwnLeft, kBoxTop, kBoxWidth, kBoxHeight);
    const SideControls enemy = buildSide(enemyBox, Side::enemy);
    const SideControls own = buildSide(ownBox, Side::own);
    const bool enemyRestored = memory::restore(Side::enemy, enemy);
    const bool ownRestored = memory::restore(Side::own, own);

    auto* copyButton = new QToolButton(this);
    copyButton->setObjectName(QStringLiteral("copyDistanceButton"));
    copyButton->setText(QStringLiteral("=>"));
    copyButton->setAutoRaise(true);
    copyButton->setGeometry(kArrowLeft, kBoxTop + kDistanceTop + 18, kArrowWidth, kRowHeight + 2);

    m_logic = new CalcLogic(std::move(clock), enemy, own, this);
    connect(m_logic, &CalcLogic::complaintChanged, this, &CalcPanel::complaintChanged);
    connect(m_logic, &CalcLogic::inputsChanged, this, [enemy, own] { memory::save(enemy, own); });

    // Wired only now, so that filling in the defaults and the saved inputs above raised no
    // change events.
    wire(Side::enemy, enemy);
    wire(Side::own, own);
    for (int k = 0; k < 3; ++k) {
        connect(enemy.arrival[static_cast<std::size_t>(k)], &QLineEdit::textChanged, m_logic,
                [logic = m_logic, k] { logic->enemyArrivalChanged(k); });
    }
    connect(copyButton, &QToolButton::clicked, m_logic,
            [logic = m_logic] { logic->copyDistance(); });

    // Times for the inputs that came back, so that they do not stand beside stale ones. A side
    // with no unit type ticked was never computed, and is left as on a fresh start.
    const auto anyTicked = [](const SideControls& c) {
        for (int i = 0; i < c.unitTypes->count(); ++i) {
            if (c.unitTypes->item(i)->checkState() == Qt::Checked)
                return true;
        }
        return false;
    };
    if (enemyRestored && anyTicked(enemy))
        m_logic->computeRestored(Side::enemy);
    if (ownRestored && anyTicked(own))
        m_logic->computeRestored(Side::own);
}

CalcPanel::~CalcPanel() = default;

void CalcPanel::refreshCountdowns() {
    m_logic->refreshCountdowns();
}

void CalcPanel::wire(Side side, const SideControls& c) {
    CalcLogic* logic = m_logic;
    for (int k = 0; k < 3; ++k) {
        const auto part = static_cast<std::size_t>(k);
        connect(c.driveLevel[part], &QLineEdit::textChanged, logic,
                [logic, side, k] { logic->flightInputChanged(side, Input::driveLevel, k); });
        connect(c.start[part], &QLineEdit::textChanged, logic,
                [logic, side, k] { logic->coordinateChanged(side, Input::start, k); });
        connect(c.finish[part], &QLineEdit::textChanged, logic,
                [logic, side, k] { logic->coordinateChanged(side, Input::finish, k); });
        connect(c.distance[part], &QLineEdit::textChanged, logic,
                [logic, side, k] { logic->distanceChanged(side, k); });
    }
    // Typed or picked alike: the edit text is what the computation reads.
    connect(c.speed, &QComboBox::editTextChanged, logic,
            [logic, side] { logic->flightInputChanged(side, Input::speed); });
    const auto flightInputChanged = [logic, side] {
        logic->flightInputChanged(side, Input::unitTypes);
    };
    // A click on an item re-runs the computation, also when it changes no mark: the own side's
    // departure catches up with a changed enemy return that way. Any other change of a check
    // mark (keyboard, code) re-runs it too: the time must follow the marks however they were set.
    auto* list = static_cast<UnitTypeList*>(c.unitTypes);
    connect(list, &QListWidget::itemClicked, logic, flightInputChanged);
    connect(list, &QListWidget::itemChanged, logic, [list, flightInputChanged] {
        if (!list->inMouseRelease())
            flightInputChanged();
    });
    // The button that would start the computation by hand; hidden, the player never needs it.
    auto* button = findChild<QPushButton*>(sideName(side, "ComputeButton"));
    connect(button, &QPushButton::clicked, logic,
            [logic, side] { logic->computeFlightTime(side); });
}

SideControls CalcPanel::buildSide(QGroupBox* box, Side side) {
    const bool enemy = side == Side::enemy;
    box->setObjectName(sideName(side, "Box"));
    box->setTitle(enemy ? QStringLiteral("Атака(Враг)") : QStringLiteral("Контратака(Я)"));
    SideControls c;

    // Drive levels and speed.
    const std::array<const char*, 3> driveCaptions{"БД:", "АД:", "ППД:"};
    const std::array<const char*, 3> driveDefaults{"12", "7", "8"};
    for (std::size_t k = 0; k < 3; ++k) {
        const int y = 22 + 25 * static_cast<int>(k);
        label(box, QString::fromUtf8(driveCaptions[k]), {kFieldLeft, y, 70, kRowHeight});
        c.driveLevel[k] =
            edit(box, sideName(side, "Drive", static_cast<int>(k) + 1),
                 QString::fromLatin1(driveDefaults[k]), {85, y, kOuterPartWidth + 10, kRowHeight});
    }
    label(box, QStringLiteral("Скорость:"), {kFieldLeft, 97, 70, kRowHeight + 2});
    c.speed = new QComboBox(box);
    c.speed->setObjectName(sideName(side, "Speed"));
    c.speed->setEditable(true);
    c.speed->setInsertPolicy(QComboBox::NoInsert);  // the list of choices stays as it is
    // The computation reads the box's text, so the text must be what the player typed: an inline
    // completion would turn a typed "1" into "100" and compute with that.
    c.speed->setCompleter(nullptr);
    for (int p = 100; p >= 10; p -= 10)
        c.speed->addItem(QString::number(p));
    c.speed->setGeometry(85, 97, 70, kRowHeight + 2);
    label(box, QStringLiteral("%"), {160, 97, 20, kRowHeight + 2});

    // Coordinates and distance.
    c.start = tripleField(box, QStringLiteral("Старт:"), kStartTop, side, "Start", "1");
    c.distance =
        tripleField(box, QStringLiteral("Расстояние:"), kDistanceTop, side, "Distance", "0");
    c.finish = tripleField(box, QStringLiteral("Финиш:"), kFinishTop, side, "Finish", "1");

    // Unit types of the fleet, none ticked.
    c.unitTypes = new UnitTypeList(box);
    c.unitTypes->setObjectName(sideName(side, "UnitTypes"));
    c.unitTypes->setGeometry(kRightLeft, 22, kRightWidth, kFinishTop + kFieldHeight - 22);
    for (int type = 1; type <= kNamedTypeCount; ++type) {
        const std::string_view name = unitName[static_cast<std::size_t>(type)];
        auto* item = new QListWidgetItem(
            QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())), c.unitTypes);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }

    // The button that would start the computation by hand; the player never needs it.
    auto* button = new QPushButton(QStringLiteral("Вычислить время полёта"), box);
    button->setObjectName(sideName(side, "ComputeButton"));
    button->setGeometry(kRightLeft, kReturnTop + 18, kRightWidth, kRowHeight + 4);
    button->hide();

    // Times.
    c.flightTime =
        tripleField(box, QStringLiteral("Время полёта:"), kFlightTop, side, "Flight", "0");
    c.departure =
        tripleField(box, QStringLiteral("Время вылета:"), kDepartureTop, side, "Departure", "0");
    c.arrival = tripleField(box, QStringLiteral("Время прилёта(к цели):"), kArrivalTop, side,
                            "Arrival", "0");
    QGroupBox* returnBox = nullptr;
    c.returnTime = tripleField(box, QStringLiteral("Время возврата:"), kReturnTop, side, "Return",
                               "0", &returnBox);
    makeReadOnly(c.flightTime, QPalette::Midlight, false);
    makeReadOnly(c.departure, enemy ? QPalette::Mid : QPalette::Window, !enemy);
    if (!enemy)
        makeReadOnly(c.arrival, QPalette::Mid, false);
    makeReadOnly(c.returnTime, QPalette::Mid, false);
    // The own return is still computed; only the enemy's return matters to the player.
    if (!enemy)
        returnBox->hide();

    // Countdown beside the time it counts down to.
    c.countdown = label(box, enemy ? QStringLiteral("До прилёта") : QStringLiteral("До вылёта"),
                        {kRightLeft + 5, (enemy ? kArrivalTop : kDepartureTop) + 10,
                         kRightWidth - 5, 2 * kRowHeight});
    c.countdown->setObjectName(sideName(side, "Countdown"));

    // What keeps the side's times from being computed, beside them.
    c.complaint =
        label(box, QString(), {kRightLeft, kFlightTop + 8, kRightWidth, kComplaintHeight});
    c.complaint->setObjectName(sideName(side, "Complaint"));
    c.complaint->setWordWrap(true);
    c.complaint->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette warning = c.complaint->palette();
    warning.setColor(QPalette::WindowText, QColor(0xb0, 0x00, 0x20));
    c.complaint->setPalette(warning);
    if (!enemy) {
        QFont f = c.countdown->font();
        f.setBold(true);
        c.countdown->setFont(f);
    }
    return c;
}

}  // namespace tavrel::calc
