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

using tavrel::calc::CalcPanel;
using tavrel::calc::LocalTime;

// One key pressed in a speed percentage box and what the side shows right after it.
struct KeyPress {
    QString key;      // a character typed, "select" (Ctrl+A), "backspace", "return", "pick N"
    QString text;     // the box's text afterwards
    QString flight;   // the flight-time fields afterwards, "hh,mm,ss"
    QString message;  // the message this key brought up, empty for none
};
using KeyPresses = QList<KeyPress>;
Q_DECLARE_METATYPE(KeyPresses)

// Drives the real panel through its widgets. A row's steps are applied in order, then every
// "name=value" expectation is compared and the messages shown to the player must match exactly.
//
// Steps: "enemyStart1=3" sets a text as code does (an edit's text, a combo box's edit text);
// "type enemyDistance2 -3" types key by key over the selected text; "tick enemyUnitTypes 0" flips a
// check mark from code; "space"/"mouse"/"text" + list + item toggle by keyboard, click the check
// box, click the item's text; "click copyDistanceButton"; "pick enemySpeed 5" picks a drop-down
// item; "clock 11:59:59.600" sets the local clock; "timer" is a tick of the window's timer;
// "sentinel" writes "?" into both sides' flight-time fields, so that "?" there afterwards means
// that side's flight time did not run.
class TestCalcPanel : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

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
    static void columns();
    void runRow();
    void apply(const QString& step);
    void press(QComboBox* combo, const QString& key);
    QString valueOf(const QString& name) const;
    template <class W>
    W* widget(const QString& name) const;
    QListWidgetItem* item(const QString& list, const QString& row) const;

    QStringList m_errors;
    LocalTime m_now;
    std::unique_ptr<CalcPanel> m_panel;
};

void TestCalcPanel::init() {
    m_errors.clear();
    m_now = {2026, 12, 20, 10, 0, 0, 0};
    m_panel = std::make_unique<CalcPanel>([this](const QString& message) { m_errors << message; },
                                          [this] { return m_now; });
    m_panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_panel.get()));
}

void TestCalcPanel::cleanup() {
    m_panel.reset();
}

void TestCalcPanel::columns() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("errors");
}

void TestCalcPanel::runRow() {
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, errors);
    for (const QString& step : steps)
        apply(step);
    for (const QString& e : expected) {
        const qsizetype eq = e.indexOf(u'=');
        QVERIFY2(eq > 0, qPrintable(e));
        const QString name = e.left(eq);
        QCOMPARE(name + u'=' + valueOf(name), e);
    }
    QCOMPARE(m_errors, errors);
    QVERIFY(!m_panel->writingLinkedField());
}

template <class W>
W* TestCalcPanel::widget(const QString& name) const {
    W* w = m_panel->findChild<W*>(name);
    if (w == nullptr)
        qFatal("no control %s", qPrintable(name));
    return w;
}

QListWidgetItem* TestCalcPanel::item(const QString& list, const QString& row) const {
    return widget<QListWidget>(list)->item(row.toInt());
}

void TestCalcPanel::apply(const QString& step) {
    const QStringList words = step.split(u' ');
    const QString& verb = words[0];
    if (verb == u"sentinel") {
        for (const char* name : {"enemyFlight1", "enemyFlight2", "enemyFlight3", "ownFlight1",
                                 "ownFlight2", "ownFlight3"})
            widget<QLineEdit>(QString::fromLatin1(name))->setText(QStringLiteral("?"));
    } else if (verb == u"clock") {
        const QTime t = QTime::fromString(words[1], QStringLiteral("hh:mm:ss.zzz"));
        QVERIFY2(t.isValid(), qPrintable(step));
        m_now.hour = t.hour();
        m_now.minute = t.minute();
        m_now.second = t.second();
        m_now.millisecond = t.msec();
    } else if (verb == u"timer") {
        // The window connects its timer by name; go the same way.
        QVERIFY(QMetaObject::invokeMethod(m_panel.get(), "refreshCountdowns"));
    } else if (verb == u"click") {
        widget<QAbstractButton>(words[1])->click();
    } else if (verb == u"pick") {
        widget<QComboBox>(words[1])->setCurrentIndex(words[2].toInt());
    } else if (verb == u"type") {
        auto* e = widget<QLineEdit>(words[1]);
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, words[2]);
    } else if (verb == u"tick") {
        QListWidgetItem* i = item(words[1], words[2]);
        i->setCheckState(i->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    } else if (verb == u"space") {
        auto* list = widget<QListWidget>(words[1]);
        list->setFocus();
        list->setCurrentRow(words[2].toInt());
        QTest::keyClick(list, Qt::Key_Space);
    } else if (verb == u"mouse" || verb == u"text") {
        auto* list = widget<QListWidget>(words[1]);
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
        if (auto* combo = m_panel->findChild<QComboBox*>(name)) {
            combo->setEditText(text);
        } else {
            widget<QLineEdit>(name)->setText(text);
        }
    }
}

