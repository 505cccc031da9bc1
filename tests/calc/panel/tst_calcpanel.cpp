/*
 * Each test builds a fresh calculator panel, plays a short script of user or code actions into its
 * named widgets, and compares what the widgets, the shared drive levels and the message log hold
 * afterwards. Scripts and expectations are plain strings in the data tables: runRow passes each
 * step to apply and reads each expected value back through valueOf. typedPercentage works key by
 * key instead, through press, and checks the panel after every key. The panel sees the outside
 * world only through the levels, message callback and clock callback that init hands it, so time
 * is whatever the row sets.
 */
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QtTest>
#include <memory>

#include "calc/panel/calcpanel.h"

using namespace Qt::StringLiterals;

using tavrel::TechLevels;
using tavrel::Technology;
using tavrel::calc::CalcPanel;
using tavrel::calc::LocalTime;

// One key pressed in a speed percentage box and what the side shows right after it.
struct KeyPress {
    // A "pick N" key carries a list index counted from 0, so "pick 5" chooses the sixth entry, 50.
    QString key;      // a character typed, "select" (Ctrl+A), "backspace", "return", "pick N"
    QString text;     // the box's text afterwards
    // A key that must not recompute repeats the previous row's value here, which is how the tables
    // express "nothing changed".
    QString flight;   // the flight-time fields afterwards, "hh,mm,ss"
    QString message;  // the message this key brought up, empty for none
};
using KeyPresses = QList<KeyPress>;
// Makes the list known to Qt's meta-type system under this name, so that addColumn and QFETCH can
// carry it as one test column.
Q_DECLARE_METATYPE(KeyPresses)

// Drives the real panel through its widgets. A row's steps are applied in order, then every
// "name=value" expectation is compared and the messages shown to the player must match exactly.
//
// Steps: "Edit4=3" sets a text as code does (an edit's text, a combo box's edit text);
// "type Edit11 -3" types key by key over the selected text; "tick CheckListBox1 0" flips a check
// mark from code; "space"/"mouse"/"text" + list + item toggle by keyboard, click the check box,
// click the item's text; "click SpeedButton1"; "pick ComboBox1 5" picks a drop-down item;
// "clock 11:59:59.600" sets the local clock; "timer" is a tick of the window's timer; "sentinel"
// writes -99 into both sides' drive levels, so that "tech1.B=-99" afterwards means side 1's
// flight time did not run.
class TestCalcPanel : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test calls this pair around every data row, not once per test function, so no row sees
    // widgets, messages or clock changes left by another.
    void init();
    void cleanup();

    // Qt Test pairs a slot with its table by the _data suffix. Renaming one without the other
    // leaves the test without its rows.
    void controls_data();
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
    void typedPercentage_data();
    void typedPercentage();

  private:
    // Declares the three columns that runRow fetches. Each row must stream steps, expected values
    // and messages in that order, all as QStringList.
    static void columns();
    void runRow();
    void apply(const QString& step);
    void press(QComboBox* combo, const QString& key);
    QString valueOf(const QString& name) const;
    template <class W>
    W* widget(const QString& name) const;
    QListWidgetItem* item(const QString& list, const QString& row) const;

    // Shared with the panel, which writes the levels it reads from its edits here. It is declared
    // before m_panel and therefore destroyed after it.
    TechLevels m_tech;
    // Messages in the order the panel reported them; duplicates are kept because several rows
    // count them.
    QStringList m_errors;
    // The panel's clock callback returns this, so changing it moves the panel's time but by itself
    // triggers nothing. A later step must cause the refresh.
    LocalTime m_now;
    // Declared last so that it is destroyed first, while the levels, messages and clock its
    // callbacks use still exist.
    std::unique_ptr<CalcPanel> m_panel;
};

// Resets the state around the panel before building it, because Qt Test reuses this one object for
// all rows. The clock starts at 10:00:00.000, the base of the countdown figures: a target of
// 12:00:00 shows 02:00:00 unless a row moves the clock.
void TestCalcPanel::init() {
    m_tech = TechLevels{};
    m_errors.clear();
    m_now = {2026, 12, 20, 10, 0, 0, 0};
    m_panel = std::make_unique<CalcPanel>(
        m_tech, [this](const QString& message) { m_errors << message; }, [this] { return m_now; });
    m_panel->show();
    // Focus, item rectangles and isVisible() depend on a window that is really on screen, so no
    // step runs before it is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(m_panel.get()));
}

// Destroys the panel between rows, before init clears the data that its callbacks refer to.
void TestCalcPanel::cleanup() {
    m_panel.reset();
}

void TestCalcPanel::columns() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("errors");
}

// Plays one row. All steps finish before anything is compared, so an expectation describes only
// the final state; a value that must be seen midway needs a row of its own or the key-by-key test.
void TestCalcPanel::runRow() {
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, errors);
    for (const QString& step : steps)
        apply(step);
    for (const QString& e : expected) {
        // Only the first '=' separates name and value, so a value may contain one:
        // "SpeedButton1==>" checks that SpeedButton1 shows "=>". An empty value, as in "Edit12=",
        // is valid too, but an empty name is not.
        const qsizetype eq = e.indexOf(u'=');
        QVERIFY2(eq > 0, qPrintable(e));
        const QString name = e.left(eq);
        // The name is put on both sides so that a mismatch report says which control differed, not
        // just which text.
        QCOMPARE(name + u'=' + valueOf(name), e);
    }
    // The whole list is compared, so an extra, repeated, missing or reordered message fails the
    // row. Rows that count computations rely on this.
    QCOMPARE(m_errors, errors);
    // The lock must be back at zero after every row, including rows whose computation failed
    // partway. A lock left held would be a sign that an error path skipped its release.
    QCOMPARE(m_panel->editLock(), 0);
}

