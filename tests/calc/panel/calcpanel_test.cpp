/*
 * Runs the calculator panel as a real widget and checks what it displays, stores and reports when
 * its fields are edited, clicked or typed into. Most tests are tables: a row lists steps, which
 * are applied to the panel through its named controls, then the expected control texts and the
 * exact sequence of status texts. Two further tests send single keys and compare the panel after
 * each one, including who holds the keyboard. Each row gets a newly built panel, emptied settings
 * and a clock fixed at 10:00, which only a step can move. The panel is rebuilt within a row to see
 * what it reads back from the settings.
 */
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest>
#include <memory>

#include "calc/panel/calcpanel.h"

using namespace Qt::StringLiterals;

using tavrel::calc::CalcPanel;
using tavrel::calc::LocalTime;

// One key pressed in a speed percentage box and what the side shows right after it.
struct KeyPress {
    // N counts the drop-down rows from 0. Any other text is typed character by character, so "50"
    // is two key presses with a single check after the second.
    QString key;     // a character typed, "select" (Ctrl+A), "backspace", "return", "pick N"
    QString text;    // the box's text afterwards
    QString flight;  // the flight-time fields afterwards, "hh,mm,ss"
    // The word "cleared" stands for the empty text sent when a complaint is taken back, because an
    // empty entry here already means that nothing was sent.
    QString status;  // the status-bar text this key brought, empty for none
};
using KeyPresses = QList<KeyPress>;
// The metatype lets one data column carry a whole typing sequence, so the keys of a row act on the
// same panel one after another.
Q_DECLARE_METATYPE(KeyPresses)

// One key typed into a field, and what the panel shows right after it.
struct Keystroke {
    QString key;        // as for KeyPress
    QString text;       // the field's text afterwards
    // This is the complaint standing after the key, whether or not the key caused it. The test
    // works out the status texts from the changes between one entry and the next.
    QString complaint;  // beside the side's times and as the field's tooltip; empty for none
    // Checked on top of the field itself, for the times and linked fields that the key should have
    // changed or left alone.
    QStringList shown;  // "name=value" expectations
};
using Keystrokes = QList<Keystroke>;
Q_DECLARE_METATYPE(Keystrokes)

// Drives the real panel through its widgets. A row's steps are applied in order, then every
// "name=value" expectation is compared and the texts the panel sent to the status bar must match
// exactly ("" when it took a complaint back).
//
// Steps: "enemyStart1=3" sets a text as code does (an edit's text, a combo box's edit text);
// "type enemyDistance2 -3" types key by key over the selected text; "tick enemyUnitTypes 0" flips a
// check mark from code; "space"/"mouse"/"text" + list + item toggle by keyboard, click the check
// box, click the item's text; "click copyDistanceButton"; "pick enemySpeed 5" picks a drop-down
// item; "clock 11:59:59.600" sets the local clock; "timer" is a tick of the window's timer;
// "sentinel" writes "?" into both sides' flight-time fields, so that "?" there afterwards means
// that side's flight time did not run; "recreate" builds the panel anew, as at the next start;
// "setting calculator/own/start=1,2,3" writes a saved value (a list where it has commas).
//
// Names in expectations: a control's object name, with ".faulty", ".tip", ".visible", ... for
// one of its aspects; "panel" for the panel itself; a settings key such as "calculator/own/speed"
// for its saved value, "(none)" when there is none.
class TestCalcPanel : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test calls these three by name: initTestCase() once at the start, init() and cleanup()
    // around each data row. Rows therefore do not inherit settings, statuses or clock from one
    // another.
    void initTestCase();
    void init();
    void cleanup();

    void controls_data();
    // The table tests differ only in their rows. The matching _data function fills them in, and
    // runRow() does the work for the row at hand.
    void controls() { runRow(); }
    void flightTime_data();
    void flightTime() { runRow(); }
    void failures_data();
    void failures() { runRow(); }
    void linkage_data();
    void linkage() { runRow(); }
    void unitList_data();
    void unitList() { runRow(); }
    void departureReturn_data();
    void departureReturn() { runRow(); }
    void countdown_data();
    void countdown() { runRow(); }
    void memory_data();
    void memory() { runRow(); }
    void typedPercentage_data();
    void typedPercentage();
    void typingKeepsTheKeyboard_data();
    void typingKeepsTheKeyboard();

  private:
    static void columns();
    void buildPanel();
    void runRow();
    void apply(const QString& step);
    void press(QWidget* field, const QString& key);
    QString valueOf(const QString& name) const;
    template <class W>
    W* widget(const QString& name) const;
    // Rows count from 0 while unit types count from 1, so row 0 is type 1 and row 10 is type 11.
    QListWidgetItem* item(const QString& list, const QString& row) const;

    // Collects the texts sent since init(), in order. A "recreate" step does not empty it, so a
    // row's expected statuses span both panels.
    QStringList m_statuses;
    // The panel's idea of the local time. It stands still until a "clock" step changes it, which
    // makes the countdown texts exact.
    LocalTime m_now;
    // Declared last, so it would be destroyed before the statuses and the clock that its callbacks
    // refer to.
    std::unique_ptr<CalcPanel> m_panel;
};

void TestCalcPanel::initTestCase() {
    // The saved inputs go to a settings file of the tests' own, emptied before every case.
    QStandardPaths::setTestModeEnabled(true);
    // QSettings built without arguments takes its location from the organization and application
    // names. The name must be set before init() first opens the settings.
    QCoreApplication::setOrganizationName(QStringLiteral("TavrelTest"));
}

// The settings are emptied before the panel is built, since a panel takes its starting values from
// them.
void TestCalcPanel::init() {
    QSettings().remove(QStringLiteral("calculator"));
    m_statuses.clear();
    // Ten o'clock exactly. Countdowns without a "clock" step are measured from here: an arrival at
    // 12:00:00 shows 02:00:00.
    m_now = {2026, 12, 20, 10, 0, 0, 0};
    buildPanel();
}

void TestCalcPanel::cleanup() {
    // The panel goes first, so that anything it might still store while closing is removed with
    // the rest.
    m_panel.reset();
    QSettings().remove(QStringLiteral("calculator"));
}

void TestCalcPanel::buildPanel() {
    // Without this line the assignment below would construct the new panel while the old one still
    // lived. A restart has to end one before the other begins reading the settings.
    m_panel.reset();
    // The clock is a callback that reads m_now at each call, so a "clock" step takes effect
    // without a rebuild.
    m_panel = std::make_unique<CalcPanel>([this] { return m_now; });
    // Connected only after construction, so a complaint raised while the constructor brings back
    // saved inputs is not recorded. Rows with "recreate" rely on this: a complaint may show again
    // without a second entry in the statuses.
    connect(m_panel.get(), &CalcPanel::complaintChanged, this,
            [this](const QString& text) { m_statuses << text; });
    // The visibility checks, keyboard focus and mouse clicks need a panel that is really on
    // screen, hence the wait for exposure.
    m_panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_panel.get()));
}

// The column names and types must match the QFETCH lines of runRow(), which reads them by name.
void TestCalcPanel::columns() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("statuses");
}

// All steps run before anything is compared, so the expectations describe the final state only.
// What happened on the way shows in the statuses alone, which are compared as a complete list.
void TestCalcPanel::runRow() {
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, statuses);
    for (const QString& step : steps)
        apply(step);
    for (const QString& e : expected) {
        // The first "=" separates name from value, so a value may contain more of them:
        // "copyDistanceButton==>" expects the button text "=>".
        const qsizetype eq = e.indexOf(u'=');
        QVERIFY2(eq > 0, qPrintable(e));
        const QString name = e.left(eq);
        // The name is put on both sides of the comparison so that a failure message says which
        // control differs.
        QCOMPARE(name + u'=' + valueOf(name), e);
    }
    QCOMPARE(m_statuses, statuses);
    // The panel marks the time during which it writes a linked field itself. After any row,
    // failing inputs included, that mark must be off again, or later edits would be taken for its
    // own.
    QVERIFY(!m_panel->writingLinkedField());
}

template <class W>
W* TestCalcPanel::widget(const QString& name) const {
    // Looks through the whole widget tree and needs both the object name and the type to match.
    W* w = m_panel->findChild<W*>(name);
    // A wrong name is a mistake in the table, not a test result, so it ends the program at once.
    // Callers can use the returned pointer without a check.
    if (w == nullptr)
        qFatal("no control %s", qPrintable(name));
    return w;
}

QListWidgetItem* TestCalcPanel::item(const QString& list, const QString& row) const {
    return widget<QListWidget>(list)->item(row.toInt());
}