QString TestCalcPanel::valueOf(const QString& name) const {
    const qsizetype dot = name.indexOf(u'.');
    const QString control = name.left(dot);
    const QString aspect = dot < 0 ? QString() : name.mid(dot + 1);
    QWidget* w = control == u"panel" ? m_panel.get() : widget<QWidget>(control);
    const auto yesNo = [](bool b) { return b ? QStringLiteral("yes") : QStringLiteral("no"); };

    if (aspect == u"size")
        return QStringLiteral("%1x%2").arg(w->width()).arg(w->height());
    if (aspect == u"visible")
        return yesNo(w->isVisible());
    if (aspect == u"readOnly")
        return yesNo(qobject_cast<QLineEdit*>(w)->isReadOnly());
    if (aspect == u"bold")
        return yesNo(w->font().bold());
    if (aspect == u"editable")
        return yesNo(qobject_cast<QComboBox*>(w)->isEditable());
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
    const QStringList v = QString::fromUtf8(values).split(u',');
    QStringList out;
    for (int i = 0; i < 3; ++i)
        out << QString::fromLatin1(field) + QString::number(i + 1) + u'=' + v[i];
    return out;
}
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

const QString kNotInteger = QStringLiteral("''%1'' is not a valid integer value");
const QString kDivZero = QStringLiteral("Floating point division by zero");
const QString kInvalidOp = QStringLiteral("Invalid floating point operation");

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
    for (const char* combo : {"enemySpeed", "ownSpeed"}) {
        const QString c = QString::fromLatin1(combo);
        QTest::newRow(combo) << none
                             << QStringList{c + u"=100"_s, c + u".editable=yes"_s,
                                            c + u".items=100,90,80,70,60,50,40,30,20,10"_s}
                             << none;
    }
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
    QTest::newRow("enemy defaults")
        << none
        << parts("enemyDrive", "12,7,8") + parts("enemyStart", "1,1,1") +
               parts("enemyDistance", "0,0,0") + parts("enemyFinish", "1,1,1") + flight1("0,0,0") +
               departure1("0,0,0") + parts("enemyArrival", "0,0,0") + return1("0,0,0")
        << none;
    QTest::newRow("own defaults") << none
                                  << parts("ownDrive", "12,7,8") + parts("ownStart", "1,1,1") +
                                         parts("ownDistance", "0,0,0") +
                                         parts("ownFinish", "1,1,1") + flight2("0,0,0") +
                                         departure2("0,0,0") + arrival2("0,0,0") + return2("0,0,0")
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
    QTest::newRow("hidden") << none
                            << QStringList{u"enemyComputeButton.visible=no"_s,
                                           u"ownComputeButton.visible=no"_s,
                                           u"enemyComputeButton=Вычислить время полёта"_s,
                                           u"ownReturn1.visible=no"_s,
                                           u"ownReturn3.visible=no"_s,
                                           u"enemyReturn1.visible=yes"_s,
                                           u"ownDeparture1.visible=yes"_s,
                                           u"copyDistanceButton.visible=yes"_s}
                            << none;
}