// Looks a control up by object name among all the panel's descendants. A wrong name or a wrong
// widget class ends the whole test program through qFatal, so callers use the result without a
// null check.
template <class W>
W* TestCalcPanel::widget(const QString& name) const {
    W* w = m_panel->findChild<W*>(name);
    if (w == nullptr)
        qFatal("no control %s", qPrintable(name));
    return w;
}

// Rows count from 0 while the unit types named in the comments count from 1: row 0 is type 1, the
// shuttle, and row 10 is type 11, the energy drone.
QListWidgetItem* TestCalcPanel::item(const QString& list, const QString& row) const {
    return widget<QListWidget>(list)->item(row.toInt());
}

// Carries out one step. The first word selects the action; a step whose first word is none of the
// verbs is taken as a "name=text" assignment, so a new verb needs its branch before the final
// else.
void TestCalcPanel::apply(const QString& step) {
    const QStringList words = step.split(u' ');
    const QString& verb = words[0];
    // -99 is a level no row types in, so finding it afterwards proves that the panel did not write
    // that level, and finding another number proves that it did.
    if (verb == u"sentinel") {
        for (Technology* t : {&m_tech.attacker, &m_tech.defender})
            t->drive1 = t->drive2 = t->drive3 = -99;
    } else if (verb == u"clock") {
        // The format requires milliseconds, since the countdown rows depend on fractions of a
        // second. Only the time of day changes; the date set by init stays.
        const QTime t = QTime::fromString(words[1], QStringLiteral("hh:mm:ss.zzz"));
        QVERIFY2(t.isValid(), qPrintable(step));
        m_now.hour = t.hour();
        m_now.minute = t.minute();
        m_now.second = t.second();
        m_now.millisecond = t.msec();
    } else if (verb == u"timer") {
        // The window connects its timer by name; go the same way.
        QVERIFY(QMetaObject::invokeMethod(m_panel.get(), "Timer1Timer"));
    } else if (verb == u"click") {
        // click() acts on the button object and needs no visible widget, which matters for
        // Button9: it is hidden, yet rows use it to start a computation.
        widget<QAbstractButton>(words[1])->click();
    } else if (verb == u"pick") {
        // Changes the selection from code without opening the list. The mouse route through the
        // open drop-down is tested separately by press.
        widget<QComboBox>(words[1])->setCurrentIndex(words[2].toInt());
    } else if (verb == u"type") {
        auto* e = widget<QLineEdit>(words[1]);
        e->setFocus();
        // With everything selected, the first key replaces the old text. Typing "-3" over "0"
        // therefore passes through "-" and then "-3", and the panel reacts to both.
        e->selectAll();
        QTest::keyClicks(e, words[2]);
    } else if (verb == u"tick") {
        QListWidgetItem* i = item(words[1], words[2]);
        // Changes the mark through the item itself, so the list sees neither a key nor a click.
        // This separates the reaction to a changed mark from the reaction to a click.
        i->setCheckState(i->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    } else if (verb == u"space") {
        auto* list = widget<QListWidget>(words[1]);
        list->setFocus();
        // The space key toggles the current item, so the row has to be made current before the key
        // is sent.
        list->setCurrentRow(words[2].toInt());
        QTest::keyClick(list, Qt::Key_Space);
    } else if (verb == u"mouse" || verb == u"text") {
        auto* list = widget<QListWidget>(words[1]);
        // The rectangle is in viewport coordinates, which is why the click below goes to the
        // viewport and not to the list widget.
        const QRect r = list->visualItemRect(item(words[1], words[2]));
        // The check box sits at the item's left edge, its text well to the right of it.
        const QPoint at = verb == u"mouse" ? QPoint(r.left() + r.height() / 2, r.center().y())
                                           : QPoint(r.right() - 10, r.center().y());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    } else {
        const qsizetype eq = step.indexOf(u'=');
        // A step that is neither a known verb nor an assignment stops here with its own text in
        // the report, so a misspelt verb cannot pass unnoticed.
        QVERIFY2(eq > 0, qPrintable(step));
        const QString name = step.left(eq);
        const QString text = step.mid(eq + 1);
        // Combo boxes are tried first with a plain findChild, because a null result is normal here
        // and only means that the name must belong to a line edit. setText also works on read-only
        // edits, so rows can plant a flight time such as "Edit13=30".
        if (auto* combo = m_panel->findChild<QComboBox*>(name)) {
            combo->setEditText(text);
        } else {
            widget<QLineEdit>(name)->setText(text);
        }
    }
}

// Turns an expectation's name into the text it is compared with. "tech1.B" reads the shared
// levels, "Edit13" a control's own text, and "Edit13.readOnly" one property of it; yes/no
// properties become words so that every comparison is between strings.
QString TestCalcPanel::valueOf(const QString& name) const {
    if (name.startsWith(u"tech")) {
        // The fifth character picks the side and the last one the field: "tech2.A" reads drive2 of
        // the defender. Anything but B or A falls through to drive3, which the tables write as P.
        const Technology& t = name[4] == u'1' ? m_tech.attacker : m_tech.defender;
        const QChar field = name.back();
        return QString::number(field == u'B' ? t.drive1 : field == u'A' ? t.drive2 : t.drive3);
    }
    const qsizetype dot = name.indexOf(u'.');
    // Without a dot, indexOf gives -1 and left(-1) returns the whole name, so a plain "Edit13"
    // passes through unchanged with an empty aspect.
    const QString control = name.left(dot);
    const QString aspect = dot < 0 ? QString() : name.mid(dot + 1);
    // The panel needs its own case because findChild searches only below the object it is called
    // on and would not find the panel itself.
    QWidget* w = control == u"Panel1" ? m_panel.get() : widget<QWidget>(control);
    const auto yesNo = [](bool b) { return b ? QStringLiteral("yes") : QStringLiteral("no"); };

    if (aspect == u"size")
        return QStringLiteral("%1x%2").arg(w->width()).arg(w->height());
    // isVisible() is true only when all parents are shown as well, so "yes" depends on init having
    // shown the panel.
    if (aspect == u"visible")
        return yesNo(w->isVisible());
    if (aspect == u"readOnly")
        return yesNo(qobject_cast<QLineEdit*>(w)->isReadOnly());
    if (aspect == u"bold")
        return yesNo(w->font().bold());
    if (aspect == u"editable")
        return yesNo(qobject_cast<QComboBox*>(w)->isEditable());
    // "items" lists the texts and "checked" the row numbers, both joined by commas. With rows 0
    // and 7 ticked the result is "0,7"; with none ticked it is empty, which rows write as
    // "checked=".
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
    // With no aspect, the text comes from whatever the widget's class uses for it. The class has
    // to be found at run time because the lookup above asked only for a QWidget.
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

// Expectations for the three parts of a field: fields("Edit13", "Edit14", "Edit15", "00,02,50").
QStringList fields(const char* a, const char* b, const char* c, const char* values) {
    // The value string must hold exactly three comma-separated parts, which are compared as text:
    // "0" and "00" are different expectations.
    const QStringList v = QString::fromUtf8(values).split(u',');
    return {QString::fromLatin1(a) + u'=' + v[0], QString::fromLatin1(b) + u'=' + v[1],
            QString::fromLatin1(c) + u'=' + v[2]};
}
// A computed flight time is padded to two digits, as in "00,02,50". The unpadded "0,0,0" is the
// initial text, so expecting it shows that no flight time was ever written.
QStringList flight1(const char* v) {
    return fields("Edit13", "Edit14", "Edit15", v);
}
QStringList flight2(const char* v) {
    return fields("Edit37", "Edit38", "Edit39", v);
}
// Clock times, unlike flight times, are shown without padding: one second past 11:59 is "11,59,1".
QStringList departure1(const char* v) {
    return fields("Edit22", "Edit23", "Edit24", v);
}
QStringList return1(const char* v) {
    return fields("Edit19", "Edit20", "Edit21", v);
}
QStringList arrival2(const char* v) {
    return fields("Edit40", "Edit41", "Edit42", v);
}
QStringList departure2(const char* v) {
    return fields("Edit46", "Edit47", "Edit48", v);
}
QStringList return2(const char* v) {
    return fields("Edit43", "Edit44", "Edit45", v);
}

// %1 receives the refused text exactly as it stood in the box, so an emptied field gives a message
// with nothing between the quotes.
const QString kNotInteger = QStringLiteral("''%1'' is not a valid integer value");
const QString kDivZero = QStringLiteral("Floating point division by zero");
const QString kInvalidOp = QStringLiteral("Invalid floating point operation");

// These rows have no steps, so they record the state of a newly built panel: captions, default
// values, and which fields are read-only or hidden. Most other rows compute from these defaults
// and change only what they name.
void TestCalcPanel::controls_data() {
    columns();
    const QStringList none;
    QTest::newRow("panel") << none
                           << QStringList{u"Panel1.size=745x475"_s,     u"GroupBox1=Атака(Враг)"_s,
                                          u"GroupBox9=Контратака(Я)"_s, u"SpeedButton1==>"_s,
                                          u"Label39=До прилёта"_s,      u"Label40=До вылёта"_s,
                                          u"Label40.bold=yes"_s}
                           << none;
    // Both sides must offer the same choices, so one loop makes the row for each and the box name
    // serves as the row name.
    for (const char* combo : {"ComboBox1", "ComboBox2"}) {
        const QString c = QString::fromLatin1(combo);
        QTest::newRow(combo) << none
                             << QStringList{c + u"=100"_s, c + u".editable=yes"_s,
                                            c + u".items=100,90,80,70,60,50,40,30,20,10"_s}
                             << none;
    }
    for (const char* list : {"CheckListBox1", "CheckListBox2"}) {
        const QString l = QString::fromLatin1(list);
        QTest::newRow(list) << none
                            << QStringList{l + u".items=Шатл,Транспорт,Истребитель,Штурмовик,"
                                               u"Корвет,Фрегат,Первопроходец,Коллектор,"
                                               u"Разведзонд,Бомбардир,Энергодрон,Разрушитель,"
                                               "Колосс,Галактион"_s,
                                           l + u".checked="_s}
                            << none;
    }
    QTest::newRow("enemy defaults")
        << none
        << fields("Edit1", "Edit2", "Edit3", "12,7,8") +
               fields("Edit4", "Edit5", "Edit6", "1,1,1") +
               fields("Edit10", "Edit11", "Edit12", "0,0,0") +
               fields("Edit7", "Edit8", "Edit9", "1,1,1") + flight1("0,0,0") + departure1("0,0,0") +
               fields("Edit16", "Edit17", "Edit18", "0,0,0") + return1("0,0,0")
        << none;
    QTest::newRow("own defaults") << none
                                  << fields("Edit25", "Edit26", "Edit27", "12,7,8") +
                                         fields("Edit4_2", "Edit5_2", "Edit6_2", "1,1,1") +
                                         fields("Edit10_2", "Edit11_2", "Edit12_2", "0,0,0") +
                                         fields("Edit7_2", "Edit8_2", "Edit9_2", "1,1,1") +
                                         flight2("0,0,0") + departure2("0,0,0") +
                                         arrival2("0,0,0") + return2("0,0,0")
                                  << none;
    QTest::newRow("typed or filled in")
        << none
        << QStringList{u"Edit1.readOnly=no"_s,   u"Edit4_2.readOnly=no"_s, u"Edit10.readOnly=no"_s,
                       u"Edit16.readOnly=no"_s,  u"Edit13.readOnly=yes"_s, u"Edit39.readOnly=yes"_s,
                       u"Edit22.readOnly=yes"_s, u"Edit48.readOnly=yes"_s, u"Edit48.bold=yes"_s,
                       u"Edit24.bold=no"_s,      u"Edit40.readOnly=yes"_s, u"Edit21.readOnly=yes"_s,
                       u"Edit45.readOnly=yes"_s}
        << none;
    QTest::newRow("hidden") << none << QStringList{u"Button9.visible=no"_s,
                                                   u"Button10.visible=no"_s,
                                                   u"Button9=Вычислить время полёта"_s,
                                                   u"Edit43.visible=no"_s,
                                                   u"Edit45.visible=no"_s,
                                                   u"Edit19.visible=yes"_s,
                                                   u"Edit46.visible=yes"_s,
                                                   u"SpeedButton1.visible=yes"_s}
                            << none;
}

// Defaults B 12, A 7, P 8: type 1 runs at 24000, type 8 at 4400, type 11 at 1.
void TestCalcPanel::flightTime_data() {
    columns();
    const QStringList none;
    // With no type ticked the computation still succeeds and gives 11 seconds. The three levels
    // prove that it ran, since they are 0 before any computation.
    QTest::newRow("T 11 nothing ticked")
        << QStringList{u"click Button9"_s}
        << flight1("00,00,11") + QStringList{u"tech1.B=12"_s, u"tech1.A=7"_s, u"tech1.P=8"_s}
        << none;
    QTest::newRow("T 170 shuttle")
        << QStringList{u"tick CheckListBox1 0"_s} << flight1("00,02,50") << none;
    QTest::newRow("T 2286 part 3") << QStringList{u"tick CheckListBox1 0"_s, u"Edit12=3"_s}
                                   << flight1("00,38,06") + QStringList{u"Edit9=4"_s} << none;
    // Only the start is edited, from 1 to 2. Against the finish of 1 that makes the distance 1,
    // and the flight follows from this derived distance.
    QTest::newRow("T 10114 from start edit")
        << QStringList{u"tick CheckListBox1 0"_s, u"Edit4=2"_s}
        << flight1("02,48,34") + QStringList{u"Edit10=1"_s, u"Edit7=1"_s} << none;
    QTest::newRow("T 8643 typed percentage")
        << QStringList{u"tick CheckListBox1 0"_s, u"ComboBox1=50"_s, u"Edit11=10"_s}
        << flight1("02,24,03") + QStringList{u"Edit8=11"_s} << none;
    // Same expectation as the typed row above: index 5 of the list is 50, and picking it must
    // count exactly like writing it.
    QTest::newRow("T 8643 picked percentage")
        << QStringList{u"tick CheckListBox1 0"_s, u"pick ComboBox1 5"_s, u"Edit11=10"_s}
        << flight1("02,24,03") + QStringList{u"ComboBox1=50"_s} << none;
    // 2213604 s is 614 h 53 min 24 s, and the hour field shows 614 instead of carrying whole days
    // out of it.
    QTest::newRow("T 2213604 hours not folded")
        << QStringList{u"tick CheckListBox1 10"_s, u"Edit10=2"_s}
        << flight1("614,53,24") + QStringList{u"Edit7=3"_s} << none;
    // The collector, type 8 at 4400, is slower than the shuttle at 24000. The fleet's 00:06:23 is
    // therefore longer than the shuttle's own 00:02:50.
    QTest::newRow("slower of two types")
        << QStringList{u"tick CheckListBox1 0"_s, u"tick CheckListBox1 7"_s} << flight1("00,06,23")
        << none;
    // Computing one side must leave the other side's fields and levels alone. The zeros in tech1
    // are the values init put there.
    QTest::newRow("own side writes tech2 only")
        << QStringList{u"tick CheckListBox2 0"_s, u"Edit10_2=1"_s}
        << flight2("02,48,34") + flight1("0,0,0") +
               QStringList{u"Edit7_2=2"_s, u"tech2.A=7"_s, u"tech1.B=0"_s, u"tech1.A=0"_s,
                           u"tech1.P=0"_s}
        << none;
    // Below A = 5 type 1 falls back to its base drive: (0.1 x 12 + 1) x 5000 = 11000.
    QTest::newRow("own drive level")
        << QStringList{u"tick CheckListBox2 0"_s, u"Edit26=4"_s}
        << flight2("00,04,06") + QStringList{u"tech2.B=12"_s, u"tech2.A=4"_s, u"tech2.P=8"_s}
        << none;
}

// Each failure is checked for how far the computation got, using the sentinel: the percentage is
// read first, then B, A and P in turn, each stored as soon as it is read. The last row shows what
// failing skips: at 10:00:05 a refreshed label would read 01:59:55, but it stays at 02:00:00.
void TestCalcPanel::failures_data() {
    columns();
    QTest::newRow("empty percentage reads no levels")
        << QStringList{u"Edit10=1"_s, u"sentinel"_s, u"ComboBox1="_s}
        << flight1("00,00,59") + QStringList{u"tech1.B=-99"_s, u"tech1.A=-99"_s, u"tech1.P=-99"_s}
        << QStringList{kNotInteger.arg(u""_s)};
    // A fails to parse after B has been stored and before P is reached, hence 12, -99, -99. The
    // flight time of the previous success stays on screen.
    QTest::newRow("bad level A keeps B")
        << QStringList{u"Edit10=1"_s, u"sentinel"_s, u"Edit2=7x"_s}
        << flight1("00,00,59") + QStringList{u"tech1.B=12"_s, u"tech1.A=-99"_s, u"tech1.P=-99"_s}
        << QStringList{kNotInteger.arg(u"7x"_s)};
    // 0 is a valid integer, so all three levels are read and stored before the division fails.
    QTest::newRow("zero percentage")
        << QStringList{u"sentinel"_s, u"ComboBox1=0"_s}
        << flight1("0,0,0") + QStringList{u"tech1.B=12"_s, u"tech1.A=7"_s, u"tech1.P=8"_s}
        << QStringList{kDivZero};
    // Type 3 has a kind-1 drive: B = -10 stops it, B = -20 runs it backwards.
    QTest::newRow("zero speed") << QStringList{u"tick CheckListBox1 2"_s, u"Edit1=-10"_s}
                                << flight1("00,02,39") + QStringList{u"tech1.B=-10"_s}
                                << QStringList{kDivZero};
    // With the factor 0.1 x B + 1, level -10 gives 0 and level -20 gives -1, which is why this row
    // expects a different message from the zero-speed row.
    QTest::newRow("negative speed")
        << QStringList{u"tick CheckListBox1 2"_s, u"Edit1=-20"_s}
        << flight1("00,02,39") + QStringList{u"tech1.B=-20"_s} << QStringList{kInvalidOp};
    QTest::newRow("own empty percentage")
        << QStringList{u"sentinel"_s, u"ComboBox2="_s}
        << QStringList{u"tech2.B=-99"_s, u"tech2.A=-99"_s, u"tech2.P=-99"_s, u"tech1.B=-99"_s}
        << QStringList{kNotInteger.arg(u""_s)};
    // After a failure neither the times nor the countdown are refreshed.
    QTest::newRow("failure skips departure and countdown")
        << QStringList{u"Edit16=12"_s, u"Edit10=1"_s, u"clock 10:00:05.000"_s, u"Edit1="_s}
        << departure1("11,59,1") + QStringList{u"Label39=До прилёта:\r\n02:00:00"_s}
        << QStringList{kNotInteger.arg(u""_s)};
}

// Start, finish and distance are tied together: editing start or finish rewrites the distance as
// their absolute difference, and editing the distance rewrites the finish as start plus distance.
// A flight is computed only when the distance text really changes. Absolute differences can reach
// 4294967295, from -2147483648 to 2147483647.
void TestCalcPanel::linkage_data() {
    columns();
    const QStringList none;
    QTest::newRow("start edit rewrites distance")
        << QStringList{u"sentinel"_s, u"Edit4=3"_s}
        << flight1("00,01,20") + QStringList{u"Edit10=2"_s, u"Edit7=1"_s, u"tech1.B=12"_s} << none;
    // Start 3 and finish 1 give distance 2, and moving the finish to 5 gives 2 again. The distance
    // text does not change, so the sentinel survives.
    QTest::newRow("finish edit with same distance runs nothing")
        << QStringList{u"Edit4=3"_s, u"sentinel"_s, u"Edit7=5"_s}
        << QStringList{u"Edit10=2"_s, u"Edit7=5"_s, u"tech1.B=-99"_s} << none;
    // The single message belongs to the lone "-"; once "3" follows, the distance is valid and the
    // finish becomes 1 - 3 = -2.
    QTest::newRow("typed minus three")
        << QStringList{u"type Edit11 -3"_s}
        << flight1("00,00,29") + QStringList{u"Edit11=-3"_s, u"Edit8=-2"_s}
        << QStringList{kNotInteger.arg(u"-"_s)};
    // Distance 5 put the finish at 6. Emptying the distance reports an error and leaves both that
    // finish and the last flight time standing.
    QTest::newRow("emptied distance part")
        << QStringList{u"Edit12=5"_s, u"Edit12="_s}
        << flight1("00,00,21") + QStringList{u"Edit9=6"_s, u"Edit12="_s}
        << QStringList{kNotInteger.arg(u""_s)};
    // A start that cannot be parsed is ignored without a message: the distance keeps its text, so
    // no computation follows.
    QTest::newRow("start not a number") << QStringList{u"sentinel"_s, u"Edit6=x"_s}
                                        << QStringList{u"Edit12=0"_s, u"tech1.B=-99"_s} << none;
    // The finish cannot be derived from start "a" and stays at 1, but the flight needs only the
    // distance and is computed all the same.
    QTest::newRow("distance with bad start still computes")
        << QStringList{u"Edit4=a"_s, u"sentinel"_s, u"Edit10=2"_s}
        << flight1("00,01,20") + QStringList{u"Edit7=1"_s, u"tech1.B=12"_s} << none;
    QTest::newRow("own start edit")
        << QStringList{u"sentinel"_s, u"Edit5_2=4"_s}
        << QStringList{u"Edit11_2=3"_s, u"tech2.B=12"_s, u"tech1.B=-99"_s} << none;
    // Three messages mean that all three steps reached the computation. Edit11 still following
    // Edit5 after two failures shows that the links were not left locked.
    QTest::newRow("nested failure releases the lock")
        << QStringList{u"ComboBox1=0"_s, u"Edit4=3"_s, u"Edit5=4"_s}
        << QStringList{u"Edit10=2"_s, u"Edit11=3"_s} << QStringList{kDivZero, kDivZero, kDivZero};
    // Differences are taken wide; a distance beyond 32 bits is then refused by the computation.
    QTest::newRow("difference beyond 32 bits")
        << QStringList{u"Edit4=-2147483648"_s, u"Edit7=2147483647"_s}
        << QStringList{u"Edit10=4294967295"_s}
        << QStringList{kNotInteger.arg(u"2147483649"_s), kNotInteger.arg(u"4294967295"_s)};
    // Both distances are already 0, so copying them changes no text and starts nothing on the own
    // side.
    QTest::newRow("arrow when equal runs nothing")
        << QStringList{u"sentinel"_s, u"click SpeedButton1"_s}
        << QStringList{u"Edit10_2=0"_s, u"tech2.B=-99"_s} << none;
    QTest::newRow("arrow copies and computes")
        << QStringList{u"Edit10=1"_s, u"click SpeedButton1"_s}
        << flight2("00,00,59") + QStringList{u"Edit10_2=1"_s, u"Edit7_2=2"_s} << none;
    // With the own percentage at 0 every own recomputation shows one message.
    QTest::newRow("arrow recomputes once per changed part")
        << QStringList{u"Edit10=1"_s, u"Edit11=2"_s, u"Edit12=3"_s, u"ComboBox2=0"_s,
                       u"click SpeedButton1"_s}
        << fields("Edit10_2", "Edit11_2", "Edit12_2", "1,2,3") +
               fields("Edit7_2", "Edit8_2", "Edit9_2", "2,3,4")
        << QStringList{kDivZero, kDivZero, kDivZero, kDivZero};
    // One message comes from setting the percentage to 0 and one from the arrow, since only the
    // middle part differs and is rewritten.
    QTest::newRow("arrow with one part different")
        << QStringList{u"Edit11=2"_s, u"ComboBox2=0"_s, u"click SpeedButton1"_s}
        << fields("Edit10_2", "Edit11_2", "Edit12_2", "0,2,0") << QStringList{kDivZero, kDivZero};
}

void TestCalcPanel::unitList_data() {
    columns();
    const QStringList none;
    QTest::newRow("space ticks") << QStringList{u"sentinel"_s, u"space CheckListBox1 0"_s}
                                 << flight1("00,02,50") +
                                        QStringList{u"CheckListBox1.checked=0"_s, u"tech1.B=12"_s}
                                 << none;
    // The second press returns to the 11 seconds of an empty selection, so unticking recomputes
    // just as ticking does.
    QTest::newRow("space again unticks")
        << QStringList{u"space CheckListBox1 0"_s, u"space CheckListBox1 0"_s}
        << flight1("00,00,11") + QStringList{u"CheckListBox1.checked="_s} << none;
    QTest::newRow("click on the check box")
        << QStringList{u"mouse CheckListBox1 0"_s}
        << flight1("00,02,50") + QStringList{u"CheckListBox1.checked=0"_s} << none;
    // A click re-runs the computation even when it changes no mark.
    QTest::newRow("click on the text changes no mark")
        << QStringList{u"sentinel"_s, u"text CheckListBox1 0"_s}
        << flight1("00,00,11") + QStringList{u"CheckListBox1.checked="_s, u"tech1.B=12"_s} << none;
    // After a changed enemy arrival the own side is already up to date; the click keeps it so.
    QTest::newRow("own click follows the enemy's return")
        << QStringList{u"tick CheckListBox1 0"_s, u"Edit10=1"_s,  u"Edit16=12"_s,
                       u"tick CheckListBox2 0"_s, u"Edit16=13"_s, u"text CheckListBox2 0"_s}
        << arrival2("15,48,34") + departure2("15,45,44") +
               QStringList{u"CheckListBox2.checked=0"_s, u"Label40=До вылёта:\r\n05:45:44"_s}
        << none;
    // One click that ticks a mark is one computation, not one for the mark and one for the click.
    QTest::newRow("click on the check box runs once")
        << QStringList{u"ComboBox1=0"_s, u"mouse CheckListBox1 0"_s}
        << QStringList{u"CheckListBox1.checked=0"_s} << QStringList{kDivZero, kDivZero};
    // The first message comes from setting the percentage to 0, the second from the click. Failing
    // computations serve as a counter here: a second run for the same click would add a third
    // message.
    QTest::newRow("click on the text runs once")
        << QStringList{u"ComboBox1=0"_s, u"text CheckListBox1 0"_s}
        << QStringList{u"CheckListBox1.checked="_s} << QStringList{kDivZero, kDivZero};
    QTest::newRow("own list by keyboard")
        << QStringList{u"space CheckListBox2 10"_s} << flight2("06,52,39") << none;
}

// The enemy leaves at arrival minus flight and returns at arrival plus flight; that return is the
// own side's arrival, from which its departure and return follow. Clock times wrap at 24 hours: in
// the huge flight 2014862778 hours leave 18 after whole days, so 20:21:09 less 18:55:09 is
// 1:26:00.
void TestCalcPanel::departureReturn_data() {
    columns();
    const QStringList none;
    const QStringList enemy{u"tick CheckListBox1 0"_s, u"Edit10=1"_s,
                            u"Edit16=12"_s};  // flight 02:48:34
    const QStringList enemyTimes =
        departure1("9,11,26") + return1("14,48,34") + arrival2("14,48,34");
    const QStringList own = enemy + QStringList{u"tick CheckListBox2 0"_s};  // flight 00:02:50
    // The own flight time is still 0, so the own side leaves when it arrives.
    QTest::newRow("enemy") << enemy
                           << flight1("02,48,34") + enemyTimes + departure2("14,48,34") +
                                  return2("14,48,34") +
                                  QStringList{u"Label40=До вылёта:\r\n04:48:34"_s}
                           << none;
    // The own side arrives at 14:48:34, so a flight of 00:02:50 puts departure at 14:45:44 and
    // return at 14:51:24. The label counts from 10:00:00 to that departure.
    QTest::newRow("own") << own
                         << flight2("00,02,50") + departure2("14,45,44") + return2("14,51,24") +
                                QStringList{u"Label40=До вылёта:\r\n04:45:44"_s}
                         << none;
    // The flight time is written straight into the read-only fields, and the arrival then works
    // from what they show: 1:00 less two hours falls on the day before, at 23:00.
    QTest::newRow("departure before midnight")
        << QStringList{u"Edit13=02"_s, u"Edit14=00"_s, u"Edit15=00"_s, u"Edit16=1"_s}
        << departure1("23,0,0") + return1("3,0,0") + arrival2("3,0,0") << none;
    // 12 - 30 is -18, which wraps to 6, and 12 + 30 is 42, which wraps to 18, so flights longer
    // than a day must wrap both ways.
    QTest::newRow("thirty hours") << QStringList{u"Edit13=30"_s, u"Edit16=12"_s}
                                  << departure1("6,0,0") + return1("18,0,0") << none;
    // The slowest flight there is: energy drones only, the farthest distance, 1 %.
    QTest::newRow("huge flight exact to the second")
        << QStringList{u"tick CheckListBox1 10"_s,
                       u"Edit10=2147483647"_s,
                       u"ComboBox1=1"_s,
                       u"Edit16=20"_s,
                       u"Edit17=21"_s,
                       u"Edit18=9"_s}
        << flight1("2014862778,55,09") + departure1("1,26,0") + return1("15,16,18") +
               arrival2("15,16,18")
        << none;
    // Hour 24 is out of range and is refused without a message; the times of the last valid
    // arrival remain.
    QTest::newRow("hour 24 keeps the times")
        << enemy + QStringList{u"Edit16=24"_s} << enemyTimes << none;
    QTest::newRow("empty arrival keeps the times")
        << enemy + QStringList{u"Edit17="_s} << enemyTimes << none;
    // One more hour on the enemy's arrival has to pass through its return, the own arrival, the
    // own departure and the countdown label without any step on the own side.
    QTest::newRow("enemy arrival moves own departure")
        << own + QStringList{u"Edit16=13"_s}
        << arrival2("15,48,34") + departure2("15,45,44") + return2("15,51,24") +
               QStringList{u"Label40=До вылёта:\r\n05:45:44"_s}
        << none;
    // Shortening the enemy's flight to 00:02:50 brings it home at 12:02:50.
    QTest::newRow("enemy flight time moves own departure")
        << own + QStringList{u"Edit10=0"_s}
        << flight1("00,02,50") + arrival2("12,2,50") + departure2("12,0,0") + return2("12,5,40") +
               QStringList{u"Label40=До вылёта:\r\n02:00:00"_s}
        << none;
    // Own flight 02:48:34; an enemy flight of 11 s from 15:23:04 brings the own arrival to
    // 15:23:15.
    QTest::newRow("own departure belongs to the own arrival on screen")
        << QStringList{u"tick CheckListBox2 0"_s,
                       u"Edit10_2=1"_s,
                       u"click Button9"_s,
                       u"Edit16=15"_s,
                       u"Edit17=23"_s,
                       u"Edit18=4"_s}
        << flight2("02,48,34") + arrival2("15,23,15") + departure2("12,34,41") +
               return2("18,11,49") + QStringList{u"Label40=До вылёта:\r\n02:34:41"_s}
        << none;
    // The enemy's hour 24 is refused, so the own times stay, but the own countdown is still
    // refreshed: 14:45:44 less 10:00:05 is 04:45:39.
    QTest::newRow("invalid enemy arrival keeps own departure")
        << own + QStringList{u"clock 10:00:05.000"_s, u"Edit16=24"_s}
        << arrival2("14,48,34") + departure2("14,45,44") +
               QStringList{u"Label40=До вылёта:\r\n04:45:39"_s}
        << none;
}

void TestCalcPanel::countdown_data() {
    columns();
    const QStringList none;
    QTest::newRow("design captions until the first tick")
        << none << QStringList{u"Label39=До прилёта"_s, u"Label40=До вылёта"_s} << none;
    // 0.4 s before the target the label already shows zero. With both flight times at 0 the own
    // departure is also 12:00:00, so both labels agree.
    QTest::newRow("rounds up to the target")
        << QStringList{u"clock 11:59:59.600"_s, u"Edit16=12"_s, u"timer"_s}
        << QStringList{u"Label39=До прилёта:\r\n00:00:00"_s, u"Label40=До вылёта:\r\n00:00:00"_s}
        << none;
    // 0.6 s after the target the countdown aims at the next day: 23:59:59.4 remain, shown as
    // 23:59:59.
    QTest::newRow("just passed counts to tomorrow")
        << QStringList{u"clock 12:00:00.600"_s, u"Edit16=12"_s, u"timer"_s}
        << QStringList{u"Label39=До прилёта:\r\n23:59:59"_s, u"Label40=До вылёта:\r\n23:59:59"_s}
        << none;
    QTest::newRow("ticks follow the clock")
        << QStringList{u"Edit16=12"_s, u"clock 11:59:51.000"_s, u"timer"_s}
        << QStringList{u"Label39=До прилёта:\r\n00:00:09"_s} << none;
    // The enemy label cannot be recomputed from minute "x" and keeps 02:00:00. The own label
    // counts to the departure still on screen and moves on five seconds.
    QTest::newRow("invalid arrival keeps the label")
        << QStringList{u"Edit16=12"_s, u"clock 10:00:05.000"_s, u"Edit17=x"_s, u"timer"_s}
        << QStringList{u"Label39=До прилёта:\r\n02:00:00"_s, u"Label40=До вылёта:\r\n01:59:55"_s}
        << none;
    QTest::newRow("hour 24 keeps the label")
        << QStringList{u"Edit16=12"_s, u"clock 10:00:05.000"_s, u"Edit16=24"_s, u"timer"_s}
        << QStringList{u"Label39=До прилёта:\r\n02:00:00"_s} << none;
    // With no arrival entered the own side arrives at 0:00:00, so it leaves at 23:57:10 the
    // evening before, 13:57:10 after the clock's 10:00:00.
    QTest::newRow("own departure")
        << QStringList{u"tick CheckListBox2 0"_s}
        << departure2("23,57,10") + QStringList{u"Label40=До вылёта:\r\n13:57:10"_s} << none;
}

// Keys go to the box the way the player's keyboard sends them; a pick goes through the open
// drop-down list with the mouse.
void TestCalcPanel::press(QComboBox* combo, const QString& key) {
    if (key == u"select") {
        QTest::keyClick(combo, Qt::Key_A, Qt::ControlModifier);
    } else if (key == u"backspace") {
        QTest::keyClick(combo, Qt::Key_Backspace);
    } else if (key == u"return") {
        QTest::keyClick(combo, Qt::Key_Return);
    } else if (key.startsWith(u"pick ")) {
        combo->showPopup();
        QAbstractItemView* list = combo->view();
        // The popup is a separate window, and an item rectangle is reliable only once that window
        // is on screen.
        QVERIFY(QTest::qWaitForWindowExposed(list->window()));
        const QRect r = list->visualRect(combo->model()->index(key.mid(5).toInt(), 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
        // Waits until the list has closed, so that the next key in a sequence goes to the box and
        // not to the popup.
        QTRY_VERIFY(!list->isVisible());
    } else {
        QTest::keyClicks(combo, key);
    }
}

// Shuttles only and distance 0:1:0, so that every percentage gives its own flight time.
void TestCalcPanel::typedPercentage_data() {
    QTest::addColumn<int>("side");
    QTest::addColumn<KeyPresses>("presses");
    const QString notInteger7x = kNotInteger.arg(u"7x"_s);
    // "1" begins both 100 and 10, yet it must count as 1 until the next key arrives.
    const KeyPresses ten{{u"select"_s, u"100"_s, u"01,03,07"_s, u""_s},
                         {u"1"_s, u"1"_s, u"104,55,16"_s, u""_s},
                         {u"0"_s, u"10"_s, u"10,29,41"_s, u""_s}};
    const KeyPresses five{{u"select"_s, u"100"_s, u"01,03,07"_s, u""_s},
                          {u"5"_s, u"5"_s, u"20,59,11"_s, u""_s}};
    // The failed "7x" keeps the time computed for 7, and its message appears with that key alone.
    const KeyPresses sevenX{{u"select"_s, u"100"_s, u"01,03,07"_s, u""_s},
                            {u"7"_s, u"7"_s, u"14,59,28"_s, u""_s},
                            {u"x"_s, u"7x"_s, u"14,59,28"_s, notInteger7x}};
    // 35 is not in the list, so a typed value has to count as it is instead of snapping to a
    // listed one; on the way "3" must not become 30.
    const KeyPresses thirtyFive{{u"select"_s, u"100"_s, u"01,03,07"_s, u""_s},
                                {u"3"_s, u"3"_s, u"34,58,32"_s, u""_s},
                                {u"5"_s, u"35"_s, u"03,00,02"_s, u""_s}};
    // After picking 50, typing "5" leaves a prefix of the item just chosen. It has to count as 5
    // and not fall back to the selection.
    const KeyPresses pickThenType{{u"pick 5"_s, u"50"_s, u"02,06,04"_s, u""_s},
                                  {u"select"_s, u"50"_s, u"02,06,04"_s, u""_s},
                                  {u"5"_s, u"5"_s, u"20,59,11"_s, u""_s}};
    // There is no "select" here: the first backspace removes just the last 0, so the caret must
    // start at the end of "100" with nothing selected.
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
    // The same sequences run on both sides with the same expected times, because both start from
    // equal levels, fleet and distance.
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

// Sets up one side with shuttles and middle distance 1, then presses the keys one after another. A
// mismatch ends the row at that key, since later expectations build on the earlier text.
void TestCalcPanel::typedPercentage() {
    QFETCH(int, side);
    QFETCH(KeyPresses, presses);
    const bool enemy = side == 1;
    apply(enemy ? u"tick CheckListBox1 0"_s : u"tick CheckListBox2 0"_s);
    apply(enemy ? u"Edit11=1"_s : u"Edit11_2=1"_s);
    auto* combo = widget<QComboBox>(enemy ? u"ComboBox1"_s : u"ComboBox2"_s);
    const QStringList flightNames = enemy ? QStringList{u"Edit13"_s, u"Edit14"_s, u"Edit15"_s}
                                          : QStringList{u"Edit37"_s, u"Edit38"_s, u"Edit39"_s};
    // Gives the box keyboard focus once, before the first key, without touching its text.
    combo->setFocus();
    QStringList messages;
    for (const KeyPress& p : presses) {
        press(combo, p.key);
        if (!p.message.isEmpty())
            messages << p.message;
        const QString shown = valueOf(flightNames[0]) + u',' + valueOf(flightNames[1]) + u',' +
                              valueOf(flightNames[2]);
        // The key is repeated on both sides so that a failure report names the press at which the
        // panel went wrong.
        QCOMPARE(p.key + QStringLiteral(" -> ") + combo->currentText() + u' ' + shown,
                 p.key + QStringLiteral(" -> ") + p.text + u' ' + p.flight);
        // Comparing the full history after each key catches a message that comes a key too early,
        // twice or too late, which a check at the end could not place.
        QCOMPARE(m_errors, messages);
    }
    QCOMPARE(m_panel->editLock(), 0);
}

// Supplies main with the application object that widgets need. The moc output is included after it
// because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(TestCalcPanel)
#include "tst_calcpanel.moc"