// The first word selects the action, and a step with no known verb is read as "name=text".
// Arguments are split at blanks, so those of a verb step cannot contain any, while an assignment
// uses the unsplit step and can. A failed check in here leaves this function only: the row is
// already marked as failed, but runRow() still continues.
void TestCalcPanel::apply(const QString& step) {
    const QStringList words = step.split(u' ');
    const QString& verb = words[0];
    if (verb == u"sentinel") {
        // The flight fields are read-only to the player, but setText() writes them all the same. A
        // computation replaces the "?" with digits or dashes.
        for (const char* name : {"enemyFlight1", "enemyFlight2", "enemyFlight3", "ownFlight1",
                                 "ownFlight2", "ownFlight3"})
            widget<QLineEdit>(QString::fromLatin1(name))->setText(QStringLiteral("?"));
    } else if (verb == u"recreate") {
        buildPanel();
    } else if (verb == u"setting") {
        const qsizetype eq = words[1].indexOf(u'=');
        const QString value = words[1].mid(eq + 1);
        // A comma makes the stored value a list, the form in which coordinates and unit types are
        // kept; without one, plain text is stored. This lets a row plant a damaged value that the
        // panel would not write itself.
        QSettings().setValue(words[1].left(eq),
                             value.contains(u',') ? QVariant(value.split(u',')) : QVariant(value));
    } else if (verb == u"clock") {
        const QTime t = QTime::fromString(words[1], QStringLiteral("hh:mm:ss.zzz"));
        QVERIFY2(t.isValid(), qPrintable(step));
        // Only the time of day moves; the day stays as init() set it.
        m_now.hour = t.hour();
        m_now.minute = t.minute();
        m_now.second = t.second();
        m_now.millisecond = t.msec();
    } else if (verb == u"timer") {
        // The window connects its timer by name; go the same way.
        QVERIFY(QMetaObject::invokeMethod(m_panel.get(), "refreshCountdowns"));
    } else if (verb == u"click") {
        // Works on a hidden button too, which the compute buttons are.
        widget<QAbstractButton>(words[1])->click();
    } else if (verb == u"pick") {
        // Changes the choice without opening the list. The drop-down itself is exercised by
        // press().
        widget<QComboBox>(words[1])->setCurrentIndex(words[2].toInt());
    } else if (verb == u"type") {
        auto* e = widget<QLineEdit>(words[1]);
        e->setFocus();
        // Selecting everything makes the first typed character replace the old text. From there
        // the panel sees each intermediate text, such as the lone "-" of "-3".
        e->selectAll();
        QTest::keyClicks(e, words[2]);
    } else if (verb == u"tick") {
        QListWidgetItem* i = item(words[1], words[2]);
        // Flips the mark without any click or key, so only the change of the item can tell the
        // panel about it.
        i->setCheckState(i->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    } else if (verb == u"space") {
        auto* list = widget<QListWidget>(words[1]);
        list->setFocus();
        // The space key acts on the current row, so the row has to be chosen before the key is
        // sent.
        list->setCurrentRow(words[2].toInt());
        QTest::keyClick(list, Qt::Key_Space);
    } else if (verb == u"mouse" || verb == u"text") {
        auto* list = widget<QListWidget>(words[1]);
        // The item's rectangle is in viewport coordinates, which is why the click below goes to
        // the viewport and not to the list.
        const QRect r = list->visualItemRect(item(words[1], words[2]));
        // The check box sits at the item's left edge, its text well to the right of it.
        const QPoint at = verb == u"mouse" ? QPoint(r.left() + r.height() / 2, r.center().y())
                                           : QPoint(r.right() - 10, r.center().y());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    } else {
        const qsizetype eq = step.indexOf(u'=');
        QVERIFY2(eq > 0, qPrintable(step));
        const QString name = step.left(eq);
        const QString text = step.mid(eq + 1);
        // Combo boxes are tried first because their text is set in another way. Any other name has
        // to be a line edit, or widget() ends the run. Setting the edit text leaves the drop-down
        // choice alone, so a percentage that is not in the list can be given.
        if (auto* combo = m_panel->findChild<QComboBox*>(name)) {
            combo->setEditText(text);
        } else {
            widget<QLineEdit>(name)->setText(text);
        }
    }
}

// Turns a name from the tables into text, in three stages: a settings key is read from storage, a
// name with a dot gives one aspect of a control, and a bare name gives the control's own text. An
// unknown aspect is not refused; it falls through to the control's text.
QString TestCalcPanel::valueOf(const QString& name) const {
    if (name.startsWith(u"calculator/")) {
        const QSettings settings;
        // Tells a value that was not stored from one stored as empty text.
        if (!settings.contains(name))
            return QStringLiteral("(none)");
        const QVariant v = settings.value(name);
        // Lists are joined with commas to match the tables. A list of one entry can come back from
        // a settings file as plain text, and the other branch gives the same result for it.
        return v.typeId() == QMetaType::QStringList ? v.toStringList().join(u',') : v.toString();
    }
    const qsizetype dot = name.indexOf(u'.');
    // With no dot the index is -1, for which left() returns the whole name.
    const QString control = name.left(dot);
    const QString aspect = dot < 0 ? QString() : name.mid(dot + 1);
    // The panel needs its own case because findChild() looks only at descendants, not at the panel
    // itself.
    QWidget* w = control == u"panel" ? m_panel.get() : widget<QWidget>(control);
    const auto yesNo = [](bool b) { return b ? QStringLiteral("yes") : QStringLiteral("no"); };

    if (aspect == u"size")
        return QStringLiteral("%1x%2").arg(w->width()).arg(w->height());
    // True only when the control and all its parents are shown, so it depends on buildPanel()
    // having shown the panel.
    if (aspect == u"visible")
        return yesNo(w->isVisible());
    // A dynamic property. On a field that has not been given one it reads as false, so unmarked
    // fields answer "no".
    if (aspect == u"faulty")
        return yesNo(w->property("faulty").toBool());
    if (aspect == u"tip")
        return w->toolTip();
    if (aspect == u"readOnly")
        return yesNo(qobject_cast<QLineEdit*>(w)->isReadOnly());
    if (aspect == u"bold")
        return yesNo(w->font().bold());
    if (aspect == u"editable")
        return yesNo(qobject_cast<QComboBox*>(w)->isEditable());
    // For a combo box both aspects give its item texts. For a list, "items" gives the texts and
    // "checked" the row numbers, counted from 0, so no ticks give an empty string.
    if (aspect == u"items" || aspect == u"checked") {
        QStringList out;
        if (auto* combo = qobject_cast<QComboBox*>(w)) {
            for (int i = 0; i < combo->count(); ++i)
                out << combo->itemText(i);
        } else {
            auto* list = qobject_cast<QListWidget*>(w);
            for (int i = 0; i < list->count(); ++i) {
                if (aspect == u"items")
                    out << list->item(i)->text();
                if (aspect == u"checked" && list->item(i)->checkState() == Qt::Checked)
                    out << QString::number(i);
            }
        }
        return out.join(u',');
    }
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentText();
    if (auto* g = qobject_cast<QGroupBox*>(w))
        return g->title();
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->text();
    return w->objectName();
}

// Expectations for the three parts of a field: parts("enemyFlight", "00,02,50") expects
// enemyFlight1=00, enemyFlight2=02 and enemyFlight3=50.
QStringList parts(const char* field, const char* values) {
    // Decoded as UTF-8 because kNoTimes uses a dash outside Latin-1. The string must hold three
    // values separated by commas, since v[i] is read for each part.
    const QStringList v = QString::fromUtf8(values).split(u',');
    QStringList out;
    for (int i = 0; i < 3; ++i)
        out << QString::fromLatin1(field) + QString::number(i + 1) + u'=' + v[i];
    return out;
}
// In these short names 1 is the enemy side and 2 the own side. The own arrival has a helper like
// the computed times, because it is filled in from the enemy's return and not typed.
QStringList flight1(const char* v) {
    return parts("enemyFlight", v);
}
QStringList flight2(const char* v) {
    return parts("ownFlight", v);
}
QStringList departure1(const char* v) {
    return parts("enemyDeparture", v);
}
QStringList return1(const char* v) {
    return parts("enemyReturn", v);
}
QStringList arrival2(const char* v) {
    return parts("ownArrival", v);
}
QStringList departure2(const char* v) {
    return parts("ownDeparture", v);
}
QStringList return2(const char* v) {
    return parts("ownReturn", v);
}

// A field marked with its complaint, which also stands beside the side's times.
QStringList marked(const char* field, const char* side, const char* complaint) {
    // Checks the three places where one complaint shows: the mark, the tooltip and the label
    // beside the times. When a side has several faults, the label holds just one of them, so use
    // this for the field whose complaint stands there.
    const QString f = QString::fromLatin1(field);
    const QString c = QString::fromUtf8(complaint);
    return {f + u".faulty=yes"_s, f + u".tip="_s + c,
            QString::fromLatin1(side) + u"Complaint="_s + c};
}

// What the status bar is sent about a side.
QString enemySays(const char* complaint) {
    // The title in front tells the two sides apart in a status bar they share. The field's tooltip
    // and the label carry the same complaint without it.
    return u"Атака(Враг). "_s + QString::fromUtf8(complaint);
}
QString ownSays(const char* complaint) {
    return u"Контратака(Я). "_s + QString::fromUtf8(complaint);
}

// Split by parts() into one dash for each field. It means "cannot be worked out", as opposed to
// the 0,0,0 of a side that has not been computed yet.
const char* const kNoTimes = "—,—,—";
const char* const kTickAUnit = "Отметьте хотя бы один тип кораблей";
const char* const kSpeedRange = "Скорость: введите число от 1 до 100";

// Looks at a new panel with no steps applied: captions, default values, and which fields can be
// typed into. The empty status list also shows that building and showing the panel reports
// nothing.
void TestCalcPanel::controls_data() {
    columns();
    const QStringList none;
    QTest::newRow("panel") << none << QStringList{u"panel.size=745x475"_s,
                                                  u"enemyBox=Атака(Враг)"_s,
                                                  u"ownBox=Контратака(Я)"_s,
                                                  u"copyDistanceButton==>"_s,
                                                  u"enemyCountdown=До прилёта"_s,
                                                  u"ownCountdown=До вылёта"_s,
                                                  u"ownCountdown.bold=yes"_s}
                           << none;
    // Both speed boxes are editable, with ten preset values in falling order. The "pick" steps
    // count on this order: row 5 is 50.
    for (const char* combo : {"enemySpeed", "ownSpeed"}) {
        const QString c = QString::fromLatin1(combo);
        QTest::newRow(combo) << none
                             << QStringList{c + u"=100"_s, c + u".editable=yes"_s,
                                            c + u".items=100,90,80,70,60,50,40,30,20,10"_s}
                             << none;
    }
    // The order of the names fixes the type numbers used elsewhere, row 0 being type 1. The
    // trailing ".checked=" expects that nothing is ticked.
    for (const char* list : {"enemyUnitTypes", "ownUnitTypes"}) {
        const QString l = QString::fromLatin1(list);
        QTest::newRow(list) << none
                            << QStringList{l + u".items=Шатл,Транспорт,Истребитель,Штурмовик,"
                                               u"Корвет,Фрегат,Первопроходец,Коллектор,"
                                               u"Разведзонд,Бомбардир,Энергодрон,Разрушитель,"
                                               "Колосс,Галактион"_s,
                                           l + u".checked="_s}
                            << none;
    }
    // A fresh start complains about nothing, though no unit type is ticked yet.
    QTest::newRow("enemy defaults")
        << none
        << parts("enemyDrive", "12,7,8") + parts("enemyStart", "1,1,1") +
               parts("enemyDistance", "0,0,0") + parts("enemyFinish", "1,1,1") + flight1("0,0,0") +
               departure1("0,0,0") + parts("enemyArrival", "0,0,0") + return1("0,0,0") +
               QStringList{u"enemyComplaint="_s, u"enemyUnitTypes.faulty=no"_s,
                           u"enemyDrive1.faulty=no"_s, u"enemyDrive1.tip="_s}
        << none;
    // The own side starts from the same inputs as the enemy's, and its arrival is 0,0,0 until the
    // enemy's return time has been worked out.
    QTest::newRow("own defaults") << none
                                  << parts("ownDrive", "12,7,8") + parts("ownStart", "1,1,1") +
                                         parts("ownDistance", "0,0,0") +
                                         parts("ownFinish", "1,1,1") + flight2("0,0,0") +
                                         departure2("0,0,0") + arrival2("0,0,0") +
                                         return2("0,0,0") +
                                         QStringList{u"ownComplaint="_s, u"ownSpeed.faulty=no"_s}
                                  << none;
    QTest::newRow("typed or filled in")
        << none << QStringList{u"enemyDrive1.readOnly=no"_s,      u"ownStart1.readOnly=no"_s,
                               u"enemyDistance1.readOnly=no"_s,   u"enemyArrival1.readOnly=no"_s,
                               u"enemyFlight1.readOnly=yes"_s,    u"ownFlight3.readOnly=yes"_s,
                               u"enemyDeparture1.readOnly=yes"_s, u"ownDeparture3.readOnly=yes"_s,
                               u"ownDeparture3.bold=yes"_s,       u"enemyDeparture3.bold=no"_s,
                               u"ownArrival1.readOnly=yes"_s,     u"enemyReturn3.readOnly=yes"_s,
                               u"ownReturn3.readOnly=yes"_s}
        << none;
    // Hidden controls still exist and keep working: the compute button can be clicked by a step,
    // and the own return is filled in and compared although it is not displayed.
    QTest::newRow("hidden") << none
                            << QStringList{u"enemyComputeButton.visible=no"_s,
                                           u"ownComputeButton.visible=no"_s,
                                           u"enemyComputeButton=Вычислить время полёта"_s,
                                           u"ownReturn1.visible=no"_s,
                                           u"ownReturn3.visible=no"_s,
                                           u"enemyReturn1.visible=yes"_s,
                                           u"ownDeparture1.visible=yes"_s,
                                           u"copyDistanceButton.visible=yes"_s,
                                           u"enemyComplaint.visible=yes"_s,
                                           u"ownComplaint.visible=yes"_s}
                            << none;
}

// Defaults B 12, A 7, P 8: type 1 runs at 24000, type 8 at 4400, type 11 at 1.
void TestCalcPanel::flightTime_data() {
    columns();
    const QStringList none;
    // A fleet of nothing has no speed: no time is made up for it.
    QTest::newRow("nothing ticked shows no time")
        << QStringList{u"click enemyComputeButton"_s}
        << flight1(kNoTimes) + departure1(kNoTimes) + marked("enemyUnitTypes", "enemy", kTickAUnit)
        << QStringList{enemySays(kTickAUnit)};
    QTest::newRow("T 170 shuttle")
        << QStringList{u"tick enemyUnitTypes 0"_s} << flight1("00,02,50") << none;
    // Editing a distance part moves the finish: start 1 plus distance 3 gives 4.
    QTest::newRow("T 2286 part 3")
        << QStringList{u"tick enemyUnitTypes 0"_s, u"enemyDistance3=3"_s}
        << flight1("00,38,06") + QStringList{u"enemyFinish3=4"_s} << none;
    // Editing the start leaves the finish alone and rewrites the distance as their difference: 2
    // and 1 give 1.
    QTest::newRow("T 10114 from start edit")
        << QStringList{u"tick enemyUnitTypes 0"_s, u"enemyStart1=2"_s}
        << flight1("02,48,34") + QStringList{u"enemyDistance1=1"_s, u"enemyFinish1=1"_s} << none;
    // The percentage is set as text, and the next row reaches the same 50 through the drop-down
    // list. Both must give the same time.
    QTest::newRow("T 8643 typed percentage")
        << QStringList{u"tick enemyUnitTypes 0"_s, u"enemySpeed=50"_s, u"enemyDistance2=10"_s}
        << flight1("02,24,03") + QStringList{u"enemyFinish2=11"_s} << none;
    QTest::newRow("T 8643 picked percentage")
        << QStringList{u"tick enemyUnitTypes 0"_s, u"pick enemySpeed 5"_s, u"enemyDistance2=10"_s}
        << flight1("02,24,03") + QStringList{u"enemySpeed=50"_s} << none;
    // Hours are not carried into days: 2213604 seconds show as 614 hours, 53 minutes and 24
    // seconds.
    QTest::newRow("T 2213604 hours not folded")
        << QStringList{u"tick enemyUnitTypes 10"_s, u"enemyDistance1=2"_s}
        << flight1("614,53,24") + QStringList{u"enemyFinish1=3"_s} << none;
    // The slowest ticked type sets the pace: type 8 at 4400 gives 350 x sqrt(5000 / 4400) + 10 =
    // 383 seconds, where type 1 alone would take 170.
    QTest::newRow("slower of two types")
        << QStringList{u"tick enemyUnitTypes 0"_s, u"tick enemyUnitTypes 7"_s}
        << flight1("00,06,23") << none;
    // The enemy's fields must keep their initial 0,0,0, since an edit on the own side is no reason
    // to compute the other.
    QTest::newRow("own side computes the own side only")
        << QStringList{u"tick ownUnitTypes 0"_s, u"ownDistance1=1"_s}
        << flight2("02,48,34") + flight1("0,0,0") + QStringList{u"ownFinish1=2"_s} << none;
    // Below A = 5 type 1 falls back to its base drive: (0.1 x 12 + 1) x 5000 = 11000.
    QTest::newRow("own drive level")
        << QStringList{u"tick ownUnitTypes 0"_s, u"ownDrive2=4"_s} << flight2("00,04,06") << none;
}

// Inputs that cannot be used: no box, the field marked, no times until they are mended.
void TestCalcPanel::failures_data() {
    columns();
    // A complete, valid side flying 02:48:34. Each row that starts from it then spoils a single
    // input, so the complaint it expects is the only one standing.
    const QStringList shuttles{u"tick enemyUnitTypes 0"_s, u"enemyDistance1=1"_s};
    QTest::newRow("empty percentage")
        << shuttles + QStringList{u"enemySpeed="_s}
        << flight1(kNoTimes) + marked("enemySpeed", "enemy", "Скорость: введите целое число")
        << QStringList{enemySays("Скорость: введите целое число")};
    QTest::newRow("bad drive level")
        << shuttles + QStringList{u"enemyDrive2=7x"_s}
        << flight1(kNoTimes) + marked("enemyDrive2", "enemy", "АД: «7x» — не целое число")
        << QStringList{enemySays("АД: «7x» — не целое число")};
    // Zero would be a division by zero in the formula. The range check reports it as a fault of
    // the speed field before any time is worked out.
    QTest::newRow("zero percentage")
        << shuttles + QStringList{u"enemySpeed=0"_s}
        << flight1(kNoTimes) + marked("enemySpeed", "enemy", kSpeedRange)
        << QStringList{enemySays(kSpeedRange)};
    // Type 3 has a kind-1 drive: a level of -10 would stop it, -20 run it backwards.
    QTest::newRow("zero speed") << QStringList{u"tick enemyUnitTypes 2"_s, u"enemyDrive1=-10"_s}
                                << flight1(kNoTimes) + marked("enemyDrive1", "enemy",
                                                              "БД: уровень не может быть меньше 0")
                                << QStringList{enemySays("БД: уровень не может быть меньше 0")};
    // A negative level is refused as such, so -20 brings the same words as -10 although the two
    // would affect the speed differently.
    QTest::newRow("negative speed")
        << QStringList{u"tick enemyUnitTypes 2"_s, u"enemyDrive1=-20"_s}
        << flight1(kNoTimes) + marked("enemyDrive1", "enemy", "БД: уровень не может быть меньше 0")
        << QStringList{enemySays("БД: уровень не может быть меньше 0")};
    // The own side complains about its speed first, the field just changed, and computes alone.
    QTest::newRow("own empty percentage")
        << QStringList{u"sentinel"_s, u"ownSpeed="_s}
        << flight2(kNoTimes) + flight1("?,?,?") +
               marked("ownSpeed", "own", "Скорость: введите целое число") +
               QStringList{u"ownUnitTypes.faulty=yes"_s,
                           u"ownUnitTypes.tip="_s + QString::fromUtf8(kTickAUnit),
                           u"enemyComplaint="_s}
        << QStringList{ownSays("Скорость: введите целое число")};
    // What followed from the flight time shows as unknown too; the arrival still counts down.
    QTest::newRow("failure shows no departure")
        << QStringList{u"tick enemyUnitTypes 0"_s, u"enemyArrival1=12"_s, u"enemyDistance1=1"_s,
                       u"clock 10:00:05.000"_s, u"enemyDrive1="_s}
        << departure1(kNoTimes) + return1(kNoTimes) + arrival2(kNoTimes) + departure2(kNoTimes) +
               QStringList{u"enemyCountdown=До прилёта:\r\n01:59:55"_s,
                           u"ownCountdown=До вылёта:\r\n—"_s}
        << QStringList{enemySays("БД: введите целое число")};
    // The second edit restores everything that followed from the flight: midnight minus 02:48:34
    // gives 21:11:26. Taking the complaint back sends one empty text to the status bar.
    QTest::newRow("mended input brings the times back")
        << shuttles + QStringList{u"enemyDrive1="_s, u"enemyDrive1=12"_s}
        << flight1("02,48,34") + departure1("21,11,26") +
               QStringList{u"enemyDrive1.faulty=no"_s, u"enemyDrive1.tip="_s, u"enemyComplaint="_s}
        << QStringList{enemySays("БД: введите целое число"), u""_s};
}

// Covers how start, distance and finish drive one another. A start or finish edit sets the
// distance to their absolute difference, and a distance edit sets the finish to start plus
// distance. The sentinel shows which side's flight time was computed again.
void TestCalcPanel::linkage_data() {
    columns();
    const QStringList none;
    const QStringList shuttle{u"tick enemyUnitTypes 0"_s};
    QTest::newRow("start edit rewrites distance")
        << shuttle + QStringList{u"sentinel"_s, u"enemyStart1=3"_s}
        << flight1("03,58,19") + QStringList{u"enemyDistance1=2"_s, u"enemyFinish1=1"_s} << none;
    // The finish goes from 1 to 5 with the start at 3, so the distance is 2 before and after. With
    // the distance text unchanged nothing is recomputed and the "?" stays.
    QTest::newRow("finish edit with same distance runs nothing")
        << shuttle + QStringList{u"enemyStart1=3"_s, u"sentinel"_s, u"enemyFinish1=5"_s}
        << flight1("?,?,?") + QStringList{u"enemyDistance1=2"_s, u"enemyFinish1=5"_s} << none;
    // The lone minus sign comes first and is complained about until the digit follows.
    QTest::newRow("typed minus three")
        << shuttle + QStringList{u"type enemyDistance2 -3"_s}
        << flight1("01,05,13") + QStringList{u"enemyDistance2=-3"_s, u"enemyFinish2=-2"_s,
                                             u"enemyDistance2.faulty=no"_s}
        << QStringList{enemySays("Расстояние: «-» — не целое число"), u""_s};
    // The finish keeps the 6 that came from 1 + 5, because an empty part gives no number to add.
    QTest::newRow("emptied distance part")
        << shuttle + QStringList{u"enemyDistance3=5"_s, u"enemyDistance3="_s}
        << flight1(kNoTimes) + QStringList{u"enemyFinish3=6"_s, u"enemyDistance3="_s} +
               marked("enemyDistance3", "enemy", "Расстояние: введите целое число")
        << QStringList{enemySays("Расстояние: введите целое число")};
    // The distance stays, but the times must not: they would belong to a start that is gone.
    QTest::newRow("start not a number")
        << shuttle + QStringList{u"sentinel"_s, u"enemyStart3=x"_s}
        << flight1(kNoTimes) + QStringList{u"enemyDistance3=0"_s} +
               marked("enemyStart3", "enemy", "Старт: «x» — не целое число")
        << QStringList{enemySays("Старт: «x» — не целое число")};
    // With no usable start the finish cannot be derived and keeps its 1. The time is withheld as
    // well, although distance 2 alone would be enough to compute one.
    QTest::newRow("distance with bad start shows no time")
        << shuttle + QStringList{u"enemyStart1=a"_s, u"sentinel"_s, u"enemyDistance1=2"_s}
        << flight1(kNoTimes) + QStringList{u"enemyFinish1=1"_s} +
               marked("enemyStart1", "enemy", "Старт: «a» — не целое число")
        << QStringList{enemySays("Старт: «a» — не целое число")};
    // Start 4 and finish 1 give distance 3. The enemy's "?" shows that the own linkage does not
    // touch the other side.
    QTest::newRow("own start edit")
        << QStringList{u"tick ownUnitTypes 0"_s, u"sentinel"_s, u"ownStart2=4"_s}
        << flight2("01,05,13") + flight1("?,?,?") + QStringList{u"ownDistance2=3"_s} << none;
    // The complaint about the speed is sent once; the coordinate edits after it change nothing
    // about it.
    QTest::newRow("nested failure releases the lock")
        << QStringList{u"enemySpeed=0"_s, u"enemyStart1=3"_s, u"enemyStart2=4"_s}
        << QStringList{u"enemyDistance1=2"_s, u"enemyDistance2=3"_s}
        << QStringList{enemySays(kSpeedRange)};
    // Differences are taken wide; a distance beyond 32 bits is then refused.
    QTest::newRow("difference beyond 32 bits")
        << shuttle + QStringList{u"enemyStart1=-2147483648"_s, u"enemyFinish1=2147483647"_s}
        << flight1(kNoTimes) + QStringList{u"enemyDistance1=4294967295"_s} +
               marked("enemyDistance1", "enemy", "Расстояние: «4294967295» — слишком большое число")
        << QStringList{enemySays("Расстояние: «2147483649» — слишком большое число"),
                       enemySays("Расстояние: «4294967295» — слишком большое число")};
    // All three distance parts already agree, so the button has nothing to write and the own
    // flight is left alone.
    QTest::newRow("arrow when equal runs nothing")
        << QStringList{u"sentinel"_s, u"click copyDistanceButton"_s}
        << flight2("?,?,?") + QStringList{u"ownDistance1=0"_s} << none;
    // Copying goes through the same linkage as typing: the own distance becomes 1, and its finish
    // follows as 1 + 1 = 2.
    QTest::newRow("arrow copies and computes")
        << QStringList{u"tick enemyUnitTypes 0"_s, u"tick ownUnitTypes 0"_s, u"enemyDistance1=1"_s,
                       u"click copyDistanceButton"_s}
        << flight2("02,48,34") + QStringList{u"ownDistance1=1"_s, u"ownFinish1=2"_s} << none;
    // All three parts differ, and each copied one moves its finish. The bad own speed is
    // complained about once, when it is set, and not again for the parts copied afterwards.
    QTest::newRow("arrow recomputes once per changed part")
        << shuttle + QStringList{u"enemyDistance1=1"_s, u"enemyDistance2=2"_s,
                                 u"enemyDistance3=3"_s, u"ownSpeed=0"_s,
                                 u"click copyDistanceButton"_s}
        << parts("ownDistance", "1,2,3") + parts("ownFinish", "2,3,4") + flight2(kNoTimes)
        << QStringList{ownSays(kSpeedRange)};
    // Only the middle part is copied. The other parts and their finishes keep their defaults.
    QTest::newRow("arrow with one part different")
        << shuttle +
               QStringList{u"enemyDistance2=2"_s, u"ownSpeed=0"_s, u"click copyDistanceButton"_s}
        << parts("ownDistance", "0,2,0") + parts("ownFinish", "1,3,1")
        << QStringList{ownSays(kSpeedRange)};
}

void TestCalcPanel::unitList_data() {
    columns();
    const QStringList none;
    // The "?" written beforehand shows that the key press itself started the computation.
    QTest::newRow("space ticks") << QStringList{u"sentinel"_s, u"space enemyUnitTypes 0"_s}
                                 << flight1("00,02,50") + QStringList{u"enemyUnitTypes.checked=0"_s}
                                 << none;
    // Unticking the last type does not return the side to its first state: the times become
    // dashes, not 0,0,0, and a complaint appears.
    QTest::newRow("space again unticks")
        << QStringList{u"space enemyUnitTypes 0"_s, u"space enemyUnitTypes 0"_s}
        << flight1(kNoTimes) + QStringList{u"enemyUnitTypes.checked="_s} +
               marked("enemyUnitTypes", "enemy", kTickAUnit)
        << QStringList{enemySays(kTickAUnit)};
    // A mouse click on the box has to end with the mark set, not with a mark set and taken back
    // again.
    QTest::newRow("click on the check box")
        << QStringList{u"mouse enemyUnitTypes 0"_s}
        << flight1("00,02,50") + QStringList{u"enemyUnitTypes.checked=0"_s} << none;
    // A click re-runs the computation even when it changes no mark.
    QTest::newRow("click on the text changes no mark")
        << QStringList{u"sentinel"_s, u"text enemyUnitTypes 0"_s}
        << flight1(kNoTimes) + QStringList{u"enemyUnitTypes.checked="_s}
        << QStringList{enemySays(kTickAUnit)};
    // After a changed enemy arrival the own side is already up to date; the click keeps it so.
    QTest::newRow("own click follows the enemy's return")
        << QStringList{u"tick enemyUnitTypes 0"_s, u"enemyDistance1=1"_s, u"enemyArrival1=12"_s,
                       u"tick ownUnitTypes 0"_s,   u"enemyArrival1=13"_s, u"text ownUnitTypes 0"_s}
        << arrival2("15,48,34") + departure2("15,45,44") +
               QStringList{u"ownUnitTypes.checked=0"_s, u"ownCountdown=До вылёта:\r\n05:45:44"_s}
        << none;
    // One click that ticks a mark leaves the speed the only complaint, sent once.
    QTest::newRow("click on the check box runs once")
        << QStringList{u"enemySpeed=0"_s, u"mouse enemyUnitTypes 0"_s}
        << QStringList{u"enemyUnitTypes.checked=0"_s, u"enemyUnitTypes.faulty=no"_s}
        << QStringList{enemySays(kSpeedRange)};
    // A click on a list with nothing ticked asks for a tick: the list is what was touched.
    QTest::newRow("click on the text runs once")
        << QStringList{u"enemySpeed=0"_s, u"text enemyUnitTypes 0"_s}
        << QStringList{u"enemyUnitTypes.checked="_s,
                       u"enemyComplaint="_s + QString::fromUtf8(kSpeedRange)}
        << QStringList{enemySays(kSpeedRange), enemySays(kTickAUnit)};
    // Row 10 is type 11, which flies at speed 1: 350 x sqrt(5000 / 1) + 10 rounds to 24759
    // seconds, or 06:52:39.
    QTest::newRow("own list by keyboard")
        << QStringList{u"space ownUnitTypes 10"_s} << flight2("06,52,39") << none;
}

// Traces the chain of clock times. Enemy departure and return are the arrival minus and plus the
// enemy's flight, the enemy's return becomes the own arrival, and the own departure and return lie
// one own flight before and after that. Results wrap around midnight.
void TestCalcPanel::departureReturn_data() {
    columns();
    const QStringList none;
    const QStringList enemy{u"tick enemyUnitTypes 0"_s, u"enemyDistance1=1"_s,
                            u"enemyArrival1=12"_s};  // flight 02:48:34
    // 12:00:00 minus 02:48:34 is 9:11:26, and plus it is 14:48:34, which is also the own arrival.
    // Clock times are expected without leading zeros, unlike flight times.
    const QStringList enemyTimes =
        departure1("9,11,26") + return1("14,48,34") + arrival2("14,48,34");
    // An unusable arrival takes away the departure and what follows from the return on both sides.
    // The flight times do not depend on it and stay.
    const QStringList noEnemyTimes =
        departure1(kNoTimes) + return1(kNoTimes) + arrival2(kNoTimes) + departure2(kNoTimes);
    const QStringList own = enemy + QStringList{u"tick ownUnitTypes 0"_s};  // flight 00:02:50
    // The own flight time is still 0, so the own side leaves when it arrives.
    QTest::newRow("enemy") << enemy
                           << flight1("02,48,34") + enemyTimes + departure2("14,48,34") +
                                  return2("14,48,34") +
                                  QStringList{u"ownCountdown=До вылёта:\r\n04:48:34"_s}
                           << none;
    // 14:48:34 minus 00:02:50 is 14:45:44, and plus it is 14:51:24. At 10:00:00 the departure is
    // 04:45:44 away.
    QTest::newRow("own") << own
                         << flight2("00,02,50") + departure2("14,45,44") + return2("14,51,24") +
                                QStringList{u"ownCountdown=До вылёта:\r\n04:45:44"_s}
                         << none;
    // The flight texts are written straight into the fields with no type ticked, and the arrival
    // edit works from what stands there. One o'clock minus two hours wraps to 23:00 of the day
    // before.
    QTest::newRow("departure before midnight")
        << QStringList{u"enemyFlight1=02"_s, u"enemyFlight2=00"_s, u"enemyFlight3=00"_s,
                       u"enemyArrival1=1"_s}
        << departure1("23,0,0") + return1("3,0,0") + arrival2("3,0,0") << none;
    // A flight longer than a day wraps as well: 12 - 30 = -18 gives hour 6, and 12 + 30 = 42 gives
    // hour 18.
    QTest::newRow("thirty hours") << QStringList{u"enemyFlight1=30"_s, u"enemyArrival1=12"_s}
                                  << departure1("6,0,0") + return1("18,0,0") << none;
    // The slowest flight there is: energy drones only, the farthest distance, 1 %.
    QTest::newRow("huge flight exact to the second")
        << QStringList{u"tick enemyUnitTypes 10"_s, u"enemyDistance1=2147483647"_s,
                       u"enemySpeed=1"_s,           u"enemyArrival1=20"_s,
                       u"enemyArrival2=21"_s,       u"enemyArrival3=9"_s}
        << flight1("2014862778,55,09") + departure1("1,26,0") + return1("15,16,18") +
               arrival2("15,16,18")
        << none;
    // The flight time must survive, since the arrival hour is no part of it. Only the clock times
    // are blanked.
    QTest::newRow("hour 24 shows no times")
        << enemy + QStringList{u"enemyArrival1=24"_s}
        << noEnemyTimes + flight1("02,48,34") +
               marked("enemyArrival1", "enemy", "Время прилёта: часы — от 0 до 23")
        << QStringList{enemySays("Время прилёта: часы — от 0 до 23")};
    QTest::newRow("empty arrival shows no times")
        << enemy + QStringList{u"enemyArrival2="_s}
        << noEnemyTimes + marked("enemyArrival2", "enemy", "Время прилёта: введите целое число")
        << QStringList{enemySays("Время прилёта: введите целое число")};
    // Going back to the old hour must restore the whole chain and send a single empty text.
    QTest::newRow("mended arrival brings the times back")
        << enemy + QStringList{u"enemyArrival1=24"_s, u"enemyArrival1=12"_s}
        << enemyTimes + QStringList{u"enemyArrival1.faulty=no"_s, u"enemyComplaint="_s}
        << QStringList{enemySays("Время прилёта: часы — от 0 до 23"), u""_s};
    // The arrival moves by one hour, and so do the own arrival, departure, return and countdown,
    // without any edit on the own side.
    QTest::newRow("enemy arrival moves own departure")
        << own + QStringList{u"enemyArrival1=13"_s}
        << arrival2("15,48,34") + departure2("15,45,44") + return2("15,51,24") +
               QStringList{u"ownCountdown=До вылёта:\r\n05:45:44"_s}
        << none;
    // Shortening the enemy's flight to 00:02:50 brings it home at 12:02:50.
    QTest::newRow("enemy flight time moves own departure")
        << own + QStringList{u"enemyDistance1=0"_s}
        << flight1("00,02,50") + arrival2("12,2,50") + departure2("12,0,0") + return2("12,5,40") +
               QStringList{u"ownCountdown=До вылёта:\r\n02:00:00"_s}
        << none;
    // Own flight 02:48:34; an enemy flight of 02:48:34 from 15:23:04 brings the own arrival to
    // 18:11:38.
    QTest::newRow("own departure belongs to the own arrival on screen")
        << QStringList{u"tick ownUnitTypes 0"_s, u"ownDistance1=1"_s,   u"tick enemyUnitTypes 0"_s,
                       u"enemyDistance1=1"_s,    u"enemyArrival1=15"_s, u"enemyArrival2=23"_s,
                       u"enemyArrival3=4"_s}
        << flight2("02,48,34") + arrival2("18,11,38") + departure2("15,23,4") + return2("21,0,12") +
               QStringList{u"ownCountdown=До вылёта:\r\n05:23:04"_s}
        << none;
    // The own departure would come from an enemy return that cannot be worked out.
    QTest::newRow("invalid enemy arrival shows no own departure")
        << own + QStringList{u"clock 10:00:05.000"_s, u"enemyArrival1=24"_s}
        << arrival2(kNoTimes) + departure2(kNoTimes) + flight2("00,02,50") +
               QStringList{u"ownCountdown=До вылёта:\r\n—"_s, u"ownComplaint="_s}
        << QStringList{enemySays("Время прилёта: часы — от 0 до 23")};
}

// Countdowns are compared as whole captions, including the line break that appears once there is a
// time or a dash to show. The clock is set by steps, so no row waits for real time to pass.
void TestCalcPanel::countdown_data() {
    columns();
    const QStringList none;
    QTest::newRow("design captions until the first tick")
        << none << QStringList{u"enemyCountdown=До прилёта"_s, u"ownCountdown=До вылёта"_s} << none;
    // With 0.4 seconds left the display already reads zero instead of jumping to the next day. The
    // own side has no flight time, so its departure falls on the same moment.
    QTest::newRow("rounds up to the target")
        << QStringList{u"clock 11:59:59.600"_s, u"enemyArrival1=12"_s, u"timer"_s}
        << QStringList{u"enemyCountdown=До прилёта:\r\n00:00:00"_s,
                       u"ownCountdown=До вылёта:\r\n00:00:00"_s}
        << none;
    // 0.6 seconds after noon the target is noon of the next day, which leaves 23:59:59.4 and shows
    // 23:59:59.
    QTest::newRow("just passed counts to tomorrow")
        << QStringList{u"clock 12:00:00.600"_s, u"enemyArrival1=12"_s, u"timer"_s}
        << QStringList{u"enemyCountdown=До прилёта:\r\n23:59:59"_s,
                       u"ownCountdown=До вылёта:\r\n23:59:59"_s}
        << none;
    // The clock moves after the arrival was typed, so only the timer tick can bring in the new
    // remainder of nine seconds.
    QTest::newRow("ticks follow the clock")
        << QStringList{u"enemyArrival1=12"_s, u"clock 11:59:51.000"_s, u"timer"_s}
        << QStringList{u"enemyCountdown=До прилёта:\r\n00:00:09"_s} << none;
    // While the player retypes an arrival, the countdowns it feeds show no time.
    QTest::newRow("invalid arrival shows no countdown")
        << QStringList{u"enemyArrival1=12"_s, u"clock 10:00:05.000"_s, u"enemyArrival2=x"_s,
                       u"timer"_s}
        << QStringList{u"enemyCountdown=До прилёта:\r\n—"_s, u"ownCountdown=До вылёта:\r\n—"_s}
        << QStringList{enemySays("Время прилёта: «x» — не целое число")};
    // The arrival was valid first, so the row also checks that the earlier countdown does not stay
    // on display.
    QTest::newRow("hour 24 shows no countdown")
        << QStringList{u"enemyArrival1=12"_s, u"clock 10:00:05.000"_s, u"enemyArrival1=24"_s,
                       u"timer"_s}
        << QStringList{u"enemyCountdown=До прилёта:\r\n—"_s}
        << QStringList{enemySays("Время прилёта: часы — от 0 до 23")};
    // Own arrival 0:0:0 minus 00:02:50 wraps to 23:57:10, which is 13:57:10 after ten o'clock. No
    // timer tick is needed: the edit itself refreshes the countdown.
    QTest::newRow("own departure")
        << QStringList{u"tick ownUnitTypes 0"_s}
        << departure2("23,57,10") + QStringList{u"ownCountdown=До вылёта:\r\n13:57:10"_s} << none;
}

// What the player typed comes back at the next start, and the times with it.
void TestCalcPanel::memory_data() {
    columns();
    const QStringList none;
    // Restarting an untouched panel must not turn its defaults into saved values, hence "(none)"
    // for the speed, and must not count as a first computation either.
    QTest::newRow("fresh home") << QStringList{u"recreate"_s}
                                << parts("enemyDrive", "12,7,8") + parts("ownStart", "1,1,1") +
                                       flight1("0,0,0") + flight2("0,0,0") +
                                       QStringList{u"enemyCountdown=До прилёта"_s,
                                                   u"ownCountdown=До вылёта"_s,
                                                   u"enemyComplaint="_s,
                                                   u"ownComplaint="_s,
                                                   u"enemyUnitTypes.faulty=no"_s,
                                                   u"calculator/enemy/speed=(none)"_s}
                                << none;
    // Levels 14/12/10: frigates at 40000, collectors at 4800; 0:127:2 at 70 % is 27741 s.
    QTest::newRow("own levels, coordinates, speed and fleet")
        << QStringList{u"ownDrive1=14"_s, u"ownDrive2=12"_s,        u"ownDrive3=10"_s,
                       u"ownStart1=3"_s,  u"ownStart2=118"_s,       u"ownStart3=7"_s,
                       u"ownFinish1=3"_s, u"ownFinish2=245"_s,      u"ownFinish3=9"_s,
                       u"ownSpeed=70"_s,  u"tick ownUnitTypes 5"_s, u"tick ownUnitTypes 7"_s,
                       u"recreate"_s}
        << parts("ownDrive", "14,12,10") + parts("ownStart", "3,118,7") +
               parts("ownDistance", "0,127,2") + parts("ownFinish", "3,245,9") +
               flight2("07,42,21") + departure2("16,17,39") +
               QStringList{u"ownSpeed=70"_s,
                           u"ownUnitTypes.checked=5,7"_s,
                           u"ownComplaint="_s,
                           u"calculator/own/driveLevels=14,12,10"_s,
                           u"calculator/own/speed=70"_s,
                           u"calculator/own/start=3,118,7"_s,
                           u"calculator/own/distance=0,127,2"_s,
                           u"calculator/own/finish=3,245,9"_s,
                           u"calculator/own/unitTypes=6,8"_s,
                           u"calculator/own/arrival=(none)"_s}
        << QStringList{ownSays(kTickAUnit), u""_s};
    // The times and the countdown are back without an edit or a timer tick after the restart. The
    // saved fleet is "1" because unit types are stored by number and not by row.
    QTest::newRow("enemy arrival and fleet")
        << QStringList{u"tick enemyUnitTypes 0"_s, u"enemyDistance1=1"_s, u"enemyArrival1=12"_s,
                       u"recreate"_s}
        << flight1("02,48,34") + departure1("9,11,26") + return1("14,48,34") +
               arrival2("14,48,34") + departure2("14,48,34") +
               QStringList{u"enemyArrival1=12"_s, u"enemyCountdown=До прилёта:\r\n02:00:00"_s,
                           u"calculator/enemy/arrival=12,0,0"_s, u"calculator/enemy/unitTypes=1"_s}
        << none;
    // A side with nothing ticked was never computed: it comes back as it was, quietly.
    QTest::newRow("typed distance without a fleet")
        << QStringList{u"enemyStart2=5"_s, u"enemyDistance2=-3"_s, u"recreate"_s}
        << parts("enemyStart", "1,5,1") + parts("enemyDistance", "0,-3,0") +
               parts("enemyFinish", "1,2,1") + flight1("0,0,0") +
               QStringList{u"enemyComplaint="_s, u"enemyUnitTypes.faulty=no"_s}
        << QStringList{enemySays(kTickAUnit)};
    // The empty text itself is saved and comes back with its complaint, instead of giving way to
    // the default 12. The status list has one entry because the recorder connects only after the
    // new panel is built.
    QTest::newRow("field left empty")
        << QStringList{u"tick enemyUnitTypes 0"_s, u"enemyDrive1="_s, u"recreate"_s}
        << flight1(kNoTimes) + marked("enemyDrive1", "enemy", "БД: введите целое число") +
               QStringList{u"enemyDrive1="_s}
        << QStringList{enemySays("БД: введите целое число")};
    // Commas are what the settings file separates a list with.
    QTest::newRow("texts with commas come back as typed")
        << QStringList{u"tick enemyUnitTypes 0"_s, u"enemySpeed=7,5"_s, u"enemyStart1=1,5"_s,
                       u"recreate"_s}
        << QStringList{u"enemySpeed=7,5"_s, u"enemyStart1=1,5"_s, u"enemyStart2=1"_s,
                       u"enemySpeed.tip=Скорость: «7,5» — не целое число"_s}
        << QStringList{enemySays("Скорость: «7,5» — не целое число"),
                       enemySays("Старт: «1,5» — не целое число")};
    // A start that is not a list of three parts falls back to the defaults, and a type number that
    // does not exist or is not a number ticks nothing. Neither brings a complaint.
    QTest::newRow("damaged values are left out")
        << QStringList{u"setting calculator/own/start=x"_s,
                       u"setting calculator/own/unitTypes=99,abc"_s, u"recreate"_s}
        << parts("ownStart", "1,1,1") + flight2("0,0,0") +
               QStringList{u"ownUnitTypes.checked="_s, u"ownComplaint="_s}
        << none;
}

// Keys go to the field the way the player's keyboard sends them; a pick goes through the open
// drop-down list of a box with the mouse.
void TestCalcPanel::press(QWidget* field, const QString& key) {
    // These words are commands, not text. They have to be recognised before the last branch, which
    // types whatever it is given.
    if (key == u"select") {
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    } else if (key == u"backspace") {
        QTest::keyClick(field, Qt::Key_Backspace);
    } else if (key == u"return") {
        QTest::keyClick(field, Qt::Key_Return);
    } else if (key.startsWith(u"pick ")) {
        auto* combo = qobject_cast<QComboBox*>(field);
        // Picking makes sense for a combo box only; a row that tries it on a line edit fails here.
        QVERIFY(combo != nullptr);
        combo->showPopup();
        QAbstractItemView* list = combo->view();
        // The popup is a window of its own, and a click sent before it is exposed could miss the
        // item.
        QVERIFY(QTest::qWaitForWindowExposed(list->window()));
        const QRect r = list->visualRect(combo->model()->index(key.mid(5).toInt(), 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
        // Waits for the popup to close, so that the next key reaches the box and not the list.
        QTRY_VERIFY(!list->isVisible());
    } else {
        QTest::keyClicks(field, key);
    }
}

// Shuttles only and distance 0:1:0, so that every percentage gives its own flight time.
void TestCalcPanel::typedPercentage_data() {
    QTest::addColumn<int>("side");
    QTest::addColumn<KeyPresses>("presses");
    const QString notInteger7x = u"Скорость: «7x» — не целое число"_s;
    // The time must follow each intermediate text: on the way from 100 to 10 the box holds 1 for a
    // moment, and the flight then takes 104:55:16.
    const KeyPresses ten{{u"select"_s, u"100"_s, u"01,03,07"_s, u""_s},
                         {u"1"_s, u"1"_s, u"104,55,16"_s, u""_s},
                         {u"0"_s, u"10"_s, u"10,29,41"_s, u""_s}};
    // The text 5 also begins the item 50. A box that completed it would show 02:06:04, the time
    // for 50 %, instead of 20:59:11.
    const KeyPresses five{{u"select"_s, u"100"_s, u"01,03,07"_s, u""_s},
                          {u"5"_s, u"5"_s, u"20,59,11"_s, u""_s}};
    // The letter sends its complaint once. Removing it brings the earlier time back and sends the
    // empty text, written here as "cleared".
    const KeyPresses sevenX{{u"select"_s, u"100"_s, u"01,03,07"_s, u""_s},
                            {u"7"_s, u"7"_s, u"14,59,28"_s, u""_s},
                            {u"x"_s, u"7x"_s, u"—,—,—"_s, notInteger7x},
                            {u"backspace"_s, u"7"_s, u"14,59,28"_s, u"cleared"_s}};
    // 35 is not among the preset values, so it shows that the time comes from the typed text. 1000
    // x sqrt(2795000 / 24000) + 10 rounds to 10802 seconds, or 03:00:02.
    const KeyPresses thirtyFive{{u"select"_s, u"100"_s, u"01,03,07"_s, u""_s},
                                {u"3"_s, u"3"_s, u"34,58,32"_s, u""_s},
                                {u"5"_s, u"35"_s, u"03,00,02"_s, u""_s}};
    // After a real pick the box must still take typed text, without the picked item pushing
    // through again.
    const KeyPresses pickThenType{{u"pick 5"_s, u"50"_s, u"02,06,04"_s, u""_s},
                                  {u"select"_s, u"50"_s, u"02,06,04"_s, u""_s},
                                  {u"5"_s, u"5"_s, u"20,59,11"_s, u""_s}};
    // Nothing is selected first, so the keys work at the end of the text: 100 becomes 10, then 100
    // again, then 10 and 1.
    const KeyPresses appendAndDelete{{u"backspace"_s, u"10"_s, u"10,29,41"_s, u""_s},
                                     {u"0"_s, u"100"_s, u"01,03,07"_s, u""_s},
                                     {u"backspace"_s, u"10"_s, u"10,29,41"_s, u""_s},
                                     {u"backspace"_s, u"1"_s, u"104,55,16"_s, u""_s}};
    // Enter neither completes nor picks the item the text begins.
    const KeyPresses fiveEnter{{u"select"_s, u"100"_s, u"01,03,07"_s, u""_s},
                               {u"5"_s, u"5"_s, u"20,59,11"_s, u""_s},
                               {u"return"_s, u"5"_s, u"20,59,11"_s, u""_s},
                               {u"0"_s, u"50"_s, u"02,06,04"_s, u""_s},
                               {u"return"_s, u"50"_s, u"02,06,04"_s, u""_s}};
    // Both sides run the same sequences with the same times, since their defaults are equal and
    // the test gives them the same fleet and distance.
    for (int side : {1, 2}) {
        const QByteArray s = side == 1 ? "enemy " : "own ";
        QTest::newRow(QByteArray(s + "10")) << side << ten;
        QTest::newRow(QByteArray(s + "5")) << side << five;
        QTest::newRow(QByteArray(s + "7x")) << side << sevenX;
        QTest::newRow(QByteArray(s + "35")) << side << thirtyFive;
        QTest::newRow(QByteArray(s + "pick 50 then 5")) << side << pickThenType;
        QTest::newRow(QByteArray(s + "backspace and 0")) << side << appendAndDelete;
        QTest::newRow(QByteArray(s + "5 and Enter")) << side << fiveEnter;
    }
}

void TestCalcPanel::typedPercentage() {
    QFETCH(int, side);
    QFETCH(KeyPresses, presses);
    const bool enemy = side == 1;
    // Ticking comes before the distance edit. The other way round, the edit would complain about
    // an empty fleet and put an entry in the statuses.
    apply(enemy ? u"tick enemyUnitTypes 0"_s : u"tick ownUnitTypes 0"_s);
    apply(enemy ? u"enemyDistance2=1"_s : u"ownDistance2=1"_s);
    auto* combo = widget<QComboBox>(enemy ? u"enemySpeed"_s : u"ownSpeed"_s);
    const QStringList flightNames =
        enemy ? QStringList{u"enemyFlight1"_s, u"enemyFlight2"_s, u"enemyFlight3"_s}
              : QStringList{u"ownFlight1"_s, u"ownFlight2"_s, u"ownFlight3"_s};
    const QString title = enemy ? u"Атака(Враг). "_s : u"Контратака(Я). "_s;
    combo->setFocus();
    QStringList statuses;
    for (const KeyPress& p : presses) {
        // Comparing after each key, and not once at the end, catches a text that is wrong only for
        // a moment.
        press(combo, p.key);
        if (p.status == u"cleared")
            statuses << QString();
        else if (!p.status.isEmpty())
            statuses << title + p.status;
        const QString shown = valueOf(flightNames[0]) + u',' + valueOf(flightNames[1]) + u',' +
                              valueOf(flightNames[2]);
        // The key is repeated on both sides of the comparison so that a failure says which press
        // went wrong.
        QCOMPARE(p.key + QStringLiteral(" -> ") + combo->currentText() + u' ' + shown,
                 p.key + QStringLiteral(" -> ") + p.text + u' ' + p.flight);
        // The complete list is compared each time, so a complaint sent twice shows at the very key
        // that repeated it.
        QCOMPARE(m_statuses, statuses);
    }
    QVERIFY(!m_panel->writingLinkedField());
}

// Keys that a modal box would answer by taking the focus, and so the keys after them. Both
// sides fly shuttles one galaxy far (02:48:34), the enemy arriving at 12:00:00.
void TestCalcPanel::typingKeepsTheKeyboard_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<Keystrokes>("keys");
    // The state with all inputs valid. Both flights take 02:48:34, so the own departure, 14:48:34
    // minus the flight, falls on the enemy's arrival at 12:00:00.
    const QStringList flightBack =
        flight1("02,48,34") + departure1("9,11,26") + arrival2("14,48,34") + departure2("12,0,0");
    // A bad enemy input reaches the own side too: its arrival and departure depend on the enemy's
    // return. The own flight does not, so it is left out here.
    const QStringList noEnemyTimes =
        flight1(kNoTimes) + departure1(kNoTimes) + arrival2(kNoTimes) + departure2(kNoTimes);
    QTest::newRow("emptied drive level")
        << u"enemyDrive2"_s
        << Keystrokes{{u"select"_s, u"7"_s, u""_s, flightBack},
                      {u"backspace"_s, u""_s, u"АД: введите целое число"_s, noEnemyTimes},
                      {u"7"_s, u"7"_s, u""_s, flightBack}};
    QTest::newRow("letter after a drive level")
        << u"enemyDrive1"_s
        << Keystrokes{{u"x"_s, u"12x"_s, u"БД: «12x» — не целое число"_s, noEnemyTimes},
                      {u"backspace"_s, u"12"_s, u""_s, flightBack}};
    // "-5" and "-50" bring the same complaint, so the status bar hears of the range once. The
    // final "50" replaces the selection, and 14:48:34 minus 05:36:57 gives the departure at
    // 9:11:37.
    QTest::newRow("minus fifty in the own speed")
        << u"ownSpeed"_s
        << Keystrokes{{u"select"_s, u"100"_s, u""_s, flight2("02,48,34")},
                      {u"-"_s, u"-"_s, u"Скорость: «-» — не целое число"_s,
                       flight2(kNoTimes) + departure2(kNoTimes)},
                      {u"5"_s, u"-5"_s, QString::fromUtf8(kSpeedRange), flight2(kNoTimes)},
                      {u"0"_s, u"-50"_s, QString::fromUtf8(kSpeedRange), flight2(kNoTimes)},
                      {u"select"_s, u"-50"_s, QString::fromUtf8(kSpeedRange), flight2(kNoTimes)},
                      {u"50"_s, u"50"_s, u""_s, flight2("05,36,57") + departure2("9,11,37")}};
    // The last entry types three characters and is checked after the third. The complaint is taken
    // back at the first, because 1 is already a valid percentage.
    QTest::newRow("emptied speed")
        << u"enemySpeed"_s
        << Keystrokes{{u"select"_s, u"100"_s, u""_s, flightBack},
                      {u"backspace"_s, u""_s, u"Скорость: введите целое число"_s, noEnemyTimes},
                      {u"100"_s, u"100"_s, u""_s, flightBack}};
    // No times stay on screen beside a start that is gone.
    QTest::newRow("emptied start part")
        << u"enemyStart1"_s
        << Keystrokes{{u"select"_s, u"1"_s, u""_s, flightBack},
                      {u"backspace"_s, u""_s, u"Старт: введите целое число"_s,
                       noEnemyTimes + QStringList{u"enemyDistance1=1"_s}},
                      {u"1"_s, u"1"_s, u""_s, flightBack}};
    // Two different complaints follow each other here, so each is sent. The final 0 brings back
    // the finish 2,1,1, which is start 1,1,1 plus distance 1,0,0.
    QTest::newRow("letter in an own distance part")
        << u"ownDistance2"_s
        << Keystrokes{
               {u"select"_s, u"0"_s, u""_s, flight2("02,48,34")},
               {u"x"_s, u"x"_s, u"Расстояние: «x» — не целое число"_s, flight2(kNoTimes)},
               {u"backspace"_s, u""_s, u"Расстояние: введите целое число"_s, flight2(kNoTimes)},
               {u"0"_s, u"0"_s, u""_s, flight2("02,48,34") + parts("ownFinish", "2,1,1")}};
    // Typing 25 passes through the valid hour 2, for which 2:00:00 minus 02:48:34 wraps to
    // 23:11:26. The 5 then makes the hour invalid and blanks the clock times, while the flight
    // stays.
    QTest::newRow("arrival hour beyond the day")
        << u"enemyArrival1"_s
        << Keystrokes{{u"select"_s, u"12"_s, u""_s, flightBack},
                      {u"2"_s, u"2"_s, u""_s, departure1("23,11,26") + arrival2("4,48,34")},
                      {u"5"_s, u"25"_s, u"Время прилёта: часы — от 0 до 23"_s,
                       flight1("02,48,34") + departure1(kNoTimes) + return1(kNoTimes) +
                           arrival2(kNoTimes) + departure2(kNoTimes)},
                      {u"backspace"_s, u"2"_s, u""_s, departure1("23,11,26")}};
    // The lone minus and the finished -1 are different faults, first not a number and then below
    // zero, and each has its own wording.
    QTest::newRow("negative drive level")
        << u"ownDrive3"_s
        << Keystrokes{
               {u"select"_s, u"8"_s, u""_s, flight2("02,48,34")},
               {u"-"_s, u"-"_s, u"ППД: «-» — не целое число"_s, flight2(kNoTimes)},
               {u"1"_s, u"-1"_s, u"ППД: уровень не может быть меньше 0"_s, flight2(kNoTimes)},
               {u"select"_s, u"-1"_s, u"ППД: уровень не может быть меньше 0"_s, flight2(kNoTimes)},
               {u"8"_s, u"8"_s, u""_s, flight2("02,48,34")}};
}

void TestCalcPanel::typingKeepsTheKeyboard() {
    QFETCH(QString, field);
    QFETCH(Keystrokes, keys);
    // The ticks come first because an edit on a side with nothing ticked would complain.
    for (const char* step : {"tick enemyUnitTypes 0", "tick ownUnitTypes 0", "enemyDistance1=1",
                             "ownDistance1=1", "enemyArrival1=12"})
        apply(QString::fromLatin1(step));
    // The setup must not have sent anything, since the list built below starts out empty.
    QCOMPARE(m_statuses, QStringList());

    QWidget* target = widget<QWidget>(field);
    const bool enemy = field.startsWith(u"enemy");
    const QString side = enemy ? u"enemy"_s : u"own"_s;
    const QString title = enemy ? u"Атака(Враг). "_s : u"Контратака(Я). "_s;
    m_panel->activateWindow();
    // hasFocus() is true only inside the active window, so the checks below mean something only
    // once the panel has been activated.
    QVERIFY(QTest::qWaitForWindowActive(m_panel.get()));
    target->setFocus();
    QVERIFY(target->hasFocus());

    QStringList statuses;
    QString complaint;
    for (const Keystroke& k : keys) {
        press(target, k.key);
        // Nothing opened, nothing took the focus: the next key lands where this one did.
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QVERIFY2(target->hasFocus(), qPrintable(k.key));
        // The target may be the speed box or a line edit, and the two give their text through
        // different calls.
        const QString text = qobject_cast<QComboBox*>(target) != nullptr
                                 ? qobject_cast<QComboBox*>(target)->currentText()
                                 : qobject_cast<QLineEdit*>(target)->text();
        QCOMPARE(k.key + u" -> "_s + text, k.key + u" -> "_s + k.text);

        // The field is marked with the complaint, which stands beside the side's times and goes
        // to the status bar once, until the field is mended.
        QCOMPARE(valueOf(field + u".faulty"_s), k.complaint.isEmpty() ? u"no"_s : u"yes"_s);
        QCOMPARE(valueOf(field + u".tip"_s), k.complaint);
        QCOMPARE(valueOf(side + u"Complaint"_s), k.complaint);
        // A text is expected only when the complaint differs from the one before: a new wording is
        // sent with the side's title, and a mended field sends an empty text. An unchanged
        // complaint adds nothing.
        if (k.complaint != complaint)
            statuses << (k.complaint.isEmpty() ? QString() : title + k.complaint);
        complaint = k.complaint;
        QCOMPARE(m_statuses, statuses);
        for (const QString& e : k.shown) {
            // Split at the first "=", as in runRow(), so the same helper lists serve both kinds of
            // test.
            const QString name = e.left(e.indexOf(u'='));
            QCOMPARE(k.key + u": "_s + name + u'=' + valueOf(name), k.key + u": "_s + e);
        }
    }
}

// Supplies a main() with a QApplication, which the widgets, focus and popups used above need.
QTEST_MAIN(TestCalcPanel)
#include "calcpanel_test.moc"