// Defaults B 12, A 7, P 8: type 1 runs at 24000, type 8 at 4400, type 11 at 1.
void TestCalcPanel::flightTime_data() {
    columns();
    const QStringList none;
    QTest::newRow("T 11 nothing ticked")
        << QStringList{u"click enemyComputeButton"_s} << flight1("00,00,11") << none;
    QTest::newRow("T 170 shuttle")
        << QStringList{u"tick enemyUnitTypes 0"_s} << flight1("00,02,50") << none;
    QTest::newRow("T 2286 part 3")
        << QStringList{u"tick enemyUnitTypes 0"_s, u"enemyDistance3=3"_s}
        << flight1("00,38,06") + QStringList{u"enemyFinish3=4"_s} << none;
    QTest::newRow("T 10114 from start edit")
        << QStringList{u"tick enemyUnitTypes 0"_s, u"enemyStart1=2"_s}
        << flight1("02,48,34") + QStringList{u"enemyDistance1=1"_s, u"enemyFinish1=1"_s} << none;
    QTest::newRow("T 8643 typed percentage")
        << QStringList{u"tick enemyUnitTypes 0"_s, u"enemySpeed=50"_s, u"enemyDistance2=10"_s}
        << flight1("02,24,03") + QStringList{u"enemyFinish2=11"_s} << none;
    QTest::newRow("T 8643 picked percentage")
        << QStringList{u"tick enemyUnitTypes 0"_s, u"pick enemySpeed 5"_s, u"enemyDistance2=10"_s}
        << flight1("02,24,03") + QStringList{u"enemySpeed=50"_s} << none;
    QTest::newRow("T 2213604 hours not folded")
        << QStringList{u"tick enemyUnitTypes 10"_s, u"enemyDistance1=2"_s}
        << flight1("614,53,24") + QStringList{u"enemyFinish1=3"_s} << none;
    QTest::newRow("slower of two types")
        << QStringList{u"tick enemyUnitTypes 0"_s, u"tick enemyUnitTypes 7"_s}
        << flight1("00,06,23") << none;
    QTest::newRow("own side computes the own side only")
        << QStringList{u"tick ownUnitTypes 0"_s, u"ownDistance1=1"_s}
        << flight2("02,48,34") + flight1("0,0,0") + QStringList{u"ownFinish1=2"_s} << none;
    // Below A = 5 type 1 falls back to its base drive: (0.1 x 12 + 1) x 5000 = 11000.
    QTest::newRow("own drive level")
        << QStringList{u"tick ownUnitTypes 0"_s, u"ownDrive2=4"_s} << flight2("00,04,06") << none;
}

void TestCalcPanel::failures_data() {
    columns();
    QTest::newRow("empty percentage") << QStringList{u"enemyDistance1=1"_s, u"enemySpeed="_s}
                                      << flight1("00,00,59") << QStringList{kNotInteger.arg(u""_s)};
    QTest::newRow("bad drive level")
        << QStringList{u"enemyDistance1=1"_s, u"enemyDrive2=7x"_s} << flight1("00,00,59")
        << QStringList{kNotInteger.arg(u"7x"_s)};
    QTest::newRow("zero percentage")
        << QStringList{u"enemySpeed=0"_s} << flight1("0,0,0") << QStringList{kDivZero};
    // Type 3 has a kind-1 drive: B = -10 stops it, B = -20 runs it backwards.
    QTest::newRow("zero speed") << QStringList{u"tick enemyUnitTypes 2"_s, u"enemyDrive1=-10"_s}
                                << flight1("00,02,39") << QStringList{kDivZero};
    QTest::newRow("negative speed") << QStringList{u"tick enemyUnitTypes 2"_s, u"enemyDrive1=-20"_s}
                                    << flight1("00,02,39") << QStringList{kInvalidOp};
    QTest::newRow("own empty percentage")
        << QStringList{u"sentinel"_s, u"ownSpeed="_s} << flight2("?,?,?") + flight1("?,?,?")
        << QStringList{kNotInteger.arg(u""_s)};
    // After a failure neither the times nor the countdown are refreshed.
    QTest::newRow("failure skips departure and countdown")
        << QStringList{u"enemyArrival1=12"_s, u"enemyDistance1=1"_s, u"clock 10:00:05.000"_s,
                       u"enemyDrive1="_s}
        << departure1("11,59,1") + QStringList{u"enemyCountdown=До прилёта:\r\n02:00:00"_s}
        << QStringList{kNotInteger.arg(u""_s)};
}

