#include "calc/panel/calcpanel.h"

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

namespace tavrel::calc {

namespace {

using Names = std::array<const char*, 3>;

// Object names of one side's controls.
struct SideNames {
    const char* box;
    const char* title;
    Names drive;
    const char* percent;
    Names start;
    Names distance;
    Names finish;
    const char* units;
    const char* button;
    Names flight;
    Names departure;
    Names arrival;
    Names ret;
    const char* countdown;
    const char* countdownCaption;
};

// clang-format off
constexpr std::array<SideNames, 2> kSides{{
    {"GroupBox1", "Атака(Враг)",    {"Edit1", "Edit2", "Edit3"},    "ComboBox1", {"Edit4", "Edit5", "Edit6"},       {"Edit10", "Edit11", "Edit12"},       {"Edit7", "Edit8", "Edit9"},       "CheckListBox1", "Button9",  {"Edit13", "Edit14", "Edit15"}, {"Edit22", "Edit23", "Edit24"}, {"Edit16", "Edit17", "Edit18"}, {"Edit19", "Edit20", "Edit21"}, "Label39", "До прилёта"},  // side 1
    {"GroupBox9", "Контратака(Я)", {"Edit25", "Edit26", "Edit27"}, "ComboBox2", {"Edit4_2", "Edit5_2", "Edit6_2"}, {"Edit10_2", "Edit11_2", "Edit12_2"}, {"Edit7_2", "Edit8_2", "Edit9_2"}, "CheckListBox2", "Button10", {"Edit37", "Edit38", "Edit39"}, {"Edit46", "Edit47", "Edit48"}, {"Edit40", "Edit41", "Edit42"}, {"Edit43", "Edit44", "Edit45"}, "Label40", "До вылёта"},   // side 2
}};
// clang-format on

using Handler = void (CalcLogic::*)();
using Handlers = std::array<Handler, 3>;

// Change handlers of one side's editable controls.
struct SideHandlers {
    Handlers drive;
    Handler percent;
    Handlers start;
    Handlers distance;
    Handlers finish;
    Handler units;
    Handler button;
};

// clang-format off
const std::array<SideHandlers, 2> kHandlers{{
    {{&CalcLogic::Edit1Change,   &CalcLogic::Edit2Change,   &CalcLogic::Edit3Change},   &CalcLogic::ComboBox1Change, {&CalcLogic::Edit4Change,   &CalcLogic::Edit5Change,   &CalcLogic::Edit6Change},   {&CalcLogic::Edit10Change,   &CalcLogic::Edit11Change,   &CalcLogic::Edit12Change},   {&CalcLogic::Edit7Change,   &CalcLogic::Edit8Change,   &CalcLogic::Edit9Change},   &CalcLogic::CheckListBox1Click, &CalcLogic::Button9Click},   // side 1
    {{&CalcLogic::Edit25Change,  &CalcLogic::Edit26Change,  &CalcLogic::Edit27Change},  &CalcLogic::ComboBox2Change, {&CalcLogic::Edit4_2Change, &CalcLogic::Edit5_2Change, &CalcLogic::Edit6_2Change}, {&CalcLogic::Edit10_2Change, &CalcLogic::Edit11_2Change, &CalcLogic::Edit12_2Change}, {&CalcLogic::Edit7_2Change, &CalcLogic::Edit8_2Change, &CalcLogic::Edit9_2Change}, &CalcLogic::CheckListBox2Click, &CalcLogic::Button10Click},  // side 2
}};
// clang-format on

constexpr Handlers kArrivalHandlers{&CalcLogic::Edit16Change, &CalcLogic::Edit17Change,
                                    &CalcLogic::Edit18Change};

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

// The unit-type list. A mouse click re-runs the computation whether or not it changed a mark;
// while the click is being handled the mark it toggles is part of that click, not a change of
// its own, so that one click computes once.
class CheckListBox : public QListWidget {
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

QLineEdit* edit(QWidget* parent, const char* name, const QString& text, QRect geometry) {
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setGeometry(geometry);
    return e;
}

// A titled three-part field "a : b : c" with the middle part twice as wide.
std::array<QLineEdit*, 3> tripleField(QWidget* parent, const QString& title, int top,
                                      const Names& names, const char* defaultText,
                                      QGroupBox** boxOut = nullptr) {
    auto* box = new QGroupBox(title, parent);
    box->setGeometry(kFieldLeft, top, kFieldWidth, kFieldHeight);
    const int y = 18;
    int x = 8;
    std::array<QLineEdit*, 3> parts{};
    for (std::size_t i = 0; i < 3; ++i) {
        const int w = i == 1 ? kMiddlePartWidth : kOuterPartWidth;
        parts[i] = edit(box, names[i], QString::fromLatin1(defaultText), {x, y, w, kRowHeight});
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

CalcPanel::CalcPanel(TechLevels& tech, ErrorHandler onError, LocalClock clock, QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("Panel1"));
    setFixedSize(kPanelWidth, kPanelHeight);
    setFrameShape(QFrame::StyledPanel);

    auto* enemyBox = new QGroupBox(this);
    enemyBox->setGeometry(kEnemyLeft, kBoxTop, kBoxWidth, kBoxHeight);
    auto* ownBox = new QGroupBox(this);
    ownBox->setGeometry(kOwnLeft, kBoxTop, kBoxWidth, kBoxHeight);
    SideControls enemy = buildSide(enemyBox, 1);
    SideControls own = buildSide(ownBox, 2);

    auto* arrow = new QToolButton(this);
    arrow->setObjectName(QStringLiteral("SpeedButton1"));
    arrow->setText(QStringLiteral("=>"));
    arrow->setAutoRaise(true);
    arrow->setGeometry(kArrowLeft, kBoxTop + kDistanceTop + 18, kArrowWidth, kRowHeight + 2);

    m_logic = new CalcLogic(tech, std::move(onError), std::move(clock), enemy, own, this);

    // Wired only now, so that filling in the defaults above raised no change events.
    for (int s = 1; s <= 2; ++s) {
        const SideControls& c = s == 1 ? enemy : own;
        const SideHandlers& h = kHandlers[static_cast<std::size_t>(s - 1)];
        for (std::size_t k = 0; k < 3; ++k) {
            connect(c.drive[k], &QLineEdit::textChanged, m_logic, h.drive[k]);
            connect(c.start[k], &QLineEdit::textChanged, m_logic, h.start[k]);
            connect(c.distance[k], &QLineEdit::textChanged, m_logic, h.distance[k]);
            connect(c.finish[k], &QLineEdit::textChanged, m_logic, h.finish[k]);
        }
        // Typed or picked alike: the edit text is what the computation reads.
        connect(c.percent, &QComboBox::editTextChanged, m_logic, h.percent);
        // A click on an item re-runs the computation, also when it changes no mark: the own
        // side's departure catches up with a changed enemy return that way. Any other change of
        // a check mark (keyboard, code) re-runs it too: the time must follow the marks however
        // they were set.
        auto* list = static_cast<CheckListBox*>(c.units);
        connect(list, &QListWidget::itemClicked, m_logic, h.units);
        connect(list, &QListWidget::itemChanged, m_logic, [logic = m_logic, list, run = h.units] {
            if (!list->inMouseRelease())
                (logic->*run)();
        });
        auto* button = findChild<QPushButton*>(
            QString::fromLatin1(kSides[static_cast<std::size_t>(s - 1)].button));
        connect(button, &QPushButton::clicked, m_logic, h.button);
    }
    for (std::size_t k = 0; k < 3; ++k) {
        connect(enemy.arrival[k], &QLineEdit::textChanged, m_logic, kArrivalHandlers[k]);
    }
    connect(arrow, &QToolButton::clicked, m_logic, &CalcLogic::SpeedButton1Click);
}

CalcPanel::~CalcPanel() = default;

void CalcPanel::Timer1Timer() {
    m_logic->Timer1Timer();
}

SideControls CalcPanel::buildSide(QGroupBox* box, int s) {
    const SideNames& n = kSides[static_cast<std::size_t>(s - 1)];
    box->setObjectName(QString::fromLatin1(n.box));
    box->setTitle(QString::fromUtf8(n.title));
    SideControls c;

    // Drive levels and percentage.
    const std::array<const char*, 3> driveCaptions{"БД:", "АД:", "ППД:"};
    const std::array<const char*, 3> driveDefaults{"12", "7", "8"};
    for (std::size_t k = 0; k < 3; ++k) {
        const int y = 22 + 25 * static_cast<int>(k);
        label(box, QString::fromUtf8(driveCaptions[k]), {kFieldLeft, y, 70, kRowHeight});
        c.drive[k] = edit(box, n.drive[k], QString::fromLatin1(driveDefaults[k]),
                          {85, y, kOuterPartWidth + 10, kRowHeight});
    }
    label(box, QStringLiteral("Скорость:"), {kFieldLeft, 97, 70, kRowHeight + 2});
    c.percent = new QComboBox(box);
    c.percent->setObjectName(QString::fromLatin1(n.percent));
    c.percent->setEditable(true);
    c.percent->setInsertPolicy(QComboBox::NoInsert);  // the list of choices stays as it is
    // The computation reads the box's text, so the text must be what the player typed: an inline
    // completion would turn a typed "1" into "100" and compute with that.
    c.percent->setCompleter(nullptr);
    for (int p = 100; p >= 10; p -= 10)
        c.percent->addItem(QString::number(p));
    c.percent->setGeometry(85, 97, 70, kRowHeight + 2);
    label(box, QStringLiteral("%"), {160, 97, 20, kRowHeight + 2});

    // Coordinates and distance.
    c.start = tripleField(box, QStringLiteral("Старт:"), kStartTop, n.start, "1");
    c.distance = tripleField(box, QStringLiteral("Расстояние:"), kDistanceTop, n.distance, "0");
    c.finish = tripleField(box, QStringLiteral("Финиш:"), kFinishTop, n.finish, "1");

    // Unit types of the fleet, none ticked.
    c.units = new CheckListBox(box);
    c.units->setObjectName(QString::fromLatin1(n.units));
    c.units->setGeometry(kRightLeft, 22, kRightWidth, kFinishTop + kFieldHeight - 22);
    for (int type = 1; type <= kNamedTypeCount; ++type) {
        const std::string_view name = unitName[static_cast<std::size_t>(type)];
        auto* item = new QListWidgetItem(
            QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())), c.units);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }

    // The button that would start the computation by hand; the player never needs it.
    auto* button = new QPushButton(QStringLiteral("Вычислить время полёта"), box);
    button->setObjectName(QString::fromLatin1(n.button));
    button->setGeometry(kRightLeft, kReturnTop + 18, kRightWidth, kRowHeight + 4);
    button->hide();

    // Times.
    c.flight = tripleField(box, QStringLiteral("Время полёта:"), kFlightTop, n.flight, "0");
    c.departure =
        tripleField(box, QStringLiteral("Время вылета:"), kDepartureTop, n.departure, "0");
    c.arrival =
        tripleField(box, QStringLiteral("Время прилёта(к цели):"), kArrivalTop, n.arrival, "0");
    QGroupBox* returnBox = nullptr;
    c.ret = tripleField(box, QStringLiteral("Время возврата:"), kReturnTop, n.ret, "0", &returnBox);
    makeReadOnly(c.flight, QPalette::Midlight, false);
    makeReadOnly(c.departure, s == 1 ? QPalette::Mid : QPalette::Window, s == 2);
    if (s == 2)
        makeReadOnly(c.arrival, QPalette::Mid, false);
    makeReadOnly(c.ret, QPalette::Mid, false);
    // The own return is still computed; only the enemy's return matters to the player.
    if (s == 2)
        returnBox->hide();

    // Countdown beside the time it counts down to.
    c.countdown = label(box, QString::fromUtf8(n.countdownCaption),
                        {kRightLeft + 5, (s == 1 ? kArrivalTop : kDepartureTop) + 10,
                         kRightWidth - 5, 2 * kRowHeight});
    c.countdown->setObjectName(QString::fromLatin1(n.countdown));
    if (s == 2) {
        QFont f = c.countdown->font();
        f.setBold(true);
        c.countdown->setFont(f);
    }
    return c;
}

}  // namespace tavrel::calc