void TestCalcPanel::linkage_data() {
    columns();
    const QStringList none;
    QTest::newRow("start edit rewrites distance")
        << QStringList{u"sentinel"_s, u"enemyStart1=3"_s}
        << flight1("00,01,20") + QStringList{u"enemyDistance1=2"_s, u"enemyFinish1=1"_s} << none;
    QTest::newRow("finish edit with same distance runs nothing")
        << QStringList{u"enemyStart1=3"_s, u"sentinel"_s, u"enemyFinish1=5"_s}
        << flight1("?,?,?") + QStringList{u"enemyDistance1=2"_s, u"enemyFinish1=5"_s} << none;
    QTest::newRow("typed minus three")
        << QStringList{u"type enemyDistance2 -3"_s}
        << flight1("00,00,29") + QStringList{u"enemyDistance2=-3"_s, u"enemyFinish2=-2"_s}
        << QStringList{kNotInteger.arg(u"-"_s)};
    QTest::newRow("emptied distance part")
        << QStringList{u"enemyDistance3=5"_s, u"enemyDistance3="_s}
        << flight1("00,00,21") + QStringList{u"enemyFinish3=6"_s, u"enemyDistance3="_s}
        << QStringList{kNotInteger.arg(u""_s)};
    QTest::newRow("start not a number")
        << QStringList{u"sentinel"_s, u"enemyStart3=x"_s}
        << flight1("?,?,?") + QStringList{u"enemyDistance3=0"_s} << none;
    QTest::newRow("distance with bad start still computes")
        << QStringList{u"enemyStart1=a"_s, u"sentinel"_s, u"enemyDistance1=2"_s}
        << flight1("00,01,20") + QStringList{u"enemyFinish1=1"_s} << none;
    QTest::newRow("own start edit")
        << QStringList{u"sentinel"_s, u"ownStart2=4"_s}
        << flight2("00,00,29") + flight1("?,?,?") + QStringList{u"ownDistance2=3"_s} << none;
    QTest::newRow("nested failure releases the lock")
        << QStringList{u"enemySpeed=0"_s, u"enemyStart1=3"_s, u"enemyStart2=4"_s}
        << QStringList{u"enemyDistance1=2"_s, u"enemyDistance2=3"_s}
        << QStringList{kDivZero, kDivZero, kDivZero};
    // Differences are taken wide; a distance beyond 32 bits is then refused by the computation.
    QTest::newRow("difference beyond 32 bits")
        << QStringList{u"enemyStart1=-2147483648"_s, u"enemyFinish1=2147483647"_s}
        << QStringList{u"enemyDistance1=4294967295"_s}
        << QStringList{kNotInteger.arg(u"2147483649"_s), kNotInteger.arg(u"4294967295"_s)};
    QTest::newRow("arrow when equal runs nothing")
        << QStringList{u"sentinel"_s, u"click copyDistanceButton"_s}
        << flight2("?,?,?") + QStringList{u"ownDistance1=0"_s} << none;
    QTest::newRow("arrow copies and computes")
        << QStringList{u"enemyDistance1=1"_s, u"click copyDistanceButton"_s}
        << flight2("00,00,59") + QStringList{u"ownDistance1=1"_s, u"ownFinish1=2"_s} << none;
    // With the own percentage at 0 every own recomputation shows one message.
    QTest::newRow("arrow recomputes once per changed part")
        << QStringList{u"enemyDistance1=1"_s, u"enemyDistance2=2"_s, u"enemyDistance3=3"_s,
                       u"ownSpeed=0"_s, u"click copyDistanceButton"_s}
        << parts("ownDistance", "1,2,3") + parts("ownFinish", "2,3,4")
        << QStringList{kDivZero, kDivZero, kDivZero, kDivZero};
    QTest::newRow("arrow with one part different")
        << QStringList{u"enemyDistance2=2"_s, u"ownSpeed=0"_s, u"click copyDistanceButton"_s}
        << parts("ownDistance", "0,2,0") << QStringList{kDivZero, kDivZero};
}

void TestCalcPanel::unitList_data() {
    columns();
    const QStringList none;
    QTest::newRow("space ticks") << QStringList{u"sentinel"_s, u"space enemyUnitTypes 0"_s}
                                 << flight1("00,02,50") + QStringList{u"enemyUnitTypes.checked=0"_s}
                                 << none;
    QTest::newRow("space again unticks")
        << QStringList{u"space enemyUnitTypes 0"_s, u"space enemyUnitTypes 0"_s}
        << flight1("00,00,11") + QStringList{u"enemyUnitTypes.checked="_s} << none;
    QTest::newRow("click on the check box")
        << QStringList{u"mouse enemyUnitTypes 0"_s}
        << flight1("00,02,50") + QStringList{u"enemyUnitTypes.checked=0"_s} << none;
    // A click re-runs the computation even when it changes no mark.
    QTest::newRow("click on the text changes no mark")
        << QStringList{u"sentinel"_s, u"text enemyUnitTypes 0"_s}
        << flight1("00,00,11") + QStringList{u"enemyUnitTypes.checked="_s} << none;
    // After a changed enemy arrival the own side is already up to date; the click keeps it so.
    QTest::newRow("own click follows the enemy's return")
        << QStringList{u"tick enemyUnitTypes 0"_s, u"enemyDistance1=1"_s, u"enemyArrival1=12"_s,
                       u"tick ownUnitTypes 0"_s,   u"enemyArrival1=13"_s, u"text ownUnitTypes 0"_s}
        << arrival2("15,48,34") + departure2("15,45,44") +
               QStringList{u"ownUnitTypes.checked=0"_s, u"ownCountdown=До вылёта:\r\n05:45:44"_s}
        << none;
    // One click that ticks a mark is one computation, not one for the mark and one for the click.
    QTest::newRow("click on the check box runs once")
        << QStringList{u"enemySpeed=0"_s, u"mouse enemyUnitTypes 0"_s}
        << QStringList{u"enemyUnitTypes.checked=0"_s} << QStringList{kDivZero, kDivZero};
    QTest::newRow("click on the text runs once")
        << QStringList{u"enemySpeed=0"_s, u"text enemyUnitTypes 0"_s}
        << QStringList{u"enemyUnitTypes.checked="_s} << QStringList{kDivZero, kDivZero};
    QTest::newRow("own list by keyboard")
        << QStringList{u"space ownUnitTypes 10"_s} << flight2("06,52,39") << none;
}

void TestCalcPanel::departureReturn_data() {
    columns();
    const QStringList none;
    const QStringList enemy{u"tick enemyUnitTypes 0"_s, u"enemyDistance1=1"_s,
                            u"enemyArrival1=12"_s};  // flight 02:48:34
    const QStringList enemyTimes =
        departure1("9,11,26") + return1("14,48,34") + arrival2("14,48,34");
    const QStringList own = enemy + QStringList{u"tick ownUnitTypes 0"_s};  // flight 00:02:50
    // The own flight time is still 0, so the own side leaves when it arrives.
    QTest::newRow("enemy") << enemy
                           << flight1("02,48,34") + enemyTimes + departure2("14,48,34") +
                                  return2("14,48,34") +
                                  QStringList{u"ownCountdown=До вылёта:\r\n04:48:34"_s}
                           << none;
    QTest::newRow("own") << own
                         << flight2("00,02,50") + departure2("14,45,44") + return2("14,51,24") +
                                QStringList{u"ownCountdown=До вылёта:\r\n04:45:44"_s}
                         << none;
    QTest::newRow("departure before midnight")
        << QStringList{u"enemyFlight1=02"_s, u"enemyFlight2=00"_s, u"enemyFlight3=00"_s,
                       u"enemyArrival1=1"_s}
        << departure1("23,0,0") + return1("3,0,0") + arrival2("3,0,0") << none;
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
    QTest::newRow("hour 24 keeps the times")
        << enemy + QStringList{u"enemyArrival1=24"_s} << enemyTimes << none;
    QTest::newRow("empty arrival keeps the times")
        << enemy + QStringList{u"enemyArrival2="_s} << enemyTimes << none;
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
    // Own flight 02:48:34; an enemy flight of 11 s from 15:23:04 brings the own arrival to
    // 15:23:15.
    QTest::newRow("own departure belongs to the own arrival on screen")
        << QStringList{u"tick ownUnitTypes 0"_s,      u"ownDistance1=1"_s,
                       u"click enemyComputeButton"_s, u"enemyArrival1=15"_s,
                       u"enemyArrival2=23"_s,         u"enemyArrival3=4"_s}
        << flight2("02,48,34") + arrival2("15,23,15") + departure2("12,34,41") +
               return2("18,11,49") + QStringList{u"ownCountdown=До вылёта:\r\n02:34:41"_s}
        << none;
    QTest::newRow("invalid enemy arrival keeps own departure")
        << own + QStringList{u"clock 10:00:05.000"_s, u"enemyArrival1=24"_s}
        << arrival2("14,48,34") + departure2("14,45,44") +
               QStringList{u"ownCountdown=До вылёта:\r\n04:45:39"_s}
        << none;
}

void TestCalcPanel::countdown_data() {
    columns();
    const QStringList none;
    QTest::newRow("design captions until the first tick")
        << none << QStringList{u"enemyCountdown=До прилёта"_s, u"ownCountdown=До вылёта"_s} << none;
    QTest::newRow("rounds up to the target")
        << QStringList{u"clock 11:59:59.600"_s, u"enemyArrival1=12"_s, u"timer"_s}
        << QStringList{u"enemyCountdown=До прилёта:\r\n00:00:00"_s,
                       u"ownCountdown=До вылёта:\r\n00:00:00"_s}
        << none;
    QTest::newRow("just passed counts to tomorrow")
        << QStringList{u"clock 12:00:00.600"_s, u"enemyArrival1=12"_s, u"timer"_s}
        << QStringList{u"enemyCountdown=До прилёта:\r\n23:59:59"_s,
                       u"ownCountdown=До вылёта:\r\n23:59:59"_s}
        << none;
    QTest::newRow("ticks follow the clock")
        << QStringList{u"enemyArrival1=12"_s, u"clock 11:59:51.000"_s, u"timer"_s}
        << QStringList{u"enemyCountdown=До прилёта:\r\n00:00:09"_s} << none;
    QTest::newRow("invalid arrival keeps the label")
        << QStringList{u"enemyArrival1=12"_s, u"clock 10:00:05.000"_s, u"enemyArrival2=x"_s,
                       u"timer"_s}
        << QStringList{u"enemyCountdown=До прилёта:\r\n02:00:00"_s,
                       u"ownCountdown=До вылёта:\r\n01:59:55"_s}
        << none;
    QTest::newRow("hour 24 keeps the label")
        << QStringList{u"enemyArrival1=12"_s, u"clock 10:00:05.000"_s, u"enemyArrival1=24"_s,
                       u"timer"_s}
        << QStringList{u"enemyCountdown=До прилёта:\r\n02:00:00"_s} << none;
    QTest::newRow("own departure")
        << QStringList{u"tick ownUnitTypes 0"_s}
        << departure2("23,57,10") + QStringList{u"ownCountdown=До вылёта:\r\n13:57:10"_s} << none;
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
        QVERIFY(QTest::qWaitForWindowExposed(list->window()));
        const QRect r = list->visualRect(combo->model()->index(key.mid(5).toInt(), 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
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
    const KeyPresses ten{{u"select"_s, u"100"_s, u"01,03,07"_s, u""_s},
                         {u"1"_s, u"1"_s, u"104,55,16"_s, u""_s},
                         {u"0"_s, u"10"_s, u"10,29,41"_s, u""_s}};
    const KeyPresses five{{u"select"_s, u"100"_s, u"01,03,07"_s, u""_s},
                          {u"5"_s, u"5"_s, u"20,59,11"_s, u""_s}};
    const KeyPresses sevenX{{u"select"_s, u"100"_s, u"01,03,07"_s, u""_s},
                            {u"7"_s, u"7"_s, u"14,59,28"_s, u""_s},
                            {u"x"_s, u"7x"_s, u"14,59,28"_s, notInteger7x}};
    const KeyPresses thirtyFive{{u"select"_s, u"100"_s, u"01,03,07"_s, u""_s},
                                {u"3"_s, u"3"_s, u"34,58,32"_s, u""_s},
                                {u"5"_s, u"35"_s, u"03,00,02"_s, u""_s}};
    const KeyPresses pickThenType{{u"pick 5"_s, u"50"_s, u"02,06,04"_s, u""_s},
                                  {u"select"_s, u"50"_s, u"02,06,04"_s, u""_s},
                                  {u"5"_s, u"5"_s, u"20,59,11"_s, u""_s}};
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
    apply(enemy ? u"tick enemyUnitTypes 0"_s : u"tick ownUnitTypes 0"_s);
    apply(enemy ? u"enemyDistance2=1"_s : u"ownDistance2=1"_s);
    auto* combo = widget<QComboBox>(enemy ? u"enemySpeed"_s : u"ownSpeed"_s);
    const QStringList flightNames =
        enemy ? QStringList{u"enemyFlight1"_s, u"enemyFlight2"_s, u"enemyFlight3"_s}
              : QStringList{u"ownFlight1"_s, u"ownFlight2"_s, u"ownFlight3"_s};
    combo->setFocus();
    QStringList messages;
    for (const KeyPress& p : presses) {
        press(combo, p.key);
        if (!p.message.isEmpty())
            messages << p.message;
        const QString shown = valueOf(flightNames[0]) + u',' + valueOf(flightNames[1]) + u',' +
                              valueOf(flightNames[2]);
        QCOMPARE(p.key + QStringLiteral(" -> ") + combo->currentText() + u' ' + shown,
                 p.key + QStringLiteral(" -> ") + p.text + u' ' + p.flight);
        QCOMPARE(m_errors, messages);
    }
    QVERIFY(!m_panel->writingLinkedField());
}

QTEST_MAIN(TestCalcPanel)
#include "tst_calcpanel.moc"
